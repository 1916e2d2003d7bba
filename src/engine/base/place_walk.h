// The walk of a container that keeps its entries in places, some of them empty (the engine's
// ordered maps and the pools' slot maps): it visits the taken places in order and skips the
// empty ones, and any position past the last place is the end, also after the container shrank,
// so that removing or adding during a walk is safe. A container gives `PlaceCount()`,
// `PlaceTaken(i)` and `PlaceAt(i)` (const and not), and befriends the walk.
#pragma once

#include <cstddef>

namespace velk::detail {

template <class Map, class E>
class PlaceWalk {
 public:
  using value_type = E;
  using difference_type = std::ptrdiff_t;

  PlaceWalk() = default;
  PlaceWalk(Map* map, size_t index) : _map(map), _index(index) { Skip(); }

  E& operator*() const { return _map->PlaceAt(_index); }
  E* operator->() const { return &**this; }
  PlaceWalk& operator++() {
    ++_index;
    Skip();
    return *this;
  }
  PlaceWalk operator++(int) {
    PlaceWalk old = *this;
    ++*this;
    return old;
  }
  friend bool operator==(const PlaceWalk& a, const PlaceWalk& b) {
    return a.AtEnd() == b.AtEnd() && (a.AtEnd() || a._index == b._index);
  }

 private:
  bool AtEnd() const { return !_map || _index >= _map->PlaceCount(); }
  void Skip() {
    while (!AtEnd() && !_map->PlaceTaken(_index))
      ++_index;
  }
  Map* _map = nullptr;
  size_t _index = 0;
};

}  // namespace velk::detail
