// The base of everything attached to a scene object: transforms, renderers, colliders, cameras and
// the game's behaviours. The object owns its components; a component names its object without
// owning it, for as long as it lies in the object's list, and reads it as null once the object
// is destroyed.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace velk {

class Component;
class FrameLoop;
struct ClassInfo;
class SceneObject;
class Transform;

namespace detail {
class ObjectLinks;
class SceneWorld;
template <class T>
bool IsA(const Component& component);
template <class T>
T* Narrowed(Component* component);
}  // namespace detail

/// Tells whether a component is of the type asked for. Native callers take `Of<T>()`; the script
/// bindings test against a class table that they pass as `context`.
struct ComponentType {
  bool (*test)(const Component& component, const void* context) = nullptr;
  const void* context = nullptr;

  bool Matches(const Component& component) const { return test(component, context); }

  template <class T>
  static ComponentType Of() {
    return {[](const Component& component, const void*) { return detail::IsA<T>(component); }};
  }
  /// Components whose class is `type` or derives from it, by their class tables (for callers that
  /// know a type only at run time, such as the script bindings).
  static ComponentType OfClass(const ClassInfo& type);
};

/// What a component sees, in this order:
/// - `OnCreate` once, when its object is first active in the hierarchy: inside `AddComponent` (or
///   inside the clone) for an active object, else at the object's first activation. A disabled
///   component gets it too.
/// - `OnEnable` whenever it becomes enabled on an object active in the hierarchy, `OnDisable` when
///   it stops being so (also just before it is destroyed).
/// - `Start` once, at the start of the first frame in which it is enabled and active, before its
///   first `FixedUpdate` or `Update`; one enabled during a frame starts in the next.
/// - `FixedUpdate`, `Update`, `LateUpdate` and `OnGui` in every frame while enabled and active,
///   and `OnAppPause`, `OnAppQuit` and `OnLowMemory` when the application reports them. All of
///   these go to components in the order in which they were last enabled.
/// - `OnDestroy` once, when it or its object is destroyed (also when the object was never active).
/// A callback that throws is logged with the component and the frame goes on.
class VELK_REFLECT Component : public Object {
 public:
  /// Leaves the frame list, when a component ended without its disable callbacks is still in it.
  ~Component() override;

  /// Whether objects of class `T` may do something in a callback that the frame list delivers
  /// (`Start`, the updates, `OnGui` and the application's events): false only when `T` inherits
  /// every one of them from `Component` as they are, doing nothing. Overrides that are hidden from
  /// here (protected or private in `T` or a class between) count as done.
  template <class T>
  static constexpr bool HasFrameCallbacks() {
    using Plain = void (Component::*)();
    return !(
        requires { requires std::is_same_v<decltype(&T::Start), Plain>; } &&
        requires { requires std::is_same_v<decltype(&T::FixedUpdate), Plain>; } &&
        requires { requires std::is_same_v<decltype(&T::Update), Plain>; } &&
        requires { requires std::is_same_v<decltype(&T::LateUpdate), Plain>; } &&
        requires { requires std::is_same_v<decltype(&T::OnGui), Plain>; } &&
        requires {
          requires std::is_same_v<decltype(&T::OnAppPause), void (Component::*)(bool)>;
        } && requires { requires std::is_same_v<decltype(&T::OnAppQuit), Plain>; } &&
        requires { requires std::is_same_v<decltype(&T::OnLowMemory), Plain>; });
  }
  /// Called by `MakeRef`: a component made as a class that does nothing in the frame callbacks
  /// stays out of the frame list. Components made otherwise are listed, as they may.
  template <class T>
  static void MadeAs(T& component) noexcept {
    if constexpr (!HasFrameCallbacks<T>()) static_cast<Component&>(component)._framed = false;
  }

  /// The object this is attached to; null once the object or the component is destroyed.
  SceneObject* GetSceneObject() const;
  /// The object's transform; null once the object is destroyed.
  Transform* GetTransform() const;
  /// The name of the object. Throws `NullReferenceError` once the object is destroyed.
  const std::string& GetName() const;

  bool IsEnabled() const { return _enabled; }
  /// Transforms are always enabled: they refuse with `StateError`.
  void SetEnabled(bool enabled);
  /// True while enabled on an object that is active in the hierarchy (from `OnEnable` to
  /// `OnDisable`).
  bool IsActiveAndEnabled() const { return _enableCalled; }

  /// Destroys it now: `OnDisable` when it was enabled, then `OnDestroy`; every reference turns
  /// null. A transform goes only with its object: it refuses with `StateError`.
  void Destroy();
  /// Destroys it at the end of the frame; until then it works as before. Transforms refuse.
  void DestroyLater();

  /// The first component of that type on the same object, or null.
  VELK_NATIVE Component* GetComponent(ComponentType type) const;
  /// The first of that type on the object or below it, depth first; objects that are not active
  /// in the hierarchy count only with `includeInactive`.
  VELK_NATIVE Component* GetComponentInChildren(ComponentType type,
                                                bool includeInactive = false) const;
  /// The first of that type on the object or above it, nearest first.
  VELK_NATIVE Component* GetComponentInParent(ComponentType type,
                                              bool includeInactive = false) const;

  /// The same by the full name of a described class; `ArgumentError` for an unknown name.
  Component* GetComponent(std::string_view className) const;
  Component* GetComponentInChildren(std::string_view className, bool includeInactive = false) const;
  Component* GetComponentInParent(std::string_view className, bool includeInactive = false) const;

  template <class T>
  T* GetComponent() const {
    return detail::Narrowed<T>(GetComponent(ComponentType::Of<T>()));
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    return detail::Narrowed<T>(GetComponentInChildren(ComponentType::Of<T>(), includeInactive));
  }
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    return detail::Narrowed<T>(GetComponentInParent(ComponentType::Of<T>(), includeInactive));
  }

 protected:
  /// A component goes into its object's list, which shows it to the census of live objects: it
  /// takes a slot of the handle table only once a handle is taken from it.
  Component() { SpareSlot(); }

  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnGui() {}
  virtual void OnAppPause(bool paused) {}
  virtual void OnAppQuit() {}
  virtual void OnLowMemory() {}
  /// The object's layer changed (for components that keep it where they are listed).
  virtual void OnLayerChanged() {}

 private:
  friend class FrameLoop;
  friend class SceneObject;
  friend class Transform;
  friend class detail::ObjectLinks;
  friend class detail::SceneWorld;

  /// The object, while it is alive and this lies in its list.
  SceneObject* Owner() const;

  /// The object became active in the hierarchy, or the component was added to an active one.
  void Activate();
  /// The object stops being active in the hierarchy, or the component is about to go.
  void Deactivate();
  /// Ends the component's life; a throwing `OnDestroy` is logged, the component is gone anyway.
  void EndLife();

  // The flags and the frame place first: they fill the room after the object's own fields, and
  // a component takes 40 bytes.
  bool _enabled : 1 = true;
  bool _created : 1 = false;
  bool _enableCalled : 1 = false;
  bool _started : 1 = false;
  bool _destroyQueued : 1 = false;
  bool _isTransform : 1 = false;
  /// Its class may do something in the frame callbacks, so it is listed while enabled and active.
  bool _framed : 1 = true;
  /// It was attached to an object once; it is never attached again.
  bool _attached : 1 = false;
  /// The component's place in the frame list, or -1 while it receives no frame callbacks.
  int32_t _frameSlot = -1;
  /// The object whose list holds this, null once it left the list. Not a weak handle: the object
  /// forgets it before its memory goes, and a handle would cost every scene object a slot.
  SceneObject* _owner = nullptr;
};

namespace detail {

/// The answers of `IsA<T>` for the classes last asked about. Whether a component of one class is
/// a `T` never changes, and lookups mostly walk many objects of a few classes: a kept answer costs
/// a load and a compare where the cast walks the class hierarchy comparing names.
template <class T>
struct KindAnswers {
  static constexpr unsigned kSlots = 16;
  /// A class's type description (its address) with the answer in the lowest bit; 0 when empty.
  /// Each slot is one word, so threads asking at once see an answer whole or none.
  static inline std::atomic<uintptr_t> slots[kSlots] = {};

  static std::atomic<uintptr_t>& SlotFor(uintptr_t type) {
    return slots[(type * 0x9E3779B97F4A7C15ull) >> 60];
  }
};

template <class T>
bool IsA(const Component& component) {
  static_assert(alignof(std::type_info) > 1, "the answer bit needs a free low bit");
  const auto type = reinterpret_cast<uintptr_t>(&typeid(component));
  std::atomic<uintptr_t>& slot = KindAnswers<T>::SlotFor(type);
  const uintptr_t kept = slot.load(std::memory_order_relaxed);
  if ((kept & ~uintptr_t(1)) == type) return (kept & 1) != 0;
  const bool is = dynamic_cast<const T*>(&component) != nullptr;
  slot.store(type | uintptr_t(is), std::memory_order_relaxed);
  return is;
}

/// A component that a test of `ComponentType::Of<T>` accepted, as a `T`: a plain pointer
/// adjustment wherever the language allows one, a cast for interfaces and virtual bases.
template <class T>
T* Narrowed(Component* component) {
  if constexpr (requires { static_cast<T*>(std::declval<Component*>()); }) {
    return static_cast<T*>(component);
  } else {
    return dynamic_cast<T*>(component);
  }
}

}  // namespace detail

}  // namespace velk
