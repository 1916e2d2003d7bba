// The frame step of the animation layer: once installed, every frame after `Update` advances each
// enabled clip player and state animator by the frame's step, each in its own guard.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/base/object.h"

namespace velk::detail {

void InstallAnimationFrame();

/// Components that the frame steps, in the order they were enabled.
template <class T>
class ActiveList {
 public:
  void Add(T* item) {
    Compact();
    _items.emplace_back(item);
  }
  void Remove(T* item) {
    for (Weak<T>& entry : _items) {
      if (entry.Get() == item) entry = Weak<T>();
    }
  }
  std::vector<T*> Live() {
    Compact();
    std::vector<T*> out;
    out.reserve(_items.size());
    for (const Weak<T>& entry : _items)
      out.push_back(entry.Get());
    return out;
  }

 private:
  void Compact() {
    std::erase_if(_items, [](const Weak<T>& entry) { return !entry.Get(); });
  }
  std::vector<Weak<T>> _items;
};

}  // namespace velk::detail
