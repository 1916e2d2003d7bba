#include "shooting/shooting_install.h"

#include <vector>

#include "common/camera/camera_manager.h"
#include "common/hooks/shoot_scene_hooks.h"
#include "core/framework/module.h"
#include "shooting/presentation/shoot_camera_manager.h"
#include "shooting/runtime/level/shoot_game_manager.h"
#include "shooting/runtime/level/shoot_local_data_manager.h"
#include "shooting/skills/shoot_skill_release_manager.h"

using Velk::ShootingGame::ShootCameraManager;
using Velk::ShootingGame::ShootGameManager;
using Velk::ShootingGame::ShootLocalDataManager;
using Velk::ShootingGame::ShootSkillReleaseManager;

void InstallShooting() {
  ShootSceneHooks& hooks = ShootHooks();
  hooks.sceneModules = [] {
    return std::vector<IModuel*>{ShootCameraManager::Instance(),
                                 ShootSkillReleaseManager::Instance(),
                                 ShootLocalDataManager::Instance()};
  };
  // Leaving the scene tears the level down. After `EndLevel`, or with no level at all, there is
  // nothing to end, and teardown makes no manager.
  hooks.quitLevel = [] {
    if (ShootGameManager* level = ShootGameManager::TryInstance()) level->QuitLevel();
  };
  // Scenes are lit in the world too: the answers make no level manager and no camera manager.
  hooks.setActiveWater = [](bool active) { ShootGameManager::SetSceneWater(active); };
  hooks.shootMainCamera = []() -> velk::Camera* {
    if (ShootGameManager* level = ShootGameManager::TryInstance())
      return level->GetShootMainCamera();
    if (ShootCameraManager* cameras = ShootCameraManager::TryInstance())
      return cameras->GetCurCamera();
    const CameraManager* scene = CameraManager::TryInstance();
    return scene ? scene->GetCurCamera() : nullptr;
  };
}
