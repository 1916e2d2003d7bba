// State and motion of the base camera controller: the motion step and its branches, glides to a
// point, follows, flings, drags, zooms and the view clamping.
#include "world/scene/control/scene_camera_controller.h"

#include <cmath>

#include "common/camera/camera_control_hooks.h"
#include "core/defines/game_define.h"
#include "core/logging/logger.h"
#include "core/prefs/u_player_prefs.h"
#include "core/utility/game_utility.h"
#include "engine/base/clock.h"
#include "engine/gfx/camera.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "engine/scene/layers.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "shell/settings/game_settings.h"
#include "ui/kit/u_input.h"
#include "world/actors/base/trans_agent.h"
#include "world/map/config/map_config_manager.h"
#include "world/map/vt/map_vt_terrain_manager.h"

namespace {

// A skill's show shakes the current camera through a hook of its own folder, below this one.
[[maybe_unused]] const bool kControlHooksInstalled = [] {
  // The constant exists for the side effect of its initialiser, which installs the hook during
  // static initialisation.
  CameraControl().shakeCamera = [](SceneCameraController* controller, float duration,
                                   float strength, int vibrato, velk::Delegate<void()> finish) {
    controller->ShakeCamera(duration, strength, vibrato, std::move(finish));
  };
  return true;
}();

constexpr const char* kCanShakeCamKey = "CanShakeCam";
/// A glide whose height changes less than this smooths toward its target; a larger change moves
/// in fixed steps.
constexpr float kNearGlideHeight = 0.1f;
/// Each far glide step covers the glide speed times this, whatever the frame time.
constexpr float kFarGlideStep = 0.03f;
// The smoothing time and stop threshold that a glide gets unless a caller sets others; FinishGlide
// and StopMoveCamera put them back, so a special pace lasts for one glide.
constexpr float kDefaultMoveTime = 0.1f;
constexpr float kDefaultMoveDistance = 1.0f;
constexpr float kZoomRayLength = 5000.0f;
constexpr float kZoomStep = 0.03f;
constexpr float kSpringOffThreshold = 0.01f;
constexpr float kAtRestSqrSpeed = 1e-10f;
/// Squared fling speeds under which a fling stops, outside and inside the spring band.
constexpr float kFlingStopSqr = 0.1f;
constexpr float kSpringStopSqr = 4.0f;
constexpr float kFlingSlowSqr = 1.0f;
constexpr float kSpringUpMargin = 1.0f;
// Lies above the margin that triggers the rise, so a camera that has reached it does not trigger
// another.
constexpr float kSpringUpTarget = 1.1f;
/// A follow at this height or below keeps the camera's height.
constexpr float kKeepHeight = 0.1f;
/// Callbacks that keep starting moves from inside break callbacks are cut off after this many.
constexpr int kMaxChainedBreaks = 8;

velk::Vector3 XZ(velk::Vector3 v) { return {v.x, 0.0f, v.z}; }

}  // namespace

// Loads the map configuration's limits; a derived constructor runs afterwards and may replace
// them, for instance through ApplyModeRanges.
SceneCameraController::SceneCameraController(velk::Camera* camera) {
  flowTarRate = flowTarCount;
  _raycastLayer = int(velk::Layers::MaskOf({GameDefine::TERRIAN_LAYER}));
  SetCam(camera);
  const MapConfigManager* map = MapConfigManager::Instance();
  MinRotation = map->GetMinCameraRotationX();
  MaxRotation = map->GetMaxCameraRotationX();
  _minScaleSpeed = map->GetCamMinScaleSpeed();
  _maxScaleSpeed = map->GetCamMaxScaleSpeed();
  _staticScaleSpeed = map->GetCamStaticScaleSpeed();
  _bigWorldCityHeight = map->GetBigWorldCityHeight();
  _cameraCtrlHeight = map->GetCameraCtrlHeight();
  _bottomSpringSpeed = map->GetCamBottomSpringSpeed();
  // A missing key reads as 1, so shaking is on until the stored setting says otherwise.
  _canShakeCam = UPlayerPrefs::GetInt(kCanShakeCamKey, 1) == 1;
  // True means that no dive is pending. Otherwise the first finished glide would send a dive event
  // for a dive that was not started.
  diveTargetData.IsLodChangeDone = true;
}

SceneCameraController::~SceneCameraController() = default;

void SceneCameraController::ApplyModeRanges(const ModeRanges& ranges) {
  springLength = ranges.springLength;
  MinFov = ranges.fov.x;
  MaxFov = ranges.fov.y;
  MinCameraHeight = ranges.height.x;
  MaxCameraHeight = ranges.height.y;
  _minScaleSpeed = ranges.scaleSpeed.x;
  _maxScaleSpeed = ranges.scaleSpeed.y;
}

velk::Camera* SceneCameraController::GetCam() const { return _cam.Get(); }

// The transform is cached beside the camera, so both have to change together; a null camera
// empties both.
void SceneCameraController::SetCam(velk::Camera* camera) {
  _cam = camera;
  _camTrs = camera ? camera->GetTransform() : nullptr;
}

velk::Transform* SceneCameraController::CameraTransform() const { return _camTrs.Get(); }

// Needs a camera that is set and still alive, as does PlaceCamera.
velk::Vector3 SceneCameraController::CameraLocalPosition() const {
  return _camTrs->GetLocalPosition();
}

void SceneCameraController::PlaceCamera(velk::Vector3 localPosition) {
  _camTrs->SetLocalPosition(localPosition);
}

// Without a camera, or when the ray meets nothing in the mask, the answer is the origin.
velk::Vector3 SceneCameraController::ScreenToGround(velk::Vector2 screenPos, int layerMask) const {
  velk::Camera* camera = _cam.Get();
  if (!camera) return {};
  const velk::Ray ray = camera->ScreenPointToRay(velk::Vector3(screenPos.x, screenPos.y, 0.0f));
  velk::RaycastHit hit;
  if (!velk::Physics::Raycast(ray, hit, velk::Physics::kUnlimited, layerMask)) return {};
  return hit.point;
}

// While LockCamPos is set no motion runs, and IsTick keeps the last step's answer.
bool SceneCameraController::Tick(float deltaTime) {
  if (LockCamPos) return false;
  IsTick = MoveCamera(deltaTime);
  return IsTick;
}

// Slots with nothing to do in the base.
float SceneCameraController::UpdateCameraHeight(velk::Vector3&) { return 0.0f; }
void SceneCameraController::UpdateDragCameraHeight(velk::Vector3, velk::Vector3&) {}
void SceneCameraController::FireCameraEvent() {}

// _curViewArea is a ground point, not an area: its x is the camera's x and its y the world z at
// which the camera looks.
void SceneCameraController::UpdateCameraViewCenter(velk::Vector3 pos) {
  _curViewArea = velk::Vector2(pos.x, pos.z + CamOffsetZDueY(pos.y));
}

// Clamps the ground point in view and then works back to the camera. At height 10 with a tangent
// of 0.5, a centre of 103 cut to 100 puts the camera at z 95. The height passes through unchanged,
// so it has to be settled before this call.
velk::Vector3 SceneCameraController::AdjustView(velk::Vector3 pos, bool& bClamp) {
  UpdateCameraViewCenter(pos);
  const velk::Vector2 free = _curViewArea;
  const velk::Vector2 clamped(velk::Clamp(free.x, _viewArea.x, _viewArea.x + _viewArea.width),
                              velk::Clamp(free.y, _viewArea.y, _viewArea.y + _viewArea.height));
  // Differences below the equality tolerance do not count, or rounding in the conversion there and
  // back could end a glide early.
  bClamp = (clamped - free).SqrMagnitude() >= velk::kEqualSqrDistance;
  _curViewArea = clamped;
  return {clamped.x, pos.y, clamped.y - pos.y * camTanValue()};
}

velk::Vector3 SceneCameraController::AdjustView(velk::Vector3 pos) {
  bool clamped = false;
  return AdjustView(pos, clamped);
}

// Looks for a view centre within springLength of an edge and answers with the ground point to
// spring back to: in an area from 0 to 100 with a length of 8, a centre at 3 goes to 8. It reads
// the centre left by the last UpdateCameraViewCenter or AdjustView. With needSpring false the
// returned point means nothing.
velk::Vector3 SceneCameraController::CheckSpringArea(bool& needSpring) {
  needSpring = false;
  if (springLength <= kSpringOffThreshold) return {};
  const float s = springLength;
  float cx = _curViewArea.x;
  float cz = _curViewArea.y;
  if (cx < _viewArea.x + s) {
    cx = _viewArea.x + s;
    needSpring = true;
  } else if (cx > _viewArea.x + _viewArea.width - s) {
    cx = _viewArea.x + _viewArea.width - s;
    needSpring = true;
  }
  if (cz < _viewArea.y + s) {
    cz = _viewArea.y + s;
    needSpring = true;
  } else if (cz > _viewArea.y + _viewArea.height - s) {
    cz = _viewArea.y + _viewArea.height - s;
    needSpring = true;
  }
  if (!needSpring) return {};
  return {cx, CameraLocalPosition().y, cz};
}

bool SceneCameraController::CheckIsOutBounds() const {
  const float cx = _curViewArea.x;
  const float cz = _curViewArea.y;
  // The edges themselves count as outside, because AdjustView puts a centre that has gone too far
  // exactly on the edge.
  return cx <= _viewArea.x || cx >= _viewArea.x + _viewArea.width || cz <= _viewArea.y ||
         cz >= _viewArea.y + _viewArea.height;
}

// One branch runs per step, in a fixed order: a glide first, then a press, then a follow or fling,
// a drag, and last a pinch. While the camera is frozen, drags and pinches count as absent, so
// follows and flings go on.
bool SceneCameraController::MoveCamera(float deltaTime) {
  const UInput* input = UInput::Instance();
  const bool drag = input->isDrag();
  const bool pinch = input->isInputScale();
  if (!drag || _freezeCamMove) {
    dragTime = 0.0f;
    dragOffset = velk::Vector2::Zero();
  }
  // Refreshed before the branches, because FollowStep reads this ground point to find how far the
  // followed object is from the view centre.
  GameUtility::UpdateScreenCenterToTerrainPos(_cam.Get());
  _needUpdate = false;
  const velk::Vector3 current = CameraLocalPosition();
  if (!pinch) _isInitalScalePoint = false;

  if (_isMoving2Pos) {
    GlideStep(current);
  } else if (input->isPress()) {
    // A touch stops a fling, and the target is reset to the camera so that a drag starts from here
    // without a jump.
    _smoothVelocity = velk::Vector3::Zero();
    _inertiaSpeed = velk::Vector3::Zero();
    _trackPos = current;
    _needUpdate = true;
  } else if ((!pinch || _freezeCamMove) && (!drag || _freezeCamMove)) {
    if (TrackedAgent()) {
      FollowStep(current, deltaTime);
    } else {
      FlingStep(current, deltaTime);
    }
  } else if (!pinch) {
    // False marks a drag's first step, which has placed nothing, so the parameter update is left
    // out.
    if (!DragStep(current, deltaTime)) return true;
  } else {
    ZoomStep(current);
  }

  if (_needUpdateCamParam) UpdateCameraParams();
  if (!_needUpdate && !_needUpdateCamParam) return false;
  GameSettings::OnWorldCameraMove();
  return _needUpdate;
}

// Works in two ways: near the target's height it smooths toward the target, while a larger change
// of height moves in straight steps of equal length. Both clamp to the view area, and both treat a
// clamp as arrival, since the target cannot then be reached.
void SceneCameraController::GlideStep(velk::Vector3 current) {
  _curMinHeight = UpdateCameraHeight(_trackPos);
  bool clamped = false;
  bool arrived = false;
  velk::Vector3 placed;
  velk::Vector3 nextTrackPos = current;
  if (std::fabs(_trackPos.y - current.y) < kNearGlideHeight) {
    const velk::Vector3 smoothed = velk::Vector3::SmoothDamp(current, _trackPos, _smoothVelocity,
                                                             move2PosDur, velk::Time::DeltaTime());
    placed = AdjustView(smoothed, clamped);
    PlaceCamera(placed);
    arrived = clamped || _smoothVelocity.SqrMagnitude() < _camDistance;
    nextTrackPos = smoothed;
  } else {
    const velk::Vector3 toTarget = _trackPos - current;
    // A move speed of 100 gives steps of 3 units.
    const velk::Vector3 step = current + toTarget.Normalized() * (_moveSpeed * kFarGlideStep);
    // Negative once the step has gone past the target: from 0 toward 10, a step to 12 gives 10 *
    // -2 = -20, and the camera is put on the target instead.
    const bool passes = velk::Vector3::Dot(toTarget, _trackPos - step) < 0.0f;
    placed = AdjustView(passes ? _trackPos : step, clamped);
    PlaceCamera(placed);
    arrived = clamped || passes;
  }
  const float height = placed.y;
  // A descent still pending is reported as ended here. Marking it done keeps FinishGlide from
  // sending the same event again.
  if (arrived && !diveTargetData.IsUpOrDown && !diveTargetData.IsLodChangeDone) {
    SendCameraDiveEvent(height, false, false, true);
    diveTargetData.IsLodChangeDone = true;
  }
  // Flagged before the arrival work, whose finish callback may start the next move.
  SetCameraParamsChange(true);
  if (arrived) {
    FinishGlide(height, nextTrackPos);
  } else {
    _needUpdate = true;
  }
}

void SceneCameraController::FinishGlide(float height, velk::Vector3 trackPos) {
  _isMoving2Pos = false;
  _smoothVelocity = velk::Vector3::Zero();
  SetCameraMoveTime(kDefaultMoveTime, kDefaultMoveDistance);
  SendCamLongMoveEvent(false);
  if (!diveTargetData.IsLodChangeDone) {
    SendCameraDiveEvent(height, false, false, true);
    diveTargetData.IsLodChangeDone = true;
  }
  _needUpdate = false;
  _trackPos = trackPos;
  // A completed glide can no longer be broken, so its break callback must not stay for the next
  // move to call.
  _moveCameraBreakCb = nullptr;
  // Dropped before the call: it belongs to this glide alone, and it may start the next one.
  MoveCallback finish = std::move(_moveCameraFinishCb);
  _moveCameraFinishCb = nullptr;
  // Runs last, when the glide's state is fully reset, so that a move started inside it is not
  // overwritten.
  finish();
}

void SceneCameraController::FollowStep(velk::Vector3 current, float deltaTime) {
  const velk::Vector3 centre = GameUtility::GetScreenCenterToTerrainPos();
  const velk::Vector3 followed = GameUtility::ConvertPosToTerrianPos(_trackAgent->GetPosition());
  // Shifts the camera by the distance from the view centre to the object: an object at x 50, a
  // centre at 40 and a camera at 42 give 52.
  _trackPos = followed - centre + current;
  if (_trackAgentHeight > kKeepHeight) {
    // At the asked height, with the view centre still on the object.
    _trackPos.z += CamOffsetZDueY(current.y - _trackAgentHeight);
    _trackPos.y = _trackAgentHeight;
  }
  // The clamp keeps a long frame from overshooting: a product of 0.1 covers a tenth of the way,
  // and 1.5 is cut to the whole way.
  const float share = velk::Clamp(GameDefine::CAMERA_FOLLOWSPEED * deltaTime, 0.0f, 1.0f);
  velk::Vector3 candidate = current + (_trackPos - current) * share;
  // Takes the candidate by reference and may change its height, on which AdjustView's z depends,
  // so it must come first.
  _curMinHeight = UpdateCameraHeight(candidate);
  PlaceCamera(AdjustView(candidate));
  _needUpdate = true;
}

void SceneCameraController::FlingStep(velk::Vector3 current, float deltaTime) {
  const UInput* input = UInput::Instance();
  if (_inertiaSpeed.SqrMagnitude() >= kAtRestSqrSpeed) {
    FlingMove(current, deltaTime, kFlingStopSqr);
    return;
  }
  const bool idle = !input->isDrag() && !input->isInputScale() && !input->isPress();
  const bool lifted = input->curTouchCount == 0 || input->isRelease();
  // With the fingers lifted and no fling left, a camera less than one unit above the floor is
  // raised to 1.1 above it.
  if (idle && lifted && current.y < _curMinHeight + kSpringUpMargin) {
    // Sets the pace of this rise before it starts; the end of the glide restores the defaults.
    SetCameraMoveTime(_bottomSpringSpeed, kDefaultMoveDistance);
    SetTargetHeight(_curMinHeight + kSpringUpTarget, nullptr, nullptr);
    _needUpdate = true;
  }
}

// Shared by the base and the home fling, which pass different stop speeds for the area outside the
// spring band.
void SceneCameraController::FlingMove(velk::Vector3 current, float deltaTime, float stopSqr) {
  // A finger on the screen holds the fling: neither speed nor position changes in this step.
  if (UInput::Instance()->isTapScreen()) {
    _needUpdate = true;
    return;
  }
  bool needSpring = false;
  const velk::Vector3 springTarget = CheckSpringArea(needSpring);
  // Using the frame time as exponent makes the slowing independent of the frame rate. A rate of
  // 0.25 over a quarter second leaves half the speed, and in the spring band, with factor 10,
  // about 3 percent.
  const float decay = std::pow(decelerationRate, (needSpring ? 10.0f : 2.0f) * deltaTime);
  _inertiaSpeed *= decay;
  velk::Vector3 candidate = current + _inertiaSpeed * deltaTime;
  if (_inertiaSpeed.SqrMagnitude() < (needSpring ? kSpringStopSqr : stopSqr)) {
    _inertiaSpeed = velk::Vector3::Zero();
    // The spring back is an ordinary glide, which GlideStep takes over on the next step. This step
    // still places the candidate, computed before the speed was zeroed.
    if (needSpring) SetTargetPos(springTarget, nullptr, nullptr);
  }
  if (_inertiaSpeed.SqrMagnitude() <= kFlingSlowSqr)
    GameSettings::BigWorldHighFrameRate(false, true);
  _curMinHeight = UpdateCameraHeight(candidate);
  PlaceCamera(AdjustView(candidate));
  _needUpdate = true;
}

// Turns a finger move into a ground move by casting both touch points through the same camera
// pose. The result also becomes the fling speed that remains when the finger lifts.
std::optional<velk::Vector3> SceneCameraController::DragDelta(float deltaTime, int groundMask) {
  const UInput* input = UInput::Instance();
  const float moved = input->dragDelta.SqrMagnitude();
  // Both limits are held against the squared movement, so a move of 5 counts as 25. A move outside
  // them leaves the fling speed as it was.
  if (!(moved > input->ignoreTouchLengthMin && moved < input->ignoreTouchLengthMax)) {
    return std::nullopt;
  }
  const velk::Vector3 under = ScreenToGround(input->curTouchPos, groundMask);
  // dragOffset moves the earlier point back by the part kept from the drag's first step, so that
  // this part is not lost.
  const velk::Vector3 before = ScreenToGround(input->oldTouchPos - dragOffset, groundMask);
  // The ground moves with the finger, so the camera moves the other way.
  const velk::Vector3 delta = before - under;
  // With no frame time there is no speed to derive, and the division must not happen.
  _inertiaSpeed = deltaTime > 0.0f ? delta / deltaTime : velk::Vector3::Zero();
  return delta;
}

void SceneCameraController::FollowDrag(velk::Vector3 current, velk::Vector3 delta) {
  dragOffset = velk::Vector2::Zero();
  // The target gathers the drag's moves while the camera smooths after it, so movement not yet
  // covered is caught up in later steps. The height is left out, as hits on uneven ground would
  // otherwise lift or sink the camera.
  _trackPos += XZ(delta);
  _curMinHeight = UpdateCameraHeight(_trackPos);
  velk::Vector3 next = velk::Vector3::SmoothDamp(current, _trackPos, _smoothVelocity, camSmoothTime,
                                                 velk::Time::DeltaTime());
  next = AdjustView(next);
  // A derived class may change both the clamped place and the target here, before the camera is
  // put there.
  UpdateDragCameraHeight(next, _trackPos);
  PlaceCamera(next);
  SetCameraParamsChange(_isInitalScalePoint);
  _needUpdate = true;
}

bool SceneCameraController::DragStep(velk::Vector3 current, float deltaTime) {
  const std::optional<velk::Vector3> delta =
      DragDelta(deltaTime, int(velk::Layers::MaskOf({GameDefine::TERRIAN_LAYER})));
  if (!delta) return true;
  const UInput* input = UInput::Instance();
  const velk::Vector2 screenMove = input->curTouchPos - input->oldTouchPos;
  if (screenMove.Magnitude() >= GameDefine::Drag_Delta_High_Frame) {
    GameSettings::BigWorldHighFrameRate(true, false);
  } else {
    GameSettings::UseHighFrameRate(false, true);
  }
  // The first step measures no camera movement: it stores the finger's move, and the false answer
  // tells MoveCamera to stop there.
  if (dragTime == 0.0f) {
    dragTime = deltaTime;
    dragOffset += screenMove * dragTime;
    return false;
  }
  FollowDrag(current, *delta);
  return true;
}

void SceneCameraController::ZoomStep(velk::Vector3 current) {
  const UInput* input = UInput::Instance();
  _smoothVelocity = velk::Vector3::Zero();
  _inertiaSpeed = velk::Vector3::Zero();
  const float pinch = input->scaleValue;

  if (velk::Camera* camera = _cam.Get()) {
    const velk::Vector2 centre = input->scaleCenterPos;
    const velk::Ray ray = camera->ScreenPointToRay(velk::Vector3(centre.x, centre.y, 0.0f));
    velk::RaycastHit hit;
    // A hit takes a new anchor and zeroes _lerpValue, so the line starts at the present camera and
    // carries this step's pinch alone. On a miss the pinch continues along the last anchor's line.
    if (velk::Physics::Raycast(ray, hit, kZoomRayLength, _raycastLayer)) {
      _scaleBeginPoint = current;
      _scaleEndPoint = AdjustView(XZ(hit.point));
      _scaleDir = (_scaleEndPoint - _scaleBeginPoint).Normalized();
      _lerpValue = 0.0f;
      _isInitalScalePoint = true;
      SetCameraParamsChange(true);
    }
  }
  // Reached without an anchor when no ray of this pinch has hit so far; the camera then stays in
  // place.
  if (!_isInitalScalePoint) {
    _needUpdate = true;
    return;
  }
  _lerpValue += pinch * kZoomStep * CameraScaleSpeed();
  PlaceZoomed(current, _scaleBeginPoint + _scaleDir * _lerpValue);
}

// Shared by the base and home pinches. Beyond the height limits the camera is put at the limit
// itself, so a fast pinch still reaches the end of the range.
void SceneCameraController::PlaceZoomed(velk::Vector3 current, velk::Vector3 next) {
  if (next.y < MinCameraHeight || next.y > MaxCameraHeight) {
    const float bound = next.y < MinCameraHeight ? MinCameraHeight : MaxCameraHeight;
    const velk::Vector3 end = _scaleEndPoint;
    // The point at that height on the line from the ground point through the camera. A camera on
    // the ground has no such line: it keeps its z.
    const float z = current.y != 0.0f ? end.z - bound * (end.z - current.z) / current.y : current.z;
    // For a camera at height 20 and z 0, a ground point at z 10 and a limit of 5, z becomes 10 - 5
    // * 10 / 20 = 7.5. The x stays the camera's own.
    next = velk::Vector3(current.x, bound, z);
  }
  _curMinHeight = UpdateCameraHeight(next);
  // A camera below the lowest height allowed where it looks (one that entered the world low, away
  // from every city) may still climb toward it: only a zoom that ends below both is refused.
  const bool highEnough = next.y >= _curMinHeight || next.y > current.y;
  if (highEnough && next.y <= MaxCameraHeight) {
    next = AdjustView(next);
    PlaceCamera(next);
    // The target moves along with the camera, or a drag after the pinch would pull it back to the
    // old place.
    _trackPos = next;
    SetCameraParamsChange(_isInitalScalePoint);
  }
  _needUpdate = true;
}

void SceneCameraController::SetCameraMoveTime(float time, float dis) {
  move2PosDur = time;
  // Despite the parameter's name, the glide steps compare this value with a squared speed.
  _camDistance = dis;
}

// The callback is taken out of the member before it runs, so one that it sets itself is neither
// erased nor called here.
void SceneCameraController::BreakPendingGlide() {
  MoveCallback pending = std::move(_moveCameraBreakCb);
  _moveCameraBreakCb = nullptr;
  pending();
}

bool SceneCameraController::SetTargetPos(velk::Vector3 pos, MoveCallback moveFinishCb,
                                         MoveCallback breakCb) {
  // Every move that this one replaces gets its break callback first, also a move that such a
  // callback started; then this move is set up whole.
  for (int round = 0; _isMoving2Pos || _moveCameraBreakCb.Body(); ++round) {
    // At the limit the last break callback is dropped without being called, and the new move takes
    // over.
    if (round == kMaxChainedBreaks) {
      Logger::LogError("SceneCameraController.SetTargetPos: break callbacks keep starting moves");
      _moveCameraBreakCb = nullptr;
      break;
    }
    // Stopping calls the running glide's break callback itself. The call after it serves a
    // callback that waits without a glide, or one belonging to a move that was just started; the
    // loop then stops that move as well.
    StopMoveCamera();
    BreakPendingGlide();
  }
  _isMoving2Pos = true;
  // The break callbacks may have moved the camera, so the view centre is measured again.
  GameUtility::UpdateScreenCenterToTerrainPos(_cam.Get());
  const velk::Vector3 centre = GameUtility::GetScreenCenterToTerrainPos();
  const velk::Vector3 current = CameraLocalPosition();
  // pos is a ground point to bring to the view centre, and its height is ignored. With the centre
  // at x 40, a pos at x 50 moves the camera by 10.
  const velk::Vector3 delta(pos.x - centre.x, 0.0f, pos.z - centre.z);
  _trackPos = current + delta;
  _smoothVelocity = velk::Vector3::Zero();
  // Short moves would crawl without the minimum. _moveTime must not be zero, and the speed matters
  // to GlideStep's straight steps alone.
  _moveSpeed = std::max(delta.Magnitude() / _moveTime, _moveMinSpeed);
  _moveCameraFinishCb = std::move(moveFinishCb);
  _moveCameraBreakCb = std::move(breakCb);
  _needUpdate = true;
  SendCamLongMoveEvent(true);
  return true;
}

bool SceneCameraController::SetTargetPosWithResPos(velk::Vector3 srcPos, velk::Vector3 targetPos,
                                                   MoveCallback moveFinishCb,
                                                   MoveCallback breakCb) {
  GameUtility::UpdateScreenCenterToTerrainPos(_cam.Get());
  const velk::Vector3 centre = GameUtility::GetScreenCenterToTerrainPos();
  // Jumps by the distance between srcPos and the view centre, so the glide appears to start at
  // srcPos. SetTargetPos measures the centre again afterwards.
  PlaceCamera(CameraLocalPosition() + (srcPos - centre));
  return SetTargetPos(targetPos, std::move(moveFinishCb), std::move(breakCb));
}

void SceneCameraController::StopMoveCamera() {
  _smoothVelocity = velk::Vector3::Zero();
  // Without a running glide there is nothing to report, and a waiting break callback stays where
  // it is.
  if (!_isMoving2Pos) return;
  _isMoving2Pos = false;
  SetCameraMoveTime(kDefaultMoveTime, kDefaultMoveDistance);
  SendCamLongMoveEvent(false);
  const velk::Vector3 world = _camTrs->GetPosition();
  // Marked done before the event goes out, so that a later glide does not report this dive as
  // finished once more.
  diveTargetData.IsLodChangeDone = true;
  diveTargetData.TargetPos = world;
  SendCameraDiveEvent(world.y, false, true, true);
  // Both go before the call, so that a move the break callback starts keeps its own.
  MoveCallback broken = std::move(_moveCameraBreakCb);
  _moveCameraBreakCb = nullptr;
  // A broken glide does not count as finished, so this callback is dropped without a call.
  _moveCameraFinishCb = nullptr;
  broken();
}

void SceneCameraController::StopCamera() {
  _smoothVelocity = velk::Vector3::Zero();
  _inertiaSpeed = velk::Vector3::Zero();
  _needUpdate = true;
  _trackPos = velk::Vector3::Zero();
}

void SceneCameraController::LookAtPosAndTarget(velk::Vector3 pos, float targetHeight) {
  GameUtility::UpdateScreenCenterToTerrainPos(_cam.Get());
  const velk::Vector3 centre = GameUtility::GetScreenCenterToTerrainPos();
  const velk::Vector3 current = CameraLocalPosition();
  // The change of height would move the view centre along z, so the offset for the difference is
  // added: going from 20 down to 10 adds the offset of 10 units of height.
  const velk::Vector3 place(
      pos.x - centre.x + current.x, targetHeight,
      pos.z - centre.z + current.z + CamOffsetZDueY(current.y - targetHeight));
  PlaceCamera(AdjustView(place));
  SetCameraParamsChange(false);
  UpdateCameraParams();
  MapVTTerrainManager::Instance()->SetWholeWorldTerrainVisible(true);
  // Comes last, so that the callback finds the camera already in its new place.
  BreakPendingGlide();
}

bool SceneCameraController::TrackTransform(TransAgent* worldObj, float damp) {
  // A target height of 0 is under FollowStep's threshold, so the camera keeps its own height.
  return TrackTransform(worldObj, 0.0f, damp);
}

bool SceneCameraController::TrackTransform(TransAgent* worldObj, float targetHeight,
                                           float trackDamp) {
  // Runs before the new object is stored, so a follow started inside the callback is replaced by
  // this one.
  BreakPendingGlide();
  _trackAgent = worldObj;
  _trackOwner = worldObj ? worldObj->Owner() : velk::Weak<velk::Object>();
  // Records that there was an owner at the start. Otherwise an object without one would look the
  // same as one whose owner has died.
  _trackOwned = worldObj && worldObj->Owner();
  _trackAgentHeight = targetHeight;
  flowTarRate = trackDamp;
  _needUpdate = true;
  return true;
}

TransAgent* SceneCameraController::TrackedAgent() {
  // Drops the plain pointer once the owner is gone, so it has to be read through this method
  // before use. An object followed without an owner gets no such check and must be cleared by the
  // caller before it dies.
  if (_trackAgent && _trackOwned && !_trackOwner) ClearTrackObject();
  return _trackAgent;
}

bool SceneCameraController::ClearTrackObject() {
  _trackAgent = nullptr;
  _trackOwner = velk::Weak<velk::Object>();
  _trackOwned = false;
  // Puts back the default rate that TrackTransform replaced.
  flowTarRate = flowTarCount;
  return false;
}

void SceneCameraController::MoveCamraToDir(float deltaTime) {
  // Normalised, so the speed does not depend on how far the finger is from the screen's centre. Up
  // on the screen becomes forward in world z.
  const velk::Vector2 toFinger =
      (UInput::Instance()->TapPosition() - GameDefine::ScreenCenter()).Normalized();
  const velk::Vector3 current = CameraLocalPosition();
  const float step = m_screenEdgeSpeed * deltaTime;
  const velk::Vector3 next(current.x + toFinger.x * step, current.y, current.z + toFinger.y * step);
  _trackPos = next;
  PlaceCamera(AdjustView(next));
}
