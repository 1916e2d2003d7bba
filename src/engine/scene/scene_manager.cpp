/*
 * Gives the game a static interface to scenes, while the builders, scene list, active scene and
 * events all live in the shared SceneWorld. Builders are stored under lower-cased names, and a
 * load or unload hands back an operation that later frame ticks step forward. Calls that take a
 * scene test it for null before they use it.
 */
#include "engine/scene/scene_manager.h"

#include "engine/base/error.h"
#include "engine/base/text.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_world.h"

namespace velk {

using detail::SceneWorld;

Scene* SceneOperation::GetScene() const { return _scene.Get(); }

void SceneManager::RegisterSceneBuilder(std::string name, SceneBuilder builder) {
  if (!builder) throw ArgumentError(fmt::format("scene '{}' needs a builder", name));
  // Lookups lower-case their argument the same way, so "Home" and "HOME" share one entry and the
  // later registration wins. The entry keeps the name as it was given.
  std::string key = AsciiToLower(name);
  SceneWorld::Get().builders.insert_or_assign(std::move(key),
                                              SceneWorld::Registered{name, std::move(builder)});
}

void SceneManager::UnregisterSceneBuilder(std::string_view name) {
  auto& builders = SceneWorld::Get().builders;
  if (auto at = builders.find(AsciiToLower(name)); at != builders.end()) builders.erase(at);
}

bool SceneManager::HasSceneBuilder(std::string_view name) {
  const auto& builders = SceneWorld::Get().builders;
  return builders.find(AsciiToLower(name)) != builders.end();
}

Ref<SceneOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  return SceneWorld::Get().StartLoad(name, mode);
}

Ref<SceneOperation> SceneManager::UnloadSceneAsync(Scene* scene) {
  if (IsNull(scene)) return nullptr;
  return SceneWorld::Get().StartUnload(*scene);
}

Ref<SceneOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
  for (const Ref<Scene>& scene : SceneWorld::Get().Scenes()) {
    // Scenes still loading are passed over, so if the first of two scenes with this name is
    // loading, the second one is unloaded. GetSceneByName makes no such distinction and may return
    // a scene that is still loading.
    if (scene && scene->IsLoaded() && AsciiEqualsIgnoreCase(scene->GetName(), name))
      return UnloadSceneAsync(scene.Get());
  }
  return nullptr;
}

Scene* SceneManager::GetActiveScene() { return &SceneWorld::Get().EnsureActive(); }

bool SceneManager::SetActiveScene(Scene* scene) {
  if (IsNull(scene) || !scene->IsLoaded()) return false;
  SceneWorld& world = SceneWorld::Get();
  // The scene kept across loads can't become the active one, so the call returns false and changes
  // nothing.
  if (scene == world.GetPersistentScene()) return false;
  world.SetActive(scene);
  return true;
}

int SceneManager::SceneCount() { return static_cast<int>(SceneWorld::Get().Scenes().size()); }

Scene* SceneManager::GetSceneAt(int index) {
  const auto& scenes = SceneWorld::Get().Scenes();
  // Must come before the cast below, which would turn -1 into a huge index.
  CheckIndex(index, scenes.size(), "scene index");
  return scenes[static_cast<size_t>(index)].Get();
}

Scene* SceneManager::GetSceneByName(std::string_view name) {
  for (const Ref<Scene>& scene : SceneWorld::Get().Scenes()) {
    if (scene && AsciiEqualsIgnoreCase(scene->GetName(), name)) return scene.Get();
  }
  return nullptr;
}

Scene* SceneManager::GetPersistentScene() { return &SceneWorld::Get().Persistent(); }

MulticastDelegate<void(Scene*, LoadSceneMode)>& SceneManager::SceneLoaded() {
  // This is the world's own delegate, not a copy, so listeners added through the reference take
  // effect directly.
  return SceneWorld::Get().sceneLoaded;
}

MulticastDelegate<void(Scene*)>& SceneManager::SceneUnloaded() {
  return SceneWorld::Get().sceneUnloaded;
}

MulticastDelegate<void(Scene*, Scene*)>& SceneManager::ActiveSceneChanged() {
  return SceneWorld::Get().activeSceneChanged;
}

void SceneManager::Reset() { SceneWorld::Reset(); }

}  // namespace velk
