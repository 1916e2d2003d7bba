// Colliders live in one collision world of the collision library, without dynamics: queries go
// through its broadphase trees and its shape tests. Each query first brings the colliders up to
// date with their transforms, so a move made just before it counts.
#include "engine/physics/physics.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "engine/gfx/mesh.h"
#include "engine/math/matrix4x4.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace velk {
namespace detail {

/// A mesh collider's triangles and their tree.
struct MeshTree {
  std::vector<btScalar> vertices;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> triangles;
  std::unique_ptr<btBvhTriangleMeshShape> tree;
};

struct ColliderBody {
  btCollisionObject object;
  /// Shared by the boxes of one size and the spheres of one radius.
  std::shared_ptr<btCollisionShape> shape;
  /// A mesh collider's own, which the scaled shape above refers to; boxes and spheres, the most
  /// of a map's colliders, have none and take a smaller block.
  std::unique_ptr<MeshTree> mesh;
  /// The scale the body was placed with.
  Vector3 scale;
  bool shapeDirty = true;
  bool inWorld = false;
  /// Its place in the world's list of colliders, or -1 while it takes no part.
  int slot = -1;
};

}  // namespace detail

namespace {

btVector3 ToBullet(Vector3 v) { return btVector3(v.x, v.y, v.z); }
Vector3 FromBullet(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }

float MaxAbs(Vector3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }
Vector3 Abs(Vector3 v) { return Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vector3 UnitNormal(btVector3 normal) { return FromBullet(normal.safeNormalize()); }

/// What a query's filter reads sits on the collider's broadphase entry, which the tree walk holds
/// already: the group is the bit of the object's layer, the mask carries the trigger flag. So the
/// colliders that a ray passes by cost no read of a collider or a scene object.
constexpr int kTriggerFlag = 1;

int LayerBit(const Collider& collider) {
  const SceneObject* owner = collider.GetSceneObject();
  return owner ? static_cast<int>(1u << owner->GetLayer()) : 0;
}

int TriggerFlag(const Collider& collider) { return collider.IsTrigger() ? kTriggerFlag : 0; }

/// Where the library's own allocations (tree nodes, broadphase entries, shapes) come from: the
/// engine's heap, each on cache lines of its own. On the C library's heap they lay scattered over
/// small pages, so a ray's few nodes and entries each cost a page of the TLB as well as a line,
/// and a node of 56 bytes often straddled two lines. Set before the library allocates anything,
/// and never changed: memory must go back to the allocator it came from.
constexpr std::align_val_t kLibraryAlignment{64};

void* LibraryAllocate(size_t size, int) { return ::operator new(size, kLibraryAlignment); }
void LibraryFree(void* block) { ::operator delete(block, kLibraryAlignment); }

void UseEngineHeapForTheLibrary() {
  static const bool installed = [] {
    btAlignedAllocSetCustomAligned(&LibraryAllocate, &LibraryFree);
    return true;
  }();
  (void)installed;
}

/// The library's broadphase with its own walk for rays and sweeps. A ray among many colliders
/// spends most of its time waiting for memory, one tree node after another; this walk visits
/// the nodes in the library's order with the library's box test, but asks for both children of
/// a node the ray enters at once (the second is visited after the first one's subtree), and for
/// the collision object of a leaf it meets whole, and it keeps its stack from ray to ray.
class QueryBroadphase : public btDbvtBroadphase {
 public:
  explicit QueryBroadphase(btOverlappingPairCache* pairs) : btDbvtBroadphase(pairs) {}

  void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& callback,
               const btVector3& aabbMin, const btVector3& aabbMax) override {
    for (const btDbvt& tree : m_sets)
      Walk(tree.m_root, rayFrom, callback, aabbMin, aabbMax);
  }

 private:
  void Walk(const btDbvtNode* root, const btVector3& rayFrom, btBroadphaseRayCallback& callback,
            const btVector3& aabbMin, const btVector3& aabbMax) {
    if (!root) return;
    if (_stack.empty()) _stack.resize(kInitialStack);
    size_t depth = 0;
    _stack[depth++] = root;
    while (depth > 0) {
      const btDbvtNode* node = _stack[--depth];
      const btVector3 bounds[2] = {node->volume.Mins() - aabbMax, node->volume.Maxs() - aabbMin};
      btScalar enter = 1.0f;
      if (!btRayAabb2(rayFrom, callback.m_rayDirectionInverse, callback.m_signs, bounds, enter,
                      0.0f, callback.m_lambda_max))
        continue;
      if (node->isinternal()) {
        __builtin_prefetch(node->childs[0]);
        __builtin_prefetch(node->childs[1]);
        if (depth + 2 > _stack.size()) _stack.resize(2 * _stack.size());
        _stack[depth++] = node->childs[0];
        _stack[depth++] = node->childs[1];
        continue;
      }
      auto* proxy = static_cast<btBroadphaseProxy*>(node->data);
      const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      PrefetchObject(object);
      // The collider that a hit names; its line comes while the shape test runs.
      __builtin_prefetch(object->getUserPointer());
      callback.process(proxy);
    }
  }

  /// The lines of a collision object, which the filter and the shape test read nearly all of:
  /// its world transform, its entry and shape, and what the caller is handed back.
  static void PrefetchObject(const btCollisionObject* object) {
    const auto* at = reinterpret_cast<const char*>(object);
    for (size_t line = 0; line < sizeof(btCollisionObject); line += 64)
      __builtin_prefetch(at + line);
  }

  /// Deep enough for any tree that the rebuilds leave; it grows if a tree is deeper.
  static constexpr size_t kInitialStack = 128;

  std::vector<const btDbvtNode*> _stack;
};

}  // namespace

namespace detail {

class PhysicsWorld {
 public:
  /// Never freed: colliders may leave it while the process exits.
  static PhysicsWorld& Get() {
    static auto* world = (UseEngineHeapForTheLibrary(), new PhysicsWorld);
    return *world;
  }

  void Add(Collider& collider) {
    auto& body = *collider._body;
    if (body.slot >= 0) return;
    body.slot = static_cast<int>(_entries.size());
    body.shapeDirty = true;
    _entries.push_back({&collider, Ref<Transform>(collider.GetTransform())});
    _pending = true;
  }

  void Remove(Collider& collider) {
    auto& body = *collider._body;
    if (body.slot < 0) return;
    if (body.inWorld) _world.removeCollisionObject(&body.object);
    body.inWorld = false;
    if (static_cast<size_t>(body.slot) + 1 < _entries.size()) {
      _entries[body.slot] = std::move(_entries.back());
      _entries[body.slot].collider->_body->slot = body.slot;
    }
    _entries.pop_back();
    body.slot = -1;
  }

  /// Nothing needs doing while no transform has changed and no collider has come or changed.
  /// Otherwise each collider's world matrix is compared with the one it was placed with.
  void Sync() {
    uint64_t changes = Transform::ChangeCount();
    if (!_pending && changes == _seenChanges) return;
    for (Entry& entry : _entries) {
      if (entry.stale || !entry.transform ||
          !(entry.transform->GetLocalToWorldMatrix() == entry.pose))
        Refresh(*entry.collider);
    }
    _pending = false;
    _seenChanges = changes;
    SettleTrees();
  }

  /// The collider's shape changed: the next query rebuilds it.
  void Touch(Collider& collider) {
    if (collider._body->slot >= 0) _entries[collider._body->slot].stale = true;
    _pending = true;
  }

  /// The collider's layer or trigger flag changed: its broadphase entry takes them at once.
  void Refilter(Collider& collider) {
    btBroadphaseProxy* proxy = collider._body->object.getBroadphaseHandle();
    if (!proxy) return;
    proxy->m_collisionFilterGroup = LayerBit(collider);
    proxy->m_collisionFilterMask = TriggerFlag(collider);
  }

  /// Brings one collider's shape and place up to date.
  void Refresh(Collider& collider) {
    auto& body = *collider._body;
    const Transform* transform = collider.GetTransform();
    if (!transform || body.slot < 0) return;
    Entry& entry = _entries[body.slot];
    entry.stale = false;
    const Matrix4x4& pose = transform->GetLocalToWorldMatrix();
    bool moved = !(pose == entry.pose);
    if (!moved && !body.shapeDirty) return;
    Vector3 scale = pose.LossyScale();
    if (body.shapeDirty || !(scale == body.scale)) {
      BuildShape(collider, scale);
      body.scale = scale;
    }
    entry.pose = pose;
    body.shapeDirty = false;

    Vector3 origin = pose.GetPosition();
    if (collider.GetShape() == ColliderShape::Box)
      origin = pose.MultiplyPoint3x4(static_cast<BoxCollider&>(collider).GetCenter());
    if (collider.GetShape() == ColliderShape::Sphere)
      origin = pose.MultiplyPoint3x4(static_cast<SphereCollider&>(collider).GetCenter());
    Quaternion rotation = transform->GetRotation();
    bool placeable = body.shape && Finite(origin) && Finite(scale);
    if (!placeable) {
      if (body.inWorld) _world.removeCollisionObject(&body.object);
      body.inWorld = false;
      return;
    }
    body.object.setWorldTransform(btTransform(
        btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w), ToBullet(origin)));
    if (body.inWorld) {
      // A collider at rest that moves goes back into the tree of moving ones.
      if (static_cast<btDbvtProxy*>(body.object.getBroadphaseHandle())->stage == kRestingStage)
        ++_insertedSinceRebuild[kMovingTree];
      _world.updateSingleAabb(&body.object);
    } else {
      _world.addCollisionObject(&body.object, LayerBit(collider), TriggerFlag(collider));
      body.inWorld = true;
      ++_insertedSinceRebuild[kMovingTree];
    }
  }

  btCollisionWorld& World() { return _world; }

  /// How far a query from `from` must reach to cover every collider, capped by `maxDistance`
  /// (`extra` widens it by the size of a swept shape). False when there is nothing to reach.
  bool Reach(const btVector3& from, float maxDistance, float extra, float& length) {
    if (!(maxDistance > 0.0f) || _world.getNumCollisionObjects() == 0) return false;
    btVector3 low;
    btVector3 high;
    _broadphase.getBroadphaseAabb(low, high);
    btVector3 farthest((std::max)(std::fabs(from.x() - low.x()), std::fabs(from.x() - high.x())),
                       (std::max)(std::fabs(from.y() - low.y()), std::fabs(from.y() - high.y())),
                       (std::max)(std::fabs(from.z() - low.z()), std::fabs(from.z() - high.z())));
    length = std::min(maxDistance, farthest.length() + extra + 1.0f);
    return std::isfinite(length);
  }

 private:
  // The broadphase keeps two trees: colliders that moved or came lately, and colliders at rest,
  // which it moves over once they have stayed put for a few of its steps.
  static constexpr int kMovingTree = 0;
  static constexpr int kRestingTree = 1;
  static constexpr int kRestingStage = btDbvtBroadphase::STAGECOUNT;
  /// A tree is rebuilt once the leaves inserted one by one since its last build come to an eighth
  /// of its leaves (and to the minimum). Even into a balanced tree, 2,500 boxes of a new block
  /// inserted in order made rays there visit 130 nodes instead of 28; an eighth bounds that while
  /// a rebuild (some 2.5 ms for 10,000 leaves) costs about 2 microseconds per insertion.
  static constexpr int kRebuildShare = 8;
  static constexpr int kRebuildMinimum = 32;
  /// Below this many leaves a subtree is built bottom up; that pass is cubic in its size.
  static constexpr int kBottomUpBelow = 8;
  static constexpr size_t kShapePruneMinimum = 64;

  /// A shared shape's kind and size, by the bits of the size.
  struct ShapeKey {
    ColliderShape kind;
    uint32_t x;
    uint32_t y;
    uint32_t z;
    auto operator<=>(const ShapeKey&) const = default;
  };

  /// A collider that takes part, as the walk after a change reads it.
  struct Entry {
    Collider* collider;
    /// Owning, like a transform's link to its parent: the walk reads every collider's world
    /// matrix, and the lookups from collider to owner to transform were most of its cost. The
    /// collider leaves the list before its object ends, which cuts the link.
    Ref<Transform> transform;
    /// The world matrix the body was placed with.
    Matrix4x4 pose;
    /// New, or its shape changed: brought up to date at the next walk whatever its matrix.
    bool stale = true;
  };

  PhysicsWorld() = default;

  /// The library inserts a leaf by walking down to the nearer child at each node, so colliders
  /// that come in spatial order, as a map block's do, make a deep, lopsided tree: a grid of
  /// 10,000 boxes became 199 levels, and a ray visited some 220 nodes where a balanced tree
  /// needs 28. So after the colliders' changes the broadphase takes its step (moving colliders
  /// at rest into the resting tree), and a tree that has had many insertions since it was last
  /// built is built again from the top.
  void SettleTrees() {
    btDbvtProxy* settling =
        _broadphase.m_stageRoots[(_broadphase.m_stageCurrent + 1) % btDbvtBroadphase::STAGECOUNT];
    for (; settling; settling = settling->links[1])
      ++_insertedSinceRebuild[kRestingTree];
    _broadphase.collide(&_dispatcher);
    for (int tree : {kMovingTree, kRestingTree}) {
      int inserted = _insertedSinceRebuild[tree];
      if (inserted < kRebuildMinimum ||
          inserted * kRebuildShare < _broadphase.m_sets[tree].m_leaves)
        continue;
      _broadphase.m_sets[tree].optimizeTopDown(kBottomUpBelow);
      _insertedSinceRebuild[tree] = 0;
    }
  }

  void BuildShape(Collider& collider, Vector3 scale) {
    auto& body = *collider._body;
    body.shape.reset();
    switch (collider.GetShape()) {
      case ColliderShape::Box: {
        auto& box = static_cast<BoxCollider&>(collider);
        Vector3 half = Vector3::Scale(box.GetSize(), Abs(scale)) * 0.5f;
        // A box without extent on any axis has nothing to hit.
        if (half.x > 0.0f || half.y > 0.0f || half.z > 0.0f)
          body.shape = SharedShape(ColliderShape::Box, half);
        break;
      }
      case ColliderShape::Sphere: {
        auto& sphere = static_cast<SphereCollider&>(collider);
        const float radius = sphere.GetRadius() * MaxAbs(scale);
        body.shape = SharedShape(ColliderShape::Sphere, {radius, radius, radius});
        break;
      }
      case ColliderShape::Mesh:
        if (body.shapeDirty) BuildTree(static_cast<MeshCollider&>(collider));
        if (body.mesh && body.mesh->tree)
          body.shape = std::make_shared<btScaledBvhTriangleMeshShape>(body.mesh->tree.get(),
                                                                      ToBullet(scale));
        break;
    }
    if (body.shape) body.object.setCollisionShape(body.shape.get());
  }

  /// The box of these half extents, or the sphere of this radius (`size.x`), made once for all
  /// the colliders of that size: a map's colliders come in a few sizes, and a ray among many of
  /// them then finds the shape it tests at hand instead of one more line to wait for. The
  /// library never changes a shape once made.
  std::shared_ptr<btCollisionShape> SharedShape(ColliderShape kind, Vector3 size) {
    const ShapeKey key{kind, std::bit_cast<uint32_t>(size.x), std::bit_cast<uint32_t>(size.y),
                       std::bit_cast<uint32_t>(size.z)};
    std::weak_ptr<btCollisionShape>& kept = _shapes[key];
    if (std::shared_ptr<btCollisionShape> shape = kept.lock()) return shape;
    std::shared_ptr<btCollisionShape> shape;
    if (kind == ColliderShape::Sphere)
      shape = std::make_shared<btSphereShape>(size.x);
    else
      shape = std::make_shared<btBoxShape>(ToBullet(size));
    kept = shape;
    // Sizes that no collider has any more are forgotten from time to time.
    if (_shapes.size() >= 2 * _shapesAfterPrune + kShapePruneMinimum) {
      std::erase_if(_shapes, [](const auto& entry) { return entry.second.expired(); });
      _shapesAfterPrune = _shapes.size();
    }
    return shape;
  }

  /// Reads the mesh's triangles, leaving out those with an index outside the vertices or a
  /// vertex that is not finite.
  static void BuildTree(MeshCollider& collider) {
    auto& body = *collider._body;
    body.mesh.reset();
    const Mesh* mesh = collider.GetSharedMesh();
    if (!mesh) return;
    const std::vector<Vector3>& vertices = mesh->GetVertices();
    std::vector<int> indices = mesh->GetTriangles();
    auto tree = std::make_unique<MeshTree>();
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
      bool usable = true;
      for (size_t k = 0; k < 3; ++k) {
        int index = indices[i + k];
        usable = usable && index >= 0 && static_cast<size_t>(index) < vertices.size() &&
                 Finite(vertices[index]);
      }
      if (usable) tree->indices.insert(tree->indices.end(), &indices[i], &indices[i] + 3);
    }
    if (tree->indices.empty()) return;
    tree->vertices.reserve(vertices.size() * 3);
    for (Vector3 v : vertices) {
      tree->vertices.push_back(v.x);
      tree->vertices.push_back(v.y);
      tree->vertices.push_back(v.z);
    }
    tree->triangles = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(tree->indices.size() / 3), tree->indices.data(), 3 * sizeof(int),
        static_cast<int>(vertices.size()), tree->vertices.data(), 3 * sizeof(btScalar));
    tree->tree = std::make_unique<btBvhTriangleMeshShape>(tree->triangles.get(), true);
    body.mesh = std::move(tree);
  }

  btDefaultCollisionConfiguration _config;
  btCollisionDispatcher _dispatcher{&_config};
  // Queries only: no pairs of overlapping colliders are kept.
  btNullPairCache _pairs;
  QueryBroadphase _broadphase{&_pairs};
  btCollisionWorld _world{&_dispatcher, &_broadphase, &_config};
  std::vector<Entry> _entries;
  bool _pending = false;
  uint64_t _seenChanges = 0;
  std::array<int, 2> _insertedSinceRebuild{};
  std::map<ShapeKey, std::weak_ptr<btCollisionShape>> _shapes;
  size_t _shapesAfterPrune = 0;
};

}  // namespace detail

using detail::PhysicsWorld;

namespace {

struct Filter {
  uint32_t layerMask;
  bool hitTriggers;

  bool Accepts(const btBroadphaseProxy* proxy) const {
    if (!hitTriggers && (proxy->m_collisionFilterMask & kTriggerFlag) != 0) return false;
    return (layerMask & static_cast<uint32_t>(proxy->m_collisionFilterGroup)) != 0;
  }
};

/// The nearest hit per collider, in the order the colliders were first met.
class HitList {
 public:
  void Note(const btCollisionObject* object, btScalar fraction, const btVector3& normal,
            const btVector3& point) {
    for (auto& hit : _hits) {
      if (hit.object != object) continue;
      if (fraction < hit.fraction) hit = {object, fraction, normal, point};
      return;
    }
    _hits.push_back({object, fraction, normal, point});
  }

  std::vector<RaycastHit> Results(float length) const {
    std::vector<RaycastHit> results;
    results.reserve(_hits.size());
    for (const auto& hit : _hits) {
      auto* collider = static_cast<Collider*>(hit.object->getUserPointer());
      results.push_back({Weak<Collider>(collider), FromBullet(hit.point), UnitNormal(hit.normal),
                         hit.fraction * length});
    }
    return results;
  }

 private:
  struct Hit {
    const btCollisionObject* object;
    btScalar fraction;
    btVector3 normal;
    btVector3 point;
  };
  std::vector<Hit> _hits;
};

/// A result callback of the library that skips the colliders a query's filter refuses.
template <class Base>
struct Filtered : Base {
  template <class... Args>
  explicit Filtered(Filter filter, Args&&... args)
      : Base(std::forward<Args>(args)...), filter(filter) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accepts(proxy); }

  Filter filter;
};

btVector3 WorldNormal(const btCollisionObject* object, const btVector3& normal, bool inWorld) {
  return inWorld ? normal : object->getWorldTransform().getBasis() * normal;
}

struct AllRayHits : Filtered<btCollisionWorld::RayResultCallback> {
  AllRayHits(const btVector3& from, const btVector3& to, Filter filter)
      : Filtered(filter), from(from), to(to) {}

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                           bool normalInWorldSpace) override {
    const btCollisionObject* object = result.m_collisionObject;
    hits.Note(object, result.m_hitFraction,
              WorldNormal(object, result.m_hitNormalLocal, normalInWorldSpace),
              from.lerp(to, result.m_hitFraction));
    m_collisionObject = object;
    // Leaving the closest fraction at 1 lets every collider along the ray report.
    return m_closestHitFraction;
  }

  btVector3 from;
  btVector3 to;
  HitList hits;
};

using NearestRayHit = Filtered<btCollisionWorld::ClosestRayResultCallback>;

struct AllSweepHits : Filtered<btCollisionWorld::ConvexResultCallback> {
  using Filtered::Filtered;

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                           bool normalInWorldSpace) override {
    const btCollisionObject* object = result.m_hitCollisionObject;
    // The point the library reports for a sweep is in world space already.
    hits.Note(object, result.m_hitFraction,
              WorldNormal(object, result.m_hitNormalLocal, normalInWorldSpace),
              result.m_hitPointLocal);
    return m_closestHitFraction;
  }

  HitList hits;
};

struct Overlaps : Filtered<btCollisionWorld::ContactResultCallback> {
  Overlaps(const btCollisionObject* probe, Filter filter) : Filtered(filter), probe(probe) {}

  btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* first, int, int,
                           const btCollisionObjectWrapper* second, int, int) override {
    const btCollisionObject* other = first->getCollisionObject() == probe
                                         ? second->getCollisionObject()
                                         : first->getCollisionObject();
    auto* collider = static_cast<Collider*>(other->getUserPointer());
    if (std::find(colliders.begin(), colliders.end(), collider) == colliders.end())
      colliders.push_back(collider);
    return 0.0f;
  }

  const btCollisionObject* probe;
  std::vector<Collider*> colliders;
};

btQuaternion ToBullet(Quaternion q) {
  btQuaternion rotation(q.x, q.y, q.z, q.w);
  // A zero quaternion (a default-constructed value) stands for no turn.
  return rotation.length2() > 0.0f ? rotation.normalized() : btQuaternion::getIdentity();
}

struct Segment {
  btVector3 from;
  btVector3 to;
  float length;
};

/// Brings the colliders up to date, then gives the part of the ray that a query must test; none
/// when the ray can hit nothing.
std::optional<Segment> RaySegment(const Ray& ray, float maxDistance) {
  Physics::SyncTransforms();
  Vector3 unit = ray.direction.Normalized();
  btVector3 from = ToBullet(ray.origin);
  float length = 0.0f;
  if (unit == Vector3::Zero() || !Finite(ray.origin) ||
      !PhysicsWorld::Get().Reach(from, maxDistance, 0.0f, length))
    return std::nullopt;
  return Segment{from, from + ToBullet(unit) * length, length};
}

std::vector<RaycastHit> Sweep(Vector3 center, Vector3 halfExtents, Vector3 direction,
                              Quaternion orientation, float maxDistance, int layerMask,
                              bool hitTriggers) {
  Physics::SyncTransforms();
  auto& world = PhysicsWorld::Get();
  Vector3 unit = direction.Normalized();
  Vector3 half = Abs(halfExtents);
  float length = 0.0f;
  btVector3 from = ToBullet(center);
  if (unit == Vector3::Zero() || !Finite(center) || !Finite(half) ||
      !world.Reach(from, maxDistance, half.Magnitude(), length))
    return {};
  btBoxShape box(ToBullet(half));
  btQuaternion rotation = ToBullet(orientation);
  AllSweepHits hits({static_cast<uint32_t>(layerMask), hitTriggers});
  world.World().convexSweepTest(&box, btTransform(rotation, from),
                                btTransform(rotation, from + ToBullet(unit) * length), hits);
  return hits.hits.Results(length);
}

std::vector<Collider*> Overlap(btCollisionShape& shape, Vector3 center, Quaternion orientation,
                               int layerMask, bool hitTriggers) {
  Physics::SyncTransforms();
  if (!Finite(center)) return {};
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(btTransform(ToBullet(orientation), ToBullet(center)));
  Overlaps overlaps(&probe, {static_cast<uint32_t>(layerMask), hitTriggers});
  PhysicsWorld::Get().World().contactTest(&probe, overlaps);
  return std::move(overlaps.colliders);
}

}  // namespace

Collider::Collider(ColliderShape shape) : _shape(shape) {}

Collider::~Collider() {
  if (_body) PhysicsWorld::Get().Remove(*this);
}

void Collider::OnEnable() {
  // The world first: it decides where the library's allocations come from.
  PhysicsWorld& world = PhysicsWorld::Get();
  if (!_body) {
    _body = std::make_unique<detail::ColliderBody>();
    _body->object.setUserPointer(this);
  }
  world.Add(*this);
}

void Collider::OnDisable() {
  if (_body) PhysicsWorld::Get().Remove(*this);
}

void Collider::SetTrigger(bool trigger) {
  _isTrigger = trigger;
  if (_body && _body->inWorld) PhysicsWorld::Get().Refilter(*this);
}

void Collider::OnLayerChanged() {
  if (_body && _body->inWorld) PhysicsWorld::Get().Refilter(*this);
}

void Collider::MarkShapeDirty() {
  if (!_body) return;
  _body->shapeDirty = true;
  PhysicsWorld::Get().Touch(*this);
}

Bounds Collider::GetBounds() {
  const Transform* transform = GetTransform();
  Vector3 position = transform ? transform->GetPosition() : Vector3::Zero();
  if (!_body || _body->slot < 0) return Bounds(position, Vector3::Zero());
  PhysicsWorld::Get().Refresh(*this);
  if (!_body->inWorld) return Bounds(position, Vector3::Zero());
  btVector3 low;
  btVector3 high;
  _body->shape->getAabb(_body->object.getWorldTransform(), low, high);
  Bounds bounds;
  bounds.SetMinMax(FromBullet(low), FromBullet(high));
  return bounds;
}

SceneObject* RaycastHit::GetSceneObject() const {
  const Collider* owner = collider.Get();
  return owner ? owner->GetSceneObject() : nullptr;
}

Transform* RaycastHit::GetTransform() const {
  const Collider* owner = collider.Get();
  return owner ? owner->GetTransform() : nullptr;
}

void Physics::SyncTransforms() { PhysicsWorld::Get().Sync(); }

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      bool hitTriggers) {
  std::optional<Segment> segment = RaySegment(ray, maxDistance);
  if (!segment) return false;
  NearestRayHit nearest({static_cast<uint32_t>(layerMask), hitTriggers}, segment->from,
                        segment->to);
  PhysicsWorld::Get().World().rayTest(segment->from, segment->to, nearest);
  if (!nearest.hasHit()) return false;
  auto* collider = static_cast<Collider*>(nearest.m_collisionObject->getUserPointer());
  hit = {Weak<Collider>(collider), FromBullet(nearest.m_hitPointWorld),
         UnitNormal(nearest.m_hitNormalWorld), nearest.m_closestHitFraction * segment->length};
  return true;
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, bool hitTriggers) {
  RaycastHit hit;
  return Raycast(ray, hit, maxDistance, layerMask, hitTriggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            bool hitTriggers) {
  std::optional<Segment> segment = RaySegment(ray, maxDistance);
  if (!segment) return {};
  AllRayHits all(segment->from, segment->to, {static_cast<uint32_t>(layerMask), hitTriggers});
  PhysicsWorld::Get().World().rayTest(segment->from, segment->to, all);
  return all.hits.Results(segment->length);
}

std::vector<RaycastHit> Physics::BoxCastAll(Vector3 center, Vector3 halfExtents, Vector3 direction,
                                            Quaternion orientation, float maxDistance,
                                            int layerMask, bool hitTriggers) {
  return Sweep(center, halfExtents, direction, orientation, maxDistance, layerMask, hitTriggers);
}

bool Physics::BoxCast(Vector3 center, Vector3 halfExtents, Vector3 direction, RaycastHit& hit,
                      Quaternion orientation, float maxDistance, int layerMask, bool hitTriggers) {
  std::vector<RaycastHit> hits =
      Sweep(center, halfExtents, direction, orientation, maxDistance, layerMask, hitTriggers);
  if (hits.empty()) return false;
  hit = *std::min_element(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
    return a.distance < b.distance;
  });
  return true;
}

std::vector<Collider*> Physics::OverlapBox(Vector3 center, Vector3 halfExtents,
                                           Quaternion orientation, int layerMask,
                                           bool hitTriggers) {
  btBoxShape box(ToBullet(Abs(halfExtents)));
  return Overlap(box, center, orientation, layerMask, hitTriggers);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, int layerMask,
                                              bool hitTriggers) {
  btSphereShape sphere(std::fabs(radius));
  return Overlap(sphere, center, Quaternion::Identity(), layerMask, hitTriggers);
}

}  // namespace velk
