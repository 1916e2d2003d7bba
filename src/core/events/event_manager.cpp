#include "core/events/event_manager.h"

#include <algorithm>

void EventManager::AddListener(int32_t eventType, MessageListener listener) {
  auto& list = _handlers[eventType];
  if (!list) list = std::make_shared<ListenerList>();
  auto& listeners = list->listeners;
  if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end()) return;
  listeners.push_back(std::move(listener));
}

void EventManager::RemoveListener(int32_t eventType, const MessageListener& listener) {
  auto found = _handlers.find(eventType);
  if (found == _handlers.end()) return;
  ListenerList& list = *found->second;
  auto at = std::find(list.listeners.begin(), list.listeners.end(), listener);
  if (at != list.listeners.end()) {
    const size_t removed = static_cast<size_t>(at - list.listeners.begin());
    list.listeners.erase(at);
    // A post standing at or behind the removed place moves back with the list.
    for (size_t* cursor : list.cursors) {
      if (removed < *cursor) --*cursor;
    }
  }
  if (list.listeners.empty()) _handlers.erase(found);
}

void EventManager::PostMessage(int32_t eventType, IMessage* message) {
  auto found = _handlers.find(eventType);
  if (found == _handlers.end()) return;
  // The list stays alive through the post even when its entry is dropped by a listener.
  std::shared_ptr<ListenerList> list = found->second;
  size_t next = 0;
  list->cursors.push_back(&next);
  struct CursorGuard {
    ListenerList& list;
    size_t* cursor;
    ~CursorGuard() { std::erase(list.cursors, cursor); }
  } guard{*list, &next};
  while (next < list->listeners.size()) {
    // A copy keeps the body alive when the listener removes or replaces itself.
    MessageListener listener = list->listeners[next];
    ++next;
    listener(message);
    // A list that became empty and was dropped ends the post.
    if (list->listeners.empty()) break;
  }
}

void EventManager::ClearListeners() {
  for (auto& [id, list] : _handlers)
    list->listeners.clear();
  _handlers.clear();
}

size_t EventManager::ListenerCount(int32_t eventType) const {
  auto found = _handlers.find(eventType);
  return found == _handlers.end() ? 0 : found->second->listeners.size();
}
