// A point quad tree over a rectangle of the ground plane that holds any body with a position, for
// native callers. Circle and rectangle queries answer whole leaves, without testing the bodies'
// own positions. Its owner constructs the root and holds it; split nodes come from the pool nested
// here and go back to it when a node is cleared, so a tree cleared and rebuilt allocates almost
// nothing. Main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "world/map/trees/point_quad.h"

/// What a body of a `QuadTree` offers; the tree itself reads only the position.
class IQuadTreeBody : public velk::Object {
 public:
  virtual velk::Vector2 Position() const = 0;
  virtual bool QuadTreeIgnore() const = 0;
};

class QuadTree : public velk::Object {
 public:
  using BodyRefs = std::vector<velk::Ref<IQuadTreeBody>>;

  /// The spare nodes of every `QuadTree`: 1024 made on first use, 1025 kept at the most.
  using QuadTreePool = PointQuad::NodePool<QuadTree>;

  /// A root at level 0.
  QuadTree(const velk::Rect& bounds, int maxBodiesPerNode, int maxLevel);
  /// A child: the parent's limits, one level deeper.
  QuadTree(const velk::Rect& bounds, QuadTree* parent);

  QuadTree* ChildA() const { return _children[0].Raw(); }
  QuadTree* ChildB() const { return _children[1].Raw(); }
  QuadTree* ChildC() const { return _children[2].Raw(); }
  QuadTree* ChildD() const { return _children[3].Raw(); }
  QuadTree* Parent() const { return _parent.Get(); }
  const velk::Rect& RectBound() const { return _bounds; }
  /// The node's own body list.
  const BodyRefs& Bodys() const { return _bodies; }
  int CurLevel() const { return _curLevel; }

  void AddBody(velk::Ref<IQuadTreeBody> body);
  /// The child whose quarter holds the point, or null at a leaf.
  QuadTree* GetQuadrant(velk::Vector2 point) const;
  void Split();

  /// The circle query at (point.x, point.z); the height is ignored.
  const BodyRefs& GetBodies(velk::Vector3 point, float radius);
  /// Every body of every leaf that the circle reaches, in this node's result list, which the next
  /// query of this node overwrites.
  const BodyRefs& GetBodies(velk::Vector2 point, float radius);
  /// The same bodies appended to the caller's list, which is not emptied first.
  BodyRefs& GetBodies(velk::Vector2 point, float radius, BodyRefs& bodies);
  /// Every body of every leaf whose rectangle overlaps `rect`, in this node's result list.
  const BodyRefs& GetBodies(const velk::Rect& rect);
  bool ContainsCircle(velk::Vector2 circleCenter, float radius) const;
  bool ContainsRect(const velk::Rect& rect) const;
  /// The leaf under the point (this node when it is a leaf).
  QuadTree* GetLowestChild(velk::Vector2 point);

  /// Returns the whole subtree below this node to the pool and empties the body list, which stays
  /// allocated for new bodies.
  void Clear();
  void DrawGizmos() const;

 private:
  friend struct PointQuad::NodeOps<QuadTree>;
  friend class PointQuad::NodePool<QuadTree>;

  static velk::Vector2 BodyPosition(const velk::Ref<IQuadTreeBody>& body) {
    return body->Position();
  }
  velk::Rect& NodeBounds() { return _bounds; }
  const velk::Rect& NodeBounds() const { return _bounds; }
  BodyRefs& BodyList() { return _bodies; }
  const BodyRefs& BodyList() const { return _bodies; }
  BodyRefs& ResultList();
  velk::Ref<QuadTree> NewChild(const velk::Rect& bounds);

  velk::Weak<QuadTree> _parent;
  velk::Rect _bounds;
  BodyRefs _bodies;
  int _maxBodiesPerNode = 0;
  int _maxLevel = 0;
  int _curLevel = 0;
  bool _hasBodyList = true;
  std::array<velk::Ref<QuadTree>, 4> _children;
  BodyRefs _entCache;
  bool _hasEntCache = false;
};
