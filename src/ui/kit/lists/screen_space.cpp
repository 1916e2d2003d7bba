/*
 * Turns the world corners of UI rectangles into screen points or into another rectangle's local
 * space. The point test builds on ScreenPoint, and the null camera UICamera gives without a
 * manager selects the path that takes world x and y unchanged.
 */
#include "ui/kit/lists/screen_space.h"

#include <algorithm>
#include <cmath>

#include "common/camera/camera_manager.h"
#include "engine/gfx/camera.h"
#include "engine/ui/rect_transform.h"

namespace Velk::UI {

velk::Vector2 ScreenPoint(const velk::Camera* camera, velk::Vector3 world) {
  if (!camera) return {world.x, world.y};
  const velk::Vector3 screen = camera->WorldToScreenPoint(world);
  return {screen.x, screen.y};
}

bool ContainsScreenPoint(const velk::RectTransform& rect, const velk::Camera* camera,
                         velk::Vector2 screen) {
  // Corners 0 and 2 are diagonal opposites; min and max below keep the test right when the
  // rectangle is mirrored. Points on the edge count as inside.
  const auto corners = rect.WorldCorners();
  const velk::Vector2 lo = ScreenPoint(camera, corners[0]);
  const velk::Vector2 hi = ScreenPoint(camera, corners[2]);
  return screen.x >= std::min(lo.x, hi.x) && screen.x <= std::max(lo.x, hi.x) &&
         screen.y >= std::min(lo.y, hi.y) && screen.y <= std::max(lo.y, hi.y);
}

const velk::Camera* UICamera() {
  const CameraManager* cameras = CameraManager::TryInstance();
  return cameras ? cameras->GetUICamera() : nullptr;
}

velk::Bounds BoundsIn(const velk::RectTransform& space, const velk::RectTransform& rect) {
  // Starting from inverted infinities lets the first corner set both ends.
  velk::Vector3 lo{INFINITY, INFINITY, INFINITY};
  velk::Vector3 hi{-INFINITY, -INFINITY, -INFINITY};
  const velk::Matrix4x4 toSpace = space.GetWorldToLocalMatrix();
  for (const velk::Vector3& corner : rect.WorldCorners()) {
    const velk::Vector3 local = toSpace.MultiplyPoint3x4(corner);
    lo = velk::Vector3::Min(lo, local);
    hi = velk::Vector3::Max(hi, local);
  }
  velk::Bounds bounds;
  bounds.SetMinMax(lo, hi);
  return bounds;
}

}  // namespace Velk::UI
