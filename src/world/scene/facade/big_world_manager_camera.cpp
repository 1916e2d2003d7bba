// The world facade's camera and view operations: questions about the current camera, moves and
// scripted shots, locks and shakes, and the still preview of a distant part of the map.
#include "world/scene/facade/big_world_manager.h"

#include "common/camera/camera_manager.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/texture.h"
#include "engine/scene/transform.h"
#include "render/shadow/shadow_mananger.h"
#include "ui/kit/u_input.h"
#include "world/map/detail/lod_manager.h"
#include "world/map/streaming/map_manager.h"
#include "world/scene/camera/mode_camera_helpers.h"
#include "world/scene/camera/world_camera_helper.h"
#include "world/scene/control/card_camera_controller.h"
#include "world/scene/control/guide_world_camera_controller.h"
#include "world/scene/control/scene_camera_controller.h"
#include "world/scene/control/world_camera_controller.h"
#include "world/scene/input/big_world_input_manager.h"
#include "world/troops/arm/arm_manager.h"
#include "world/troops/arm/r_arm.h"

namespace {

// The layers 8, 9, 10 and 20: what the preview shows and what its shadows see.
constexpr int32_t kPreviewCullingMask = 0x100700;

// Finds the controller of whichever camera is current, afresh on each call. The result is null
// when there is no camera manager or no current controller, so callers must test it; a setting
// made through it lands on that one controller and is not passed on here to the others.
SceneCameraController* Controller() {
  CameraManager* cameras = CameraManager::TryInstance();
  return cameras ? cameras->GetCurCameraController() : nullptr;
}

// Lays a flat server position on the ground: the second number becomes z and the height is 0, so
// (40, 25) turns into (40, 0, 25).
velk::Vector3 GroundPoint(velk::Vector2 pos) { return {pos.x, 0.0f, pos.y}; }

}  // namespace

// The result can be null, which is why ConvertWorldPosToScreenPos tests it before projecting.
velk::Camera* BigWorldManager::GetCurMainCamera() const {
  return CameraManager::Instance()->GetCurCamera();
}

float BigWorldManager::GetCurCameraFov() const {
  return CameraManager::Instance()->GetCurCameraFov();
}

float BigWorldManager::GetCurCamerHeight() const {
  return CameraManager::Instance()->GetCurCameraHeight();
}

velk::Vector2 BigWorldManager::GetCameraViewPortCenter() const {
  return CameraManager::Instance()->GetCurCameraCenter();
}

ViewPort BigWorldManager::GetCameraViewPort() const {
  return CameraManager::Instance()->GetCurViewPort();
}

bool BigWorldManager::IsCameraControllerTicking() const {
  return CameraManager::Instance()->IsCurControllerTicking();
}

bool BigWorldManager::IsWorldCameraMoving() const {
  return BigWorldInputManager::Instance()->isCurCameraMoving();
}

bool BigWorldManager::IsMainCameraVisible() const {
  return CameraManager::Instance()->IsMainCameraVisible();
}

bool BigWorldManager::CheckServerPosInViewPort(velk::Vector2 pos) const {
  // The test is made for the point at height 0; for something raised above the ground,
  // CheckWorldPosInViewPort takes the real height.
  return CameraManager::Instance()->IsInViewRect(GroundPoint(pos));
}

bool BigWorldManager::CheckWorldPosInViewPort(velk::Vector3 worldpos) const {
  return CameraManager::Instance()->IsInViewRect(worldpos);
}

// Keeps x and y of the projected point and drops the third value. Without a camera it returns (0,
// 0), and the castle and troop screen queries that go through here pass that on as if it were a
// position.
velk::Vector2 BigWorldManager::ConvertWorldPosToScreenPos(velk::Vector3 worldPos) const {
  velk::Camera* camera = GetCurMainCamera();
  if (!camera) return velk::Vector2::Zero();
  const velk::Vector3 screen = camera->WorldToScreenPoint(worldPos);
  return {screen.x, screen.y};
}

bool BigWorldManager::GetCanShakeCam() const {
  SceneCameraController* controller = Controller();
  // No controller counts as shaking allowed. SetCanShakeCam does nothing in that case, so a false
  // set then is not remembered and this still answers true.
  return !controller || controller->GetCanShakeCam();
}

void BigWorldManager::SetCanShakeCam(bool value) {
  if (SceneCameraController* controller = Controller()) controller->SetCanShakeCam(value);
}

void BigWorldManager::MoveCameraToWorldPos(velk::Vector3 worldPos, Action finishCb, Action breakCb,
                                           bool isWaitAoi) {
  // The callbacks are moved into the input manager, so they are empty or unspecified here
  // afterwards and must not be used again in this method.
  BigWorldInputManager::Instance()->MoveCameraToWorldPos(worldPos, std::move(finishCb),
                                                         std::move(breakCb), isWaitAoi);
}

void BigWorldManager::MoveCameraToServerPos(velk::Vector2 pos, Action finishCb, Action breakCb,
                                            bool isWaitAoi) {
  MoveCameraToWorldPos(GroundPoint(pos), std::move(finishCb), std::move(breakCb), isWaitAoi);
}

void BigWorldManager::MoveCameraToHeight(float height, Action finishCb, Action breakCb) {
  BigWorldInputManager::Instance()->MoveCameraToHeight(height, std::move(finishCb),
                                                       std::move(breakCb), false);
}

// Follows a troop instead of moving to a fixed point: the input manager gets the address of the
// troop's transform, so it can read new positions as the troop moves. That pointer is good only
// while the transform exists. If the troop is not found, nothing changes, and any tracking already
// under way goes on until CancelTrackObject or another request replaces it.
void BigWorldManager::MoveCameraToLegionObject(int64_t uid, float damp, float height) {
  ArmManager* arms = ArmManager::TryInstance();
  RArm* army = arms ? arms->GetRArmy(uid) : nullptr;
  if (!army) return;
  BigWorldInputManager::Instance()->TrackWorldTransform(&army->transAgent(), damp, height);
}

void BigWorldManager::CancelTrackObject() { BigWorldInputManager::Instance()->ClearTrackObj(); }

// Goes straight to the current controller, not through the input manager as the other moves do,
// and takes no callbacks.
void BigWorldManager::MoveCameraToPosImmediate(velk::Vector3 pos, float height) {
  if (SceneCameraController* controller = Controller()) controller->LookAtPosAndTarget(pos, height);
}

void BigWorldManager::StopMoveCamera() {
  if (SceneCameraController* controller = Controller()) controller->StopMoveCamera();
}

void BigWorldManager::LockCameraPos(bool isLock) {
  // This lock is a field of the controller, separate from the freeze set by FreezeCamMove, so
  // releasing one does not by itself release the other.
  if (SceneCameraController* controller = Controller()) controller->LockCamPos = isLock;
}

void BigWorldManager::FreezeCamMove(bool val) {
  if (SceneCameraController* controller = Controller()) controller->SetFreezeCamMove(val);
}

void BigWorldManager::SetCameraMoveTime(float time, float dis) {
  if (SceneCameraController* controller = Controller()) controller->SetCameraMoveTime(time, dis);
}

void BigWorldManager::SetCameraViewArea(bool guide) {
  // A dynamic_cast of a null pointer gives null, so the one test below covers both a missing
  // controller and a current camera of another kind.
  auto* controller = dynamic_cast<WorldCameraController*>(Controller());
  if (!controller) return;
  if (guide) {
    controller->SetCameraGuideViewArea();
  } else {
    controller->RestoreCameraViewArea();
  }
}

void BigWorldManager::MoveCameraPosAndFov(float pos, velk::Vector3 targetPos, float duration1,
                                          float anglePos, velk::Vector3 angle, float duration2,
                                          float fPos, float fov, float duration3,
                                          Action moveFinishCb) {
  SceneCameraController* controller = Controller();
  // Without a controller the shot is dropped and moveFinishCb is not called, so a script must not
  // rely on the callback alone to continue.
  if (!controller) return;
  controller->MoveCameraPosAndFov(pos, targetPos, duration1, anglePos, angle, duration2, fPos, fov,
                                  duration3, std::move(moveFinishCb));
}

// Takes the same timing values as MoveCameraPosAndFov, but a point to look at in place of an
// angle.
void BigWorldManager::MoveCameraLookAtPos(float pos, velk::Vector3 targetPos, float duration1,
                                          float anglePos, velk::Vector3 lookPos, float duration2,
                                          float fPos, float fov, float duration3,
                                          Action moveFinishCb) {
  SceneCameraController* controller = Controller();
  if (!controller) return;
  controller->MoveCameraLookAtPos(pos, targetPos, duration1, anglePos, lookPos, duration2, fPos,
                                  fov, duration3, std::move(moveFinishCb));
}

void BigWorldManager::GuideMoveCameraInBigWorld(velk::Vector3 targetPos, velk::Vector3 angle,
                                                float fov, float duration, Action moveFinishCb) {
  // One duration serves the move, the turn and the field of view, and the three leading values are
  // 0. With a duration of 2, duration1, duration2 and duration3 are all 2.
  MoveCameraPosAndFov(0, targetPos, duration, 0, angle, duration, 0, fov, duration,
                      std::move(moveFinishCb));
}

void BigWorldManager::SetCameraRotateAround(velk::Vector3 center, velk::Vector3 axis, float angle,
                                            float duration, Action finishCb) {
  CameraManager* cameras = CameraManager::Instance();
  // The orbit runs only under the guide camera. With any other camera the call returns here, and
  // finishCb is not called.
  if (cameras->GetCurCameraEnum() != CamEnum::GUIDEWORLD) return;
  auto* controller = dynamic_cast<GuideWorldCameraController*>(Controller());
  if (controller) controller->SetCameraRotateAround(center, axis, angle, duration, finishCb);
}

void BigWorldManager::ShakeCamera(float duration, float strength, int32_t vibrato, Action fb) {
  SceneCameraController* controller = Controller();
  if (controller) controller->ShakeCamera(duration, strength, vibrato, std::move(fb));
}

void BigWorldManager::SetCardCamParam(velk::Vector3 centerPos, velk::Vector3 tarPos,
                                      float minHeight, float maxHeight, float scaleSpeed) {
  // The parameters exist only on the card camera's controller; under any other camera the cast
  // gives null and the call has no effect.
  auto* controller = dynamic_cast<CardCameraController*>(Controller());
  if (controller) controller->SetCardCamParam(centerPos, tarPos, minHeight, maxHeight, scaleSpeed);
}

void BigWorldManager::RequestUpdateView() { CameraManager::Instance()->RequestUpdateView(); }

// The touch mode is set on every call along with the camera, so a caller that only wants to show
// or hide the camera must still pass the mode it needs.
void BigWorldManager::SetCameraActive(bool visible, bool multiUITouchEnabled) {
  CameraManager::Instance()->SetCameraVisible(visible);
  UInput::ChangeMultiTouch(multiUITouchEnabled);
}

void BigWorldManager::SetGuideShadowCameraVisible(bool enable) {
  // The flag is inverted: enable true makes the LOD manager listen to updates again, false makes
  // it ignore them. PreviewWorldMap and CancelPreviewWorldMap write the same flag, and the last
  // write wins.
  LodManager::Instance()->SetIsIgnoreUpdateMessage(!enable);
  ShadowMananger::Instance()->SetShadowCameraVisible(enable);
}

// Renders a still picture of another part of the map and leaves the scene in preview mode: the
// shadow settings and the ignore flags stay on until CancelPreviewWorldMap takes them back. The
// result is nullptr when the helper for the current mode is missing, but the shadow settings have
// been changed by then too, so the cancel is still needed.
velk::RenderTexture* BigWorldManager::PreviewWorldMap(velk::Vector3 fodcusPos,
                                                      velk::Vector2Int resolution) {
  CameraManager* cameras = CameraManager::Instance();
  const bool levelMap = CheckInLevelMap();
  // The cast gives both branches the common base type that the conditional needs. The base pointer
  // serves for the null test and the shared flag; Preview is called on the concrete helpers.
  SceneCameraHelper* helper = levelMap
                                  ? static_cast<SceneCameraHelper*>(cameras->GetEndlessCamHelper())
                                  : cameras->GetWorldCamHelper();
  ShadowMananger* shadows = ShadowMananger::Instance();
  // The shadows are set up before Preview is called, so the picture and its shadows work with the
  // same layer mask.
  shadows->SetShadowCameraVisible(true);
  shadows->SetCullingMask(kPreviewCullingMask);
  shadows->UseBigWorldPreviewShadow(true);
  velk::RenderTexture* texture = nullptr;
  if (helper) {
    // Both ignore flags go up before Preview is called, so they already hold for any update it
    // sets off.
    helper->IsIgnoreCheckUpdate = true;
    LodManager::Instance()->SetIsIgnoreUpdateMessage(true);
    if (levelMap) {
      texture = cameras->GetEndlessCamHelper()->Preview(fodcusPos, resolution, kPreviewCullingMask);
    } else {
      WorldCameraHelper* world = cameras->GetWorldCamHelper();
      texture = world->Preview(fodcusPos, resolution, kPreviewCullingMask);
      // The view port is read after Preview, so the map is loaded for the area the helper then
      // covers. Level maps skip this load.
      MapManager::Instance()->LoadPreviewMap(world->GetCurViewPort());
    }
  }
  // Runs even when there was no helper, so the current controller is stopped after every preview
  // request.
  if (SceneCameraController* controller = Controller()) controller->StopCamera();
  return texture;
}

// Moves a running preview to another spot. It works on the world helper without asking for the
// level map, and it sets no shadow or ignore flags, so PreviewWorldMap has to come first. The
// camera moves before the map loads, because the load uses the new view port.
void BigWorldManager::ChagnePreviewWorldMap(velk::Vector3 fodcusPos) {
  WorldCameraHelper* world = CameraManager::Instance()->GetWorldCamHelper();
  if (!world) return;
  world->MoveBigWorldCamera(fodcusPos, true, false);
  MapManager::Instance()->LoadPreviewMap(world->GetCurViewPort());
}

void BigWorldManager::CancelPreviewWorldMap() {
  ShadowMananger* shadows = ShadowMananger::Instance();
  shadows->UseBigWorldPreviewShadow(false);
  CameraManager* cameras = CameraManager::Instance();
  // The mode is checked again here, not remembered from PreviewWorldMap. Cancel while still in the
  // mode the preview began in; otherwise the flag is cleared on the other helper and the first one
  // goes on ignoring its updates.
  if (CheckInLevelMap()) {
    if (EndlessCameraHelper* endless = cameras->GetEndlessCamHelper()) {
      endless->IsIgnoreCheckUpdate = false;
      endless->CancelPreview();
    }
  } else if (WorldCameraHelper* world = cameras->GetWorldCamHelper()) {
    world->IsIgnoreCheckUpdate = false;
    world->CancelPreview();
    MapManager::Instance()->CancelPreviewMap();
  }
  // Done outside the branches, so the LOD updates and the default shadow mask come back even when
  // no helper was found.
  LodManager::Instance()->SetIsIgnoreUpdateMessage(false);
  shadows->SetCullingDefautMask();
}
