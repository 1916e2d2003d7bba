/*
 * Keeps one helper per camera mode and routes camera requests to the helper of the current mode.
 * `LoadCamera` finds or builds that helper, switches the current and last mode, enters the new
 * helper, then exits the old one. Questions about the view go to `_curSceneCameraHelper`, while
 * the getters for a named mode look in `_sceneCameras` and so also answer for a mode that is not
 * current. Separately, the base camera methods stack the UI camera on the scene's cameras and
 * steer the audio listener; `SetUICamera` has to come before `SetBaseCamera` for the stacking to
 * happen.
 */
#include "common/camera/camera_manager.h"

#include <cmath>

#include "common/audio/audio_listener_manager.h"
#include "common/camera/scene_camera_helper.h"
#include "common/hooks/world_map_hooks.h"
#include "common/lod/map_lod.h"
#include "core/events/event_manager.h"
#include "core/logging/logger.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/texture.h"
#include "engine/math/random.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "world/scene/camera/mode_camera_helpers.h"
#include "world/scene/camera/world_camera_helper.h"

namespace {
/// Stands in the place of the camera height in a faked report.
constexpr int kRandomReportHeight = 100;

/// The helper class of each mode; null for a mode without one.
velk::Ref<SceneCameraHelper> MakeHelper(CamEnum camEnum) {
  switch (camEnum) {
    case CamEnum::BIGWORLD:
      return velk::MakeRef<WorldCameraHelper>();
    case CamEnum::SmallWorld:
      return velk::MakeRef<SmallWorldCameraHelper>();
    case CamEnum::Home:
      return velk::MakeRef<HomeCameraHelper>();
    case CamEnum::EDITORCITYBUILDING:
      return velk::MakeRef<EditorCityCameraHelper>();
    case CamEnum::PVEBATTLE:
      return velk::MakeRef<PVEBattleCameraHelper>();
    case CamEnum::GUIDEWORLD:
      return velk::MakeRef<GuideWorldCameraHelper>();
    case CamEnum::ENDLESSLAND:
      return velk::MakeRef<EndlessCameraHelper>();
    case CamEnum::Card:
      return velk::MakeRef<CardCameraHelper>();
    case CamEnum::Shoot:
      return velk::MakeRef<ShootWorldCameraHelper>();
    // `NONE` also ends here, so `LoadCamera(NONE)` logs an error and leaves the current mode as it
    // is. A new mode needs its own case above before it can be loaded.
    default:
      return nullptr;
  }
}

}  // namespace

CameraManager::CameraManager() = default;

CameraManager::~CameraManager() = default;

void CameraManager::LoadCamera(CamEnum camEnum) {
  // This reference keeps the old helper alive until its `Exit` below, after the member already
  // points to the new one.
  velk::Ref<SceneCameraHelper> previous = _curSceneCameraHelper;
  velk::Ref<SceneCameraHelper> helper;
  if (velk::Ref<SceneCameraHelper>* found = _sceneCameras.Find(camEnum)) {
    helper = *found;
  } else {
    helper = MakeHelper(camEnum);
    if (!helper) {
      Logger::LogError("CameraManager.LoadCamera: no camera helper for mode " +
                       std::to_string(static_cast<int>(camEnum)));
      return;
    }
    // Runs on the first visit only; later visits find the helper in the map and just enter it,
    // until `DeleteCamera` forgets it.
    helper->LoadCamera();
    _sceneCameras.Set(camEnum, helper);
  }
  // The mode fields and the current helper change before `Enter`, so code that `Enter` calls and
  // that asks this manager already sees the new mode.
  lastCameraEnum = curCameraEnum;
  curCameraEnum = camEnum;
  _curSceneCameraHelper = helper;
  helper->Enter();
  if (previous) previous->Exit();
  // The view that the world's actors test themselves against is now this mode's; it need not
  // move to be looked at again (arms hidden in the home show once the world's camera is back).
  if (previous != helper) EventManager::Instance()->PostMessage(EEventType::CameraViewChange);
}

void CameraManager::DeleteCamera(CamEnum camEnum) {
  velk::Ref<SceneCameraHelper>* found = _sceneCameras.Find(camEnum);
  if (!found) return;
  // `found` points into the map and is of no use after `Remove`; this copy keeps the helper alive
  // for the comparison with the current one.
  velk::Ref<SceneCameraHelper> helper = *found;
  helper->Destory();
  _sceneCameras.Remove(camEnum);
  if (_curSceneCameraHelper == helper) _curSceneCameraHelper.Reset();
  // With no current mode the forwarding getters give their fixed answers until the next
  // `LoadCamera`. `lastCameraEnum` is left alone.
  if (camEnum == curCameraEnum) curCameraEnum = CamEnum::NONE;
}

void CameraManager::LoadLastCamera() {
  // Loading swaps the two modes: after `BIGWORLD` then `Home`, the first call returns to
  // `BIGWORLD` and records `Home` as last, so a second call goes to `Home` again.
  LoadCamera(lastCameraEnum == CamEnum::NONE ? CamEnum::BIGWORLD : lastCameraEnum);
}

void CameraManager::EnterEditorModel() { LoadCamera(CamEnum::EDITORCITYBUILDING); }

void CameraManager::ExitEditorToBigWorld() {
  // The big world is loaded first so that the editor's helper is still current and gets its
  // `Exit`. Deleting first would destroy it without one and record `NONE` as the last mode.
  LoadCamera(CamEnum::BIGWORLD);
  DeleteCamera(CamEnum::EDITORCITYBUILDING);
}

void CameraManager::Tick(float deltaTime) {
  // The local reference keeps the helper alive to the end of its tick, even if the tick itself
  // loads or deletes a mode.
  if (velk::Ref<SceneCameraHelper> helper = _curSceneCameraHelper) helper->Tick(deltaTime);
  ModuleManager<CameraManager>::Tick(deltaTime);
}

void CameraManager::Destroy() {
  auto helpers = _sceneCameras.Values();
  // Helpers are told to destroy themselves while the manager still holds them; the references are
  // dropped only afterwards.
  for (auto& helper : helpers)
    if (helper) helper->Destory();
  curCameraEnum = CamEnum::NONE;
  _curSceneCameraHelper.Reset();
  _uiCamera.Reset();
  lastCameraEnum = CamEnum::NONE;
  _sceneCameras.Clear();
  _baseCameras.Clear();
}

bool CameraManager::InWorldMode() const {
  // Gates the preview, area of interest and world helper queries, which answer false or null in
  // other modes.
  return curCameraEnum == CamEnum::BIGWORLD || curCameraEnum == CamEnum::SmallWorld;
}

CamEnum CameraManager::GetCurCameraEnum() const { return curCameraEnum; }

velk::Camera* CameraManager::GetCurCamera() const {
  return _curSceneCameraHelper ? _curSceneCameraHelper->GameCamera() : nullptr;
}

SceneCameraController* CameraManager::GetCurCameraController() const {
  return _curSceneCameraHelper ? _curSceneCameraHelper->GameCameraController() : nullptr;
}

bool CameraManager::IsCurControllerTicking() const {
  return _curSceneCameraHelper && _curSceneCameraHelper->IsCameraControllerTicking();
}

velk::Light* CameraManager::GetCurSceneMainLight() const {
  return _curSceneCameraHelper ? _curSceneCameraHelper->GetMainDirectLight() : nullptr;
}

const CameraData* CameraManager::GetCurCamData() const {
  return _curSceneCameraHelper ? _curSceneCameraHelper->GameCameraData() : nullptr;
}

bool CameraManager::IsMainCameraVisible() const {
  return _curSceneCameraHelper && _curSceneCameraHelper->isValid() &&
         _curSceneCameraHelper->CameraVisible();
}

SceneCameraHelper* CameraManager::GetSceneCameraInfo(CamEnum camEnum) const {
  const velk::Ref<SceneCameraHelper>* found = _sceneCameras.Find(camEnum);
  return found ? found->Get() : nullptr;
}

velk::Camera* CameraManager::GetBigWorldCamera() const {
  if (SceneCameraHelper* big = GetSceneCameraInfo(CamEnum::BIGWORLD)) {
    if (velk::Camera* camera = big->GameCamera()) return camera;
  }
  // Reached also when the big world's helper is registered but has no camera, not just when that
  // mode was never loaded.
  SceneCameraHelper* small = GetSceneCameraInfo(CamEnum::SmallWorld);
  return small ? small->GameCamera() : nullptr;
}

velk::Camera* CameraManager::GetEditorCityCamera() const {
  SceneCameraHelper* helper = GetSceneCameraInfo(CamEnum::EDITORCITYBUILDING);
  return helper ? helper->GameCamera() : nullptr;
}

velk::Camera* CameraManager::GetEndlessCamera() const {
  SceneCameraHelper* helper = GetSceneCameraInfo(CamEnum::ENDLESSLAND);
  return helper ? helper->GameCamera() : nullptr;
}

bool CameraManager::GetCameraShootValid() const {
  SceneCameraHelper* helper = GetSceneCameraInfo(CamEnum::Shoot);
  return helper && helper->GameCamera() && helper->GameCameraData();
}

void CameraManager::SetCameraVisible(bool visible) {
  if (_curSceneCameraHelper) _curSceneCameraHelper->SetCameraVisible(visible);
}

void CameraManager::SetUICamera(velk::Camera* camera) {
  // Null is refused, so the UI camera set earlier stays. The member is a weak reference and does
  // not keep the camera alive.
  if (!camera) {
    Logger::LogError("CameraManager.SetUICamera: no camera");
    return;
  }
  _uiCamera = camera;
}

velk::Camera* CameraManager::GetUICamera() const { return _uiCamera.Get(); }

void CameraManager::MoveBigWorldCamera(velk::Vector3 worldPos, bool isInstance) {
  // Despite the name this moves the camera of whichever mode is current.
  if (_curSceneCameraHelper) _curSceneCameraHelper->MoveBigWorldCamera(worldPos, isInstance, true);
}

void CameraManager::RequestUpdateView() {
  if (_curSceneCameraHelper) _curSceneCameraHelper->RequestUpdateView();
}

ViewPort CameraManager::GetCurViewPort() const {
  return _curSceneCameraHelper ? _curSceneCameraHelper->CurViewPort : ViewPort();
}

ViewPort CameraManager::GetDefShadowViewPort() const {
  return _curSceneCameraHelper ? _curSceneCameraHelper->DefShadowPort : ViewPort();
}

velk::Vector2 CameraManager::GetCurViewPortCenter() const { return GetCurViewPort().GetCenter(); }

// Reads the port's `ViewPortCenter` field, whereas `GetCurViewPortCenter` calls `GetCenter` on the
// same port; check `ViewPort` before swapping one for the other.
velk::Vector2 CameraManager::GetCurCameraCenter() const { return GetCurViewPort().ViewPortCenter; }

ViewPort CameraManager::GetPreviewPort() const {
  if (!_curSceneCameraHelper) return ViewPort();
  return _curSceneCameraHelper->IsCameraQuickMove
             ? _curSceneCameraHelper->CameraDiveTargetPreviewPort()
             : _curSceneCameraHelper->PreviewPort;
}

ViewPort CameraManager::GetLodPort() const {
  return _curSceneCameraHelper ? _curSceneCameraHelper->LodPort : ViewPort();
}

float CameraManager::GetCurCameraFov() const {
  velk::Camera* camera = GetCurCamera();
  return camera ? camera->GetFieldOfView() : 0.0f;
}

float CameraManager::GetCurCameraHeight() const {
  velk::Camera* camera = GetCurCamera();
  // The position is relative to the camera's parent, so a raised parent does not count in this
  // height.
  return camera ? camera->GetTransform()->GetLocalPosition().y : 0.0f;
}

WorldCameraHelper* CameraManager::GetWorldCamHelper() const {
  return InWorldMode() ? dynamic_cast<WorldCameraHelper*>(_curSceneCameraHelper.Get()) : nullptr;
}

EndlessCameraHelper* CameraManager::GetEndlessCamHelper() const {
  return curCameraEnum == CamEnum::ENDLESSLAND
             ? dynamic_cast<EndlessCameraHelper*>(_curSceneCameraHelper.Get())
             : nullptr;
}

bool CameraManager::IsBeyoundServerMaxLayer() const {
  const WorldCameraHelper* world = GetWorldCamHelper();
  return world && world->IsBeyoundServerMaxLayer();
}

bool CameraManager::IsInViewRect(velk::Vector3 pos) const {
  return _curSceneCameraHelper && _curSceneCameraHelper->IsInCurViewPort(pos);
}

bool CameraManager::IsInViewRect(velk::Vector2 pos) const {
  return _curSceneCameraHelper && _curSceneCameraHelper->IsInCurViewPort(pos);
}

bool CameraManager::IsInViewRect(const std::vector<velk::Vector2>& points) const {
  return _curSceneCameraHelper && _curSceneCameraHelper->IsInCurViewPort(points);
}

bool CameraManager::IsInPreviewRect(velk::Vector3 pos) const {
  return InWorldMode() && _curSceneCameraHelper && _curSceneCameraHelper->IsInPreviewPort(pos);
}

bool CameraManager::IsInPreviewRect(const velk::Rect& rect) const {
  return InWorldMode() && _curSceneCameraHelper && _curSceneCameraHelper->IsInPreviewPort(rect);
}

bool CameraManager::IsRectInViewRect(const velk::Rect& rect) const {
  // The opposite default of the `IsInViewRect` tests, which answer false without a helper: here a
  // rectangle counts as seen while no mode is current.
  return !_curSceneCameraHelper || _curSceneCameraHelper->IsInCurViewPort(rect);
}

bool CameraManager::IsOverLapAOIView(float x, float y, float w, float h) const {
  if (!InWorldMode() || !_curSceneCameraHelper) return false;
  // Turns centre and size into the corner form of `Rect`: centre (100, 50) with size (20, 10)
  // becomes a corner at (90, 45) with the same size.
  return _curSceneCameraHelper->LodPort.IsOverlaps(velk::Rect(x - w / 2.0f, y - h / 2.0f, w, h));
}

velk::Vector2 CameraManager::CalMaxCameraViewAreaSize() const {
  if (!_curSceneCameraHelper) return velk::Vector2::Zero();
  const WorldMapHooks& map = WorldMap();
  const MapLod* lod = map.MapLodBands();
  // The last band is taken as the highest, so `LodDatas` has to stay ordered from low to high.
  // Without bands the height passed on is 0.
  const LodData* top = lod && !lod->LodDatas.empty() ? lod->LodDatas.back().Get() : nullptr;
  const float height = top ? top->Max : 0.0f;
  const float fov = map.MaxCameraFov();
  return _curSceneCameraHelper->GroundSizeAt(height, fov);
}

void CameraManager::RequestRandomUpdateView(int num) {
  const velk::Vector2 center(float(velk::Random::Range(1, 480)),
                             float(velk::Random::Range(1, 480)));
  const velk::Vector2 size(float(velk::Random::Range(20, 480)),
                           float(velk::Random::Range(20, 480)));
  LuaEventManager* events = LuaEventManager::TryInstance();
  if (!events) return;
  // Centre and size are random and the height is a constant; only the last value, the server layer
  // flag, reflects the real camera.
  events->SendEventToLua(
      LuaEventKey::UpdateMapInfo,
      velk::LuaValueList{LuaEventManager::ScriptValue(center), LuaEventManager::ScriptValue(size),
                         velk::LuaValue(kRandomReportHeight),
                         velk::LuaValue(IsBeyoundServerMaxLayer())});
}

void CameraManager::OpenMixShadowMode() {
  if (_curSceneCameraHelper) _curSceneCameraHelper->OpenMixShadowMode();
}

void CameraManager::OpenDynamicShadowMode() {
  if (_curSceneCameraHelper) _curSceneCameraHelper->OpenDynamicShadowMode();
}

void CameraManager::RefreshShadowPass() {
  if (_curSceneCameraHelper) _curSceneCameraHelper->RefreshShadowPass();
}

void CameraManager::ChangeDynamicShadowPass(velk::Renderer* renderer) {
  if (_curSceneCameraHelper) _curSceneCameraHelper->SwitchDynamicShadowPass(renderer);
}

void CameraManager::ChangeStaticShadowPass(velk::Renderer* renderer) {
  if (_curSceneCameraHelper) _curSceneCameraHelper->ChangeStaticShadowPass(renderer);
}

velk::RenderTexture* CameraManager::GetCurCameraCapture() {
  if (!_curSceneCameraHelper) return nullptr;
  velk::RenderTexture* capture = _curSceneCameraHelper->GetCameraBlurRT();
  // The count rises only when a capture is handed out, so a caller that got null must not call
  // `ReleaseCameraCapture`. Both calls act on the helper current at that moment, so take and
  // release within the same mode.
  if (capture) _curSceneCameraHelper->BlurRefAdd();
  return capture;
}

void CameraManager::CacheCameraCapture(velk::RenderTexture* texture) {
  if (!_curSceneCameraHelper) return;
  _curSceneCameraHelper->SetCameraBlurRT(texture);
  // Storing a capture also takes a reference, to be given back with `ReleaseCameraCapture`.
  _curSceneCameraHelper->BlurRefAdd();
}

void CameraManager::ReleaseCameraCapture() {
  if (_curSceneCameraHelper) _curSceneCameraHelper->BlurRefDel();
}

void CameraManager::SetBaseCamera(velk::Camera* camera) {
  if (!camera) return;
  // Clearing first keeps the UI camera from being stacked twice when the same camera is set again.
  // Such a repeat call renews the stack but ends before the listener is touched.
  camera->ClearStack();
  if (velk::Camera* ui = _uiCamera.Get()) camera->AddToStack(ui);
  if (_baseCameras.Contains(velk::Weak<velk::Camera>(camera))) return;
  AudioListenerManager::Instance()->SetFollowCamera(camera);
  _baseCameras.Add(velk::Weak<velk::Camera>(camera));
}

void CameraManager::RemoveBaseCamera(velk::Camera* camera) {
  if (!camera || !_baseCameras.Contains(velk::Weak<velk::Camera>(camera))) return;
  AudioListenerManager::Instance()->SetFollowCamera(nullptr);
  camera->ClearStack();
  // The camera must leave the set before the fallback runs; if still active, it would be found
  // there as a usable base and the UI camera would not take over.
  _baseCameras.Remove(velk::Weak<velk::Camera>(camera));
  FallbackBaseCamera();
}

void CameraManager::FallbackBaseCamera() {
  for (const velk::Weak<velk::Camera>& base : _baseCameras) {
    velk::Camera* camera = base.Get();
    // One live, active base camera is enough to keep things as they are. Destroyed or inactive
    // entries are passed over, so a set holding only those still leads to the UI camera.
    if (camera && camera->GetSceneObject()->IsActiveInHierarchy()) return;
  }
  velk::Camera* ui = _uiCamera.Get();
  if (!ui) return;
  AudioListenerManager::Instance()->SetFollowCamera(ui);
  ui->SetRenderType(velk::CameraRenderType::Base);
}

void CameraManager::ChangeCameraRenderType(velk::Camera* camera, bool overLay) {
  if (velk::IsNull(camera)) return;
  auto* cameras = TryInstance();
  // `NonBaseCamera` looks only at whether the set is empty, not at whether its cameras are active.
  // If the UI camera asks for overlay while the only base is inactive, it becomes an overlay here
  // and `FallbackBaseCamera` then turns it back into a base.
  const bool isOverlay = overLay && cameras && !cameras->NonBaseCamera();
  camera->SetRenderType(isOverlay ? velk::CameraRenderType::Overlay : velk::CameraRenderType::Base);
  if (cameras) cameras->FallbackBaseCamera();
}
