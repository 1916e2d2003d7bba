/*
 * Fits an orthographic proxy camera to the strip of ground that the world camera sees and passes
 * the result to the shadow pass through one shared parameter object. Tick drives it: real-time
 * mode and the preview refit every frame, while deferred mode waits in UpdateDelay until the view
 * has jumped or a short countdown has run out. Both ways end in ___UpdateShadowParams, which turns
 * the proxy, fits it, stores its depth as the pipeline's shadow distance and asks for a static
 * redraw if the proxy changed. The public switches mostly set flags that the next Tick or the
 * shadow pass reads. Init has to come first, because it supplies the cameras, the light and the
 * pipeline asset that every update checks.
 */
#include "render/shadow/shadow_mananger.h"

#include <algorithm>
#include <cmath>

#include "common/camera/camera_manager.h"
#include "common/camera/camera_render_hooks.h"
#include "common/lod/map_lod.h"
#include "core/events/event_manager.h"
#include "core/logging/logger.h"
#include "engine/base/clock.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/light.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/lua/lua_delegate.h"
#include "engine/lua/lua_runtime.h"
#include "engine/math/plane.h"
#include "engine/scene/scene_object.h"
#include "render/feature/k_color_grading_lut_feature.h"
#include "render/pipeline/render_quality_hooks.h"
#include "render/shadow/k_mix_direction_shadow_feature_render.h"
#include "script/lua_manager.h"

namespace {
using Velk::Rendering::KMixDirectionShadowFeatureRender;

// Holds only until the first successful fit, which computes a far plane from the view.
constexpr float kProxyFarClip = 500.0f;
constexpr float kProxyNearClip = 0.003f;
constexpr float kDegToRad = 0.017453292f;
// Compared with a squared distance, so it stands for a movement of about 0.00001 units.
constexpr float kStillPositionSqr = 9.9999994e-11f;
constexpr int32_t kProxyFeatureBits = 0x2;
constexpr int32_t kWorldFeatureBits = 0x46;

// The camera helpers redraw the shadow proxy through a hook of their own folder, below this one.
[[maybe_unused]] const bool kCameraHooksInstalled = [] {
  // The instance is looked up when the hook runs, not while static objects are being initialised.
  CameraRender().forceUpdateShadowProxy = [](bool refreshStaticShadowMap) {
    ShadowMananger::Instance()->ForceUpdateShadowProxy(refreshStaticShadowMap);
  };
  return true;
}();

// Returns an empty delegate when the script environment, the table or the function is absent, so
// callers must test it before calling. Only a value of the wrong type is logged; a plain absence
// is accepted silently.
ShadowMananger::DisableReceiveShadowDelegate ReadReceiveShadowHook() {
  LuaManager* lua = LuaManager::TryInstance();
  velk::LuaRuntime* env = lua ? lua->Env() : nullptr;
  if (!env) return {};
  velk::LuaValue config = env->Find("QualityConfig");
  // The dotted lookup below goes through this table, so its kind is checked first.
  if (config.GetKind() != velk::LuaValue::Kind::Table) return {};
  velk::LuaValue hook = env->Find("QualityConfig.DisableReceiveShadow");
  if (hook.IsNil()) return {};
  if (hook.GetKind() != velk::LuaValue::Kind::Function) {
    Logger::LogError("QualityConfig.DisableReceiveShadow is not a function but a " +
                     std::string(hook.KindName()));
    return {};
  }
  return velk::MakeLuaDelegate<void(int32_t, int32_t)>(hook.AsFunction());
}
}  // namespace

void ShadowMananger::Init(velk::Camera* mainCamera, velk::Camera* proxyCamera) {
  auto* params = KMixDirectionShadowFeatureRender::K_Params();
  _mainCamera = mainCamera;
  renderPipelineAsset = velk::GraphicsSettings::Active();
  if (!proxyCamera) {
    if (velk::SceneObject* found = velk::SceneObject::Find("ShadowProxyCamera")) {
      proxyCamera = found->GetComponent<velk::Camera>();
    }
  }
  _proxyCamera = proxyCamera;
  // Camera settings are touched only when both cameras exist. Otherwise _shadowProxyCameraData
  // stays unset and RenderShadow requests no redraw.
  if (proxyCamera && mainCamera) {
    velk::Transform* proxy = proxyCamera->GetTransform();
    velk::Transform* world = mainCamera->GetTransform();
    proxy->SetPosition(world->GetPosition());
    proxy->SetForward(world->GetForward());
    proxyCamera->SetFarClipPlane(kProxyFarClip);
    _cameraData = mainCamera;
    velk::CameraRenderSettings& worldSettings = mainCamera->Settings();
    worldSettings.shadowProxy = false;
    worldSettings.renderShadows = true;
    worldSettings.useExternalShadow = true;
    // Kept so that SetCullingDefautMask can undo later SetCullingMask calls; it must be read
    // before anything changes the mask.
    _originMask = static_cast<int32_t>(proxyCamera->GetCullingMask());
    params->mainCamera = mainCamera;
    params->shadowCamera = proxyCamera;
    _shadowProxyCameraData = proxyCamera;
    // Bits are added with OR, so features already enabled on either camera survive.
    proxyCamera->Settings().featureMask |= kProxyFeatureBits;
    worldSettings.featureMask |= kWorldFeatureBits;
  }
  if (CameraManager* cameras = CameraManager::TryInstance()) {
    // The light is fetched here and nowhere else in this class; while it is null,
    // ___UpdateShadowParams returns without placing the proxy.
    _mainLight = cameras->GetCurSceneMainLight();
  }
  _DisableReceiveShadow = ReadReceiveShadowHook();
  if (const RenderQualityHooks& quality = RenderQuality(); quality.defaultShadowMapResolution) {
    quality.defaultShadowMapResolution();
  }
  // Destroy removes the listener with the same object and method pair, so the two calls must stay
  // in step.
  EventManager::Instance()->AddListener(
      EEventType::DefShadowViewPortChange,
      MessageListener(this, &ShadowMananger::UpdatePreivewShadow));
  RaiseColorGrading();
}

void ShadowMananger::Destroy() {
  // A second call does nothing, so OnDestroy is not run twice from here.
  if (_tornDown) return;
  _tornDown = true;
  if (EventManager* events = EventManager::TryInstance()) {
    events->RemoveListener(EEventType::DefShadowViewPortChange,
                           MessageListener(this, &ShadowMananger::UpdatePreivewShadow));
  }
  renderPipelineAsset.Reset();
  OnDestroy();
}

void ShadowMananger::Tick(float deltaTime) {
  if (_pause || !_isRenderShadow) return;
  // The preview overrides deferred mode, so the proxy follows the camera every frame while it is
  // shown.
  if (!IsDeferShadow || _UseBigWorldPreviewShadow) {
    OnCameraViewUpdate();
  } else {
    UpdateDelay();
  }
}

void ShadowMananger::RequestStaticRedraw() {
  KMixDirectionShadowFeatureRender::K_Params()->immediately = true;
}

void ShadowMananger::RaiseColorGrading() {
  Velk::Rendering::KColorGradingLutFeature::K_Params()->immediately = true;
}

void ShadowMananger::EnterHome(bool enter) {
  auto* params = KMixDirectionShadowFeatureRender::K_Params();
  _pause = enter;
  params->SetIsHomeShadow(enter);
  // Entering home only pauses Tick and sets the home flag. Leaving writes the world's cameras back
  // into the shared parameters and refreshes the colour grading as well.
  if (enter) return;
  params->mainCamera = _mainCamera;
  params->shadowCamera = _proxyCamera;
  RaiseColorGrading();
}

void ShadowMananger::EnableShadowLowFrequency(bool enable) {
  RequestStaticRedraw();
  EnableDynamicShadowPass(!enable);
}

void ShadowMananger::EnableShadowPass() { RequestStaticRedraw(); }

void ShadowMananger::EnableDynamicShadowPass(bool enable) {
  KMixDirectionShadowFeatureRender::K_Params()->SetEnableDynamicPass(enable);
  // The pass switch and the update mode change together: with the dynamic pass off, Tick goes
  // through UpdateDelay.
  IsDeferShadow = !enable;
}

void ShadowMananger::UpdateStaticShadow(float duration) {
  KMixDirectionShadowFeatureRender::K_Params()->SetUpdateDuration(duration);
}

void ShadowMananger::RenderShadow(bool isRender) {
  if (_shadowProxyCameraData) RequestStaticRedraw();
  _isRenderShadow = isRender;
  // After SetShadowCameraVisible(false) the request is remembered in _isRenderShadow, but
  // main-light shadows stay off in the shared parameters until the camera is made visible again.
  if (!m_CloseShadow)
    KMixDirectionShadowFeatureRender::K_Params()->supportsMainLightShadows = isRender;
}

void ShadowMananger::UpdatePreivewShadow(IMessage* msg) {
  // Each message restarts the countdown, so a burst of viewport changes leads to one refit after
  // the last of them. The message itself is not read, so null is fine.
  _isDelayUpdate = true;
  _lastDelayFrameCount = 0;
}

void ShadowMananger::OnCameraViewUpdate() { UpdateShadowParams(false); }

void ShadowMananger::UpdateDelay() {
  CameraManager* cameras = CameraManager::TryInstance();
  if (!cameras) return;
  const float fov = cameras->GetCurCameraFov();
  const ViewPort port = cameras->GetDefShadowViewPort();
  // -1 means that no deferred update has recorded a field of view yet, so there is nothing to
  // compare with. After that, any difference refits at once.
  if (_fov != -1.0f && _fov != fov) {
    UpdateNow();
    return;
  }
  const velk::Vector2 jump = _lastViewPort.ViewPortCenter - port.ViewPortCenter;
  // Squared length against 1 is the same test as length against 1. A shift of (0.6, 0.9) gives
  // 1.17 and refits now; (0.5, 0.5) gives 0.5 and leaves the matter to the countdown.
  if (jump.SqrMagnitude() > 1.0f) {
    UpdateNow();
    return;
  }
  if (!_isDelayUpdate) return;
  // With DelayLength 3, the three ticks after a message raise the count to 1, 2 and 3, and the
  // fourth tick refits.
  if (_lastDelayFrameCount < DelayLength) {
    ++_lastDelayFrameCount;
    return;
  }
  UpdateNow();
}

void ShadowMananger::UpdateNow() {
  OnCameraViewUpdate();
  // Cancels a pending countdown too, so a refit caused by a jump is not followed by a second one
  // for the same change.
  _isDelayUpdate = false;
  _lastDelayFrameCount = 0;
}

void ShadowMananger::UpdateShadowParams(bool immediate) { ___UpdateShadowParams(); }

void ShadowMananger::___UpdateShadowParams() {
  CameraManager* cameras = CameraManager::TryInstance();
  velk::Camera* proxy = _proxyCamera.Get();
  // Without a proxy camera there is nothing to place (the scene has none).
  if (!proxy || !_mainLight || !_isRenderShadow || !cameras || !cameras->IsMainCameraVisible()) {
    return;
  }
  const ViewPort port = cameras->GetDefShadowViewPort();
  velk::Camera* current = cameras->GetCurCamera();
  if (!current) return;
  // The rotation must be set before the fit, which places the proxy along the proxy's own forward
  // axis.
  proxy->GetTransform()->SetRotation(current->GetTransform()->GetRotation());
  // The ground is taken as the flat plane y = 0, whatever the real terrain height.
  const velk::Plane ground(velk::Vector3::Up(), 0.0f);
  float distance = 0.0f;
  CalculateMainCameraShadowVolume(current, ground, current->GetTransform()->GetForward(), distance);
  AdjustShadowDistance(distance);
  // Checked after the fit, since it compares the proxy's new position with the last recorded one.
  if (CheckCameraStateChange(proxy)) RequestStaticRedraw();
  _lastViewPort = port;
  // Outside deferred mode the value is reset to -1, so switching modes does not trigger a refit
  // from an old field of view.
  _fov = IsDeferShadow ? current->GetFieldOfView() : -1.0f;
}

void ShadowMananger::CalculateMainCameraShadowVolume(velk::Camera* mainCam, const velk::Plane& far,
                                                     velk::Vector3 direction, float& distance) {
  distance = 0.0f;
  velk::Camera* proxy = _proxyCamera.Get();
  if (!mainCam || !proxy) return;
  const velk::Ray topRay = mainCam->ViewportPointToRay({0.5f, 1.0f, 0.0f});
  const velk::Ray bottomRay = mainCam->ViewportPointToRay({0.5f, 0.0f, 0.0f});
  float topEnter = 0.0f;
  float bottomEnter = 0.0f;
  // When either ray misses the ground, as when the horizon is in view, the proxy keeps its last
  // position and size, and the caller gets a distance of 0.
  if (!far.Raycast(topRay, topEnter) || !far.Raycast(bottomRay, bottomEnter)) return;
  const velk::Vector3 top = topRay.GetPoint(topEnter);
  const velk::Vector3 bottom = bottomRay.GetPoint(bottomEnter);
  const velk::Vector3 eye = mainCam->GetTransform()->GetPosition();
  const float topDistance = velk::Vector3::Distance(eye, top);
  const float bottomDistance = velk::Vector3::Distance(eye, bottom);
  const float dMax = std::max(topDistance, bottomDistance);
  const float dMin = std::min(topDistance, bottomDistance);
  // The two rays leave the eye at half the field of view above and below the forward axis, so a
  // hit at distance d lies d * cos(half) deep and d * sin(half) off the axis.
  const float halfFov = mainCam->GetFieldOfView() * 0.5f * kDegToRad;

  proxy->SetAspect(1.0f);
  // The farther hit sets the half height. With a field of view of 60 degrees and hits at 20 and 10
  // units, the size is 20 * 0.5 = 10, the near depth 8.66 and the far depth 17.32.
  proxy->SetOrthographicSize(dMax * std::sin(halfFov));
  const float nearDepth = dMin * std::cos(halfFov);
  float farValue = dMax * std::cos(halfFov) - nearDepth - 1.0f - kProxyNearClip;
  velk::Transform* proxyTransform = proxy->GetTransform();
  const velk::Vector3 forward = proxyTransform->GetForward();
  if (m_CurLOD != 0) {
    // The proxy starts at the depth of the nearer hit. In the example above it stands 8.66 units
    // ahead of the eye, and its far plane ends up at about 8.657, which just spans the ground
    // between the hits.
    proxyTransform->SetPosition(eye + forward * nearDepth);
  } else {
    proxyTransform->SetPosition((top + bottom) * 0.5f - forward * 2.0f);
    farValue += 2.0f;
  }
  proxy->SetFarClipPlane(farValue + 1.0f);
  proxy->SetNearClipPlane(kProxyNearClip);
  distance = proxy->GetFarClipPlane();
}

void ShadowMananger::AdjustShadowDistance(float distance) {
  velk::Camera* proxy = _proxyCamera.Get();
  // A disabled proxy leaves the pipeline's shadow distance as it was.
  if (!proxy || !proxy->IsEnabled()) return;
  velk::RenderPipelineAsset* active = velk::GraphicsSettings::Active();
  if (!active) {
    Logger::LogError("=====>renderPipelineAsset == null");
    return;
  }
  // Only the asset that was active during Init is written. If another one has become active since,
  // its own shadow distance is left alone.
  if (active == renderPipelineAsset.Get()) active->shadowDistance = distance;
}

void ShadowMananger::ForceUpdateShadowProxy(bool refreshStaticShadowMap) { RequestStaticRedraw(); }

void ShadowMananger::ForceUpdate() {
  // The refit comes first and may request a redraw itself; the explicit request covers the case
  // where the proxy has not moved.
  OnCameraViewUpdate();
  RequestStaticRedraw();
}

void ShadowMananger::SetShadowCameraVisible(bool visible) {
  // Set even without a proxy camera, because RenderShadow relies on it to keep main-light shadows
  // off.
  m_CloseShadow = !visible;
  if (velk::Camera* proxy = _proxyCamera.Get()) {
    _isRenderShadow = visible;
    proxy->SetEnabled(visible);
  }
  ForceUpdateShadowProxy(true);
  KMixDirectionShadowFeatureRender::K_Params()->supportsMainLightShadows = visible;
}

bool ShadowMananger::CheckCameraStateChange(velk::Camera* _camera) {
  if (!_camera) return false;
  const velk::Vector3 position = _camera->GetTransform()->GetPosition();
  const float fov = _camera->GetFieldOfView();
  // The recorded position is replaced only when a change is reported, so slow drift adds up
  // against it and is noticed once the total passes the threshold.
  if (fov == __LastCamFovPerFrame &&
      (position - __LastCamPosPerFrame).SqrMagnitude() < kStillPositionSqr) {
    // The extra true after a movement lets the static map be redrawn once for the final resting
    // position.
    if (!_lastViewChange) return false;
    _lastViewChange = false;
    return true;
  }
  __LastCamPosPerFrame = position;
  __LastCamFovPerFrame = fov;
  _lastViewChange = true;
  return true;
}

void ShadowMananger::SetCullingMask(int32_t mask) {
  if (velk::Camera* proxy = _proxyCamera.Get()) proxy->SetCullingMask(static_cast<uint32_t>(mask));
}

void ShadowMananger::SetCullingDefautMask() {
  if (velk::Camera* proxy = _proxyCamera.Get()) {
    proxy->SetCullingMask(static_cast<uint32_t>(_originMask));
  }
}

void ShadowMananger::DisablePipelineReceiveShadows(LodData* lodData) {
  if (!lodData || !_DisableReceiveShadow) return;
  _DisableReceiveShadow(static_cast<int32_t>(lodData->ShadowOpVal), lodData->Id);
}

void ShadowMananger::UseBigWorldPreviewShadow(bool enable) {
  if (enable) {
    // Remembers the mode as 0 for deferred and 1 for real time; -1 means that none was ever saved.
    // From deferred mode this stores 0, and closing the preview then calls
    // EnableDynamicShadowPass(false), which sets IsDeferShadow again.
    _BeforePreviewShadowState = IsDeferShadow ? 0 : 1;
    _UseBigWorldPreviewShadow = true;
    IsDeferShadow = false;
    return;
  }
  _UseBigWorldPreviewShadow = false;
  if (_BeforePreviewShadowState != -1) EnableDynamicShadowPass(_BeforePreviewShadowState == 1);
}

void ShadowMananger::SetLOD(int32_t lod) {
  if (lod == 0 && m_CurLOD != 0) m_CheckLockTime = velk::Time::GameTime();
}

bool ShadowMananger::CheckLockLOD() {
  if (m_CurLOD != 0) return false;
  if (velk::Time::GameTime() - m_CheckLockTime < m_CheckLockDelay) return false;
  if (m_CurLOD == m_LastLOD) return true;
  m_CurLOD = m_LastLOD;
  return false;
}

void ShadowMananger::SwitchFocusMode(bool yes) {
  if (yes) KMixDirectionShadowFeatureRender::K_Params()->UseConfigDynamicPass = true;
  // Both directions request a redraw and refit the proxy at once, without waiting for the next
  // Tick.
  ForceUpdateShadowProxy(true);
  UpdateShadowParams(false);
}
