// A pointer on the screen's border towards a place on the world map that the scripts track: it sits
// where the line from the screen centre to the target leaves the screen, turns its arrow towards
// the target, shows the remaining distance and hides itself once the ground under it is within
// 2 map units of the target. Areas of UI panels that the scripts declare (`IndicatorArea`) push it
// inwards. A UI component; it repositions on camera view changes and when the scripts ask.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

class IMessage;

namespace velk {
class Camera;
class RectTransform;
class Transform;
}  // namespace velk

namespace Velk::UI {

class UText;

/// Marks a UI element's rectangle as an area the directional indicator keeps clear of.
class VELK_REFLECT IndicatorArea : public velk::Component {};

class VELK_REFLECT DirectionalIndicator : public velk::Component {
 public:
  /// Within this many map units of the target the pointer hides itself.
  VELK_NATIVE static constexpr float kArrivedDistance = 2.0f;
  /// Areas whose name starts so end the search within their panel once they are the farthest.
  VELK_NATIVE static constexpr const char* kNeverOverdrawPrefix = "_never_overdraw";

  /// The target in map coordinates.
  void TrackTargetPosition(float x, float y);
  /// Shows the pointer and places it.
  void StartTrack();
  void RefreshUpdate();
  void Stop();
  /// Registers the enabled `IndicatorArea` components below `root` as the panel's areas.
  void SetRayCastPanel(const std::string& panelName, velk::Transform* root);
  void ClearRayCstPanel(const std::string& panelName);
  void ClearAllRayCast();
  void UpdatePanelRayLength(int32_t length) { rayDirectLength = length; }

  /// Places the pointer for `camera`.
  VELK_NATIVE void MoveIndicator(velk::Camera* camera);
  /// The target, brought just in front of the camera when it lies behind it.
  VELK_NATIVE static velk::Vector3 calculateWorldPosition(const velk::Camera& camera,
                                                          velk::Vector3 worldPosition);
  /// The farthest crossing of the search line with a registered area, or zero without one.
  VELK_NATIVE velk::Vector3 CalculateRectTransformLinePos(velk::Vector3 lineStart,
                                                          velk::Vector3 lineEnd) const;
  /// The pivot that keeps the pointer on the inner side of its position.
  VELK_NATIVE static velk::Vector2 fixContentOffset(velk::Vector3 direction);

  VELK_FIELD velk::Weak<velk::RectTransform> pointerRectTransform;
  VELK_FIELD velk::Weak<velk::RectTransform> arrowRectTransform;
  VELK_FIELD velk::Weak<velk::RectTransform> iconTransform;
  VELK_FIELD velk::Weak<velk::RectTransform> showDistanceRect;
  VELK_FIELD velk::Weak<UText> distanceLabel;
  VELK_FIELD velk::Vector3 targetPosition;
  VELK_FIELD int32_t rayDirectLength = 800;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void UpdateViewMap(IMessage* message);

  velk::Vector2 _targetServerPos;
  velk::Vector3 _centerScreenPosition;
  velk::OrderedMap<std::string, std::vector<velk::Weak<velk::Transform>>> imageRectDic;
  velk::Vector2 _uiScale_factory;
  velk::Vector3 _UIPosition_offset;
  bool _listening = false;
};

}  // namespace Velk::UI
