#include "engine/scene/transform.h"

#include <algorithm>
#include <array>
#include <new>
#include <utility>

#include "engine/base/error.h"
#include "engine/math/float4.h"
#include "engine/scene/block_pool.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scene_world.h"
#include "engine/scene/transform_world.h"

namespace velk {

using detail::SceneWorld;

namespace {

// The product of the local scales from the root down: the world scale wherever the axes of the
// spaces on the way line up, and it keeps the signs that a matrix read-off loses.
Vector3 ChainScale(const Transform* transform) {
  Vector3 scale = Vector3::One();
  for (; transform; transform = transform->GetParent()) {
    scale = Vector3::Scale(scale, transform->GetLocalScale());
  }
  return scale;
}

float DivideOrKeep(float value, float by) { return by != 0.0f ? value / by : value; }

/// A point in a parent's space taken into the space of a child with this local pose. Kept out of
/// line: the callers' common case, a pose at the identity, then needs no stack frame.
[[gnu::noinline]] Vector3 UndoPose(Vector3 point, const Vector3& position,
                                   const Quaternion& rotation, const Vector3& scale) {
  const Vector3 unrotated = Quaternion::Inverse(rotation) * (point - position);
  return {DivideOrKeep(unrotated.x, scale.x), DivideOrKeep(unrotated.y, scale.y),
          DivideOrKeep(unrotated.z, scale.z)};
}

/// A parent's children or a scene's roots, as the sibling operations see them.
class ChildSiblings {
 public:
  explicit ChildSiblings(detail::ObjectLinks& links) : _links(links) {}
  size_t Size() const { return _links.ChildCount(); }
  const SceneObject* At(size_t i) const { return _links.ChildAt(i); }
  void Erase(size_t at) { _links.EraseChild(at); }
  void Move(size_t from, size_t to) { _links.MoveChild(from, to); }

 private:
  detail::ObjectLinks& _links;
};

class RootSiblings {
 public:
  explicit RootSiblings(std::vector<Ref<SceneObject>>& roots) : _roots(roots) {}
  size_t Size() const { return _roots.size(); }
  const SceneObject* At(size_t i) const { return _roots[i].Raw(); }
  void Erase(size_t at) { _roots.erase(_roots.begin() + static_cast<std::ptrdiff_t>(at)); }
  void Move(size_t from, size_t to) {
    const auto first = _roots.begin();
    if (from < to) {
      std::rotate(first + static_cast<std::ptrdiff_t>(from),
                  first + static_cast<std::ptrdiff_t>(from + 1),
                  first + static_cast<std::ptrdiff_t>(to + 1));
    } else if (to < from) {
      std::rotate(first + static_cast<std::ptrdiff_t>(to),
                  first + static_cast<std::ptrdiff_t>(from),
                  first + static_cast<std::ptrdiff_t>(from + 1));
    }
  }

 private:
  std::vector<Ref<SceneObject>>& _roots;
};

template <class Siblings>
size_t IndexOf(const Siblings& siblings, const SceneObject* object) {
  for (size_t i = 0; i < siblings.Size(); ++i) {
    if (siblings.At(i) == object) return i;
  }
  return siblings.Size();
}

}  // namespace

namespace {

using detail::TransformLayout;

static_assert(TransformLayout::kLine == detail::BlockPool::kLine);
static_assert(sizeof(SceneObject) <= TransformLayout::kObjectRoom);
static_assert(TransformLayout::kStateBytes % alignof(SceneObject) == 0);
static_assert(TransformLayout::kTransformAt % alignof(Transform) == 0);
// A plain transform, its object and its state take three lines.
static_assert(TransformLayout::BlockBytes(sizeof(Transform)) == 3 * TransformLayout::kLine);

// One pool per block size in cache lines: transforms and their subclasses.
constexpr size_t kMaxLines = 16;

std::array<detail::BlockPool*, kMaxLines>& Pools() {
  // Never destroyed: transforms may be freed during static destruction.
  static auto* pools = [] {
    auto* made = new std::array<detail::BlockPool*, kMaxLines>;
    for (size_t i = 0; i < kMaxLines; ++i) {
      (*made)[i] =
          new detail::BlockPool((i + 1) * TransformLayout::kLine, detail::BlockPool::kChunkBytes,
                                detail::BlockPool::kLine, true);
    }
    return made;
  }();
  return *pools;
}

detail::BlockPool& PoolFor(size_t size) {
  const size_t lines = TransformLayout::BlockBytes(size) / TransformLayout::kLine;
  if (lines > kMaxLines) throw std::bad_alloc();
  return *Pools()[lines - 1];
}

std::byte* BlockOf(const void* transform) {
  return static_cast<std::byte*>(const_cast<void*>(transform)) - TransformLayout::kTransformAt;
}

// The kept world matrices, one line each, handed out lowest address first like the transforms
// themselves, so that the matrices of transforms read one after another mostly lie in order too.
detail::BlockPool& WorldPool() {
  // Never destroyed: transforms may be freed during static destruction.
  static auto* pool = new detail::BlockPool(sizeof(Matrix4x4));
  return *pool;
}

// The block that this thread's pools handed out last, for the constructor to check that the
// transform is one of theirs: one made anywhere else would find its state in foreign memory.
thread_local const void* tNewBlock = nullptr;

}  // namespace

Transform::Transform() {
  if (std::exchange(tNewBlock, nullptr) != this) {
    throw StateError("a transform is made only with new or MakeRef, never in place");
  }
  _isTransform = true;
  _created = true;
  new (&Hot()) HotState();
}

Transform::~Transform() {
  Hot().~HotState();
  if (Matrix4x4* world = _world.load(std::memory_order_acquire)) {
    WorldPool().Free(world, sizeof(Matrix4x4));
  }
}

// The sized delete below matches it.
void* Transform::operator new(size_t size) {  // NOLINT(misc-new-delete-overloads)
  const size_t bytes = TransformLayout::BlockBytes(size);
  void* transform =
      static_cast<std::byte*>(PoolFor(size).Allocate(bytes)) + TransformLayout::kTransformAt;
  tNewBlock = transform;
  return transform;
}

void Transform::operator delete(void* block, size_t size) noexcept {
  PoolFor(size).Free(BlockOf(block), TransformLayout::BlockBytes(size));
}

namespace detail {

void* TakeObjectRoom(const Transform& transform) noexcept {
  std::byte* block = BlockOf(&transform);
  for (BlockPool* pool : Pools()) {
    if (pool->Owns(block)) {
      return pool->TakeSecond(block) ? block + TransformLayout::kStateBytes : nullptr;
    }
  }
  return nullptr;
}

void FreeObjectRoom(void* room) noexcept {
  if (!room) return;
  std::byte* block = static_cast<std::byte*>(room) - TransformLayout::kStateBytes;
  for (BlockPool* pool : Pools()) {
    if (pool->Owns(block)) {
      pool->FreeSecond(block);
      return;
    }
  }
}

}  // namespace detail

void Transform::OnDestroy() {
  // Only a transform destroyed apart from its object can still have children here (an object's
  // teardown takes its children first). They see no parent from now on, as through every
  // reference; with the links cut, a world update follows a link without asking whether the
  // parent lives, which would cost a cache miss on the parent's header.
  if (detail::ObjectLinks* links = Links()) {
    for (size_t i = 0; i < links->ChildCount(); ++i) {
      if (Transform* transform = links->ChildAt(i)->HeldTransform()) {
        transform->Hot().parent.Reset();
        transform->MarkDirty();
      }
    }
  }
  if (Hot().stamp & kFolded) UnmarkFolded();
  Component::OnDestroy();
}

void Transform::UnmarkFolded() const {
  Hot().stamp &= ~kFolded;
  ++_foldedChanges;
}

bool Transform::HasIdentityPose() const {
  const HotState& hot = Hot();
  return detail::IsIdentityPose(hot.localPosition, hot.localRotation, hot.localScale);
}

Matrix4x4 Transform::LocalMatrix() const {
  const HotState& hot = Hot();
  return simd::Trs(hot.localPosition, hot.localRotation, hot.localScale);
}

Matrix4x4 Transform::ComposeWorld(const Matrix4x4& parent, const Matrix4x4& local) {
  return simd::ComposeWorld(parent, local);
}

detail::ObjectLinks* Transform::Links() const {
  SceneObject* owner = Owner();
  return owner ? &owner->_links : nullptr;
}

int Transform::ChildCount() const {
  const detail::ObjectLinks* links = Links();
  return links ? static_cast<int>(links->ChildCount()) : 0;
}

Transform* Transform::GetChild(int index) const {
  const detail::ObjectLinks* links = Links();
  CheckIndex(index, links ? links->ChildCount() : 0, "child index");
  return links->ChildAt(static_cast<size_t>(index))->GetTransform();
}

template <class F>
void Transform::WithSiblings(F&& visit) const {
  SceneObject* owner = Owner();
  if (!owner) return;
  if (Transform* parent = GetParent()) {
    detail::ObjectLinks* links = parent->Links();
    if (!links) return;
    ChildSiblings siblings(*links);
    const size_t at = IndexOf(siblings, owner);
    if (at < siblings.Size()) visit(siblings, at);
    return;
  }
  if (Scene* scene = owner->_scene.Get()) {
    RootSiblings siblings(scene->_roots);
    const size_t at = IndexOf(siblings, owner);
    if (at < siblings.Size()) visit(siblings, at);
  }
}

void Transform::Detach() {
  WithSiblings([](auto& siblings, size_t at) { siblings.Erase(at); });
}

int Transform::GetSiblingIndex() const {
  int index = 0;
  WithSiblings([&](auto&, size_t at) { index = static_cast<int>(at); });
  return index;
}

void Transform::SetSiblingIndex(int index) {
  WithSiblings([&](auto& siblings, size_t at) {
    const auto last = static_cast<int>(siblings.Size()) - 1;
    siblings.Move(at, static_cast<size_t>(std::clamp(index, 0, last)));
  });
}

Transform* Transform::GetRoot() const {
  const Transform* root = this;
  while (Transform* parent = root->GetParent())
    root = parent;
  return const_cast<Transform*>(root);
}

bool Transform::IsChildOf(const Transform* parent) const {
  if (!parent) return false;
  for (const Transform* at = this; at; at = at->GetParent()) {
    if (at == parent) return true;
  }
  return false;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  size_t start = 0;
  while (at) {
    const size_t slash = path.find('/', start);
    const std::string_view name =
        path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    const Transform* next = nullptr;
    const detail::ObjectLinks* children = at->Links();
    for (size_t i = 0; children && i < children->ChildCount() && !next; ++i) {
      SceneObject* child = children->ChildAt(i);
      if (child->IsAlive() && child->GetName() == name) next = child->GetTransform();
    }
    at = next;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(at);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  SceneObject* self = GetSceneObject();
  if (!self) detail::ThrowNullReference(typeid(Transform).name());
  SceneObject* parentOwner = parent && parent->IsAlive() ? parent->GetSceneObject() : nullptr;
  if (parent && (!parentOwner || parentOwner->_tornDown)) {
    throw NullReferenceError("the new parent is destroyed");
  }
  if (parent == GetParent()) return;
  if (parent && parent->IsChildOf(this)) {
    throw ArgumentError(
        fmt::format("'{}' cannot be put under itself or below itself", self->GetName()));
  }
  // Worked out without keeping a matrix that the move makes stale at once: bodies put under a
  // holder are often never read in the world again.
  const Vector3 worldPosition =
      worldPositionStays ? LocalToWorldMatrixOnce().GetPosition() : Vector3::Zero();
  const Quaternion worldRotation = worldPositionStays ? GetRotation() : Quaternion::Identity();
  const Vector3 worldScale = worldPositionStays ? ChainScale(this) : Vector3::One();

  Ref<SceneObject> keep(self);
  Scene* oldScene = self->GetScene();
  Detach();
  Scene* newScene;
  if (parent) {
    parentOwner->_links.AddChild(self);
    Hot().parent = Ref<Transform>(parent);
    SceneObject* parentObject = parent->GetSceneObject();
    newScene = parentObject ? parentObject->GetScene() : nullptr;
  } else {
    Hot().parent.Reset();
    newScene = oldScene ? oldScene : &SceneWorld::Get().TargetScene();
    newScene->_roots.push_back(keep);
  }
  // It may have come from no holder (a root of a scene that went) with a slot to give back.
  self->EnterHolder();
  if (newScene != oldScene) self->SetSceneInTree(newScene);

  if (worldPositionStays) {
    HotState& hot = Hot();
    if (parent) {
      hot.localPosition = parent->InverseTransformPoint(worldPosition);
      hot.localRotation = Quaternion::Inverse(parent->GetRotation()) * worldRotation;
      const Vector3 parentScale = ChainScale(parent);
      hot.localScale = {DivideOrKeep(worldScale.x, parentScale.x),
                        DivideOrKeep(worldScale.y, parentScale.y),
                        DivideOrKeep(worldScale.z, parentScale.z)};
    } else {
      hot.localPosition = worldPosition;
      hot.localRotation = worldRotation;
      hot.localScale = worldScale;
    }
  }
  MarkDirty();

  const SceneObject* parentObject = parent ? parent->GetSceneObject() : nullptr;
  const bool parentActive = parent ? parentObject && parentObject->IsActiveInHierarchy() : true;
  const bool active = self->GetActiveSelf() && parentActive;
  if (active != self->IsActiveInHierarchy()) self->PropagateActive(active);
}

void Transform::SetLocalPosition(Vector3 position) {
  Hot().localPosition = position;
  MarkDirty();
}

void Transform::SetLocalRotation(Quaternion rotation) {
  Hot().localRotation = rotation;
  MarkDirty();
}

void Transform::SetLocalScale(Vector3 scale) {
  Hot().localScale = scale;
  MarkDirty();
}

void Transform::SetLocalEulerAngles(Vector3 degrees) {
  SetLocalRotation(Quaternion::Euler(degrees));
}

void Transform::SetLocalPositionAndRotation(Vector3 position, Quaternion rotation) {
  HotState& hot = Hot();
  hot.localPosition = position;
  hot.localRotation = rotation;
  MarkDirty();
}

void Transform::SetPosition(Vector3 position) {
  const Transform* parent = GetParent();
  SetLocalPosition(parent ? parent->InverseTransformPoint(position) : position);
}

Quaternion Transform::GetRotation() const {
  // Composed on each read rather than cached: the world matrix alone fills the cache lines that
  // a frame of moves and reads walks through.
  const Transform* parent = GetParent();
  const Quaternion local = Hot().localRotation;
  return parent ? parent->GetRotation() * local : local;
}

void Transform::SetRotation(Quaternion rotation) {
  const Transform* parent = GetParent();
  SetLocalRotation(parent ? Quaternion::Inverse(parent->GetRotation()) * rotation : rotation);
}

void Transform::SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }

void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
  const Transform* parent = GetParent();
  if (!parent) {
    SetLocalPositionAndRotation(position, rotation);
    return;
  }
  SetLocalPositionAndRotation(parent->InverseTransformPoint(position),
                              Quaternion::Inverse(parent->GetRotation()) * rotation);
}

void Transform::SetForward(Vector3 forward) { SetRotation(Quaternion::LookRotation(forward)); }

void Transform::SetUp(Vector3 up) { SetRotation(Quaternion::FromToRotation(Vector3::Up(), up)); }

void Transform::SetRight(Vector3 right) {
  SetRotation(Quaternion::FromToRotation(Vector3::Right(), right));
}

void Transform::Translate(Vector3 translation, Space relativeTo) {
  const Vector3 offset = relativeTo == Space::Self ? TransformDirection(translation) : translation;
  SetPosition(GetPosition() + offset);
}

void Transform::Rotate(Vector3 eulerDegrees, Space relativeTo) {
  const Quaternion turn = Quaternion::Euler(eulerDegrees);
  if (relativeTo == Space::Self) {
    SetLocalRotation(Hot().localRotation * turn);
  } else {
    SetRotation(turn * GetRotation());
  }
}

void Transform::Rotate(Vector3 axis, float degrees, Space relativeTo) {
  const Quaternion turn = Quaternion::AngleAxis(degrees, axis);
  if (relativeTo == Space::Self) {
    SetLocalRotation(Hot().localRotation * turn);
  } else {
    SetRotation(turn * GetRotation());
  }
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
  const Quaternion turn = Quaternion::AngleAxis(degrees, axis);
  const Vector3 position = point + turn * (GetPosition() - point);
  SetPositionAndRotation(position, turn * GetRotation());
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
  const Vector3 forward = target - GetPosition();
  if (forward.SqrMagnitude() < 1e-10f) return;
  SetRotation(Quaternion::LookRotation(forward, worldUp));
}

const Matrix4x4& Transform::GetLocalToWorldMatrix() const {
  // Roots that gather many objects (a crowd's holders) are read on every move below them. A
  // stamp other than `kDirty` means the matrix was worked out, so its block is there.
  const HotState& hot = Hot();
  if (!hot.parent.Raw() && hot.parentStamp == 0) return *_world.load(std::memory_order_relaxed);
  UpdateWorld();
  return *_world.load(std::memory_order_relaxed);
}

Matrix4x4& Transform::KeptWorld() const {
  if (Matrix4x4* world = _world.load(std::memory_order_acquire)) return *world;
  auto* made = new (WorldPool().Allocate(sizeof(Matrix4x4))) Matrix4x4();
  Matrix4x4* expected = nullptr;
  if (_world.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) return *made;
  // Another thread's read made one first.
  WorldPool().Free(made, sizeof(Matrix4x4));
  return *expected;
}

Matrix4x4 Transform::LocalToWorldMatrixOnce() const {
  bool current = false;
  return WorldWithoutKeeping(current);
}

Matrix4x4 Transform::SettleWorldMatrix() const {
  bool current = false;
  const Matrix4x4 world = WorldWithoutKeeping(current);
  HotState& hot = Hot();
  if (hot.parentStamp == kDirty) hot.parentStamp = kSettled;
  return world;
}

Matrix4x4 Transform::WorldWithoutKeeping(bool& current) const {
  // The rule of `UpdateWorld`: kept values hold while every stamp on the way up matches. A
  // stamp other than `kDirty` and `kSettled` means the matrix was worked out, so its block is
  // there.
  const HotState& hot = Hot();
  const Transform* parent = hot.parent.Raw();
  if (!parent) {
    current = hot.parentStamp == 0;
    if (current) return *_world.load(std::memory_order_relaxed);
    return detail::WorldOf(nullptr, hot.localPosition, hot.localRotation, hot.localScale);
  }
  // A root whose kept matrix holds (the shared parent of a crowd's holders, read once for each
  // of them) is read where it lies, not copied.
  const HotState& parentHot = parent->Hot();
  if (!parentHot.parent.Raw() && parentHot.parentStamp == 0) {
    current = hot.parentStamp == (parentHot.stamp & ~kFolded);
    if (current) return *_world.load(std::memory_order_relaxed);
    return detail::WorldOf(parent->_world.load(std::memory_order_relaxed), hot.localPosition,
                           hot.localRotation, hot.localScale);
  }
  bool parentCurrent = false;
  const Matrix4x4 above = parent->WorldWithoutKeeping(parentCurrent);
  current = parentCurrent && hot.parentStamp == (parentHot.stamp & ~kFolded);
  if (current) return *_world.load(std::memory_order_relaxed);
  return detail::WorldOf(&above, hot.localPosition, hot.localRotation, hot.localScale);
}

Matrix4x4 Transform::GetWorldToLocalMatrix() const { return GetLocalToWorldMatrix().Inverse(); }

Vector3 Transform::TransformPoint(Vector3 point) const {
  // The sums of `Matrix4x4::MultiplyPoint3x4`, here where every move's read-back passes.
  const simd::Float4 r =
      simd::CarryPoint(simd::ColumnsOf(GetLocalToWorldMatrix()), simd::Splat(point.x),
                       simd::Splat(point.y), simd::Splat(point.z));
  return {r[0], r[1], r[2]};
}

Vector3 Transform::InverseTransformPoint(Vector3 point) const {
  // Undoing the pose step by step avoids inverting the matrix on every call.
  const Transform* parent = GetParent();
  const Vector3 local = parent ? parent->InverseTransformPoint(point) : point;
  // Roots that gather many objects (a crowd's bodies, pools) mostly sit on the origin, and every
  // world write below them passes through here.
  const HotState& hot = Hot();
  if (detail::IsIdentityPose(hot.localPosition, hot.localRotation, hot.localScale)) return local;
  return UndoPose(local, hot.localPosition, hot.localRotation, hot.localScale);
}

Vector3 Transform::TransformDirection(Vector3 direction) const { return GetRotation() * direction; }

Vector3 Transform::InverseTransformDirection(Vector3 direction) const {
  return Quaternion::Inverse(GetRotation()) * direction;
}

Vector3 Transform::TransformVector(Vector3 vector) const {
  return GetLocalToWorldMatrix().MultiplyVector(vector);
}

Vector3 Transform::InverseTransformVector(Vector3 vector) const {
  const Transform* parent = GetParent();
  const Vector3 local = parent ? parent->InverseTransformVector(vector) : vector;
  const HotState& hot = Hot();
  const Vector3 unrotated = Quaternion::Inverse(hot.localRotation) * local;
  return {DivideOrKeep(unrotated.x, hot.localScale.x), DivideOrKeep(unrotated.y, hot.localScale.y),
          DivideOrKeep(unrotated.z, hot.localScale.z)};
}

void Transform::UpdateWorld() const {
  // Marking only the written transform keeps a move O(1) and its memory traffic to one object;
  // a read pays a stamp comparison per ancestor instead.
  static uint64_t stamps = 0;
  HotState& hot = Hot();
  const Transform* parent = hot.parent.Raw();
  uint64_t parentStamp = 0;
  if (parent) {
    parent->UpdateWorld();
    parentStamp = parent->Hot().stamp & ~kFolded;
  }
  if (parentStamp == hot.parentStamp) return;
  KeptWorld() = detail::WorldOf(parent ? parent->_world.load(std::memory_order_relaxed) : nullptr,
                                hot.localPosition, hot.localRotation, hot.localScale);
  hot.parentStamp = parentStamp;
  hot.stamp = (hot.stamp & kFolded) | ++stamps;
}

}  // namespace velk
