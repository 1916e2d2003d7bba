// A smaller map chosen by id: the scripts name the map after entry, then it loads like the big
// world, without the big world's environment, home buildings and map areas. It also holds the
// fog mask texture that the scripts choose.
#pragma once

#include <string>

#include "engine/base/delegate.h"
#include "engine/reflect/macros.h"
#include "world/scene/managers/world_scene_manager_base.h"

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

class VELK_REFLECT SmallWorldSceneManager : public WorldSceneManagerBase {
 public:
  SmallWorldSceneManager();
  ~SmallWorldSceneManager() override;

  void OnEnter() override;
  void OnExit() override;
  /// Message 0: the map id (number or decimal text); 1: the first map blocks are loaded (taken
  /// once); 2: the fog mask texture's path.
  void ReceiveMsg(int32_t message, const velk::LuaValueList& ps) override;

  /// Starts loading the small map.
  void Init(int32_t mapId);
  /// Loads the fog mask texture and applies it when it arrives, releasing the one held before.
  void SetFogShadowTexture(const std::string& path);

  /// The steps once the map configuration is loaded, in one guard.
  void OnConfigLoaded();
  /// Configuration loads and the first modules.
  void LeftFirstLoad();
  /// Sends the world-ready event once the three completions are in.
  void CheckInitLoaded();
  void OnArmConfigLoaded();
  void OnStartActorsLoaded();

  int32_t MapId() const { return _mapId; }

 private:
  void OnFogTextureLoaded(velk::Object* asset);
  void ReleaseFogTexture();

  bool _isMapConfigLoaded = false;
  bool _isArmConfigLoaded = false;
  bool _isInitalMapLoaded = false;
  velk::Delegate<void()> OnMapConfigLoadedAction;
  bool _isFirstLoadWorld = true;
  int32_t _mapId = 0;
  velk::Ref<Velk::Res::AssetReference> _ar;
  bool _exited = false;
};
