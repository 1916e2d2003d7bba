#include "engine/ui/event_trigger.h"

namespace velk {

UIEvent<BaseEventData*>& EventTrigger::AddEntry(EventTriggerType type) {
  Entry& entry = _triggers.emplace_back();
  entry.eventID = type;
  return entry.callback;
}

void EventTrigger::Execute(EventTriggerType type, BaseEventData& eventData) {
  // A listener may add entries: walk by index over the entries there were.
  const size_t count = _triggers.size();
  for (size_t i = 0; i < count && i < _triggers.size(); ++i) {
    if (_triggers[i].eventID != type) continue;
    // The listeners run on a copy, so that an entry list that grows keeps them alive.
    const UIEvent<BaseEventData*> callback = _triggers[i].callback;
    callback.Invoke(&eventData);
  }
}

void EventTrigger::OnPointerEnter(PointerEventData& eventData) {
  Execute(EventTriggerType::PointerEnter, eventData);
}
void EventTrigger::OnPointerExit(PointerEventData& eventData) {
  Execute(EventTriggerType::PointerExit, eventData);
}
void EventTrigger::OnPointerDown(PointerEventData& eventData) {
  Execute(EventTriggerType::PointerDown, eventData);
}
void EventTrigger::OnPointerUp(PointerEventData& eventData) {
  Execute(EventTriggerType::PointerUp, eventData);
}
void EventTrigger::OnPointerClick(PointerEventData& eventData) {
  Execute(EventTriggerType::PointerClick, eventData);
}
void EventTrigger::OnSelect(BaseEventData& eventData) {
  Execute(EventTriggerType::Select, eventData);
}
void EventTrigger::OnDeselect(BaseEventData& eventData) {
  Execute(EventTriggerType::Deselect, eventData);
}
void EventTrigger::OnSubmit(BaseEventData& eventData) {
  Execute(EventTriggerType::Submit, eventData);
}

}  // namespace velk
