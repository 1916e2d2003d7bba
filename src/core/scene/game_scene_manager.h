// The scene switcher: one main scene and any number of additive scenes, each loaded through the
// asset system's scene handle, kept in step with the engine's own scene events. Posts
// `BEFOREUNLOADSCENE` on the event bus before any scene goes. A lazily made singleton (not a
// module), driven by the scripts and by the restart to login; main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "core/framework/manager_base.h"
#include "core/scene/game_scene.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/base/routine.h"
#include "engine/reflect/macros.h"

namespace velk {
class Scene;
enum class LoadSceneMode : uint8_t;
}  // namespace velk

class VELK_REFLECT GameSceneManager : public ManagerBase<GameSceneManager> {
 public:
  using SceneLoadedCallback = velk::Delegate<void(const std::string& sceneName)>;
  using SceneFactory = std::function<velk::Ref<IGameScene>(const std::string& location)>;

  /// Told the name of every scene loaded through `LoadScene` or `LoadAdditiveScene`.
  inline static SceneLoadedCallback OnSceneLoadedCallBack;

  /// The main scene at `scenePath`, active on load; reports its file name with extension.
  void LoadScene(const std::string& scenePath);
  void ChangeMainScene(const std::string& location, bool activeOnLoad,
                       IGameScene::Callback callback);
  /// An additive scene; reports its name without extension, then calls `finishCb`. False when the
  /// scene is known already (`finishCb` is called at once).
  bool LoadAdditiveScene(const std::string& scenePath, bool active, IGameScene::Callback finishCb);
  bool LoadAdditionScene(const std::string& location, bool activeOnLoad,
                         IGameScene::Callback callback);
  /// Lets a held additive scene activate over the next frames, then optionally makes it active.
  void ActiveLoadedScene(const std::string& scenePath, bool bActiveScene,
                         IGameScene::Callback activeFinsh);
  void UnLoadScene(const std::string& sceneName);
  void UnLoadAdditionScene(const std::string& location);
  void UnLoadAllAdditionScenes();
  bool CheckSceneLoaded(const std::string& location) const;
  bool CheckSceneIsDone(const std::string& location) const;
  int32_t GetSceneLoadProgress(const std::string& location) const;
  bool CheckCurrentExistAddtiveScene() const;
  int32_t GetAddtiveSceneCount() const;

  /// Installed by the asset system.
  VELK_NATIVE static void SetSceneFactory(SceneFactory factory);

 protected:
  void Destroy() override;

 private:
  friend class ManagerBase<GameSceneManager>;
  GameSceneManager();
  ~GameSceneManager() override;

  static velk::Ref<IGameScene> MakeScene(const std::string& location);
  const IGameScene* Find(const std::string& location) const;
  velk::Routine Activate(velk::Ref<IGameScene> scene, bool bActiveScene,
                         IGameScene::Callback activeFinsh, velk::CancellationToken token);
  void OnSceneLoaded(velk::Scene* scene, velk::LoadSceneMode mode);

  velk::OrderedMap<std::string, velk::Ref<IGameScene>> _additionScenes;
  std::set<std::string> loadedScenes;
  velk::OrderedMap<std::string, std::string> needUnloadScenes;
  velk::Ref<IGameScene> _mainScene;
  std::string _mainLocation;
  velk::Weak<velk::Scene> lastActiveScene;
  std::unique_ptr<velk::CancellationSource> cts;
  velk::Delegate<void(velk::Scene*, velk::LoadSceneMode)> _loadedListener;
};
