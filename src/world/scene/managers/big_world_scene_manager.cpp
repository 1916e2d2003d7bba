/*
 * Runs the world scene from entry to exit as a chain of loads. The map configuration's callback
 * starts the arm configuration, the camera, the modules and then the world load. Three
 * completions, in whatever order they arrive, each set a flag and call CheckInitLoaded, which
 * passes all three to the shared ready check.
 */
#include "world/scene/managers/big_world_scene_manager.h"

#include <exception>

#include "battle/skills/skill_config_manager.h"
#include "common/camera/camera_manager.h"
#include "core/logging/logger.h"
#include "shell/settings/game_settings.h"
#include "world/map/config/map_config_manager.h"
#include "world/map/detail/lod_manager.h"
#include "world/map/streaming/map_manager.h"
#include "world/scene/facade/big_world_manager.h"
#include "world/scene/managers/world_load_steps.h"
#include "world/troops/arm/arm_config_manager.h"

BigWorldSceneManager::BigWorldSceneManager()
    : OnMapConfigLoadedAction(this, &BigWorldSceneManager::OnConfigLoaded) {}

void BigWorldSceneManager::OnEnter() {
  _isFirstLoadWorld = true;
  MapConfigManager::Instance()->Init(OnMapConfigLoadedAction, WorldEnum::BigWorld, -1);
}

void BigWorldSceneManager::OnConfigLoaded() {
  if (_exited) return;
  try {
    LeftFirstLoad();
    // The weak handle lets the load outlive this manager: the callback then gets null and does
    // nothing.
    world_load::LoadWorld(*this, true, [self = velk::Weak<BigWorldSceneManager>(this)] {
      if (BigWorldSceneManager* manager = self.Get()) manager->OnStartActorsLoaded();
    });
  } catch (const std::exception& e) {
    // A throw skips the remaining steps but undoes none: if LeftFirstLoad throws, LoadWorld is not
    // called.
    Logger::LogError(std::string("BigWorldSceneManager.OnConfigLoaded exception:") + e.what());
  }
}

void BigWorldSceneManager::LeftFirstLoad() {
  ArmConfigManager::Instance()->Init(
      ArmConfigManager::LoadedCallback(this, &BigWorldSceneManager::OnArmConfigLoaded));
  SkillConfigManager::Instance()->Init();
  CameraManager::Instance()->LoadCamera(CamEnum::BIGWORLD);
  world_load::RegisterFirstModules(*this, true);
  GameSettings::EnableDynamicFrameRate(true);
}

void BigWorldSceneManager::OnArmConfigLoaded() {
  if (_exited) return;
  _isArmConfigLoaded = true;
  CheckInitLoaded();
}

void BigWorldSceneManager::OnStartActorsLoaded() {
  if (_exited) return;
  // Despite its name, this flag waits for the start actors, which load after the map
  // configuration's callback.
  _isMapConfigLoaded = true;
  CheckInitLoaded();
}

void BigWorldSceneManager::CheckInitLoaded() {
  if (_exited) return;
  world_load::CheckReady(_isInitalMapLoaded, _isArmConfigLoaded, _isMapConfigLoaded);
}

void BigWorldSceneManager::ReceiveMsg(int32_t message, const velk::LuaValueList& ps) {
  // Once the first map-loaded message has been handled, later ones are ignored.
  if (message != MapManager::kMapLoadedSceneMsg || !_isFirstLoadWorld) return;
  _isInitalMapLoaded = world_load::FirstArg(ps, message).AsBool();
  CheckInitLoaded();
  _isFirstLoadWorld = false;
}

void BigWorldSceneManager::OnExit() {
  // Set before the teardown, so a load callback arriving during it already returns early.
  _exited = true;
  if (CameraManager* cameras = CameraManager::TryInstance()) {
    cameras->DeleteCamera(CamEnum::BIGWORLD);
    cameras->DeleteCamera(CamEnum::Home);
  }
  if (BigWorldManager* world = BigWorldManager::TryInstance()) world->SetIsInHome(false);
  UnRegisterAllModule();
  world_load::DropSceneSingletons();
  world_load::DropIfMade<LodManager>();
}
