/*
 * Loads a scene through an asset reference, activates it at once or on request, and unloads it
 * together with its unit. `AssetScene::Load` creates the reference; the scene provider then starts
 * the scene manager's operation and publishes it as a `SceneInstance`. Completion returns to
 * `Handle_Completed`, which keeps the handle that activation, making active and unloading all
 * depend on. An unload asked for too early is handed to a routine that checks every frame until
 * the scene is ready or has failed.
 */
#include "assets/system/asset_scene.h"

#include <cmath>

#include "assets/system/asset_loader.h"
#include "assets/system/asset_reference.h"
#include "assets/system/asset_system.h"
#include "core/utility/task_manager.h"
#include "engine/base/error.h"
#include "engine/gfx/camera.h"
#include "engine/reflect/class_info.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"

namespace Velk::Res {

namespace {

// Where the scene manager stops a load whose activation is held.
constexpr float kHeldProgress = 0.9f;

// The name for the scene manager: "maps/City.unity" gives "City".
std::string SceneName(const std::string& location) {
  const size_t slash = location.find_last_of("/\\");
  std::string file = slash == std::string::npos ? location : location.substr(slash + 1);
  const size_t dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

// A static inside a function is built on first use, so installing the hook does not depend on the
// initialisation order of other files. It stays empty until one is installed.
std::function<void(velk::Camera*)>& BaseCameraRemoval() {
  static std::function<void(velk::Camera*)> remove;
  return remove;
}

// The marker of overlay-UI cameras belongs to the renderer, above this layer: it is known here by
// its class name, and without the renderer no such camera exists.
constexpr const char* kOverlayCameraMarker = "OverMaskUICamera";

void SwitchOffOverlayCameras(const std::string& sceneName) {
  if (!velk::FindClass(kOverlayCameraMarker)) return;
  for (int i = 0; i < velk::SceneManager::SceneCount(); ++i) {
    velk::Scene* scene = velk::SceneManager::GetSceneAt(i);
    // Matches by name, so every loaded scene with this name is handled.
    if (!scene || scene->GetName() != sceneName) continue;
    for (velk::SceneObject* root : scene->GetRootObjects()) {
      for (velk::Component* marker : root->GetComponentsInChildren(kOverlayCameraMarker)) {
        velk::SceneObject* object = marker->GetSceneObject();
        velk::Camera* camera = object->GetComponent<velk::Camera>();
        if (!camera) continue;
        object->SetActive(false);
        if (BaseCameraRemoval()) BaseCameraRemoval()(camera);
      }
    }
  }
}

}  // namespace

void AssetScene::SetBaseCameraRemoval(std::function<void(velk::Camera*)> remove) {
  BaseCameraRemoval() = std::move(remove);
}

SceneInstance::SceneInstance(velk::Ref<velk::SceneOperation> asyncOp, velk::Scene* scene)
    : _asyncOp(std::move(asyncOp)), _scene(scene) {}

SceneInstance::~SceneInstance() = default;

velk::SceneOperation* SceneInstance::Operation() const { return _asyncOp.Get(); }

void SceneInstance::Activate() {
  if (!_asyncOp) throw velk::NullReferenceError("SceneInstance.Activate: no scene operation");
  _asyncOp->SetAllowActivation(true);
}

// Falls back to the operation when the scene was null at creation or has since been destroyed.
velk::Scene* SceneInstance::Scene() const {
  if (velk::Scene* scene = _scene.Get()) return scene;
  return _asyncOp ? _asyncOp->GetScene() : nullptr;
}

AssetSceneProvider::AssetSceneProvider(AssetLoaderBase* owner, std::string sceneName,
                                       bool bAdditive, bool bActive)
    : AssetProviderBase(owner, std::move(sceneName)), _bAdditive(bAdditive), _bActive(bActive) {}

AssetSceneProvider::~AssetSceneProvider() = default;

float AssetSceneProvider::Progress() const { return _asyncOp ? _asyncOp->GetProgress() : 0.0f; }

bool AssetSceneProvider::StartLoad() {
  _asyncOp = velk::SceneManager::LoadSceneAsync(
      AssetName, _bAdditive ? velk::LoadSceneMode::Additive : velk::LoadSceneMode::Single);
  if (!_asyncOp) return false;
  _asyncOp->SetAllowActivation(_bActive);
  return true;
}

// The first poll runs through None, Loading and Checking in one call, so a load that is ready at
// once completes in that same poll. Later polls only repeat the check.
void AssetSceneProvider::Update() {
  if (IsDone()) return;
  if (States == EAssetStates::None) States = EAssetStates::Loading;
  if (States == EAssetStates::Loading) {
    if (!StartLoad()) {
      States = EAssetStates::Fail;
      InvokeCompletion();
      return;
    }
    States = EAssetStates::Checking;
  }
  // A held operation is not done until it is activated, yet `AssetScene` can activate it only
  // through the instance published below. Reaching the held progress therefore counts as loaded;
  // otherwise each side would wait for the other.
  const bool held = !_bActive && _asyncOp->GetProgress() == kHeldProgress;
  if (!_asyncOp->IsDone() && !held) return;
  // Object and state are set before the completion call, because callbacks read both through the
  // handle.
  AssetObject = velk::MakeRef<SceneInstance>(_asyncOp, _asyncOp->GetScene());
  States = EAssetStates::Success;
  InvokeCompletion();
}

// Success here means that the operation was started; the scene itself may still be loading when
// this returns.
AssetOperationHandle* AssetSceneProvider::LoadAssetSync(bool) {
  if (IsDone()) return OperationHandle.Get();
  if (StartLoad()) {
    AssetObject = velk::MakeRef<SceneInstance>(_asyncOp, _asyncOp->GetScene());
    States = EAssetStates::Success;
  } else {
    States = EAssetStates::Fail;
  }
  return OperationHandle.Get();
}

// Members initialise in declaration order and `_location` is declared first, so the name is taken
// from the stored path, not from the moved-from argument.
AssetScene::AssetScene(std::string location)
    : _location(std::move(location)), _sceneName(SceneName(_location)) {}

AssetScene::~AssetScene() = default;

void AssetScene::Load(bool isAdditive, bool activeOnLoad, Callback callback) {
  // Until `UnLoad` clears the flag, further calls do nothing and their callback is dropped.
  if (_isLoadScene) return;
  _sceneRef = velk::MakeRef<AssetReference>(
      _location, AssetReference::Completion(this, &AssetScene::Handle_Completed));
  _sceneRef->LoadAssetSceneAsync(isAdditive, activeOnLoad);
  bSetAllowActived = activeOnLoad;
  _isLoadScene = true;
  _userCallback = std::move(callback);
}

void AssetScene::Handle_Completed(AssetOperationHandle* handle) {
  // The provider completes on failure as well as on success, so the user callback must not assume
  // that a scene exists.
  if (!handle || !handle->IsValid()) return;
  _sceneInstance = velk::Ref<AssetOperationHandle>(handle);
  if (_userCallback) _userCallback();
}

int32_t AssetScene::Progress() const {
  if (!_sceneRef) return 0;
  // Truncates: 0.999 gives 99, so 100 appears only when the load is complete.
  return static_cast<int32_t>(_sceneRef->Progress() * 100.0f);
}

bool AssetScene::LoadFailed() const {
  return _sceneInstance && _sceneInstance->IsValid() &&
         _sceneInstance->States() == EAssetStates::Fail;
}

SceneInstance* AssetScene::LoadedScene() const {
  if (!_sceneInstance || !_sceneInstance->IsValid()) return nullptr;
  return velk::Cast<SceneInstance>(_sceneInstance->AssetObject());
}

// Before completion there is no instance: the result is false and `bSetAllowActived` stays as it
// was, which lets `UnloadWhenReady` try again.
bool AssetScene::SetAllowActivate() {
  SceneInstance* instance = LoadedScene();
  if (!instance) return false;
  instance->Activate();
  bSetAllowActived = true;
  return true;
}

void AssetScene::SetActiveScene() {
  SceneInstance* instance = LoadedScene();
  if (!instance) return;
  velk::SceneManager::SetActiveScene(instance->Scene());
  bSceneActived = true;
}

velk::Routine AssetScene::UnloadWhenReady() {
  velk::Weak<AssetScene> self(this);
  // A held scene never reaches 100 by itself, so it has to be activated before it can be unloaded.
  SetAllowActivate();
  // Tested again after each frame's wait: the weak pointer ends the routine if the `AssetScene`
  // was destroyed meanwhile.
  while (self) {
    if (Progress() > 99) {
      UnLoad(true);
      co_return;
    }
    // A scene that failed to load never gets there: nothing is left to unload, only its unit to
    // give back.
    if (LoadFailed()) {
      UnLoad(false);
      co_return;
    }
    // The attempt before the loop has no effect while the load is still running; this repeats it
    // until an instance exists.
    if (!bSetAllowActived) SetAllowActivate();
    co_yield velk::NextFrame{};
  }
}

void AssetScene::UnLoad(bool unloadScene) {
  if (!_isLoadScene) return;
  if (unloadScene) {
    if (LoadedScene() && bSetAllowActived && Progress() > 99) {
      velk::SceneManager::UnloadSceneAsync(_sceneName);
    } else {
      TaskManager::CreateTask(UnloadWhenReady());
      // `_isLoadScene` and the reference are left in place, so the load can finish and a new
      // `Load` stays blocked until the routine calls back here.
      return;
    }
  }
  SwitchOffOverlayCameras(_sceneName);
  _isLoadScene = false;
  _userCallback = nullptr;
  if (_sceneRef) _sceneRef->Release();
  _sceneRef.Reset();
  // Comes after the reference's release, since only scene loaders with no references left are
  // destroyed.
  AssetSystem::ReleaseScene();
}

}  // namespace Velk::Res
