/*
 * Finds the decorations of a map block under a rectangle or circle and turns their indices into
 * run-time bodies. Deserialize chooses the node lists, the block's own or those of its base
 * layout, links a level once and opens its root. GetBodiesAndGuids walks that root, then appends
 * what the empty-actor tree finds. GetBodyByIndex resolves an index to an empty-actor slot, a
 * pooled copy of a base body or the block's own body. Destroy hands the copies back to the body
 * pool.
 */
#include "world/map/trees/map_quad_tree.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "core/logging/logger.h"
#include "engine/base/convert.h"
#include "engine/base/log.h"
#include "world/map/config/map_config_manager.h"
#include "world/map/decoration/map_tree_actor.h"
#include "world/map/decoration/map_tree_manager.h"
#include "world/map/trees/point_quad.h"

namespace {

using Ops = PointQuad::NodeOps<MapSTree>;
using NodePool = PointQuad::NodePool<MapSTree>;

// Result buffers of a root: GUID queries can answer many bodies, index queries fewer.
constexpr size_t kGuidQueryCapacity = 512;
constexpr size_t kIndexQueryCapacity = 256;
// The big world is ten blocks wide.
constexpr int32_t kBigWorldColumns = 10;
constexpr float kTileScale = 0.25f;
constexpr float kPointBodySize = 0.1f;

std::deque<velk::Ref<MapSTreeBody>>& BodyQueue() {
  // Never destroyed: bodies may still be released by other statics while the process ends.
  static auto* queue = new std::deque<velk::Ref<MapSTreeBody>>();
  return *queue;
}

// DeleteTree is given AData.MapActorIdx, so this must run before AData is overwritten for a new
// user. Without a manager only the weak link is dropped.
void ReleaseDecoration(MapSTreeBody& body) {
  MapTreeActor* decoration = body.MTActor.Get();
  if (!decoration) return;
  if (MapTreeManager* decorations = MapTreeManager::TryInstance())
    decorations->DeleteTree(body.AData.MapActorIdx, decoration);
  body.MTActor.Reset();
}

}  // namespace

// ---- GUID set ----

void MapSTree::GuidSet::Clear() {
  _items.clear();
  _settled = true;
}

void MapSTree::GuidSet::Add(uint32_t guid) {
  _items.push_back(guid);
  _settled = false;
}

// Add only appends; the first read after it pays for one sort, which binary_search in Contains
// depends on. Adding 7, 3, 7 settles to 3, 7, so Size is 2. The members are mutable because const
// readers come through here.
void MapSTree::GuidSet::Settle() const {
  if (_settled) return;
  std::sort(_items.begin(), _items.end());
  _items.erase(std::unique(_items.begin(), _items.end()), _items.end());
  _settled = true;
}

bool MapSTree::GuidSet::Contains(uint32_t guid) const {
  Settle();
  return std::binary_search(_items.begin(), _items.end(), guid);
}

size_t MapSTree::GuidSet::Size() const {
  Settle();
  return _items.size();
}

const std::vector<uint32_t>& MapSTree::GuidSet::Items() const {
  Settle();
  return _items;
}

// ---- nodes ----

MapSTree::MapSTree() = default;

MapSTree::MapSTree(const velk::Rect& bounds, int maxBodiesPerNode, int maxLevel)
    : _bounds(bounds), _maxBodiesPerNode(maxBodiesPerNode), _maxLevel(maxLevel) {
  Bodies.reserve(size_t(std::max(maxBodiesPerNode, 0)));
}

MapSTree::MapSTree(const velk::Rect& bounds, MapSTree* parent)
    : MapSTree(
          bounds,
          parent ? parent->_maxBodiesPerNode : PointQuad::PoolSettings::_defaultMaxBodiesPerNode,
          parent ? parent->_maxLevel : PointQuad::PoolSettings::_defaultMaxLevel) {
  _parent = parent;
  _curLevel = parent ? parent->_curLevel + 1 : 0;
}

void MapSTree::Clear() {
  for (auto& child : _children)
    child.Reset();
  Bodies.clear();
  std::vector<int32_t>().swap(_entCache);
  _guidCache = GuidSet();
}

velk::Ref<MapSTree> MapSTree::NewChild(const velk::Rect& bounds) {
  return NodePool::GetQuadTree(bounds, this);
}

// Capacity 0 means the list was never used or was dropped by Clear. The first query fixes the
// initial reserve, 256 or 512; later ones only empty the list.
std::vector<int32_t>& MapSTree::ResultList(size_t capacity) {
  if (_entCache.capacity() == 0) _entCache.reserve(capacity);
  _entCache.clear();
  return _entCache;
}

const std::vector<int32_t>& MapSTree::GetBodies(velk::Vector2 point, float radius) {
  auto& out = ResultList(kIndexQueryCapacity);
  Ops::CollectCircle(*this, point, radius, out);
  return out;
}

const std::vector<int32_t>& MapSTree::GetBodies(const velk::Rect& rect) {
  auto& out = ResultList(kIndexQueryCapacity);
  Ops::CollectRect(*this, rect, out);
  return out;
}

// Fills a local list instead of _entCache, so parallel calls share no result buffer. The tree
// itself must not change meanwhile.
std::vector<int32_t> MapSTree::GetBodiesThreadSafe(const velk::Rect& rect) const {
  std::vector<int32_t> out;
  out.reserve(kIndexQueryCapacity);
  Ops::CollectRect(*this, rect, out);
  return out;
}

velk::Rect MapSTree::BodyRect(const MapSTreeBody& body) {
  if (body.AData.IsUseBounds) return body.AData.ActorBounds;
  // Ground z becomes the rectangle's y: a body at x 3, z 8 gives (3, 8, 0.1, 0.1).
  return {body.AData.Position.x, body.AData.Position.z, kPointBodySize, kPointBodySize};
}

// AddBody lists a bounded body in each leaf it overlaps, so an index can be reported more than
// once while its GUID is not: index 5 in two overlapped leaves appears twice in the list and once
// in the set. Leaves are chosen by their bounds alone, so without checkInView a body outside rect
// is reported too if its leaf overlaps.
const MapSTree::GuidSet& MapSTree::GetBodiesAndGuids(const velk::Rect& rect,
                                                     const std::vector<int32_t>*& bodies,
                                                     const RectFilter* checkInView,
                                                     Resolver resolver) {
  _guidCache.Clear();
  auto& out = ResultList(kGuidQueryCapacity);
  bodies = &out;
  Ops::Walk(
      *this, [&](const velk::Rect& b) { return PointQuad::ContainsRect(b, rect); },
      [&](const MapSTree& leaf) {
        for (int32_t index : leaf.Bodies) {
          MapSTreeBody* body = resolver(index);
          if (!body || body->GetQuadTreeIgnore()) continue;
          if (checkInView && !(*checkInView)(BodyRect(*body))) continue;
          _guidCache.Add(body->GUIDHash);
          out.push_back(index);
        }
      });
  return _guidCache;
}

// Tests the body's own rectangle as well as the leaf's, and does not look at the ignore mark. A
// body listed in two overlapped leaves adds its string twice.
void MapSTree::GetEmptyBodies(const velk::Rect& rect, std::vector<std::string>& userData,
                              Resolver resolver) const {
  Ops::Walk(
      *this, [&](const velk::Rect& b) { return PointQuad::ContainsRect(b, rect); },
      [&](const MapSTree& leaf) {
        for (int32_t index : leaf.Bodies) {
          const MapSTreeBody* body = resolver(index);
          if (!body || !body->AData.IsEmpty) continue;
          if (PointQuad::ContainsRect(BodyRect(*body), rect))
            userData.push_back(body->AData.UserData);
        }
      });
}

bool MapSTree::ContainsCircle(velk::Vector2 center, float radius) const {
  return PointQuad::ContainsCircle(_bounds, center, radius);
}

bool MapSTree::ContainsRect(const velk::Rect& rect) const {
  return PointQuad::ContainsRect(_bounds, rect);
}

void MapSTree::AddBody(int32_t index, Resolver resolver, bool isPostProcess, bool isWater) {
  const MapSTreeBody* body = resolver(index);
  if (!body) return;
  if (Ops::HasChildren(*this)) {
    if (isWater || !body->AData.IsUseBounds) {
      const velk::Vector2 local(body->AData.Position.x, body->AData.Position.z);
      if (MapSTree* child = GetQuadrant(local))
        child->AddBody(index, resolver, isPostProcess, false);
      return;
    }
    // The leaves are gathered before the first insertion, so a leaf that splits inside the loop
    // does not disturb the walk, and its pointer stays valid because a split only adds nodes below
    // it. A rectangle that overlaps no leaf is stored nowhere.
    for (MapSTree* leaf : GetQuadrantWithBounds(body->AData.ActorBounds))
      leaf->AddBody(index, resolver, isPostProcess, false);
    return;
  }
  // The search keeps an index once per leaf. With a maximum of 4, the fifth index causes a split;
  // at _maxLevel the list just grows.
  if (std::find(Bodies.begin(), Bodies.end(), index) == Bodies.end()) Bodies.push_back(index);
  if (!isPostProcess && static_cast<int>(Bodies.size()) > _maxBodiesPerNode &&
      _curLevel < _maxLevel) {
    Split(resolver);
  }
}

// All four children must exist before the loop, since GetQuadrant picks among them. Popping each
// index first leaves this node, now an inner one, without bodies. A child may split in turn:
// bodies that share one position land in the same child each time, and _maxLevel is what ends that
// recursion.
void MapSTree::Split(Resolver resolver) {
  for (int q = 0; q < PointQuad::kChildCount; ++q)
    _children[q] = NewChild(PointQuad::Quarter(_bounds, q));
  while (!Bodies.empty()) {
    const int32_t index = Bodies.back();
    Bodies.pop_back();
    const MapSTreeBody* body = resolver(index);
    if (!body) continue;
    const velk::Vector2 local(body->AData.Position.x, body->AData.Position.z);
    GetQuadrant(local)->AddBody(index, resolver, false, false);
  }
}

MapSTree* MapSTree::GetQuadrant(velk::Vector2 point) const { return Ops::ChildUnder(*this, point); }

std::vector<MapSTree*> MapSTree::GetQuadrantWithBounds(const velk::Rect& rect) {
  std::vector<MapSTree*> leaves;
  Ops::Walk(
      *this, [&](const velk::Rect& b) { return PointQuad::ContainsRect(b, rect); },
      [&](const MapSTree& leaf) { leaves.push_back(const_cast<MapSTree*>(&leaf)); });
  return leaves;
}

void MapSTree::DrawGizmos() const { Ops::DrawGizmos(*this, velk::Color::Yellow()); }

// ---- the asset ----

void MapQuadTree::SetBaseLayout(MapQuadTree* base, bool dependent) {
  _baseLayout = velk::Ref<MapQuadTree>(base);
  // True only with a base, which lets LevelLists dereference _baseLayout without a check.
  _dependent = base && dependent;
}

const std::vector<velk::Ref<MapSTreeBody>>* MapQuadTree::BaseMSTBodies() const {
  return _baseLayout ? &_baseLayout->MSTBodies : nullptr;
}

const std::vector<velk::Ref<MapSTreeLod>>& MapQuadTree::LevelLists() const {
  return _dependent ? _baseLayout->MapSTreeNodeLod : MapSTreeNodeLod;
}

void MapQuadTree::LinkLevel(MapSTreeLod& level) const {
  const int32_t mapNum = MapNum;
  MapSTree* root = Ops::LinkFlatList(
      std::span<const velk::Ref<MapSTree>>(level.MapSTreeNodes),
      [](const MapSTree& node) { return node.ParentIdx; },
      [mapNum](const std::string& detail) {
        velk::LogError("Deserialize failed:{}{}{}", mapNum, detail.empty() ? "" : " ", detail);
      });
  level.TreeRoot = velk::Ref<MapSTree>(root);
  // Set even if linking gave no root, so faulty data is not linked and logged again on each open.
  // For a dependent block the level belongs to the base, and other blocks on that base then find
  // it linked.
  level.IsDeserialized = true;
}

void MapQuadTree::Deserialize(int32_t lodId) {
  // The big world's index names the base layout; without one the layout stays as it was set.
  MapConfigManager* config = MapConfigManager::TryInstance();
  if (config && config->MapQuadTreeIndexData()) {
    MapQuadTree* base = nullptr;
    const bool dependent = config->CheckIsDependentBaseQuadTree(MapNum, base);
    // A base layout is its own base: it keeps its own lists.
    if (base != this) SetBaseLayout(base, dependent);
  }
  const auto& levels = LevelLists();
  // Closed before the checks, so an id out of range or a null level leaves no tree open. The base
  // layout has to be settled by now, as it decides which lists LevelLists returns.
  _mapTreeRoot.Reset();
  if (lodId < 0 || lodId >= static_cast<int32_t>(levels.size())) return;
  MapSTreeLod* level = levels[size_t(lodId)].Get();
  if (!level) {
    Logger::LogError("MapQuadTree.Deserialize failed lodId:" + std::to_string(lodId));
    return;
  }
  if (!level->IsDeserialized && !level->MapSTreeNodes.empty()) LinkLevel(*level);
  _mapTreeRoot = level->TreeRoot;
}

// Does not link anything: a level that was never opened answers false even if it has stored nodes.
bool MapQuadTree::IsAvaible(int32_t lodId) const {
  const auto& levels = LevelLists();
  if (lodId < 0 || lodId >= static_cast<int32_t>(levels.size()) || !levels[size_t(lodId)]) {
    return false;
  }
  return static_cast<bool>(levels[size_t(lodId)]->TreeRoot);
}

void MapQuadTree::DeserializeEmptyNode() {
  MapSTreeLod* level = EMapSTreeNodeLod.Get();
  if (!level || level->MapSTreeNodes.empty() || !level->MapSTreeNodes[0]) return;
  level->TreeRoot = level->MapSTreeNodes[0];
  level->IsDeserialized = true;
}

const MapSTree::GuidSet& MapQuadTree::GetBodiesAndGuids(const velk::Rect& rect,
                                                        const std::vector<int32_t>*& bodies,
                                                        const MapSTree::RectFilter* checkInView) {
  static const MapSTree::GuidSet kNone;
  static const std::vector<int32_t> kNoBodies;
  // Set first, so the caller gets a valid empty list when no level is open.
  bodies = &kNoBodies;
  if (!_mapTreeRoot) return kNone;
  auto resolve = [this](int32_t index) { return GetBodyByIndex(index); };
  MapSTree& root = *_mapTreeRoot;
  const MapSTree::GuidSet& found = root.GetBodiesAndGuids(rect, bodies, checkInView, resolve);
  if (EMapSTreeNodeLod && !EMapSTreeNodeLod->IsDeserialized) DeserializeEmptyNode();
  MapSTree* emptyRoot = EMapSTreeNodeLod ? EMapSTreeNodeLod->TreeRoot.Get() : nullptr;
  // Querying the same node again would clear the buffers that hold the first result.
  if (!emptyRoot || emptyRoot == &root) return found;
  const std::vector<int32_t>* emptyBodies = nullptr;
  const MapSTree::GuidSet& emptyFound =
      emptyRoot->GetBodiesAndGuids(rect, emptyBodies, checkInView, resolve);
  // found and bodies already refer to the root's buffers, so appending there adds the empty-actor
  // results to both.
  root._entCache.insert(root._entCache.end(), emptyBodies->begin(), emptyBodies->end());
  for (uint32_t guid : emptyFound.Items())
    root._guidCache.Add(guid);
  return found;
}

// With 300 base bodies, indices 0 to 299 name those, 300 is the block's own body 0, and 10000 is
// empty slot 0. Base and own bodies together must therefore stay within 10000. Empty bodies are
// returned as stored, without Place.
MapSTreeBody* MapQuadTree::GetBodyByIndex(int32_t index) {
  if (index >= kEmptyBodyBase) {
    const int32_t slot = index - kEmptyBodyBase;
    if (slot >= static_cast<int32_t>(MSTEmptyBodies.size()) || !MSTEmptyBodies[size_t(slot)]) {
      Logger::LogError("MapQuadTree " + std::to_string(MapNum) + ": no empty body " +
                       std::to_string(index));
      return nullptr;
    }
    return MSTEmptyBodies[size_t(slot)].Get();
  }
  // A copy is placed once, when it is made; returning the same object later keeps its MTActor
  // link.
  if (auto copy = runtimeUseMapSTreeBodys.find(index); copy != runtimeUseMapSTreeBodys.end()) {
    return copy->second.Get();
  }
  MapSTreeBody* body = nullptr;
  const auto* base = BaseMSTBodies();
  if (base) {
    const int32_t baseCount = static_cast<int32_t>(base->size());
    if (index >= 0 && index < baseCount && (*base)[size_t(index)]) {
      const MapSTreeBody& original = *(*base)[size_t(index)];
      velk::Ref<MapSTreeBody> made = MapSTreeBodyPool::GetMapSTreeBody();
      made->AData = original.AData;
      // Blocks on one base share the low bits, and the block id tells them apart: MapNum 12 turns
      // 0x00001234 into 0x0C001234. This needs a MapNum of at most 255.
      made->GUIDHash = original.GUIDHash | (static_cast<uint32_t>(MapNum) << 24);
      made->SetQuadTreeIgnore(original.GetQuadTreeIgnore());
      body = made.Get();
      runtimeUseMapSTreeBodys.emplace(index, std::move(made));
    } else {
      // Also reached for a null base slot; the index below baseCount then makes OwnBody log it and
      // return null.
      body = OwnBody(index, baseCount);
    }
  } else if (MSTBodies.empty()) {
    Logger::LogError("BaseMSTBodies is null or count is zero");
    return nullptr;
  } else {
    body = OwnBody(index, 0);
  }
  if (!body) return nullptr;
  Place(*body);
  const MapTreeActor* decoration = body->MTActor.Get();
  if (decoration && decoration->MapActorId != body->AData.MapActorIdx) {
    Logger::LogError(
        "-->UpdateViewMap should not come here: orgin:" + std::to_string(decoration->MapActorId) +
        ", but now:" + std::to_string(body->AData.MapActorIdx));
  }
  return body;
}

MapSTreeBody* MapQuadTree::OwnBody(int32_t index, int32_t baseCount) {
  const int32_t own = index - baseCount;
  if (own < 0 || own >= static_cast<int32_t>(MSTBodies.size()) || !MSTBodies[size_t(own)]) {
    Logger::LogError("MapQuadTree " + std::to_string(MapNum) + ": body index " +
                     std::to_string(index) + " names no body");
    return nullptr;
  }
  return MSTBodies[size_t(own)].Get();
}

void MapQuadTree::Place(MapSTreeBody& body) const {
  const MapConfigManager* config = MapConfigManager::TryInstance();
  if (config && config->GetCurWorldMode() == WorldEnum::BigWorld) {
    const velk::Vector2 size = config->GetMapSize();
    // MapNum 23 is column 3, row 2, so with blocks of 100 by 100 the local (5, 7) becomes (305,
    // 207). Starting from AData rather than Position means that repeated calls do not add the
    // offset twice.
    body.Position = {size.x * float(MapNum % kBigWorldColumns) + body.AData.Position.x,
                     // NOLINTNEXTLINE(bugprone-integer-division): the block's row
                     size.y * float(MapNum / kBigWorldColumns) + body.AData.Position.z};
  }
  body.TileId = GetTileId(body.Position);
}

int32_t MapQuadTree::GetTileId(velk::Vector2 position) const {
  const MapConfigManager* config = MapConfigManager::TryInstance();
  const float rowStride = config ? std::ceil(config->GetWorldSize().x) : 0.0f;
  // Each axis is floored before the two are combined, so negative positions round down to whole
  // tiles. With a row stride of 200, (9, 5) gives 2 + 1 * 200 = 202.
  return velk::TruncToInt(std::floor(position.x * kTileScale) +
                          std::floor(position.y * kTileScale) * rowStride);
}

void MapQuadTree::GetEmptyBodies(const velk::Rect& rect, std::vector<std::string>& userData) {
  if (!_mapTreeRoot) return;
  _mapTreeRoot->GetEmptyBodies(rect, userData,
                               [this](int32_t index) { return GetBodyByIndex(index); });
}

// Returns a copy, which outlives the next query of that root. The level is neither linked nor
// opened here.
std::vector<int32_t> MapQuadTree::GetBodies(int32_t lodId, velk::Vector2 point, float radius) {
  const auto& levels = LevelLists();
  if (lodId < 0 || lodId >= static_cast<int32_t>(levels.size()) || !levels[size_t(lodId)] ||
      !levels[size_t(lodId)]->TreeRoot) {
    return {};
  }
  return levels[size_t(lodId)]->TreeRoot->GetBodies(point, radius);
}

std::vector<int32_t> MapQuadTree::GetBodies(velk::Vector2 point, float radius) {
  return _mapTreeRoot ? _mapTreeRoot->GetBodies(point, radius) : std::vector<int32_t>();
}

std::vector<int32_t> MapQuadTree::GetBodies(const velk::Rect& rect) {
  return _mapTreeRoot ? _mapTreeRoot->GetBodies(rect) : std::vector<int32_t>();
}

void MapQuadTree::Destroy() {
  if (runtimeUseMapSTreeBodys.empty()) return;
  // The pool takes its own reference before the map is cleared. Pointers to these copies must not
  // be used afterwards, since another block may be given the same objects.
  for (auto& [index, copy] : runtimeUseMapSTreeBodys)
    MapSTreeBodyPool::PoolQuadTreeBody(copy);
  runtimeUseMapSTreeBodys.clear();
  _baseLayout.Reset();
  _dependent = false;
}

void MapQuadTree::CreateLodTrees(int32_t lodCount, velk::Vector2 origin, velk::Vector2 size,
                                 int32_t bodiesPerNode, int32_t maxSplits) {
  MapSTreeNodeLod.clear();
  WaterActors.clear();
  MSTBodies.clear();
  MSTEmptyBodies.clear();
  const velk::Rect bounds(0, 0, size.x, size.y);
  auto makeLevel = [&] {
    auto level = velk::MakeRef<MapSTreeLod>();
    // One stored node, with TreeRoot still null, so the level has to be opened through Deserialize
    // before it can be queried.
    level->MapSTreeNodes.push_back(velk::MakeRef<MapSTree>(bounds, bodiesPerNode, maxSplits));
    return level;
  };
  for (int32_t i = 0; i < lodCount; ++i)
    MapSTreeNodeLod.push_back(makeLevel());
  EMapSTreeNodeLod = makeLevel();
}

// ---- pools ----

void MapSTreeBodyPool::Init() {}

// The body idle longest is reused first. AData, GUIDHash and the ignore mark may still hold the
// last user's values, so the caller must set them.
velk::Ref<MapSTreeBody> MapSTreeBodyPool::GetMapSTreeBody() {
  auto& queue = BodyQueue();
  velk::Ref<MapSTreeBody> body;
  if (queue.empty()) {
    body = velk::MakeRef<MapSTreeBody>();
  } else {
    body = std::move(queue.front());
    queue.pop_front();
  }
  body->isUnUse = false;
  ReleaseDecoration(*body);
  return body;
}

// Call this once per use: a body queued twice would be handed to two users.
void MapSTreeBodyPool::PoolQuadTreeBody(velk::Ref<MapSTreeBody> body) {
  if (!body) return;
  ReleaseDecoration(*body);
  body->SpawnQueueCallBack = {};
  body->isUnUse = true;
  BodyQueue().push_back(std::move(body));
}

int MapSTreeBodyPool::Count() { return static_cast<int>(BodyQueue().size()); }
