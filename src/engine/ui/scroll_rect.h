// A scroll view: a content rectangle moved inside a viewport by drags and the scroll wheel, with
// clamped, elastic or unrestricted edges and inertia after a release. The game's scroll views
// derive from it and wrap the drag handlers, calling the base first.
#pragma once

#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "engine/ui/event_data.h"
#include "engine/ui/ui_behaviour.h"
#include "engine/ui/ui_event.h"

namespace velk {

class RectTransform;
class Scrollbar;

class VELK_REFLECT ScrollRect : public UIBehaviour,
                                public InitializePotentialDragHandler,
                                public BeginDragHandler,
                                public DragHandler,
                                public EndDragHandler,
                                public ScrollHandler,
                                public CanvasElement {
 public:
  enum class MovementType : uint8_t { Unrestricted, Elastic, Clamped };

  RectTransform* GetContent() const { return _content.Get(); }
  void SetContent(RectTransform* content) { _content = content; }
  /// The visible area; the scroll view's own rectangle when none is set.
  RectTransform* GetViewport() const;
  void SetViewport(RectTransform* viewport) { _viewport = viewport; }
  bool GetHorizontal() const { return _horizontal; }
  void SetHorizontal(bool horizontal) { _horizontal = horizontal; }
  bool GetVertical() const { return _vertical; }
  void SetVertical(bool vertical) { _vertical = vertical; }
  MovementType GetMovementType() const { return _movementType; }
  void SetMovementType(MovementType type) { _movementType = type; }
  float GetElasticity() const { return _elasticity; }
  void SetElasticity(float elasticity) { _elasticity = elasticity; }
  bool GetInertia() const { return _inertia; }
  void SetInertia(bool inertia) { _inertia = inertia; }
  /// The fraction of the velocity left after one second.
  float GetDecelerationRate() const { return _decelerationRate; }
  void SetDecelerationRate(float rate) { _decelerationRate = rate; }
  float GetScrollSensitivity() const { return _scrollSensitivity; }
  void SetScrollSensitivity(float sensitivity) { _scrollSensitivity = sensitivity; }

  /// Scrollbars that show the position and size of the view and move the content when dragged.
  Scrollbar* GetHorizontalScrollbar() const;
  void SetHorizontalScrollbar(Scrollbar* scrollbar);
  Scrollbar* GetVerticalScrollbar() const;
  void SetVerticalScrollbar(Scrollbar* scrollbar);

  /// Content units a second.
  Vector2 GetVelocity() const { return _velocity; }
  void SetVelocity(Vector2 velocity) { _velocity = velocity; }
  void StopMovement() { _velocity = {}; }
  bool IsDragging() const { return _dragging; }

  /// 0 shows the content's left or bottom end, 1 its right or top end.
  Vector2 GetNormalizedPosition() const;
  void SetNormalizedPosition(Vector2 position);
  float GetHorizontalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float position);
  float GetVerticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float position);

  /// Raised with the normalized position whenever the content moved.
  VELK_NATIVE UIEvent<Vector2>& GetOnValueChanged() { return _onValueChanged; }
  void AddValueChangedListener(Delegate<void(Vector2)> listener) {
    _onValueChanged.AddListener(std::move(listener));
  }
  void RemoveValueChangedListener(const Delegate<void(Vector2)>& listener) {
    _onValueChanged.RemoveListener(listener);
  }

  VELK_NATIVE void OnInitializePotentialDrag(PointerEventData& eventData) override;
  VELK_NATIVE void OnBeginDrag(PointerEventData& eventData) override;
  VELK_NATIVE void OnDrag(PointerEventData& eventData) override;
  VELK_NATIVE void OnEndDrag(PointerEventData& eventData) override;
  VELK_NATIVE void OnScroll(PointerEventData& eventData) override;
  VELK_NATIVE void Rebuild(CanvasUpdate stage) override;
  VELK_NATIVE Component* ElementComponent() override { return this; }

  /// The content's bounds and the view's, in the viewport's local space.
  Rect ContentBounds() const;
  Rect ViewBounds() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  /// Inertia, elastic return and the value event.
  void LateUpdate() override;
  void OnRectTransformDimensionsChange() override;

  /// Moves the content's anchored position, raising the value event when it changed.
  virtual void SetContentAnchoredPosition(Vector2 position);
  /// How far the content lies outside the view if moved by `delta`: what brings it back.
  Vector2 CalculateOffset(Vector2 delta) const;

  VELK_FIELD Weak<RectTransform> _content;
  VELK_FIELD Weak<RectTransform> _viewport;
  VELK_FIELD bool _horizontal = true;
  VELK_FIELD bool _vertical = true;
  VELK_FIELD MovementType _movementType = MovementType::Elastic;
  VELK_FIELD float _elasticity = 0.1f;
  VELK_FIELD bool _inertia = true;
  VELK_FIELD float _decelerationRate = 0.135f;
  VELK_FIELD float _scrollSensitivity = 1.0f;
  VELK_FIELD Weak<Scrollbar> _horizontalScrollbar;
  VELK_FIELD Weak<Scrollbar> _verticalScrollbar;

 private:
  bool PointerInViewLocal(Vector2 screenPoint, Vector2& local) const;
  void SetNormalizedAxis(int axis, float value);
  float NormalizedAxis(int axis) const;
  /// Shows the view's share and position on the scrollbars.
  void UpdateScrollbars();
  void OnHorizontalScrollbar(float value) { SetNormalizedAxis(0, value); }
  void OnVerticalScrollbar(float value) { SetNormalizedAxis(1, value); }
  void Listen(Scrollbar* scrollbar, bool listen);

  UIEvent<Vector2> _onValueChanged;
  Vector2 _velocity;
  Vector2 _pointerStartLocal;
  Vector2 _contentStartPosition;
  Vector2 _prevPosition;
  bool _dragging = false;
  bool _hasPrevPosition = false;
};

}  // namespace velk
