/*
 * Drives the pointer events of the interface from touches and the mouse wheel. Update turns the
 * touches into PointerInput records, and ProcessPointers keeps one PointerEventData per pointer
 * id, raycasts under it, then runs press, move and drag in that order. Handlers can change the
 * scene or disable the system in the middle of a frame, so objects are held as weak references and
 * records by Ref while events go out. The wheel takes its own path through ScrollAt with a
 * separate record, so it never touches press or hover state.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/base/clock.h"
#include "engine/input/input.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"

namespace velk {

namespace {

// The event system enabled last. A weak reference, so a destroyed system reads as null.
Weak<EventSystem> gCurrent;

/// The sibling indices from the root down: graphics later in this order draw in front.
std::vector<int> DrawPath(const Transform* at) {
  // Paths compare index by index, and a parent's path is a prefix of its child's, so the child
  // counts as larger. Of {0,2}, {0,2,0} and {0,3}, the last draws in front, then {0,2,0}, then
  // {0,2}.
  std::vector<int> path;
  for (; at; at = at->GetParent())
    path.push_back(at->GetSiblingIndex());
  std::reverse(path.begin(), path.end());
  return path;
}

bool IsChildOrSelf(const SceneObject* object, const SceneObject* ancestor) {
  // Null on either side means no relation. HandleEnterAndExit relies on this: with nothing on the
  // other side, its walk goes on to the root.
  if (!object || !ancestor) return false;
  return object->GetTransform()->IsChildOf(ancestor->GetTransform());
}

}  // namespace

EventSystem* EventSystem::Current() { return gCurrent.Get(); }

void EventSystem::OnEnable() {
  UIBehaviour::OnEnable();
  // A second system that is enabled replaces the first as the current one.
  gCurrent = this;
  Input::SetWheelClaim(&EventSystem::TakesWheelAt);
}

void EventSystem::OnDisable() {
  // Pointers are released while their records still exist, so pressed objects get their up event
  // and dragged ones their end of drag before the map is emptied.
  for (auto& [id, data] : _pointers)
    Release(*data);
  _pointers.clear();
  // Another system may have taken over since. With A enabled and then B, disabling A must leave B
  // current and the wheel claim in place.
  if (gCurrent.Get() == this) {
    gCurrent = nullptr;
    Input::SetWheelClaim(nullptr);
  }
  UIBehaviour::OnDisable();
}

// Static, because the input layer is given a plain function; it reaches the system through
// Current.
bool EventSystem::TakesWheelAt(Vector2 screenPoint) {
  const EventSystem* current = Current();
  return current && !current->RaycastAll(screenPoint).empty();
}

void EventSystem::Update() {
  // Every listed finger is a pointer; an ended one is listed once more, released.
  std::vector<PointerInput>& pointers = _frameInput;
  pointers.clear();
  for (const Touch& touch : Input::Touches()) {
    PointerInput& pointer = pointers.emplace_back();
    pointer.pointerId = touch.fingerId;
    pointer.position = touch.position;
    // Ended and canceled touches are both reported as not pressed, which ProcessPointers sees as
    // the release.
    pointer.pressed = touch.phase != TouchPhase::Ended && touch.phase != TouchPhase::Canceled;
  }
  ProcessPointers(pointers);
  if (Input::WheelClaimed()) ScrollAt(Input::MousePosition(), Input::MouseScrollDelta());
}

void EventSystem::ScrollAt(Vector2 screenPoint, float notches) {
  // Created on the first scroll and reused after that. Reset is needed each time, since a
  // handler's Use would otherwise still be set on the next scroll.
  if (!_wheel) _wheel = MakeRef<PointerEventData>();
  PointerEventData& data = *_wheel;
  data.Reset();
  data.delta = {};
  data.position = screenPoint;
  data.scrollDelta = Vector2(0.0f, notches);
  const auto hits = RaycastAll(screenPoint);
  data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
  SceneObject* hit = data.pointerCurrentRaycast.object.Get();
  execute_events::ExecuteHierarchy<ScrollHandler>(hit, [&](auto& h) { h.OnScroll(data); });
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPoint) const {
  struct Hit {
    Graphic* graphic;
    std::vector<int> path;
  };
  std::vector<Hit> hits;
  for (Graphic* graphic : SceneObject::FindObjectsOfType<Graphic>()) {
    if (!graphic->IsActive() || !graphic->Raycast(screenPoint)) continue;
    // Tested after the graphic's own hit test, so the group's effect is looked up only for
    // graphics that lie under the point.
    if (!CanvasGroup::EffectAt(graphic->GetTransform()).blocksRaycasts) continue;
    hits.push_back({graphic, DrawPath(graphic->GetTransform())});
  }
  // Descending path order puts the front-most graphic first; callers take hits.front() as the
  // object under the pointer.
  std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.path > b.path; });
  std::vector<RaycastResult> results;
  results.reserve(hits.size());
  for (const Hit& hit : hits) {
    RaycastResult result;
    result.object = hit.graphic->GetSceneObject();
    result.graphic = hit.graphic;
    // The number of levels from the root down to the graphic, so a root object has depth 1.
    result.depth = static_cast<int>(hit.path.size());
    result.screenPosition = screenPoint;
    result.worldPosition = {screenPoint.x, screenPoint.y, 0.0f};
    results.push_back(result);
  }
  return results;
}

PointerEventData& EventSystem::DataFor(int pointerId) {
  // Looking up an unknown id inserts an empty slot, which is filled right away. GetPointerData
  // uses find instead, so that asking about a pointer never creates one.
  Ref<PointerEventData>& slot = _pointers[pointerId];
  if (!slot) {
    slot = MakeRef<PointerEventData>();
    slot->pointerId = pointerId;
    // Fingers (0 and up) and -1 all act as the left button.
    slot->button = pointerId == -2   ? PointerButton::Right
                   : pointerId == -3 ? PointerButton::Middle
                                     : PointerButton::Left;
  }
  return *slot;
}

PointerEventData* EventSystem::GetPointerData(int pointerId) const {
  const auto found = _pointers.find(pointerId);
  return found == _pointers.end() ? nullptr : found->second.Get();
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  const PointerEventData* data = GetPointerData(pointerId);
  // The hovered object is held weakly, so the answer turns false once it is destroyed.
  return data && data->pointerEnter.Get();
}

void EventSystem::ProcessPointers(std::span<const PointerInput> pointers) {
  // Pointers that were down and are missing now were lifted.
  for (auto it = _pointers.begin(); it != _pointers.end();) {
    const int id = it->first;
    const bool listed = std::any_of(pointers.begin(), pointers.end(),
                                    [id](const PointerInput& p) { return p.pointerId == id; });
    if (listed) {
      ++it;
      continue;
    }
    // The record is held here and taken out of the map before any handler runs, with the iterator
    // already moved on. Release works with the raycast of the pointer's last listed frame, so the
    // lift counts at its last known position.
    Ref<PointerEventData> data = it->second;
    it = _pointers.erase(it);
    Release(*data);
    // Release may have moved the hover to the object under the pointer, so the exits are sent
    // after it.
    HandleEnterAndExit(*data, nullptr);
  }
  for (const PointerInput& input : pointers) {
    // Keeps the record alive through the handlers: one that disables the system empties the map.
    Ref<PointerEventData> keep(&DataFor(input.pointerId));
    PointerEventData& data = *keep;
    // Down is derived from the record, as no flag stores it. A press on empty space has no objects
    // but sets eligibleForClick; after a drag has cleared that, dragging still marks the pointer
    // as down.
    const bool wasDown = data.pointerPress.Get() || data.eligibleForClick || data.dragging ||
                         data.rawPointerPress.Get();
    data.Reset();
    // Must come before the position is overwritten. For a new pointer it measures no real
    // movement, so ProcessPress sets it to zero.
    data.delta = input.position - data.position;
    data.position = input.position;
    data.scrollDelta = input.scrollDelta;
    const auto hits = RaycastAll(input.position);
    data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    // Only the change counts: a pointer held for ten frames gives one press, then nine frames of
    // move and drag.
    const bool pressed = input.pressed && !wasDown;
    const bool released = !input.pressed && wasDown;
    ProcessPress(data, pressed, released);
    ProcessMove(data);
    if (input.pressed) ProcessDrag(data);
    if (data.IsScrolling()) {
      SceneObject* hit = data.pointerCurrentRaycast.object.Get();
      execute_events::ExecuteHierarchy<ScrollHandler>(hit, [&](auto& h) { h.OnScroll(data); });
    }
    // A touch that was lifted leaves nothing hovered behind.
    if (released && input.pointerId >= 0) {
      HandleEnterAndExit(data, nullptr);
      _pointers.erase(input.pointerId);
    }
  }
}

void EventSystem::ProcessPress(PointerEventData& data, bool pressed, bool released) {
  SceneObject* hit = data.pointerCurrentRaycast.object.Get();
  if (pressed) {
    data.eligibleForClick = true;
    data.delta = {};
    data.dragging = false;
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    // A press arrives with its enter, as a finger has no hover.
    HandleEnterAndExit(data, hit);
    SceneObject* pressHandler = execute_events::ExecuteHierarchy<PointerDownHandler>(
        hit, [&](auto& h) { h.OnPointerDown(data); });
    // An object that only handles clicks must still become the pressed one, or Release could never
    // match it for the click.
    if (!pressHandler) pressHandler = execute_events::GetEventHandler<PointerClickHandler>(hit);
    const float now = Time::RealtimeSinceStartup();
    // Counted from press to press on the same object: presses 0.2 seconds apart give 2, while
    // exactly 0.3 seconds starts at 1 again.
    if (pressHandler && pressHandler == data.lastPress.Get() &&
        now - data.clickTime < kDoubleClickTime) {
      ++data.clickCount;
    } else {
      data.clickCount = 1;
    }
    data.clickTime = now;
    data.pointerPress = pressHandler;
    data.rawPointerPress = hit;
    // Found by DragHandler alone; an object that implements only BeginDragHandler is never
    // dragged.
    SceneObject* dragHandler = execute_events::GetEventHandler<DragHandler>(hit);
    data.pointerDrag = dragHandler;
    if (dragHandler) {
      // Runs after useDragThreshold was set to true, so a handler that clears it decides for this
      // press only.
      execute_events::Execute<InitializePotentialDragHandler>(
          dragHandler, [&](auto& h) { h.OnInitializePotentialDrag(data); });
    }
  }
  if (released) Release(data);
}

void EventSystem::Release(PointerEventData& data) {
  SceneObject* hit = data.pointerCurrentRaycast.object.Get();
  SceneObject* pressed = data.pointerPress.Get();
  // The press ends even when a handler raises: left set, the next frame would click again.
  struct EndPress {
    PointerEventData& data;
    SceneObject* pressed;
    ~EndPress() {
      data.eligibleForClick = false;
      data.lastPress = pressed;
      data.pointerPress = nullptr;
      data.rawPointerPress = nullptr;
      data.dragging = false;
      data.pointerDrag = nullptr;
    }
  } endPress{data, pressed};
  if (pressed) {
    execute_events::Execute<PointerUpHandler>(pressed, [&](auto& h) { h.OnPointerUp(data); });
  }
  // A click needs the nearest click handler under the release point to be the object that was
  // pressed. Pressing one button and letting go over another gives the first an up event and
  // neither a click.
  SceneObject* clickHandler = execute_events::GetEventHandler<PointerClickHandler>(hit);
  if (pressed && pressed == clickHandler && data.eligibleForClick) {
    execute_events::Execute<PointerClickHandler>(pressed, [&](auto& h) { h.OnPointerClick(data); });
  } else if (data.dragging && data.pointerDrag.Get()) {
    // Reached only when no click was sent, so one release never gives both a click and a drop.
    execute_events::ExecuteHierarchy<DropHandler>(hit, [&](auto& h) { h.OnDrop(data); });
  }
  // The press is cleared before the end of drag is sent, so OnEndDrag sees no pressed object but
  // still finds dragging and pointerDrag set. Those two are cleared by endPress when the function
  // returns.
  data.eligibleForClick = false;
  data.lastPress = pressed;
  data.pointerPress = nullptr;
  data.rawPointerPress = nullptr;
  if (data.dragging) {
    if (SceneObject* dragged = data.pointerDrag.Get()) {
      execute_events::Execute<EndDragHandler>(dragged, [&](auto& h) { h.OnEndDrag(data); });
    }
  }
  // The hovered object may have changed while the pointer was held.
  if (hit != data.pointerEnter.Get()) HandleEnterAndExit(data, hit);
}

void EventSystem::ProcessMove(PointerEventData& data) {
  SceneObject* hit = data.pointerCurrentRaycast.object.Get();
  // Touch pointers only hover while down.
  if (data.pointerId >= 0 && !data.pointerPress.Get() && !data.dragging &&
      !data.rawPointerPress.Get()) {
    return;
  }
  HandleEnterAndExit(data, hit);
}

void EventSystem::ProcessDrag(PointerEventData& data) {
  SceneObject* dragged = data.pointerDrag.Get();
  if (!dragged) return;
  if (!data.dragging) {
    const float moved = (data.pressPosition - data.position).SqrMagnitude();
    // Squared lengths are compared to avoid a root. With a threshold of 10, a move of (6, 8) gives
    // 100 and starts the drag, while (6, 7) gives 85 and does not.
    const float threshold = float(_pixelDragThreshold * _pixelDragThreshold);
    if (data.useDragThreshold && moved < threshold) return;
    // Sent before dragging is set, so OnBeginDrag still reads it as false. The first OnDrag
    // follows in the same frame.
    execute_events::Execute<BeginDragHandler>(dragged, [&](auto& h) { h.OnBeginDrag(data); });
    data.dragging = true;
  }
  // Dragging away from what was pressed releases the press: the release is no click.
  SceneObject* pressed = data.pointerPress.Get();
  // When the pressed object is also the dragged one, the press stays and its up event waits for
  // the release.
  if (pressed && pressed != dragged) {
    execute_events::Execute<PointerUpHandler>(pressed, [&](auto& h) { h.OnPointerUp(data); });
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
  }
  // Read again, since the handlers above may have destroyed the object.
  if (SceneObject* still = data.pointerDrag.Get()) {
    execute_events::Execute<DragHandler>(still, [&](auto& h) { h.OnDrag(data); });
  }
}

// Take a panel that holds A and B. Moving from A to B exits A and enters B, and the panel hears
// nothing. Moving from A to the panel itself only exits A. A null newEnter exits everything up to
// the root.
void EventSystem::HandleEnterAndExit(PointerEventData& data, SceneObject* newEnter) {
  SceneObject* oldEnter = data.pointerEnter.Get();
  if (oldEnter == newEnter) return;
  // Exits go from the old object up to (not including) the first ancestor that also holds the
  // new one; enters from below that ancestor down to the new object.
  std::vector<SceneObject*> exits;
  for (Transform* at = oldEnter ? oldEnter->GetTransform() : nullptr; at; at = at->GetParent()) {
    SceneObject* object = at->GetSceneObject();
    if (IsChildOrSelf(newEnter, object)) break;
    exits.push_back(object);
  }
  std::vector<SceneObject*> enters;
  for (Transform* at = newEnter ? newEnter->GetTransform() : nullptr; at; at = at->GetParent()) {
    SceneObject* object = at->GetSceneObject();
    if (IsChildOrSelf(oldEnter, object)) break;
    enters.push_back(object);
  }
  // The record is updated before any handler runs, so exit and enter handlers already see the new
  // hovered object and chain.
  data.pointerEnter = newEnter;
  data.hovered.clear();
  for (Transform* at = newEnter ? newEnter->GetTransform() : nullptr; at; at = at->GetParent())
    data.hovered.emplace_back(at->GetSceneObject());
  for (SceneObject* object : exits) {
    execute_events::Execute<PointerExitHandler>(object, [&](auto& h) { h.OnPointerExit(data); });
  }
  // The list was gathered from the new object upwards; walking it backwards enters parents before
  // children, while exits run child first.
  for (auto it = enters.rbegin(); it != enters.rend(); ++it) {
    execute_events::Execute<PointerEnterHandler>(*it, [&](auto& h) { h.OnPointerEnter(data); });
  }
}

void EventSystem::SendSubmit(SceneObject* target) {
  // A fresh record for each submit, so it starts out unused.
  Ref<BaseEventData> data = MakeRef<BaseEventData>();
  execute_events::ExecuteHierarchy<SubmitHandler>(target, [&](auto& h) { h.OnSubmit(*data); });
}

}  // namespace velk
