// Hand-over between threads: a queue that any thread may fill and drain, and a manual-reset event
// (stays signalled until reset, releasing every waiter).
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace velk {

/// A first-in first-out queue safe for any number of producers and consumers.
template <class T>
class ConcurrentQueue {
 public:
  /// Wakes a consumer only when one waits: most queues are drained by polling, and a wake-up
  /// nobody waits for is a wasted call into the kernel on every item.
  void Push(T item) {
    size_t waiting = 0;
    {
      std::lock_guard lock(_mutex);
      _items.push_back(std::move(item));
      waiting = _waiting;
    }
    if (waiting > 0) _ready.notify_one();
  }
  /// Appends the items in their order under one lock, for a producer that makes them in batches;
  /// leaves `items` empty, its storage kept. Wakes as many waiting consumers as there are items.
  void PushAll(std::vector<T>& items) {
    if (items.empty()) return;
    const size_t count = items.size();
    size_t waiting = 0;
    {
      std::lock_guard lock(_mutex);
      _items.insert(_items.end(), std::make_move_iterator(items.begin()),
                    std::make_move_iterator(items.end()));
      waiting = _waiting;
    }
    items.clear();
    if (waiting == 0) return;
    if (count > 1 && waiting > 1) {
      _ready.notify_all();
    } else {
      _ready.notify_one();
    }
  }
  std::optional<T> TryPop() {
    std::lock_guard lock(_mutex);
    if (_items.empty()) return std::nullopt;
    T item = std::move(_items.front());
    _items.pop_front();
    return item;
  }
  /// Waits until an item arrives or `Close` is called; empty once closed and drained.
  std::optional<T> WaitPop() {
    std::unique_lock lock(_mutex);
    // Counted under the lock that a producer takes to push, so that a producer that sees no
    // waiter has pushed before this consumer looks at the queue.
    ++_waiting;
    _ready.wait(lock, [this] { return !_items.empty() || _closed; });
    --_waiting;
    if (_items.empty()) return std::nullopt;
    T item = std::move(_items.front());
    _items.pop_front();
    return item;
  }
  /// Takes every item at once, in order.
  std::vector<T> Drain() {
    std::deque<T> taken;
    {
      std::lock_guard lock(_mutex);
      taken.swap(_items);
    }
    return std::vector<T>(std::make_move_iterator(taken.begin()),
                          std::make_move_iterator(taken.end()));
  }
  /// Wakes every waiter; later waits return at once when the queue is empty.
  void Close() {
    {
      std::lock_guard lock(_mutex);
      _closed = true;
    }
    _ready.notify_all();
  }
  size_t Count() const {
    std::lock_guard lock(_mutex);
    return _items.size();
  }
  bool Empty() const { return Count() == 0; }
  void Clear() {
    std::lock_guard lock(_mutex);
    _items.clear();
  }

 private:
  mutable std::mutex _mutex;
  std::condition_variable _ready;
  std::deque<T> _items;
  /// Consumers inside `WaitPop`.
  size_t _waiting = 0;
  bool _closed = false;
};

/// An event that stays set until `Reset`; `Wait` returns at once while it is set.
class ManualResetEvent {
 public:
  explicit ManualResetEvent(bool initiallySet = false) : _set(initiallySet) {}

  void Set() {
    {
      std::lock_guard lock(_mutex);
      _set = true;
    }
    _changed.notify_all();
  }
  void Reset() {
    std::lock_guard lock(_mutex);
    _set = false;
  }
  bool IsSet() const {
    std::lock_guard lock(_mutex);
    return _set;
  }
  void Wait() {
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [this] { return _set; });
  }
  /// False when the time ran out first.
  template <class Rep, class Period>
  bool WaitFor(std::chrono::duration<Rep, Period> timeout) {
    std::unique_lock lock(_mutex);
    return _changed.wait_for(lock, timeout, [this] { return _set; });
  }

 private:
  mutable std::mutex _mutex;
  std::condition_variable _changed;
  bool _set;
};

}  // namespace velk
