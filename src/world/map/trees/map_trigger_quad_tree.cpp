/*
 * Wraps the root of a point quad tree of trigger bodies. CreateTree builds the root empty or
 * Deserialize links it from stored nodes, and AddBody and GetBodies then forward to it. The
 * node-level query that honours the ignore mark gathers the bodies first and filters them
 * afterwards.
 */
#include "world/map/trees/map_trigger_quad_tree.h"

#include <algorithm>

#include "core/logging/logger.h"
#include "world/map/trees/point_quad.h"

namespace {
using Pool = PointQuad::NodePool<MapTTree>;
}  // namespace

const MapPointTree::BodyRefs& MapTTree::GetBodiesAndGuids(velk::Vector2 point, float radius,
                                                          BodyRefs& bodies) {
  BodyRefs& out = ResultList();
  CollectBodiesAndGuids(point, radius, out);
  bodies = out;
  return out;
}

void MapTTree::CollectBodiesAndGuids(velk::Vector2 point, float radius, BodyRefs& bodies) {
  BodyRefs all;
  GetBodies(point, radius, all);
  for (auto& body : all) {
    if (!body->GetQuadTreeIgnore()) bodies.push_back(std::move(body));
  }
}

void MapTTree::ClearTreeData() {
  Clear();
  // A negative maximum is raised to 0 first, since -1 cast to size_t would ask for an enormous
  // capacity.
  Bodies.reserve(size_t(std::max(MaxBodiesPerNode(), 0)));
  _hasBodyList = true;
}

// A leaf whose list exists but holds no bodies does not count as empty here.
bool MapTTree::IsEmpty() const { return !ChildA() && !_hasBodyList; }

velk::Ref<MapPointTree> MapTTree::NewChild(const velk::Rect& bounds) {
  return Pool::GetQuadTree(bounds, this);
}

MapTTree* MapTriggerQuadTree::CreateTree(velk::Vector2 origin, velk::Vector2 size,
                                         int BodiesPerNode, int MaxSplits) {
  if (_mapTTree) _mapTTree->Clear();
  _mapTTree = velk::MakeRef<MapTTree>(velk::Rect(origin, size), BodiesPerNode, MaxSplits);
  return _mapTTree.Get();
}

void MapTriggerQuadTree::AddBody(velk::Vector2 position) {
  if (!_mapTTree) {
    Logger::LogError("MapTriggerQuadTree.AddBody: no tree; CreateTree or Deserialize comes first");
    return;
  }
  auto body = velk::MakeRef<MapTriggerBody>();
  body->Position = position;
  _mapTTree->AddBody(std::move(body));
}

const MapPointTree::BodyRefs* MapTriggerQuadTree::GetBodies(velk::Vector2 point, float radius) {
  if (!_mapTTree) return nullptr;
  return &_mapTTree->GetBodies(point, radius);
}

void MapTriggerQuadTree::Clear() {
  _mapTTree.Reset();
  _mapTriggerNodes.clear();
}

MapTTree* MapTriggerQuadTree::Deserialize() {
  // A second call finds the list consumed and keeps the current root instead of replacing it.
  if (_mapTriggerNodes.empty()) return _mapTTree.Get();
  // The root is held by _mapTTree before the list gives up its references.
  _mapTTree = velk::Ref<MapTTree>(MapPointTree::Link(_mapTriggerNodes));
  _mapTriggerNodes.clear();
  return _mapTTree.Get();
}
