#include "ui/fx/hud_follow_group.h"

#include <cmath>

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/gfx/camera.h"
#include "engine/ui/rect_transform.h"
#include "shell/settings/game_settings.h"
#include "ui/fx/hud_manager.h"
#include "ui/kit/screen_fit.h"
#include "ui/kit/u_text.h"
#include "world/scene/camera/camera_manager.h"
#include "world/scene/facade/big_world_manager.h"

namespace Velk::UI {

void UpdateHUDScreenPosGroup::SetUidAndType(int64_t uid, HudType type) {
  _uid = uid;
  hudType = type;
}

void UpdateHUDScreenPosGroup::AddTrackPos(PosType posType,
                                          const std::vector<velk::RectTransform*>& rects,
                                          velk::Vector3 offset) {
  Parm entry;
  entry.posType = posType;
  entry.rect.assign(rects.begin(), rects.end());
  if (hudType == HudType::followPos) {
    midVe1 = offset;
  } else {
    entry.offect = offset;
  }
  rectList.push_back(std::move(entry));
}

void UpdateHUDScreenPosGroup::SetHUDVisible(bool visible) {
  bUpdate = visible;
  if (visible) Tick(0.0f);
}

void UpdateHUDScreenPosGroup::SetDistence(UText* label, velk::Vector3 start) {
  distenceText = label;
  startPos = start;
  isRushDistence = true;
}

void UpdateHUDScreenPosGroup::Clear() {
  rectList.clear();
  bUpdate = false;
  distenceText = nullptr;
  isRushDistence = false;
}

void UpdateHUDScreenPosGroup::Destroy() {
  Clear();
  velk::Object::Destroy();
}

velk::Vector2 UpdateHUDScreenPosGroup::UIPoint(const velk::Camera& camera,
                                               velk::Vector3 world) const {
  const velk::Vector3 viewport = camera.WorldToViewportPoint(world);
  if (ScreenFit::IsNeedAdjust) {
    return {viewport.x * ScreenFit::DevelopWidth, viewport.y * ScreenFit::DevelopHeigh};
  }
  const auto* hud = HudManager::TryInstance();
  const float factorX = hud ? hud->scale_factory_x() : 0.0f;
  const float factorY = hud ? hud->scale_factory_y() : 0.0f;
  const velk::Rect area = camera.GetRect();
  const float width = static_cast<float>(GameSettings::GetScreenWidth());
  const float height = static_cast<float>(GameSettings::GetScreenHeight());
  return {(viewport.x * width - midVe4.x) * factorX * area.width,
          (viewport.y * height - midVe4.y) * factorY * area.height};
}

void UpdateHUDScreenPosGroup::Tick(float deltaTime) {
  if (!bUpdate || rectList.empty()) return;
  if (auto* world = BigWorldManager::TryInstance()) {
    switch (hudType) {
      case HudType::arm:
        midVe1 = world->GetArmyClientWorldPos(_uid);
        break;
      case HudType::castle:
        midVe1 = world->GetCastleWoldPos(_uid);
        break;
      case HudType::mark:
        midVe1 = world->GetMarkBandPos(_uid);
        break;
      case HudType::selectEmpty:
        midVe1 = world->GetTouchWorldPos();
        break;
      default:
        break;
    }
  }
  auto* hud = HudManager::TryInstance();
  midVe4 = hud ? hud->GetLastSafeArenaRect() : velk::Vector2{};
  const auto* cameras = CameraManager::TryInstance();
  const velk::Camera* camera = cameras ? cameras->GetCurCamera() : nullptr;
  if (!camera) return;
  const float hudScale = hud ? hud->GetHUDScale() : 1.0f;

  for (const Parm& entry : rectList) {
    midVe3 = UIPoint(*camera, midVe1 + entry.offect);
    if (entry.posType == PosType::anchPos) {
      for (const auto& slot : entry.rect) {
        velk::RectTransform* rect = slot.Get();
        if (!rect) {
          velk::LogError("null select empty");
          continue;
        }
        rect->SetAnchoredPosition(midVe3);
        rect->SetLocalScale({hudScale, hudScale, hudScale});
      }
    } else if (entry.posType == PosType::localPos) {
      const velk::RectTransform* anchor =
          rectList.front().rect.empty() ? nullptr : rectList.front().rect.front().Get();
      const velk::Vector2 origin = anchor ? anchor->GetAnchoredPosition() : velk::Vector2{};
      for (const auto& slot : entry.rect) {
        velk::RectTransform* rect = slot.Get();
        if (!rect) {
          velk::LogError("null select empty");
          continue;
        }
        rect->SetLocalPosition({midVe3.x - origin.x, midVe3.y - origin.y, 0.0f});
      }
    }
  }

  if (UText* label = isRushDistence ? distenceText.Get() : nullptr) {
    const float distance = (midVe1 - startPos).Magnitude();
    label->SetText(velk::Format("{0}km", static_cast<int64_t>(std::ceil(distance))));
  }
}

}  // namespace Velk::UI
