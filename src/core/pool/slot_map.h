// A map from small keys (ids, uids) to values, for tables that keep an entry for every one of
// thousands of objects: a pool's handed-out elements, a role's bodies. It walks in the order of the
// engine's ordered maps (insertion order, except that a freed place is taken by the next
// insertion), so code that takes "the first N" behaves the same with either, and changing it during
// a walk is safe in the same way. An entry costs its place (key and value), a bit, and one or two
// words of index; a hash map's node and bucket cost more than the entry. Main thread only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/base/place_walk.h"

namespace velk {

template <class K, class V>
class SlotMap {
  static_assert(sizeof(K) <= sizeof(uint64_t), "keys are integers");

 public:
  struct Entry {
    K key;
    V value;
  };

 private:
  template <class, class>
  friend class detail::PlaceWalk;
  size_t PlaceCount() const { return _places.size(); }
  bool PlaceTaken(size_t i) const { return Taken(i); }
  Entry& PlaceAt(size_t i) { return _places[i]; }
  const Entry& PlaceAt(size_t i) const { return _places[i]; }

 public:
  using iterator = detail::PlaceWalk<SlotMap, Entry>;
  using const_iterator = detail::PlaceWalk<const SlotMap, const Entry>;

  SlotMap() = default;
  SlotMap(const SlotMap&) = default;
  SlotMap& operator=(const SlotMap&) = default;
  /// The moved-from map is left empty.
  SlotMap(SlotMap&& other) noexcept { *this = std::move(other); }
  SlotMap& operator=(SlotMap&& other) noexcept {
    if (this == &other) return *this;
    _places = std::move(other._places);
    _taken = std::move(other._taken);
    _index = std::move(other._index);
    _freeHead = std::exchange(other._freeHead, -1);
    _count = std::exchange(other._count, 0);
    other._places.clear();
    other._taken.clear();
    other._index.clear();
    return *this;
  }

  size_t Count() const { return _count; }
  bool Empty() const { return _count == 0; }
  bool Contains(K key) const { return Find(key) != nullptr; }

  V* Find(K key) {
    if (_count == 0) return nullptr;
    const int32_t place = _index[Cell(key)] - 1;
    return place < 0 ? nullptr : &_places[size_t(place)].value;
  }
  const V* Find(K key) const { return const_cast<SlotMap*>(this)->Find(key); }

  /// Adds or replaces; a replaced value keeps its place.
  V& Set(K key, V value) {
    if (V* found = Find(key)) {
      *found = std::move(value);
      return *found;
    }
    return Insert(key, std::move(value));
  }
  /// Adds a new key; false (and no change) when it is already present.
  bool TryAdd(K key, V value) {
    if (Contains(key)) return false;
    Insert(key, std::move(value));
    return true;
  }

  bool Remove(K key) {
    if (_count == 0) return false;
    const size_t mask = _index.size() - 1;
    size_t cell = Cell(key);
    const int32_t place = _index[cell] - 1;
    if (place < 0) return false;
    // Linear probing without markers: each later cell of the run that would no longer be found
    // from its home cell moves back into the freed one.
    size_t next = cell;
    for (;;) {
      _index[cell] = 0;
      for (;;) {
        next = (next + 1) & mask;
        if (_index[next] == 0) break;
        const size_t home = Home(_places[size_t(_index[next] - 1)].key);
        const bool reachable =
            cell <= next ? (cell < home && home <= next) : (cell < home || home <= next);
        if (!reachable) break;
      }
      if (_index[next] == 0) break;
      _index[cell] = _index[next];
      cell = next;
    }
    // A free place keeps the next free one in its key.
    _places[size_t(place)] = Entry{K(_freeHead), V{}};
    MarkTaken(size_t(place), false);
    _freeHead = place;
    --_count;
    return true;
  }

  /// Removes every entry for which `predicate(key, value)` holds; returns how many.
  template <class P>
  size_t RemoveIf(P&& predicate) {
    size_t removed = 0;
    for (size_t i = 0; i < _places.size(); ++i) {
      if (!Taken(i) || !predicate(_places[i].key, _places[i].value)) continue;
      Remove(_places[i].key);
      ++removed;
    }
    return removed;
  }

  /// Empties the map; its memory is kept for the next entries.
  void Clear() {
    _places.clear();
    _taken.clear();
    std::fill(_index.begin(), _index.end(), 0);
    _freeHead = -1;
    _count = 0;
  }

  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(); }

 private:
  static constexpr size_t kFirstCells = 8;
  static constexpr size_t kBitsPerWord = 64;

  bool Taken(size_t place) const {
    return (_taken[place / kBitsPerWord] >> (place % kBitsPerWord)) & 1u;
  }
  void MarkTaken(size_t place, bool taken) {
    const uint64_t bit = uint64_t(1) << (place % kBitsPerWord);
    uint64_t& word = _taken[place / kBitsPerWord];
    word = taken ? (word | bit) : (word & ~bit);
  }

  size_t Home(K key) const {
    // Fibonacci hashing spreads keys that are handed out one after another.
    const uint64_t mixed = uint64_t(key) * 0x9E3779B97F4A7C15ull;
    return size_t(mixed >> 32) & (_index.size() - 1);
  }
  /// The index cell where `key` is, or where it would go.
  size_t Cell(K key) const {
    const size_t mask = _index.size() - 1;
    size_t cell = Home(key);
    while (_index[cell] != 0 && _places[size_t(_index[cell] - 1)].key != key)
      cell = (cell + 1) & mask;
    return cell;
  }
  void Grow() {
    _index.assign(std::max(_index.size() * 2, kFirstCells), 0);
    for (size_t i = 0; i < _places.size(); ++i) {
      if (Taken(i)) _index[Cell(_places[i].key)] = int32_t(i + 1);
    }
  }
  V& Insert(K key, V value) {
    // At most half the cells are taken, so that a lookup probes one or two.
    if ((_count + 1) * 2 > _index.size()) Grow();
    int32_t place = _freeHead;
    if (place >= 0) {
      _freeHead = int32_t(_places[size_t(place)].key);
    } else {
      place = int32_t(_places.size());
      _places.emplace_back();
      if (_taken.size() * kBitsPerWord < _places.size()) _taken.push_back(0);
    }
    _places[size_t(place)] = Entry{key, std::move(value)};
    MarkTaken(size_t(place), true);
    _index[Cell(key)] = place + 1;
    ++_count;
    return _places[size_t(place)].value;
  }

  std::vector<Entry> _places;
  /// One bit a place, set while it holds an entry.
  std::vector<uint64_t> _taken;
  /// A cell holds a place's index + 1, or 0 when empty; its size is a power of two.
  std::vector<int32_t> _index;
  int32_t _freeHead = -1;
  size_t _count = 0;
};

}  // namespace velk
