/*
 * Maps a number to a position along one axis of a parent rectangle, and a dragged pointer back to
 * the number, for sliders and scrollbars. A drag becomes a fraction from 0 to 1, is flipped for
 * reversed directions and goes through the virtual Set, which limits it, stores it, moves the
 * visuals and then raises the event. Visuals are placed purely by anchors, so they follow the
 * parent's size. The grip offset is taken when a press or drag begins and is used by the drag
 * events that follow.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/ui/rect_transform.h"

namespace velk {

namespace {

/// The pointer's place in `rect`'s local space.
Vector2 LocalPoint(const RectTransform& rect, Vector2 screenPoint) {
  const Vector3 local = rect.InverseTransformPoint({screenPoint.x, screenPoint.y, 0.0f});
  return {local.x, local.y};
}

/// Anchors a rectangle to [lo, hi] along `axis` of its parent and fills that span.
void AnchorSpan(RectTransform& rect, int axis, float lo, float hi) {
  // Both anchors are read first and only one component is replaced, so the anchoring across the
  // other axis is kept.
  Vector2 anchorMin = rect.GetAnchorMin();
  Vector2 anchorMax = rect.GetAnchorMax();
  anchorMin[axis] = lo;
  anchorMax[axis] = hi;
  rect.SetAnchorMin(anchorMin);
  rect.SetAnchorMax(anchorMax);
}

}  // namespace

int Slider::Axis() const {
  return _direction == Direction::LeftToRight || _direction == Direction::RightToLeft ? 0 : 1;
}

bool Slider::Reversed() const {
  return _direction == Direction::RightToLeft || _direction == Direction::TopToBottom;
}

void Slider::SetMinValue(float value) {
  if (value == _minValue) return;
  _minValue = value;
  // Set returns early when the value still fits the new range, yet its fraction has changed, so
  // the visuals need their own update. With a value of 5, widening 0..10 to 0..20 keeps 5 but
  // moves the handle from 0.5 to 0.25. If the value has to move, listeners are told.
  Set(_value, true);
  UpdateVisuals();
}

void Slider::SetMaxValue(float value) {
  if (value == _maxValue) return;
  _maxValue = value;
  Set(_value, true);
  UpdateVisuals();
}

void Slider::SetWholeNumbers(bool whole) {
  if (whole == _wholeNumbers) return;
  _wholeNumbers = whole;
  Set(_value, true);
  UpdateVisuals();
}

void Slider::SetDirection(Direction direction) {
  if (direction == _direction) return;
  _direction = direction;
  UpdateVisuals();
}

void Slider::SetFillRect(RectTransform* rect) {
  _fillRect = rect;
  UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* rect) {
  _handleRect = rect;
  UpdateVisuals();
}

float Slider::ClampValue(float input) const {
  // The limits are sorted because std::clamp needs low before high, while a slider may have its
  // minimum above its maximum.
  float value = std::clamp(input, std::min(_minValue, _maxValue), std::max(_minValue, _maxValue));
  if (_wholeNumbers) value = std::nearbyint(value);
  return value;
}

float Slider::GetValue() const { return _wholeNumbers ? std::nearbyint(_value) : _value; }

float Slider::GetNormalizedValue() const {
  // An empty range would divide by zero, so it counts as fraction 0.
  if (std::fabs(_maxValue - _minValue) < 1e-6f) return 0.0f;
  return InverseLerp(_minValue, _maxValue, GetValue());
}

void Slider::SetNormalizedValue(float value) {
  // Works for an inverted range too: with a minimum of 10 and a maximum of 0, a fraction of 0.6
  // gives 4. Whole numbers are rounded later, in Set.
  SetValue(_minValue + (_maxValue - _minValue) * std::clamp(value, 0.0f, 1.0f));
}

void Slider::Set(float input, bool sendCallback) {
  const float value = ClampValue(input);
  // Compared after limiting, so dragging past an end or within one whole number raises no event.
  // The value and visuals are settled before the callback, so a listener reads the new state, and
  // one that sets the same value again stops here.
  if (value == _value) return;
  _value = value;
  UpdateVisuals();
  if (sendCallback) _onValueChanged.Invoke(value);
}

void Slider::UpdateVisuals() {
  const int axis = Axis();
  const float n = GetNormalizedValue();
  if (RectTransform* fill = _fillRect.Get()) {
    if (Reversed()) {
      // Reversed directions grow from the far end: at a fraction of 0.3 the fill covers 0.7 to 1
      // and the handle sits at 0.7.
      AnchorSpan(*fill, axis, 1.0f - n, 1.0f);
    } else {
      AnchorSpan(*fill, axis, 0.0f, n);
    }
  }
  if (RectTransform* handle = _handleRect.Get()) {
    const float at = Reversed() ? 1.0f - n : n;
    AnchorSpan(*handle, axis, at, at);
  }
}

RectTransform* Slider::DragArea() const {
  // The handle comes first, so its parent decides the mapping when both exist. A child without a
  // rectangle for a parent is passed over, and with no area at all a drag does nothing.
  for (const RectTransform* child : {_handleRect.Get(), _fillRect.Get()}) {
    if (!child) continue;
    if (auto* parent = dynamic_cast<RectTransform*>(child->GetParent())) return parent;
  }
  return nullptr;
}

void Slider::UpdateDrag(const PointerEventData& eventData) {
  RectTransform* area = DragArea();
  if (!area) return;
  const int axis = Axis();
  const Rect rect = area->GetRect();
  const float size = axis == 0 ? rect.width : rect.height;
  if (size <= 0.0f) return;
  // Taking off the grip offset gives where the handle's centre should be, not where the pointer
  // is. In an area starting at -50 and 100 wide, a centre at 10 gives 0.6, or 0.4 when reversed.
  const Vector2 local = LocalPoint(*area, eventData.position) - _offset;
  const float start = axis == 0 ? rect.XMin() : rect.YMin();
  const float t = std::clamp((local[axis] - start) / size, 0.0f, 1.0f);
  SetNormalizedValue(Reversed() ? 1.0f - t : t);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left || !IsActive() || !IsInteractable()) return;
  Selectable::OnPointerDown(eventData);
  // Cleared so that a press outside the handle does not reuse the grip of an earlier one.
  _offset = {};
  // A press on the handle keeps the grip where it took the handle; elsewhere the handle jumps.
  if (RectTransform* handle = _handleRect.Get()) {
    const Vector2 inHandle = LocalPoint(*handle, eventData.position);
    if (handle->GetRect().Contains(inHandle)) {
      const Rect r = handle->GetRect();
      _offset = inHandle - Vector2{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
      return;
    }
  }
  UpdateDrag(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left || !IsActive() || !IsInteractable()) return;
  UpdateDrag(eventData);
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData) {
  // Lets a drag begin with the first movement, so the handle does not lag behind and then jump.
  eventData.useDragThreshold = false;
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  // Assigned directly rather than through Set, so bringing a stored value into range on enabling
  // raises no event.
  _value = ClampValue(_value);
  UpdateVisuals();
}

void Slider::OnRectTransformDimensionsChange() { UpdateVisuals(); }

int Scrollbar::Axis() const {
  return _direction == Direction::LeftToRight || _direction == Direction::RightToLeft ? 0 : 1;
}

bool Scrollbar::Reversed() const {
  return _direction == Direction::RightToLeft || _direction == Direction::TopToBottom;
}

void Scrollbar::SetHandleRect(RectTransform* rect) {
  _handleRect = rect;
  UpdateVisuals();
}

void Scrollbar::SetDirection(Direction direction) {
  if (direction == _direction) return;
  _direction = direction;
  UpdateVisuals();
}

void Scrollbar::SetSize(float size) {
  size = std::clamp(size, 0.0f, 1.0f);
  if (size == _size) return;
  _size = size;
  UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int steps) {
  // The count includes both ends, so the maximum of 11 gives spacings of 0.1.
  steps = std::clamp(steps, 0, 11);
  if (steps == _numberOfSteps) return;
  _numberOfSteps = steps;
  Set(_value, true);
}

void Scrollbar::Set(float input, bool sendCallback) {
  float value = std::clamp(input, 0.0f, 1.0f);
  // A count of 1 acts like 0, which also avoids dividing by zero. With 5 steps an input of 0.6
  // becomes 2.4, rounds to 2 and yields 0.5.
  if (_numberOfSteps > 1) {
    value = std::nearbyint(value * float(_numberOfSteps - 1)) / float(_numberOfSteps - 1);
  }
  if (value == _value) return;
  _value = value;
  UpdateVisuals();
  if (sendCallback) _onValueChanged.Invoke(value);
}

void Scrollbar::UpdateVisuals() {
  RectTransform* handle = _handleRect.Get();
  if (!handle) return;
  // The handle takes up part of the bar, so its low edge can travel only 1 - size. A value of 0.25
  // with size 0.2 moves it by 0.2, covering 0.2 to 0.4, or 0.6 to 0.8 when reversed.
  const float movement = _value * (1.0f - _size);
  const float lo = Reversed() ? 1.0f - movement - _size : movement;
  AnchorSpan(*handle, Axis(), lo, lo + _size);
}

void Scrollbar::OnBeginDrag(PointerEventData& eventData) {
  // Stays zero when the drag starts outside the handle, so the first OnDrag centres the handle on
  // the pointer.
  _offset = {};
  RectTransform* handle = _handleRect.Get();
  if (!handle || eventData.button != PointerButton::Left || !IsInteractable()) return;
  const Vector2 inHandle = LocalPoint(*handle, eventData.position);
  const Rect r = handle->GetRect();
  if (r.Contains(inHandle)) {
    _offset = inHandle - Vector2{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  }
}

void Scrollbar::OnDrag(PointerEventData& eventData) {
  RectTransform* handle = _handleRect.Get();
  if (!handle || eventData.button != PointerButton::Left || !IsActive() || !IsInteractable()) {
    return;
  }
  auto* area = dynamic_cast<RectTransform*>(handle->GetParent());
  if (!area) return;
  const int axis = Axis();
  const Rect rect = area->GetRect();
  const float span = (axis == 0 ? rect.width : rect.height) * (1.0f - _size);
  // A handle that fills the bar has nowhere to go, so the value is left alone.
  if (span <= 0.0f) return;
  const Rect handleRect = handle->GetRect();
  const float handleSize = axis == 0 ? handleRect.width : handleRect.height;
  const Vector2 local = LocalPoint(*area, eventData.position) - _offset;
  // The centre travels from half a handle inside one end to half a handle inside the other. On a
  // bar from 0 to 100 with size 0.2 and a handle 20 long, it starts at 10 and spans 80, so a
  // centre at 50 gives 0.5.
  const float start = (axis == 0 ? rect.XMin() : rect.YMin()) + handleSize * 0.5f;
  const float t = std::clamp((local[axis] - start) / span, 0.0f, 1.0f);
  SetValue(Reversed() ? 1.0f - t : t);
}

void Scrollbar::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

}  // namespace velk
