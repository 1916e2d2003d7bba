/*
 * Keeps bodies by position in a tree of rectangles and answers circle and rectangle queries from
 * it. Adding, splitting, descending and collecting are done by the shared `PointQuad` templates,
 * which reach this class's private members as friends, while `NewChild` takes its nodes from the
 * pool. The queries that return a const list share one result list per node, so a caller must
 * finish with one answer before it asks the same node again.
 */
#include "world/map/trees/quad_tree.h"

#include "world/map/trees/point_quad.h"

namespace {
using Ops = PointQuad::NodeOps<QuadTree>;
using Pool = PointQuad::NodePool<QuadTree>;
}  // namespace

QuadTree::QuadTree(const velk::Rect& bounds, int maxBodiesPerNode, int maxLevel)
    : _bounds(bounds), _maxBodiesPerNode(maxBodiesPerNode), _maxLevel(maxLevel) {
  // A negative limit is raised to 0 first, since a direct cast to size_t would turn it into a huge
  // reservation.
  _bodies.reserve(size_t(std::max(maxBodiesPerNode, 0)));
}

QuadTree::QuadTree(const velk::Rect& bounds, QuadTree* parent)
    : QuadTree(
          bounds,
          parent ? parent->_maxBodiesPerNode : PointQuad::PoolSettings::_defaultMaxBodiesPerNode,
          parent ? parent->_maxLevel : PointQuad::PoolSettings::_defaultMaxLevel) {
  _parent = parent;
  _curLevel = parent ? parent->_curLevel + 1 : 0;
}

void QuadTree::AddBody(velk::Ref<IQuadTreeBody> body) {
  // Reading a position dereferences the body, so a null one is dropped here.
  if (!body) return;
  Ops::AddBody(*this, std::move(body));
}

QuadTree* QuadTree::GetQuadrant(velk::Vector2 point) const { return Ops::ChildUnder(*this, point); }

void QuadTree::Split() { Ops::Split(*this); }

velk::Ref<QuadTree> QuadTree::NewChild(const velk::Rect& bounds) {
  return Pool::GetQuadTree(bounds, this);
}

QuadTree::BodyRefs& QuadTree::ResultList() {
  if (!_hasEntCache) {
    _entCache.reserve(PointQuad::kResultCapacity);
    _hasEntCache = true;
  }
  // Emptying keeps the capacity, so the reservation above is needed once per node.
  _entCache.clear();
  return _entCache;
}

const QuadTree::BodyRefs& QuadTree::GetBodies(velk::Vector3 point, float radius) {
  // The height is y, so (10, 50, 20) asks the plane at (10, 20).
  return GetBodies(velk::Vector2(point.x, point.z), radius);
}

const QuadTree::BodyRefs& QuadTree::GetBodies(velk::Vector2 point, float radius) {
  BodyRefs& out = ResultList();
  Ops::CollectCircle(*this, point, radius, out);
  return out;
}

QuadTree::BodyRefs& QuadTree::GetBodies(velk::Vector2 point, float radius, BodyRefs& bodies) {
  Ops::CollectCircle(*this, point, radius, bodies);
  return bodies;
}

const QuadTree::BodyRefs& QuadTree::GetBodies(const velk::Rect& rect) {
  BodyRefs& out = ResultList();
  Ops::CollectRect(*this, rect, out);
  return out;
}

bool QuadTree::ContainsCircle(velk::Vector2 circleCenter, float radius) const {
  return PointQuad::ContainsCircle(_bounds, circleCenter, radius);
}

bool QuadTree::ContainsRect(const velk::Rect& rect) const {
  return PointQuad::ContainsRect(_bounds, rect);
}

QuadTree* QuadTree::GetLowestChild(velk::Vector2 point) {
  QuadTree* node = this;
  while (QuadTree* next = node->GetQuadrant(point))
    node = next;
  return node;
}

void QuadTree::Clear() {
  for (auto& child : _children)
    Pool::PoolQuadTree(std::move(child));
  _bodies.clear();
}

void QuadTree::DrawGizmos() const { Ops::DrawGizmos(*this, velk::Color::Cyan()); }
