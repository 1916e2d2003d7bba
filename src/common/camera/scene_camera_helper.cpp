/*
 * Turns a play mode's camera position, pitch and field of view into the ground rectangle it sees.
 * LoadCamera connects the controller, whose parameter callback fills cameraData through
 * CalCameraParams; FillViewPort then combines that data with the camera position into CurViewPort.
 * Tick recomputes the rectangle after enough movement, and the change is announced at once or left
 * pending for the delayed check. Camera, lights and controller must be set before LoadCamera, and
 * Destory detaches the callbacks again. Shadow modes and the blurred capture use the same object
 * but do not depend on the view data.
 */
#include "common/camera/scene_camera_helper.h"

#include <cmath>

#include "common/camera/camera_manager.h"
#include "common/camera/camera_render_hooks.h"
#include "core/defines/game_define.h"
#include "core/events/event_manager.h"
#include "core/utility/game_utility.h"
#include "engine/base/clock.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/command_buffer.h"
#include "engine/gfx/device.h"
#include "engine/gfx/light.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/texture.h"
#include "engine/scene/layers.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "world/scene/control/scene_camera_controller.h"

namespace {

constexpr float kDegToRad = 0.017453292f;
// Compared with a squared distance, which saves a square root; a threshold other than 1 has to be
// squared here.
constexpr float kMoveThresholdSqr = 1.0f;
constexpr float kDelayedViewCheckSeconds = 2.0f;
constexpr int kBlurReleaseTicks = 10;

}  // namespace

SceneCameraHelper::SceneCameraHelper() { _cameraMoveData.LastRecordTime = velk::Time::GameTime(); }

SceneCameraHelper::~SceneCameraHelper() = default;

// The data object is made before the first return, so without a camera it exists but holds zeros.
// isValid still answers false then, which keeps the view code from using it.
void SceneCameraHelper::LoadCamera() {
  cameraData = std::make_unique<CameraData>();
  velk::Camera* camera = _camera.Get();
  if (!camera) return;
  const int hidden = velk::Layers::NameToLayer(GameDefine::INVISIBLE_LAYER);
  // A negative index means there is no such layer, and shifting by it would be undefined. Index 5,
  // for example, clears bit 0x20 and leaves the other layers drawn.
  if (hidden >= 0) camera->SetCullingMask(camera->GetCullingMask() & ~(1u << hidden));
  SceneCameraController* controller = cameraController.Get();
  if (!controller) return;
  controller->SetCam(camera);
  // Both callbacks are set before UpdateCameraParams, so that a change reported during that call
  // already reaches CalCameraParams. They point at this helper, so they must be cleared before it
  // goes away; Destory does that.
  controller->OnCameraParamChange = {this, &SceneCameraHelper::CalCameraParams};
  controller->OnNeedUpdateLod = {this, &SceneCameraHelper::OnNeedUpdateLod};
  controller->UpdateCameraParams();
}

void SceneCameraHelper::Enter() {
  // Hidden objects stay where they were (a fallen arm's bodies back in their pool): as the camera
  // does not draw them, the mode's lights must not let them cast shadows.
  const int hidden = velk::Layers::NameToLayer(GameDefine::INVISIBLE_LAYER);
  for (velk::Light* light : {_directLight.Get(), _shadowAssistLight.Get()}) {
    if (light && hidden >= 0) light->cullingMask &= ~(1u << hidden);
  }
  if (velk::Light* light = _directLight.Get()) light->GetSceneObject()->SetActive(true);
}

// The view is recomputed first, so a change marked pending in this tick can be announced by the
// delayed check in the same tick. The delayed check takes its time step from the engine clock and
// not from deltaTime.
void SceneCameraHelper::Tick(float deltaTime) {
  UpdateCameraViewArea();
  TickDestroyBlurRT();
  DelayProcessCameraViewChange();
}

void SceneCameraHelper::OnNeedUpdateLod(float process, float height) {
  if (LuaEventManager* events = LuaEventManager::TryInstance()) {
    // Script receives whole numbers in thousandths, with the rest cut off: a rate of 0.25 arrives
    // as 250, a height of 12.5 as 12500. This event goes out in every mode, before the mode test
    // below.
    events->SendEventToLua(LuaEventKey::SCENELODCHANGE, static_cast<int64_t>(process * 1000.0f),
                           static_cast<int64_t>(height * 1000.0f));
  }
  const CameraManager* cameras = CameraManager::TryInstance();
  if (!cameras) return;
  const CamEnum mode = cameras->GetCurCameraEnum();
  if (mode != CamEnum::BIGWORLD && mode != CamEnum::SmallWorld) return;
  // The message is a member that each call overwrites, so a receiver that needs the values later
  // has to copy them.
  _lodChangeMessage.cameraHeight = height;
  _lodChangeMessage.CurFovVal = process;
  EventManager::Instance()->PostMessage(EEventType::OnCameraLodChange, &_lodChangeMessage);
}

void SceneCameraHelper::Exit() {
  SetCameraVisible(false);
  if (cameraData) {
    if (velk::Light* light = _directLight.Get()) light->GetSceneObject()->SetActive(false);
  }
  // Left set, the flag would bypass the distance test and recompute the view on each tick after
  // the mode is entered again.
  _isForceCamerViewChangeAfterDive = false;
}

void SceneCameraHelper::Destory() {
  if (cameraBlurRT) {
    velk::RenderTexture::ReleaseTemporary(cameraBlurRT.Get());
    cameraBlurRT.Reset();
  }
  if (SceneCameraController* controller = cameraController.Get()) {
    controller->OnCameraParamChange = nullptr;
    controller->OnNeedUpdateLod = nullptr;
  }
  GameUtility::ResetScreenCenterToTerrainPos();
  _isForceCamerViewChangeAfterDive = false;
}

// worldPos.y is used as the camera's height, not as the height of the ground, which is taken to
// lie at 0. The controller is updated first because the offset depends on the current pitch.
void SceneCameraHelper::MoveBigWorldCamera(velk::Vector3 worldPos, bool isInstance,
                                           bool isUseDefaultHeight) {
  UpdateCameraParams();
  const float height = isUseDefaultHeight ? DefaultCamHeight : worldPos.y;
  // The camera stands back along z by height * tan(90 - pitch). At height 50 a pitch of 45 gives
  // 50, and a pitch of 60 gives about 28.9. The formula assumes that the camera looks towards +z
  // without yaw.
  const float back = height * std::tan((90.0f - GetCameraRotationX()) * kDegToRad);
  SetCameraPositon({worldPos.x, height, worldPos.z - back});
  UpdateCameraViewArea();
  UpdateCameraParams();
}

// Angles are measured from the downward vertical, so a ray at angle a meets the ground h * tan(a)
// ahead. With h = 50, pitch 45 and field of view 30, the edges lie at 30 and 60 degrees: near
// 28.9, far 86.6, depth 57.7.
void SceneCameraHelper::FillViewPort(ViewPort& view, const CameraData& data, velk::Vector3 from) {
  const float h = from.y;
  const float cx = from.x;
  const float cz = from.z;
  const float nearEdge = h * data.TanRo2;
  const float farEdge = h * data.TanRo1;
  // This is the middle of the rectangle, not the point where the view axis lands: in the example
  // above it lies 57.7 ahead, while ViewPortCenter lies 50 ahead.
  view.SetCenter({cx, (farEdge - nearEdge) * 0.5f + (nearEdge + cz)});
  // The visible ground widens with distance, so the width belongs to the far edge and the
  // rectangle also covers ground beside the narrower near edge. h / CosRoFov2 is the length of the
  // ray to that far edge.
  view.SetSize({h / data.CosRoFov2 * data.TanRoFov2 * 2.0f, farEdge - nearEdge});
  view.ViewPortCenter = {cx, cz + h * data.TanRo};
  // Projects the far-edge ray onto the view axis, giving depth instead of ray length: 100 *
  // cos(15) is about 96.6 in the example.
  view.FarPlaneDistance = h / data.CosRoFov2 * data.CosRoFov1;
}

// A pitch of 60 with a field of view of 40 gives Ro 30, Ro1 50 and Ro2 10. The pitch must exceed
// half the field of view: otherwise Ro1 reaches 90 or more, the upper edge no longer meets the
// ground ahead, and the far distance is meaningless.
void SceneCameraHelper::FillCameraData(CameraData& data, float fov, float aspect, float pitch) {
  data.Fov1 = fov;
  data.Fov2 = GameUtility::ConvertHorizonFov(fov, aspect);
  data.Ro = 90.0f - pitch;
  data.Ro1 = data.Ro + fov / 2.0f;
  data.Ro2 = data.Ro - fov / 2.0f;
  data.TanRo = std::tan(data.Ro * kDegToRad);
  data.TanRo1 = std::tan(data.Ro1 * kDegToRad);
  data.TanRo2 = std::tan(data.Ro2 * kDegToRad);
  data.SinRo = std::sin(data.Ro * kDegToRad);
  data.TanRoFov2 = std::tan(data.Fov2 / 2.0f * kDegToRad);
  data.CosRoFov2 = std::cos(data.Ro1 * kDegToRad);
  data.CosRoFov1 = std::cos(data.Fov1 / 2.0f * kDegToRad);
}

void SceneCameraHelper::CalCameraViewArea() {
  velk::Camera* camera = _camera.Get();
  if (!camera || !cameraData) return;
  FillViewPort(CurViewPort, *cameraData, camera->GetTransform()->GetPosition());
}

// Only position is compared, so a change of pitch or field of view alone does not refresh
// CurViewPort here. A move of (0.6, 0, 0.6) has the squared length 0.72 and is ignored; (0.8, 0,
// 0.8) has 1.28 and counts.
bool SceneCameraHelper::UpdateCameraViewArea() {
  if (!isValid()) return false;
  const velk::Vector3 position = _camera->GetTransform()->GetPosition();
  const float moved = (position - _cameraMoveData.LastCameraPos).SqrMagnitude();
  if (moved < kMoveThresholdSqr && !_isForceCamerViewChangeAfterDive) return false;
  // Stored only when the move counts, so slow drift adds up across ticks until it passes the
  // threshold.
  _cameraMoveData.LastCameraPos = position;
  CalCameraViewArea();
  // During a quick move the rectangle stays current but the change is neither announced nor
  // reported to the caller.
  if (IsCameraQuickMove) return false;
  if (IsIgnoreCheckUpdate || !bCameraVisible) return true;
  if (IsCameraChangeContorl) {
    // Marks the change as pending; DelayProcessCameraViewChange announces it, so continuous
    // movement does not post a message each tick.
    _lastCamerChangeData.IsChecked = false;
  } else {
    EventManager::Instance()->PostMessage(EEventType::CameraViewChange);
  }
  return true;
}

bool SceneCameraHelper::IsInCurViewPort(velk::Vector2 worldPos) {
  return CurViewPort.Contain(worldPos);
}

bool SceneCameraHelper::IsInCurViewPort(velk::Vector3 worldPos) {
  return CurViewPort.Contain(worldPos);
}

bool SceneCameraHelper::IsInCurViewPort(const velk::Rect& rect) {
  return CurViewPort.IsOverlaps(rect);
}

bool SceneCameraHelper::IsInCurViewPort(const std::vector<velk::Vector2>& vecList) { return false; }

void SceneCameraHelper::SetCameraVisible(bool visible) {
  bCameraVisible = visible;
  if (velk::Camera* camera = _camera.Get()) {
    // Has to come before deactivation, while the last picture can still be replaced; otherwise it
    // could remain in the target.
    if (!visible) ClearCamera(camera);
    camera->GetSceneObject()->SetActive(visible);
  }
  if (!visible) {
    if (CameraManager* cameras = CameraManager::TryInstance()) cameras->FallbackBaseCamera();
  }
  CameraRender().RebuildColorGrading();
}

bool SceneCameraHelper::isValid() const {
  return _camera && cameraData != nullptr && cameraController;
}

velk::Camera* SceneCameraHelper::GameCamera() const { return _camera.Get(); }

SceneCameraController* SceneCameraHelper::GameCameraController() const {
  return cameraController.Get();
}

velk::Light* SceneCameraHelper::GetMainDirectLight() const { return _directLight.Get(); }

velk::Vector3 SceneCameraHelper::GetCameraPositon() const {
  velk::Camera* camera = _camera.Get();
  return camera ? camera->GetTransform()->GetPosition() : velk::Vector3::Zero();
}

void SceneCameraHelper::SetCameraPositon(velk::Vector3 value) {
  if (velk::Camera* camera = _camera.Get()) camera->GetTransform()->SetPosition(value);
}

// While a quick move is running, the question is answered for the dive's destination instead of
// the usual preview rectangle.
bool SceneCameraHelper::IsInPreviewPort(velk::Vector3 worldPos) const {
  return (IsCameraQuickMove ? cameraDiveTargetPreviewPort : PreviewPort).Contain(worldPos);
}

bool SceneCameraHelper::IsInPreviewPort(const velk::Rect& rect) const {
  return (IsCameraQuickMove ? cameraDiveTargetPreviewPort : PreviewPort).IsOverlaps(rect);
}

float SceneCameraHelper::GetCameraRotationX() const {
  velk::Camera* camera = _camera.Get();
  if (!camera) return 0.0f;
  const float x = std::fmod(camera->GetTransform()->GetEulerAngles().x, 360.0f);
  // fmod keeps the sign of its input, so -30 becomes 330 here, while 370 has already become 10.
  return x < 0.0f ? x + 360.0f : x;
}

// Refreshes the optics only; CurViewPort keeps its old rectangle until CalCameraViewArea next
// runs. If camera, data or controller is absent, the previous optics stay.
void SceneCameraHelper::CalCameraParams() {
  velk::Camera* camera = _camera.Get();
  if (!cameraData || !camera || !cameraController) return;
  FillCameraData(*cameraData, camera->GetFieldOfView(), camera->GetAspect(), GetCameraRotationX());
}

// Works on local data, so a view can be computed ahead of a move without disturbing cameraData or
// CurViewPort. targetPos is the camera's position, and its y selects the controller's rate.
// Without a camera the result is a default ViewPort.
ViewPort SceneCameraHelper::CalViewPort(velk::Vector3 targetPos) const {
  ViewPort view;
  velk::Camera* camera = _camera.Get();
  if (!camera) return view;
  // Without a controller the camera's own optics stand for those of the target height.
  float fov = camera->GetFieldOfView();
  float pitch = GetCameraRotationX();
  if (const SceneCameraController* controller = cameraController.Get()) {
    const float rate = controller->GetRatByHeight(targetPos.y);
    fov = controller->GetFovByRate(rate);
    pitch = controller->GetRotateByRate(rate);
  }
  CameraData data;
  FillCameraData(data, fov, camera->GetAspect(), pitch);
  FillViewPort(view, data, targetPos);
  return view;
}

velk::Vector2 SceneCameraHelper::GroundSizeAt(float height, float fov) const {
  velk::Camera* camera = _camera.Get();
  if (!camera) return velk::Vector2::Zero();
  CameraData data;
  FillCameraData(data, fov, camera->GetAspect(), GetCameraRotationX());
  ViewPort view;
  // The size does not depend on where the camera stands, so x and z can be 0. It grows in
  // proportion to height: twice the height doubles both sides.
  FillViewPort(view, data, {0.0f, height, 0.0f});
  return view.GetSize();
}

void SceneCameraHelper::UpdateCameraParams() {
  if (SceneCameraController* controller = cameraController.Get()) controller->UpdateCameraParams();
}

bool SceneCameraHelper::IsCameraControllerTicking() const {
  const SceneCameraController* controller = cameraController.Get();
  return controller && controller->IsTick;
}

// The timer runs in fixed windows and not from the moment of the change: one made 0.5 s into a
// window waits about 1.5 s. Several changes within a window lead to one announcement.
void SceneCameraHelper::DelayProcessCameraViewChange() {
  if (IsCameraChangeContorl) {
    _lastCheckTime += velk::Time::DeltaTime();
    if (_lastCheckTime >= kDelayedViewCheckSeconds) {
      if (!_lastCamerChangeData.IsChecked) {
        EventManager::Instance()->PostMessage(EEventType::CameraViewChange);
        _lastCamerChangeData.IsChecked = true;
        OnDelayCameraViewChanged();
      }
      // Restarts even when nothing was pending, so a later change waits for the end of a new
      // window.
      _lastCheckTime = 0.0f;
    }
  }
  if (SceneCameraController* controller = cameraController.Get()) controller->FireCameraEvent();
}

void SceneCameraHelper::ClearCamera(velk::Camera* camera) {
  // Without a drawing device there is no picture to clear.
  if (!camera || !velk::GraphicsDevice::Current()) return;
  // The picture is cleared once, now; nothing stays attached to the camera, so it draws normally
  // again once shown.
  velk::Ref<velk::CommandBuffer> buffer = velk::CommandBufferPool::Get("ClearCamera");
  velk::RenderTexture* target = camera->GetTargetTexture();
  buffer->SetRenderTarget(target ? velk::RenderTargetIdentifier(target)
                                 : velk::RenderTargetIdentifier::CameraTarget());
  buffer->ClearRenderTarget(true, true, velk::Color(0.0f, 0.0f, 0.0f, 1.0f));
  velk::Graphics::ExecuteCommandBuffer(buffer.Get());
  velk::CommandBufferPool::Release(buffer.Get());
}

void SceneCameraHelper::BlurRefAdd() {
  ++blurRTRefCount;
  // Cancels a release already counting down, so a new user keeps the existing capture.
  prepareDestoryBlurRT = -1;
}

// The last user's departure starts a countdown of ten ticks instead of releasing at once, which
// lets a user arriving shortly after reuse the capture. The count is held at 0, so a surplus call
// cannot cancel out a later BlurRefAdd.
void SceneCameraHelper::BlurRefDel() {
  --blurRTRefCount;
  if (blurRTRefCount > 0) return;
  blurRTRefCount = 0;
  prepareDestoryBlurRT = kBlurReleaseTicks;
}

void SceneCameraHelper::TickDestroyBlurRT() {
  // Both -1 (cancelled or never started) and 0 (finished) mean idle. From 10, the tenth tick
  // reaches 0 and releases the capture.
  if (prepareDestoryBlurRT < 1) return;
  --prepareDestoryBlurRT;
  if (prepareDestoryBlurRT != 0 || !cameraBlurRT) return;
  velk::RenderTexture::ReleaseTemporary(cameraBlurRT.Get());
  cameraBlurRT.Reset();
}

velk::RenderTexture* SceneCameraHelper::GetCameraBlurRT() const { return cameraBlurRT.Get(); }

// The texture must come from the temporary pool, since it is returned there on replacement, in
// Destory or after the countdown. Setting the same texture again releases nothing, and the user
// count is left alone.
void SceneCameraHelper::SetCameraBlurRT(velk::RenderTexture* texture) {
  // A capture replaced by another goes back to the pool instead of staying out of it for good.
  if (cameraBlurRT && cameraBlurRT.Get() != texture)
    velk::RenderTexture::ReleaseTemporary(cameraBlurRT.Get());
  cameraBlurRT = velk::Ref<velk::RenderTexture>(texture);
}

// The main light takes the static layers and the assist light the dynamic ones. Without an assist
// light nothing changes, not even mixShadowMode, because dynamic objects would have no light of
// their own.
void SceneCameraHelper::OpenMixShadowMode() {
  velk::Light* assist = _shadowAssistLight.Get();
  if (!assist) return;
  if (velk::Light* main = _directLight.Get())
    main->renderingLayerMask = static_cast<uint32_t>(GameDefine::STATICK_SHADOW_LAYERMASK);
  assist->renderingLayerMask = static_cast<uint32_t>(GameDefine::DYNAMIC_SHADOW_LAYERMASK);
  CameraRender().SetMixShadow(true);
  // The proxy is redrawn immediately, so the light masks and the mix setting must already be in
  // place.
  CameraRender().ForceUpdateShadowProxy(true);
  mixShadowMode = true;
}

void SceneCameraHelper::OpenDynamicShadowMode() {
  velk::Light* assist = _shadowAssistLight.Get();
  if (!assist) return;
  if (velk::Light* main = _directLight.Get())
    main->renderingLayerMask = static_cast<uint32_t>(GameDefine::DEFALUT_SHADOW_LAYERMASK);
  // With all 32 bits set, the assist light matches every rendering layer.
  assist->renderingLayerMask = 0xFFFFFFFFu;
  mixShadowMode = false;
  CameraRender().SetMixShadow(false);
  CameraRender().ForceUpdateShadowProxy(false);
}

// Changes only the renderer's mask. The shadow proxy is not redrawn here or in
// ChangeStaticShadowPass; RefreshShadowPass does that, so several renderers can be switched before
// one redraw.
void SceneCameraHelper::SwitchDynamicShadowPass(velk::Renderer* r) {
  if (r) r->SetRenderingLayerMask(GameDefine::U_DYNAMIC_SHADOW_LAYERMASK);
}

void SceneCameraHelper::ChangeStaticShadowPass(velk::Renderer* r) {
  if (r) r->SetRenderingLayerMask(GameDefine::U_STATICK_SHADOW_LAYERMASK);
}

void SceneCameraHelper::RefreshShadowPass() { CameraRender().ForceUpdateShadowProxy(true); }
