// The concrete panel tweens: each animates one property of its own UI element between a from
// value and a to value set in the editor (alpha, anchored position, positions, scales, rotation,
// size); playing, direction, easing and groups come from `UTween`. Every kind's values are
// serialised, so that content sets them; the scripts see them too.
#pragma once

#include <cstdint>

#include "engine/base/object.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "ui/kit/u_tween.h"

namespace velk {
class CanvasGroup;
class Graphic;
class RectTransform;
}  // namespace velk

namespace Velk::UI {

/// Fades the element's canvas group, or without one its graphic; the group wins when both exist.
class VELK_REFLECT TweenAlpha : public UTween {
 public:
  VELK_FIELD float fromAlpha = 0.0f;
  VELK_FIELD float toAlpha = 0.0f;

 protected:
  void OnCreate() override;
  velk::Tween* InitializedTweener() override { return FadeTo(toAlpha); }
  velk::Tween* InitializedBackTweener() override { return FadeTo(fromAlpha); }
  void setFromState() override { SetAlpha(fromAlpha); }
  void SetToState() override { SetAlpha(toAlpha); }

 private:
  velk::Tween* FadeTo(float alpha);
  void SetAlpha(float alpha);

  velk::Weak<velk::Graphic> _graphicRender;
  velk::Weak<velk::CanvasGroup> _group;
};

#define VELK_TWEEN_KIND_OPERATIONS                \
 protected:                                       \
  velk::Tween* InitializedTweener() override;     \
  velk::Tween* InitializedBackTweener() override; \
  void setFromState() override;                   \
  void SetToState() override;

class VELK_REFLECT TweenAnchPosition : public UTween {
 public:
  VELK_FIELD velk::Vector2 from;
  VELK_FIELD velk::Vector2 to;
  VELK_TWEEN_KIND_OPERATIONS
};

class VELK_REFLECT TweenAnchPositionX : public UTween {
 public:
  VELK_FIELD float from = 0.0f;
  VELK_FIELD float to = 0.0f;
  VELK_TWEEN_KIND_OPERATIONS
};

class VELK_REFLECT TweenAnchPositionY : public UTween {
 public:
  VELK_FIELD float from = 0.0f;
  VELK_FIELD float to = 0.0f;
  VELK_TWEEN_KIND_OPERATIONS
};

class VELK_REFLECT TweenLocalPosition : public UTween {
 public:
  VELK_FIELD velk::Vector3 from;
  VELK_FIELD velk::Vector3 to;
  VELK_TWEEN_KIND_OPERATIONS
};

class VELK_REFLECT TweenPosition : public UTween {
 public:
  VELK_FIELD velk::Vector3 from;
  VELK_FIELD velk::Vector3 to;
  VELK_TWEEN_KIND_OPERATIONS
};

/// A vibration around the current scale; the states put at once are absolute scales.
class VELK_REFLECT TweenPunchScale : public UTween {
 public:
  VELK_FIELD float from = 0.0f;
  VELK_FIELD float to = 0.0f;
  VELK_TWEEN_KIND_OPERATIONS
};

/// How a rotation tween turns towards its Euler angles.
enum class VELK_REFLECT RotateMode : int32_t {
  /// The shortest turn to the target.
  Fast = 0,
  /// Through the angles as given, beyond 360 degrees when they are.
  FastBeyond360 = 1,
  /// Adds the angles about the world axes.
  WorldAxisAdd = 2,
  /// Adds the angles about the local axes.
  LocalAxisAdd = 3,
};

class VELK_REFLECT TweenRotation : public UTween {
 public:
  VELK_FIELD velk::Vector3 from;
  VELK_FIELD velk::Vector3 to;
  VELK_FIELD RotateMode model = RotateMode::Fast;
  VELK_TWEEN_KIND_OPERATIONS

 private:
  velk::Tween* RotateTo(velk::Vector3 degrees);
};

class VELK_REFLECT TweenScale : public UTween {
 public:
  VELK_FIELD float from = 0.0f;
  VELK_FIELD float to = 0.0f;
  VELK_TWEEN_KIND_OPERATIONS
};

class VELK_REFLECT TweenScaleX : public UTween {
 public:
  VELK_FIELD float from = 0.0f;
  VELK_FIELD float to = 0.0f;
  VELK_TWEEN_KIND_OPERATIONS
};

class VELK_REFLECT TweenScaleY : public UTween {
 public:
  VELK_FIELD float from = 0.0f;
  VELK_FIELD float to = 0.0f;
  VELK_TWEEN_KIND_OPERATIONS
};

class VELK_REFLECT TweenSize : public UTween {
 public:
  VELK_FIELD velk::Vector2 from;
  VELK_FIELD velk::Vector2 to;
  VELK_TWEEN_KIND_OPERATIONS
};

#undef VELK_TWEEN_KIND_OPERATIONS

}  // namespace Velk::UI
