// Turns drags, the wheel and scripted moves into a carousel's scroll position, measured in items
// (2.5 lies halfway between items 2 and 3): elastic or wrapping ends, inertia, snapping to whole
// items and eased automatic scrolls. A component of the carousel's viewport; main thread only.
#pragma once

#include <cstdint>

#include "engine/base/delegate.h"
#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "engine/ui/event_data.h"
#include "engine/ui/ui_behaviour.h"
#include "ui/kit/lists/carousel_easing.h"

namespace velk {
class RectTransform;
class Scrollbar;
}  // namespace velk

namespace Velk::UI {

// The axis along which the viewport is measured and drags are read.
enum class VELK_REFLECT ScrollDirection : uint8_t { Vertical, Horizontal };
/// Unrestricted wraps around the item count; elastic can be pulled past the ends and springs
/// back; clamped holds the position in 0 to count - 1.
enum class VELK_REFLECT MovementType : uint8_t { Unrestricted, Elastic, Clamped };
// The way the content travels: towards a higher position it goes left or up.
enum class VELK_REFLECT MovementDirection : uint8_t { Left, Right, Up, Down };

// Needs a viewport for drags and the wheel, an item count from `SetTotalCount`, and a callback
// from `OnValueChanged` before it keeps positions.
class VELK_REFLECT Scroller : public velk::UIBehaviour,
                              public velk::PointerDownHandler,
                              public velk::PointerUpHandler,
                              public velk::ScrollHandler,
                              public velk::BeginDragHandler,
                              public velk::DragHandler,
                              public velk::EndDragHandler {
 public:
  // How a list that slows down, or is pressed and released without a drag, settles on a whole
  // item.
  struct VELK_REFLECT Snap {
    VELK_FIELD bool Enable = true;
    // In items per second; inertia below this speed gives way to the snap.
    VELK_FIELD float VelocityThreshold = 0.5f;
    // In seconds; zero or less places the item at once.
    VELK_FIELD float Duration = 0.3f;
    VELK_FIELD Ease Easing = Ease::InOutCubic;
  };

  /// The automatic scroll in progress: a timed move or the spring-back at an end.
  struct AutoScrollState {
    // While set, `Update` follows this scroll and leaves inertia alone.
    bool Enable = false;
    // Marks the spring-back, which steers by the distance to the end and ignores the duration,
    // start time, end position and easing.
    bool Elastic = false;
    float Duration = 0.0f;
    // Null falls back to the default easing, both when a scroll starts and while it runs.
    EasingFunction easingFunction = nullptr;
    // Unscaled time, so slowing or pausing the game's time scale does not hold up a scroll.
    float StartTime = 0.0f;
    // Not wrapped: it may be negative or beyond the last item in an unrestricted list.
    float EndPosition = 0.0f;
    // Runs only when the scroll reaches its end.
    velk::Delegate<void()> OnComplete;

    void Reset();
    void Complete();
  };

  VELK_NATIVE static EasingFunction DefaultEasingFunction() { return Easing::Get(Ease::OutCubic); }

  // Holds one callback; a second registration replaces the first.
  void OnValueChanged(velk::Delegate<void(float)> callback) {
    onValueChanged = std::move(callback);
  }
  // Timed scrolls report the target when they start, not on arrival.
  void OnSelectionChanged(velk::Delegate<void(int32_t)> callback) {
    onSelectionChanged = std::move(callback);
  }
  // Leaves the position as it is. If an elastic list at position 8 shrinks to 5 items, `Update`
  // finds it 4 past the end and springs it back.
  void SetTotalCount(int32_t count) { totalCount = count; }
  VELK_PROPERTY VELK_NAME("Position") float GetPosition() const { return currentPosition; }
  // Stops any scroll, drag and inertia, and takes the value without wrapping or clamping it.
  VELK_PROPERTY VELK_NAME("Position") void SetPosition(float position);
  // Uses the cubic ease-out.
  void ScrollTo(float position, float duration, velk::Delegate<void()> onComplete);
  void ScrollTo(float position, float duration, Ease easing, velk::Delegate<void()> onComplete);
  VELK_NATIVE void ScrollTo(float position, float duration, EasingFunction easingFunction,
                            velk::Delegate<void()> onComplete);
  /// Selects item `index` and stands on it; an index outside the list raises an error.
  void JumpTo(int32_t index);
  // Equal indices count as no forward movement and give right or down.
  MovementDirection GetMovementDirection(int32_t sourceIndex, int32_t destIndex) const;
  VELK_PROPERTY VELK_NAME("ViewportSize") float ViewportSize() const;
  VELK_PROPERTY VELK_NAME("SnapEnabled") bool GetSnapEnabled() const { return snap.Enable; }
  VELK_PROPERTY VELK_NAME("SnapEnabled") void SetSnapEnabled(bool enabled) {
    snap.Enable = enabled;
  }
  VELK_PROPERTY VELK_NAME("Draggable") bool GetDraggable() const { return draggable; }
  VELK_PROPERTY VELK_NAME("Draggable") void SetDraggable(bool value) { draggable = value; }
  VELK_PROPERTY VELK_NAME("ScrollDirection") ScrollDirection GetScrollDirection() const {
    return scrollDirection;
  }
  VELK_PROPERTY VELK_NAME("ScrollDirection") void SetScrollDirection(ScrollDirection value) {
    scrollDirection = value;
  }
  VELK_PROPERTY VELK_NAME("MovementType") MovementType GetMovementType() const {
    return movementType;
  }
  VELK_PROPERTY VELK_NAME("MovementType") void SetMovementType(MovementType value) {
    movementType = value;
  }
  VELK_PROPERTY VELK_NAME("Elasticity") float GetElasticity() const { return elasticity; }
  VELK_PROPERTY VELK_NAME("Elasticity") void SetElasticity(float value) { elasticity = value; }
  VELK_PROPERTY VELK_NAME("ScrollSensitivity") float GetScrollSensitivity() const {
    return scrollSensitivity;
  }
  VELK_PROPERTY VELK_NAME("ScrollSensitivity") void SetScrollSensitivity(float value) {
    scrollSensitivity = value;
  }
  VELK_PROPERTY VELK_NAME("Inertia") bool GetInertia() const { return inertia; }
  VELK_PROPERTY VELK_NAME("Inertia") void SetInertia(bool value) { inertia = value; }
  VELK_PROPERTY VELK_NAME("DecelerationRate") float GetDecelerationRate() const {
    return decelerationRate;
  }
  VELK_PROPERTY VELK_NAME("DecelerationRate") void SetDecelerationRate(float value) {
    decelerationRate = value;
  }
  VELK_PROPERTY VELK_NAME("Scrollbar") velk::Scrollbar* GetScrollbar() const;
  VELK_PROPERTY VELK_NAME("Scrollbar") void SetScrollbar(velk::Scrollbar* value);
  // Also true during the spring-back.
  VELK_NATIVE bool IsAutoScrolling() const { return autoScrollState.Enable; }
  VELK_NATIVE float GetVelocity() const { return velocity; }

  VELK_NATIVE void OnPointerDown(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnPointerUp(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnScroll(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnBeginDrag(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnDrag(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnEndDrag(velk::PointerEventData& eventData) override;

  VELK_NATIVE static float CircularPosition(float p, int32_t size);
  VELK_NATIVE static float RubberDelta(float overStretching, float viewSize);

  VELK_FIELD velk::Weak<velk::RectTransform> viewport;
  VELK_FIELD ScrollDirection scrollDirection = ScrollDirection::Vertical;
  VELK_FIELD MovementType movementType = MovementType::Elastic;
  // The smoothing time of the spring-back; smaller values return faster.
  VELK_FIELD float elasticity = 0.1f;
  // Items moved by a drag as long as the viewport. It is also the limit that an elastic pull
  // approaches.
  VELK_FIELD float scrollSensitivity = 1.0f;
  // When off, the list stops as soon as a drag or the wheel lets go, apart from an elastic
  // spring-back.
  VELK_FIELD bool inertia = true;
  // Share of the speed left after one second, so values nearer 1 glide longer.
  VELK_FIELD float decelerationRate = 0.03f;
  VELK_FIELD Snap snap;
  // Governs the wheel as well as presses and drags; scripted scrolls still work.
  VELK_FIELD bool draggable = true;
  VELK_FIELD velk::Weak<velk::Scrollbar> scrollbar;

 protected:
  void Start() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void UpdatePosition(float position, bool updateScrollbar);
  void UpdateSelection(int32_t index);
  float CalculateOffset(float position) const;
  float CalculateMovementAmount(float source, float dest) const;
  int32_t ClampedRound(float position) const;
  bool PointerInViewport(velk::Vector2 screen, velk::Vector2& local) const;
  void OnScrollbarChanged(float value);

  AutoScrollState autoScrollState;
  velk::Delegate<void(float)> onValueChanged;
  velk::Delegate<void(int32_t)> onSelectionChanged;
  // In the viewport's local space, as are the points it is compared with.
  velk::Vector2 beginDragPointerPosition;
  // Shared by drags and timed scrolls; each sets it on starting, and a drag cancels the scroll
  // first.
  float scrollStartPosition = 0.0f;
  // The position at the end of the last `Update`, from which the next one measures speed.
  float prevPosition = 0.0f;
  float currentPosition = 0.0f;
  int32_t totalCount = 0;
  // A press that has not become a drag.
  bool hold = false;
  bool scrolling = false;
  bool dragging = false;
  // In items per second; inertia and the spring-back both read and change it.
  float velocity = 0.0f;
};

}  // namespace Velk::UI
