// The events that controls raise (a click, a value change): listeners are delegates, called in the
// order added, and a listener may add or remove listeners while the event runs. Each listener runs
// in its own guard: one that raises is logged, and the listeners after it still run.
#pragma once

#include <vector>

#include "engine/base/delegate.h"

namespace velk {

namespace ui_event_detail {
/// Logs the exception in flight, raised by a listener of a control's event.
void LogListenerError();
}  // namespace ui_event_detail

template <class... A>
class UIEvent {
 public:
  using Listener = Delegate<void(A...)>;

  void AddListener(Listener listener) {
    if (listener.Body()) _listeners.push_back(std::move(listener));
  }
  /// Takes away the last listener equal to `listener`; false when there was none.
  bool RemoveListener(const Listener& listener) {
    for (size_t i = _listeners.size(); i-- > 0;) {
      if (_listeners[i] == listener) {
        _listeners.erase(_listeners.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    }
    return false;
  }
  void RemoveAllListeners() { _listeners.clear(); }
  int ListenerCount() const { return static_cast<int>(_listeners.size()); }
  /// Adding or removing during a call affects the next call, not this one.
  void Invoke(A... args) const {
    if (_listeners.empty()) return;
    const std::vector<Listener> snapshot = _listeners;
    for (const Listener& listener : snapshot) {
      try {
        listener(args...);
      } catch (...) {
        ui_event_detail::LogListenerError();
      }
    }
  }

 private:
  std::vector<Listener> _listeners;
};

}  // namespace velk
