/*
 * Keeps the world camera's height and move area within limits that come from the map config and
 * the scripts. `UpdateCameraHeight` may correct a target position in place and returns the lowest
 * height that applies to it. It also records in `_leaveCastle` whether a city is near, and
 * `UpdateDragCameraHeight` relies on that latest answer. Height changes only mark `_needSendLod`;
 * `FireCameraEvent` later turns the marks gathered since the last report into at most one update.
 */
#include "world/scene/control/world_camera_controller.h"

#include <cmath>

#include "core/logging/logger.h"
#include "core/utility/game_utility.h"
#include "engine/math/mathf.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "world/actors/castle/castle_manager.h"
#include "world/map/config/map_config_manager.h"
#include "world/scene/control/camera_script.h"

namespace {
/// The z shift per unit of height change of a lifted or lowered target: the tangent of 44 degrees,
/// whatever the current pitch.
constexpr float kHeightShiftZ = 0.9656888f;
/// Targets this far above the out-of-city height are never changed by the height rule.
constexpr float kHighAboveOutCity = 10.0f;
/// Squared distances to the nearest city within which the floor rises from the lowest height to
/// the out-of-city height.
constexpr float kNearCitySqr = 3.0f;
constexpr float kFarCitySqr = 25.0f;
constexpr float kMinDragLift = 0.1f;

void SendToScripts(int32_t eventType) {
  if (LuaEventManager* events = LuaEventManager::TryInstance()) events->SendEventToLua(eventType);
}

}  // namespace

WorldCameraController::WorldCameraController(velk::Camera* camera) : SceneCameraController(camera) {
  // `_bound` belongs to the base class, which is built before this body runs.
  _viewArea = BigWorldMoveArea();
  const MapConfigManager* map = MapConfigManager::Instance();
  MinCameraHeight = map->GetMinCameraHeight();
  MaxCameraHeight = map->GetMaxCameraHeight();
  _outCityCamHeight = map->GetOutCityCamHeight();
  MinFov = map->GetMinCameraFov();
  MaxFov = map->GetMaxCameraFov();
}

velk::Rect WorldCameraController::BigWorldMoveArea() const {
  const velk::Vector2 area = camera_script::Vector2Of("GlobalConfig.GetCameraMoveArea");
  return velk::Rect(_bound, _bound, area.x - _bound, area.y - _bound);
}

void WorldCameraController::ApplyHeight(velk::Vector3& targetPos, float height) {
  // z goes first because it needs the old height. Raising a target from 30 to 40 shifts z by (30 -
  // 40) * 0.9657, about -9.66.
  targetPos.z += (targetPos.y - height) * kHeightShiftZ;
  targetPos.y = height;
}

float WorldCameraController::UpdateCameraHeight(velk::Vector3& targetPos) {
  const float y = targetPos.y;
  if (_needLimitCamHeight) {
    // Only a height strictly inside the band arms the report again, so a camera held at one end
    // sends its event once, not on every update.
    if (_camLimitHeightMin < y && y < _camLimitHeightMax) _firstReachLimitHeight = true;
    if (_firstReachLimitHeight) {
      LuaEventManager* events = LuaEventManager::TryInstance();
      if (y <= _camLimitHeightMin) {
        _firstReachLimitHeight = false;
        if (events) events->SendEventToLua(LuaEventKey::CamReachLimitHeight, int64_t(-1));
      } else if (y >= _camLimitHeightMax) {
        _firstReachLimitHeight = false;
        if (events) events->SendEventToLua(LuaEventKey::CamReachLimitHeight, int64_t(1));
      }
    }
    // With a band of 20 to 60, a target at 70 is set to 60 and its z grows by about 9.66. A height
    // inside the band changes nothing. The city rule below is skipped while the band is on, so
    // `_leaveCastle` keeps its last value.
    ApplyHeight(targetPos, velk::Clamp(y, _camLimitHeightMin, _camLimitHeightMax));
    return _camLimitHeightMin;
  }
  if (y > _outCityCamHeight + kHighAboveOutCity) return MinCameraHeight;
  // The squared distance from the view centre to the nearest city, -1 without one.
  const CastleManager* castles = CastleManager::TryInstance();
  const float cityDistance = castles ? castles->MinsqrDistanceInViewPort() : -1.0f;
  // Having no city in reach is treated like a distant one: the floor is the out-of-city height.
  if (cityDistance < 0.0f || cityDistance > kFarCitySqr) {
    _leaveCastle = true;
    return _outCityCamHeight;
  }
  _leaveCastle = false;
  if (cityDistance < kNearCitySqr) return MinCameraHeight;
  // The share is linear in the squared distance: at 14 it is (14 - 3) / 22 = 0.5, so the floor
  // lies halfway between the lowest and the out-of-city height.
  const float share = velk::Clamp01((cityDistance - kNearCitySqr) / (kFarCitySqr - kNearCitySqr));
  const float floor = MinCameraHeight + share * (_outCityCamHeight - MinCameraHeight);
  _needUpdateCamParam = true;
  _needSendLod = true;
  // A target already above the floor keeps its height, and its z then shifts by zero.
  ApplyHeight(targetPos, std::max(y, floor));
  return MinCameraHeight;
}

void WorldCameraController::UpdateDragCameraHeight(velk::Vector3 targetPos,
                                                   velk::Vector3& trackPos) {
  if (!_leaveCastle || targetPos.y >= _outCityCamHeight) return;
  _needSendLod = true;
  // Away from cities a drag lifts the camera, at least at a slow rise.
  if (std::fabs(_smoothVelocity.y) < kMinDragLift) {
    _smoothVelocity.y = _smoothVelocity.y > 0.0f ? kMinDragLift : -kMinDragLift;
  }
  trackPos.y = _outCityCamHeight;
}

// The mark is only ever added here, so a change without scaling does not cancel an update that a
// height rule has already asked for.
void WorldCameraController::SetCameraParamsChange(bool scaleCamera) {
  SceneCameraController::SetCameraParamsChange(scaleCamera);
  _needSendLod |= scaleCamera;
}

void WorldCameraController::FireCameraEvent() {
  if (OnNeedUpdateLod && diveTargetData.IsLodChangeDone && _needSendLod) SendNeedUpdateLod();
  if (_bGuideLimitCameraArea && CheckIsOutBounds()) SendToScripts(LuaEventKey::CamReachLimitArea);
  // The mark lasts for one report and is cleared whether or not the update was sent.
  _needSendLod = false;
}

void WorldCameraController::SetCamHeightRangeLimit(bool shouldLimit, float min, float max) {
  // The ends are checked only while switching on, so switching off works with zeros. A refused
  // call leaves the previous band as it was.
  if (shouldLimit && (min <= 0.0f || max <= 0.0f)) {
    Logger::LogError(
        "WorldCameraController.SetCamHeightRangeLimit: a height band needs "
        "positive ends, got " +
        std::to_string(min) + " to " + std::to_string(max));
    return;
  }
  _camLimitHeightMax = max;
  _needLimitCamHeight = shouldLimit;
  _camLimitHeightMin = min;
}

void WorldCameraController::SetCameraGuideViewArea() {
  _bGuideLimitCameraArea = true;
  const velk::Vector2 low = camera_script::Vector2Of("GetGuideCameraViewAreaMin");
  const velk::Vector2 high = camera_script::Vector2Of("GetGuideCameraViewAreaMax");
  // The scripts give two corners while the rectangle takes a corner and a size: (10, 20) and (50,
  // 80) become (10, 20) with size (40, 60).
  _viewArea = velk::Rect(low.x, low.y, high.x - low.x, high.y - low.y);
  GameUtility::UpdateScreenCenterToTerrainPos(GetCam());
}

void WorldCameraController::RestoreCameraViewArea() {
  _bGuideLimitCameraArea = false;
  _viewArea = BigWorldMoveArea();
  GameUtility::UpdateScreenCenterToTerrainPos(GetCam());
}

// The base constructor has already set the big world's area, so the small world's own area must be
// assigned afterwards to replace it.
SmallWorldCameraController::SmallWorldCameraController(velk::Camera* camera)
    : WorldCameraController(camera) {
  const int32_t mapId = MapConfigManager::Instance()->GetSmallWorldMapId();
  _viewArea =
      camera_script::RectOf("GlobalConfig.GetSmallWorldCameraMoveArea", velk::LuaValueList{mapId});
}
