// The world's main-light shadow control. It owns no pass: it keeps the shadow proxy camera framing
// exactly the ground the world camera sees, sets the pipeline's shadow distance to match, and
// steers the mixed direction shadow through its shared parameter object (cameras, main-light
// shadows on or off, real-time or low-frequency mode, and requests to redraw the static map).
// A module singleton that the world scene managers tick; main thread only.
#pragma once

#include <cstdint>

#include "core/framework/manager_base.h"
#include "core/utility/view_port.h"
#include "engine/base/delegate.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/light.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace velk {
struct Plane;
}
class IMessage;
class LodData;

class VELK_REFLECT ShadowMananger : public ModuleManager<ShadowMananger> {
 public:
  /// The scripts' receive-shadow hook: the band's shadow operation and the band's id.
  using DisableReceiveShadowDelegate = velk::Delegate<void(int32_t op, int32_t id)>;

  /// Frames a pending delayed update waits.
  VELK_NATIVE static constexpr int DelayLength = 3;

  /// Low-frequency mode: the dynamic pass is off and the proxy follows the camera lazily.
  VELK_FIELD bool IsDeferShadow = false;
  VELK_FIELD velk::Vector3 __LastCamPosPerFrame;
  VELK_FIELD velk::Vector3 __LastCamForwardPerFrame;
  VELK_FIELD float __LastCamFovPerFrame = 0.0f;
  VELK_FIELD float __LastCamNearPlanePerFrame = 0.0f;
  VELK_FIELD float __LastCamFarPlanePerFrame = 0.0f;

  /// Takes the world camera and its proxy (without one, the scene object "ShadowProxyCamera").
  void Init(velk::Camera* mainCamera, velk::Camera* proxyCamera);
  void Destroy() override;
  void Tick(float deltaTime) override;

  void EnterHome(bool enter);
  void EnableShadowLowFrequency(bool enable);
  void EnableShadowPass();
  void EnableDynamicShadowPass(bool enable);
  void UpdateStaticShadow(float duration);
  void RenderShadow(bool isRender);
  VELK_NATIVE void UpdatePreivewShadow(IMessage* msg);
  void OnCameraViewUpdate();
  void UpdateDelay();
  void UpdateShadowParams(bool immediate);
  void AdjustShadowDistance(float distance);
  void ForceUpdateShadowProxy(bool refreshStaticShadowMap);
  void ForceUpdate();
  void SetShadowCameraVisible(bool visible);
  /// Places and sizes the proxy camera so that it spans the ground between the rays through the
  /// top and bottom centre of `mainCam`'s view; `distance` is its depth (0 when a ray misses).
  void CalculateMainCameraShadowVolume(velk::Camera* mainCam, const velk::Plane& far,
                                       velk::Vector3 direction, float& distance);
  /// True on the frame the camera moves or changes its field of view, and once more on the
  /// first frame after that on which it is still.
  bool CheckCameraStateChange(velk::Camera* _camera);
  void SetCullingMask(int32_t mask);
  void SetCullingDefautMask();
  void DisablePipelineReceiveShadows(LodData* lodData);
  void UseBigWorldPreviewShadow(bool enable);
  void SetLOD(int32_t lod);
  bool CheckLockLOD();
  void SwitchFocusMode(bool yes);

  velk::Camera* GetMainCamera() const { return _mainCamera.Get(); }
  velk::Camera* GetProxyCamera() const { return _proxyCamera.Get(); }
  bool IsRenderShadow() const { return _isRenderShadow; }
  bool IsPaused() const { return _pause; }
  bool IsShadowClosed() const { return m_CloseShadow; }
  bool IsPreviewShowing() const { return _UseBigWorldPreviewShadow; }
  float GetLastFov() const { return _fov; }

 private:
  friend class ManagerBase<ShadowMananger>;
  ShadowMananger() = default;

  void RequestStaticRedraw();
  void ___UpdateShadowParams();
  void UpdateNow();
  void RaiseColorGrading();

  velk::Weak<velk::Camera> _mainCamera;
  velk::Weak<velk::Camera> _proxyCamera;
  // The cameras whose pipeline settings were taken (the settings live on the camera).
  velk::Weak<velk::Camera> _cameraData;
  velk::Weak<velk::Camera> _shadowProxyCameraData;
  velk::Weak<velk::Light> _mainLight;
  velk::Weak<velk::RenderPipelineAsset> renderPipelineAsset;
  bool _isRenderShadow = true;
  bool _isDelayUpdate = false;
  int _lastDelayFrameCount = 0;
  ViewPort _lastViewPort;
  float _fov = -1.0f;
  int32_t _originMask = 0;
  DisableReceiveShadowDelegate _DisableReceiveShadow;
  bool _pause = false;
  bool m_CloseShadow = false;
  bool _lastViewChange = false;
  int _BeforePreviewShadowState = -1;
  bool _UseBigWorldPreviewShadow = false;
  int32_t m_LastLOD = 0;
  int32_t m_CurLOD = -1;
  float m_CheckLockTime = 0.0f;
  float m_CheckLockDelay = 3.0f;
  bool _tornDown = false;
};
