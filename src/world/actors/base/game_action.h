// Timed actions: small clocks that move one value from a start to an end over a duration, after an
// optional start delay, reporting each step and the end through callbacks. Whoever plays an action
// makes it, fills it and hands it to `Actor::PlayAction`, which starts it; the actor then owns it
// and advances it from its Tick. Main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/math/animation_curve.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace GameAction {

/// The operations every action offers.
class VELK_REFLECT Action : public velk::Object {
 public:
  virtual void Start() = 0;
  virtual void Revert() = 0;
  virtual void Pause() = 0;
  virtual void Reset() = 0;
  virtual void Resume() = 0;
  /// Drops the completion callback and leaves the action done; it is not freed.
  virtual void Destroy() = 0;
  virtual void Tick(float deltaTime) = 0;
  virtual void Stop() = 0;
};

/// The clock, start delay, flags and callbacks shared by every action. Made paused and done, so an
/// actor ignores it until it is started.
class VELK_REFLECT ActionBase : public Action {
 public:
  void Start() override;
  void Revert() override;
  void Pause() override;
  void Reset() override;
  void Resume() override;
  void Destroy() override;
  void Tick(float deltaTime) override;
  /// Done without the callback.
  void Stop() override;

  /// Restarts the clock and waits `delay` seconds (when positive) before moving.
  virtual void DelayStart(float delay);
  virtual bool IsDone();
  /// A fresh copy of the action, or null for kinds that cannot be copied.
  virtual velk::Ref<ActionBase> Copy();
  /// True while the start delay is still running; ends it once the clock has passed it.
  virtual bool CheckDelaying();

  bool CanTick() const { return !isDone && !isPause; }
  /// Marks the action done, then calls `CallBack` (which stays set).
  void OnActionDone();

  bool isPause = true;
  bool isDone = true;
  velk::Delegate<void()> CallBack;
  float totalDelay = 0.0f;
  bool isDelayStart = false;
  /// Seconds accumulated: first within the start delay, then within the motion.
  float lastDeltaTime = 0.0f;
  /// The motion's duration in seconds.
  float Delay = 0.0f;
  int32_t guid = 0;
  /// Called on every tick that moved the value without finishing.
  velk::Delegate<void()> OnValueChangedHanler;
  bool isRevert = false;

 protected:
  /// The shared tick of the moving kinds: false when the value must not move this tick.
  bool AdvanceClock(float deltaTime);
  /// Elapsed motion over its duration, unclamped; a duration that is not positive counts as over.
  float Elapsed() const { return Delay > 0.0f ? lastDeltaTime / Delay : 1.0f; }
};

/// A straight move of a position from `From` to `To` over `Delay` seconds.
class VELK_REFLECT TranslationAction : public ActionBase {
 public:
  void Start() override;
  void DelayStart(float delay) override;
  void Revert() override;
  void Tick(float deltaTime) override;

  VELK_PROPERTY velk::Vector3 GetCurrent() const { return current; }

  velk::Vector3 From;
  velk::Vector3 To;
  velk::Vector3 current;

 protected:
  /// Puts the value at its start; a zero duration ends the action at once.
  void BeginMotion();
  /// Stores the value; at the end lands on `To` and finishes, else reports the step.
  void Advance(velk::Vector3 value, bool ended);
};

/// A move along an arc that bends upwards between `From` and `To`.
class VELK_REFLECT STranslationAction : public TranslationAction {
 public:
  void Start() override;
  void DelayStart(float delay) override;
  void Tick(float deltaTime) override;

  velk::Vector3 dir1;
  velk::Vector3 dir2;
  velk::Vector3 center;

 private:
  void ComputeArc();
};

/// A move whose progress follows a curve of the elapsed fraction.
class VELK_REFLECT CurveTranslationAction : public TranslationAction {
 public:
  void Start() override;
  void Revert() override;
  void Tick(float deltaTime) override;

  std::optional<velk::AnimationCurve> AnimCurve;
};

/// One float (an angle) from `From` to `To`; `Revert` runs it backwards.
class VELK_REFLECT RotaionAction : public ActionBase {
 public:
  void Start() override;
  void DelayStart(float delay) override;
  void Tick(float deltaTime) override;

  VELK_PROPERTY float GetCurrent() const { return current; }

  float From = 0.0f;
  float To = 0.0f;
  float current = 0.0f;
};

/// A pure wait of `Delay` seconds.
class VELK_REFLECT DelayAction : public ActionBase {
 public:
  void Start() override;
  void Reset() override;
  void Tick(float deltaTime) override;
  velk::Ref<ActionBase> Copy() override;
};

}  // namespace GameAction
