/*
 * Moves the content by changing its anchored position and measures everything else from the two
 * rectangles in the viewport's local space. `CalculateOffset` is the shared edge rule: it returns
 * the correction that brings the content back, which dragging, the wheel and `LateUpdate` each
 * apply in their own way. The input handlers only move the content; `LateUpdate` adds inertia or
 * elastic return, measures the drag velocity, and then compares positions to update the scrollbars
 * and raise the value event. Scrollbars drive the content through `SetNormalizedAxis` and are
 * written back without notification, so the two do not chase each other.
 */
#include "engine/ui/scroll_rect.h"

#include <cmath>

#include "engine/base/clock.h"
#include "engine/math/mathf.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"

namespace velk {

namespace {

/// How far an elastic edge lets the content go for an overstretch of `overStretching`: it gives
/// less the further it is pulled.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0.0f) return 0.0f;
  const float sign = overStretching < 0.0f ? -1.0f : 1.0f;
  // The result grows with the pull but stays below `viewSize`: 100 of overstretch in a view of 200
  // gives 200 * (1 - 1 / 1.275), about 43.
  return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize * sign;
}

// These three let the loops below treat both axes alike: 0 is x, 1 is y.
float Min(const Rect& r, int axis) { return axis == 0 ? r.XMin() : r.YMin(); }
float Max(const Rect& r, int axis) { return axis == 0 ? r.XMax() : r.YMax(); }
float Size(const Rect& r, int axis) { return axis == 0 ? r.width : r.height; }

}  // namespace

RectTransform* ScrollRect::GetViewport() const {
  if (RectTransform* viewport = _viewport.Get()) return viewport;
  return GetRectTransform();
}

Rect ScrollRect::ViewBounds() const {
  const RectTransform* viewport = GetViewport();
  return viewport ? viewport->GetRect() : Rect{};
}

Rect ScrollRect::ContentBounds() const {
  const RectTransform* content = _content.Get();
  const RectTransform* viewport = GetViewport();
  if (!content || !viewport) return {};
  // Going through world corners takes the content's scale and rotation into account; the result is
  // the upright box around the four corners.
  const auto corners = content->WorldCorners();
  // Starts inside out so that the first corner sets both bounds.
  Vector2 lo{INFINITY, INFINITY};
  Vector2 hi{-INFINITY, -INFINITY};
  for (const Vector3& corner : corners) {
    const Vector3 local = viewport->InverseTransformPoint(corner);
    lo = Vector2::Min(lo, {local.x, local.y});
    hi = Vector2::Max(hi, {local.x, local.y});
  }
  return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset;
  // A zero offset means nothing to correct, so unrestricted content passes through the callers
  // unchanged.
  if (_movementType == MovementType::Unrestricted) return offset;
  Rect content = ContentBounds();
  // The bounds reflect the present position, so `delta` must be the move from there, not from
  // where a drag began.
  content.x += delta.x;
  content.y += delta.y;
  const Rect view = ViewBounds();
  const bool axes[2] = {_horizontal, _vertical};
  for (int axis = 0; axis < 2; ++axis) {
    if (!axes[axis]) continue;
    const float lo = Min(content, axis);
    const float hi = Max(content, axis);
    // Content smaller than the view sticks to the view's top or left.
    if (axis == 0) {
      if (lo > Min(view, 0)) {
        offset[0] = Min(view, 0) - lo;
      } else if (hi < Max(view, 0)) {
        offset[0] = Max(view, 0) - hi;
      }
    } else {
      if (hi < Max(view, 1)) {
        // If the view's top is at 300 and the content's top at 280, the offset is 20 up.
        offset[1] = Max(view, 1) - hi;
      } else if (lo > Min(view, 1)) {
        offset[1] = Min(view, 1) - lo;
      }
    }
  }
  return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
  RectTransform* content = _content.Get();
  if (!content) return;
  const Vector2 current = content->GetAnchoredPosition();
  // A switched-off axis keeps its present value, so callers may pass a full position without
  // checking the axes.
  if (!_horizontal) position.x = current.x;
  if (!_vertical) position.y = current.y;
  if (position == current) return;
  // No event is raised at this point: `LateUpdate` notices the new position and reports it, so
  // several moves in a frame give one event.
  content->SetAnchoredPosition(position);
}

bool ScrollRect::PointerInViewLocal(Vector2 screenPoint, Vector2& local) const {
  const RectTransform* viewport = GetViewport();
  if (!viewport) return false;
  // The screen point is used as a world point at depth 0. On failure `local` is left untouched.
  const Vector3 point = viewport->InverseTransformPoint({screenPoint.x, screenPoint.y, 0.0f});
  local = {point.x, point.y};
  return true;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left) return;
  // Stops content that is still coasting as soon as it is pressed, before any drag begins.
  _velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left || !IsActive() || !_content.Get()) return;
  if (!PointerInViewLocal(eventData.position, _pointerStartLocal)) return;
  // `OnDrag` works from this start and the pointer's start rather than adding up steps, so
  // corrections at the edges do not build up over a drag.
  _contentStartPosition = _content->GetAnchoredPosition();
  _dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
  if (!_dragging || eventData.button != PointerButton::Left || !IsActive()) return;
  if (!_content.Get()) return;
  Vector2 local;
  if (!PointerInViewLocal(eventData.position, local)) return;
  Vector2 position = _contentStartPosition + (local - _pointerStartLocal);
  const Vector2 offset = CalculateOffset(position - _content->GetAnchoredPosition());
  // This puts the content exactly at the edge, which is the final answer for clamped movement.
  position += offset;
  if (_movementType == MovementType::Elastic) {
    const Rect view = ViewBounds();
    for (int axis = 0; axis < 2; ++axis) {
      if (offset[axis] != 0.0f) {
        // Gives part of the overstretch back. Pulled 100 past the edge of a 200 view, the offset
        // is -100 and the rubber value about -43, so the content rests about 43 past the edge.
        position[axis] -= RubberDelta(offset[axis], Size(view, axis));
      }
    }
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left) return;
  // The velocity is left alone, so `LateUpdate` carries on from the speed of the drag.
  _dragging = false;
}

void ScrollRect::OnScroll(PointerEventData& eventData) {
  if (!IsActive() || !_content.Get()) return;
  Vector2 delta = eventData.scrollDelta;
  // The wheel moves the one axis that scrolls; a vertical wheel drives a horizontal-only view.
  if (_vertical && !_horizontal) {
    // The stronger of the two wheel directions wins, so a sideways wheel also works on a vertical
    // view.
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0.0f;
  }
  if (_horizontal && !_vertical) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0.0f;
  }
  // A wheel turned away from the user moves the view up, so the content comes down.
  delta.y *= -1.0f;
  Vector2 position = _content->GetAnchoredPosition() + delta * _scrollSensitivity;
  // Elastic content may be pushed past its edge here; `LateUpdate` brings it back.
  if (_movementType == MovementType::Clamped) {
    position += CalculateOffset(position - _content->GetAnchoredPosition());
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::LateUpdate() {
  RectTransform* content = _content.Get();
  if (!content) return;
  // Real time, so scrolling does not depend on the game's time scale.
  const float dt = Time::UnscaledDeltaTime();
  const Vector2 offset = CalculateOffset({});
  // While dragging, the pointer alone decides the position, and the velocity is only measured
  // further down.
  if (!_dragging && (offset != Vector2{} || _velocity != Vector2{})) {
    Vector2 position = content->GetAnchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
      if (_movementType == MovementType::Elastic && offset[axis] != 0.0f) {
        float speed = _velocity[axis];
        // `SmoothDamp` changes `speed` as well, and storing it back lets the return continue
        // smoothly in the next frame, starting from the speed the content arrived with.
        position[axis] =
            SmoothDamp(position[axis], position[axis] + offset[axis], speed, _elasticity, dt);
        if (std::fabs(speed) < 1.0f) speed = 0.0f;
        _velocity[axis] = speed;
      } else if (_inertia) {
        // Raising the rate to `dt` makes the slowdown independent of the frame rate: with a rate
        // of 0.135, a speed of 1000 falls to about 367 after half a second.
        _velocity[axis] *= std::pow(_decelerationRate, dt);
        // The decay alone would never reach zero; this cutoff ends the movement.
        if (std::fabs(_velocity[axis]) < 1.0f) _velocity[axis] = 0.0f;
        position[axis] += _velocity[axis] * dt;
      } else {
        _velocity[axis] = 0.0f;
      }
    }
    if (_movementType == MovementType::Clamped) {
      position += CalculateOffset(position - content->GetAnchoredPosition());
    }
    SetContentAnchoredPosition(position);
  }
  // Read back from the content, because a switched-off axis may have refused part of the move.
  const Vector2 now = content->GetAnchoredPosition();
  if (_dragging && _inertia && dt > 0.0f && _hasPrevPosition) {
    const Vector2 newVelocity = (now - _prevPosition) / dt;
    // Blending evens out jerky pointer steps: at `dt` 0.02 a fifth of the new velocity is taken,
    // and from 0.1 on all of it.
    _velocity = Vector2::Lerp(_velocity, newVelocity, std::min(dt * 10.0f, 1.0f));
  }
  if (!_hasPrevPosition || now != _prevPosition) {
    _hasPrevPosition = true;
    // Stored before the event, so that content moved by a listener counts as a new change in the
    // next frame.
    _prevPosition = now;
    UpdateScrollbars();
    _onValueChanged.Invoke(GetNormalizedPosition());
  }
}

float ScrollRect::NormalizedAxis(int axis) const {
  const Rect content = ContentBounds();
  const Rect view = ViewBounds();
  const float free = Size(content, axis) - Size(view, axis);
  // With nothing to scroll the division below would fail or change sign, so the result is simply
  // one end or the other.
  if (free <= 0.0f) return Min(view, axis) > Min(content, axis) ? 1.0f : 0.0f;
  // Content of 500 in a view of 200 has 300 to spare; with its bottom 150 below the view's, this
  // is 0.5. Overstretched content gives values outside 0 to 1.
  return (Min(view, axis) - Min(content, axis)) / free;
}

void ScrollRect::SetNormalizedAxis(int axis, float value) {
  RectTransform* content = _content.Get();
  if (!content) return;
  const Rect bounds = ContentBounds();
  const Rect view = ViewBounds();
  const float free = Size(bounds, axis) - Size(view, axis);
  // The inverse of `NormalizedAxis`: for 0.5 and 300 to spare, the content's low edge goes 150
  // below the view's.
  const float wantedMin = Min(view, axis) - value * free;
  Vector2 position = content->GetAnchoredPosition();
  position[axis] += wantedMin - Min(bounds, axis);
  if (std::fabs(position[axis] - content->GetAnchoredPosition()[axis]) < 0.01f) return;
  // Writes the position directly, so unlike `SetContentAnchoredPosition` this also moves an axis
  // that is switched off for dragging.
  content->SetAnchoredPosition(position);
  // Otherwise leftover inertia would carry the content away from the position just set.
  _velocity[axis] = 0.0f;
}

Vector2 ScrollRect::GetNormalizedPosition() const { return {NormalizedAxis(0), NormalizedAxis(1)}; }

void ScrollRect::SetNormalizedPosition(Vector2 position) {
  SetNormalizedAxis(0, position.x);
  SetNormalizedAxis(1, position.y);
}

float ScrollRect::GetHorizontalNormalizedPosition() const { return NormalizedAxis(0); }

void ScrollRect::SetHorizontalNormalizedPosition(float position) { SetNormalizedAxis(0, position); }

float ScrollRect::GetVerticalNormalizedPosition() const { return NormalizedAxis(1); }

void ScrollRect::SetVerticalNormalizedPosition(float position) { SetNormalizedAxis(1, position); }

void ScrollRect::Rebuild(CanvasUpdate stage) {
  // The bounds are read after layout, when the sizes the scrollbars show have settled.
  if (stage == CanvasUpdate::PostLayout) UpdateScrollbars();
}

void ScrollRect::Listen(Scrollbar* scrollbar, bool listen) {
  if (!scrollbar) return;
  // The handler is chosen by comparing with the stored horizontal scrollbar, so that field must
  // still hold the old bar when it is released and already hold the new one when it is attached.
  const bool horizontal = scrollbar == _horizontalScrollbar.Get();
  const Delegate<void(float)> handler =
      horizontal ? Delegate<void(float)>(this, &ScrollRect::OnHorizontalScrollbar)
                 : Delegate<void(float)>(this, &ScrollRect::OnVerticalScrollbar);
  // Removing first keeps a repeated call from adding the handler twice.
  scrollbar->RemoveValueListener(handler);
  if (listen) scrollbar->AddValueListener(handler);
}

Scrollbar* ScrollRect::GetHorizontalScrollbar() const { return _horizontalScrollbar.Get(); }

Scrollbar* ScrollRect::GetVerticalScrollbar() const { return _verticalScrollbar.Get(); }

void ScrollRect::SetHorizontalScrollbar(Scrollbar* scrollbar) {
  Listen(_horizontalScrollbar.Get(), false);
  _horizontalScrollbar = scrollbar;
  // An inactive view attaches nothing now; `OnEnable` does it later.
  if (IsActive()) Listen(scrollbar, true);
  UpdateScrollbars();
}

void ScrollRect::SetVerticalScrollbar(Scrollbar* scrollbar) {
  // The old bar is released before the field changes, as afterwards it could no longer be reached
  // from here.
  Listen(_verticalScrollbar.Get(), false);
  _verticalScrollbar = scrollbar;
  if (IsActive()) Listen(scrollbar, true);
  UpdateScrollbars();
}

void ScrollRect::UpdateScrollbars() {
  const Rect content = ContentBounds();
  const Rect view = ViewBounds();
  Scrollbar* bars[2] = {_horizontalScrollbar.Get(), _verticalScrollbar.Get()};
  for (int axis = 0; axis < 2; ++axis) {
    Scrollbar* bar = bars[axis];
    if (!bar) continue;
    const float contentSize = Size(content, axis);
    // The handle shows the visible share: a view of 200 over content of 500 gives 0.4. Empty or
    // smaller content fills the bar.
    bar->SetSize(contentSize > 0.0f ? std::min(Size(view, axis) / contentSize, 1.0f) : 1.0f);
    // Setting the value with notification would call back into `SetNormalizedAxis`, which moves
    // the content and clears its velocity.
    bar->SetValueWithoutNotify(NormalizedAxis(axis));
  }
}

void ScrollRect::OnEnable() {
  UIBehaviour::OnEnable();
  Listen(_horizontalScrollbar.Get(), true);
  Listen(_verticalScrollbar.Get(), true);
  // The scrollbars are refreshed from `Rebuild` once the layout is done, not right away.
  CanvasUpdateRegistry::RegisterForLayoutRebuild(*this);
}

void ScrollRect::OnDisable() {
  CanvasUpdateRegistry::Unregister(*this);
  Listen(_horizontalScrollbar.Get(), false);
  Listen(_verticalScrollbar.Get(), false);
  // A drag or speed left over from before would otherwise go on when the view is enabled again.
  _dragging = false;
  _velocity = {};
  UIBehaviour::OnDisable();
}

void ScrollRect::OnRectTransformDimensionsChange() {
  // A new view size changes the visible share, so the scrollbars are queued for another refresh.
  CanvasUpdateRegistry::RegisterForLayoutRebuild(*this);
}

}  // namespace velk
