// Drag handlers for elements inside lists. `ULegionDrag` sits on a troop icon: dragging it out
// onto the world hands the troop to the world's touch input, while every drag event also reaches
// the UI under the pointer, so the list still scrolls. `UScroRectDrag` sits on an element inside
// nested scroll views and hands each drag to the scroll views under the pointer whose axis matches
// the drag, and presses and clicks to everything under it when no drag took place. Components of
// the element; main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "engine/ui/event_data.h"

namespace velk {
class ScrollRect;
}  // namespace velk

/// Hands a pointer event on to what lies under the pointer, never back to its own object, and
/// never to itself while it is handing one on.
class VELK_REFLECT UEventRelay : public velk::Component {
 protected:
  /// Delivers the event to every object hit under the pointer, in hit order, except this
  /// component's own; `accept` decides for each.
  template <class Handler, class Call, class Accept>
  void PassEvent(velk::PointerEventData& eventData, Call&& call, Accept&& accept);
  template <class Handler, class Call>
  void PassEvent(velk::PointerEventData& eventData, Call&& call) {
    PassEvent<Handler>(eventData, call, [](velk::SceneObject*) { return true; });
  }

  bool hasPassedEvent = false;
  std::vector<velk::RaycastResult> rayResult;
};

class VELK_REFLECT ULegionDrag : public UEventRelay,
                                 public velk::BeginDragHandler,
                                 public velk::DragHandler,
                                 public velk::EndDragHandler {
 public:
  void SetLegionUid(int64_t uid) { legionUid = uid; }
  VELK_NATIVE bool IsLegionHandedOver() const { return bDragLegion; }

  VELK_NATIVE void OnBeginDrag(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnDrag(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnEndDrag(velk::PointerEventData& eventData) override;

 protected:
  void OnCreate() override;

 private:
  int64_t legionUid = 0;
  bool bDragLegion = false;
  velk::Weak<velk::ScrollRect> _scrollRect;
};

class VELK_REFLECT UScroRectDrag : public UEventRelay,
                                   public velk::PointerDownHandler,
                                   public velk::PointerUpHandler,
                                   public velk::PointerClickHandler,
                                   public velk::BeginDragHandler,
                                   public velk::DragHandler,
                                   public velk::EndDragHandler {
 public:
  VELK_NATIVE void OnPointerDown(velk::PointerEventData& eventData) override {}
  VELK_NATIVE void OnPointerUp(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnPointerClick(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnBeginDrag(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnDrag(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnEndDrag(velk::PointerEventData& eventData) override;

 private:
  /// A hit object with a scroll view takes the drag only along its own axis.
  bool Accepts(velk::SceneObject* object) const;

  bool bisDrag = false;
  std::vector<velk::Weak<velk::ScrollRect>> mScrollRectList;
  bool isHorizontal = false;
};
