/*
 * Drives a single model node, named by the record's boneName, for three kinds of timeline action.
 * The constructors keep weak references to the node, so an action whose node is absent or gone
 * does nothing to it. PlayActionImmediate applies the change and ExitAction settles the node's
 * final state; what bindBone means there differs between the classes.
 */
#include "battle/modelskill/role_node_actions.h"

#include "battle/modelskill/role_skill_config.h"
#include "engine/math/quaternion.h"
#include "engine/particles/ui_particle.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"

namespace {

// Accepts null, so callers can pass the result of an expired weak reference directly.
void SetActive(velk::Transform* node, bool active) {
  if (node) node->GetSceneObject()->SetActive(active);
}

}  // namespace

RotateTransformAction::RotateTransformAction(BaseSkillActionMgr* manager, skillActionData* data,
                                             float skillDuration)
    : RoleBaseSkillAction(manager, data, skillDuration), _transform(FindNode(data->boneName)) {}

// The tween runs a plain number from 0 to 1 and the setter builds the rotation from it. With
// vec3Param2 of (0, 720, 0), a quarter of the way gives 180 degrees about y. Scaling the angles
// keeps full turns, which blending between two quaternions would lose.
void RotateTransformAction::PlayActionImmediate(bool bCross, float time) {
  velk::Transform* node = _transform.Get();
  if (!node) return;
  SetActive(node, true);
  const velk::Quaternion start = velk::Quaternion::Euler(actionData->vec3Param1);
  node->SetLocalRotation(start);
  const velk::Vector3 added = actionData->vec3Param2;
  velk::Weak<velk::Transform> target(node);
  // Shared by the getter and the setter, which both outlive this call.
  auto progress = std::make_shared<float>(0.0f);
  velk::Tween* tween = velk::TweenManager::To(
      node, [progress] { return *progress; },
      [target, start, added, progress](float t) {
        *progress = t;
        if (velk::Transform* turned = target.Get())
          turned->SetLocalRotation(start * velk::Quaternion::Euler(added * t));
      },
      1.0f, actionData->lastTime);
  tween->SetEase(velk::Ease::Linear);
  tween->SetAutoKill(true);
  if (actionData->bindBone) {
    tween->OnComplete(
        velk::Delegate<void()>::Closure(node, [target] { SetActive(target.Get(), false); }));
  }
  rotateTween = velk::Weak<velk::Tween>(tween);
}

void RotateTransformAction::ExitAction() {
  RoleBaseSkillAction::ExitAction();
  // A finished tween removes itself, so the reference may already be empty. Killing with
  // completion puts the node at its end rotation instead of leaving it part way.
  if (velk::Tween* tween = rotateTween.Get()) tween->Kill(true);
  rotateTween.Reset();
  if (actionData->bindBone) SetActive(_transform.Get(), false);
}

PlayUIParticleAction::PlayUIParticleAction(BaseSkillActionMgr* manager, skillActionData* data,
                                           float skillDuration)
    : RoleBaseSkillAction(manager, data, skillDuration),
      _transform(velk::Cast<velk::RectTransform>(FindNode(data->boneName))) {
  if (velk::RectTransform* node = _transform.Get()) {
    uiParticle =
        velk::Weak<velk::UIParticle>(node->GetSceneObject()->GetComponent<velk::UIParticle>());
  }
}

void PlayUIParticleAction::PlayActionImmediate(bool bCross, float time) {
  velk::RectTransform* node = _transform.Get();
  if (!node) return;
  SetActive(node, true);
  // Uses x and y of vec3Param1; z is ignored. A node without a particle component is still shown
  // and placed.
  node->SetAnchoredPosition({actionData->vec3Param1.x, actionData->vec3Param1.y});
  if (velk::UIParticle* particles = uiParticle.Get()) particles->Play();
}

void PlayUIParticleAction::ExitAction() {
  RoleBaseSkillAction::ExitAction();
  if (velk::UIParticle* particles = uiParticle.Get()) particles->Stop();
  if (actionData->bindBone) SetActive(_transform.Get(), false);
}

RoleNodeVisibleAction::RoleNodeVisibleAction(BaseSkillActionMgr* manager, skillActionData* data,
                                             float skillDuration)
    : RoleBaseSkillAction(manager, data, skillDuration), _visibleTrans(FindNode(data->boneName)) {}

// Despite its name, _defaultVisible holds the opposite of what the node shows while the action
// runs: bindBone true hides it, false shows it. This has to run before PlayActionImmediate, which
// reads the value.
void RoleNodeVisibleAction::EnterAction() { _defaultVisible = actionData->bindBone; }

void RoleNodeVisibleAction::PlayActionImmediate(bool bCross, float time) {
  SetActive(_visibleTrans.Get(), !_defaultVisible);
}

// The final state comes from bSaveChange alone, not from the state before the action. With
// bindBone and bSaveChange both true the node is hidden during the action and shown afterwards.
void RoleNodeVisibleAction::ShowAfter() { SetActive(_visibleTrans.Get(), actionData->bSaveChange); }

void RoleNodeVisibleAction::StopPlayAction() { ShowAfter(); }

void RoleNodeVisibleAction::ExitAction() {
  RoleBaseSkillAction::ExitAction();
  // Applied again on exit, so the final state also holds when the skill is left before the action
  // was stopped.
  ShowAfter();
}
