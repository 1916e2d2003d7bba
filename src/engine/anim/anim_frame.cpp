/*
 * Hooks one function into the frame loop that advances the clip players first and the state
 * animators after them. Enabling a player calls the installer, which may run any number of times.
 */
#include "engine/anim/anim_frame.h"

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/anim/model_asset.h"
#include "engine/base/clock.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_world.h"

namespace velk::detail {
namespace {

void StepAll() {
  const float scaled = Time::DeltaTime();
  const float unscaled = Time::UnscaledDeltaTime();
  for (Animation* player : Animation::ActivePlayers()) {
    if (!player || !player->IsActiveAndEnabled()) continue;
    Guarded(*player, "animation", [&](Component&) { player->Advance(scaled); });
  }
  for (Animator* animator : Animator::ActiveAnimators()) {
    if (!animator || !animator->IsActiveAndEnabled()) continue;
    // Clip players take scaled time; an animator can choose unscaled time and so keep moving while
    // the game's time scale is zero.
    float step = animator->GetUpdateMode() == AnimatorUpdateMode::UnscaledTime ? unscaled : scaled;
    Guarded(*animator, "animator", [&](Component&) { animator->Advance(step); });
  }
}

}  // namespace

void InstallAnimationFrame() {
  ModelAsset::InstallImporter();
  // The hooks go with the scene layer when it is reset; the next player installs them again.
  auto& hook = FrameLoop::Hook(FramePhase::AfterUpdate);
  // Without this check, each further install would add another step and animations would run too
  // fast.
  if (!hook.Contains(&StepAll)) hook.Add(&StepAll);
}

}  // namespace velk::detail
