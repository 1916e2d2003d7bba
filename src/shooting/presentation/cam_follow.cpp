/*
 * Sets the shooting camera's own follow to the opposite of `isEnable` in each late frame, so that
 * the two do not both drive the position. When enabled it writes position only and leaves rotation
 * alone.
 */
#include "shooting/presentation/cam_follow.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "shooting/presentation/shoot_camera_manager.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/level/shoot_game_manager.h"

namespace Velk::ShootingGame {

void CamFollow::LateUpdate() {
  ShootCameraManager* camera = ShootCameraManager::TryInstance();
  if (!isEnable) {
    if (camera) camera->SetFollowEnable(true);
    return;
  }
  if (camera) camera->SetFollowEnable(false);
  // Retried each frame until a player with a transform exists, and again if the weakly held object
  // is destroyed.
  if (!followCharacter) {
    ShootGameManager* level = ShootGameManager::TryInstance();
    ChaState* player = level ? level->GetMainPlayer() : nullptr;
    if (velk::Transform* root = player ? player->transform.Get() : nullptr)
      followCharacter = root->GetSceneObject();
  }
  velk::SceneObject* followed = followCharacter.Get();
  if (!followed) return;
  GetTransform()->SetPosition(followed->GetTransform()->GetPosition() + offset);
}

}  // namespace Velk::ShootingGame
