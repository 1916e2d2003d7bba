// One-tween components that screens and effects put on objects: a local position, a graphic's
// alpha or a uniform scale from a start to an end value, with a delay and an ease, optionally on
// every enable. Each plays at most one tween of its own, owned by the component, so it ends with
// it; disabling kills it.
#pragma once

#include <cstdint>

#include "engine/base/delegate.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "engine/tween/ease.h"

namespace velk {
class Graphic;
class Transform;
class Tween;
}  // namespace velk

class VELK_REFLECT TweenBase : public velk::Component {
 public:
  virtual void Play() = 0;
  /// Ends the running tween without its completion.
  virtual void Kill();
  VELK_NATIVE bool IsPlaying() const;

  VELK_FIELD float duration = 0.0f;
  VELK_FIELD float delay = 0.0f;
  VELK_FIELD velk::Ease ease = velk::Ease::Unset;
  VELK_FIELD bool IsAwakePlay = false;

 protected:
  void OnEnable() override;
  void OnDisable() override { Kill(); }

  velk::Weak<velk::Tween> tween;
};

class VELK_REFLECT TweenLocalPos : public TweenBase {
 public:
  void Play() override;
  /// Called once when the next play completes.
  void SetAction(velk::Delegate<void()> callback) { callBack = std::move(callback); }

  VELK_FIELD velk::Vector3 start;
  VELK_FIELD velk::Vector3 end;

 protected:
  void OnCreate() override { cacheTransform = GetTransform(); }

 private:
  void OnComplete();

  velk::Weak<velk::Transform> cacheTransform;
  velk::Delegate<void()> callBack;
};

class VELK_REFLECT TweenToAlpha : public TweenBase {
 public:
  void Play() override;

  VELK_FIELD float start = 0.0f;
  VELK_FIELD float end = 1.0f;

 protected:
  void OnCreate() override;

 private:
  velk::Weak<velk::Graphic> _graphic;
};

class VELK_REFLECT TweenToScale : public TweenBase {
 public:
  TweenToScale() { ease = velk::Ease::Linear; }

  /// Kills the running tween first; `finishCb` runs once when this play completes.
  void Play() override;

  VELK_FIELD float start = 0.0f;
  VELK_FIELD float end = 1.0f;
  VELK_FIELD velk::LoopType loopType = velk::LoopType::Restart;
  VELK_FIELD int32_t loopCount = 1;
  velk::Delegate<void()> finishCb;

 protected:
  void OnCreate() override { cacheTransform = GetTransform(); }

 private:
  void OnComplete();

  velk::Weak<velk::Transform> cacheTransform;
};
