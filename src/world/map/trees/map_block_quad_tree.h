// The block quad tree of a map block: a point quad tree over a rectangle of the ground, stored in a
// data asset as a flat list of nodes and linked on demand. Self-contained: the map carries it as
// data, and the trigger and generic trees follow its node design.
#pragma once

#include <vector>

#include "engine/base/object.h"
#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "world/map/trees/map_point_tree.h"

class VELK_REFLECT MapBlockTreeBody : public MapPointBody {};

class VELK_REFLECT MapBlockTree : public MapPointTree {
 public:
  using MapPointTree::MapPointTree;
  MapBlockTree() = default;

 protected:
  velk::Ref<MapPointTree> NewChild(const velk::Rect& bounds) override;
  velk::Color GizmoColor() const override { return velk::Color::Red(); }
};

/// The spare nodes of every block tree: 1024 made on first use, 1025 kept at the most.
using MapBlockTreePool = PointQuad::NodePool<MapBlockTree>;

/// The stored tree of one block; owned by the asset system as a data asset.
class VELK_REFLECT MapBlockQuadTree : public velk::Object {
 private:
  VELK_FIELD std::vector<velk::Ref<MapBlockTree>> _mapBlockNodes;

 public:
  VELK_FIELD int MapNum = 0;

  /// A new root with bounds (origin, size) and these limits, constructed rather than pooled; an
  /// earlier root is cleared and dropped first.
  void CreateTree(velk::Vector2 origin, velk::Vector2 size, int BodiesPerNode, int MaxSplits);
  /// A new body at the position, added to the root; logged and ignored before `CreateTree`.
  void AddBody(velk::Vector2 position);
  /// Links the stored nodes into a tree (again on every call, attaching no node twice) and returns
  /// the root; with no stored nodes, the root `CreateTree` built, if any.
  MapBlockTree* Deserialize();
  /// The stored node list itself.
  std::vector<velk::Ref<MapBlockTree>>& GetAllTreeNodes() { return _mapBlockNodes; }

 private:
  velk::Ref<MapBlockTree> _mapBlockTree;
};
