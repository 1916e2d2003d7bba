#include "shooting/presentation/cam_follow.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "shooting/presentation/shoot_camera_manager.h"

namespace Velk::ShootingGame {

void CamFollow::LateUpdate() {
  ShootCameraManager* camera = ShootCameraManager::TryInstance();
  if (!isEnable) {
    if (camera) camera->SetFollowEnable(true);
    return;
  }
  if (camera) camera->SetFollowEnable(false);
  // TODO(shooting/runtime): if (!followCharacter) followCharacter =
  // ShootGameManager::Instance()->GetMainPlayer()->transform->GetSceneObject()
  velk::SceneObject* followed = followCharacter.Get();
  if (!followed) return;
  GetTransform()->SetPosition(followed->GetTransform()->GetPosition() + offset);
}

}  // namespace Velk::ShootingGame
