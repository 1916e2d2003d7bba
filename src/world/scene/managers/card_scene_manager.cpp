#include "world/scene/managers/card_scene_manager.h"

#include "common/camera/camera_manager.h"
#include "core/sequence/action_sequence_manager.h"

void CardSceneManager::OnEnter() {
  CameraManager::Instance()->LoadCamera(CamEnum::Card);
  // TODO(home): RegisterModuleInsert(CardInputManager::Instance(), CameraManager::Instance())
  RegisterModule(ActionSequenceManager::Instance());
}

void CardSceneManager::OnExit() {
  if (CameraManager* cameras = CameraManager::TryInstance()) cameras->DeleteCamera(CamEnum::Card);
  UnRegisterAllModule();
}
