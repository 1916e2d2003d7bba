// The trigger quad tree of a map block: point bodies in a stored point quad tree, answering the
// bodies near a point, with a variant that leaves out the bodies marked to be ignored. Linking
// consumes the stored node list. Self-contained: the map carries it as data.
#pragma once

#include <vector>

#include "engine/base/object.h"
#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "world/map/trees/map_point_tree.h"

class VELK_REFLECT MapTriggerBody : public MapPointBody {};

class VELK_REFLECT MapTTree : public MapPointTree {
 public:
  using MapPointTree::MapPointTree;
  MapTTree() = default;

  /// The circle query into this node's result list, leaving out bodies whose `QuadTreeIgnore` is
  /// set; the list is also handed back through `bodies`.
  const BodyRefs& GetBodiesAndGuids(velk::Vector2 point, float radius, BodyRefs& bodies);
  /// The same bodies appended to the caller's list, which is not emptied first.
  void CollectBodiesAndGuids(velk::Vector2 point, float radius, VELK_REF BodyRefs& bodies);
  /// `Clear`, then a new empty body list, so the node can take bodies again.
  void ClearTreeData();
  /// No children and no body list: true after `Clear` until a list is made again.
  bool IsEmpty() const;

 protected:
  velk::Ref<MapPointTree> NewChild(const velk::Rect& bounds) override;
  velk::Color GizmoColor() const override { return velk::Color::Blue(); }
};

/// The spare nodes of every trigger tree, apart from the block tree's.
using MapTTreePool = PointQuad::NodePool<MapTTree>;

/// The stored trigger tree of one block; owned by the asset system as a data asset.
class VELK_REFLECT MapTriggerQuadTree : public velk::Object {
 private:
  VELK_FIELD std::vector<velk::Ref<MapTTree>> _mapTriggerNodes;

 public:
  VELK_FIELD int MapNum = 0;

  /// A new root with bounds (origin, size) and these limits; an earlier root is cleared first.
  MapTTree* CreateTree(velk::Vector2 origin, velk::Vector2 size, int BodiesPerNode, int MaxSplits);
  /// A new body at the position, added to the root; logged and ignored without a root.
  void AddBody(velk::Vector2 position);
  /// The root's circle query, or null without a root.
  VELK_NATIVE const MapPointTree::BodyRefs* GetBodies(velk::Vector2 point, float radius);
  /// Forgets the root (leaving its nodes as they are) and empties the stored node list.
  void Clear();
  bool IsAvaiable() const { return static_cast<bool>(_mapTTree); }
  /// Links the stored nodes into a tree, empties the stored list and returns the root; once
  /// consumed, the root built before.
  MapTTree* Deserialize();
  std::vector<velk::Ref<MapTTree>>& GetAllTreeNodes() { return _mapTriggerNodes; }

 private:
  velk::Ref<MapTTree> _mapTTree;
};
