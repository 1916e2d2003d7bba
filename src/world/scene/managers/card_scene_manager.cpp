/*
 * Entry loads the card camera and registers the scene's modules; exit deletes that camera, then
 * ends the modules last first.
 */
#include "world/scene/managers/card_scene_manager.h"

#include "common/camera/camera_manager.h"
#include "common/hooks/home_hooks.h"
#include "core/sequence/action_sequence_manager.h"

void CardSceneManager::OnEnter() {
  CameraManager::Instance()->LoadCamera(CamEnum::Card);
  // The hook may be unset or return null; the scene then runs without touch input.
  if (const auto& cardInput = HomeHooks().cardInputModule) {
    if (IModuel* input = cardInput()) RegisterModuleInsert(input, CameraManager::Instance());
  }
  RegisterModule(ActionSequenceManager::Instance());
}

void CardSceneManager::OnExit() {
  if (CameraManager* cameras = CameraManager::TryInstance()) cameras->DeleteCamera(CamEnum::Card);
  UnRegisterAllModule();
}
