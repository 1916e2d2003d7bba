// Where UI points fall on the screen, as the lists' visibility queries need it: through the UI
// camera when there is one, else as an overlay canvas draws (canvas units are screen pixels).
#pragma once

#include "engine/math/bounds.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace velk {
class Camera;
class RectTransform;
}  // namespace velk

namespace Velk::UI {

velk::Vector2 ScreenPoint(const velk::Camera* camera, velk::Vector3 world);
/// Whether `rect`'s rectangle on the screen holds `screen`.
bool ContainsScreenPoint(const velk::RectTransform& rect, const velk::Camera* camera,
                         velk::Vector2 screen);
/// The UI camera, or null before there is one.
const velk::Camera* UICamera();
/// The bounds of `rect` in the local space of `space`.
velk::Bounds BoundsIn(const velk::RectTransform& space, const velk::RectTransform& rect);

}  // namespace Velk::UI
