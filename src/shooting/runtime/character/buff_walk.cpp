#include "shooting/runtime/character/buff_walk.h"

#include <memory>

#include "shooting/skills/base_buff_obj.h"

namespace Velk::ShootingGame {

namespace {

/// The copies of the walks under way, innermost last; lists beyond the depth wait for reuse.
struct WalkStack {
  std::vector<std::unique_ptr<BuffWalk::List>> lists;
  size_t depth = 0;
};

WalkStack& Walks() {
  static WalkStack stack;
  return stack;
}

}  // namespace

BuffWalk::BuffWalk(const Table& buffs) {
  WalkStack& walks = Walks();
  if (walks.depth == walks.lists.size()) walks.lists.push_back(std::make_unique<List>());
  _held = walks.lists[walks.depth++].get();
  for (const auto& entry : buffs) {
    if (entry.value) _held->push_back(entry.value);
  }
}

BuffWalk::~BuffWalk() {
  // The copies hold the buffs alive only while the walk lasts.
  _held->clear();
  --Walks().depth;
}

}  // namespace Velk::ShootingGame
