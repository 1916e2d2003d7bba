#include "world/scene/managers/shoot_scene_manager.h"

#include "common/camera/camera_manager.h"
#include "core/sequence/action_sequence_manager.h"

void ShootSceneManager::OnEnter() {
  CameraManager::Instance()->LoadCamera(CamEnum::Shoot);
  // TODO(shooting): RegisterModule(ShootCameraManager::Instance())
  // TODO(shooting): RegisterModule(ShootSkillReleaseManager::Instance())
  // TODO(shooting): RegisterModule(ShootLocalDataManager::Instance())
  RegisterModule(ActionSequenceManager::Instance());
}

void ShootSceneManager::OnExit() {
  if (CameraManager* cameras = CameraManager::TryInstance()) cameras->DeleteCamera(CamEnum::Shoot);
  // TODO(shooting): ShootGameManager::Instance()->QuitLevel()
  UnRegisterAllModule();
}
