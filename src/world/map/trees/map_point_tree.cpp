/*
 * Keeps bodies in the leaves of a point quad tree and answers circle queries; the tree work itself
 * is done by PointQuad::NodeOps. One form of the query fills the node's own result list, the other
 * the caller's. Subclasses supply new children through NewChild.
 */
#include "world/map/trees/map_point_tree.h"

#include <algorithm>

#include "engine/base/log.h"
#include "world/map/trees/point_quad.h"

namespace {
using Ops = PointQuad::NodeOps<MapPointTree>;
}  // namespace

MapPointTree::MapPointTree() = default;

MapPointTree::MapPointTree(const velk::Rect& bounds, int maxBodiesPerNode, int maxLevel)
    : Bounds(bounds), _maxBodiesPerNode(maxBodiesPerNode), _maxLevel(maxLevel) {
  // A negative maximum would become a huge size_t in the cast, so it is raised to 0.
  Bodies.reserve(size_t(std::max(maxBodiesPerNode, 0)));
}

MapPointTree::MapPointTree(const velk::Rect& bounds, MapPointTree* parent)
    : MapPointTree(
          bounds,
          parent ? parent->_maxBodiesPerNode : PointQuad::PoolSettings::_defaultMaxBodiesPerNode,
          parent ? parent->_maxLevel : PointQuad::PoolSettings::_defaultMaxLevel) {
  // _parent is weak because the parent owns its children; a strong link back would form a cycle
  // that is never freed.
  _parent = parent;
  _curLevel = parent ? parent->_curLevel + 1 : 0;
}

void MapPointTree::AddBody(velk::Ref<MapPointBody> body) {
  if (!body) return;
  Ops::AddBody(*this, std::move(body));
}

MapPointTree* MapPointTree::GetQuadrant(velk::Vector2 point) const {
  return Ops::ChildUnder(*this, point);
}

void MapPointTree::Split() { Ops::Split(*this); }

// Reserves on first use only. The same vector is handed out each time, so a caller that needs an
// earlier result must copy it.
MapPointTree::BodyRefs& MapPointTree::ResultList() {
  if (!_hasEntCache) {
    _entCache.reserve(PointQuad::kResultCapacity);
    _hasEntCache = true;
  }
  _entCache.clear();
  return _entCache;
}

const MapPointTree::BodyRefs& MapPointTree::GetBodies(velk::Vector2 point, float radius) {
  BodyRefs& out = ResultList();
  Ops::CollectCircle(*this, point, radius, out);
  return out;
}

void MapPointTree::GetBodies(velk::Vector2 point, float radius, BodyRefs& bods) {
  Ops::CollectCircle(*this, point, radius, bods);
}

bool MapPointTree::ContainsCircle(velk::Vector2 circleCenter, float radius) const {
  return PointQuad::ContainsCircle(Bounds, circleCenter, radius);
}

bool MapPointTree::ContainsRect(const velk::Rect& rect) const {
  return PointQuad::ContainsRect(Bounds, rect);
}

void MapPointTree::Clear() {
  for (auto& child : _children)
    child.Reset();
  // Swapping with a temporary gives the storage back, which clear() would not; ResultList then
  // reserves anew.
  BodyRefs().swap(Bodies);
  _hasBodyList = false;
  BodyRefs().swap(_entCache);
  _hasEntCache = false;
}

void MapPointTree::DrawGizmos() const { Ops::DrawGizmos(*this, GizmoColor()); }

MapPointTree* MapPointTree::LinkList(const std::vector<velk::Ref<MapPointTree>>& nodes) {
  return Ops::LinkFlatList(
      std::span<const velk::Ref<MapPointTree>>(nodes),
      [](const MapPointTree& node) { return node.ParentIdx; },
      [](const std::string& detail) {
        velk::LogError("Deserialize failed{}{}", detail.empty() ? "" : ": ", detail);
      });
}
