// Keeps a HUD element over a world position: a character, a map object or a dialogue's speaker.
// A component on the element's rectangle, made and set up by the scripts; it moves the element in
// the late frame, after the frame's updates, while it is shown.
#pragma once

#include <cstdint>

#include "engine/base/object.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {
class Camera;
class RectTransform;
class Transform;
}  // namespace velk

namespace Velk::UI {
class SafeArea;
}  // namespace Velk::UI

namespace Velk::ShootingGame {

class VELK_REFLECT UpdateItemPos : public velk::Component {
 public:
  /// The element follows the character with run-time id `targetId`, and is hidden once it dies.
  static constexpr int32_t kHubCharacter = 7;
  /// The element follows the character with that run-time id.
  static constexpr int32_t kHubCharacterPos = 8;
  static constexpr int32_t kHubCharacterPosAlt = 11;

  UpdateItemPos();
  ~UpdateItemPos() override;

  void SetScaleFactory(float x, float y);
  void InitTrackPos(velk::Transform* UIRoot, velk::Camera* UICamera, int32_t HubType,
                    velk::RectTransform* trans, int32_t id, velk::Vector3 offset,
                    velk::Vector2 uiOffset);
  void SetOffset(velk::Vector3 offset, velk::Vector2 uiOffset);
  void SetHUDVisible(bool visible);

  VELK_FIELD velk::Weak<Velk::UI::SafeArea> safeArenaRect;
  VELK_FIELD velk::Weak<velk::RectTransform> viewTrans;
  VELK_FIELD int32_t targetId = 0;
  VELK_FIELD velk::Vector3 trackWorldPos;
  /// World offset from the tracked position.
  VELK_FIELD velk::Vector3 offsetPos;
  VELK_FIELD int32_t hubType = 0;
  /// Moved only while shown.
  VELK_FIELD bool bUpdate = false;
  /// World-to-canvas scale.
  VELK_FIELD float scale_factory_x = 1.0f;
  VELK_FIELD float scale_factory_y = 1.0f;
  /// Pull toward the middle near the screen's edges, in canvas units.
  VELK_FIELD float fixOffsetY = 10.0f;
  VELK_FIELD float fixOffsetX = 80.0f;
  VELK_FIELD velk::Weak<velk::Transform> uiRoot;
  VELK_FIELD velk::Weak<velk::Camera> uiCamera;
  VELK_FIELD float widthHalf = 0.0f;
  /// The last tracked position, kept while the target answers nothing.
  VELK_FIELD velk::Vector3 lastPos;
  VELK_FIELD velk::Vector2 uiOffset;

 protected:
  void LateUpdate() override;

 private:
  void Place();
};

}  // namespace Velk::ShootingGame
