/*
 * Entry loads the shooting camera and registers the modules a hook supplies; exit deletes the
 * camera and runs the quit hook while those modules are still registered, then ends them last
 * first.
 */
#include "world/scene/managers/shoot_scene_manager.h"

#include "common/camera/camera_manager.h"
#include "common/hooks/shoot_scene_hooks.h"
#include "core/framework/module.h"
#include "core/sequence/action_sequence_manager.h"

void ShootSceneManager::OnEnter() {
  CameraManager::Instance()->LoadCamera(CamEnum::Shoot);
  // The shooting camera, the skill release and the local save, in this order.
  if (ShootHooks().sceneModules) {
    for (IModuel* module : ShootHooks().sceneModules())
      RegisterModule(module);
  }
  RegisterModule(ActionSequenceManager::Instance());
}

void ShootSceneManager::OnExit() {
  if (CameraManager* cameras = CameraManager::TryInstance()) cameras->DeleteCamera(CamEnum::Shoot);
  if (ShootHooks().quitLevel) ShootHooks().quitLevel();
  UnRegisterAllModule();
}
