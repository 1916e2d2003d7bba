/*
 * Changes the look of a model's renderers for the length of an action and puts it back on stop,
 * unless the record's bSaveChange keeps it. The shader and material actions gather renderers and
 * originals at construction and swap in a loaded replacement. The parameter action loads nothing
 * of its own: it gathers at each start and then writes a colour, a float or both every tick. In
 * all of them the originals are matched to the renderers by index, so the lists must be filled in
 * step.
 */
#include "battle/modelskill/role_change_material_actions.h"

#include "assets/facade/res_manager.h"
#include "battle/modelskill/role_skill_config.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/shader.h"
#include "engine/math/vector4.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

/// The renderers below `root` whose objects are active (the root's own whatever its state).
template <class R>
void ActiveRenderers(velk::Transform* root, bool isRoot,
                     std::vector<velk::Weak<velk::Renderer>>& out) {
  velk::SceneObject* object = root->GetSceneObject();
  // Leaving here drops the whole branch, so an active renderer below an inactive child is not
  // collected either.
  if (!isRoot && !object->GetActiveSelf()) return;
  for (R* renderer : object->GetComponents<R>())
    out.emplace_back(renderer);
  for (int i = 0; i < root->ChildCount(); ++i)
    ActiveRenderers<R>(root->GetChild(i), false, out);
}

}  // namespace

RoleRendererAction::RoleRendererAction(BaseSkillActionMgr* manager, skillActionData* data,
                                       float skillDuration)
    : RoleBaseSkillAction(manager, data, skillDuration) {
  // A bound action targets a single renderer on the named node, whether or not that node is
  // active. With no name or no such node the list stays empty, and the action then has nothing to
  // change.
  if (data->bindBone) {
    if (data->boneName.empty()) return;
    velk::Transform* node = FindNode(data->boneName);
    auto* renderer = node ? node->GetSceneObject()->GetComponent<velk::Renderer>() : nullptr;
    if (renderer) renderes.emplace_back(renderer);
    return;
  }
  if (velk::SceneObject* model = Model())
    ActiveRenderers<velk::Renderer>(model->GetTransform(), true, renderes);
}

RoleChangeShaderAction::RoleChangeShaderAction(BaseSkillActionMgr* manager, skillActionData* data,
                                               float skillDuration)
    : RoleRendererAction(manager, data, skillDuration) {
  for (const auto& held : renderes) {
    velk::Material* shared = held ? held->GetSharedMaterial() : nullptr;
    // A renderer without a material still gets a null entry, which keeps the indices aligned and
    // tells StopPlayAction to leave that renderer alone.
    defaultShaderes.emplace_back(shared ? shared->GetShader() : nullptr);
  }
}

RoleChangeShaderAction::~RoleChangeShaderAction() = default;

void RoleChangeShaderAction::PreLoadRes() {
  if (bResOk || actionData->actionResName.empty()) return;
  // The shader is requested by its plain resource name, and no asset reference is stored, so the
  // base DestoryRes has none to release here. The cast to the base lets the callback bind the
  // base's AssetLoadFinish.
  ResManager::Instance()->AsynLoadShader(
      actionData->actionResName, ResManager::LoadCallback(static_cast<RoleBaseSkillAction*>(this),
                                                          &RoleBaseSkillAction::AssetLoadFinish));
}

void RoleChangeShaderAction::OnResPrepare(velk::Object* resource) {
  // A resource of another type casts to null. The base still marks the action as ready, which is
  // why starting checks replaceShader again.
  replaceShader = velk::Ref<velk::Shader>(velk::Cast<velk::Shader>(resource));
}

void RoleChangeShaderAction::PlayActionImmediate(bool bCross, float time) {
  if (!replaceShader) return;
  for (const auto& held : renderes) {
    velk::Renderer* renderer = held.Get();
    // The shared material is only tested for presence; the shader is set on what GetMaterial
    // returns.
    velk::Material* own =
        renderer && renderer->GetSharedMaterial() ? renderer->GetMaterial() : nullptr;
    if (own) own->SetShader(replaceShader.Get());
  }
}

void RoleChangeShaderAction::StopPlayAction() {
  if (actionData->bSaveChange) return;
  // This also runs on an exit before the action ever started, and then just sets the original
  // shaders again. Both sizes are checked because DestoryRes empties the lists.
  for (size_t i = 0; i < renderes.size() && i < defaultShaderes.size(); ++i) {
    velk::Renderer* renderer = renderes[i].Get();
    if (!renderer || !defaultShaderes[i] || !renderer->GetSharedMaterial()) continue;
    renderer->GetMaterial()->SetShader(defaultShaderes[i].Get());
  }
}

void RoleChangeShaderAction::DestoryRes() {
  replaceShader.Reset();
  renderes.clear();
  defaultShaderes.clear();
  RoleRendererAction::DestoryRes();
}

RoleChangeMatAction::RoleChangeMatAction(BaseSkillActionMgr* manager, skillActionData* data,
                                         float skillDuration)
    : RoleRendererAction(manager, data, skillDuration) {
  // Keeps the material objects themselves, one entry per renderer and null where there was none,
  // so restoring means handing the same object back.
  for (const auto& held : renderes)
    defaultMats.emplace_back(held ? held->GetSharedMaterial() : nullptr);
}

RoleChangeMatAction::~RoleChangeMatAction() = default;

void RoleChangeMatAction::OnResPrepare(velk::Object* resource) {
  replaceMat = velk::Ref<velk::Material>(velk::Cast<velk::Material>(resource));
}

void RoleChangeMatAction::PlayActionImmediate(bool bCross, float time) {
  if (!replaceMat) return;
  // All renderers receive the same replacement object; those destroyed since construction are
  // skipped.
  for (const auto& held : renderes)
    if (velk::Renderer* renderer = held.Get()) renderer->SetMaterial(replaceMat.Get());
}

void RoleChangeMatAction::StopPlayAction() {
  if (actionData->bSaveChange) return;
  for (size_t i = 0; i < renderes.size() && i < defaultMats.size(); ++i) {
    velk::Renderer* renderer = renderes[i].Get();
    // A renderer that had no material at construction keeps the replacement, as there is no
    // original to return.
    if (renderer && defaultMats[i]) renderer->SetMaterial(defaultMats[i].Get());
  }
}

void RoleChangeMatAction::DestoryRes() {
  replaceMat.Reset();
  renderes.clear();
  defaultMats.clear();
  RoleRendererAction::DestoryRes();
}

RoleChangeMatParamAction::RoleChangeMatParamAction(BaseSkillActionMgr* manager,
                                                   skillActionData* data, float skillDuration)
    : RoleBaseSkillAction(manager, data, skillDuration) {}

RoleChangeMatParamAction::~RoleChangeMatParamAction() = default;

// Rebuilds the targets and their starting values from the model as it is now, so renderers
// switched on or off since the last play are taken into account. Dropping the materials makes the
// next tick pick them again for the new list.
void RoleChangeMatParamAction::Collect() {
  renderes.clear();
  materials.clear();
  defaultGradientColors.clear();
  defaultCurveValues.clear();
  const skillActionData& data = *actionData;
  // Parameters animate the skinned bodies only, not the props and effects the model carries.
  if (data.bindBone) {
    if (data.boneName.empty()) return;
    velk::Transform* node = FindNode(data.boneName);
    auto* renderer =
        node ? node->GetSceneObject()->GetComponent<velk::SkinnedMeshRenderer>() : nullptr;
    if (renderer) renderes.emplace_back(renderer);
  } else if (velk::SceneObject* model = Model()) {
    ActiveRenderers<velk::SkinnedMeshRenderer>(model->GetTransform(), true, renderes);
  }
  for (const auto& held : renderes) {
    velk::Material* shared = held ? held->GetSharedMaterial() : nullptr;
    // Each list of defaults is either empty, when its key is unnamed, or as long as renderes. A
    // renderer without a material adds a placeholder so that later indices still match.
    if (!data.colorParamKey.empty())
      defaultGradientColors.push_back(shared ? shared->GetColor(data.colorParamKey)
                                             : velk::Color());
    if (!data.curveParamKey.empty())
      defaultCurveValues.push_back(shared ? shared->GetFloat(data.curveParamKey) : 0.0f);
  }
}

void RoleChangeMatParamAction::PlayActionImmediate(bool bCross, float time) {
  Collect();
  const skillActionData& data = *actionData;
  // Without a lastTime the change spans the rest of the skill: a duration of 3 with a delay of 1
  // gives 2.
  actionLastTime = data.lastTime > 0.0f ? data.lastTime : skillActionDuration - data.beginDelayTime;
}

void RoleChangeMatParamAction::TickSkillAction(float escapleTime) {
  const skillActionData& data = *actionData;
  // A span of zero or less would make the division below meaningless, so nothing is animated.
  if (actionLastTime <= 0.0f) return;
  // With a delay of 1 and a span of 2, time 2 gives a progress of 0.5.
  float p = (escapleTime - data.beginDelayTime) / actionLastTime;
  if (p < 0.0f) p = 0.0f;
  // Nothing is written at the end of the span; the values of the last tick before it stay until
  // StopPlayAction.
  if (p >= 1.0f) return;
  // Collect leaves the list empty, so the first tick fills it with null entries and the loop below
  // sets each one when its renderer has a material.
  if (materials.size() != renderes.size()) materials.resize(renderes.size());
  for (size_t i = 0; i < renderes.size(); ++i) {
    velk::Renderer* renderer = renderes[i].Get();
    velk::Material* shared = renderer ? renderer->GetSharedMaterial() : nullptr;
    if (!shared) continue;
    if (!materials[i]) {
      // A copy made once per renderer, so that the authored material stays untouched.
      if (shared->GetName().find("Clone") != std::string::npos) {
        // A material copied by an earlier play is used again: "Body" becomes "Body(Clone)" the
        // first time, and the next play finds "Clone" in the name and makes no second copy.
        materials[i] = velk::Ref<velk::Material>(shared);
      } else {
        materials[i] = velk::Material::Copy(*shared);
        materials[i]->SetName(shared->GetName() + "(Clone)");
        // The renderer has to show the copy, otherwise the values written below would not be seen
        // on it.
        renderer->SetSharedMaterial(materials[i].Get());
      }
    }
    velk::Material* material = materials[i].Get();
    if (!data.colorParamKey.empty()) {
      const velk::Color c = data.colorParams.Evaluate(p);
      material->SetVector(data.colorParamKey, velk::Vector4(c.r, c.g, c.b, c.a));
    }
    if (!data.curveParamKey.empty())
      material->SetFloat(data.curveParamKey, data.cureParams.Evaluate(p));
  }
}

void RoleChangeMatParamAction::StopPlayAction() {
  const skillActionData& data = *actionData;
  if (data.bSaveChange) return;
  // Before the first tick the materials list is empty, so a stop then writes nothing, and nothing
  // had been changed. The renderers keep their copies; only the parameter values go back.
  for (size_t i = 0; i < materials.size(); ++i) {
    velk::Material* material = materials[i].Get();
    if (!material) continue;
    // The size check covers defaults already cleared by DestoryRes, which leaves the materials in
    // place.
    if (!data.colorParamKey.empty() && i < defaultGradientColors.size()) {
      const velk::Color c = defaultGradientColors[i];
      material->SetVector(data.colorParamKey, velk::Vector4(c.r, c.g, c.b, c.a));
    }
    if (!data.curveParamKey.empty() && i < defaultCurveValues.size())
      material->SetFloat(data.curveParamKey, defaultCurveValues[i]);
  }
}

void RoleChangeMatParamAction::DestoryRes() {
  RoleBaseSkillAction::DestoryRes();
  defaultGradientColors.clear();
  defaultCurveValues.clear();
}
