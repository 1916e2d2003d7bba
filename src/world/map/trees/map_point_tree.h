// The stored point quad tree that the block tree and the trigger tree of a map block share: a body
// at a ground position, and a node that lists bodies at its leaves. Nodes live in a data asset as
// a flat list, root first, each naming its parent by index, and are linked into a tree on demand;
// split nodes come from the pool of their kind. Main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "world/map/trees/point_quad.h"

/// A body at a ground position; `QuadTreeIgnore` is a run-time mark that asks queries to leave
/// it out.
class VELK_REFLECT MapPointBody : public velk::Object {
 public:
  VELK_FIELD velk::Vector2 Position;

  VELK_PROPERTY bool GetQuadTreeIgnore() const { return _quadTreeIgnore; }
  VELK_PROPERTY void SetQuadTreeIgnore(bool ignore) { _quadTreeIgnore = ignore; }

 private:
  bool _quadTreeIgnore = false;
};

class VELK_REFLECT MapPointTree : public velk::Object {
 public:
  using BodyRefs = std::vector<velk::Ref<MapPointBody>>;

  /// The index of the parent node in the owning asset's list; -1 makes the node a child of the
  /// root.
  VELK_FIELD int ParentIdx = 0;
  /// The bodies of this node; only leaves hold bodies.
  VELK_FIELD BodyRefs Bodies;
  VELK_FIELD velk::Rect Bounds;
  /// Set to -1 when a node is constructed; nothing reads it.
  VELK_FIELD int Idx = -1;

  /// A node for loading: no limits, no parent.
  MapPointTree();
  /// A root at level 0 with room for `maxBodiesPerNode` bodies.
  MapPointTree(const velk::Rect& bounds, int maxBodiesPerNode, int maxLevel);
  /// A child: the parent's limits, one level deeper.
  MapPointTree(const velk::Rect& bounds, MapPointTree* parent);

  MapPointTree* ChildA() const { return _children[0].Raw(); }
  MapPointTree* ChildB() const { return _children[1].Raw(); }
  MapPointTree* ChildC() const { return _children[2].Raw(); }
  MapPointTree* ChildD() const { return _children[3].Raw(); }
  MapPointTree* Parent() const { return _parent.Get(); }
  int MaxBodiesPerNode() const { return _maxBodiesPerNode; }
  /// The deepest level at which a node may still split is `MaxLevel` - 1.
  int MaxLevel() const { return _maxLevel; }
  int CurLevel() const { return _curLevel; }

  /// Descends by the body's position to a leaf and appends it there; the leaf splits when it holds
  /// more than `MaxBodiesPerNode` and its level is below `MaxLevel`.
  void AddBody(velk::Ref<MapPointBody> body);
  /// The child whose quarter holds the point (the low side on a centre line), or null at a leaf.
  MapPointTree* GetQuadrant(velk::Vector2 point) const;
  void Split();
  /// Every body of every leaf that the circle reaches, in this node's result list, which the next
  /// query of this node overwrites. The bodies' own positions are not tested.
  const BodyRefs& GetBodies(velk::Vector2 point, float radius);
  /// The same bodies appended to the caller's list, which is not emptied first.
  void GetBodies(velk::Vector2 point, float radius, VELK_REF BodyRefs& bods);
  bool ContainsCircle(velk::Vector2 circleCenter, float radius) const;
  bool ContainsRect(const velk::Rect& rect) const;
  /// Empties the child slots (the children are not pooled) and drops the body and result lists.
  void Clear();
  void DrawGizmos() const;

  /// Links a stored node list into a tree and returns its root (see `PointQuad::LinkFlatList`);
  /// faults of the stored data are logged and the offending node left out.
  template <class Node>
  VELK_NATIVE static Node* Link(const std::vector<velk::Ref<Node>>& nodes);

 protected:
  /// A node of the same kind from its kind's pool.
  virtual velk::Ref<MapPointTree> NewChild(const velk::Rect& bounds) = 0;
  virtual velk::Color GizmoColor() const = 0;
  BodyRefs& ResultList();

  bool _hasBodyList = true;

 private:
  template <class>
  friend struct PointQuad::NodeOps;
  template <class>
  friend class PointQuad::NodePool;

  static velk::Vector2 BodyPosition(const velk::Ref<MapPointBody>& body) { return body->Position; }
  static MapPointTree* LinkList(const std::vector<velk::Ref<MapPointTree>>& nodes);
  velk::Rect& NodeBounds() { return Bounds; }
  const velk::Rect& NodeBounds() const { return Bounds; }
  BodyRefs& BodyList() { return Bodies; }
  const BodyRefs& BodyList() const { return Bodies; }

  std::array<velk::Ref<MapPointTree>, 4> _children;
  velk::Weak<MapPointTree> _parent;
  int _maxBodiesPerNode = 0;
  int _maxLevel = 0;
  int _curLevel = 0;
  BodyRefs _entCache;
  bool _hasEntCache = false;
};

template <class Node>
Node* MapPointTree::Link(const std::vector<velk::Ref<Node>>& nodes) {
  std::vector<velk::Ref<MapPointTree>> base(nodes.begin(), nodes.end());
  return static_cast<Node*>(LinkList(base));
}
