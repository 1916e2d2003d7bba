// The events that controls raise (a click, a value change): listeners are delegates, called in the
// order added, and a listener may add or remove listeners while the event runs.
#pragma once

#include "engine/base/delegate.h"

namespace velk {

template <class... A>
class UIEvent {
 public:
  using Listener = Delegate<void(A...)>;

  void AddListener(Listener listener) { _listeners.Add(std::move(listener)); }
  /// Takes away the last listener equal to `listener`; false when there was none.
  bool RemoveListener(const Listener& listener) { return _listeners.Remove(listener); }
  void RemoveAllListeners() { _listeners.Clear(); }
  int ListenerCount() const { return static_cast<int>(_listeners.Count()); }
  void Invoke(A... args) const { _listeners(args...); }

 private:
  MulticastDelegate<void(A...)> _listeners;
};

}  // namespace velk
