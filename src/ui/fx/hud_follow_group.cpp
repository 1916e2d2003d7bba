/*
 * Places groups of UI elements over a followed world point. `Tick` refreshes that point, projects
 * it plus each entry's offset through a `HudFollowView`, and writes the result to the entry's
 * elements, then updates the distance label. The view comes from the manager's walk when there is
 * one and is otherwise taken on the spot. A group needs its kind set before entries are added,
 * because the kind decides what an offset means.
 */
#include "ui/fx/hud_follow_group.h"

#include <cmath>
#include <optional>

#include "common/camera/camera_manager.h"
#include "common/hooks/world_facade_hooks.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/gfx/camera.h"
#include "engine/math/vector4.h"
#include "engine/ui/rect_transform.h"
#include "shell/settings/game_settings.h"
#include "ui/fx/hud_manager.h"
#include "ui/kit/screen_fit.h"
#include "ui/kit/u_text.h"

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
  // For a fixed point the offset becomes the followed point itself, shared by the whole group, so
  // the last entry added decides it.
  if (hudType == HudType::followPos) {
    midVe1 = offset;
  } else {
    entry.offect = offset;
  }
  rectList.push_back(std::move(entry));
}

// Hiding only stops the updates; the elements stay where they were last placed. Showing a group
// that has no entries yet places nothing.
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

HudFollowView HudFollowView::Take() {
  HudFollowView view;
  const auto* cameras = CameraManager::TryInstance();
  view.camera = cameras ? cameras->GetCurCamera() : nullptr;
  if (view.camera) {
    view.worldToCamera = view.camera->GetWorldToCameraMatrix();
    view.projection = view.camera->GetProjectionMatrix();
    view.area = view.camera->GetRect();
  }
  view.screenWidth = static_cast<float>(GameSettings::GetScreenWidth());
  view.screenHeight = static_cast<float>(GameSettings::GetScreenHeight());
  // Without a manager the factors stay 0 and the scale stays 1.
  if (const auto* hud = HudManager::TryInstance()) {
    view.factorX = hud->scale_factory_x();
    view.factorY = hud->scale_factory_y();
    view.hudScale = hud->GetHUDScale();
  }
  view.fitToDesign = ScreenFit::IsNeedAdjust;
  view.designWidth = ScreenFit::DevelopWidth;
  view.designHeight = ScreenFit::DevelopHeigh;
  return view;
}

// Viewport fractions become pixels, lose the corner and are scaled to UI units: 0.5 of a 1920 wide
// screen, less a corner of 60, times a factor of 0.5 and a full-width area gives 450. The design
// fit skips corner and factors, so 0.5 of a 1280 design width gives 640.
velk::Vector2 HudFollowView::UIPoint(velk::Vector3 world, velk::Vector2 corner) const {
  const velk::Vector4 view = worldToCamera * velk::Vector4(world, 1.0f);
  const velk::Vector2 viewport = velk::Camera::CameraToViewportPoint(projection, view);
  if (fitToDesign) return {viewport.x * designWidth, viewport.y * designHeight};
  return {(viewport.x * screenWidth - corner.x) * factorX * area.width,
          (viewport.y * screenHeight - corner.y) * factorY * area.height};
}

void UpdateHUDScreenPosGroup::Prefetch(Prefetching stage) const {
  if (rectList.empty()) return;
  // This only forms an address inside the first entry; its contents are not read until the
  // `Elements` stage.
  const std::vector<velk::Weak<velk::RectTransform>>& elements = rectList.front().rect;
  switch (stage) {
    case Prefetching::Entries:
      __builtin_prefetch(rectList.data());
      break;
    case Prefetching::Elements:
      if (!elements.empty()) __builtin_prefetch(elements.data());
      break;
    case Prefetching::FirstElement:
      if (const velk::RectTransform* rect = elements.empty() ? nullptr : elements.front().Get()) {
        rect->Prefetch();
        __builtin_prefetch(reinterpret_cast<const char*>(rect) + 64);
      }
      break;
  }
}

void UpdateHUDScreenPosGroup::RefreshFollowedPoint() {
  const WorldFacadeHooks& world = WorldFacade();
  // The last known point stays in use while the world is absent.
  if (!world.Exists()) return;
  switch (hudType) {
    case HudType::arm:
      midVe1 = world.armyClientWorldPos(_uid);
      break;
    case HudType::castle:
      midVe1 = world.castleWorldPos(_uid);
      break;
    case HudType::mark:
      midVe1 = world.markBandPos(_uid);
      break;
    case HudType::selectEmpty:
      midVe1 = world.touchWorldPos();
      break;
    default:
      break;
  }
}

void UpdateHUDScreenPosGroup::Tick(float deltaTime) {
  if (!bUpdate || rectList.empty()) return;
  RefreshFollowedPoint();
  const auto* hud = HudManager::TryInstance();
  midVe4 = hud ? hud->GetLastSafeArenaRect() : velk::Vector2{};
  const HudFollowView* view = hud ? hud->WalkView() : nullptr;
  // Holds the fallback view for the rest of this call, and is filled only when the manager offers
  // none.
  std::optional<HudFollowView> own;
  if (!view) view = &own.emplace(HudFollowView::Take());
  // Without a camera neither the elements nor the label change.
  if (!view->camera) return;
  const velk::Vector3 scale{view->hudScale, view->hudScale, view->hudScale};

  for (const Parm& entry : rectList) {
    midVe3 = view->UIPoint(midVe1 + entry.offect, midVe4);
    if (entry.posType == PosType::anchPos) {
      for (const auto& slot : entry.rect) {
        velk::RectTransform* rect = slot.Get();
        if (!rect) {
          velk::LogError("null select empty");
          // One lost element is logged and skipped, so the others are still placed.
          continue;
        }
        rect->SetAnchoredPosition(midVe3);
        rect->SetLocalScale(scale);
      }
    } else if (entry.posType == PosType::localPos) {
      // Entries run in order, so a leading `anchPos` entry has already moved in this pass and
      // gives the current origin. With the origin at (450,300), a point at (470,330) becomes local
      // (20,30).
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
    // Measured from the followed point without any entry's offset, and rounded up, so 12.1 shows
    // as "13km".
    const float distance = (midVe1 - startPos).Magnitude();
    label->SetText(velk::Format("{0}km", static_cast<int64_t>(std::ceil(distance))));
  }
}

}  // namespace Velk::UI
