// The decorations of one map block: its placement records (bodies), and one quad tree per detail
// level over the block's ground, in block-local coordinates, whose leaves list body indices. The
// render block opens the tree of the current level, asks which bodies lie under a rectangle and
// resolves the indices; blocks that share a base layout share its node lists and get per-block
// copies of its bodies from a pool. Indices of 10000 and above name empty-actor slots. Data asset,
// owned by the asset system and loaded with the block's configuration. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/jobs/function_ref.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "world/map/data/actor_data.h"
#include "world/map/trees/map_point_tree.h"
#include "world/map/trees/point_quad.h"

class MapTreeActor;

/// One decoration placement at run time. `Position` is the world ground position (x, z),
/// recomputed when the body is resolved in the big world.
class VELK_REFLECT MapSTreeBody : public MapPointBody {
 public:
  VELK_FIELD ActorData AData;
  /// The logic tile under `Position`.
  VELK_FIELD int32_t TileId = 0;
  /// Unique per layout in the low 24 bits; copies for blocks of a base layout carry the block id in
  /// bits 24 to 31.
  VELK_FIELD uint32_t GUIDHash = 0;
  /// The spawned decoration, or none.
  VELK_NATIVE velk::Weak<MapTreeActor> MTActor;
  /// Idle in the body pool: spawn callbacks that still hold it do nothing.
  bool isUnUse = false;
  /// Set by the decoration spawn queue; cleared when the body is pooled.
  velk::Delegate<bool(MapSTreeBody*)> SpawnQueueCallBack;
};

/// One node of a decoration tree.
class VELK_REFLECT MapSTree : public velk::Object {
 public:
  using Resolver = velk::FunctionRef<MapSTreeBody*(int)>;
  using RectFilter = velk::FunctionRef<bool(const velk::Rect&)>;

  /// The GUIDs a query found: each once; the storage is kept between queries.
  class GuidSet {
   public:
    void Clear();
    void Add(uint32_t guid);
    bool Contains(uint32_t guid) const;
    size_t Size() const;
    const std::vector<uint32_t>& Items() const;

   private:
    void Settle() const;
    mutable std::vector<uint32_t> _items;
    mutable bool _settled = true;
  };

  /// The index of the parent in the same list; -1 names the list's first node.
  VELK_FIELD int32_t ParentIdx = -1;
  /// Body indices held by this node (leaves only).
  VELK_FIELD std::vector<int32_t> Bodies;

 private:
  VELK_FIELD velk::Rect _bounds;

 public:
  /// The node's index in its list; not read when loading.
  VELK_FIELD int32_t Idx = -1;

  /// A node for loading.
  MapSTree();
  /// A root: its limits and room for `maxBodiesPerNode` indices.
  MapSTree(const velk::Rect& bounds, int maxBodiesPerNode, int maxLevel);
  /// A child: the parent's limits, one level deeper.
  MapSTree(const velk::Rect& bounds, MapSTree* parent);

  VELK_PROPERTY const velk::Rect& GetBounds() const { return _bounds; }
  VELK_PROPERTY void SetBounds(const velk::Rect& bounds) { _bounds = bounds; }
  MapSTree* ChildA() const { return _children[0].Raw(); }
  MapSTree* ChildB() const { return _children[1].Raw(); }
  MapSTree* ChildC() const { return _children[2].Raw(); }
  MapSTree* ChildD() const { return _children[3].Raw(); }
  MapSTree* Parent() const { return _parent.Get(); }
  int MaxBodiesPerNode() const { return _maxBodiesPerNode; }
  int MaxLevel() const { return _maxLevel; }
  int CurLevel() const { return _curLevel; }
  /// Unlinks the children, empties the body list and drops the result buffers.
  void Clear();

  /// The indices of every leaf the circle reaches, in this node's result list (the next query of
  /// the node overwrites it).
  const std::vector<int32_t>& GetBodies(velk::Vector2 point, float radius);
  /// The indices of every leaf whose rectangle overlaps `rect`, in this node's result list.
  const std::vector<int32_t>& GetBodies(const velk::Rect& rect);
  /// The same in a list of its own.
  std::vector<int32_t> GetBodiesThreadSafe(const velk::Rect& rect) const;
  /// The leaves that overlap `rect` answer their bodies, resolved, less the ignored ones and,
  /// with a filter, those whose rectangle it refuses: their GUIDs in this node's set (returned)
  /// and their indices in its list (`bodies`). Both stay valid until the next query of this node.
  VELK_NATIVE const GuidSet& GetBodiesAndGuids(const velk::Rect& rect,
                                               const std::vector<int32_t>*& bodies,
                                               const RectFilter* checkInView, Resolver resolver);
  /// The user data of the empty-actor bodies whose rectangle overlaps `rect` (strictly).
  VELK_NATIVE void GetEmptyBodies(const velk::Rect& rect, std::vector<std::string>& userData,
                                  Resolver resolver) const;
  bool ContainsCircle(velk::Vector2 center, float radius) const;
  bool ContainsRect(const velk::Rect& rect) const;

  /// Building: a point body (or water) goes to the child of its position; a bounded one to every
  /// leaf its rectangle overlaps. A leaf splits past its maximum unless `isPostProcess`.
  VELK_NATIVE void AddBody(int32_t index, Resolver resolver, bool isPostProcess, bool isWater);
  VELK_NATIVE void Split(Resolver resolver);
  MapSTree* GetQuadrant(velk::Vector2 point) const;
  /// The leaves under this node that the rectangle overlaps (this node when it is a leaf).
  std::vector<MapSTree*> GetQuadrantWithBounds(const velk::Rect& rect);
  void DrawGizmos() const;

  /// A body's ground rectangle, block-local: `ActorBounds` when it has them, else a 0.1 square at
  /// its local position.
  static velk::Rect BodyRect(const MapSTreeBody& body);

 private:
  template <class>
  friend struct PointQuad::NodeOps;
  template <class>
  friend class PointQuad::NodePool;
  friend class MapQuadTree;

  velk::Rect& NodeBounds() { return _bounds; }
  const velk::Rect& NodeBounds() const { return _bounds; }
  std::vector<int32_t>& BodyList() { return Bodies; }
  const std::vector<int32_t>& BodyList() const { return Bodies; }
  velk::Ref<MapSTree> NewChild(const velk::Rect& bounds);
  std::vector<int32_t>& ResultList(size_t capacity);

  std::array<velk::Ref<MapSTree>, 4> _children;
  velk::Weak<MapSTree> _parent;
  int _maxBodiesPerNode = 0;
  int _maxLevel = 0;
  int _curLevel = 0;
  bool _hasBodyList = true;
  std::vector<int32_t> _entCache;
  GuidSet _guidCache;
};

/// The tree of one detail level, stored as a flat node list, root first.
class VELK_REFLECT MapSTreeLod : public velk::Object {
 public:
  VELK_FIELD std::vector<velk::Ref<MapSTree>> MapSTreeNodes;
  /// The children have been linked.
  bool IsDeserialized = false;
  velk::Ref<MapSTree> TreeRoot;
};

class VELK_REFLECT MapQuadTree : public velk::Object {
 public:
  /// Body indices from here on name empty-actor slots.
  static constexpr int32_t kEmptyBodyBase = 10000;

  VELK_FIELD int32_t MapNum = 0;
  VELK_FIELD std::vector<ActorData> WaterActors;
  VELK_FIELD std::vector<velk::Ref<MapSTreeBody>> MSTBodies;
  VELK_FIELD std::vector<velk::Ref<MapSTreeBody>> MSTEmptyBodies;
  /// Not read at run time.
  VELK_FIELD int32_t EmptyBodyCount = 0;
  /// One tree per detail level; the index is the level id.
  VELK_FIELD std::vector<velk::Ref<MapSTreeLod>> MapSTreeNodeLod;
  VELK_FIELD velk::Ref<MapSTreeLod> EMapSTreeNodeLod;

  /// Opens a detail level, linking its tree on first use; the opened level belongs to the asset
  /// object and so to every user of it. A level beyond the stored ones opens nothing.
  void Deserialize(int32_t lodId);
  /// Which base layout this block uses: with `dependent` the base's node lists stand for this
  /// block's; whenever a base is named its bodies are this block's base bodies.
  VELK_NATIVE void SetBaseLayout(MapQuadTree* base, bool dependent);
  /// No level is open, or the opened level has no root.
  bool IsMapTreeRootNull() const { return !_mapTreeRoot; }
  bool IsAvaible(int32_t lodId) const;
  /// The root of the opened level, or null.
  MapSTree* GetMapTreeRoot() const { return _mapTreeRoot.Get(); }

  /// The bodies under `rect` in the opened level's tree and the empty-actor tree: the GUIDs
  /// (returned) and the indices (`bodies`), skipping ignored bodies and, with a filter, those it
  /// refuses. Both live in the trees' buffers until the next query.
  VELK_NATIVE const MapSTree::GuidSet& GetBodiesAndGuids(const velk::Rect& rect,
                                                         const std::vector<int32_t>*& bodies,
                                                         const MapSTree::RectFilter* checkInView);
  /// The run-time body of an index, or null (logged) for an index that names no body.
  MapSTreeBody* GetBodyByIndex(int32_t index);
  /// The logic tile of a ground position (tile edge 4 world units).
  int32_t GetTileId(velk::Vector2 position) const;
  /// Appends the user data of the empty-actor slots under `rect` (block-local).
  void GetEmptyBodies(const velk::Rect& rect, std::vector<std::string>& userData);
  /// Index queries of one level or of the opened one; empty without a root.
  std::vector<int32_t> GetBodies(int32_t lodId, velk::Vector2 point, float radius);
  std::vector<int32_t> GetBodies(velk::Vector2 point, float radius);
  std::vector<int32_t> GetBodies(const velk::Rect& rect);
  /// Links the empty-actor tree (its root only).
  void DeserializeEmptyNode();
  /// Returns the copies of base bodies to the body pool.
  void Destroy();
  /// Building: empties the lists and makes `lodCount` unlinked roots of bounds (0, 0, size) and the
  /// empty-actor tree's root. `origin` is not used.
  void CreateLodTrees(int32_t lodCount, velk::Vector2 origin, velk::Vector2 size,
                      int32_t bodiesPerNode, int32_t maxSplits);
  void PostProcess(int32_t lodId) {}
  void ClearEmptyBody() {}

 private:
  const std::vector<velk::Ref<MapSTreeBody>>* BaseMSTBodies() const;
  const std::vector<velk::Ref<MapSTreeLod>>& LevelLists() const;
  MapSTreeBody* OwnBody(int32_t index, int32_t baseCount);
  void Place(MapSTreeBody& body) const;
  void LinkLevel(MapSTreeLod& level) const;

  velk::Ref<MapQuadTree> _baseLayout;
  bool _dependent = false;
  std::unordered_map<int32_t, velk::Ref<MapSTreeBody>> runtimeUseMapSTreeBodys;
  velk::Ref<MapSTree> _mapTreeRoot;
};

/// The spare nodes of every decoration tree: 1024 made on first use, 1025 kept at the most.
using MapSTreePool = PointQuad::NodePool<MapSTree>;

/// The idle run-time bodies; never shrinks.
class MapSTreeBodyPool {
 public:
  static void Init();
  static velk::Ref<MapSTreeBody> GetMapSTreeBody();
  static void PoolQuadTreeBody(velk::Ref<MapSTreeBody> body);
  static int Count();
};
