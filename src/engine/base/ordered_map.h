// Hash maps and sets that walk in a fixed, reproducible order: insertion order, except that a freed
// slot is taken by the next insertion (so "the first N" of a map is the same on every run and every
// platform). Changing the container while walking it is safe: the walk skips removed entries and
// may or may not meet entries added behind its position, but never breaks. A map keeps the nodes of
// removed keys for later insertions, so that one whose size goes up and down allocates nothing
// once it has been as large as it gets.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/place_walk.h"

namespace velk {

template <class K, class V, class Hash = std::hash<K>, class Eq = std::equal_to<K>>
class OrderedMap {
 public:
  struct Entry {
    K key;
    V value;
  };

 private:
  struct Slot {
    std::optional<Entry> entry;
    int32_t nextFree = -1;
  };

  template <class, class>
  friend class detail::PlaceWalk;
  size_t PlaceCount() const { return _slots.size(); }
  bool PlaceTaken(size_t i) const { return _slots[i].entry.has_value(); }
  Entry& PlaceAt(size_t i) { return *_slots[i].entry; }
  const Entry& PlaceAt(size_t i) const { return *_slots[i].entry; }

 public:
  using iterator = detail::PlaceWalk<OrderedMap, Entry>;
  using const_iterator = detail::PlaceWalk<const OrderedMap, const Entry>;

  OrderedMap() = default;
  /// A copy of the entries; the kept nodes stay with their map.
  OrderedMap(const OrderedMap& other)
      : _slots(other._slots), _index(other._index), _freeHead(other._freeHead) {}
  OrderedMap& operator=(const OrderedMap& other) {
    if (this != &other) {
      _slots = other._slots;
      _index = other._index;
      _freeHead = other._freeHead;
    }
    return *this;
  }
  OrderedMap(OrderedMap&&) = default;
  OrderedMap& operator=(OrderedMap&&) = default;

  size_t Count() const { return _index.size(); }
  bool Empty() const { return _index.empty(); }

  /// Adds a new key; throws `ArgumentError` when the key is already present.
  V& Add(K key, V value) {
    if (Contains(key)) throw ArgumentError("an item with the same key has already been added");
    return Insert(std::move(key), std::move(value));
  }
  /// Adds a new key; false (and no change) when it is already present.
  bool TryAdd(K key, V value) {
    if (Contains(key)) return false;
    Insert(std::move(key), std::move(value));
    return true;
  }
  /// Adds or replaces; a replaced value keeps its place.
  V& Set(K key, V value) {
    if (V* found = Find(key)) {
      *found = std::move(value);
      return *found;
    }
    return Insert(std::move(key), std::move(value));
  }
  /// The value of `key`, added with a default value when missing. The reference lasts until the
  /// next insertion.
  V& operator[](const K& key) {
    if (V* found = Find(key)) return *found;
    return Insert(key, V{});
  }
  /// The value of `key`; throws `KeyError` when missing.
  V& At(const K& key) {
    if (V* found = Find(key)) return *found;
    throw KeyError("the key is not in the map");
  }
  const V& At(const K& key) const { return const_cast<OrderedMap*>(this)->At(key); }
  /// The value of `key`, or null.
  V* Find(const K& key) {
    auto it = _index.find(key);
    return it == _index.end() ? nullptr : &_slots[size_t(it->second)].entry->value;
  }
  const V* Find(const K& key) const { return const_cast<OrderedMap*>(this)->Find(key); }
  bool Contains(const K& key) const { return _index.count(key) != 0; }

  bool Remove(const K& key) {
    auto it = _index.find(key);
    if (it == _index.end()) return false;
    const int32_t slot = it->second;
    if constexpr (kKeepsNodes) {
      _spareNodes.push_back(_index.extract(it));
    } else {
      _index.erase(it);
    }
    _slots[size_t(slot)].entry.reset();
    _slots[size_t(slot)].nextFree = _freeHead;
    _freeHead = slot;
    return true;
  }
  /// Removes every entry for which `predicate(key, value)` holds; returns how many.
  template <class P>
  size_t RemoveIf(P&& predicate) {
    std::vector<K> doomed;
    for (const Entry& e : *this) {
      if (predicate(e.key, e.value)) doomed.push_back(e.key);
    }
    for (const K& key : doomed)
      Remove(key);
    return doomed.size();
  }
  void Clear() {
    _slots.clear();
    if constexpr (kKeepsNodes) {
      while (!_index.empty())
        _spareNodes.push_back(_index.extract(_index.begin()));
    } else {
      _index.clear();
    }
    _freeHead = -1;
  }

  std::vector<K> Keys() const {
    std::vector<K> keys;
    keys.reserve(Count());
    for (const Entry& e : *this)
      keys.push_back(e.key);
    return keys;
  }
  std::vector<V> Values() const {
    std::vector<V> values;
    values.reserve(Count());
    for (const Entry& e : *this)
      values.push_back(e.value);
    return values;
  }

  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(); }

 private:
  V& Insert(K key, V value) {
    int32_t slot = _freeHead;
    if (slot >= 0) {
      _freeHead = _slots[size_t(slot)].nextFree;
      _slots[size_t(slot)].nextFree = -1;
    } else {
      slot = int32_t(_slots.size());
      _slots.emplace_back();
    }
    if constexpr (kKeepsNodes) {
      if (!_spareNodes.empty()) {
        typename Index::node_type node = std::move(_spareNodes.back());
        _spareNodes.pop_back();
        node.key() = key;
        node.mapped() = slot;
        _index.insert(std::move(node));
      } else {
        _index.emplace(key, slot);
      }
    } else {
      _index.emplace(key, slot);
    }
    _slots[size_t(slot)].entry.emplace(Entry{std::move(key), std::move(value)});
    return _slots[size_t(slot)].entry->value;
  }

  using Index = std::unordered_map<K, int32_t, Hash, Eq>;
  /// Keys that own nothing but memory are kept in their nodes; others (references, callbacks) are
  /// let go with their entry.
  static constexpr bool kKeepsNodes =
      std::is_trivially_copyable_v<K> || std::is_same_v<K, std::string>;

  std::vector<Slot> _slots;
  Index _index;
  int32_t _freeHead = -1;
  /// Nodes of removed keys, taken again by later insertions.
  std::vector<typename Index::node_type> _spareNodes;
};

/// The set form of `OrderedMap`, with the same order and the same safety during walks.
template <class T, class Hash = std::hash<T>, class Eq = std::equal_to<T>>
class OrderedSet {
  struct Nothing {};
  using Map = OrderedMap<T, Nothing, Hash, Eq>;

  template <class It>
  class Iter {
   public:
    using value_type = const T;
    using difference_type = std::ptrdiff_t;
    Iter() = default;
    explicit Iter(It it) : _it(it) {}
    const T& operator*() const { return _it->key; }
    const T* operator->() const { return &_it->key; }
    Iter& operator++() {
      ++_it;
      return *this;
    }
    Iter operator++(int) {
      Iter old = *this;
      ++_it;
      return old;
    }
    friend bool operator==(const Iter& a, const Iter& b) { return a._it == b._it; }

   private:
    It _it;
  };

 public:
  using const_iterator = Iter<typename Map::const_iterator>;
  using iterator = const_iterator;

  size_t Count() const { return _map.Count(); }
  bool Empty() const { return _map.Empty(); }
  /// False when the item was already present.
  bool Add(T item) { return _map.TryAdd(std::move(item), Nothing{}); }
  bool Remove(const T& item) { return _map.Remove(item); }
  bool Contains(const T& item) const { return _map.Contains(item); }
  void Clear() { _map.Clear(); }
  template <class P>
  size_t RemoveIf(P&& predicate) {
    return _map.RemoveIf([&](const T& item, const Nothing&) { return predicate(item); });
  }
  /// The first item in walking order, or empty.
  std::optional<T> First() const {
    for (const T& item : *this)
      return item;
    return std::nullopt;
  }
  std::vector<T> Items() const { return _map.Keys(); }

  const_iterator begin() const { return const_iterator(_map.begin()); }
  const_iterator end() const { return const_iterator(_map.end()); }

 private:
  Map _map;
};

}  // namespace velk
