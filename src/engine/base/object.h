// Identity and lifetime for everything the engine and the game share with each other and with
// scripts.
//
// `Ref<T>` owns (an intrusive count), `Weak<T>` observes (a slot and a generation, checked in
// release builds too). Nothing is freed in the middle of a frame: the last release queues the
// object, and `ObjectHeap::FlushFrameEnd` deletes it, so `this` and every local stay valid until
// then. An object can also be destroyed before it is freed (a scene object, a component, an asset);
// from then on every reference to it tests as null, and using one throws `NullReferenceError`.
#pragma once

#include <atomic>
#include <compare>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace velk {

class HeldObjects;
class Object;

namespace detail {
struct Census;
[[noreturn]] void ThrowNullReference(const char* what);

/// The process-wide slot table behind every handle: fixed chunks that are never moved or freed,
/// so that a handle resolves inline and without a lock. Slot 0 is the null handle.
inline constexpr uint32_t kHandleChunkBits = 16;
inline constexpr uint32_t kHandleChunkSize = 1u << kHandleChunkBits;
inline constexpr uint32_t kHandleChunks = 1024;
/// A chunk holds the object of each of its slots, null while the slot is free or its object was
/// destroyed: a slot takes 8 bytes, and the slots of objects made one after another share lines,
/// eight to a line. Which object a handle was taken from is told by the object itself.
struct HandleChunk {
  std::atomic<Object*> objects[kHandleChunkSize];
};
extern constinit std::atomic<HandleChunk*> gHandleChunks[kHandleChunks];
inline HandleChunk& HandleChunkOf(uint32_t slot) noexcept {
  return *gHandleChunks[slot >> kHandleChunkBits].load(std::memory_order_acquire);
}
inline uint32_t HandleIndex(uint32_t slot) noexcept { return slot & (kHandleChunkSize - 1); }
/// The object entry of a slot.
inline std::atomic<Object*>& HandleSlotAt(uint32_t slot) noexcept {
  return HandleChunkOf(slot).objects[HandleIndex(slot)];
}
}  // namespace detail

/// A stable handle to an object: an index into the process-wide slot table and the generation of
/// the object that held the slot when the handle was taken (the low half of its instance id, which
/// no later holder of the slot shares). Zero is the null handle.
struct ObjectHandle {
  uint32_t slot = 0;
  uint32_t generation = 0;

  /// The object, or null when it was destroyed or freed since the handle was taken.
  Object* Resolve() const noexcept;
  explicit operator bool() const noexcept { return Resolve() != nullptr; }
  friend bool operator==(ObjectHandle, ObjectHandle) = default;
};

class Object {
 public:
  Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  void AddRef() const noexcept { _refs.fetch_add(1, std::memory_order_relaxed); }
  /// Drops one reference. The last one queues the object for the frame's end; it is not deleted
  /// here.
  void Release() const noexcept;
  uint32_t RefCount() const noexcept { return _refs.load(std::memory_order_relaxed); }

  /// False once `Destroy` ran or the object was freed. Every reference checks this.
  bool IsAlive() const noexcept { return !_destroyed; }
  /// Ends the object's life now: references turn null, `OnDestroy` runs once. The memory itself is
  /// freed at the frame's end after the last owner let go.
  void Destroy();

  /// The same handle before and after the object's end; from then on it reads null. An object
  /// that lies in a holder's list may have no slot until the first call (see `EnterHolder`).
  ObjectHandle Handle() const noexcept {
    uint32_t slot = _slot.load(std::memory_order_relaxed);
    // One compare for both: no slot, or one that no handle was taken from yet.
    if (slot - 1 >= kSpareSlot - 1) [[unlikely]]
      slot = SlotForHandle();
    return {slot, Generation()};
  }
  /// A process-unique number, never reused (the instance id that scripts and logs see).
  int64_t InstanceId() const noexcept { return _instanceId; }

  /// For holders that show the objects they hold to the census of live objects (`ListHeld`): the
  /// object now lies in such a holder's list, so it gives back the slot that it took when it was
  /// made, unless a handle was taken from it. Objects that nobody observes weakly (most of a
  /// crowd's components and scene objects) then cost no slot; the first `Handle()` takes one.
  void EnterHolder() noexcept;
  /// The object leaves its holder's list and lives on: it takes a slot again (unless it has one),
  /// for the census to find it.
  void LeaveHolder() noexcept;

 protected:
  /// Runs once, inside `Destroy`, while the object is still whole. Overrides call the base last.
  virtual void OnDestroy() {}
  /// Adds every object that this one keeps in a list that it shows to the census through
  /// `EnterHolder` (a scene object's components and children, a scene's roots), alive or not.
  virtual void ListHeld(HeldObjects& held) const {}
  /// For the classes whose objects go into a holder's list once made: the slot taken in the
  /// constructor counts as one that no handle was taken from, so that `EnterHolder` gives it
  /// back.
  void SpareSlot() noexcept { _slot.fetch_or(kSpareSlot, std::memory_order_relaxed); }

 private:
  friend class ObjectHeap;
  friend struct ObjectHandle;
  friend struct detail::Census;

  /// Marks a slot that only the census needs: no handle was taken from it.
  static constexpr uint32_t kSpareSlot = uint32_t{1} << 31;

  /// What a handle carries to tell this object from the slot's earlier and later holders: instance
  /// ids are never given twice, so two holders of one slot share it only 2^32 objects apart.
  uint32_t Generation() const noexcept { return static_cast<uint32_t>(_instanceId); }
  /// The slot of `Handle()` where the object has none or a spare one: taken, or kept for good.
  uint32_t SlotForHandle() const noexcept;
  /// The slot without its mark; 0 when the object has none.
  uint32_t SlotIndex() const noexcept {
    return _slot.load(std::memory_order_acquire) & ~kSpareSlot;
  }

  // The slot table keeps only the object, and the flags come last: a subclass's first small
  // fields take the six bytes after them (a component's flags and frame place do).
  mutable std::atomic<uint32_t> _refs{0};
  /// The slot in the handle table (0: none), marked with `kSpareSlot` while no handle was taken
  /// from it.
  mutable std::atomic<uint32_t> _slot{0};
  int64_t _instanceId = 0;
  bool _destroyed = false;
  bool _queued = false;
};

inline Object* ObjectHandle::Resolve() const noexcept {
  if (slot == 0) return nullptr;
  // A slot is emptied when its object ends, before the memory goes: a found object can be read.
  Object* object = detail::HandleSlotAt(slot).load(std::memory_order_acquire);
  if (!object || object->Generation() != generation) return nullptr;
  return object;
}

/// The owner of the frame-end free list and the weak-slot table.
class ObjectHeap {
 public:
  /// Deletes every object whose last reference went during the frame, including those that the
  /// deletions release in turn. Objects that were taken up again before the flush are kept.
  static void FlushFrameEnd();
  /// Objects waiting for the frame's end.
  static size_t PendingCount();
  /// Live objects in the process (for leak and soak checks).
  static size_t LiveCount();
};

namespace detail {
// The count is the object's own, even when a class names a method of its own `AddRef` or `Release`
// (an asset reference's release, say): such a method hides the object's from a plain call.
template <class T>
void AddOwner(T* object) noexcept {
  if constexpr (std::is_base_of_v<Object, T>) {
    static_cast<const Object*>(object)->AddRef();
  } else {
    object->AddRef();
  }
}
template <class T>
void DropOwner(T* object) noexcept {
  if constexpr (std::is_base_of_v<Object, T>) {
    static_cast<const Object*>(object)->Release();
  } else {
    object->Release();
  }
}
template <class T>
ObjectHandle HandleOf(const T* object) noexcept {
  if constexpr (std::is_base_of_v<Object, T>) {
    return static_cast<const Object*>(object)->Handle();
  } else {
    return object->Handle();
  }
}
}  // namespace detail

/// An owning reference. Tests false when empty or when the object was destroyed.
template <class T>
class Ref {
 public:
  Ref() noexcept = default;
  Ref(std::nullptr_t) noexcept {}
  /// Takes a new reference to an object (which may already have owners).
  explicit Ref(T* object) noexcept : _ptr(object) {
    if (_ptr) detail::AddOwner(_ptr);
  }
  Ref(const Ref& other) noexcept : Ref(other._ptr) {}
  Ref(Ref&& other) noexcept : _ptr(std::exchange(other._ptr, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) noexcept : Ref(other.Raw()) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(Ref<U>&& other) noexcept : _ptr(other.Detach()) {}
  ~Ref() {
    if (_ptr) detail::DropOwner(_ptr);
  }

  Ref& operator=(Ref other) noexcept {
    std::swap(_ptr, other._ptr);
    return *this;
  }

  /// The object if it is alive, else null.
  T* Get() const noexcept { return _ptr && _ptr->IsAlive() ? _ptr : nullptr; }
  /// The held pointer whether or not the object is alive (identity, release).
  T* Raw() const noexcept { return _ptr; }
  T* operator->() const {
    if (!Get()) detail::ThrowNullReference(typeid(T).name());
    return _ptr;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const noexcept { return Get() != nullptr; }

  void Reset() noexcept { Ref().swap(*this); }
  void swap(Ref& other) noexcept { std::swap(_ptr, other._ptr); }
  /// Gives up ownership without releasing.
  T* Detach() noexcept { return std::exchange(_ptr, nullptr); }

  friend bool operator==(const Ref& a, const Ref& b) noexcept { return a._ptr == b._ptr; }
  friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return !a; }
  friend auto operator<=>(const Ref& a, const Ref& b) noexcept { return a._ptr <=> b._ptr; }

 private:
  T* _ptr = nullptr;
};

/// An observing reference: a slot and a generation. Tests false once the object is destroyed or
/// freed.
template <class T>
class Weak {
 public:
  Weak() noexcept = default;
  Weak(std::nullptr_t) noexcept {}
  Weak(const T* object) noexcept : _handle(object ? detail::HandleOf(object) : ObjectHandle{}) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Weak(const Ref<U>& ref) noexcept : Weak(static_cast<const T*>(ref.Get())) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Weak(const Weak<U>& other) noexcept : _handle(other.Handle()) {}

  T* Get() const noexcept { return static_cast<T*>(_handle.Resolve()); }
  Ref<T> Lock() const noexcept { return Ref<T>(Get()); }
  T* operator->() const {
    T* object = Get();
    if (!object) detail::ThrowNullReference(typeid(T).name());
    return object;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const noexcept { return Get() != nullptr; }

  ObjectHandle Handle() const noexcept { return _handle; }
  void Reset() noexcept { _handle = {}; }

  /// Two weak references are equal when they were taken from the same object.
  friend bool operator==(const Weak& a, const Weak& b) noexcept { return a._handle == b._handle; }
  friend bool operator==(const Weak& a, const T* b) noexcept { return a.Get() == b && b; }

 private:
  ObjectHandle _handle;
};

namespace detail {
/// A class that keeps an answer about the most-derived class of each of its objects declares a
/// public `template <class T> static void MadeAs(T& object)`, which `MakeRef<T>` calls.
template <class T>
void NoteMadeAs(T& object) {
  if constexpr (requires { T::template MadeAs<T>(object); }) T::template MadeAs<T>(object);
}
}  // namespace detail

/// A new object of class `T`, owned by the result.
template <class T, class... Args>
Ref<T> MakeRef(Args&&... args) {
  Ref<T> made(new T(std::forward<Args>(args)...));
  detail::NoteMadeAs(*made.Raw());
  return made;
}

/// A checked downcast: null when the object is gone or of another type.
template <class T, class U>
T* Cast(U* object) noexcept {
  return object && object->IsAlive() ? dynamic_cast<T*>(object) : nullptr;
}
template <class T, class U>
Ref<T> Cast(const Ref<U>& ref) noexcept {
  return Ref<T>(Cast<T>(ref.Get()));
}

/// True when the pointer is null or names an object that was destroyed.
inline bool IsNull(const Object* object) noexcept { return !object || !object->IsAlive(); }

}  // namespace velk

template <class T>
struct std::hash<velk::Ref<T>> {
  size_t operator()(const velk::Ref<T>& ref) const noexcept { return std::hash<T*>()(ref.Raw()); }
};
template <class T>
struct std::hash<velk::Weak<T>> {
  size_t operator()(const velk::Weak<T>& weak) const noexcept {
    auto h = weak.Handle();
    return std::hash<uint64_t>()((uint64_t(h.slot) << 32) | h.generation);
  }
};
