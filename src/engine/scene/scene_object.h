// A named node of a scene: a transform, a list of components, a layer, a tag and an active flag.
// A scene owns its root objects and every object owns its children and components; everything else
// refers to objects weakly. An object lives until it is destroyed, by itself, with its parent or
// with its scene, and from then on every reference to it tests as null.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {

class Scene;
class Transform;
struct Quaternion;
struct Vector3;

namespace detail {
/// An object's components and children, owned, in one list: the components first (the transform
/// first among them, then the others in the order they were added), then the children in sibling
/// order. Most objects have a transform, a component or two and a child or none, so the list
/// keeps its first four entries in place of a heap block. Entries read as held, alive or not;
/// pointers into the list last until its next change.
class ObjectLinks {
 public:
  ObjectLinks() noexcept : _room{} {}
  ObjectLinks(const ObjectLinks&) = delete;
  ObjectLinks& operator=(const ObjectLinks&) = delete;
  ~ObjectLinks() { EraseRange(0, _size); }

  size_t ComponentCount() const noexcept { return _components; }
  size_t ChildCount() const noexcept { return _size - _components; }
  Component* ComponentAt(size_t i) const noexcept { return static_cast<Component*>(Data()[i]); }
  SceneObject* ChildAt(size_t i) const noexcept;

  /// Adds a component after the others. Throws `StateError` past 65,535 components.
  void AddComponent(Component* component);
  /// Adds a child after the others.
  void AddChild(SceneObject* child);
  void EraseChild(size_t at) noexcept { EraseRange(_components + at, _components + at + 1); }
  /// Moves a child from one place among the children to another, the others keeping their order.
  void MoveChild(size_t from, size_t to) noexcept;
  /// Removes the components, or the children, for which `test` holds, keeping the others' order.
  template <class Test>
  void EraseComponentsIf(Test&& test) {
    _components -= static_cast<uint16_t>(EraseIf(
        0, _components, [&](Object* entry) { return test(static_cast<Component*>(entry)); }));
  }
  template <class Test>
  void EraseChildrenIf(Test&& test);
  void ClearComponents() noexcept {
    EraseRange(0, _components);
    _components = 0;
  }
  void ClearChildren() noexcept { EraseRange(_components, _size); }

 private:
  static constexpr uint32_t kRoom = 4;
  /// The step of the first heap block (8 entries), and the length from which a list grows by
  /// single steps.
  static constexpr uint8_t kFirstStep = 4;
  static constexpr size_t kGrowByQuartersFrom = 64;

  Object** Data() noexcept { return _capacityStep == 0 ? _room : _heap; }
  Object* const* Data() const noexcept { return _capacityStep == 0 ? _room : _heap; }
  /// A heap block's entries by its step, (4 + step % 4) << (step / 4): from step 4 on, 8, 10, 12,
  /// 14, 16, 20 and so on, each a seventh to a quarter more than the one before.
  static size_t CapacityOf(uint8_t step) noexcept { return size_t{4 + (step & 3u)} << (step >> 2); }
  size_t Capacity() const noexcept {
    return _capacityStep == 0 ? kRoom : CapacityOf(_capacityStep);
  }
  /// Takes a reference to `entry` and puts it at `index`, the entries from there on moving up.
  void InsertAt(size_t index, Object* entry);
  /// Lets go of the entries from `first` up to `last`, the later ones moving down; gives back
  /// the heap block once the list is empty.
  void EraseRange(size_t first, size_t last) noexcept;
  /// Lets go of the entry at `index`: a component forgets its object (which may go before it).
  void LetGo(size_t index, Object* entry) noexcept;
  /// Removes the entries from `first` up to `last` for which `test` holds; returns how many.
  template <class Test>
  size_t EraseIf(size_t first, size_t last, Test&& test) {
    Object** entries = Data();
    size_t kept = first;
    for (size_t i = first; i < last; ++i) {
      if (test(entries[i])) {
        LetGo(i, entries[i]);
      } else {
        entries[kept++] = entries[i];
      }
    }
    const size_t removed = last - kept;
    std::copy(entries + last, entries + _size, entries + kept);
    _size -= static_cast<uint32_t>(removed);
    if (_size == 0) EraseRange(0, 0);
    return removed;
  }

  union {
    Object* _room[kRoom];
    Object** _heap;
  };
  uint32_t _size = 0;
  uint16_t _components = 0;
  /// 0 while the entries lie in `_room`; else the heap block's step (`CapacityOf`).
  uint8_t _capacityStep = 0;
};
/// Tags are few: each is kept once for the life of the process and objects hold its number (0 is
/// `SceneObject::kUntagged`). Throws `ArgumentError` once 65,536 different tags were asked for.
uint16_t TagNumber(std::string_view tag);
/// The number of a tag that some object may hold, or none when no tag of that name was given.
bool FindTagNumber(std::string_view tag, uint16_t& number);
const std::string& TagName(uint16_t number);

/// An object's name, kept once for every object of that name and let go with the last of them: a
/// template's copies (and a crowd of them) share theirs. An object holds it as a number into the
/// process's table of names, which a copy takes again without looking the text up. Any thread.
/// Throws `StateError` when 16,777,216 different names are held at once.
class ObjectName {
 public:
  explicit ObjectName(std::string_view text);
  ObjectName(const ObjectName& other);
  ObjectName& operator=(const ObjectName& other);
  ~ObjectName();

  /// Lasts until the name is changed or let go.
  const std::string& Text() const;

 private:
  uint32_t _number;
};

/// The scene an object is in, as a number that names one scene for the life of the process (0 is
/// none); reads as null once the scene is gone, as a weak reference would.
class SceneNumber {
 public:
  SceneNumber() = default;
  explicit SceneNumber(Scene* scene);
  Scene* Get() const;

 private:
  uint32_t _number = 0;
};
}  // namespace detail

class VELK_REFLECT SceneObject : public Object {
 public:
  static constexpr const char* kUntagged = "Untagged";

  /// A new object with only a transform, active, at the root of the active scene or at the local
  /// origin under `parent`. To fill in components before their callbacks run, call
  /// `SetActive(false)` first and `SetActive(true)` when done.
  static SceneObject* Create(std::string name = "SceneObject", Transform* parent = nullptr);
  /// The same, with a transform of a kind of its own (a rectangle of the UI, for one) made
  /// without an object. Throws `StateError` when the transform belongs to an object already.
  VELK_NATIVE static SceneObject* Create(std::string name, Transform* parent,
                                         Ref<Transform> transform);

  const std::string& GetName() const { return _name.Text(); }
  void SetName(std::string name);
  const std::string& GetTag() const { return detail::TagName(_tag); }
  void SetTag(std::string tag) { _tag = detail::TagNumber(tag); }
  bool CompareTag(std::string_view tag) const;
  int GetLayer() const { return _layer; }
  /// Throws `ArgumentError` outside 0..31.
  void SetLayer(int layer);

  /// The object's own flag.
  bool GetActiveSelf() const { return _activeSelf; }
  /// Its own flag and those of all its ancestors.
  bool IsActiveInHierarchy() const { return _activeInHierarchy; }
  /// Turning an object on or off runs the enable or disable callbacks of every component that
  /// changes state below it, parents before children.
  void SetActive(bool active);

  Transform* GetTransform() const;
  /// The scene whose hierarchy holds the object.
  Scene* GetScene() const;
  /// Moves the object (a root) into the scene that no load unloads. A child goes with its root,
  /// so for a child this only logs a warning.
  void KeepAcrossSceneLoads();

  /// Destroys the object, its children and their components now: `OnDisable` of every enabled
  /// component, then `OnDestroy`, children first. Every reference to them turns null.
  void Destroy();
  /// Destroys it at the end of the frame; until then it works as before.
  void DestroyLater();

  /// Adds a new component of type T, made from `args`. Its `OnCreate` runs inside the call when
  /// the object is active in the hierarchy. Null when a callback destroyed it straight away.
  template <class T, class... Args>
  VELK_NATIVE T* AddComponent(Args&&... args) {
    Ref<T> component = MakeRef<T>(std::forward<Args>(args)...);
    return Attach(component.Get()) ? component.Get() : nullptr;
  }
  /// Adds a component that was made without an object (by a class table, for one). Throws
  /// `StateError` when it is attached already or is a transform.
  VELK_NATIVE Component* AddComponent(const Ref<Component>& component);

  VELK_NATIVE Component* GetComponent(ComponentType type) const;
  VELK_NATIVE void GetComponents(ComponentType type, std::vector<Component*>& out) const;
  /// The first component of the type on the object or below it, depth first, parents before
  /// children. Objects that are not active in the hierarchy count only with `includeInactive`.
  VELK_NATIVE Component* GetComponentInChildren(ComponentType type,
                                                bool includeInactive = false) const;
  VELK_NATIVE void GetComponentsInChildren(ComponentType type, bool includeInactive,
                                           std::vector<Component*>& out) const;
  /// The first component of the type on the object or above it, nearest first.
  VELK_NATIVE Component* GetComponentInParent(ComponentType type,
                                              bool includeInactive = false) const;
  VELK_NATIVE void GetComponentsInParent(ComponentType type, bool includeInactive,
                                         std::vector<Component*>& out) const;
  /// Every live component, the transform first, in the order they were added.
  VELK_NATIVE std::vector<Component*> GetAllComponents() const;

  /// The searches above by the full name of a described class (its subclasses count), for
  /// callers that know the type only by name. Throw `ArgumentError` for an unknown name.
  Component* GetComponent(std::string_view className) const;
  std::vector<Component*> GetComponents(std::string_view className) const;
  Component* GetComponentInChildren(std::string_view className, bool includeInactive = false) const;
  std::vector<Component*> GetComponentsInChildren(std::string_view className,
                                                  bool includeInactive = false) const;
  Component* GetComponentInParent(std::string_view className, bool includeInactive = false) const;
  static std::vector<Component*> FindObjectsOfType(std::string_view className,
                                                   bool includeInactive = false);
  /// Adds a new component of a described class, made by its constructor without arguments.
  /// Throws `ArgumentError` for an unknown name or a class that is no component (or a transform).
  Component* AddComponent(std::string_view className);

  /// Calls the method of that name on every component that has one taking a single string (or
  /// nothing), found through the class tables; how the platform's messages reach an object.
  /// Returns false (and logs a warning) when no component has such a method.
  bool SendMessage(std::string_view method, std::string_view text);

  template <class T>
  T* GetComponent() const {
    return detail::Narrowed<T>(GetComponent(ComponentType::Of<T>()));
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    return Narrow<T>([&](auto& all) { GetComponents(ComponentType::Of<T>(), all); });
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    return detail::Narrowed<T>(GetComponentInChildren(ComponentType::Of<T>(), includeInactive));
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    return Narrow<T>(
        [&](auto& all) { GetComponentsInChildren(ComponentType::Of<T>(), includeInactive, all); });
  }
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    return detail::Narrowed<T>(GetComponentInParent(ComponentType::Of<T>(), includeInactive));
  }
  template <class T>
  std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
    return Narrow<T>(
        [&](auto& all) { GetComponentsInParent(ComponentType::Of<T>(), includeInactive, all); });
  }

  /// The first active object with that name, or with a path "A/B" that names an object B whose
  /// parent is A ("/A/B": A is a root). Searches every loaded scene. Null when none.
  static SceneObject* Find(std::string_view path);
  /// The first active object with the tag, or null.
  static SceneObject* FindWithTag(std::string_view tag);
  static std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag);
  /// Every component of the type in the loaded scenes, depth first over the roots in order.
  /// Objects that are not active in the hierarchy count only with `includeInactive`.
  VELK_NATIVE static void FindObjectsOfType(ComponentType type, bool includeInactive,
                                            std::vector<Component*>& out);
  template <class T>
  static std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return Narrow<T>(
        [&](auto& all) { FindObjectsOfType(ComponentType::Of<T>(), includeInactive, all); });
  }
  template <class T>
  static T* FindObjectOfType(bool includeInactive = false) {
    auto all = FindObjectsOfType<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }

  /// A deep copy of `original` and everything below it. References between objects and
  /// components inside the copied tree point to their copies; others stay as they were. The copy
  /// is named after the original with "(Clone)" appended and keeps the original's local pose,
  /// under `parent` or at the root of the active scene. Its components get `OnCreate` (and
  /// `OnEnable`) once the whole tree is copied, when it is active.
  static SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr,
                                  bool inWorldSpace = false);
  /// The same, placed at a world position and rotation.
  static SceneObject* Instantiate(const SceneObject& original, Vector3 position,
                                  Quaternion rotation, Transform* parent = nullptr);
  /// Copies `original` at the start of the next frame and then calls `done` with the copy (or with
  /// null when the original or the parent is gone by then).
  VELK_NATIVE static void InstantiateAsync(const SceneObject& original, Transform* parent,
                                           Delegate<void(SceneObject*)> done);

 protected:
  void OnDestroy() override;

 private:
  friend class Component;
  friend class Transform;
  friend class Scene;
  friend class detail::SceneWorld;

  SceneObject(std::string name, Scene* scene, Ref<Transform> transform);
  /// Its components and children: it shows them to the census of live objects, so that those
  /// that nobody observes weakly need no slot (`Object::EnterHolder`).
  void ListHeld(HeldObjects& held) const override;
  /// Gives each live component and child a slot of its own while they are still in the lists,
  /// for when this object is no longer found by the census before them.
  void LeaveHeldToSlots();
  ~SceneObject() override;

  /// An object lies in the room that its transform's block keeps for it (`TransformLayout`).
  static void* operator new(size_t size, Transform& transform);
  static void* operator new(size_t size) = delete;
  /// For a constructor that throws.
  static void operator delete(void* block, Transform& transform) noexcept;
  static void operator delete(void* block, size_t size) noexcept;

  template <class T, class Fill>
  static std::vector<T*> Narrow(Fill&& fill) {
    std::vector<Component*> all;
    fill(all);
    std::vector<T*> typed;
    typed.reserve(all.size());
    for (Component* component : all)
      typed.push_back(detail::Narrowed<T>(component));
    return typed;
  }

  bool Attach(Component* component);
  /// Runs the callbacks of a change of `_activeInHierarchy` down the tree.
  void PropagateActive(bool active);
  /// Sets `_scene` on this object and everything below it.
  void SetSceneInTree(Scene* scene);
  void SetSceneInTree(detail::SceneNumber scene);
  /// Destroys children, components and the object itself, and takes it out of its parent or scene.
  void TearDown();
  void DeactivateTree();

  /// The transform, held first in `_components`; throws `NullReferenceError` once it is gone.
  Transform& OwnTransform() const;
  /// The same as held, alive or not; null once the object let go of its components.
  Transform* HeldTransform() const;

  // 80 bytes, the room that a transform's block keeps, for the crowds' figures have three
  // objects each: the tag and the scene fill the room after the object's own fields, the name is
  // a number, the flags take one byte, and the list of components and children keeps its first
  // four entries in place of a heap block.
  uint16_t _tag = 0;
  detail::SceneNumber _scene;
  detail::ObjectName _name;
  uint8_t _layer = 0;
  bool _activeSelf : 1 = true;
  bool _activeInHierarchy : 1 = true;
  bool _tornDown : 1 = false;
  bool _destroyQueued : 1 = false;
  /// The transform first, then the other components, then the children in sibling order; the
  /// transform reaches its children through here.
  detail::ObjectLinks _links;
};

inline SceneObject* Component::Owner() const {
  return _owner && _owner->IsAlive() ? _owner : nullptr;
}

namespace detail {
inline void ObjectLinks::AddChild(SceneObject* child) { InsertAt(_size, child); }

inline SceneObject* ObjectLinks::ChildAt(size_t i) const noexcept {
  return static_cast<SceneObject*>(Data()[_components + i]);
}

template <class Test>
void ObjectLinks::EraseChildrenIf(Test&& test) {
  EraseIf(_components, _size,
          [&](Object* entry) { return test(static_cast<SceneObject*>(entry)); });
}
}  // namespace detail

}  // namespace velk
