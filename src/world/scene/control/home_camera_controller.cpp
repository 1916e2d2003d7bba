/*
 * Moves a virtual camera's rig from touches, glides and follows, then derives its field of view
 * and pitch from the height it ends up at. A motion step reports touches to the scripts, advances
 * a running glide, picks one branch for pinch, drag, follow or fling, and refreshes the lens last.
 * Height limits, lens range and pitch curve depend on the mode, so a mode switch changes them
 * together. Rays are cast through the engine camera, which takes the rig's pose through the brain;
 * drags and flings therefore update the brain by hand after placing the rig.
 */
#include "world/scene/control/home_camera_controller.h"

#include <cmath>

#include "core/defines/game_define.h"
#include "core/logging/logger.h"
#include "engine/base/clock.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/virtual_camera.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "render/shadow/shadow_mananger.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"
#include "shell/quality/game_quality.h"
#include "ui/kit/u_input.h"
#include "world/scene/control/camera_script.h"

namespace {

constexpr const char* kHomeEffectLayer = "HomeEffect";
constexpr float kZoomRayLength = 1100.0f;
constexpr float kZoomStep = 0.03f;
/// Home pinches zoom this many times faster than the base's.
constexpr float kHomeZoomFactor = 3.0f;
constexpr float kHomeFlingStopSqr = 0.001f;
/// A resting camera closer than this to either end of its range glides back to this far inside.
constexpr float kRangeMargin = 1.0f;
/// Detail level at which the home effects go below the top quality.
constexpr int kLowDetail = 2;

/// A table that the scripts' global configuration returns, read as T; T's default (and a logged
/// error) when it cannot be read.
template <class T>
T ScriptTable(const char* name) {
  // Without a script manager the caller gets an empty T, the same as after a failed read.
  LuaManager* lua = LuaManager::TryInstance();
  return lua ? lua->CallLuaFunc<T>(name, {}) : T{};
}

void SendAt(int32_t event, velk::Vector2 at) {
  if (LuaEventManager* events = LuaEventManager::TryInstance()) {
    events->SendEventToLua(event, at.x, at.y);
  }
}
void Send(int32_t event) {
  if (LuaEventManager* events = LuaEventManager::TryInstance()) events->SendEventToLua(event);
}

// Brings an angle above 180 degrees into the negative range, so 350 becomes -10 and a camera that
// looks up has a pitch below zero.
float SignedPitch(const velk::Transform& transform) {
  const float x = transform.GetEulerAngles().x;
  return x > 180.0f ? x - 360.0f : x;
}

}  // namespace

HomeCameraController::HomeCameraController(velk::Camera* camera) : SceneCameraController(camera) {
  const std::vector<velk::Vector2> area =
      ScriptTable<std::vector<velk::Vector2>>("GlobalConfig.GetHomeViewArea");
  // Element 0 is the corner and element 1 the size. A shorter table must not be indexed, so the
  // view area then stays as the base left it.
  if (area.size() >= 2) {
    _viewArea = velk::Rect(area[0], area[1]);
  } else {
    Logger::LogError(
        "HomeCameraController: GlobalConfig.GetHomeViewArea needs a corner and a size");
  }
  homeFovSetting = ScriptTable<velk::Vector4>("GlobalConfig.GetHomeCameraFov");
  _minFovPlayer = homeFovSetting.x;
  _maxFovPlayer = homeFovSetting.y;
  _minFovGlobal = homeFovSetting.z;
  _maxFovGlobal = homeFovSetting.w;
  homeRotationPlayerModeSetting =
      ScriptTable<std::vector<velk::Vector3>>("GlobalConfig.GetHomeRotationPlayerMode");
  homeRotationGlobalModeSetting =
      ScriptTable<std::vector<velk::Vector3>>("GlobalConfig.GetHomeRotationGlocalModel");
  heightAreaGlobal = camera_script::Vector2Of("GlobalConfig.GetHomeHeightAreaGlobal");
  heightAreaPlayer = camera_script::Vector2Of("GlobalConfig.GetHomeHeightAreaPlayer");
  // The player-move range, although the controller starts in the global mode.
  MinCameraHeight = heightAreaPlayer.x - kRangeMargin;
  // The limits are one unit wider than the scripts' range at both ends: 10 to 50 becomes 9 to 51.
  // HomeFling uses that unit as the band from which a resting camera glides back.
  MaxCameraHeight = heightAreaPlayer.y + kRangeMargin;
  _minScaleSpeed = 0.1f;
  _maxScaleSpeed = 4.0f;
  // Replaces the base's terrain mask, so that pinch rays hit the home ground.
  _raycastLayer = int(velk::Layers::MaskOf({GameDefine::HOME_TERRIAN_LAYER}));
  ShadowMananger::Instance()->EnterHome(true);
}

void HomeCameraController::SetVirtualCamera(velk::VirtualCamera* virtualCamera) {
  _virtualCamera = virtualCamera;
}

velk::Transform* HomeCameraController::cameraTRS() const {
  if (velk::VirtualCamera* virtualCamera = _virtualCamera.Get()) {
    return virtualCamera->GetTransform();
  }
  return CameraTransform();
}

// The weak cache is empty before the first search and again once the brain has died; both cases
// search the camera's object anew.
velk::CameraBrain* HomeCameraController::cameraBrain() {
  if (velk::CameraBrain* brain = _cameraBrain.Get()) return brain;
  velk::Camera* camera = GetCam();
  velk::CameraBrain* found =
      camera ? camera->GetSceneObject()->GetComponent<velk::CameraBrain>() : nullptr;
  _cameraBrain = found;
  return found;
}

void HomeCameraController::UpdateBrain() {
  if (velk::CameraBrain* brain = cameraBrain()) brain->ManualUpdate();
}

void HomeCameraController::SetCamLocalPos(velk::Vector3 pos) {
  if (velk::Transform* rig = cameraTRS()) rig->SetLocalPosition(pos);
}

velk::Vector3 HomeCameraController::CameraLocalPosition() const {
  const velk::Transform* rig = cameraTRS();
  return rig ? rig->GetLocalPosition() : velk::Vector3();
}

void HomeCameraController::UpdateCameraViewArea(float minX, float minZ, float maxX, float maxZ) {
  _viewArea = velk::Rect::MinMaxRect(minX, minZ, maxX, maxZ);
}

// The callers store the answer as _curMinHeight, the floor against which PlaceZoomed checks a
// zoom.
float HomeCameraController::UpdateCameraHeight(velk::Vector3& targetPos) {
  targetPos.y = velk::Clamp(targetPos.y, MinCameraHeight, MaxCameraHeight);
  return MinCameraHeight;
}

// The clamp acts on the ground point in view and then takes its offset off again. At height 10
// with a view axis of (0, -0.8, 0.6) the focus lies 7.5 ahead: a camera at z 100 looks at 107.5,
// and an area ending at 105 puts it back to 97.5.
velk::Vector3 HomeCameraController::AdjustView(velk::Vector3 pos, bool& bClamp) {
  float focusZ = 0.0f;
  if (velk::Camera* camera = GetCam()) {
    const velk::Vector3 axis = camera->ViewportPointToRay({0.5f, 0.5f, 0.0f}).direction;
    // From the camera along its view axis to the ground; a level axis never gets there.
    const float along = axis.y != 0.0f ? pos.y / std::fabs(axis.y) : 0.0f;
    focusZ = axis.z * along;
  }
  const velk::Vector3 result(
      velk::Clamp(pos.x, _viewArea.x, _viewArea.x + _viewArea.width), pos.y,
      velk::Clamp(pos.z + focusZ, _viewArea.y, _viewArea.y + _viewArea.height) - focusZ);
  bClamp = (result - pos).SqrMagnitude() >= velk::kEqualSqrDistance;
  return result;
}

// The height stays as it is and the break callback is dropped unused, since no move is left
// pending that could be broken.
bool HomeCameraController::SetTargetHeight(float, MoveCallback moveFinishCb, MoveCallback) {
  moveFinishCb();
  return true;
}

void HomeCameraController::UpdateCameraParams() {
  velk::VirtualCamera* virtualCamera = _virtualCamera.Get();
  // Returning here leaves _needUpdateCamParam as it was, so a raised request waits until a virtual
  // camera is set.
  if (!virtualCamera) return;
  velk::Transform* rig = virtualCamera->GetTransform();
  const float y = rig->GetLocalPosition().y;
  const velk::Vector2 area = _isPlayerMoveMode ? heightAreaPlayer : heightAreaGlobal;
  const std::vector<velk::Vector3>& curve =
      _isPlayerMoveMode ? homeRotationPlayerModeSetting : homeRotationGlobalModeSetting;
  const float fovLow = _isPlayerMoveMode ? _minFovPlayer : _minFovGlobal;
  const float fovHigh = _isPlayerMoveMode ? _maxFovPlayer : _maxFovGlobal;
  // With heights 10 to 50 and a field of view of 20 to 40, a rig at height 20 has a rate of 0.25
  // and gets 25.
  const float rate = velk::InverseLerp(area.x, area.y, y);
  virtualCamera->SetFieldOfView(fovLow + rate * (fovHigh - fovLow));
  if (curve.size() < 2) {
    Logger::LogError("HomeCameraController: a pitch curve needs two points");
  } else {
    // The curve has heights of its own, which need not match the mode's height range: heights 10
    // and 50 with pitches 40 and 60 give 45 at height 20.
    const float share = velk::InverseLerp(curve[0].x, curve[0].y, y);
    const float pitch = curve[1].x + (curve[1].y - curve[1].x) * share;
    // Local yaw and roll are reset here, so a turn about the vertical has to come from the rig's
    // parent.
    rig->SetLocalRotation(velk::Quaternion::Euler(pitch, 0.0f, 0.0f));
  }
  _needUpdateCamParam = false;
}

void HomeCameraController::SetPlayerMoveMode(bool isPlayerMoveMode) {
  _isPlayerMoveMode = isPlayerMoveMode;
  const velk::Vector2 area = isPlayerMoveMode ? heightAreaPlayer : heightAreaGlobal;
  MinCameraHeight = area.x - kRangeMargin;
  MaxCameraHeight = area.y + kRangeMargin;
  if (velk::VirtualCamera* virtualCamera = _virtualCamera.Get()) {
    velk::Transform* rig = virtualCamera->GetTransform();
    velk::Vector3 local = rig->GetLocalPosition();
    // The old height may lie outside the new mode's limits. It has to be brought inside before
    // UpdateCameraParams derives the lens and pitch from it.
    local.y = velk::Clamp(local.y, MinCameraHeight, MaxCameraHeight);
    rig->SetLocalPosition(local);
  }
  // A glide or fling from the previous mode must not carry on under the new limits.
  _isMoving2Pos = false;
  _inertiaSpeed = velk::Vector3::Zero();
  UpdateCameraParams();
}

void HomeCameraController::SetCamFov(float fov) {
  velk::VirtualCamera* virtualCamera = _virtualCamera.Get();
  if (!virtualCamera) {
    Logger::LogError("HomeCameraController.SetCamFov: no virtual camera is set");
    return;
  }
  virtualCamera->SetFieldOfView(fov);
}

// Detail level 2 hides the effects unless the quality is Ultimate; a missing quality manager
// counts as below that. The other layers' bits in the mask are kept.
void HomeCameraController::ChangeLOD(int lod) {
  velk::Camera* camera = GetCam();
  if (!camera) return;
  const uint32_t effects = velk::Layers::MaskOf({kHomeEffectLayer});
  const GameQuality* quality = GameQuality::TryInstance();
  const bool top = quality && quality->GetCurQualityLv() == QualityLevel::Ultimate;
  const bool show = top || lod != kLowDetail;
  const uint32_t mask = camera->GetCullingMask();
  camera->SetCullingMask(show ? (mask | effects) : (mask & ~effects));
}

// Unlike in the base step, a glide does not shut out the touch branches: it moves the rig first,
// and the branches then work from the new position.
bool HomeCameraController::MoveCamera(float deltaTime) {
  const UInput* input = UInput::Instance();
  const bool overUI = input->isTapUI;
  const velk::Vector2 finger = input->curTouchPos;
  const bool drag = input->isDrag();
  const bool pinch = input->isInputScale();
  // A press on the UI is kept from the scripts, but a release is reported wherever the finger
  // lifts.
  if (input->isPress() && !overUI) {
    SendAt(LuaEventKey::HomePersonPerspectivePress, finger);
  } else if (input->isRelease()) {
    Send(LuaEventKey::HomePersonPerspectiveRelease);
  } else if (drag) {
    SendAt(LuaEventKey::HomePersonPerspectiveDrag, finger);
  }
  // A dragTime of zero is what tells HomeDrag that the next drag step is a first one.
  if (!drag || _freezeCamMove) {
    dragTime = 0.0f;
    dragOffset = velk::Vector2::Zero();
  }
  _needUpdate = false;
  velk::Vector3 current = CameraLocalPosition();
  if (!pinch) _isInitalScalePoint = false;

  if (_isMoving2Pos && !_isPlayerMoveMode) {
    bool clamped = false;
    const velk::Vector3 smoothed = velk::Vector3::SmoothDamp(current, _trackPos, _smoothVelocity,
                                                             move2PosDur, velk::Time::DeltaTime());
    current = AdjustView(smoothed, clamped);
    SetCamLocalPos(current);
    SetCameraParamsChange(true);
    // Being clamped counts as arrival, because a target outside the area could not be reached.
    // _camDistance is held against the squared speed: a value of 1 ends the glide below one unit
    // per second.
    if (clamped || _smoothVelocity.SqrMagnitude() < _camDistance) {
      FinishGlide(current.y, smoothed);
    } else {
      _needUpdate = true;
    }
  }

  if (input->isPress()) {
    _smoothVelocity = velk::Vector3::Zero();
    _inertiaSpeed = velk::Vector3::Zero();
    // FollowDrag adds ground movement to this target, so it must start where the camera is. In the
    // global mode it also ends a running glide, which finds no speed left on the next step.
    _trackPos = current;
    _needUpdate = true;
  } else if (pinch && !_freezeCamMove && !overUI && !_isMoving) {
    HomeZoom(current);
  } else if (drag && !_freezeCamMove && !overUI && !_isPlayerMoveMode) {
    // A drag's first step returns before the release report and the lens refresh, as the rig has
    // not moved.
    if (!HomeDrag(current, deltaTime)) return true;
  } else if (TrackedAgent()) {
    FollowStep(current, deltaTime);
  } else {
    HomeFling(current, deltaTime);
  }

  // Clearing isDragging lets the next drag be reported to the scripts again.
  if (input->isRelease() && !_isPlayerMoveMode) {
    isDragging = false;
    Send(LuaEventKey::HomeGlobalModelRelease);
  }
  // Comes after the branches, so lens and pitch match the height reached in this same step.
  if (_needUpdateCamParam) UpdateCameraParams();
  return _needUpdate;
}

void HomeCameraController::HomeZoom(velk::Vector3 current) {
  const UInput* input = UInput::Instance();
  _smoothVelocity = velk::Vector3::Zero();
  _inertiaSpeed = velk::Vector3::Zero();
  if (!_isInitalScalePoint) {
    velk::Camera* camera = GetCam();
    velk::RaycastHit hit;
    const velk::Vector2 centre = input->scaleCenterPos;
    const bool found =
        camera &&
        velk::Physics::Raycast(camera->ScreenPointToRay(velk::Vector3(centre.x, centre.y, 0.0f)),
                               hit, kZoomRayLength, _raycastLayer);
    // No anchor is kept on a miss, so the next step of the same pinch casts its ray again.
    if (!found) {
      _needUpdate = true;
      return;
    }
    _scaleBeginPoint = current;
    // The rig's position is local, so the hit point, flattened to height zero, has to go into the
    // parent's space before the two are joined by a line.
    velk::Vector3 end(hit.point.x, 0.0f, hit.point.z);
    if (const velk::Transform* parent = cameraTRS()->GetParent()) {
      end = parent->InverseTransformPoint(end);
    }
    // The class name is needed because this class's override hides the one-argument overload. That
    // overload still calls the virtual version, so the home's clamp applies; at height zero it
    // clamps the point itself.
    _scaleEndPoint = SceneCameraController::AdjustView(end);
    _scaleDir = (_scaleEndPoint - _scaleBeginPoint).Normalized();
    _lerpValue = 0.0f;
    _isInitalScalePoint = true;
    SetCameraParamsChange(true);
  }
  // The anchor stays for the whole pinch: one line from where it began.
  _lerpValue += input->scaleValue * kZoomStep * CameraScaleSpeed() * kHomeZoomFactor;
  // A scaleValue of 1 at a scale speed of 2 advances 0.03 * 2 * 3 = 0.18 units along the line.
  PlaceZoomed(current, _scaleBeginPoint + _scaleDir * _lerpValue);
}

bool HomeCameraController::HomeDrag(velk::Vector3 current, float deltaTime) {
  std::optional<velk::Vector3> delta =
      DragDelta(deltaTime, int(velk::Layers::MaskOf({GameDefine::HOME_TERRIAN_LAYER})));
  if (!delta) return true;
  // The ground's movement in the frame of the rig, which may be turned about the vertical.
  const float yaw = cameraTRS()->GetEulerAngles().y;
  *delta = velk::Quaternion::AngleAxis(-yaw, velk::Vector3::Up()) * *delta;
  // DragDelta stored this speed in world axes. It is rewritten in the rig's frame so that a fling
  // continues in the drag's direction; with no frame time DragDelta's zero stays.
  if (deltaTime > 0.0f) _inertiaSpeed = *delta / deltaTime;
  if (dragTime == 0.0f) {
    const UInput* input = UInput::Instance();
    dragTime = deltaTime;
    // The move is kept, scaled by the frame time, and shifts the earlier touch point in the next
    // DragDelta: 10 pixels at 0.02 seconds give an offset of 0.2.
    dragOffset += (input->curTouchPos - input->oldTouchPos) * dragTime;
    return false;
  }
  FollowDrag(current, *delta);
  UpdateBrain();
  if (!isDragging) {
    SendAt(LuaEventKey::HomeGlobalModelDrag, UInput::Instance()->curTouchPos);
    isDragging = true;
  }
  return true;
}

// Carries a fling on, or, once the speed is spent, decides whether the resting camera has to glide
// back out of the margin.
void HomeCameraController::HomeFling(velk::Vector3 current, float deltaTime) {
  const UInput* input = UInput::Instance();
  if (_inertiaSpeed.SqrMagnitude() < velk::kEqualSqrDistance) {
    const bool idle = !input->isDrag() && !input->isInputScale() && !input->isPress();
    const bool lifted = input->curTouchCount == 0 || input->isRelease();
    if (_isPlayerMoveMode || _isMoving || !idle || !lifted) return;
    const float y = current.y;
    const velk::Camera* camera = GetCam();
    const float pitch = camera ? SignedPitch(*camera->GetTransform()) : 0.0f;
    // With limits 9 to 51, heights from 10 to 50 need no correction. A camera that looks level or
    // upward has no ground focus to keep, so it stays too.
    if ((y >= MinCameraHeight + kRangeMargin && y <= MaxCameraHeight - kRangeMargin) ||
        pitch <= 0.0f) {
      return;
    }
    // Back to one unit inside the range, keeping the ground focus.
    const float goal = y < MinCameraHeight + kRangeMargin ? MinCameraHeight + kRangeMargin
                                                          : MaxCameraHeight - kRangeMargin;
    // MoveCamera runs this glide from its next step on; no callbacks are set for it.
    _isMoving2Pos = true;
    // Keeps the view ray on the same ground point: at a pitch of 45 degrees, rising from 9.5 to 10
    // moves the rig 0.5 back in z.
    _trackPos = velk::Vector3(current.x, goal,
                              current.z + (y - goal) * std::tan((90.0f - pitch) * velk::kDeg2Rad));
    _needUpdate = true;
    return;
  }
  if (_isPlayerMoveMode) return;
  FlingMove(current, deltaTime, kHomeFlingStopSqr);
  UpdateBrain();
}
