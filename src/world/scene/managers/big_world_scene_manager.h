// The seasonal world map: loads the map configuration on entry, then the troop configuration,
// the camera and the world's modules, and tells the scripts when the world is ready.
#pragma once

#include "engine/base/delegate.h"
#include "engine/reflect/macros.h"
#include "world/scene/managers/world_scene_manager_base.h"

class VELK_REFLECT BigWorldSceneManager : public WorldSceneManagerBase {
 public:
  BigWorldSceneManager();

  void OnEnter() override;
  void OnExit() override;
  /// Message 1: the first map blocks are loaded (taken once).
  void ReceiveMsg(int32_t message, const velk::LuaValueList& ps) override;

  /// The steps once the map configuration is loaded, in one guard.
  void OnConfigLoaded();
  /// Configuration loads, camera mode and the first modules.
  void LeftFirstLoad();
  /// Sends the world-ready event once the three completions are in.
  void CheckInitLoaded();
  /// The troop configuration has arrived.
  void OnArmConfigLoaded();
  /// The decorations that must exist at start are loaded.
  void OnStartActorsLoaded();

  bool IsMapConfigLoaded() const { return _isMapConfigLoaded; }
  bool IsArmConfigLoaded() const { return _isArmConfigLoaded; }
  bool IsInitalMapLoaded() const { return _isInitalMapLoaded; }

 private:
  bool _isMapConfigLoaded = false;
  bool _isArmConfigLoaded = false;
  bool _isInitalMapLoaded = false;
  velk::Delegate<void()> OnMapConfigLoadedAction;
  bool _isFirstLoadWorld = true;
  // Set on leaving: completions of loads started during the stay do nothing afterwards.
  bool _exited = false;
};
