// The placement of a scene object: its parent and children, and its position, rotation and scale
// relative to the parent. Every object has exactly one, made with it and destroyed with it. World
// values are cached and stamped: a write only marks its own transform, and a read recomputes a
// transform when it was marked or its parent's stamp moved since, so moving is cheap, an unchanged
// world pose is read back without arithmetic, and every write is visible at once to the next query.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {

class Scene;
class Transform;

namespace detail {
class ObjectLinks;

/// A transform lies at the end of a block of its own, which holds before it its state (one cache
/// line) and the room of the scene object that it places: an object, its transform and the
/// transform's state are one block, and a transform finds its state and its object's room at
/// fixed distances below its own address.
struct TransformLayout {
  static constexpr size_t kLine = 64;
  static constexpr size_t kStateBytes = kLine;
  static constexpr size_t kObjectRoom = 80;
  /// Where in its block a transform starts.
  static constexpr size_t kTransformAt = kStateBytes + kObjectRoom;
  /// The block of a transform of `size` bytes, in whole lines.
  static constexpr size_t BlockBytes(size_t size) {
    return (kTransformAt + size + kLine - 1) / kLine * kLine;
  }
};

/// The room of the object that `transform` places, taken for it; null when an object took it
/// before. For `SceneObject`, which lies there.
void* TakeObjectRoom(const Transform& transform) noexcept;
/// Gives back the room that `TakeObjectRoom` took, once the object is gone.
void FreeObjectRoom(void* room) noexcept;
}  // namespace detail

/// The frame in which a direction or rotation is given.
enum class Space : uint8_t { World, Self };

class VELK_REFLECT Transform : public Component {
 public:
  VELK_NATIVE Transform();
  ~Transform() override;

  // NOLINTNEXTLINE(misc-new-delete-overloads): the sized delete below is its match.
  VELK_NATIVE static void* operator new(size_t size);
  VELK_NATIVE static void operator delete(void* block, size_t size) noexcept;
  // A transform finds its state from its own address, which only its pools hand out.
  VELK_NATIVE static void* operator new[](size_t size) = delete;

  Transform* GetParent() const { return Hot().parent.Get(); }
  /// The parent as held, whether or not it is alive, without reading it: for asking the memory
  /// system for it ahead of a read. Null at a root.
  VELK_NATIVE const Transform* HeldParent() const { return Hot().parent.Raw(); }
  /// Moves the object under `parent` (null: to the root of its scene), last among its siblings.
  /// With `worldPositionStays` the world pose is kept (the scale exactly only while the axes of
  /// the old and new spaces line up); otherwise the local pose is. Throws `ArgumentError` when
  /// `parent` is the object itself or lies below it.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int ChildCount() const;
  /// Throws `IndexError` outside 0..ChildCount()-1.
  Transform* GetChild(int index) const;
  int GetSiblingIndex() const;
  /// Moves it among its siblings (clamped to the ends).
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(INT32_MAX); }
  /// The topmost ancestor, or itself.
  Transform* GetRoot() const;
  /// True when `parent` is this transform or one of its ancestors.
  bool IsChildOf(const Transform* parent) const;
  /// A child by name, or by a path of child names "a/b/c", inactive ones included; null when
  /// none matches.
  Transform* Find(std::string_view path) const;

  /// The local pose where it lies, valid while the transform lives: for walks that read the
  /// poses of many transforms and would only copy them.
  VELK_NATIVE const Vector3& LocalPositionRef() const { return Hot().localPosition; }
  VELK_NATIVE const Quaternion& LocalRotationRef() const { return Hot().localRotation; }
  VELK_NATIVE const Vector3& LocalScaleRef() const { return Hot().localScale; }

  Vector3 GetLocalPosition() const { return Hot().localPosition; }
  void SetLocalPosition(Vector3 position);
  Quaternion GetLocalRotation() const { return Hot().localRotation; }
  void SetLocalRotation(Quaternion rotation);
  Vector3 GetLocalScale() const { return Hot().localScale; }
  void SetLocalScale(Vector3 scale);
  Vector3 GetLocalEulerAngles() const { return Hot().localRotation.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 degrees);
  void SetLocalPositionAndRotation(Vector3 position, Quaternion rotation);

  Vector3 GetPosition() const { return GetLocalToWorldMatrix().GetPosition(); }
  void SetPosition(Vector3 position);
  Quaternion GetRotation() const;
  void SetRotation(Quaternion rotation);
  Vector3 GetEulerAngles() const { return GetRotation().EulerAngles(); }
  void SetEulerAngles(Vector3 degrees);
  void SetPositionAndRotation(Vector3 position, Quaternion rotation);
  /// The world scale, read off the world matrix (approximate under skewing parents).
  Vector3 GetLossyScale() const { return GetLocalToWorldMatrix().LossyScale(); }

  /// The world directions of the object's +z, +y and +x axes.
  Vector3 GetForward() const { return GetRotation() * Vector3::Forward(); }
  Vector3 GetUp() const { return GetRotation() * Vector3::Up(); }
  Vector3 GetRight() const { return GetRotation() * Vector3::Right(); }
  /// Turns the object so that +z points along `forward` (with y kept up as far as it can be).
  void SetForward(Vector3 forward);
  /// Turns the object the shortest way so that +y points along `up`.
  void SetUp(Vector3 up);
  /// Turns the object the shortest way so that +x points along `right`.
  void SetRight(Vector3 right);

  /// Moves by `translation`, given along the object's own axes or the world's.
  void Translate(Vector3 translation, Space relativeTo = Space::Self);
  /// Turns by Euler angles in degrees (z, then x, then y) about its own axes or the world's.
  void Rotate(Vector3 eulerDegrees, Space relativeTo = Space::Self);
  /// Turns by `degrees` about `axis`, an axis of its own or of the world.
  void Rotate(Vector3 axis, float degrees, Space relativeTo = Space::Self);
  /// Turns position and rotation by `degrees` about the world axis through `point`.
  void RotateAround(Vector3 point, Vector3 axis, float degrees);
  /// Turns +z toward a world point.
  void LookAt(Vector3 target, Vector3 worldUp = Vector3::Up());

  /// Counts the changes of any transform's local pose or parent, process-wide, so that caches of
  /// world poses can tell at a glance that nothing has moved since they were filled.
  static uint64_t ChangeCount() { return _changeCount; }

  /// Marks the transform as one that a cache leans on staying as it is: the next change of its
  /// local pose or parent, or its end, counts in `FoldedChangeCount` and clears the mark. For
  /// caches that keep a descendant's world matrix as an ancestor's times the fixed local
  /// matrices in between (a crowd's body root and body child under their moving holder).
  VELK_NATIVE void MarkFolded() const { Hot().stamp |= kFolded; }
  /// Counts, process-wide, the changes and ends of transforms marked by `MarkFolded`.
  VELK_NATIVE static uint64_t FoldedChangeCount() { return _foldedChanges; }
  /// The local pose is exactly no offset, turn or scale: the world matrix is the parent's.
  VELK_NATIVE bool HasIdentityPose() const;
  /// The local pose as a matrix.
  VELK_NATIVE Matrix4x4 LocalMatrix() const;
  /// The local pose or parent changed since the world matrix was last worked out (or settled,
  /// see `SettleWorldMatrix`), or it never was.
  VELK_NATIVE bool IsWorldStale() const { return Hot().parentStamp == kDirty; }
  /// The world matrix of a child whose local matrix is `local` under a parent whose world matrix
  /// is `parent`, summed exactly as the transforms sum their own.
  VELK_NATIVE static Matrix4x4 ComposeWorld(const Matrix4x4& parent, const Matrix4x4& local);

  /// Asks the memory system for the transform and its state, for walks that know their next
  /// transforms ahead of reaching them (a hint only). A world read reads both, the object for
  /// where its kept matrix lies.
  VELK_NATIVE void Prefetch() const {
    __builtin_prefetch(this);
    __builtin_prefetch(&Hot());
  }

  /// Local space to world space; cached until something above or here moves.
  const Matrix4x4& GetLocalToWorldMatrix() const;
  /// The same value, worked out without keeping it, nor its ancestors', where the kept ones are
  /// out of date: for a reader that needs it once of a transform whose world matrix nobody else
  /// reads (a crowd's bodies, which their crowd keeps), for whom keeping it would cost a block.
  VELK_NATIVE Matrix4x4 LocalToWorldMatrixOnce() const;
  /// The same, and from now until the next change of its local pose or parent the transform
  /// no longer counts as stale (`IsWorldStale`): for caches that tell a transform that moves
  /// from one that has come to rest by its staleness, and keep the world matrix themselves.
  VELK_NATIVE Matrix4x4 SettleWorldMatrix() const;
  Matrix4x4 GetWorldToLocalMatrix() const;
  Vector3 TransformPoint(Vector3 point) const;
  Vector3 InverseTransformPoint(Vector3 point) const;
  /// Directions turn with the rotation only; vectors also scale.
  Vector3 TransformDirection(Vector3 direction) const;
  Vector3 InverseTransformDirection(Vector3 direction) const;
  Vector3 TransformVector(Vector3 vector) const;
  Vector3 InverseTransformVector(Vector3 vector) const;

 protected:
  void OnDestroy() override;

 private:
  friend class SceneObject;
  friend class Scene;

  /// A parent stamp that no recomputation hands out: the local pose changed since the last one.
  static constexpr uint64_t kDirty = UINT64_MAX;
  /// Another: the pose has not changed since `SettleWorldMatrix`, which kept no matrix.
  static constexpr uint64_t kSettled = UINT64_MAX - 1;
  /// The mark of `MarkFolded`, kept in the top bit of the stamp (which no count reaches).
  static constexpr uint64_t kFolded = uint64_t{1} << 63;

  /// What a move touches, and nothing else: one cache line at the start of the transform's block
  /// (see `Hot`), so that a walk over transforms reads exactly these lines and no object
  /// headers.
  struct alignas(64) HotState {
    Vector3 localPosition = Vector3::Zero();
    Quaternion localRotation = Quaternion::Identity();
    Vector3 localScale = Vector3::One();
    /// Owning, unlike other back references: every world update reads the parent, and a weak
    /// handle's table lookup was the largest cost of walking many transforms. The link is cut
    /// whenever the child leaves the parent (re-parenting, destruction of either), so it forms no
    /// lasting cycle with the parent's list of children, and a parent that it names is alive.
    Ref<Transform> parent;
    /// Taken from a process-wide counter whenever the world values are recomputed; the parent's
    /// stamp at that time (or `kDirty`) tells whether they still hold. The stamp's top bit is
    /// the mark of `MarkFolded`, not part of the count.
    uint64_t parentStamp = kDirty;
    uint64_t stamp = 0;
  };
  static_assert(sizeof(HotState) == 64);

  /// The state lies at a fixed distance below the object (see `TransformLayout`): no pointer to
  /// load, nothing to work out. It stamps the kept world matrix as much as it holds the pose, so
  /// const reads may refresh it.
  HotState& Hot() const {
    const auto at = reinterpret_cast<uintptr_t>(this) - detail::TransformLayout::kTransformAt;
    return *std::launder(reinterpret_cast<HotState*>(at));
  }

  void MarkDirty() {
    HotState& hot = Hot();
    hot.parentStamp = kDirty;
    if (hot.stamp & kFolded) [[unlikely]]
      UnmarkFolded();
    ++_changeCount;
  }
  /// Clears the mark of `MarkFolded` and counts the change.
  void UnmarkFolded() const;
  /// Brings the cached world values up to date, the ancestors' first.
  void UpdateWorld() const;
  /// The kept world matrix, made (with no value yet) on the first call.
  Matrix4x4& KeptWorld() const;
  /// The world matrix as `UpdateWorld` would work it out, keeping nothing; `current` tells
  /// whether the kept one was up to date (and so is the one returned).
  Matrix4x4 WorldWithoutKeeping(bool& current) const;
  /// Calls `visit` with the list that holds this object (its parent's children or its scene's
  /// roots) and its place in it; nothing when it is in none.
  template <class F>
  void WithSiblings(F&& visit) const;
  /// Takes the object out of its parent's children or its scene's roots.
  void Detach();
  /// The object's components and children, through which the transform reaches its children
  /// (kept by the object so that a transform stays one cache line); null once the object is gone.
  detail::ObjectLinks* Links() const;

  /// The world matrix as last worked out, in a block of its own: taken on the first world read,
  /// so that the many transforms whose world matrix nobody asks for (a crowd's bodies, whose
  /// cull works it out from their holders) keep none. Kept until the transform ends, and set
  /// once, so that any thread's read finds it whole.
  mutable std::atomic<Matrix4x4*> _world{nullptr};

  static inline uint64_t _changeCount = 0;
  static inline uint64_t _foldedChanges = 0;
};

}  // namespace velk
