// A walk over a copy of a character's buff table, for the walks whose hooks may add, replace or
// remove buffs, or kill the holder, while the walk goes on (the buff step, shields under damage).
// Walks nest only when a hook re-enters another walk on the main thread, so the copies come from
// one stack of lists that keep their memory: a steady frame allocates nothing.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/base/object.h"
#include "engine/base/ordered_map.h"

namespace Velk::ShootingGame {

class BaseBuffObj;

class BuffWalk {
 public:
  using Table = velk::OrderedMap<int32_t, velk::Ref<BaseBuffObj>>;
  using List = std::vector<velk::Ref<BaseBuffObj>>;

  /// Owning copies of the table's buffs, in its order.
  explicit BuffWalk(const Table& buffs);
  ~BuffWalk();
  BuffWalk(const BuffWalk&) = delete;
  BuffWalk& operator=(const BuffWalk&) = delete;

  List::const_iterator begin() const { return _held->begin(); }
  List::const_iterator end() const { return _held->end(); }

 private:
  List* _held;
};

}  // namespace Velk::ShootingGame
