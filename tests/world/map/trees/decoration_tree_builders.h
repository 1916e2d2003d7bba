// Hand-made decoration trees for tests: bodies at block-local positions and stored nodes.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "world/map/trees/map_quad_tree.h"

namespace decoration_test {

inline velk::Ref<MapSTreeBody> Body(float x, float z, uint32_t guid) {
  auto body = velk::MakeRef<MapSTreeBody>();
  body->AData.Position = {x, 0, z};
  body->GUIDHash = guid;
  return body;
}

inline velk::Ref<MapSTree> Node(int parent, velk::Rect bounds, std::vector<int32_t> bodies = {}) {
  auto node = velk::MakeRef<MapSTree>();
  node->ParentIdx = parent;
  node->SetBounds(bounds);
  node->Bodies = std::move(bodies);
  return node;
}

}  // namespace decoration_test
