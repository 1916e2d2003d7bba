// The synchronous event bus of the native half: managers, cameras and UI parts listen to integer
// ids (the values of `EEventType`) and are called at once, on the poster's thread, when an id is
// posted. Main thread only. The bus is a lazily created singleton owned by itself.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/events/event_type.h"
#include "core/framework/manager_base.h"
#include "engine/base/delegate.h"

/// A listener of the bus. Two listeners are equal when they call the same method on the same
/// target; that equality drives the duplicate check and removal.
using MessageListener = velk::Delegate<void(IMessage*)>;

class EventManager : public ManagerBase<EventManager> {
 public:
  /// Appends the listener to the id's list unless an equal one is there.
  void AddListener(int32_t eventType, MessageListener listener);
  /// Removes an equal listener; an id whose list becomes empty is dropped.
  void RemoveListener(int32_t eventType, const MessageListener& listener);
  /// Calls the id's listeners in list order. A listener added during the post is called in the
  /// same post; one removed during the post is not called any more, and the others are neither
  /// skipped nor called twice. A listener's exception reaches the poster.
  void PostMessage(int32_t eventType, IMessage* message = nullptr);
  void ClearListeners();

  void AddListener(EEventType eventType, MessageListener listener) {
    AddListener(static_cast<int32_t>(eventType), std::move(listener));
  }
  void RemoveListener(EEventType eventType, const MessageListener& listener) {
    RemoveListener(static_cast<int32_t>(eventType), listener);
  }
  void PostMessage(EEventType eventType, IMessage* message = nullptr) {
    PostMessage(static_cast<int32_t>(eventType), message);
  }

  /// Listeners of the id (0 when it has no entry).
  size_t ListenerCount(int32_t eventType) const;
  bool HasEntry(int32_t eventType) const { return _handlers.contains(eventType); }

 protected:
  /// Teardown when the bus ends: every listener goes.
  void Destroy() override { ClearListeners(); }

 private:
  friend class ManagerBase<EventManager>;
  EventManager() = default;

  // Adding and removing cost the same however long the list is: a removed listener leaves an
  // empty place, so that the posts walking the list keep their positions, and the places are
  // closed up once no post walks the list and they outnumber the listeners.
  struct ListenerList {
    struct Place {
      MessageListener listener;
      bool removed = false;
    };
    /// In order of adding.
    std::vector<Place> places;
    /// Where each listener stands in `places`: the duplicate check and removal.
    std::unordered_map<MessageListener, size_t, velk::DelegateHash> index;
    /// The posts walking this list now.
    int posts = 0;
  };

  /// Closes up the removed places when no post walks the list and they are the majority.
  static void CloseUp(ListenerList& list);

  std::unordered_map<int32_t, std::shared_ptr<ListenerList>> _handlers;
};
