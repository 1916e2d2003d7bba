/*
 * Three drag handlers that share no state with each other. The first collects the scroll views
 * under the pointer when a drag begins, relays the drag to them and forgets them at its end. The
 * second shifts layers during a drag and lets Update pull them back afterwards. The third picks a
 * callback from the touch count, the scale state and its drag flag.
 */
#include "ui/kit/drag_components.h"

#include <algorithm>
#include <cmath>

#include "engine/base/clock.h"
#include "engine/input/screen.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "ui/kit/lists/u_loop_scroll_area_base.h"
#include "ui/kit/u_input.h"

namespace Velk::UI {

// Runs `call` on each target that still exists. The entries are weak, so a scroll view destroyed
// during the drag reads as null and is passed over.
template <class Handler, class Call>
void UDragComponent::Forward(Call&& call) {
  // Handlers may end scroll views or this component: walk a copy.
  const auto targets = m_ScrollList;
  for (const auto& entry : targets) {
    velk::Component* scroll = entry.Get();
    velk::SceneObject* object = scroll ? scroll->GetSceneObject() : nullptr;
    if (!object) continue;
    velk::execute_events::Execute<Handler>(object, [&](Handler& handler) { call(handler); });
  }
}

void UDragComponent::OnBeginDrag(velk::PointerEventData& eventData) {
  if (velk::EventSystem* events = velk::EventSystem::Current()) {
    m_RayResult = events->RaycastAll(eventData.position);
  }
  velk::SceneObject* own = GetSceneObject();
  for (const velk::RaycastResult& hit : m_RayResult) {
    velk::SceneObject* object = hit.object.Get();
    // The element's own object is left out, since it is already receiving this event.
    if (!object || object == own) continue;
    velk::Component* scroll = object->GetComponent<velk::ScrollRect>();
    if (!scroll) scroll = object->GetComponent<ULoopScrollAreaBase>();
    if (scroll) m_ScrollList.emplace_back(scroll);
  }
  m_RayResult.clear();
  Forward<velk::BeginDragHandler>(
      [&](velk::BeginDragHandler& handler) { handler.OnBeginDrag(eventData); });
}

void UDragComponent::OnDrag(velk::PointerEventData& eventData) {
  const velk::Vector2 d = eventData.delta;
  if (isOneDirection) {
    // A movement of (3, -5) reports only -5, to the vertical callback. If the larger axis has no
    // callback, the other one does not step in.
    if (std::abs(d.x) >= std::abs(d.y)) {
      if (m_HorizontalAction) m_HorizontalAction(d.x);
    } else if (m_VerticalAction) {
      m_VerticalAction(d.y);
    }
  } else {
    if (m_HorizontalAction) m_HorizontalAction(d.x);
    if (m_VerticalAction) m_VerticalAction(d.y);
  }
  Forward<velk::DragHandler>([&](velk::DragHandler& handler) { handler.OnDrag(eventData); });
}

void UDragComponent::OnEndDrag(velk::PointerEventData& eventData) {
  if (m_EndDragAction) m_EndDragAction();
  Forward<velk::EndDragHandler>(
      [&](velk::EndDragHandler& handler) { handler.OnEndDrag(eventData); });
  m_ScrollList.clear();
}

void UDragPanel::Start() {
  for (dragMoveLayer& layer : dragLayers) {
    if (velk::RectTransform* rect = layer.rectTrans.Get()) {
      // The rest position that Update springs back to; it overwrites whatever the field held
      // before.
      layer.beginPos = rect->GetAnchoredPosition();
    }
  }
}

void UDragPanel::OnBeginDrag(velk::PointerEventData& eventData) {
  bReset = false;
  beginPos = eventData.position;
}

void UDragPanel::OnDrag(velk::PointerEventData& eventData) {
  for (const dragMoveLayer& layer : dragLayers) {
    velk::RectTransform* rect = layer.rectTrans.Get();
    if (!rect) continue;
    velk::Vector2 at = rect->GetAnchoredPosition();
    at.x += eventData.delta.x * layer.dragSpeed;
    rect->SetAnchoredPosition(at);
  }
}

void UDragPanel::OnEndDrag(velk::PointerEventData& eventData) {
  // Set ahead of the early returns, so the layers spring back after a short swipe too.
  bReset = true;
  endPos = eventData.position;
  const float halfWidth = static_cast<float>(velk::Screen::Width()) * 0.5f;
  if (halfWidth <= 0.0f) return;
  // On a screen 1000 wide with a limit of 0.5, the swipe must exceed 250 sideways; exactly 250
  // turns no page.
  if (std::abs(endPos.x - beginPos.x) / halfWidth <= switchLimit) return;
  // The pages follow the finger: a swipe to the left brings the page on the right.
  if (beginPos.x > endPos.x) {
    if (turnRight) turnRight();
  } else if (beginPos.x < endPos.x) {
    if (turnLeft) turnLeft();
  }
}

void UDragPanel::Update() {
  if (!bReset) return;
  bool moving = false;
  for (const dragMoveLayer& layer : dragLayers) {
    velk::RectTransform* rect = layer.rectTrans.Get();
    if (!rect) continue;
    const velk::Vector2 at = rect->GetAnchoredPosition();
    if (std::abs(at.x - layer.beginPos.x) <= kHomeDistance) continue;
    moving = true;
    // The step is a share of the remaining distance: 0.02 s at speed 1 gives t = 0.2. The upper
    // bound of 1 keeps a long frame from overshooting the rest position.
    const float t = std::clamp(velk::Time::DeltaTime() * layer.dragSpeed * kSpringRate, 0.0f, 1.0f);
    rect->SetAnchoredPosition(at + (layer.beginPos - at) * t);
  }
  if (moving) return;
  // Easing only approaches the target, so once no layer is farther than kHomeDistance all are set
  // exactly to rest.
  for (const dragMoveLayer& layer : dragLayers) {
    if (velk::RectTransform* rect = layer.rectTrans.Get())
      rect->SetAnchoredPosition(layer.beginPos);
  }
  bReset = false;
}

void UOnlyDragPanel::RegiestEvent(Action clickCb, DragAction dragCb, Action dragEndCb_,
                                  ScaleAction scaleCb) {
  dragEvent = std::move(dragCb);
  scaleEvent = std::move(scaleCb);
  clickAction = std::move(clickCb);
  dragEndCb = std::move(dragEndCb_);
}

void UOnlyDragPanel::OnBeginDrag(velk::PointerEventData& /*eventData*/) { bDrag = true; }

void UOnlyDragPanel::OnEndDrag(velk::PointerEventData& /*eventData*/) {
  bDrag = false;
  if (dragEndCb) dragEndCb();
}

void UOnlyDragPanel::OnDrag(velk::PointerEventData& eventData) {
  UInput* input = UInput::Instance();
  input->Tick(velk::Time::DeltaTime());
  // A pinch takes the event away from the drag callback; without a scale callback it is still
  // reported as a drag.
  if (input->isInputScale() && scaleEvent) {
    scaleEvent(input->scaleValue * velk::Time::DeltaTime());
    return;
  }
  if (dragEvent) dragEvent(eventData.delta);
}

void UOnlyDragPanel::OnPointerClick(velk::PointerEventData& /*eventData*/) {
  const UInput* input = UInput::Instance();
  // The flag drops a click that arrives between the begin and the end of a drag.
  if (input->curTouchCount != 1 || bDrag) return;
  if (clickAction) clickAction();
}

}  // namespace Velk::UI
