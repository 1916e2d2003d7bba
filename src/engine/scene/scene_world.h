// The state behind the scene layer's static interfaces: the scenes, the frame list of components,
// the objects waiting to be destroyed and the pending scene operations. Internal to engine/scene.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/scene/component.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"

namespace velk {
struct ClassInfo;
}  // namespace velk

namespace velk::detail {

/// Runs one callback of a component; an exception is logged with the component and swallowed.
void GuardedCall(const Component& component, const char* callback, void (*call)(Component&, void*),
                 void* context);

template <class F>
void Guarded(Component& component, const char* callback, F&& call) {
  using Call = std::remove_reference_t<F>;
  GuardedCall(
      component, callback,
      [](Component& target, void* context) { (*static_cast<Call*>(context))(target); },
      const_cast<void*>(static_cast<const void*>(&call)));
}

/// Runs a hook or a script-facing callback; an exception is logged under `what` and swallowed.
void GuardedRun(const char* what, const std::function<void()>& call);

/// A new object of a described class made by its constructor without arguments, or null when
/// it has none.
Ref<Object> ConstructByTable(const ClassInfo& type);

class SceneWorld {
 public:
  /// The state, made on first use.
  static SceneWorld& Get();
  /// The state, or null before first use and after `Reset`.
  static SceneWorld* TryGet();
  static void Reset();

  /// The scene that new root objects go into: the one being built, else the active scene (made
  /// empty when there is none).
  Scene& TargetScene();
  /// The active scene, made empty when there is none.
  Scene& EnsureActive();
  Scene& Persistent();
  /// The scene kept across loads when it exists.
  Scene* GetPersistentScene() const { return _persistent.Get(); }
  Scene* Active() const { return _active.Get(); }
  void SetActive(Scene* scene);
  const std::vector<Ref<Scene>>& Scenes() const { return _scenes; }
  /// Calls `visit` with every live root of every scene, the persistent one last, until it
  /// returns true; true when it did.
  template <class F>
  bool AnyRoot(F&& visit) const;

  bool Listed(const Component& component) const;
  void List(Component& component);
  void Unlist(Component& component);
  /// Calls `call` for each listed component that has started (or for all with `startedOnly`
  /// false), in list order; components listed during the walk wait for the next one.
  template <class F>
  void Walk(const char* callback, bool startedOnly, F&& call);
  /// Starts the listed components that have not started, those listed meanwhile included.
  void RunStarts();

  void QueueDestroy(Object& object);
  /// Destroys the queued objects and components, also those queued on the way.
  void FlushDestroys();

  struct Registered {
    std::string name;
    SceneBuilder build;
  };
  /// By the ASCII lower-cased name: scene names come from asset paths, which ignore case.
  std::map<std::string, Registered, std::less<>> builders;
  Ref<SceneOperation> StartLoad(std::string_view name, LoadSceneMode mode);
  Ref<SceneOperation> StartUnload(Scene& scene);
  /// Advances the pending operations and runs the work queued for the next frame.
  void StepOperations();
  std::vector<std::function<void()>> nextFrame;

  MulticastDelegate<void(Scene*, LoadSceneMode)> sceneLoaded;
  MulticastDelegate<void(Scene*)> sceneUnloaded;
  MulticastDelegate<void(Scene*, Scene*)> activeSceneChanged;
  MulticastDelegate<void()> hooks[4];

  bool playing = false;
  bool ticking = false;
  float fixedStep = 0.02f;
  double fixedAccumulator = 0.0;

 private:
  /// The least the frame list grows by.
  static constexpr size_t kFrameListStep = 256;

  SceneWorld() = default;
  ~SceneWorld();
  void Compact();
  void Activate(SceneOperation& operation);
  void Unload(Scene& scene);
  void Finish(SceneOperation& operation);

  std::vector<Ref<Scene>> _scenes;
  Ref<Scene> _persistent;
  Weak<Scene> _active;
  Weak<Scene> _building;

  /// The component at an entry of `_frameList`; null for a hole or a destroyed component.
  static Component* ListedAt(uint32_t entry) {
    return entry == 0
               ? nullptr
               : static_cast<Component*>(HandleSlotAt(entry).load(std::memory_order_acquire));
  }

  /// The slots of the listed components in the handle table, 0 for a hole. A slot names its
  /// component for as long as it is listed (a component leaves the list before its slot is free),
  /// and reads empty once the component is destroyed: half the bytes of a weak reference.
  std::vector<uint32_t> _frameList;
  int _walking = 0;
  /// Entries of `_frameList` left empty by `Unlist`.
  size_t _holes = 0;

  std::vector<Weak<Object>> _destroyQueue;
  std::vector<Ref<SceneOperation>> _operations;
};

template <class F>
bool SceneWorld::AnyRoot(F&& visit) const {
  auto inScene = [&](const Scene& scene) {
    for (size_t i = 0; i < scene._roots.size(); ++i) {
      SceneObject* root = scene._roots[i].Get();
      if (root && visit(*root)) return true;
    }
    return false;
  };
  for (size_t i = 0; i < _scenes.size(); ++i) {
    const Scene* scene = _scenes[i].Get();
    if (scene && inScene(*scene)) return true;
  }
  return _persistent && inScene(*_persistent.Get());
}

template <class F>
void SceneWorld::Walk(const char* callback, bool startedOnly, F&& call) {
  ++_walking;
  const size_t end = _frameList.size();
  for (size_t i = 0; i < end; ++i) {
    Component* component = ListedAt(_frameList[i]);
    if (!component || (startedOnly && !component->_started)) continue;
    Guarded(*component, callback, call);
  }
  --_walking;
  Compact();
}

}  // namespace velk::detail
