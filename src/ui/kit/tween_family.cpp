/*
 * Supplies the operations that `UTween` asks of each kind: a tween towards the to value, a tween
 * back towards the from value, and the two states put at once without animation. Most tweens read
 * their property through a getter and write it through a setter, so they start from the element's
 * current value. Punches and the non-fast rotations instead run a progress number from 0 to 1 and
 * compute the property from a start value taken when the tween is built. Small helpers carry the
 * shared work for single axes, scales and punches.
 */
#include "ui/kit/tween_family.h"

#include <cmath>
#include <functional>

#include "engine/base/log.h"
#include "engine/math/quaternion.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace Velk::UI {
namespace {

// A punch shakes this many times over its duration and dies down linearly.
constexpr float kPunchVibrato = 10.0f;
constexpr float kPunchElasticity = 1.0f;
constexpr float kPi = 3.14159265f;

// Callers name `T` explicitly, because it can't be deduced from a lambda passed where a
// `std::function` is expected.
template <class T>
velk::Tween* Tween(const velk::Object* owner, std::function<T()> get, std::function<void(T)> set,
                   T to, float duration) {
  return velk::TweenManager::To(owner, std::move(get), std::move(set), to, duration);
}

// Throws instead of returning null, so the callers use the result unchecked; a tween of this kind
// on an element without a rect transform fails at its first operation.
velk::RectTransform* RectOf(const UTween& tween) {
  auto* rect = dynamic_cast<velk::RectTransform*>(tween.TargetTrans());
  if (!rect) throw velk::CastError(tween.GetSceneObject()->GetName() + " has no rect transform");
  return rect;
}

velk::Vector3 Uniform(float value) { return {value, value, value}; }

}  // namespace

void TweenAlpha::OnCreate() {
  _graphicRender = GetSceneObject()->GetComponent<velk::Graphic>();
  _group = GetSceneObject()->GetComponent<velk::CanvasGroup>();
  // Having neither target is only logged: creation goes on, `FadeTo` then returns null and
  // `SetAlpha` does nothing.
  if (!_graphicRender && !_group) {
    velk::LogError("不存在grahpic 或者 CanvasGroup {}", GetSceneObject()->GetName());
  }
  UTween::OnCreate();
}

velk::Tween* TweenAlpha::FadeTo(float alpha) {
  if (velk::CanvasGroup* group = _group.Get()) {
    velk::Weak<velk::CanvasGroup> weak(group);
    return Tween<float>(
        group, [weak] { return weak->GetAlpha(); }, [weak](float a) { weak->SetAlpha(a); }, alpha,
        duration);
  }
  if (velk::Graphic* graphic = _graphicRender.Get()) {
    velk::Weak<velk::Graphic> weak(graphic);
    return Tween<float>(
        this, [weak] { return weak->GetColor().a; },
        [weak](float a) {
          // The colour is read anew at each step and only its alpha replaced, so a tint changed
          // during the fade is kept.
          velk::Color color = weak->GetColor();
          color.a = a;
          weak->SetColor(color);
        },
        alpha, duration);
  }
  return nullptr;
}

void TweenAlpha::SetAlpha(float alpha) {
  // Uses the same precedence as `FadeTo`, so a state put at once and a fade act on the same
  // target.
  if (velk::CanvasGroup* group = _group.Get()) {
    group->SetAlpha(alpha);
  } else if (velk::Graphic* graphic = _graphicRender.Get()) {
    velk::Color color = graphic->GetColor();
    color.a = alpha;
    graphic->SetColor(color);
  }
}

// Anchored position, whole and per axis.

velk::Tween* TweenAnchPosition::InitializedTweener() {
  // The lambdas hold the rect as a bare pointer and rely on the tween ending with its owner, which
  // is this same rect.
  velk::RectTransform* rect = RectOf(*this);
  return Tween<velk::Vector2>(
      rect, [rect] { return rect->GetAnchoredPosition(); },
      [rect](velk::Vector2 v) { rect->SetAnchoredPosition(v); }, to, duration);
}
// Only the end value is passed; the start comes from the getter, so going back from halfway
// continues from there and doesn't jump to `to` first.
velk::Tween* TweenAnchPosition::InitializedBackTweener() {
  velk::RectTransform* rect = RectOf(*this);
  return Tween<velk::Vector2>(
      rect, [rect] { return rect->GetAnchoredPosition(); },
      [rect](velk::Vector2 v) { rect->SetAnchoredPosition(v); }, from, duration);
}
void TweenAnchPosition::setFromState() { RectOf(*this)->SetAnchoredPosition(from); }
void TweenAnchPosition::SetToState() { RectOf(*this)->SetAnchoredPosition(to); }

namespace {

velk::Tween* AnchoredAxisTo(velk::RectTransform* rect, int axis, float value, float duration) {
  return Tween<float>(
      rect, [rect, axis] { return rect->GetAnchoredPosition()[axis]; },
      [rect, axis](float v) {
        // Reads the whole position at every step and changes one component, so an X and a Y tween
        // can run on the same rect without overwriting each other.
        velk::Vector2 position = rect->GetAnchoredPosition();
        position[axis] = v;
        rect->SetAnchoredPosition(position);
      },
      value, duration);
}

void SetAnchoredAxis(velk::RectTransform* rect, int axis, float value) {
  velk::Vector2 position = rect->GetAnchoredPosition();
  position[axis] = value;
  rect->SetAnchoredPosition(position);
}

// Axis 0 is x and 1 is y; the components not named keep whatever they hold at each step.
velk::Tween* ScaleAxisTo(velk::Transform* transform, int axis, float value, float duration) {
  return Tween<float>(
      transform, [transform, axis] { return transform->GetLocalScale()[axis]; },
      [transform, axis](float v) {
        velk::Vector3 scale = transform->GetLocalScale();
        scale[axis] = v;
        transform->SetLocalScale(scale);
      },
      value, duration);
}

void SetScaleAxis(velk::Transform* transform, int axis, float value) {
  velk::Vector3 scale = transform->GetLocalScale();
  scale[axis] = value;
  transform->SetLocalScale(scale);
}

velk::Tween* LocalScaleTo(velk::Transform* transform, velk::Vector3 scale, float duration) {
  return Tween<velk::Vector3>(
      transform, [transform] { return transform->GetLocalScale(); },
      [transform](velk::Vector3 v) { transform->SetLocalScale(v); }, scale, duration);
}

/// A shake of the local scale around where it starts, by `punch` at its strongest.
velk::Tween* PunchScale(velk::Transform* transform, velk::Vector3 punch, float duration) {
  // Getter and setter are separate lambdas, so the progress lives in shared storage that both see;
  // it outlasts this function with them.
  auto progress = std::make_shared<float>(0.0f);
  // Taken when the tween is built, not at its first step; a scale set in between is overwritten by
  // the punch.
  auto origin = std::make_shared<velk::Vector3>(transform->GetLocalScale());
  return Tween<float>(
      transform, [progress] { return *progress; },
      [transform, progress, origin, punch](float t) {
        *progress = t;
        // Falls from 1 to 0, so the last step lands on the origin whatever the wave does.
        const float strength = (1.0f - t) * kPunchElasticity;
        // The sine crosses zero at every tenth of the progress, giving ten swings of alternating
        // sign. With origin 1 and punch 0.2, t = 0.05 gives 1 + 0.2 * 0.95 = 1.19 and t = 0.15
        // gives 1 - 0.2 * 0.85 = 0.83.
        const float wave = std::sin(t * kPunchVibrato * kPi);
        transform->SetLocalScale(*origin + punch * (wave * strength));
      },
      1.0f, duration);
}

}  // namespace

velk::Tween* TweenAnchPositionX::InitializedTweener() {
  return AnchoredAxisTo(RectOf(*this), 0, to, duration);
}
velk::Tween* TweenAnchPositionX::InitializedBackTweener() {
  return AnchoredAxisTo(RectOf(*this), 0, from, duration);
}
void TweenAnchPositionX::setFromState() { SetAnchoredAxis(RectOf(*this), 0, from); }
void TweenAnchPositionX::SetToState() { SetAnchoredAxis(RectOf(*this), 0, to); }

velk::Tween* TweenAnchPositionY::InitializedTweener() {
  return AnchoredAxisTo(RectOf(*this), 1, to, duration);
}
velk::Tween* TweenAnchPositionY::InitializedBackTweener() {
  return AnchoredAxisTo(RectOf(*this), 1, from, duration);
}
void TweenAnchPositionY::setFromState() { SetAnchoredAxis(RectOf(*this), 1, from); }
void TweenAnchPositionY::SetToState() { SetAnchoredAxis(RectOf(*this), 1, to); }

// Positions.

velk::Tween* TweenLocalPosition::InitializedTweener() {
  // Works relative to the parent, whereas `TweenPosition` below uses the position in the world.
  velk::Transform* t = TargetTrans();
  return Tween<velk::Vector3>(
      t, [t] { return t->GetLocalPosition(); }, [t](velk::Vector3 v) { t->SetLocalPosition(v); },
      to, duration);
}
velk::Tween* TweenLocalPosition::InitializedBackTweener() {
  velk::Transform* t = TargetTrans();
  return Tween<velk::Vector3>(
      t, [t] { return t->GetLocalPosition(); }, [t](velk::Vector3 v) { t->SetLocalPosition(v); },
      from, duration);
}
void TweenLocalPosition::setFromState() { TargetTrans()->SetLocalPosition(from); }
void TweenLocalPosition::SetToState() { TargetTrans()->SetLocalPosition(to); }

velk::Tween* TweenPosition::InitializedTweener() {
  velk::Transform* t = TargetTrans();
  return Tween<velk::Vector3>(
      t, [t] { return t->GetPosition(); }, [t](velk::Vector3 v) { t->SetPosition(v); }, to,
      duration);
}
velk::Tween* TweenPosition::InitializedBackTweener() {
  velk::Transform* t = TargetTrans();
  return Tween<velk::Vector3>(
      t, [t] { return t->GetPosition(); }, [t](velk::Vector3 v) { t->SetPosition(v); }, from,
      duration);
}
void TweenPosition::setFromState() { TargetTrans()->SetPosition(from); }
void TweenPosition::SetToState() { TargetTrans()->SetPosition(to); }

// Scales.

velk::Tween* TweenPunchScale::InitializedTweener() {
  return PunchScale(TargetTrans(), Uniform(to), duration);
}
// Going back is a punch as well, with `from` as its strength; at the default 0 every step writes
// the origin and nothing moves.
velk::Tween* TweenPunchScale::InitializedBackTweener() {
  return PunchScale(TargetTrans(), Uniform(from), duration);
}
void TweenPunchScale::setFromState() { TargetTrans()->SetLocalScale(Uniform(from)); }
void TweenPunchScale::SetToState() { TargetTrans()->SetLocalScale(Uniform(to)); }

// One number serves all three axes, so an element with unequal axis scales ends up uniform, unlike
// with the X and Y kinds.
velk::Tween* TweenScale::InitializedTweener() {
  return LocalScaleTo(TargetTrans(), Uniform(to), duration);
}
velk::Tween* TweenScale::InitializedBackTweener() {
  return LocalScaleTo(TargetTrans(), Uniform(from), duration);
}
void TweenScale::setFromState() { TargetTrans()->SetLocalScale(Uniform(from)); }
void TweenScale::SetToState() { TargetTrans()->SetLocalScale(Uniform(to)); }

velk::Tween* TweenScaleX::InitializedTweener() {
  return ScaleAxisTo(TargetTrans(), 0, to, duration);
}
velk::Tween* TweenScaleX::InitializedBackTweener() {
  return ScaleAxisTo(TargetTrans(), 0, from, duration);
}
void TweenScaleX::setFromState() { SetScaleAxis(TargetTrans(), 0, from); }
void TweenScaleX::SetToState() { SetScaleAxis(TargetTrans(), 0, to); }

velk::Tween* TweenScaleY::InitializedTweener() {
  return ScaleAxisTo(TargetTrans(), 1, to, duration);
}
velk::Tween* TweenScaleY::InitializedBackTweener() {
  return ScaleAxisTo(TargetTrans(), 1, from, duration);
}
void TweenScaleY::setFromState() { SetScaleAxis(TargetTrans(), 1, from); }
void TweenScaleY::SetToState() { SetScaleAxis(TargetTrans(), 1, to); }

// Rotation and size.

velk::Tween* TweenRotation::RotateTo(velk::Vector3 degrees) {
  velk::Transform* t = TargetTrans();
  // Copied when the tween is built, so changing `model` while it runs has no effect on it.
  const RotateMode mode = model;
  // The target becomes a single orientation here, which drops full turns: 370 degrees about an
  // axis ends the same as 10.
  if (mode == RotateMode::Fast) {
    return Tween<velk::Quaternion>(
        t, [t] { return t->GetLocalRotation(); },
        [t](velk::Quaternion q) { t->SetLocalRotation(q); }, velk::Quaternion::Euler(degrees),
        duration);
  }
  // The other modes run through angles; the added ones start from the rotation at their start.
  auto progress = std::make_shared<float>(0.0f);
  // Each step is computed from this start and not from the previous step, so additions don't pile
  // up with the number of frames.
  auto start = std::make_shared<velk::Quaternion>(t->GetLocalRotation());
  auto startAngles = std::make_shared<velk::Vector3>(t->GetLocalEulerAngles());
  return Tween<float>(
      t, [progress] { return *progress; },
      [t, progress, start, startAngles, degrees, mode](float k) {
        *progress = k;
        if (mode == RotateMode::FastBeyond360) {
          // Interpolates the angles themselves, so full turns are played: from 10 to 730 degrees,
          // halfway is 370.
          t->SetLocalEulerAngles(*startAngles + (degrees - *startAngles) * k);
        } else if (mode == RotateMode::LocalAxisAdd) {
          // The order of the product picks the axes: the added turn on the right acts about the
          // object's own axes, on the left about those its local rotation is measured in.
          t->SetLocalRotation(*start * velk::Quaternion::Euler(degrees * k));
        } else {
          t->SetLocalRotation(velk::Quaternion::Euler(degrees * k) * *start);
        }
      },
      1.0f, duration);
}

velk::Tween* TweenRotation::InitializedTweener() { return RotateTo(to); }
velk::Tween* TweenRotation::InitializedBackTweener() { return RotateTo(from); }
void TweenRotation::setFromState() {
  // The states are absolute in every mode. In an added mode, a start of 30 degrees about z and a
  // `to` of 90 animate to 120, while `SetToState` puts 90.
  TargetTrans()->SetLocalRotation(velk::Quaternion::Euler(from));
}
void TweenRotation::SetToState() { TargetTrans()->SetLocalRotation(velk::Quaternion::Euler(to)); }

// Animates the size delta, the same property that the two states write, so a finished tween and
// `SetToState` agree.
velk::Tween* TweenSize::InitializedTweener() {
  velk::RectTransform* rect = RectOf(*this);
  return Tween<velk::Vector2>(
      rect, [rect] { return rect->GetSizeDelta(); },
      [rect](velk::Vector2 v) { rect->SetSizeDelta(v); }, to, duration);
}
velk::Tween* TweenSize::InitializedBackTweener() {
  velk::RectTransform* rect = RectOf(*this);
  return Tween<velk::Vector2>(
      rect, [rect] { return rect->GetSizeDelta(); },
      [rect](velk::Vector2 v) { rect->SetSizeDelta(v); }, from, duration);
}
void TweenSize::setFromState() { RectOf(*this)->SetSizeDelta(from); }
void TweenSize::SetToState() { RectOf(*this)->SetSizeDelta(to); }

}  // namespace Velk::UI
