/*
 * Decides by the target's screen bounds whether a touch is caught. Start looks the target up once,
 * and both touch queries end in Catches, so they share one rule.
 */
#include "home/guide/guide_mask.h"

#include <algorithm>
#include <array>

#include "engine/gfx/camera.h"
#include "engine/math/vector3.h"
#include "engine/scene/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/vertex_helper.h"

void GuideMask::SetAllowFilter(bool allow) { allowFilter = allow; }

bool GuideMask::IsRaycastLocationValid(velk::Vector2 sp, velk::Camera* eventCamera) {
  return Catches(sp, eventCamera);
}

bool GuideMask::Raycast(velk::Vector2 screenPoint) const {
  // No camera is passed here, so the corners are compared with the touch as they are.
  return velk::Graphic::Raycast(screenPoint) && Catches(screenPoint, nullptr);
}

void GuideMask::Start() {
  velk::Transform* child = GetTransform()->Find(kTargetName);
  // A child that is missing or has no RectTransform leaves the target null, and the filter then
  // lets touches through.
  target = velk::Weak<velk::RectTransform>(dynamic_cast<velk::RectTransform*>(child));
}

void GuideMask::OnPopulateMesh(velk::VertexHelper& mesh) { mesh.Clear(); }

bool GuideMask::Catches(velk::Vector2 sp, velk::Camera* eventCamera) const {
  if (!allowFilter) return true;
  const velk::RectTransform* rect = target.Get();
  if (!rect) return false;
  // The canvas lies in screen pixels; a camera canvas is seen through its camera.
  velk::Vector2 low(1e30f, 1e30f);
  // The limits start inverted so that the first corner replaces both.
  velk::Vector2 high(-1e30f, -1e30f);
  for (velk::Vector3 corner : rect->WorldCorners()) {
    const velk::Vector3 screen = eventCamera ? eventCamera->WorldToScreenPoint(corner) : corner;
    low = {std::min(low.x, screen.x), std::min(low.y, screen.y)};
    high = {std::max(high.x, screen.x), std::max(high.y, screen.y)};
  }
  // The test uses the upright box around all corners, edges included, so a turned target passes
  // touches on a larger area than its own.
  const bool inside = sp.x >= low.x && sp.x <= high.x && sp.y >= low.y && sp.y <= high.y;
  return !inside;
}
