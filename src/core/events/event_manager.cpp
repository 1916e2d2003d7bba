#include "core/events/event_manager.h"

void EventManager::AddListener(int32_t eventType, MessageListener listener) {
  auto& list = _handlers[eventType];
  if (!list) list = std::make_shared<ListenerList>();
  auto [at, added] = list->index.try_emplace(listener, list->places.size());
  if (!added) return;
  list->places.push_back({std::move(listener)});
}

void EventManager::RemoveListener(int32_t eventType, const MessageListener& listener) {
  auto found = _handlers.find(eventType);
  if (found == _handlers.end()) return;
  ListenerList& list = *found->second;
  auto at = list.index.find(listener);
  if (at != list.index.end()) {
    ListenerList::Place& place = list.places[at->second];
    place.removed = true;
    // The body goes now, as it would with the place.
    place.listener = nullptr;
    list.index.erase(at);
    CloseUp(list);
  }
  if (list.index.empty()) _handlers.erase(found);
}

void EventManager::CloseUp(ListenerList& list) {
  const size_t removed = list.places.size() - list.index.size();
  if (list.posts > 0 || removed <= list.index.size()) return;
  std::erase_if(list.places, [](const ListenerList::Place& place) { return place.removed; });
  for (size_t i = 0; i < list.places.size(); ++i)
    list.index[list.places[i].listener] = i;
}

void EventManager::PostMessage(int32_t eventType, IMessage* message) {
  auto found = _handlers.find(eventType);
  if (found == _handlers.end()) return;
  // The list stays alive through the post even when its entry is dropped by a listener.
  std::shared_ptr<ListenerList> list = found->second;
  ++list->posts;
  struct PostGuard {
    ListenerList& list;
    ~PostGuard() {
      if (--list.posts == 0) CloseUp(list);
    }
  } guard{*list};
  for (size_t next = 0; next < list->places.size();) {
    const ListenerList::Place& place = list->places[next];
    ++next;
    if (place.removed) continue;
    // A copy keeps the body alive when the listener removes or replaces itself.
    MessageListener listener = place.listener;
    listener(message);
    // A list that became empty and was dropped ends the post.
    if (list->index.empty()) break;
  }
}

void EventManager::ClearListeners() {
  for (auto& [id, list] : _handlers) {
    list->places.clear();
    list->index.clear();
  }
  _handlers.clear();
}

size_t EventManager::ListenerCount(int32_t eventType) const {
  auto found = _handlers.find(eventType);
  return found == _handlers.end() ? 0 : found->second->index.size();
}
