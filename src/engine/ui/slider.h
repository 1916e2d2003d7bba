// A value between a minimum and a maximum, shown by a fill rectangle and a handle that the pointer
// drags. The game's sliders override `Set`, through which every change passes (the value setter,
// drags and key steps alike).
#pragma once

#include "engine/base/object.h"
#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "engine/ui/event_data.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace velk {

class RectTransform;

class VELK_REFLECT Slider : public Selectable,
                            public DragHandler,
                            public InitializePotentialDragHandler {
 public:
  enum class Direction : uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  float GetMinValue() const { return _minValue; }
  void SetMinValue(float value);
  float GetMaxValue() const { return _maxValue; }
  void SetMaxValue(float value);
  bool GetWholeNumbers() const { return _wholeNumbers; }
  void SetWholeNumbers(bool whole);
  Direction GetDirection() const { return _direction; }
  void SetDirection(Direction direction);
  RectTransform* GetFillRect() const { return _fillRect.Get(); }
  void SetFillRect(RectTransform* rect);
  RectTransform* GetHandleRect() const { return _handleRect.Get(); }
  void SetHandleRect(RectTransform* rect);

  float GetValue() const;
  /// Raises the value event when the value changes.
  void SetValue(float value) { Set(value, true); }
  /// Sets the value without raising the event.
  void SetValueWithoutNotify(float value) { Set(value, false); }
  /// The value as a fraction of the range.
  float GetNormalizedValue() const;
  void SetNormalizedValue(float value);

  VELK_NATIVE UIEvent<float>& GetOnValueChanged() { return _onValueChanged; }
  void AddValueListener(Delegate<void(float)> listener) {
    _onValueChanged.AddListener(std::move(listener));
  }
  void RemoveValueListener(const Delegate<void(float)>& listener) {
    _onValueChanged.RemoveListener(listener);
  }

  VELK_NATIVE void OnPointerDown(PointerEventData& eventData) override;
  VELK_NATIVE void OnDrag(PointerEventData& eventData) override;
  VELK_NATIVE void OnInitializePotentialDrag(PointerEventData& eventData) override;

 protected:
  /// Clamps (and rounds, for whole numbers) `input`, stores it and moves the visuals; raises the
  /// value event when it changed and `sendCallback` is set.
  virtual void Set(float input, bool sendCallback);
  void OnEnable() override;
  void OnRectTransformDimensionsChange() override;
  /// Moves the value to the pointer's place along the slider's area.
  void UpdateDrag(const PointerEventData& eventData);
  /// Places the fill and the handle for the current value.
  void UpdateVisuals();

  VELK_FIELD Weak<RectTransform> _fillRect;
  VELK_FIELD Weak<RectTransform> _handleRect;
  VELK_FIELD Direction _direction = Direction::LeftToRight;
  VELK_FIELD float _minValue = 0.0f;
  VELK_FIELD float _maxValue = 1.0f;
  VELK_FIELD bool _wholeNumbers = false;
  VELK_FIELD float _value = 0.0f;

 private:
  float ClampValue(float input) const;
  int Axis() const;
  bool Reversed() const;
  /// The area the handle moves in: the handle's parent, else the fill's parent.
  RectTransform* DragArea() const;

  UIEvent<float> _onValueChanged;
  Vector2 _offset;
};

/// A bar whose handle shows and drives a position in [0, 1] over a span of `size`; scroll views
/// attach one per axis.
class VELK_REFLECT Scrollbar : public Selectable, public BeginDragHandler, public DragHandler {
 public:
  enum class Direction : uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  RectTransform* GetHandleRect() const { return _handleRect.Get(); }
  void SetHandleRect(RectTransform* rect);
  Direction GetDirection() const { return _direction; }
  void SetDirection(Direction direction);
  float GetValue() const { return _value; }
  void SetValue(float value) { Set(value, true); }
  void SetValueWithoutNotify(float value) { Set(value, false); }
  /// The handle's share of the bar, in [0, 1].
  float GetSize() const { return _size; }
  void SetSize(float size);
  /// Steps the value snaps to; 0 is free.
  int GetNumberOfSteps() const { return _numberOfSteps; }
  void SetNumberOfSteps(int steps);

  VELK_NATIVE UIEvent<float>& GetOnValueChanged() { return _onValueChanged; }
  void AddValueListener(Delegate<void(float)> listener) {
    _onValueChanged.AddListener(std::move(listener));
  }
  void RemoveValueListener(const Delegate<void(float)>& listener) {
    _onValueChanged.RemoveListener(listener);
  }

  VELK_NATIVE void OnBeginDrag(PointerEventData& eventData) override;
  VELK_NATIVE void OnDrag(PointerEventData& eventData) override;

 protected:
  virtual void Set(float input, bool sendCallback);
  void OnEnable() override;
  void UpdateVisuals();

  VELK_FIELD Weak<RectTransform> _handleRect;
  VELK_FIELD Direction _direction = Direction::LeftToRight;
  VELK_FIELD float _value = 0.0f;
  VELK_FIELD float _size = 0.2f;
  VELK_FIELD int _numberOfSteps = 0;

 private:
  int Axis() const;
  bool Reversed() const;

  UIEvent<float> _onValueChanged;
  Vector2 _offset;
};

}  // namespace velk
