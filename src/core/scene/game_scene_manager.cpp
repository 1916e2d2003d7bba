/*
 * Switches the main scene and tracks additive scenes by location. A load makes a handle through
 * the installed factory, records it and then starts it; Find and the progress queries read the
 * recorded handles. An additive scene can be unloaded only after the engine has reported it
 * loaded, so an earlier request waits in needUnloadScenes until OnSceneLoaded carries it out.
 * Activation of a held scene runs as a routine over several frames, and a new one cancels the one
 * before through cts. Handles are keyed by full location, loadedScenes by the lower-cased file
 * name without extension.
 */
#include "core/scene/game_scene_manager.h"

#include <filesystem>

#include "core/events/event_manager.h"
#include "core/logging/logger.h"
#include "core/text/u_string.h"
#include "core/utility/task_manager.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"

namespace {

constexpr const char* kStartScene = "Start";

// The static sits inside the function so that it is built on first use, whatever the order in
// which static objects start up.
GameSceneManager::SceneFactory& Factory() {
  static GameSceneManager::SceneFactory factory;
  return factory;
}

std::string FileName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

/// A scene's name: its location's file name without extension.
std::string SceneName(const std::string& location) {
  return std::filesystem::path(location).stem().string();
}

void PostBeforeUnload() { EventManager::Instance()->PostMessage(EEventType::BEFOREUNLOADSCENE); }

// The check for a null active scene matters: with no active scene and no scene of that name, two
// nulls would compare equal.
bool IsActive(const std::string& location) {
  velk::Scene* active = velk::SceneManager::GetActiveScene();
  return active && active == velk::SceneManager::GetSceneByName(SceneName(location));
}

}  // namespace

void GameSceneManager::SetSceneFactory(SceneFactory factory) { Factory() = std::move(factory); }

// Throws until a factory is installed. LoadAdditionScene calls it before recording anything, so a
// throw leaves no entry behind.
velk::Ref<IGameScene> GameSceneManager::MakeScene(const std::string& location) {
  if (!Factory()) throw velk::StateError("no scene factory: the asset system is not started");
  return Factory()(location);
}

GameSceneManager::GameSceneManager() {
  // Kept as a member so that Destroy can remove the very delegate that was added here.
  _loadedListener = decltype(_loadedListener)(this, &GameSceneManager::OnSceneLoaded);
  velk::SceneManager::SceneLoaded().Add(_loadedListener);
}

GameSceneManager::~GameSceneManager() = default;

void GameSceneManager::Destroy() {
  velk::SceneManager::SceneLoaded().Remove(_loadedListener);
  if (cts) cts->Cancel();
  cts.reset();
}

// "Maps/Town.unity" is reported as "Town.unity", while LoadAdditiveScene reports "Town".
// OnSceneLoadedCallBack is read when the load completes, so a listener set after this call is
// still told.
void GameSceneManager::LoadScene(const std::string& scenePath) {
  const std::string name = FileName(scenePath);
  ChangeMainScene(scenePath, true, IGameScene::Callback::Closure(nullptr, [name] {
                    if (OnSceneLoadedCallBack) OnSceneLoadedCallBack(name);
                  }));
}

void GameSceneManager::ChangeMainScene(const std::string& location, bool activeOnLoad,
                                       IGameScene::Callback callback) {
  if (_mainScene) {
    if (_mainLocation == location) Logger::LogError("卸载场景与要加载的场景名一样" + location);
    // Sent while the old handles are still recorded, so listeners can still query the scenes that
    // are about to go.
    PostBeforeUnload();
    UnLoadAllAdditionScenes();
    // The single load that follows replaces the engine's scene.
    _mainScene->UnLoad(false);
    _mainScene = nullptr;
    _mainLocation.clear();
  }
  // The start scene is loaded by the engine directly and has no handle: _mainScene stays null, and
  // Find does not know the scene.
  if (location == kStartScene) {
    velk::SceneManager::LoadSceneAsync(kStartScene, velk::LoadSceneMode::Single);
    return;
  }
  _mainScene = MakeScene(location);
  _mainLocation = location;
  _mainScene->Load(false, activeOnLoad, std::move(callback));
}

bool GameSceneManager::LoadAdditiveScene(const std::string& scenePath, bool active,
                                         IGameScene::Callback finishCb) {
  const std::string name = SceneName(scenePath);
  return LoadAdditionScene(scenePath, active,
                           IGameScene::Callback::Closure(nullptr, [name, finishCb] {
                             if (OnSceneLoadedCallBack) OnSceneLoadedCallBack(name);
                             if (finishCb) finishCb();
                           }));
}

bool GameSceneManager::LoadAdditionScene(const std::string& location, bool activeOnLoad,
                                         IGameScene::Callback callback) {
  // A known scene may still be loading, so the immediate callback does not mean that it is ready;
  // CheckSceneIsDone tells that.
  if (_additionScenes.Contains(location)) {
    if (callback) callback();
    return false;
  }
  velk::Ref<IGameScene> scene = MakeScene(location);
  // Recorded before Load starts, so code that runs from within the load already finds the scene.
  _additionScenes.Set(location, scene);
  scene->Load(true, activeOnLoad, std::move(callback));
  return true;
}

void GameSceneManager::ActiveLoadedScene(const std::string& scenePath, bool bActiveScene,
                                         IGameScene::Callback activeFinsh) {
  const velk::Ref<IGameScene>* scene = _additionScenes.Find(scenePath);
  if (!scene) {
    Logger::LogError("没有加载此场景" + scenePath);
    return;
  }
  if (cts) cts->Cancel();
  cts = std::make_unique<velk::CancellationSource>();
  TaskManager::CreateTask(Activate(*scene, bActiveScene, std::move(activeFinsh), cts->Token()));
}

// Takes the handle and token by value because the routine outlives the call that made it. The
// token is checked after each wait, and a cancelled activation ends without calling activeFinsh.
velk::Routine GameSceneManager::Activate(velk::Ref<IGameScene> scene, bool bActiveScene,
                                         IGameScene::Callback activeFinsh,
                                         velk::CancellationToken token) {
  // Permission to activate has no effect while nothing is loaded, so the first request waits for
  // progress above 0; it is then repeated each frame until progress reaches 100.
  while (scene->Progress() == 0) {
    co_yield velk::NextFrame{};
    if (token.IsCancellationRequested()) co_return;
  }
  scene->SetAllowActivate();
  while (scene->Progress() <= 99) {
    co_yield velk::NextFrame{};
    if (token.IsCancellationRequested()) co_return;
    scene->SetAllowActivate();
  }
  if (bActiveScene) {
    velk::Scene* before = velk::SceneManager::GetActiveScene();
    scene->SetActiveScene();
    // The previous scene is remembered only when the active scene really changed, so UnLoadScene
    // has a scene to go back to.
    if (velk::SceneManager::GetActiveScene() != before) lastActiveScene = before;
  }
  if (activeFinsh) activeFinsh();
}

// sceneName must be the location the scene was loaded under, since it is looked up as a key. The
// event is posted even when that key is unknown.
void GameSceneManager::UnLoadScene(const std::string& sceneName) {
  PostBeforeUnload();
  if (!_additionScenes.Contains(sceneName)) return;
  // Read before the unload, because afterwards the scene may no longer be the active one.
  const bool wasActive = IsActive(sceneName);
  UnLoadAdditionScene(sceneName);
  if (!wasActive || !lastActiveScene) return;
  // The earlier scene may be gone: then it stays remembered.
  if (velk::SceneManager::SetActiveScene(lastActiveScene.Get())) lastActiveScene = nullptr;
}

void GameSceneManager::UnLoadAdditionScene(const std::string& location) {
  const velk::Ref<IGameScene>* found = _additionScenes.Find(location);
  if (!found) return;
  const std::string name = UString::ToLowerFast(SceneName(location));
  if (!loadedScenes.contains(name)) {
    // Still loading: unloaded once the engine reports it loaded.
    if (!needUnloadScenes.TryAdd(SceneName(location), location)) {
      Logger::LogError("the unload of " + location + " is already waiting for its load");
    }
    return;
  }
  if (cts) cts->Cancel();
  cts.reset();
  loadedScenes.erase(name);
  // Holds its own reference: found points into the map, and Remove ends the entry it points to.
  velk::Ref<IGameScene> scene = *found;
  _additionScenes.Remove(location);
  scene->UnLoad(true);
}

void GameSceneManager::UnLoadAllAdditionScenes() {
  for (const std::string& location : _additionScenes.Keys()) {
    velk::Ref<IGameScene> scene = _additionScenes.At(location);
    loadedScenes.erase(UString::ToLowerFast(SceneName(location)));
    scene->UnLoad(true);
  }
  _additionScenes.Clear();
}

void GameSceneManager::OnSceneLoaded(velk::Scene* scene, velk::LoadSceneMode) {
  if (!scene) return;
  // Must come before the waiting unload below, which would otherwise find the scene not yet loaded
  // and queue itself again.
  loadedScenes.insert(UString::ToLowerFast(scene->GetName()));
  const std::string* location = needUnloadScenes.Find(scene->GetName());
  if (!location) return;
  // Copied because Remove destroys the string that location points to.
  const std::string pending = *location;
  needUnloadScenes.Remove(scene->GetName());
  UnLoadScene(pending);
}

const IGameScene* GameSceneManager::Find(const std::string& location) const {
  if (_mainScene && _mainLocation == location) return _mainScene.Get();
  const velk::Ref<IGameScene>* scene = _additionScenes.Find(location);
  return scene ? scene->Get() : nullptr;
}

bool GameSceneManager::CheckSceneLoaded(const std::string& location) const {
  return CheckSceneIsDone(location);
}

bool GameSceneManager::CheckSceneIsDone(const std::string& location) const {
  const IGameScene* scene = Find(location);
  return scene && scene->Progress() == 100;
}

// An unknown location gives 0 and a warning, so 0 alone does not tell a scene that has just begun
// from one that was never loaded.
int32_t GameSceneManager::GetSceneLoadProgress(const std::string& location) const {
  const IGameScene* scene = Find(location);
  if (scene) return scene->Progress();
  velk::LogWarning("Not found scene {}", location);
  return 0;
}

bool GameSceneManager::CheckCurrentExistAddtiveScene() const { return !_additionScenes.Empty(); }

int32_t GameSceneManager::GetAddtiveSceneCount() const {
  return static_cast<int32_t>(_additionScenes.Count());
}
