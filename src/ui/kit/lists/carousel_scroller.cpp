/*
 * Keeps one scroll position and hands each change to the registered callback through the private
 * `UpdatePosition`. The pointer handlers move the position at once or record the state of a press
 * or drag; `Update` then advances an automatic scroll, or else applies spring-back, inertia and
 * snapping. At the end of each frame it measures the velocity that a drag or the wheel leaves
 * behind. Timed moves and the spring-back share one `autoScrollState`, so starting one, pressing
 * or dragging replaces or cancels whatever ran before.
 */
#include "ui/kit/lists/carousel_scroller.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/math/mathf.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"

namespace Velk::UI {
namespace {

bool Near(float a, float b) { return velk::Approximately(a, b); }

// Under the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
float Round(float value) { return std::nearbyint(value); }

}  // namespace

// Drops `OnComplete` without calling it, so an interrupted scroll never reports completion.
void Scroller::AutoScrollState::Reset() {
  Enable = false;
  Elastic = false;
  Duration = 0.0f;
  StartTime = 0.0f;
  EndPosition = 0.0f;
  OnComplete = {};
  easingFunction = DefaultEasingFunction();
}

void Scroller::AutoScrollState::Complete() {
  // The callback is taken out and the state cleared before the call, because the callback may
  // start another scroll that a later reset would wipe out.
  velk::Delegate<void()> done = std::move(OnComplete);
  Reset();
  done();
}

float Scroller::ViewportSize() const {
  velk::RectTransform* view = viewport.Get();
  if (!view) return 0.0f;
  const velk::Rect rect = view->GetRect();
  return scrollDirection == ScrollDirection::Horizontal ? rect.width : rect.height;
}

// Wraps into the range from 0 up to `size` and keeps the fraction: with size 5, -0.5 gives 4.5 and
// 6.25 gives 1.25.
float Scroller::CircularPosition(float p, int32_t size) {
  if (size < 1) return 0.0f;
  if (p < 0.0f) return float(size - 1) + std::fmod(p + 1.0f, float(size));
  return std::fmod(p, float(size));
}

// The correction that brings a position back to the nearest end, to be added to it. With 5 items,
// -0.5 gives 0.5 and 4.75 gives -0.75.
float Scroller::CalculateOffset(float position) const {
  if (movementType == MovementType::Unrestricted) return 0.0f;
  if (position < 0.0f) return -position;
  if (position > float(totalCount - 1)) return float(totalCount - 1) - position;
  return 0.0f;
}

float Scroller::CalculateMovementAmount(float source, float dest) const {
  if (movementType != MovementType::Unrestricted) {
    // The inner maximum keeps the upper bound from falling below the lower one when the list is
    // empty.
    return std::clamp(dest, 0.0f, float(std::max(totalCount - 1, 0))) - source;
  }
  float amount = CircularPosition(dest, totalCount) - CircularPosition(source, totalCount);
  // Takes the shorter way round. With 10 items, going from 9 to 1 starts as -8, which exceeds half
  // the count and becomes 2 steps forward.
  if (std::fabs(amount) > float(totalCount) * 0.5f) {
    amount = amount <= 0.0f ? float(totalCount) - std::fabs(amount)
                            : -(float(totalCount) - std::fabs(amount));
  }
  return amount;
}

MovementDirection Scroller::GetMovementDirection(int32_t sourceIndex, int32_t destIndex) const {
  const float amount = CalculateMovementAmount(float(sourceIndex), float(destIndex));
  if (scrollDirection == ScrollDirection::Horizontal) {
    return amount > 0.0f ? MovementDirection::Left : MovementDirection::Right;
  }
  return amount > 0.0f ? MovementDirection::Up : MovementDirection::Down;
}

// Resistance that grows with the pull and approaches `viewSize` without passing it: a stretch of 1
// with size 1 gives 1 - 1 / 1.55, about 0.35.
float Scroller::RubberDelta(float overStretching, float viewSize) {
  if (viewSize == 0.0f) return 0.0f;
  const float sign = overStretching < 0.0f ? -1.0f : 1.0f;
  return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize * sign;
}

int32_t Scroller::ClampedRound(float position) const {
  return int32_t(std::clamp(Round(position), 0.0f, float(std::max(totalCount - 1, 0))));
}

void Scroller::UpdatePosition(float position, bool updateScrollbar) {
  // The position is kept only when a callback is registered. It is stored before the call, so a
  // callback that reads `GetPosition` sees the new value.
  if (onValueChanged.Body()) {
    currentPosition = position;
    onValueChanged(position);
  }
  velk::Scrollbar* bar = scrollbar.Get();
  if (bar && updateScrollbar) {
    // Setting the bar silently keeps its listener from feeding the value back as another scroll.
    // The lower limit on the divisor covers lists of one item or none.
    bar->SetValueWithoutNotify(
        std::clamp(position / std::max(float(totalCount - 1), 0.0001f), 0.0f, 1.0f));
  }
}

void Scroller::UpdateSelection(int32_t index) { onSelectionChanged(index); }

void Scroller::SetPosition(float position) {
  autoScrollState.Reset();
  velocity = 0.0f;
  dragging = false;
  UpdatePosition(position, true);
}

void Scroller::JumpTo(int32_t index) {
  // Checked first, so a bad index changes neither the selection nor the position.
  if (index < 0 || index > totalCount - 1) {
    throw velk::IndexError("index " + std::to_string(index) + " is outside the carousel's " +
                           std::to_string(totalCount) + " items");
  }
  UpdateSelection(index);
  SetPosition(float(index));
}

void Scroller::ScrollTo(float position, float duration, velk::Delegate<void()> onComplete) {
  ScrollTo(position, duration, Ease::OutCubic, std::move(onComplete));
}

void Scroller::ScrollTo(float position, float duration, Ease easing,
                        velk::Delegate<void()> onComplete) {
  ScrollTo(position, duration, Easing::Get(easing), std::move(onComplete));
}

void Scroller::ScrollTo(float position, float duration, EasingFunction easingFunction,
                        velk::Delegate<void()> onComplete) {
  if (duration <= 0.0f) {
    // An instant move wraps the target, and the callback runs before this method returns.
    SetPosition(CircularPosition(position, totalCount));
    onComplete();
    return;
  }
  autoScrollState.Reset();
  autoScrollState.Enable = true;
  autoScrollState.Duration = duration;
  autoScrollState.easingFunction = easingFunction ? easingFunction : DefaultEasingFunction();
  autoScrollState.StartTime = velk::Time::UnscaledTime();
  // The end may lie outside the list so that the move runs the short way: from 9 to item 1 of 10
  // it is 11, which the selection below wraps back to 1.
  autoScrollState.EndPosition =
      currentPosition + CalculateMovementAmount(currentPosition, position);
  autoScrollState.OnComplete = std::move(onComplete);
  velocity = 0.0f;
  scrollStartPosition = currentPosition;
  UpdateSelection(int32_t(Round(CircularPosition(autoScrollState.EndPosition, totalCount))));
}

bool Scroller::PointerInViewport(velk::Vector2 screen, velk::Vector2& local) const {
  velk::RectTransform* view = viewport.Get();
  if (!view) return false;
  const velk::Vector3 point = view->InverseTransformPoint({screen.x, screen.y, 0.0f});
  local = {point.x, point.y};
  // Infinite or NaN coordinates are refused here, so that a drag cannot carry them into the
  // position.
  return std::isfinite(point.x) && std::isfinite(point.y);
}

void Scroller::OnPointerDown(velk::PointerEventData& eventData) {
  if (!draggable || eventData.button != velk::PointerButton::Left) return;
  hold = true;
  velocity = 0.0f;
  autoScrollState.Reset();
}

void Scroller::OnPointerUp(velk::PointerEventData& eventData) {
  if (!draggable || eventData.button != velk::PointerButton::Left) return;
  // `hold` is still set only if the press did not turn into a drag. Such a press may have stopped
  // the list between two items, so it settles on the nearest one.
  if (hold && snap.Enable) {
    const int32_t index = ClampedRound(currentPosition);
    UpdateSelection(index);
    ScrollTo(float(index), snap.Duration, snap.Easing, {});
  }
  hold = false;
}

void Scroller::OnScroll(velk::PointerEventData& eventData) {
  if (!draggable) return;
  const velk::Vector2 delta{eventData.scrollDelta.x, -eventData.scrollDelta.y};
  float amount = 0.0f;
  if (scrollDirection == ScrollDirection::Horizontal) {
    // The larger component counts whatever its axis, so a vertical wheel can also move a
    // horizontal list.
    amount = std::fabs(delta.x) >= std::fabs(delta.y) ? delta.x : delta.y;
  } else {
    amount = std::fabs(delta.y) >= std::fabs(delta.x) ? delta.y : delta.x;
  }
  if (eventData.IsScrolling()) scrolling = true;
  const float view = ViewportSize();
  if (view <= 0.0f) return;
  float position = currentPosition + amount / view * scrollSensitivity;
  // Only clamped lists are corrected here; an elastic one may pass its end and is pulled back by
  // `Update` once the wheel rests.
  if (movementType == MovementType::Clamped) position += CalculateOffset(position);
  if (autoScrollState.Enable) autoScrollState.Reset();
  UpdatePosition(position, true);
}

void Scroller::OnBeginDrag(velk::PointerEventData& eventData) {
  if (!draggable || eventData.button != velk::PointerButton::Left) return;
  hold = false;
  PointerInViewport(eventData.position, beginDragPointerPosition);
  scrollStartPosition = currentPosition;
  dragging = true;
  autoScrollState.Reset();
}

void Scroller::OnDrag(velk::PointerEventData& eventData) {
  if (!draggable || eventData.button != velk::PointerButton::Left || !dragging) return;
  velk::Vector2 local;
  if (!PointerInViewport(eventData.position, local)) return;
  const float view = ViewportSize();
  if (view <= 0.0f) return;
  const velk::Vector2 d = local - beginDragPointerPosition;
  const float travel = scrollDirection == ScrollDirection::Horizontal ? -d.x : d.y;
  // Measured from the start of the drag, not added up event by event, so rounding errors do not
  // gather. Dragging across the whole viewport moves `scrollSensitivity` items.
  float position = scrollStartPosition + travel / view * scrollSensitivity;
  const float offset = CalculateOffset(position);
  position += offset;
  if (offset != 0.0f && movementType == MovementType::Elastic) {
    // With sensitivity 1, a pull to -1 has offset 1; the position returns to 0 and then gives way
    // to about -0.35.
    position -= RubberDelta(offset, scrollSensitivity);
  }
  UpdatePosition(position, true);
}

void Scroller::OnEndDrag(velk::PointerEventData& eventData) {
  if (!draggable || eventData.button != velk::PointerButton::Left) return;
  dragging = false;
}

void Scroller::Update() {
  const float dt = velk::Time::UnscaledDeltaTime();
  const float offset = CalculateOffset(currentPosition);
  if (autoScrollState.Enable) {
    float position = 0.0f;
    bool complete = false;
    if (autoScrollState.Elastic) {
      float speed = velocity;
      // `velocity` carries over into the spring, so a list that flies past its end slows down and
      // turns without a jerk.
      position = velk::SmoothDamp(currentPosition, currentPosition + offset, speed, elasticity, dt);
      velocity = speed;
      if (std::fabs(velocity) < 0.01f) {
        position = float(ClampedRound(position));
        velocity = 0.0f;
        complete = true;
      }
    } else {
      const float alpha = std::clamp((velk::Time::UnscaledTime() - autoScrollState.StartTime) /
                                         std::max(autoScrollState.Duration, FLT_MIN),
                                     0.0f, 1.0f);
      const EasingFunction ease =
          autoScrollState.easingFunction ? autoScrollState.easingFunction : DefaultEasingFunction();
      position =
          scrollStartPosition + (autoScrollState.EndPosition - scrollStartPosition) * ease(alpha);
      complete = Near(alpha, 1.0f);
    }
    // The final position goes out before the completion callback runs.
    UpdatePosition(position, true);
    if (complete) autoScrollState.Complete();
  } else if (!(dragging || scrolling) && (!Near(offset, 0.0f) || !Near(velocity, 0.0f))) {
    float position = currentPosition;
    if (movementType == MovementType::Elastic && !Near(offset, 0.0f)) {
      // Only arms the spring-back; the position starts to return on the next frame.
      autoScrollState.Reset();
      autoScrollState.Enable = true;
      autoScrollState.Elastic = true;
      UpdateSelection(ClampedRound(position));
    } else if (inertia) {
      // The rate is the share of speed left after one second, so slowing does not depend on the
      // frame rate: 0.03 leaves 3% after 1 second and about 17% after half a second.
      velocity *= std::pow(decelerationRate, dt);
      if (std::fabs(velocity) < 0.001f) velocity = 0.0f;
      position += velocity * dt;
      if (snap.Enable && std::fabs(velocity) < snap.VelocityThreshold) {
        // `ScrollTo` clears the velocity, which skips the inertia step below for this frame.
        ScrollTo(Round(currentPosition), snap.Duration, snap.Easing, {});
      }
    } else {
      velocity = 0.0f;
    }
    if (!Near(velocity, 0.0f)) {
      if (movementType == MovementType::Clamped) {
        position += CalculateOffset(position);
        if (Near(position, 0.0f) || Near(position, float(totalCount - 1))) {
          velocity = 0.0f;
          UpdateSelection(int32_t(Round(position)));
        }
      }
      UpdatePosition(position, true);
    }
  }
  if (!autoScrollState.Enable && (dragging || scrolling) && inertia && dt > 0.0f) {
    const float newVelocity = (currentPosition - prevPosition) / dt;
    // Blends towards the measured speed, by 20% in a frame of 0.02 seconds, so one uneven frame
    // does not decide the speed after release.
    velocity = velocity + (newVelocity - velocity) * std::min(dt * 10.0f, 1.0f);
  }
  prevPosition = currentPosition;
  // Holds for one frame only; the next wheel event sets it again.
  scrolling = false;
}

velk::Scrollbar* Scroller::GetScrollbar() const { return scrollbar.Get(); }

void Scroller::SetScrollbar(velk::Scrollbar* value) { scrollbar = value; }

void Scroller::Start() {
  if (velk::Scrollbar* bar = scrollbar.Get()) {
    bar->AddValueListener(velk::Delegate<void(float)>(this, &Scroller::OnScrollbarChanged));
  }
}

void Scroller::OnScrollbarChanged(float value) {
  // The bar is the source of this move, so it is not written back. With 5 items, 0.5 gives
  // position 2.
  UpdatePosition(value * float(totalCount - 1), false);
}

void Scroller::OnDestroy() {
  if (velk::Scrollbar* bar = scrollbar.Get()) {
    bar->RemoveValueListener(velk::Delegate<void(float)>(this, &Scroller::OnScrollbarChanged));
  }
  velk::UIBehaviour::OnDestroy();
}

}  // namespace Velk::UI
