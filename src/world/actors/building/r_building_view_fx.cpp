// The building view's plays on a loaded model: upgrade colour, hit flash, skills, baked animation,
// staging props, effects, child visibility and free shader values.
#include <cmath>

#include "assets/system/asset_reference.h"
#include "battle/modelskill/skill_action_mgrs.h"
#include "common/camera/camera_manager.h"
#include "common/effects/n_art_gfx_player.h"
#include "core/defines/game_define.h"
#include "core/utility/game_utility.h"
#include "core/utility/hierarchy_helper.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/shader.h"
#include "engine/math/quaternion.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "render/shadow/shadow_mananger.h"
#include "world/actors/base/actor_asset_loads.h"
#include "world/actors/base/render_entity.h"
#include "world/actors/building/build_manifest.h"
#include "world/actors/building/l_city_building.h"
#include "world/actors/building/r_building_view.h"
#include "world/troops/bake/anim_queue_manager.h"
#include "world/troops/bake/bake_role_controller.h"

// Goes through the same three fresnel values that OnHitEffect writes, so the upgrade colour and
// the hit flash share one slot on each renderer and whichever is written last is what shows.
void RBuildingView::BeginBuildUpColor(velk::Color color) {
  EachBuildingBlock([&](velk::Renderer&, velk::MaterialPropertyBlock& block) {
    block.SetFloat(_fresnelState, 1.0f);
    block.SetColor(_fresnelColor, color);
    block.SetFloat(_fresnelPower, kUpgradeFresnelPower);
  });
}

// Only the on/off state is cleared. Colour and power stay in the block, which is harmless because
// BeginBuildUpColor and OnHitEffect both write all three values again when they switch the state
// on.
void RBuildingView::ResetBuildUpColor() {
  EachBuildingBlock([&](velk::Renderer&, velk::MaterialPropertyBlock& block) {
    block.SetFloat(_fresnelState, 0.0f);
  });
}

// Starts the flash: writes the hit colour and power to the renderers once, then leaves the alpha
// to TickHitEffect. With closeEmssion the glow is also blacked out until ResetFromHit(true) puts
// the saved colour back. Without renderers nothing starts, so the tick flag stays as it was.
void RBuildingView::OnHitEffect(float hitLeftTime, bool closeEmssion) {
  if (buildingMeshRender.empty()) return;
  EachBuildingBlock([&](velk::Renderer& renderer, velk::MaterialPropertyBlock& block) {
    block.SetFloat(_fresnelState, 1.0f);
    block.SetColor(_fresnelColor, GameDefine::CITY_HIT_COLOR);
    if (closeEmssion) {
      // The colour is read from the shared material, not from the block. A second hit during a
      // flash therefore saves the material's own colour and not the black override written by the
      // first.
      if (velk::Material* shared = renderer.GetSharedMaterial())
        _emssionColor = shared->GetColor("_EmissionColor");
      block.SetColor(_emissionColorId, velk::Color(0.0f, 0.0f, 0.0f, 0.0f));
      bCloseEmssion = true;
    }
    block.SetFloat(_fresnelPower, hitPower);
  });
  // Restarting the clock puts the cosine in TickHitEffect back at its peak, so a new hit begins at
  // full alpha even if an earlier flash was half way down.
  playHitLifeTime = hitLeftTime;
  hitEscapleTime = velk::Time::RealtimeSinceStartup();
  bTickHitEffect = true;
}

// Pulses the alpha of the fresnel colour while a flash runs and decides when it ends. The end has
// two stages: once the life time is over the flash is only marked as fading, and it is switched
// off when the pulse reaches its low point, so the colour does not vanish abruptly.
void RBuildingView::TickHitEffect() {
  if (!bTickHitEffect || buildingMeshRender.empty()) return;
  const float elapsed = velk::Time::RealtimeSinceStartup() - hitEscapleTime;
  for (size_t i = 0; i < buildingMeshRender.size(); ++i) {
    velk::Renderer* renderer = buildingMeshRender[i]->GetRenderer();
    if (!renderer) continue;
    renderer->GetPropertyBlock(*buildMPB);
    const velk::Color current = buildMPB->GetColor(_fresnelColor);
    // Maps the cosine from -1..1 to 0..1. With the default speed of 4, alpha is 1 at 0 s, 0.5 at
    // about 0.39 s and 0 at about 0.785 s, then climbs again.
    const float a = std::cos(elapsed * HitEffectChangeSpeed) * 0.5f + 0.5f;
    // Only a fading flash may end here, close to zero alpha. A flash that is still within its life
    // time passes through the low point and brightens again.
    if (bWillExistHit && a < 0.001f) {
      ResetFromHit(true);
      continue;
    }
    // With a life of 0.1 s the first tick past it still has an alpha near 0.96, so the fade is
    // requested and the pulse runs on to its low point. A life of zero or less never expires here;
    // such a flash lasts until ResetFromHit is called from elsewhere.
    if (!bWillExistHit && elapsed > playHitLifeTime && playHitLifeTime > 0.0f) {
      ResetFromHit(false);
      continue;
    }
    // Only alpha changes; red, green and blue are the ones just read back from the renderer's own
    // block.
    buildMPB->SetColor(_fresnelColor, velk::Color(current.r, current.g, current.b, a));
    renderer->SetPropertyBlock(buildMPB.Get());
  }
}

// Without Immediate this only raises the fading flag and TickHitEffect finishes the job later.
// With Immediate the fresnel state goes off, the power returns to colorHit, and emission is
// restored if a hit had blacked it out.
void RBuildingView::ResetFromHit(bool Immediate) {
  if (!Immediate) {
    bWillExistHit = true;
    return;
  }
  // The blocks are touched only while a flash runs, so an immediate reset at another time does not
  // switch off an upgrade colour that uses the same fresnel state. The flags below are cleared in
  // either case.
  if (bTickHitEffect && !buildingMeshRender.empty()) {
    EachBuildingBlock([&](velk::Renderer&, velk::MaterialPropertyBlock& block) {
      block.SetFloat(_fresnelState, 0.0f);
      block.SetFloat(_fresnelPower, colorHit);
      if (bCloseEmssion) block.SetColor(_emissionColorId, _emssionColor);
    });
  }
  bTickHitEffect = false;
  bWillExistHit = false;
}

namespace {

/// The idle variation of a building's skill manager.
constexpr int32_t kIdleVariation = 99;

// Shared by the building's model and the staging props; a null root simply gives null, so callers
// need one test only.
MotionActorSkillActonMgr* SkillManagerBelow(velk::SceneObject* root) {
  return root ? root->GetComponentInChildren<MotionActorSkillActonMgr>(true) : nullptr;
}

/// Redraws the shadow proxy once a prop's skill has played.
RBuildingView::Callback RefreshShadows(const velk::Object* owner) {
  return RBuildingView::Callback::Closure(owner, [] {
    if (ShadowMananger* shadows = ShadowMananger::TryInstance())
      shadows->ForceUpdateShadowProxy(true);
  });
}

}  // namespace

// Remembers the manager through a weak reference. When the model that owned it is destroyed the
// reference turns null and the next call searches the current model again. A model without a
// manager is searched on each call.
MotionActorSkillActonMgr* RBuildingView::SkillManager() {
  if (MotionActorSkillActonMgr* known = skillMgr.Get()) return known;
  MotionActorSkillActonMgr* found = SkillManagerBelow(_curBuildModel.Get());
  skillMgr = velk::Weak<MotionActorSkillActonMgr>(found);
  return found;
}

// Index 0 plays the idle, 99 the idle variation, and other values go to PlaySkillIndex. Only that
// last branch receives finishCb; the two idles do not pass it on.
void RBuildingView::PlaySkillAction(MotionActorSkillActonMgr* mgr, int32_t index,
                                    Callback finishCb) {
  if (!mgr) return;
  if (index == kIdleVariation) {
    mgr->PlayIdleA();
  } else if (index == 0) {
    mgr->PlayIdle(nullptr);
  } else {
    mgr->PlaySkillIndex(index, std::move(finishCb), true);
  }
}

// Before the model is loaded the request is stored in needPlayBuildSkill and needPlayFinishCb.
// There is one slot, so a later request replaces an earlier one together with its callback.
void RBuildingView::PlayBuildSkillAction(int32_t index, Callback finishCb) {
  if (!bModelLoaded) {
    needPlayBuildSkill = index;
    needPlayFinishCb = std::move(finishCb);
    return;
  }
  if (MotionActorSkillActonMgr* mgr = SkillManager()) PlaySkillAction(mgr, index, finishCb);
  // Emptying the slot, with -1 for no request, keeps an older held skill from being played after
  // this one. It is emptied even when the model has no skill manager.
  needPlayBuildSkill = -1;
  needPlayFinishCb = nullptr;
}

// Unlike PlayBuildSkillAction, a request made before the model is loaded is dropped, not held, and
// its callback is not kept.
void RBuildingView::GuidePlayBuildingSkillAction(int32_t index, Callback finishCb) {
  if (!bModelLoaded || !SkillManager()) return;
  SkillManager()->PlayModelSkill(index, std::move(finishCb), nullptr, false, nullptr);
}

void RBuildingView::StopBuildSkillAction() {
  if (!bModelLoaded || !SkillManager()) return;
  SkillManager()->StopModelSkill();
}

// Last step of both asynchronous loads. It checks the view's state again because the view may have
// been disabled, or the holder destroyed, between the request and the answer.
velk::SceneObject* RBuildingView::InstantiateHeld(velk::Object* asset, const std::string& path) {
  velk::SceneObject* holder = PropHolder(path);
  if (asset && bInit && holder)
    return actor_assets::Instantiate(asset, holder->GetTransform(), path);
  // The load failed, or the view was disabled or reset meanwhile.
  if (velk::Ref<Velk::Res::AssetReference>* reference = _releaseRef.Find(path)) {
    // The entry leaves the map together with the release, so a reference already given back is no
    // longer listed under this path.
    actor_assets::Release(*reference);
    _releaseRef.Remove(path);
  }
  return nullptr;
}

// Null covers two cases: no holder was made for the path, or the one made has been destroyed,
// since the map holds weak references. The const_cast only gives access to Find; the map is not
// changed.
velk::SceneObject* RBuildingView::PropHolder(const std::string& path) const {
  auto* found = const_cast<decltype(_releaseGameObjs)&>(_releaseGameObjs).Find(path);
  return found ? found->Get() : nullptr;
}

// Shows or hides a prop, keyed by its asset path. The first show creates an empty holder and
// starts the load; later shows reactivate the holder. A repeat show during the load starts no
// second load, and OnPropLoaded uses the scale and skill index of the first call.
void RBuildingView::SetBuildStaging(bool isShow, const std::string& path, float scale,
                                    bool isShowAnim, int32_t skillIndex) {
  if (!bInit) return;
  velk::SceneObject* holder = PropHolder(path);
  const bool listedRef = _releaseRef.Find(path) != nullptr;
  if (isShow) {
    if (holder) {
      holder->SetActive(true);
      if (MotionActorSkillActonMgr* mgr = SkillManagerBelow(holder))
        PlaySkillAction(mgr, skillIndex, RefreshShadows(this));
      return;
    }
    // A listed reference without a living holder means this path was already requested, so it is
    // not loaded a second time.
    if (listedRef) return;
    velk::SceneObject* created = GameUtility::CreatePrimitiveLocalObj(path, modelRoot.Get());
    // The holder is registered before the load starts because InstantiateHeld looks it up by path
    // and refuses the asset when it finds none.
    _releaseGameObjs.Set(path, velk::Weak<velk::SceneObject>(created));
    // The load may outlive the view, so the callback goes through a weak reference and does
    // nothing once the view is gone.
    velk::Weak<RBuildingView> self(this);
    auto reference = actor_assets::AsyncLoad(
        path, actor_assets::LoadCallback::Closure(
                  this, [self, path, scale, skillIndex](velk::Object* asset) {
                    if (RBuildingView* view = self.Get())
                      view->OnPropLoaded(asset, path, scale, skillIndex);
                  }));
    if (reference) _releaseRef.Set(path, reference);
    return;
  }
  if (!holder) return;
  MotionActorSkillActonMgr* mgr = SkillManagerBelow(holder);
  // The prop is switched off at once when there is no skill to play, no animation is wanted, or it
  // is not visible anyway. This also covers hiding during a load: the instance then arrives under
  // an inactive holder.
  if (!mgr || !isShowAnim || !holder->IsActiveInHierarchy()) {
    holder->SetActive(false);
    return;
  }
  // The prop plays its closing skill before it disappears.
  velk::Weak<velk::SceneObject> closing(holder);
  PlaySkillAction(mgr, skillIndex, Callback::Closure(this, [closing] {
                    if (velk::SceneObject* prop = closing.Get()) prop->SetActive(false);
                    if (ShadowMananger* shadows = ShadowMananger::TryInstance())
                      shadows->ForceUpdateShadowProxy(true);
                  }));
}

// Places the prop by the footprint: a size of 3 by 2 puts it 3 half cells along x and 2 along z
// from its holder. The opening skill starts last, when the pose is set.
void RBuildingView::OnPropLoaded(velk::Object* asset, const std::string& path, float scale,
                                 int32_t skillIndex) {
  velk::SceneObject* instance = InstantiateHeld(asset, path);
  if (!instance) return;
  const velk::Vector2Int size = FootprintSize();
  velk::Transform* node = instance->GetTransform();
  node->SetLocalRotation(velk::Quaternion::Identity());
  node->SetLocalPosition({float(size.x) * GameDefine::CITY_PER_GRIDE_HALF_LENGTH, 0.0f,
                          float(size.y) * GameDefine::CITY_PER_GRIDE_HALF_LENGTH});
  node->SetLocalScale({scale, scale, scale});
  if (MotionActorSkillActonMgr* mgr = SkillManagerBelow(instance))
    PlaySkillAction(mgr, skillIndex, RefreshShadows(this));
}

// Uses the same holder and reference maps as SetBuildStaging, so a path names one object in both.
// A living holder is replayed as it stands; the new scale and offset are not applied to it.
void RBuildingView::PlayBuildingEffect(const std::string& effectPath, velk::Vector3 scale,
                                       velk::Vector3 offset) {
  if (velk::SceneObject* holder = PropHolder(effectPath)) {
    holder->SetActive(true);
    NArtToolkit::NArtGFXPlayer::PlayWorld(holder, false);
    return;
  }
  if (_releaseRef.Find(effectPath)) return;
  velk::SceneObject* created = GameUtility::CreatePrimitiveLocalObj(effectPath, modelRoot.Get());
  _releaseGameObjs.Set(effectPath, velk::Weak<velk::SceneObject>(created));
  velk::Weak<RBuildingView> self(this);
  auto reference = actor_assets::AsyncLoad(
      effectPath, actor_assets::LoadCallback::Closure(
                      this, [self, effectPath, scale, offset](velk::Object* asset) {
                        if (RBuildingView* view = self.Get())
                          view->OnEffectLoaded(asset, effectPath, scale, offset);
                      }));
  if (reference) _releaseRef.Set(effectPath, reference);
}

// Poses the effect like a prop, with the offset added to the footprint point, then starts it and
// sets up its renderers.
void RBuildingView::OnEffectLoaded(velk::Object* asset, const std::string& path,
                                   velk::Vector3 scale, velk::Vector3 offset) {
  velk::SceneObject* instance = InstantiateHeld(asset, path);
  if (!instance) return;
  const velk::Vector2Int size = FootprintSize();
  velk::Transform* node = instance->GetTransform();
  node->SetLocalRotation(velk::Quaternion::Identity());
  node->SetLocalPosition({float(size.x) * GameDefine::CITY_PER_GRIDE_HALF_LENGTH + offset.x,
                          offset.y,
                          float(size.y) * GameDefine::CITY_PER_GRIDE_HALF_LENGTH + offset.z});
  node->SetLocalScale(scale);
  NArtToolkit::NArtGFXPlayer::PlayWorld(instance, true);
  for (velk::Renderer* renderer : instance->GetComponentsInChildren<velk::Renderer>(true)) {
    velk::Material* shared = renderer ? renderer->GetSharedMaterial() : nullptr;
    if (!shared) continue;
    if (CameraManager* cameras = CameraManager::TryInstance())
      cameras->ChangeStaticShadowPass(renderer);
    // The match is case sensitive and a material without a shader gives an empty name, so only
    // renderers whose shader name contains PBR or GFX are added to gfxMeshRender.
    const std::string name = shared->GetShader() ? shared->GetShader()->GetName() : std::string();
    if (name.find("PBR") != std::string::npos || name.find("GFX") != std::string::npos)
      gfxMeshRender.push_back(std::make_unique<RenderEntity>(renderer, kRenderQueueStep));
  }
}

// The holder is switched off but stays registered, so the next PlayBuildingEffect for this path
// replays it without loading.
void RBuildingView::StopPlayEffect(const std::string& effectPath) {
  if (effectPath.empty()) return;
  velk::SceneObject* holder = PropHolder(effectPath);
  if (!holder) return;
  NArtToolkit::NArtGFXPlayer::StopOf(holder);
  holder->SetActive(false);
}

// Acts on the current model only. A call made before the model exists is not remembered.
void RBuildingView::SetTransVisiable(const std::string& name, bool visiable) {
  velk::SceneObject* model = _curBuildModel.Get();
  if (!model) return;
  if (velk::Transform* child = HierarchyHelper::FindChild(name, model->GetTransform()))
    child->GetSceneObject()->SetActive(visiable);
}

void RBuildingView::SetShaderValue(const std::string& name, int32_t index) {
  const int id = velk::PropertyToID(name);
  EachBuildingBlock([&](velk::Renderer&, velk::MaterialPropertyBlock& block) {
    block.SetFloat(id, float(index));
  });
}

// Queues the animation under the controller's instance id. animType is cast without a range check,
// so callers must pass a valid AnimType value.
void RBuildingView::PlayAnimation(int32_t animType, bool useUpandDownPart, bool isOffect,
                                  bool playEffect) {
  BakeRoleController* controller = roleController.Get();
  if (!controller) return;
  Velk::Anim::AnimQueueManager::Instance()->AddPlayAnimation(
      static_cast<int32_t>(controller->InstanceId()), controller, static_cast<AnimType>(animType),
      useUpandDownPart, isOffect, playEffect);
}

// The speed is stored first, so it is kept even when no controller exists yet.
void RBuildingView::SetAnimSpeed(float speed) {
  m_runSpeed = speed;
  if (BakeRoleController* controller = roleController.Get()) controller->SetSoldierSpeed(speed);
}

void RBuildingView::SetPlayIdleFlag(bool playidle) {
  if (BakeRoleController* controller = roleController.Get()) controller->SetPlayTimeIdle(playidle);
}

// Without a controller the action is dropped and will not be called, so callers must not wait for
// it.
void RBuildingView::SetPlayEndAnimCallBack(int32_t count, Callback action) {
  if (BakeRoleController* controller = roleController.Get()) {
    controller->SetEndAnimCallBack(count, std::move(action));
  }
}
