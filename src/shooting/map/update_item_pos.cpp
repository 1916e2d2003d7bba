/*
 * Projects a tracked world position through the shooting camera and writes the result to the HUD
 * element's anchored position. `InitTrackPos` stores the target and places the element once, and
 * `LateUpdate` repeats this through the same `Place`. Nothing moves while `bUpdate` is false,
 * which is how it starts, so `SetHUDVisible(true)` has to come before the first placement.
 */
#include "shooting/map/update_item_pos.h"

#include "engine/gfx/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "shell/settings/game_settings.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/level/map_event_show.h"
#include "shooting/runtime/level/shoot_game_manager.h"
#include "ui/kit/safe_area.h"

namespace Velk::ShootingGame {
namespace {

// Compared with a squared length, so a position within about 0.00001 units of the origin counts as
// no answer.
constexpr float kNoPosition = 1e-10f;

}  // namespace

UpdateItemPos::UpdateItemPos() = default;
UpdateItemPos::~UpdateItemPos() = default;

void UpdateItemPos::SetScaleFactory(float x, float y) {
  scale_factory_x = x;
  scale_factory_y = y;
}

void UpdateItemPos::InitTrackPos(velk::Transform* UIRoot, velk::Camera* UICamera, int32_t HubType,
                                 velk::RectTransform* trans, int32_t id, velk::Vector3 offset,
                                 velk::Vector2 uiOffset) {
  uiRoot = UIRoot;
  uiCamera = UICamera;
  hubType = HubType;
  viewTrans = trans;
  targetId = id;
  offsetPos = offset;
  this->uiOffset = uiOffset;
  velk::SceneObject* root = UIRoot ? UIRoot->GetSceneObject() : nullptr;
  // Looked up here and kept weakly. Without a root or a safe area, `Place` takes a left inset of
  // 0.
  safeArenaRect = root ? root->GetComponent<Velk::UI::SafeArea>() : nullptr;
  widthHalf = trans ? trans->GetRect().width / 2.0f : 0.0f;
  Place();
}

void UpdateItemPos::SetOffset(velk::Vector3 offset, velk::Vector2 uiOffset) {
  offsetPos = offset;
  this->uiOffset = uiOffset;
}

void UpdateItemPos::SetHUDVisible(bool visible) { bUpdate = visible; }

void UpdateItemPos::LateUpdate() { Place(); }

void UpdateItemPos::Place() {
  velk::RectTransform* element = viewTrans.Get();
  ShootGameManager* level = ShootGameManager::TryInstance();
  if (!bUpdate || !element || !level) return;
  velk::Vector3 tracked;
  if (hubType == kHubCharacter) {
    CharacterManager* characters = CharacterManager::TryInstance();
    ChaState* character = characters ? characters->GetChaStateById(targetId) : nullptr;
    if (!character || character->IsDead) {
      // A missing character is treated like a dead one. Clearing the flag first makes this a
      // single report: later frames return early until `SetHUDVisible(true)`.
      bUpdate = false;
      MapEventShow::HpRecover(targetId);
      return;
    }
    tracked = character->Position();
  } else if (hubType == kHubCharacterPos || hubType == kHubCharacterPosAlt) {
    tracked = level->GetWorldPosByChaID(targetId);
  } else {
    tracked = level->GetWorldPosById(targetId);
  }
  // A target without an answer leaves the element over its last known place instead of sending it
  // to the world origin.
  if (tracked.SqrMagnitude() < kNoPosition) tracked = lastPos;
  lastPos = tracked;
  trackWorldPos = tracked;

  velk::Camera* camera = level->GetShootMainCamera();
  if (!camera) return;
  const velk::Vector3 view = camera->WorldToViewportPoint(tracked + offsetPos);
  const float width = static_cast<float>(GameSettings::GetScreenWidth());
  const float height = static_cast<float>(GameSettings::GetScreenHeight());
  const Velk::UI::SafeArea* safe = safeArenaRect.Get();
  const float safeLeft = safe ? safe->GetSafeArea().x * scale_factory_x : 0.0f;
  // The pull is zero at mid-screen and grows toward the edges. With width 1000, scale 1,
  // `fixOffsetX` 80, no offset and no inset, view.x 0.5 gives 500, 0 gives 40 and 1 gives 960.
  const float x =
      uiOffset.x + scale_factory_x * view.x * width + (0.5f - view.x) * fixOffsetX - safeLeft;
  const float y = uiOffset.y + scale_factory_y * view.y * height + (0.5f - view.y) * fixOffsetY;
  element->SetAnchoredPosition({x, y});
}

}  // namespace Velk::ShootingGame
