// Scenes load through the same registry, loaders and references as other assets: the unit that
// holds a scene is opened by its loader, then a scene provider asks the scene manager to load the
// scene by name, single or additive, activated at once or held. `AssetScene` wraps one such scene
// for the scene switcher: load, progress, activation, making it active, and unloading with the
// release of its unit.
#pragma once

#include <functional>
#include <string>

#include "assets/system/asset_provider.h"
#include "core/scene/game_scene.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/base/routine.h"
#include "engine/reflect/macros.h"

namespace velk {
class Camera;
class Scene;
class SceneOperation;
}  // namespace velk

namespace Velk::Res {

class AssetReference;

/// The kind of loaded object that carries something other than an asset (a loaded scene).
class VELK_REFLECT IAssetInstance : public velk::Object {};

/// A loaded scene and the operation that loads it.
class VELK_REFLECT SceneInstance : public IAssetInstance {
 public:
  VELK_NATIVE SceneInstance(velk::Ref<velk::SceneOperation> asyncOp, velk::Scene* scene);
  ~SceneInstance() override;
  /// Lets a held scene finish loading and activate. Throws without an operation.
  void Activate();
  VELK_PROPERTY velk::Scene* Scene() const;
  VELK_NATIVE velk::SceneOperation* Operation() const;

 private:
  velk::Ref<velk::SceneOperation> _asyncOp;
  velk::Weak<velk::Scene> _scene;
};

class VELK_REFLECT AssetSceneProvider : public AssetProviderBase {
 public:
  AssetSceneProvider(AssetLoaderBase* owner, std::string sceneName, bool bAdditive, bool bActive);
  ~AssetSceneProvider() override;

  float Progress() const override;
  void Update() override;
  AssetOperationHandle* LoadAssetSync(bool OnlyLoadAb) override;

 private:
  bool StartLoad();

  velk::Ref<velk::SceneOperation> _asyncOp;
  bool _bAdditive = false;
  bool _bActive = true;
};

class VELK_REFLECT AssetScene : public IGameScene {
 public:
  using Callback = IGameScene::Callback;

  explicit AssetScene(std::string location);
  ~AssetScene() override;

  /// Starts the load once; `callback` runs when it completes.
  void Load(bool isAdditive, bool activeOnLoad, Callback callback) override;
  /// 0 to 100.
  VELK_PROPERTY int32_t Progress() const override;
  bool IsDone() const { return Progress() == 100; }
  /// Lets a held scene activate; false when no scene was loaded.
  bool SetAllowActivate() override;
  /// Makes the loaded scene the active one.
  void SetActiveScene() override;
  /// Releases the scene's unit; with `unloadScene` also unloads the scene, once it can be.
  void UnLoad(bool unloadScene) override;

  VELK_PROPERTY const std::string& Location() const { return _location; }
  VELK_FIELD bool bSetAllowActived = false;

  /// Takes an overlay-UI camera of a scene being unloaded out of the camera manager's base
  /// cameras. The world, which owns that manager, installs it.
  VELK_NATIVE static void SetBaseCameraRemoval(std::function<void(velk::Camera*)> remove);
  VELK_FIELD bool bSceneActived = false;

 private:
  void Handle_Completed(AssetOperationHandle* handle);
  SceneInstance* LoadedScene() const;
  /// The load completed without a scene.
  bool LoadFailed() const;
  velk::Routine UnloadWhenReady();

  std::string _location;
  std::string _sceneName;
  velk::Ref<AssetReference> _sceneRef;
  velk::Ref<AssetOperationHandle> _sceneInstance;
  Callback _userCallback;
  bool _isLoadScene = false;
};

}  // namespace Velk::Res
