/*
 * Turns camera movement into map preloading, shadow-area and area-of-interest signals. A changed
 * view reaches AdjustPreviewPort, at once below the control height and through the delayed
 * callback from there upwards. That method rebuilds an outer rectangle only after enough drift or
 * zoom and stages a report, which Tick sends at a limited rate. IsCameraQuickMove suspends both
 * during dives and long moves, so a dive announces its target up front and the view catches up at
 * the end.
 */
#include "world/scene/camera/world_camera_helper.h"

#include <algorithm>
#include <cmath>

#include "common/camera/camera_manager.h"
#include "core/defines/game_define.h"
#include "core/events/event_manager.h"
#include "engine/audio/audio_listener.h"
#include "engine/base/clock.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/light.h"
#include "engine/gfx/texture.h"
#include "engine/physics/collider.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "render/camera/over_mask_ui_camera.h"
#include "render/fog/k_small_world_war_fog_render_helper.h"
#include "render/shadow/k_mix_direction_shadow_feature_render.h"
#include "render/shadow/shadow_mananger.h"
#include "script/lua_data_interface.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"
#include "world/map/config/map_config_manager.h"
#include "world/scene/control/scene_camera_controller.h"
#include "world/scene/control/world_camera_controller.h"

namespace {
constexpr float kNearClipPlane = 3.0f;
constexpr float kFarPlaneMargin = 5.0f;

/// A float from the scripts' global configuration; the initial value while no scripts run.
float ScriptFloat(const char* name, float initial) {
  LuaManager* lua = LuaManager::TryInstance();
  return lua ? lua->CallLuaFloatFunc(name, {}) : initial;
}

velk::Vector2 ScriptVector2(const char* name, velk::Vector2 initial) {
  LuaManager* lua = LuaManager::TryInstance();
  return lua ? lua->CallLuaVector2Func(name, {}) : initial;
}

WorldEnum CurWorldMode() {
  const MapConfigManager* config = MapConfigManager::TryInstance();
  return config ? config->GetCurWorldMode() : WorldEnum::BigWorld;
}

// N heights bound N - 1 bands, so the last index is N - 2: heights {0, 50, 100} give bands 0 and
// 1. The size check matters for a single height, where N - 2 is -1 and would match the initial
// _lastSvAOILayer.
bool IsLastBand(int band, size_t heights) { return heights >= 2 && band == int(heights) - 2; }

}  // namespace

WorldCameraHelper::WorldCameraHelper() {
  ViewScale = ScriptFloat("GlobalConfig.GetPreivewScale", ViewScale);
  LodScale = ScriptFloat("GlobalConfig.GetLodScale", LodScale);
  AOIFireScale = ScriptFloat("GlobalConfig.GetAOIFireScale", AOIFireScale);
  PreviewFireScale = ScriptFloat("GlobalConfig.GetPreviewViewFireScale", PreviewFireScale);
  _serverAOILayer =
      LuaDataInterface::CallGlobalLuaFunction<std::vector<int32_t>>("GetServerAOILayer", {});
  _zoomOutScale = ScriptFloat("GlobalConfig.GetZoomOutScale", _zoomOutScale);
  _zoomInScale = ScriptFloat("GlobalConfig.GetZoomInScale", _zoomInScale);
  if (const MapConfigManager* config = MapConfigManager::TryInstance())
    DefaultCamHeight = config->GetDefaultCameraHeight();
  MinAoiSize = ScriptVector2("GlobalConfig.GetAoiMinSize", MinAoiSize);
  MinPreviewWidth = ScriptFloat("GlobalConfig.GetPreviewMinSize", MinPreviewWidth);
  DefShadowScale = ScriptFloat("GlobalConfig.GetDefShadowScale", DefShadowScale);
  _cameraCtrlHeight = ScriptFloat("GlobalConfig.GetDefaultCameraHeight", _cameraCtrlHeight);

  velk::SceneObject* ground = velk::SceneObject::Create("VirtualTerrain");
  velk::BoxCollider* box = ground->AddComponent<velk::BoxCollider>();
  box->SetTrigger(true);
  ground->SetLayer(velk::Layers::NameToLayer(GameDefine::TERRIAN_LAYER));
  // Scene loads do not remove this object, so Destory has to.
  ground->KeepAcrossSceneLoads();
  _virtualTerrainTran = ground->GetTransform();
  _virtualTerrainBox = box;
  const MapConfigManager* config = MapConfigManager::TryInstance();
  const velk::Vector2 size = config ? config->GetClientFogWorldRealSize() : velk::Vector2();
  const velk::Vector2 begin = config ? config->GetClientWorldBeginPos() : velk::Vector2();
  ground->GetTransform()->SetLocalScale({size.x, 1.0f, size.y});
  // The big world's ground is placed by its middle, the small world's at the begin position
  // itself. With begin (0, 0) and size (1000, 800) the big one sits at x 500, z 400.
  if (CurWorldMode() == WorldEnum::BigWorld) {
    _checkeUpdateViewDataInterval =
        ScriptFloat("GlobalConfig.GetUpdateViewCheckInterval", _checkeUpdateViewDataInterval);
    ground->GetTransform()->SetPosition(
        {begin.x + size.x * 0.5f, GameDefine::WholeWorldTerrainHeight, begin.y + size.y * 0.5f});
  } else {
    _checkeUpdateViewDataInterval = ScriptFloat("GlobalConfig.GetSmallWorldUpdateViewCheckInterval",
                                                _checkeUpdateViewDataInterval);
    ground->GetTransform()->SetPosition({begin.x, GameDefine::WholeWorldTerrainHeight, begin.y});
  }

  // Both listeners are bound to this object and the defaulted destructor does not remove them, so
  // Destory must run before the helper is deleted.
  EventManager* bus = EventManager::Instance();
  bus->AddListener(EEventType::CamDiveEvent, {this, &WorldCameraHelper::OnDiveLod});
  bus->AddListener(EEventType::CamLongMoving, {this, &WorldCameraHelper::OnCamLongMoving});
}

WorldCameraHelper::~WorldCameraHelper() = default;

// The heights must ascend, since neighbouring pairs are read as bands. The stored band index is
// kept, so a new table counts as a band change only if the camera's index differs at the next
// check.
void WorldCameraHelper::SetServerAOILayer(std::vector<int32_t> heights) {
  _serverAOILayer = std::move(heights);
}

void WorldCameraHelper::LoadCamera() {
  if (velk::SceneObject* root = velk::SceneObject::Find("camera")) {
    if (velk::Transform* child = root->GetTransform()->Find("Main Camera"))
      _camera = child->GetSceneObject()->GetComponent<velk::Camera>();
  }
  if (velk::Camera* camera = _camera.Get()) camera->SetNearClipPlane(kNearClipPlane);
  if (velk::Camera* camera = _camera.Get()) {
    if (CurWorldMode() == WorldEnum::SmallWorld) {
      cameraController = velk::MakeRef<SmallWorldCameraController>(camera);
    } else {
      cameraController = velk::MakeRef<WorldCameraController>(camera);
    }
  }
  SceneCameraHelper::LoadCamera();
  if (velk::Camera* camera = _camera.Get()) {
    if (auto* listener = camera->GetComponent<velk::AudioListener>()) listener->SetEnabled(true);
  }
}

void WorldCameraHelper::LoadMainLight() {
  // Each light is looked up only while its handle is empty, but the shadow parameters are written
  // again on each Enter.
  if (!_directLight) {
    if (velk::SceneObject* object = velk::SceneObject::Find("MainLight")) {
      if (velk::Light* light = object->GetComponent<velk::Light>()) {
        light->renderMode = velk::LightRenderMode::ForcePixel;
        _directLight = light;
      }
    }
  }
  Velk::Rendering::KMixDirectionShadowFeatureRender::K_Params()->MainLight = _directLight;
  if (!_shadowAssistLight) {
    velk::SceneObject* object = velk::SceneObject::Find("MainLight/ShadowAssistLight");
    velk::Light* light = object ? object->GetComponent<velk::Light>() : nullptr;
    if (light) {
      light->renderMode = velk::LightRenderMode::ForceVertex;
      _shadowAssistLight = light;
    } else {
      OpenDynamicShadowMode();
    }
  }
  if (_shadowAssistLight) {
    Velk::Rendering::KMixDirectionShadowFeatureRender::K_Params()->DynamicLight =
        _shadowAssistLight;
    OpenMixShadowMode();
  }
}

void WorldCameraHelper::Enter() {
  LoadMainLight();
  SceneCameraHelper::Enter();
  // The qualified call skips this class's override, which is what notifies the shadow camera and
  // the scripts.
  SceneCameraHelper::SetCameraVisible(true);
}

void WorldCameraHelper::Exit() {
  SceneCameraHelper::SetCameraVisible(false);
  if (cameraData) {
    if (velk::Light* light = _directLight.Get()) light->GetSceneObject()->SetActive(false);
  }
  if (SceneCameraController* controller = cameraController.Get()) controller->StopCamera();
}

void WorldCameraHelper::SetCameraVisible(bool visible) {
  bCameraVisible = visible;
  SceneCameraHelper::SetCameraVisible(visible);
  SetCameraVisibleImmediate(visible);
}

void WorldCameraHelper::SetCameraVisibleImmediate(bool visible) {
  ShadowMananger::Instance()->SetShadowCameraVisible(visible);
  if (LuaEventManager* events = LuaEventManager::TryInstance()) {
    events->SendEventToLua(
        LuaEventKey::OnCameraVisibleChange,
        velk::LuaValueList{velk::LuaValue(velk::Ref<velk::Object>(_camera.Get())),
                           velk::LuaValue(visible)});
  }
}

void WorldCameraHelper::Destory() {
  if (EventManager* bus = EventManager::TryInstance()) {
    bus->RemoveListener(EEventType::CamDiveEvent, {this, &WorldCameraHelper::OnDiveLod});
    bus->RemoveListener(EEventType::CamLongMoving, {this, &WorldCameraHelper::OnCamLongMoving});
  }
  SceneCameraHelper::Destory();
  if (velk::Transform* ground = _virtualTerrainTran.Get()) ground->GetSceneObject()->Destroy();
  // The preview's texture goes back to the pool; the camera is not moved any more.
  if (_preview.IsActive()) _preview.End(_camera.Get());
  _virtualTerrainTran.Reset();
  _virtualTerrainBox.Reset();
}

void WorldCameraHelper::Tick(float deltaTime) {
  // Set before the base tick, so that a view update during it picks its path by the current
  // height. With a threshold of 60, a camera at 59.9 adjusts the rectangles at once and one at 60
  // waits for OnDelayCameraViewChanged.
  IsCameraChangeContorl = GetCameraPositon().y >= _cameraCtrlHeight;
  SceneCameraHelper::Tick(deltaTime);
  _lastCheckUpdateViewTime += deltaTime;
  // The timer restarts only after a report, so it limits the rate without delaying an isolated
  // change: with an interval of 0.1 and the last report 2 seconds ago, a new one leaves on this
  // tick. Reports staged sooner overwrite each other and the newest is sent.
  if (_lastCheckUpdateViewTime < _checkeUpdateViewDataInterval) return;
  if (_lastAoiUpdateData.IsChecked || IsCameraQuickMove) return;
  SendUpdateAoiUpdateView(_lastAoiUpdateData.Center, _lastAoiUpdateData.Size,
                          _lastAoiUpdateData.Height, _isBeyoundServerMaxLayer, false);
  _lastAoiUpdateData.IsChecked = true;
  _lastCheckUpdateViewTime = 0.0f;
}

bool WorldCameraHelper::UpdateCameraViewArea() {
  const bool changed = SceneCameraHelper::UpdateCameraViewArea();
  if (changed && !IsCameraChangeContorl) AdjustPreviewPort();
  return changed;
}

void WorldCameraHelper::OnDelayCameraViewChanged() { AdjustPreviewPort(); }

void WorldCameraHelper::CalCameraViewArea() {
  SceneCameraHelper::CalCameraViewArea();
  // The far plane tracks the view with a fixed margin: a distance of 200 gives 205.
  if (SceneCameraController* controller = cameraController.Get())
    controller->UpdateCameraFarPlane(CurViewPort.FarPlaneDistance + kFarPlaneMargin);
}

void WorldCameraHelper::AdjustPreviewPort() {
  if (IsIgnoreCheckUpdate || IsCameraQuickMove) return;
  velk::Camera* camera = _camera.Get();
  const float aspect = camera ? camera->GetAspect() : 1.0f;
  // The least depth follows the screen's shape: a width of 10 at aspect 2 gives 10 by 5. An aspect
  // of zero cannot be divided by, so a square is used.
  MinPreviewSize = {MinPreviewWidth, aspect > 0.0f ? MinPreviewWidth / aspect : MinPreviewWidth};
  EventManager* bus = EventManager::Instance();
  if (IsOverViewPort(CurViewPort, PreviewPort, ViewScale, PreviewFireScale, false, MinPreviewSize))
    bus->PostMessage(EEventType::CameraPreviewChange);
  if (IsOverViewPort(CurViewPort, DefShadowPort, DefShadowScale, PreviewFireScale, false,
                     MinPreviewSize))
    bus->PostMessage(EEventType::DefShadowViewPortChange);
  // Both checks change state as well as answer: one rebuilds LodPort, the other stores the band.
  // They are separate statements because a short-circuiting || would skip the second whenever the
  // first was true.
  const bool aoiRebuilt =
      IsOverViewPort(CurViewPort, LodPort, LodScale, AOIFireScale, false, MinAoiSize);
  _isBeyoundServerMaxLayer = false;
  const bool bandChanged = IsOverServerLayer();
  if (IsLastBand(_lastSvAOILayer, _serverAOILayer.size())) _isBeyoundServerMaxLayer = true;
  if (aoiRebuilt || bandChanged) RequestUpdateView();
}

// The margin lets the view wander without a rebuild on each move. With an inner width of 10, an
// outer width of 20 and offsetScale 0.5, there are 5 units free on each side and a centre drift
// above 2.5 rebuilds. An outer rectangle no larger than the view on either axis has no margin and
// is rebuilt too, which covers zooming out.
bool WorldCameraHelper::IsOverViewPort(const ViewPort& innerView, ViewPort& outerView, float scale,
                                       float offsetScale, bool isUseMaxSize,
                                       velk::Vector2 minSize) const {
  const velk::Vector2 inner = innerView.GetSize();
  const velk::Vector2 outer = outerView.GetSize();
  const float mx = (outer.x - inner.x) * 0.5f * offsetScale;
  const float mz = (outer.y - inner.y) * 0.5f * offsetScale;
  const velk::Vector2 drift = innerView.GetCenter() - outerView.GetCenter();
  const bool moved = mx <= 0.0f || mz <= 0.0f || std::fabs(drift.x) > mx || std::fabs(drift.y) > mz;
  // This catches zooming in: with scale 2 and _zoomOutScale 1.5, an outer width of 30 is rebuilt
  // once the view has shrunk to 10, a ratio of 3.
  const bool zoomed =
      outer.x / inner.x >= _zoomOutScale * scale || outer.y / inner.y >= _zoomOutScale * scale;
  if (!moved && !zoomed) return false;
  outerView.SetCenter(innerView.GetCenter());
  const velk::Vector2 scaled = inner * scale;
  if (isUseMaxSize) {
    const float m = std::max({minSize.x, minSize.y, scaled.x, scaled.y});
    outerView.SetSize({m, m});
  } else {
    outerView.SetSize({std::max(minSize.x, scaled.x), std::max(minSize.y, scaled.y)});
  }
  return true;
}

// Bands include their lower height and exclude their upper one: with {0, 50, 100}, 49.9 gives 0
// and 50 gives 1, while 100 lies in no band.
int WorldCameraHelper::GetServerLayerByHeight(float height) const {
  for (size_t i = 0; i + 1 < _serverAOILayer.size(); ++i) {
    if (float(_serverAOILayer[i]) <= height && height < float(_serverAOILayer[i + 1]))
      return int(i);
  }
  return 0;
}

bool WorldCameraHelper::IsOverServerLayer() {
  if (!_camera) return false;
  return IsOverServerLayer(GetCameraPositon().y);
}

// Asking consumes the change: the new band is stored, so a second call at the same height returns
// false. The stored index starts at -1, which no lookup returns, so the first call reports a
// change.
bool WorldCameraHelper::IsOverServerLayer(float height) {
  const int band = GetServerLayerByHeight(height);
  if (band == _lastSvAOILayer) return false;
  _lastSvAOILayer = band;
  return true;
}

void WorldCameraHelper::RequestUpdateView() {
  // The assignment replaces the whole record, including a report not yet sent, so IsChecked is
  // cleared after it.
  _lastAoiUpdateData = ConvertToAoiMsg(LodPort, GetCameraPositon().y);
  _lastAoiUpdateData.IsChecked = false;
}

// The values travel as a list, so their order is part of the event's contract. Without an event
// manager the report is dropped, not queued.
void WorldCameraHelper::SendUpdateAoiUpdateView(velk::Vector2 center, velk::Vector2 size,
                                                float height, bool isByMaxLayer, bool isPreivew) {
  LuaEventManager* events = LuaEventManager::TryInstance();
  if (!events) return;
  events->SendEventToLua(
      LuaEventKey::UpdateMapInfo,
      velk::LuaValueList{LuaEventManager::ScriptValue(center), LuaEventManager::ScriptValue(size),
                         velk::LuaValue(height), velk::LuaValue(isByMaxLayer),
                         velk::LuaValue(isPreivew)});
}

UpdateViewData WorldCameraHelper::ConvertToAoiMsg(const ViewPort& viewPort, float Height) const {
  UpdateViewData data;
  data.Center = viewPort.GetCenter();
  data.Size = viewPort.GetSize();
  data.Height = Height;
  return data;
}

void WorldCameraHelper::PreivewAoiView(velk::Vector2 center) {
  SendUpdateAoiUpdateView(center, MinAoiSize, DefaultCamHeight, false, true);
}

void WorldCameraHelper::MoveBigWorldCamera(velk::Vector3 worldPos, bool isInstance,
                                           bool isUseDefaultHeight) {
  SceneCameraHelper::MoveBigWorldCamera(worldPos, isInstance, isUseDefaultHeight);
  // These two rectangles are set directly, without the drift test, minimum sizes or messages of
  // AdjustPreviewPort: a view 10 wide with ViewScale 2 gets a preview 20 wide. LodPort is not
  // touched here.
  PreviewPort.SetCenter(CurViewPort.GetCenter());
  PreviewPort.SetSize(CurViewPort.GetSize() * ViewScale);
  DefShadowPort.SetCenter(CurViewPort.GetCenter());
  DefShadowPort.SetSize(CurViewPort.GetSize() * DefShadowScale);
}

void WorldCameraHelper::OnDiveLod(IMessage* msg) {
  if (const auto* dive = dynamic_cast<const LodDiveMsg*>(msg))
    ApplyDive(dive->TargetPos, dive->IsDive);
}

void WorldCameraHelper::OnCamLongMoving(IMessage* msg) {
  if (const auto* move = dynamic_cast<const LongMovMsg*>(msg)) ApplyLongMove(move->IsMoving);
}

void WorldCameraHelper::ForcedTick() {
  _isForceCamerViewChangeAfterDive = true;
  Tick(velk::Time::DeltaTime());
  _isForceCamerViewChangeAfterDive = false;
}

void WorldCameraHelper::ApplyDive(velk::Vector3 targetPos, bool isDive) {
  // Read before the flag is overwritten, so that only the end of a move under way forces a tick.
  const bool ended = IsCameraQuickMove && !isDive;
  IsCameraQuickMove = isDive;
  if (isDive) {
    // The target's areas are worked out and announced now, because Tick holds staged reports until
    // the quick move ends.
    const ViewPort target = CalViewPort(targetPos);
    cameraDiveTargetPreviewPort.SetCenter(target.GetCenter());
    cameraDiveTargetPreviewPort.SetSize(target.GetSize() * ViewScale);
    EventManager::Instance()->PostMessage(EEventType::CameraPreviewChange);
    ViewPort aoi;
    // Called only for its sizing, on a local rectangle, so LodPort stays as it is.
    // GetServerLayerByHeight likewise leaves the stored band alone, so a band change can still be
    // noticed on arrival.
    IsOverViewPort(target, aoi, LodScale, AOIFireScale, false, MinAoiSize);
    const bool lastBand = IsLastBand(GetServerLayerByHeight(targetPos.y), _serverAOILayer.size());
    // In the last band the report covers just the view, without the LodScale enlargement.
    if (lastBand) aoi.SetSize(target.GetSize());
    SendUpdateAoiUpdateView(aoi.GetCenter(), aoi.GetSize(), targetPos.y, lastBand, false);
  } else {
    cameraDiveTargetPreviewPort = PreviewPort;
    // The quick-move flag is already false, without which AdjustPreviewPort would return early,
    // and the view is recomputed first so that it measures the current one.
    CalCameraViewArea();
    AdjustPreviewPort();
  }
  if (ended) ForcedTick();
}

void WorldCameraHelper::ApplyLongMove(bool isMoving) {
  if (IsCameraQuickMove && !isMoving) {
    _isForceCamerViewChangeAfterDive = true;
    // Cleared before the tick, since Tick sends no report while it is set.
    IsCameraQuickMove = false;
    Tick(velk::Time::DeltaTime());
    _isForceCamerViewChangeAfterDive = false;
    return;
  }
  IsCameraQuickMove = isMoving;
}

velk::RenderTexture* WorldCameraHelper::Preview(velk::Vector3 worldPos, velk::Vector2Int resolution,
                                                int cullingMask) {
  velk::Camera* camera = _camera.Get();
  if (!camera) return nullptr;
  // Motion stops first, and the return point is taken before the camera moves. It joins the view's
  // ground centre with the camera's height, the form CancelPreview hands back to
  // MoveBigWorldCamera.
  if (SceneCameraController* controller = cameraController.Get()) controller->StopMoveCamera();
  _preview.Begin(camera,
                 {CurViewPort.GetCenter().x, GetCameraPositon().y, CurViewPort.GetCenter().y});
  MoveBigWorldCamera(worldPos, true, false);
  if (auto* overMask = camera->GetComponent<OverMaskUICamera>()) overMask->DisableCamera();
  return _preview.Render(camera, resolution, cullingMask);
}

void WorldCameraHelper::CancelPreview() {
  if (!_preview.IsActive()) return;
  MoveBigWorldCamera(_preview.End(_camera.Get()), true, false);
  velk::Camera* camera = _camera.Get();
  if (auto* overMask = camera ? camera->GetComponent<OverMaskUICamera>() : nullptr)
    overMask->InitCamera();
}

void SmallWorldCameraHelper::LoadCamera() {
  // The base load comes first because it finds the camera that is then placed and passed to the
  // fog.
  WorldCameraHelper::LoadCamera();
  SetCameraPositon(velk::Vector3::Zero());
  KSmallWorldWarFogRenderHelper::Instance()->Init(_camera.Get());
}
