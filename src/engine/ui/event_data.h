// What the pointer event system hands to the handlers of UI components: one record per pointer
// (a mouse button or a finger), kept by the event system from press to release, and the handler
// interfaces that components implement to receive events. Handlers run on the main thread, inside
// the event system's update.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace velk {

class Component;
class Graphic;
class SceneObject;

enum class VELK_REFLECT PointerButton : uint8_t { Left, Right, Middle };

/// What a ray through a screen point hit: the front-most graphic's object first.
struct VELK_REFLECT RaycastResult {
  Weak<SceneObject> object;
  Weak<Graphic> graphic;
  /// Canvas sorting order and hierarchy depth of the graphic; larger draws in front.
  VELK_FIELD int sortingOrder = 0;
  VELK_FIELD int depth = 0;
  VELK_FIELD Vector2 screenPosition;
  VELK_FIELD Vector3 worldPosition;

  bool IsValid() const { return object.Get() != nullptr; }
};

/// The base of every event record: a handler that uses the event stops it from going further.
class VELK_REFLECT BaseEventData : public Object {
 public:
  void Use() { _used = true; }
  bool IsUsed() const { return _used; }
  void Reset() { _used = false; }

 private:
  bool _used = false;
};

/// One pointer's state. Positions are in screen pixels, origin bottom left.
class VELK_REFLECT PointerEventData : public BaseEventData {
 public:
  /// -1, -2, -3 for the mouse buttons; touches count from 0 by finger.
  VELK_FIELD int pointerId = -1;
  VELK_FIELD PointerButton button = PointerButton::Left;
  VELK_FIELD Vector2 position;
  VELK_FIELD Vector2 delta;
  VELK_FIELD Vector2 pressPosition;
  VELK_FIELD Vector2 scrollDelta;
  /// Presses in quick succession count up; a press after a pause starts at 1 again.
  VELK_FIELD int clickCount = 0;
  VELK_FIELD float clickTime = 0.0f;
  /// Cleared once the pointer moves past the drag threshold: the release is then no click.
  VELK_FIELD bool eligibleForClick = false;
  VELK_FIELD bool dragging = false;
  /// A handler of `OnInitializePotentialDrag` may clear it to start dragging at once.
  VELK_FIELD bool useDragThreshold = true;

  /// The object under the pointer that received `OnPointerEnter`.
  Weak<SceneObject> pointerEnter;
  /// The object that handled the press (and gets the release and click).
  Weak<SceneObject> pointerPress;
  /// The object that handled the previous press, for counting clicks.
  Weak<SceneObject> lastPress;
  /// The object that was hit by the press, whether or not it handled it.
  Weak<SceneObject> rawPointerPress;
  /// The object being dragged.
  Weak<SceneObject> pointerDrag;
  VELK_NATIVE RaycastResult pointerCurrentRaycast;
  VELK_NATIVE RaycastResult pointerPressRaycast;
  /// Every object that the pointer is inside, from the hit one up to the root.
  VELK_NATIVE std::vector<Weak<SceneObject>> hovered;

  bool IsPointerMoving() const { return delta.SqrMagnitude() > 0.0f; }
  bool IsScrolling() const { return scrollDelta.SqrMagnitude() > 0.0f; }
  SceneObject* GetPointerEnter() const { return pointerEnter.Get(); }
  SceneObject* GetPointerPress() const { return pointerPress.Get(); }
  SceneObject* GetPointerDrag() const { return pointerDrag.Get(); }
};

// Handler interfaces. A component receives an event by deriving from the interface; the event
// system finds the receivers with a cast, nearest object first.

class PointerEnterHandler {
 public:
  virtual void OnPointerEnter(PointerEventData& eventData) = 0;

 protected:
  ~PointerEnterHandler() = default;
};

class PointerExitHandler {
 public:
  virtual void OnPointerExit(PointerEventData& eventData) = 0;

 protected:
  ~PointerExitHandler() = default;
};

class PointerDownHandler {
 public:
  virtual void OnPointerDown(PointerEventData& eventData) = 0;

 protected:
  ~PointerDownHandler() = default;
};

class PointerUpHandler {
 public:
  virtual void OnPointerUp(PointerEventData& eventData) = 0;

 protected:
  ~PointerUpHandler() = default;
};

class PointerClickHandler {
 public:
  virtual void OnPointerClick(PointerEventData& eventData) = 0;

 protected:
  ~PointerClickHandler() = default;
};

class InitializePotentialDragHandler {
 public:
  virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;

 protected:
  ~InitializePotentialDragHandler() = default;
};

class BeginDragHandler {
 public:
  virtual void OnBeginDrag(PointerEventData& eventData) = 0;

 protected:
  ~BeginDragHandler() = default;
};

class DragHandler {
 public:
  virtual void OnDrag(PointerEventData& eventData) = 0;

 protected:
  ~DragHandler() = default;
};

class EndDragHandler {
 public:
  virtual void OnEndDrag(PointerEventData& eventData) = 0;

 protected:
  ~EndDragHandler() = default;
};

class DropHandler {
 public:
  virtual void OnDrop(PointerEventData& eventData) = 0;

 protected:
  ~DropHandler() = default;
};

class ScrollHandler {
 public:
  virtual void OnScroll(PointerEventData& eventData) = 0;

 protected:
  ~ScrollHandler() = default;
};

class SubmitHandler {
 public:
  virtual void OnSubmit(BaseEventData& eventData) = 0;

 protected:
  ~SubmitHandler() = default;
};

class SelectHandler {
 public:
  virtual void OnSelect(BaseEventData& eventData) = 0;

 protected:
  ~SelectHandler() = default;
};

class DeselectHandler {
 public:
  virtual void OnDeselect(BaseEventData& eventData) = 0;

 protected:
  ~DeselectHandler() = default;
};

/// Runs an event's handlers on an object's components.
namespace execute_events {

/// Calls `call` on every enabled component of `object` that implements `Handler`; true when one
/// did. Components destroyed by an earlier handler are skipped.
template <class Handler, class F>
bool Execute(SceneObject* object, F&& call);

/// The nearest object from `object` upwards that has a component implementing `Handler`.
template <class Handler>
SceneObject* GetEventHandler(SceneObject* object);

/// `Execute` on the nearest object that handles the event; that object, or null.
template <class Handler, class F>
SceneObject* ExecuteHierarchy(SceneObject* object, F&& call) {
  SceneObject* target = GetEventHandler<Handler>(object);
  if (target) Execute<Handler>(target, call);
  return target;
}

}  // namespace execute_events

}  // namespace velk

#include "engine/ui/execute_events.inl"
