/*
 * Builds a block tree at run time through CreateTree and AddBody, or links one from the stored
 * nodes through Deserialize; both keep the root in _mapBlockTree.
 */
#include "world/map/trees/map_block_quad_tree.h"

#include "core/logging/logger.h"
#include "world/map/trees/point_quad.h"

namespace {
using Pool = PointQuad::NodePool<MapBlockTree>;
}  // namespace

velk::Ref<MapPointTree> MapBlockTree::NewChild(const velk::Rect& bounds) {
  return Pool::GetQuadTree(bounds, this);
}

void MapBlockQuadTree::CreateTree(velk::Vector2 origin, velk::Vector2 size, int BodiesPerNode,
                                  int MaxSplits) {
  if (_mapBlockTree) _mapBlockTree->Clear();
  _mapBlockTree = velk::MakeRef<MapBlockTree>(velk::Rect(origin, size), BodiesPerNode, MaxSplits);
}

void MapBlockQuadTree::AddBody(velk::Vector2 position) {
  if (!_mapBlockTree) {
    Logger::LogError("MapBlockQuadTree.AddBody: no tree; CreateTree comes first");
    return;
  }
  auto body = velk::MakeRef<MapBlockTreeBody>();
  body->Position = position;
  _mapBlockTree->AddBody(std::move(body));
}

MapBlockTree* MapBlockQuadTree::Deserialize() {
  if (_mapBlockNodes.empty()) return _mapBlockTree.Get();
  // Replaces a root that CreateTree built; holding the new root in a Ref keeps the linked tree
  // alive after the return.
  _mapBlockTree = velk::Ref<MapBlockTree>(MapPointTree::Link(_mapBlockNodes));
  return _mapBlockTree.Get();
}
