// A list whose copies share one array until one of them is written: content that every copy of a
// model holds alike (a baked model's clips, in each of thousands of bodies) is kept once, while a
// script or content that writes one copy's list still changes that copy alone. Reading never
// copies; `Edit`, `resize`, `clear` and assignment give the list an array of its own first.
// Described to scripts, serialisation and cloning as a list of its elements. Main thread only,
// as the objects that hold such lists.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/reflect/type_desc.h"

namespace velk {

template <class T, class Hash, class Equal>
class SharedListPool;

template <class T>
class SharedList {
 public:
  SharedList() = default;
  /// Takes the items as the list's own array.
  SharedList(std::vector<T> items) { Assign(std::move(items)); }
  SharedList& operator=(std::vector<T> items) {
    Assign(std::move(items));
    return *this;
  }

  size_t size() const { return _items ? _items->size() : 0; }
  bool empty() const { return size() == 0; }
  const T& operator[](size_t index) const { return (*_items)[index]; }
  const T* begin() const { return _items ? _items->data() : nullptr; }
  const T* end() const { return begin() + size(); }
  /// The items, read only.
  const std::vector<T>& Items() const { return _items ? *_items : Empty(); }
  operator const std::vector<T>&() const { return Items(); }

  /// The items to write: the list's own array, copied first when another list shares it.
  std::vector<T>& Edit() {
    if (!_items) {
      _items = std::make_shared<std::vector<T>>();
    } else if (_items.use_count() > 1) {
      _items = std::make_shared<std::vector<T>>(*_items);
    }
    return *_items;
  }
  void resize(size_t count) {
    if (count != size()) Edit().resize(count);
  }
  void clear() { _items.reset(); }

  /// Both lists read the same array.
  bool SharesWith(const SharedList& other) const { return _items && _items == other._items; }

 private:
  static const std::vector<T>& Empty() {
    static const std::vector<T> empty;
    return empty;
  }
  void Assign(std::vector<T> items) {
    if (items.empty()) {
      _items.reset();
    } else {
      _items = std::make_shared<std::vector<T>>(std::move(items));
    }
  }

  template <class, class, class>
  friend class SharedListPool;

  std::shared_ptr<std::vector<T>> _items;
};

/// Lists that were made apart but hold the same items (the copies of a model, each read from the
/// model's description) share one array through a pool: `Share` gives a list the array of an
/// earlier list with equal items while any list still holds that array. The pool keeps no array
/// alive itself. `Hash` and `Equal` take two items.
template <class T, class Hash, class Equal>
class SharedListPool {
 public:
  void Share(SharedList<T>& list) {
    if (!list._items || list._items->empty()) return;
    size_t hash = list._items->size();
    for (const T& item : *list._items)
      hash = hash * 31 + Hash()(item);
    std::vector<std::weak_ptr<std::vector<T>>>& alike = _byHash[hash];
    std::erase_if(alike, [](const std::weak_ptr<std::vector<T>>& held) { return held.expired(); });
    for (const std::weak_ptr<std::vector<T>>& held : alike) {
      std::shared_ptr<std::vector<T>> items = held.lock();
      if (items == list._items) return;
      if (std::equal(items->begin(), items->end(), list._items->begin(), list._items->end(),
                     Equal())) {
        list._items = std::move(items);
        return;
      }
    }
    alike.push_back(list._items);
  }

 private:
  std::unordered_map<size_t, std::vector<std::weak_ptr<std::vector<T>>>> _byHash;
};

namespace reflect {

/// A shared list seen as a list: copies share, and the address of an element is that of the
/// list's own array (so a caller may write through it, as readers and writers alike take it).
template <class L>
inline constexpr TypeOps kSharedListOps{
    .construct = [](void* at) { ::new (at) L(); },
    .destroy = [](void* at) { static_cast<L*>(at)->~L(); },
    .copy = [](void* to, const void* from) { *static_cast<L*>(to) = *static_cast<const L*>(from); },
    .size = [](const void* at) -> size_t { return static_cast<const L*>(at)->size(); },
    .clear = [](void* at) { static_cast<L*>(at)->clear(); },
    .element = [](void* at, size_t index) -> void* {
      return static_cast<void*>(&static_cast<L*>(at)->Edit()[index]);
    },
    .resize = [](void* at, size_t count) { static_cast<L*>(at)->resize(count); },
};

}  // namespace reflect
}  // namespace velk
