// A list whose copies share one array until one of them is written: content that every copy of a
// model holds alike (a baked model's clips, in each of thousands of bodies) is kept once, while a
// script or content that writes one copy's list still changes that copy alone. Reading never
// copies; `Edit`, `resize`, `clear` and assignment give the list an array of its own first.
// Described to scripts, serialisation and cloning as a list of its elements. A list is four bytes:
// the number of its array among all arrays of lists of its type. Main thread only, as the objects
// that hold such lists.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/reflect/type_desc.h"

namespace velk {

template <class T>
class SharedListIndex;
template <class T, class Hash, class Equal>
class SharedListPool;

template <class T>
class SharedList {
 public:
  SharedList() = default;
  /// Takes the items as the list's own array.
  SharedList(std::vector<T> items) { Assign(std::move(items)); }
  SharedList(const SharedList& other) : _number(other._number) {
    if (Array* array = Held()) ++array->holders;
  }
  SharedList(SharedList&& other) noexcept : _number(std::exchange(other._number, 0)) {}
  SharedList& operator=(const SharedList& other) {
    if (Array* array = other.Held()) ++array->holders;
    LetGo();
    _number = other._number;
    return *this;
  }
  SharedList& operator=(SharedList&& other) noexcept {
    if (this != &other) {
      LetGo();
      _number = std::exchange(other._number, 0);
    }
    return *this;
  }
  SharedList& operator=(std::vector<T> items) {
    Assign(std::move(items));
    return *this;
  }
  ~SharedList() { LetGo(); }

  size_t size() const {
    const Array* array = Held();
    return array ? array->items.size() : 0;
  }
  bool empty() const { return size() == 0; }
  const T& operator[](size_t index) const { return Held()->items[index]; }
  const T* begin() const {
    const Array* array = Held();
    return array ? array->items.data() : nullptr;
  }
  const T* end() const { return begin() + size(); }
  /// The items, read only.
  const std::vector<T>& Items() const {
    const Array* array = Held();
    return array ? array->items : Empty();
  }
  operator const std::vector<T>&() const { return Items(); }

  /// The items to write: the list's own array, copied first when another list shares it.
  std::vector<T>& Edit() {
    Array* array = Held();
    if (!array) {
      Hold(new Array());
    } else if (array->holders > 1) {
      auto* own = new Array{array->items};
      --array->holders;
      Hold(own);
    } else if (array->index) {
      // Its items are about to change: a pool must no longer hand it out for the old ones.
      array->index->Unlist(*array);
    }
    return Held()->items;
  }
  void resize(size_t count) {
    if (count != size()) Edit().resize(count);
  }
  void clear() { LetGo(); }

  /// Both lists read the same array.
  bool SharesWith(const SharedList& other) const { return _number && _number == other._number; }

 private:
  template <class>
  friend class SharedListIndex;
  template <class, class, class>
  friend class SharedListPool;

  /// The items and the number of lists that read them, counted in place; a pool that lists the
  /// array is told when it goes or changes.
  struct Array {
    std::vector<T> items;
    uint32_t holders = 1;
    /// Its place among the arrays (`Arrays`), from 1.
    uint32_t number = 0;
    SharedListIndex<T>* index = nullptr;
    size_t hash = 0;
  };

  /// Every array of lists of `T`, by number. A free place holds the number of the next free one
  /// (shifted, with the low bit set, which no array's address has), so that places are used
  /// again. Plain statics that are never torn down: a list may go after every other static.
  class Arrays {
   public:
    static Array* At(uint32_t number) { return reinterpret_cast<Array*>(_places[number - 1]); }

    static uint32_t Add(Array* array) {
      uint32_t number = _firstFree;
      if (number != 0) {
        _firstFree = static_cast<uint32_t>(_places[number - 1] >> 1);
      } else {
        if (_used == _capacity) Grow();
        number = ++_used;
      }
      _places[number - 1] = reinterpret_cast<uintptr_t>(array);
      return number;
    }

    static void Remove(uint32_t number) {
      _places[number - 1] = (static_cast<uintptr_t>(_firstFree) << 1) | 1u;
      _firstFree = number;
    }

   private:
    static void Grow() {
      const uint32_t capacity = _capacity == 0 ? kFirstCapacity : _capacity * 2;
      auto* places = new uintptr_t[capacity];
      std::copy(_places, _places + _used, places);
      delete[] _places;
      _places = places;
      _capacity = capacity;
    }

    static constexpr uint32_t kFirstCapacity = 64;
    static inline uintptr_t* _places = nullptr;
    static inline uint32_t _used = 0;
    static inline uint32_t _capacity = 0;
    static inline uint32_t _firstFree = 0;
  };

  static const std::vector<T>& Empty() {
    static const std::vector<T> empty;
    return empty;
  }
  Array* Held() const { return _number ? Arrays::At(_number) : nullptr; }
  /// Takes `array`, new or another list's, in place of what the list read.
  void Hold(Array* array) {
    if (array->number == 0) array->number = Arrays::Add(array);
    _number = array->number;
  }
  void Assign(std::vector<T> items) {
    LetGo();
    if (!items.empty()) Hold(new Array{std::move(items)});
  }
  void LetGo() {
    Array* array = Held();
    _number = 0;
    if (!array || --array->holders > 0) return;
    if (array->index) array->index->Unlist(*array);
    Arrays::Remove(array->number);
    delete array;
  }

  uint32_t _number = 0;
};

/// What a pool of shared lists answers to the arrays it lists.
template <class T>
class SharedListIndex {
 public:
  using Array = typename SharedList<T>::Array;

  /// The array goes, or its items are about to change.
  virtual void Unlist(Array& array) = 0;

 protected:
  ~SharedListIndex() = default;
};

/// Lists that were made apart but hold the same items (the copies of a model, each read from the
/// model's description) share one array through a pool: `Share` gives a list the array of an
/// earlier list with equal items while any list still holds that array. The pool keeps no array
/// alive itself: an array leaves it when its last list lets go or writes it. `Hash` and `Equal`
/// take two items.
template <class T, class Hash, class Equal>
class SharedListPool final : public SharedListIndex<T> {
 public:
  using Array = typename SharedList<T>::Array;

  SharedListPool() = default;
  SharedListPool(const SharedListPool&) = delete;
  SharedListPool& operator=(const SharedListPool&) = delete;
  ~SharedListPool() {
    for (auto& [hash, alike] : _byHash) {
      for (Array* array : alike)
        array->index = nullptr;
    }
  }

  void Share(SharedList<T>& list) {
    Array* own = list.Held();
    if (!own || own->items.empty() || own->index == this) return;
    size_t hash = own->items.size();
    for (const T& item : own->items)
      hash = hash * 31 + Hash()(item);
    if (auto found = _byHash.find(hash); found != _byHash.end()) {
      for (Array* held : found->second) {
        if (std::equal(held->items.begin(), held->items.end(), own->items.begin(), own->items.end(),
                       Equal())) {
          ++held->holders;
          list.LetGo();
          list.Hold(held);
          return;
        }
      }
    }
    // An array lists in one pool at a time.
    if (own->index) return;
    own->index = this;
    own->hash = hash;
    _byHash[hash].push_back(own);
  }

  /// Arrays listed, for checks.
  size_t ListedCount() const {
    size_t count = 0;
    for (const auto& [hash, alike] : _byHash)
      count += alike.size();
    return count;
  }

 private:
  void Unlist(Array& array) override {
    array.index = nullptr;
    auto found = _byHash.find(array.hash);
    if (found == _byHash.end()) return;
    std::erase(found->second, &array);
    if (found->second.empty()) _byHash.erase(found);
  }

  std::unordered_map<size_t, std::vector<Array*>> _byHash;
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
