/*
 * Timed actions that move a vector or a number between From and To, or just wait. Starting one
 * resets its clock, Tick advances it, and OnActionDone ends it and runs its callback. In the
 * moving actions lastDeltaTime first measures the start delay (totalDelay) and then the motion
 * itself (Delay).
 */
#include "world/actors/base/game_action.h"

#include <cmath>
#include <limits>

#include "core/logging/logger.h"
#include "engine/math/mathf.h"

namespace GameAction {

void ActionBase::Start() {
  isPause = false;
  isDone = false;
  isDelayStart = false;
  isRevert = false;
  lastDeltaTime = 0.0f;
  guid = static_cast<int32_t>(InstanceId());
}

void ActionBase::DelayStart(float delay) {
  totalDelay = delay;
  if (delay > 0.0f) isDelayStart = true;
  lastDeltaTime = 0.0f;
  isPause = false;
  isDone = false;
}

void ActionBase::Tick(float deltaTime) {}

bool ActionBase::IsDone() { return isDone; }

velk::Ref<ActionBase> ActionBase::Copy() { return nullptr; }

bool ActionBase::CheckDelaying() {
  if (!isDelayStart) return false;
  // With totalDelay 0.5 and ticks of 0.2 the clock reads 0.2, 0.4, then 0.6, which ends the wait.
  // It restarts at 0, so the extra 0.1 is dropped.
  if (lastDeltaTime > totalDelay) {
    isDelayStart = false;
    lastDeltaTime = 0.0f;
    return false;
  }
  return true;
}

void ActionBase::OnActionDone() {
  // Set before the callback, so that a callback which plays the actor's next action finds this one
  // done and PlayAction does not call it again.
  isDone = true;
  if (CallBack) CallBack();
}

void ActionBase::Stop() { isDone = true; }

void ActionBase::Destroy() {
  CallBack = nullptr;
  isPause = true;
  isDone = true;
}

void ActionBase::Pause() { isPause = true; }

void ActionBase::Resume() { isPause = false; }

void ActionBase::Reset() {
  isPause = false;
  isDone = false;
  lastDeltaTime = 0.0f;
}

void ActionBase::Revert() { isRevert = true; }

bool ActionBase::AdvanceClock(float deltaTime) {
  if (!CanTick()) return false;
  lastDeltaTime += deltaTime;
  return !CheckDelaying();
}

void TranslationAction::Start() {
  ActionBase::Start();
  BeginMotion();
}

void TranslationAction::DelayStart(float delay) {
  ActionBase::DelayStart(delay);
  BeginMotion();
}

void TranslationAction::BeginMotion() {
  current = From;
  if (Delay == 0.0f) OnActionDone();
}

void TranslationAction::Revert() {
  ActionBase::Revert();
  // Swapping the ends lets Tick run unchanged; a second Revert swaps them back.
  std::swap(From, To);
}

void TranslationAction::Advance(velk::Vector3 value, bool ended) {
  current = value;
  if (ended) {
    // Lands exactly on To; this last step reports through OnActionDone instead of
    // OnValueChangedHanler.
    current = To;
    OnActionDone();
  } else if (OnValueChangedHanler) {
    OnValueChangedHanler();
  }
}

void TranslationAction::Tick(float deltaTime) {
  if (!AdvanceClock(deltaTime)) return;
  const float t = velk::Clamp01(Elapsed());
  const velk::Vector3 value = From + (To - From) * t;
  // From + (To - From) * 1 can miss To by a rounding step, so a full factor also ends the move.
  const bool landed =
      velk::Vector3::Distance(value, To) <= std::numeric_limits<float>::denorm_min() || t >= 1.0f;
  Advance(value, landed);
}

void STranslationAction::ComputeArc() {
  center = (From + To) * 0.5f;
  // Without the drop dir1 and dir2 would be exact opposites, which gives Slerp no definite arc.
  // From (0,0,0) to (2,0,0) the center is (1,-0.2,0), and the path rises to about y 0.82 halfway.
  center.y -= 0.2f;
  dir1 = From - center;
  dir2 = To - center;
}

void STranslationAction::Start() {
  ComputeArc();
  TranslationAction::Start();
}

void STranslationAction::DelayStart(float delay) {
  ComputeArc();
  TranslationAction::DelayStart(delay);
}

void STranslationAction::Tick(float deltaTime) {
  if (!AdvanceClock(deltaTime)) return;
  const velk::Vector3 value = center + velk::Vector3::Slerp(dir1, dir2, Elapsed());
  Advance(value, lastDeltaTime >= Delay);
}

void CurveTranslationAction::Start() {
  if (!AnimCurve) {
    Logger::LogError("CurveTranslationAction error:AnimCurve is null");
    return;
  }
  TranslationAction::Start();
  lastDeltaTime = 0.0f;
  current = From;
}

void CurveTranslationAction::Revert() { TranslationAction::Revert(); }

void CurveTranslationAction::Tick(float deltaTime) {
  if (!AdvanceClock(deltaTime)) return;
  if (!AnimCurve) return;
  const float f = velk::Clamp01(AnimCurve->Evaluate(Elapsed()));
  // Time ends the move, not the curve's value, so a curve that touches 1 early or finishes below
  // it still runs its full length.
  Advance(From + (To - From) * f, lastDeltaTime >= Delay);
}

void RotaionAction::Start() {
  ActionBase::Start();
  current = From;
}

void RotaionAction::DelayStart(float delay) {
  ActionBase::DelayStart(delay);
  current = From;
}

void RotaionAction::Tick(float deltaTime) {
  if (!AdvanceClock(deltaTime)) return;
  const float t = velk::Clamp01(Elapsed());
  const float start = isRevert ? To : From;
  const float end = isRevert ? From : To;
  // Plain interpolation without wrapping: 350 to 10 passes through 180 halfway, not through 360.
  current = start + (end - start) * t;
  if (std::fabs(current - end) < 0.001f) {
    current = end;
    OnActionDone();
  } else if (OnValueChangedHanler) {
    OnValueChangedHanler();
  }
}

void DelayAction::Start() {
  ActionBase::Start();
  lastDeltaTime = 0.0f;
}

void DelayAction::Reset() {
  ActionBase::Reset();
  lastDeltaTime = 0.0f;
}

void DelayAction::Tick(float deltaTime) {
  if (!CanTick()) return;
  lastDeltaTime += deltaTime;
  if (lastDeltaTime >= Delay) OnActionDone();
}

velk::Ref<ActionBase> DelayAction::Copy() {
  auto copy = velk::MakeRef<DelayAction>();
  // Only the duration is copied; the callback and the elapsed time are not.
  copy->Delay = Delay;
  return copy;
}

}  // namespace GameAction
