/*
 * Carries scenes from a registered builder to loaded content and away again, and keeps the list of
 * components that frame callbacks walk. `StartLoad` and `StartUnload` only queue an operation;
 * `StepOperations` later moves it on to `Activate` or `Unload`, and `Finish` reports it. While
 * `_walking` is above zero, list entries may be zeroed or appended but not moved, which is why
 * `Compact` waits. Builders, handlers and `Start` run behind guards that log exceptions, so the
 * counters and state set around such a call are still restored.
 */
#include "engine/scene/scene_world.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/base/text.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace velk::detail {
namespace {

SceneWorld* gWorld = nullptr;

std::string TypeName(const std::type_info& type) {
  int status = 0;
  // The demangled name is allocated with malloc, so it is copied into `text` and then freed; on
  // failure `name` is null, the mangled name serves instead, and freeing null does nothing.
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string text = status == 0 && name ? name : type.name();
  std::free(name);
  return text;
}

std::string CurrentExceptionText() {
  try {
    // Rethrows the exception being handled to find its type, so this may be called only from
    // inside a catch block; elsewhere a bare `throw` ends the program.
    throw;
  } catch (const std::exception& error) {
    return fmt::format("{}: {}", TypeName(typeid(error)), error.what());
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace

void GuardedCall(const Component& component, const char* callback, void (*call)(Component&, void*),
                 void* context) {
  try {
    call(const_cast<Component&>(component), context);
  } catch (...) {
    // The owner is looked up after the callback has failed, and the callback may have destroyed it
    // by then, hence the fallback text.
    const SceneObject* owner = component.GetSceneObject();
    LogError("{} in {}.{} of '{}'", CurrentExceptionText(), TypeName(typeid(component)), callback,
             owner ? owner->GetName() : std::string("(destroyed)"));
  }
}

void GuardedRun(const char* what, const std::function<void()>& call) {
  try {
    call();
  } catch (...) {
    LogError("{} in {}", CurrentExceptionText(), what);
  }
}

SceneWorld& SceneWorld::Get() {
  if (!gWorld) gWorld = new SceneWorld;
  return *gWorld;
}

SceneWorld* SceneWorld::TryGet() { return gWorld; }

void SceneWorld::Reset() {
  SceneWorld* world = gWorld;
  if (!world) return;
  if (world->_walking > 0 || world->ticking) {
    throw StateError("the scene layer cannot be reset inside a frame");
  }
  // Objects destroyed now may still reach the world from their callbacks; it goes away after.
  for (size_t i = world->_scenes.size(); i-- > 0;) {
    if (Scene* scene = world->_scenes[i].Get()) scene->DestroyObjects();
  }
  if (world->_persistent) world->_persistent->DestroyObjects();
  for (const Ref<Scene>& scene : world->_scenes) {
    if (scene.Raw()) scene.Raw()->Destroy();
  }
  if (world->_persistent.Raw()) world->_persistent.Raw()->Destroy();
  // Cleared before the delete, so that code reached from the members' destructors gets null from
  // `TryGet` rather than a world half taken apart.
  gWorld = nullptr;
  delete world;
}

SceneWorld::~SceneWorld() = default;

Scene& SceneWorld::TargetScene() {
  if (Scene* building = _building.Get()) return *building;
  return EnsureActive();
}

Scene& SceneWorld::EnsureActive() {
  if (Scene* active = _active.Get()) return *active;
  Ref<Scene> scene(new Scene("Untitled"));
  scene->_loaded = true;
  // `_active` is only a weak reference; the entry in `_scenes` is what keeps the new scene alive.
  // No operation is involved, so neither `sceneLoaded` nor `activeSceneChanged` is raised.
  _scenes.push_back(scene);
  _active = scene;
  return *scene.Get();
}

// This scene stays out of `_scenes`, so a Single load does not unload it and `StartUnload` does
// not count it among the loaded ones.
Scene& SceneWorld::Persistent() {
  if (!_persistent) {
    _persistent = Ref<Scene>(new Scene("Persistent"));
    _persistent->_loaded = true;
  }
  return *_persistent.Get();
}

void SceneWorld::SetActive(Scene* scene) {
  Scene* previous = _active.Get();
  if (previous == scene) return;
  _active = scene;
  GuardedRun("a handler of the active scene's change",
             [&] { activeSceneChanged(previous, scene); });
}

bool SceneWorld::Listed(const Component& component) const {
  // A place from before a reset names another list; the slot tells.
  const auto place = static_cast<size_t>(component._frameSlot);
  return component._frameSlot >= 0 && place < _frameList.size() &&
         _frameList[place] == component.Handle().slot;
}

void SceneWorld::List(Component& component) {
  if (Listed(component)) return;
  // A quarter more at a time: a list that doubles keeps up to as much again unused, and a crowd
  // lists every one of its figures' components.
  if (_frameList.size() == _frameList.capacity())
    _frameList.reserve(_frameList.size() + _frameList.size() / 4 + kFrameListStep);
  component._frameSlot = static_cast<int32_t>(_frameList.size());
  _frameList.push_back(component.Handle().slot);
}

void SceneWorld::Unlist(Component& component) {
  if (Listed(component)) {
    // Zeroed rather than erased: erasing would shift later entries under a running walk and make
    // the `_frameSlot` of their components wrong.
    _frameList[static_cast<size_t>(component._frameSlot)] = 0;
    ++_holes;
  }
  component._frameSlot = -1;
  // Closing the gaps walks the whole list: it waits for the next walk, or for the gaps to make up
  // half of it, so that deactivating many components costs each of them a constant.
  if (_holes * 2 > _frameList.size()) Compact();
}

// Closes the gaps in place and keeps the order, since `kept` never passes `i`. Entries 7, 0, 9
// become 7, 9, and the component of 9 gets `_frameSlot` 1. Each moved component must have its slot
// rewritten, or `Listed` would no longer recognise it.
void SceneWorld::Compact() {
  if (_walking > 0 || _holes == 0) return;
  size_t kept = 0;
  for (size_t i = 0; i < _frameList.size(); ++i) {
    const uint32_t entry = _frameList[i];
    Component* component = ListedAt(entry);
    if (!component) continue;
    component->_frameSlot = static_cast<int32_t>(kept);
    _frameList[kept++] = entry;
  }
  _frameList.resize(kept);
  _holes = 0;
}

void SceneWorld::RunStarts() {
  ++_walking;
  // The size is read anew on each turn, so components listed by a `Start` are started in this same
  // pass, whereas `Walk` fixes its end beforehand. Indexing also survives the list being
  // reallocated.
  for (size_t i = 0; i < _frameList.size(); ++i) {
    Component* component = ListedAt(_frameList[i]);
    if (!component || component->_started) continue;
    // Set before the call, so a `Start` that throws is logged once and not tried again on the next
    // frame.
    component->_started = true;
    Guarded(*component, "Start", [](Component& c) { c.Start(); });
  }
  --_walking;
  Compact();
}

void SceneWorld::QueueDestroy(Object& object) { _destroyQueue.emplace_back(&object); }

void SceneWorld::FlushDestroys() {
  // Destroying may queue more (a callback destroying its neighbours); those go in the same flush.
  for (size_t i = 0; i < _destroyQueue.size(); ++i) {
    // The queue holds weak references, so an entry whose object went earlier in the flush, or was
    // queued twice, is skipped.
    Object* object = _destroyQueue[i].Get();
    if (!object) continue;
    if (auto* sceneObject = dynamic_cast<SceneObject*>(object)) {
      sceneObject->Destroy();
    } else if (auto* component = dynamic_cast<Component*>(object)) {
      component->Destroy();
    }
  }
  _destroyQueue.clear();
}

Ref<SceneOperation> SceneWorld::StartLoad(std::string_view name, LoadSceneMode mode) {
  auto builder = builders.find(AsciiToLower(name));
  if (builder == builders.end()) {
    LogWarning("scene '{}' cannot be loaded: no scene of that name is registered", name);
    return nullptr;
  }
  auto operation = MakeRef<SceneOperation>();
  operation->_kind = SceneOperation::Kind::Load;
  operation->_mode = mode;
  operation->_build = builder->second.build;
  operation->_loading = Ref<Scene>(new Scene(builder->second.name));
  operation->_scene = operation->_loading;
  // The scene is listed at once but stays not loaded until `Activate`, so unload counts and the
  // choice of the next active scene pass over it.
  _scenes.push_back(operation->_loading);
  _operations.push_back(operation);
  return operation;
}

Ref<SceneOperation> SceneWorld::StartUnload(Scene& scene) {
  if (!scene._loaded || &scene == _persistent.Get()) return nullptr;
  size_t loaded = 0;
  for (const Ref<Scene>& each : _scenes)
    loaded += each && each->_loaded;
  // Only loaded scenes count: with one loaded and another still loading, the count is 1 and the
  // unload is refused.
  if (loaded <= 1) {
    LogWarning("scene '{}' is not unloaded: it is the last loaded scene", scene._name);
    return nullptr;
  }
  for (const Ref<SceneOperation>& pending : _operations) {
    if (pending->_kind == SceneOperation::Kind::Unload && pending->_scene.Get() == &scene) {
      return pending;
    }
  }
  auto operation = MakeRef<SceneOperation>();
  operation->_kind = SceneOperation::Kind::Unload;
  operation->_scene = &scene;
  _operations.push_back(operation);
  return operation;
}

void SceneWorld::StepOperations() {
  std::vector<std::function<void()>> work;
  // Taking the whole list first means that work queued by one of these items runs in the next
  // step, not in this loop.
  work.swap(nextFrame);
  for (const auto& item : work)
    GuardedRun("work queued for the next frame", item);

  // Operations started during this step wait for the next one.
  std::vector<Ref<SceneOperation>> pending;
  pending.swap(_operations);
  for (const Ref<SceneOperation>& operation : pending) {
    SceneOperation& op = *operation.Raw();
    if (op._done) {
      Finish(op);
      continue;
    }
    if (op._kind == SceneOperation::Kind::Unload) {
      if (Scene* scene = op._scene.Get()) Unload(*scene);
      op._progress = 1.0f;
      op._done = true;
      Finish(op);
      continue;
    }
    // A load thus takes at least two steps: the first reports 0.9, a later one activates. While
    // activation is disallowed it is queued again each step and stays at 0.9.
    if (!op._stepped) {
      // The scene's content is at hand once its builder is registered: what is left is to build
      // it, which waits for activation.
      op._stepped = true;
      op._progress = 0.9f;
      _operations.push_back(operation);
      continue;
    }
    if (!op._allowActivation) {
      _operations.push_back(operation);
      continue;
    }
    Activate(op);
    Finish(op);
  }
}

void SceneWorld::Activate(SceneOperation& op) {
  Ref<Scene> scene = std::move(op._loading);
  op._progress = 1.0f;
  op._done = true;
  if (!scene || !scene->IsAlive()) return;
  if (op._mode == LoadSceneMode::Single) {
    // Gathered first because `Unload` erases from `_scenes`, which would break a loop over it.
    // With A active, B loaded and C coming in, the active scene goes from A to B, then to none,
    // then to C, and handlers hear of each change.
    std::vector<Ref<Scene>> others;
    for (const Ref<Scene>& each : _scenes) {
      if (each && each.Get() != scene.Get() && each->_loaded) others.push_back(each);
    }
    for (const Ref<Scene>& each : others)
      Unload(*each.Get());
  }
  if (SceneBuilder build = std::move(op._build)) {
    Weak<Scene> outer = _building;
    // Makes `TargetScene` put the builder's new roots into this scene rather than the active one.
    // The former value is restored even after a builder throws; the scene then counts as loaded
    // with whatever was built.
    _building = scene;
    GuardedRun("a scene builder", [&] { build(*scene.Get()); });
    _building = outer;
  }
  scene->_loaded = true;
  if (op._mode == LoadSceneMode::Single) {
    Time::MarkLevelLoaded();
    SetActive(scene.Get());
  } else if (!_active) {
    SetActive(scene.Get());
  }
  GuardedRun("a handler of a scene's load", [&] { sceneLoaded(scene.Get(), op._mode); });
}

void SceneWorld::Unload(Scene& scene) {
  // Erasing the list entry may drop the last other reference, yet the scene is still passed to the
  // handlers and destroyed below.
  Ref<Scene> keep(&scene);
  scene.DestroyObjects();
  scene._loaded = false;
  // Comes before the search for a successor, so the scene going away cannot be chosen as the next
  // active one.
  std::erase_if(_scenes, [&](const Ref<Scene>& each) { return each.Raw() == &scene; });
  if (_active.Get() == &scene) {
    Scene* next = nullptr;
    for (const Ref<Scene>& each : _scenes) {
      if (each && each->_loaded) {
        next = each.Get();
        break;
      }
    }
    SetActive(next);
  }
  GuardedRun("a handler of a scene's unload", [&] { sceneUnloaded(&scene); });
  scene.Destroy();
}

void SceneWorld::Finish(SceneOperation& op) {
  if (op._notified) return;
  // Set before the handlers run, so an operation finished again from one of them does not report
  // twice.
  op._notified = true;
  GuardedRun("a handler of a scene operation", [&] { op.completed(&op); });
}

}  // namespace velk::detail
