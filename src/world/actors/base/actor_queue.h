// A first-in, first-out list for the queues that every actor has and few actors use (the logic
// actor's state changes, the render actor's messages that wait for the model): it takes no memory
// until its first item, where a standard deque makes two blocks when it is made. Once emptied it
// keeps its storage for the next items, so an actor that uses it again allocates nothing.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

template <class T>
class ActorQueue {
 public:
  bool empty() const { return _head == _items.size(); }
  size_t size() const { return _items.size() - _head; }

  void push_back(T item) { _items.push_back(std::move(item)); }

  /// Takes the oldest item out. The queue must not be empty.
  T pop_front() {
    T item = std::move(_items[_head]);
    ++_head;
    if (_head == _items.size()) {
      clear();
    } else if (_head >= kCompactAfter && _head * 2 >= _items.size()) {
      // A queue that is fed as fast as it is drained would otherwise only grow.
      _items.erase(_items.begin(), _items.begin() + std::ptrdiff_t(_head));
      _head = 0;
    }
    return item;
  }

  void clear() {
    _items.clear();
    _head = 0;
  }

 private:
  static constexpr size_t kCompactAfter = 16;

  std::vector<T> _items;
  /// Where the oldest item stands in `_items`.
  size_t _head = 0;
};
