/*
 * Hands pointer events on to the other objects under the pointer, so that a draggable item does
 * not block the list around it. `PassEvent` raycasts at the event's position and calls the
 * matching handler on the hits, minus the sender. `ULegionDrag` also starts a world drag and ends
 * the drag on its parent scroll view; `UScroRectDrag` picks an axis in `OnBeginDrag` and filters
 * scroll views by it in the later drag steps, so the begin call must come first.
 */
#include "ui/kit/u_drag_handlers.h"

#include <cmath>

#include "common/input/world_input_hooks.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "ui/kit/u_input.h"

template <class Handler, class Call, class Accept>
void UEventRelay::PassEvent(velk::PointerEventData& eventData, Call&& call, Accept&& accept) {
  // A handler may send the event back to this object. The flag ends that loop and also protects
  // `rayResult`, which a nested call would overwrite during the iteration.
  if (hasPassedEvent) return;
  velk::EventSystem* events = velk::EventSystem::Current();
  if (!events) return;
  hasPassedEvent = true;
  rayResult = events->RaycastAll(eventData.position);
  velk::SceneObject* own = GetSceneObject();
  for (const velk::RaycastResult& hit : rayResult) {
    velk::SceneObject* object = hit.object.Get();
    // A hit can be gone by now if an earlier handler destroyed it, so each is resolved just before
    // use.
    if (!object || object == own || !accept(object)) continue;
    velk::execute_events::Execute<Handler>(object, [&](Handler& handler) { call(handler); });
  }
  rayResult.clear();
  hasPassedEvent = false;
}

// The search starts at the parent, so a scroll view on this object itself is not chosen.
void ULegionDrag::OnCreate() {
  velk::Transform* parent = GetTransform()->GetParent();
  _scrollRect =
      parent ? parent->GetSceneObject()->GetComponentInParent<velk::ScrollRect>() : nullptr;
}

void ULegionDrag::OnBeginDrag(velk::PointerEventData& eventData) {
  bDragLegion = false;
  PassEvent<velk::BeginDragHandler>(
      eventData, [&](velk::BeginDragHandler& handler) { handler.OnBeginDrag(eventData); });
}

void ULegionDrag::OnDrag(velk::PointerEventData& eventData) {
  const UInput* input = UInput::TryInstance();
  // `bDragLegion` limits the world drag to one start per gesture, although `OnDrag` keeps being
  // called.
  if (input && input->isTap3DInput() && legionUid > 0 && !bDragLegion) {
    WorldInput().DragLegionToTerrain(legionUid);
    bDragLegion = true;
  }
  // Keeps the release that ends this drag from counting as a click.
  eventData.eligibleForClick = false;
  PassEvent<velk::DragHandler>(eventData,
                               [&](velk::DragHandler& handler) { handler.OnDrag(eventData); });
}

void ULegionDrag::OnEndDrag(velk::PointerEventData& eventData) {
  // The pointer may have left the list by the time it is released. A raycast would then miss the
  // scroll view, and it would not learn that the drag ended.
  if (velk::ScrollRect* scroll = _scrollRect.Get()) {
    velk::execute_events::Execute<velk::EndDragHandler>(
        scroll->GetSceneObject(),
        [&](velk::EndDragHandler& handler) { handler.OnEndDrag(eventData); });
  } else {
    PassEvent<velk::EndDragHandler>(
        eventData, [&](velk::EndDragHandler& handler) { handler.OnEndDrag(eventData); });
  }
  bDragLegion = false;
}

// The axis matters only for objects with a scroll view; others take the event in either direction.
bool UScroRectDrag::Accepts(velk::SceneObject* object) const {
  auto* scroll = object->GetComponent<velk::ScrollRect>();
  if (!scroll) return true;
  return isHorizontal ? scroll->GetHorizontal() : scroll->GetVertical();
}

void UScroRectDrag::OnPointerUp(velk::PointerEventData& eventData) {
  // Release and click are held back while a drag is in progress, so dragging across an item does
  // not also tap it.
  if (bisDrag) return;
  PassEvent<velk::PointerUpHandler>(
      eventData, [&](velk::PointerUpHandler& handler) { handler.OnPointerUp(eventData); });
}

void UScroRectDrag::OnPointerClick(velk::PointerEventData& eventData) {
  if (bisDrag) return;
  PassEvent<velk::PointerClickHandler>(
      eventData, [&](velk::PointerClickHandler& handler) { handler.OnPointerClick(eventData); });
}

void UScroRectDrag::OnBeginDrag(velk::PointerEventData& eventData) {
  bisDrag = true;
  // A first delta of (6, -4) makes the drag horizontal; equal parts such as (5, 5) count as
  // vertical.
  isHorizontal = std::fabs(eventData.delta.x) > std::fabs(eventData.delta.y);
  if (velk::EventSystem* events = velk::EventSystem::Current()) {
    for (const velk::RaycastResult& hit : events->RaycastAll(eventData.position)) {
      velk::SceneObject* object = hit.object.Get();
      if (!object || object == GetSceneObject()) continue;
      if (auto* scroll = object->GetComponent<velk::ScrollRect>()) {
        // Remembered whatever their axis, so that `OnEndDrag` can reach them wherever the pointer
        // is by then.
        mScrollRectList.emplace_back(scroll);
      }
    }
  }
  PassEvent<velk::BeginDragHandler>(
      eventData, [&](velk::BeginDragHandler& handler) { handler.OnBeginDrag(eventData); },
      [this](velk::SceneObject* object) { return Accepts(object); });
}

void UScroRectDrag::OnDrag(velk::PointerEventData& eventData) {
  PassEvent<velk::DragHandler>(
      eventData, [&](velk::DragHandler& handler) { handler.OnDrag(eventData); },
      [this](velk::SceneObject* object) { return Accepts(object); });
}

void UScroRectDrag::OnEndDrag(velk::PointerEventData& eventData) {
  // Moved to a local list first, so handlers that begin another drag here do not disturb the loop.
  const std::vector<velk::Weak<velk::ScrollRect>> began = std::move(mScrollRectList);
  mScrollRectList.clear();
  for (const velk::Weak<velk::ScrollRect>& scroll : began) {
    if (velk::ScrollRect* alive = scroll.Get()) alive->OnEndDrag(eventData);
  }
  PassEvent<velk::EndDragHandler>(
      eventData, [&](velk::EndDragHandler& handler) { handler.OnEndDrag(eventData); },
      [this](velk::SceneObject* object) { return Accepts(object); });
  // Cleared last, so releases and clicks stay blocked while the end handlers run.
  bisDrag = false;
}
