/*
 * Runs queued requests against models that may vanish while the requests wait: a target is looked
 * up when the node runs, and the call is skipped if it is gone. Fade nodes bar their own release,
 * start the effect with a callback, and become releasable when that callback hides the model and
 * gives back its body. Release resets a node and hands it to its pool, after which the caller must
 * not touch it.
 */
#include "world/troops/bake/l_action_node.h"

#include "engine/base/clock.h"
#include "engine/scene/transform.h"
#include "world/troops/bake/bake_role_controller.h"
#include "world/troops/soldier/soldier_manager.h"

namespace Velk::Anim {

namespace {

/// A fade node still runs its fade while the scene time is below its start, its fade time and
/// this margin.
constexpr float kFreshMargin = 0.1f;

}  // namespace

// The new stamp cuts off callbacks made for the use that ends here. uid and StartTime keep their
// old values, so the next user must set them.
void LActionNode::Release() {
  SetNext(nullptr);
  SetPre(nullptr);
  Interrupted = false;
  ++_lifeStamp;
}

void LDelegateActionNode::Excute() {
  if (action) action();
}

void LDelegateActionNode::Release() {
  LActionNode::Release();
  action = nullptr;
  LPool<LDelegateActionNode>::Release(this);
}

void LAnimationNode::Excute() {
  if (IAnimationBase* target = action.Get()) {
    target->PlayAnimation(animType, useUpandDownPart, isOffect, playEffect);
  }
}

void LAnimationNode::Release() {
  LActionNode::Release();
  action.Reset();
  isOffect = true;
  playEffect = true;
  useUpandDownPart = true;
  LPool<LAnimationNode>::Release(this);
}

void LPlayDeathNode::Excute() {
  if (IPlayDeath* target = action.Get()) target->Death(callback);
}

void LPlayDeathNode::Release() {
  LActionNode::Release();
  action.Reset();
  callback = nullptr;
  LPool<LPlayDeathNode>::Release(this);
}

void LPlayResetAlphaNode::Excute() {
  if (IPlayResetAlpha* target = action.Get()) target->ResetAlpha();
}

void LPlayResetAlphaNode::Release() {
  LActionNode::Release();
  action.Reset();
  LPool<LPlayResetAlphaNode>::Release(this);
}

void LPlayToSetToTransparentNode::Excute() {
  if (IPlayToSetToTransparent* target = action.Get()) {
    target->ToSetToTransparent(start, end, time, back, nullptr);
  }
}

void LPlayToSetToTransparentNode::Release() {
  LActionNode::Release();
  action.Reset();
  back = nullptr;
  LPool<LPlayToSetToTransparentNode>::Release(this);
}

void LFadeOutNodeCollect::AutoRecovery() {
  if (!node) return;
  if (BakeRoleController* controller = node->roleController.Get()) controller->OnCollect();
  node->CallBack();
}

int32_t LFadeOutNodeCollect::GetModelUID() {
  BakeRoleController* controller = node ? node->roleController.Get() : nullptr;
  return controller ? controller->GetModelUID() : 0;
}

// With StartTime 10 and time 2, this holds until just before 12.1.
bool LFadeOutNode::IsFresh() const {
  return velk::Time::TimeSinceLevelLoad() < StartTime + time + kFreshMargin;
}

// The closure can hold a plain pointer because the pool keeps its nodes for the life of the
// process. If it was made at stamp 4 and the node is then released, the stamp is 5 and a late call
// does nothing.
velk::Delegate<void()> LFadeOutNode::CallBackOnce() {
  const uint32_t stamp = LifeStamp();
  return velk::Delegate<void()>::Closure(nullptr, [this, stamp] {
    if (LifeStamp() == stamp) CallBack();
  });
}

// Takes effect once per use: Interrupted, set at the end, turns later calls away. A death gives
// the body back even without a target, a delete only with one.
void LFadeOutNode::CallBack() {
  BakeRoleController* controller = roleController.Get();
  if (Interrupted || !controller) return;
  controller->Disable();
  // The body is hidden and goes back to its role's idle bodies.
  const bool deathKind = dynamic_cast<LPlayDeathFadeOutNode*>(this) != nullptr;
  if (SoldierManager* soldiers = SoldierManager::TryInstance(); soldiers && (target || deathKind))
    soldiers->DeleteSoldierBody(id, controller->GetModelUID(), target.Get());
  UpdateReleseState(true);
  Interrupted = true;
}

void LFadeOutNode::ClearFade() {
  LActionNode::Release();
  action.Reset();
  __bRelease = true;
}

void LPlayDeathFadeOutNode::Excute() {
  if (!IsFresh()) {
    CallBack();
    return;
  }
  if (BakeRoleController* controller = roleController.Get()) {
    // Before the death: a model that is dead already calls back at once, and the node must then
    // stay releasable.
    UpdateReleseState(false);
    controller->Death(CallBackOnce());
  }
}

void LPlayDeathFadeOutNode::Release() {
  ClearFade();
  LPool<LPlayDeathFadeOutNode>::Release(this);
}

void LPlayDeleteFadeOutNode::Excute() {
  if (!IsFresh()) {
    CallBack();
    return;
  }
  // Returning without a fade leaves the node releasable. Otherwise release is barred before the
  // fade starts, because a fade that calls back immediately would have its release undone by a
  // later false.
  IPlayToSetToTransparent* fade = action.Get();
  if (!fade) return;
  UpdateReleseState(false);
  fade->ToSetToTransparent(start, end, time, CallBackOnce(), nullptr);
}

void LPlayDeleteFadeOutNode::Release() {
  ClearFade();
  LPool<LPlayDeleteFadeOutNode>::Release(this);
}

}  // namespace Velk::Anim
