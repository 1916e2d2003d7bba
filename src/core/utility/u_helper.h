// Walks over linked lists and dictionaries that tolerate the callback removing the element it was
// given. The pools walk their idle lists this way.
#pragma once

#include <functional>
#include <list>

#include "engine/base/error.h"

class UHelper {
 public:
  /// Calls `action` with each value, first to last. The next node is found before the call, so the
  /// action may erase the current one.
  template <class T, class Action>
  static void ForEach(std::list<T>& list, Action&& action) {
    for (auto it = list.begin(); it != list.end();) {
      auto next = std::next(it);
      action(*it);
      it = next;
    }
  }
  /// As `ForEach`, passing the node (an iterator), so the action can erase it from the list.
  template <class T, class Action>
  static void ForEachNode(std::list<T>& list, Action&& action) {
    for (auto it = list.begin(); it != list.end();) {
      auto next = std::next(it);
      action(it);
      it = next;
    }
  }
  /// Calls `action` with each value of a map in its order. The map must not change meanwhile: a
  /// change in count ends the walk with a `StateError`.
  template <class Map, class Action>
  static void ForEachValue(Map& map, Action&& action) {
    const size_t count = map.size();
    for (auto& [key, value] : map) {
      action(value);
      if (map.size() != count) throw velk::StateError("the dictionary changed in a walk");
    }
  }
};
