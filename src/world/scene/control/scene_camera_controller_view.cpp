// Height, field of view and pitch of the base camera controller, its height glides and dives, the
// camera events, shakes, scripted tween moves and the near-plane test.
#include <cmath>
#include <memory>
#include <optional>

#include "core/events/event_manager.h"
#include "core/logging/logger.h"
#include "core/prefs/u_player_prefs.h"
#include "core/utility/game_utility.h"
#include "engine/gfx/camera.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "engine/tween/waypoint_tween.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "shell/settings/game_settings.h"
#include "world/scene/control/scene_camera_controller.h"

namespace {
constexpr const char* kCanShakeCamKey = "CanShakeCam";
/// The zoom speed grows over this many degrees of field of view above the lowest.
constexpr float kScaleSpeedFovSpan = 26.0f;
// A target height nearer than this to the current one counts as reached, so no glide starts.
constexpr double kSameHeight = 0.01;
constexpr float kShakeRandomness = 90.0f;
// Bounds the loop in SetTargetHeight, where a break callback may start a move that brings its own
// break callback.
constexpr int kMaxChainedBreaks = 8;

// Horizontal reach per unit of height for a camera pitched down by this angle: 45 degrees gives 1,
// 60 degrees about 0.58. A pitch near 0 makes the result huge.
float TanOfPitch(float pitchDegrees) { return std::tan((90.0f - pitchDegrees) * velk::kDeg2Rad); }

}  // namespace

float SceneCameraController::GetRatByHeight(float height) const {
  // Equal limits, as before a mode sets its ranges, would divide by zero. With limits 10 and 110,
  // a height of 60 gives 0.5; heights outside the limits give 0 or 1.
  if (MinCameraHeight == MaxCameraHeight) return 0.0f;
  return velk::Clamp01((height - MinCameraHeight) / (MaxCameraHeight - MinCameraHeight));
}

// Uses the local height, so moving a parent, as ShakeCamera does, leaves the rate unchanged.
// Without its own transform it logs an error and falls back to the main camera, then to the lowest
// height, which gives 0.
float SceneCameraController::GetCurrRat() const {
  if (const velk::Transform* transform = _camTrs.Get()) {
    return GetRatByHeight(transform->GetLocalPosition().y);
  }
  if (velk::Camera* main = velk::Camera::Main()) {
    Logger::LogError("SceneCameraController.GetCurrRat cam == null, current mainCamera:" +
                     main->GetName());
    return GetRatByHeight(main->GetTransform()->GetLocalPosition().y);
  }
  Logger::LogError("SceneCameraController.GetCurrRat cam == null, there are not mainCamera");
  return GetRatByHeight(MinCameraHeight);
}

float SceneCameraController::GetFovByRate(float rate) const {
  return MinFov + velk::Clamp01(rate) * (MaxFov - MinFov);
}

float SceneCameraController::GetRotateByRate(float rate) const {
  return MinRotation + velk::Clamp01(rate) * (MaxRotation - MinRotation);
}

float SceneCameraController::camTanValue() const {
  return TanOfPitch(GetRotateByRate(GetCurrRat()));
}

// Unlike camTanValue, this takes the pitch the camera will have at `h`, so a target can be worked
// out before the camera gets there.
float SceneCameraController::GetCamTanVal(float h) const {
  return TanOfPitch(GetRotateByRate(GetRatByHeight(h)));
}

// Applies the pitch of the current height to the whole offset, even if the pitch would change on
// the way. At 45 degrees an offset of 10 gives 10.
float SceneCameraController::CamOffsetZDueY(float offsetY) const { return camTanValue() * offsetY; }

// Up to `_bigWorldCityHeight` the speed is fixed; above it the speed grows with `_curFov`, the
// value last set by UpdateCameraParams. With MinFov 4, a field of view of 17 gives (17 - 4) / 26 =
// 0.5, halfway between the two scale speeds, then multiplied by `_CameraScaleSpeed`.
float SceneCameraController::CameraScaleSpeed() const {
  const float height = _camTrs ? _camTrs->GetLocalPosition().y : 0.0f;
  if (height <= _bigWorldCityHeight) return _staticScaleSpeed;
  const float fovRate = velk::Clamp01((_curFov - MinFov) / kScaleSpeedFovSpan);
  return _CameraScaleSpeed * (_minScaleSpeed + (_maxScaleSpeed - _minScaleSpeed) * fovRate);
}

// Only sets the mark, so several requests within one step cost one recomputation. The argument is
// ignored here; UpdateCameraParams clears the mark.
void SceneCameraController::SetCameraParamsChange(bool) { _needUpdateCamParam = true; }

// Turns the camera around the ground point it looks at. The distance along the view axis is kept,
// not the height: at height 10 and pitch 30 the axis meets the ground after 20 units, and the
// camera is then put 20 units back from that point along the new axis. The rate is read first, so
// this move does not feed into the pitch being set.
void SceneCameraController::UpdateCameraParams() {
  const float rate = velk::Clamp01(GetCurrRat());
  _curFov = MinFov + (MaxFov - MinFov) * rate;
  if (velk::Camera* camera = _cam.Get()) {
    camera->SetFieldOfView(_curFov);
    velk::Transform* transform = camera->GetTransform();
    // The old direction has to be read before the rotation changes, because the ground focus is
    // rebuilt from it.
    const velk::Vector3 before = camera->ViewportPointToRay({0.5f, 0.5f, 0.0f}).direction;
    const velk::Vector3 position = transform->GetPosition();
    // Along the view axis to the ground; a level view keeps its place and only turns.
    const float toGround = before.y != 0.0f ? std::fabs(position.y / before.y) : 0.0f;
    const float pitch = MinRotation + rate * (MaxRotation - MinRotation);
    transform->SetRotation(velk::Quaternion::Euler(pitch, 0.0f, 0.0f));
    const velk::Vector3 after = camera->ViewportPointToRay({0.5f, 0.5f, 0.0f}).direction;
    // `position + before * toGround` is the old focus; stepping back along the new direction puts
    // it under the screen centre again.
    transform->SetPosition(position + before * toGround - after * toGround);
  }
  OnCameraParamChange();
  _needUpdateCamParam = false;
}

void SceneCameraController::UpdateCameraFarPlane(float distance) {
  if (velk::Camera* camera = _cam.Get()) camera->SetFarClipPlane(distance);
}

// Works out the end point and speed and stores them; the camera itself is moved by later motion
// steps. When the height is already reached, `moveFinishCb` runs at once, `breakCb` is dropped and
// a glide already running is left alone.
bool SceneCameraController::SetTargetHeight(float targetHeight, MoveCallback moveFinishCb,
                                            MoveCallback breakCb) {
  const velk::Vector3 current = CameraLocalPosition();
  if (std::fabs(double(targetHeight) - double(current.y)) < kSameHeight) {
    moveFinishCb();
    return true;
  }
  // The replaced move hears of it before this glide is set up, so that a move its break callback
  // starts is itself replaced (and told) rather than left half overwritten.
  for (int round = 0; _moveCameraBreakCb.Body(); ++round) {
    // After eight callbacks have run, the next pending one is dropped without being called, which
    // ends a chain that would otherwise never stop.
    if (round == kMaxChainedBreaks) {
      Logger::LogError(
          "SceneCameraController.SetTargetHeight: break callbacks keep starting moves");
      _moveCameraBreakCb = nullptr;
      break;
    }
    BreakPendingGlide();
  }

  _isMoving2Pos = true;
  GameUtility::UpdateScreenCenterToTerrainPos(_cam.Get());
  const velk::Vector3 centre = GameUtility::GetScreenCenterToTerrainPos();
  // Places the end point so that the ground point now at the screen centre is still there on
  // arrival, using the pitch of the target height. With the centre at z 100, target height 20 and
  // a pitch there of 45 degrees, the camera ends at z 80.
  _trackPos =
      velk::Vector3(current.x, targetHeight, centre.z - GetCamTanVal(targetHeight) * targetHeight);
  // Covers the distance in `_moveTime`, but never slower than `_moveMinSpeed`. With the defaults
  // 0.4 and 120, a change of 100 gives 250, while a change of 20 gives 50 and is raised to 120.
  _moveSpeed = std::max(std::fabs(targetHeight - current.y) / _moveTime, _moveMinSpeed);

  // Only a glide that starts above the control height is a dive; one that starts at or below it
  // sends no dive event.
  if (current.y > _cameraCtrlHeight) {
    const bool rising = current.y < targetHeight;
    diveTargetData.TargetPos = _trackPos;
    diveTargetData.IsLodChangeDone = false;
    diveTargetData.IsUpOrDown = rising;
    float diveHeight = targetHeight;
    if (!rising) {
      // A fall to below the control height is reported as ending at that height.
      diveHeight = std::max(targetHeight, _cameraCtrlHeight);
      // Only the reported point is cut off here; `_trackPos` keeps the real target. Falling from
      // 80 to 30 with a control height of 50 reports height 50, with z moved forward by the offset
      // for a drop of 30.
      diveTargetData.TargetPos =
          velk::Vector3(current.x, diveHeight, current.z + CamOffsetZDueY(current.y - diveHeight));
    }
    diveTargetData.Process = GetRatByHeight(diveHeight);
    // `diveTargetData` must be complete by now, since the event copies its target and direction.
    SendCameraDiveEvent(diveHeight, true, false, true);
    // The event above already asked for detail levels at the current height; this second request
    // names the end height, so the destination is the last one asked for.
    OnNeedUpdateLod(diveTargetData.Process, diveTargetData.TargetPos.y);
  }

  // Stored only after the loop above, which would otherwise call the new glide's own break
  // callback.
  _moveCameraFinishCb = std::move(moveFinishCb);
  _moveCameraBreakCb = std::move(breakCb);
  _needUpdate = true;
  return true;
}

// Both starts and ends a dive report. The last argument is ignored: a detail level request always
// follows.
void SceneCameraController::SendCameraDiveEvent(float targetHeight, bool isDive, bool isStop,
                                                bool) {
  // Compares with the previous message, so the frame rate switches only when a dive begins or
  // ends, not on repeated reports. This must come before `lodDiveMsg.IsDive` is overwritten.
  if (lodDiveMsg.IsDive && !isDive) GameSettings::UseHighFrameRate(false, true);
  if (isDive && !lodDiveMsg.IsDive) GameSettings::UseHighFrameRate(true, false);
  if (LuaEventManager* events = LuaEventManager::TryInstance()) {
    events->SendEventToLua(LuaEventKey::CamDiveEvent,
                           velk::LuaValueList{targetHeight, isDive, diveTargetData.IsUpOrDown});
  }
  lodDiveMsg.IsDive = isDive;
  lodDiveMsg.TargetPos = diveTargetData.TargetPos;
  lodDiveMsg.IsStop = isStop;
  // The member itself is posted, so its fields are filled first, and the next report reuses the
  // same object.
  EventManager::Instance()->PostMessage(EEventType::CamDiveEvent, &lodDiveMsg);
  SendNeedUpdateLod();
}

void SceneCameraController::SendNeedUpdateLod() {
  if (!OnNeedUpdateLod) return;
  const float height = _camTrs ? _camTrs->GetLocalPosition().y : MinCameraHeight;
  OnNeedUpdateLod(GetCurrRat(), height);
}

void SceneCameraController::SendCamLongMoveEvent(bool isMoving) {
  // Repeated calls with the same state do nothing, which keeps the high frame rate requests in
  // pairs and the event to real changes.
  if (isMoving == longMoveMsg.IsMoving) return;
  if (isMoving) {
    GameSettings::UseHighFrameRate(true, false);
  } else {
    GameSettings::UseHighFrameRate(false, true);
  }
  longMoveMsg.IsMoving = isMoving;
  EventManager::Instance()->PostMessage(EEventType::CamLongMoving, &longMoveMsg);
}

void SceneCameraController::SetCanShakeCam(bool canShake) {
  _canShakeCam = canShake;
  UPlayerPrefs::SetInt(kCanShakeCamKey, canShake ? 1 : 0);
}

void SceneCameraController::ShakeCamera(float duration, float strength, int vibrato,
                                        MoveCallback finishCb) {
  if (!_canShakeCam) {
    if (finishCb) finishCb();
    return;
  }
  if (_skakeTweener) _skakeTweener->Kill(false);
  _skakeTweener.Reset();
  velk::Transform* camera = _camTrs.Get();
  if (!camera) return;
  // Shaking the parent leaves the camera's local position free for the motion steps, so the two do
  // not overwrite each other.
  velk::Transform* target = camera->GetParent() ? camera->GetParent() : camera;
  velk::Tween* shake =
      velk::TweenEffects::ShakePosition(target, duration, velk::Vector3(strength, 0.0f, strength),
                                        vibrato, kShakeRandomness, /*fadeOut=*/true);
  _skakeTweener = velk::Ref<velk::Tween>(shake);
  // Held weakly, because the transform may be destroyed before the shake completes.
  velk::Weak<velk::Transform> shaken(target);
  shake->OnComplete(MoveCallback::Closure(this, [this, shaken, finishCb] {
    if (velk::Transform* transform = shaken.Get()) transform->SetPosition(velk::Vector3::Zero());
    // Released before `finishCb`, so that a new shake started by the callback keeps its tween
    // instead of losing it here.
    _skakeTweener.Reset();
    if (finishCb) finishCb();
  }));
}

// `pos`, `anglePos` and `fPos` are start times within the sequence, each paired with its own
// duration, so the tracks may overlap. Tracks of 0 + 2, 1 + 3 and 0.5 + 1 seconds finish together
// after 4, and only then does `moveFinishCb` run.
void SceneCameraController::StartSequence(float pos, velk::Vector3 targetPos, float duration1,
                                          float anglePos, velk::Tween* turn, float fPos, float fov,
                                          float duration3, MoveCallback moveFinishCb) {
  velk::Transform* transform = _camTrs.Get();
  velk::Camera* camera = _cam.Get();
  if (!transform || !camera) {
    Logger::LogError("SceneCameraController: a scripted move needs a camera");
    // The caller has already created the turn, and without a sequence to take it in, it has to be
    // ended here.
    if (turn) turn->Kill(false);
    return;
  }
  velk::Weak<velk::Transform> moved(transform);
  velk::Weak<velk::Camera> lens(camera);
  velk::Sequence* sequence = velk::TweenManager::MakeSequence(this);
  _sequence = velk::Ref<velk::Sequence>(sequence);
  sequence->Insert(pos,
                   velk::TweenManager::To(
                       transform, [moved] { return moved->GetPosition(); },
                       [moved](velk::Vector3 p) { moved->SetPosition(p); }, targetPos, duration1));
  // Both callers create `turn` whenever the camera transform exists, and that was checked above,
  // so it is not null here.
  sequence->Insert(anglePos, turn);
  sequence->Insert(fPos, velk::TweenManager::To(
                             camera, [lens] { return lens->GetFieldOfView(); },
                             [lens](float f) { lens->SetFieldOfView(f); }, fov, duration3));
  sequence->OnUpdate(MoveCallback::Closure(this, [this] {
    if (LockCamPos) GameSettings::OnWorldCameraMove();
  }));
  sequence->OnComplete(MoveCallback::Closure(this, [moveFinishCb] { moveFinishCb(); }));
}

void SceneCameraController::MoveCameraPosAndFov(float pos, velk::Vector3 targetPos, float duration1,
                                                float anglePos, velk::Vector3 angle,
                                                float duration2, float fPos, float fov,
                                                float duration3, MoveCallback moveFinishCb) {
  velk::Tween* turn = nullptr;
  if (velk::Transform* transform = _camTrs.Get()) {
    velk::Weak<velk::Transform> turned(transform);
    turn = velk::TweenManager::To(
               transform, [turned] { return turned->GetRotation(); },
               [turned](velk::Quaternion q) { turned->SetRotation(q); },
               velk::Quaternion::Euler(angle), duration2)
               ->SetEase(velk::Ease::Linear);
  }
  StartSequence(pos, targetPos, duration1, anglePos, turn, fPos, fov, duration3,
                std::move(moveFinishCb));
}

void SceneCameraController::MoveCameraLookAtPos(float pos, velk::Vector3 targetPos, float duration1,
                                                float anglePos, velk::Vector3 angle,
                                                float duration2, float fPos, float fov,
                                                float duration3, MoveCallback moveFinishCb) {
  velk::Tween* turn = nullptr;
  if (velk::Transform* transform = _camTrs.Get()) {
    // The tween animates a weight from 0 to 1 rather than a rotation, because the end rotation
    // changes as the position track moves the camera.
    velk::Weak<velk::Transform> turned(transform);
    // Re-aimed on every update, since the camera moves meanwhile.
    auto from = std::make_shared<std::optional<velk::Quaternion>>();
    turn = velk::TweenManager::To(
               transform, [] { return 0.0f; },
               [turned, from, angle](float t) {
                 velk::Transform* camera = turned.Get();
                 if (!camera) return;
                 // Taken on the first update, not when the tween is made, since the turn may start
                 // later than the sequence. The shared pointer lets copies of the setter use the
                 // same start value.
                 if (!*from) *from = camera->GetRotation();
                 const velk::Quaternion aim =
                     velk::Quaternion::LookRotation(angle - camera->GetPosition());
                 // Blends from the fixed start rotation, so `t` is the share of the whole turn:
                 // 0.25 is a quarter of the way, and 1 faces the point exactly.
                 camera->SetRotation(velk::Quaternion::SlerpUnclamped(**from, aim, t));
               },
               1.0f, duration2)
               ->SetEase(velk::Ease::OutQuint);
  }
  StartSequence(pos, targetPos, duration1, anglePos, turn, fPos, fov, duration3,
                std::move(moveFinishCb));
}

// Puts the camera at `targetPos` just long enough to read the ray through the middle of the bottom
// edge, then restores it before any result is returned.
bool SceneCameraController::IntersectPlane(velk::Camera* cam, velk::Vector3 targetPos, float& dis) {
  dis = 0.0f;
  if (!cam) return false;
  velk::Transform* transform = cam->GetTransform();
  const velk::Vector3 saved = transform->GetPosition();
  transform->SetPosition(targetPos);
  const velk::Vector3 direction = cam->ViewportPointToRay({0.5f, 0.0f, 0.0f}).direction;
  const float nearClip = cam->GetNearClipPlane();
  // The near plane is measured along the view axis, but the edge ray is tilted by half the field
  // of view and so meets it later: a near distance of 0.3 at 60 degrees becomes about 0.346.
  const float halfFovCos = std::cos(cam->GetFieldOfView() * 0.5f * velk::kDeg2Rad);
  transform->SetPosition(saved);

  const float facing = velk::Vector3::Dot(direction, plane.normal);
  const float tolerance = std::max(1e-6f * std::fabs(facing), 8.0f * velk::kFloatEpsilon);
  // A ray almost parallel to the plane has no usable crossing, and dividing by `facing` would blow
  // up.
  if (std::fabs(facing) <= tolerance) return false;
  // Solves the plane equation for the distance along the ray. For ground at height 0, a camera at
  // height 5 and a direction with y -0.5, it is -5 / -0.5 = 10.
  const float along = (-velk::Vector3::Dot(targetPos, plane.normal) - plane.distance) / facing;
  // When the test below fails, `dis` keeps this ray distance, negative for a plane behind the
  // camera, so it is a cut depth only when the result is true.
  dis = along;
  if (!(along > 0.0f) || along >= nearClip / halfFovCos) return false;
  dis = nearClip - along;
  return true;
}
