// The base of the per-mode camera helpers. A helper ties one play mode's camera to the mode's
// camera controller, keeps the camera's derived optics, computes the rectangle of ground that the
// camera sees and decides when a change of it is announced, forwards the controller's
// detail-level notifications, switches the shadow lights between mixed and dynamic shadows and
// holds a reference-counted blurred screen capture. The camera registry makes one per mode, owns
// it and forwards the rest of the system's camera questions to it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/events/event_type.h"
#include "core/utility/view_port.h"
#include "engine/base/object.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

class SceneCameraController;

namespace velk {
class Camera;
class Light;
class Renderer;
class RenderTexture;
}  // namespace velk

/// A camera's derived optics, angles in degrees, filled by `CalCameraParams`.
struct VELK_REFLECT CameraData {
  /// Vertical field of view.
  float Fov1 = 0.0f;
  /// Horizontal field of view for `Fov1` at the camera's aspect ratio.
  float Fov2 = 0.0f;
  /// 90 - pitch: the angle between the view axis and the downward vertical.
  float Ro = 0.0f;
  /// Angle of the upper edge of the view.
  float Ro1 = 0.0f;
  /// Angle of the lower edge of the view.
  float Ro2 = 0.0f;
  float TanRo = 0.0f;
  float TanRo1 = 0.0f;
  float TanRo2 = 0.0f;
  float SinRo = 0.0f;
  float TanRoFov2 = 0.0f;
  /// cos(Ro1).
  float CosRoFov2 = 0.0f;
  /// cos(Fov1 / 2).
  float CosRoFov1 = 0.0f;
};

/// The payload of `OnCameraLodChange`: the camera height and the controller's zoom rate there.
class VELK_REFLECT LodChangeMessage : public IMessage {
 public:
  float cameraHeight = 0.0f;
  float CurFovVal = 0.0f;
};

/// The camera position at the last recomputation of the view.
struct CameraMoveData {
  velk::Vector3 LastCameraPos;
  float LastRecordTime = 0.0f;
};

/// A pending view report.
struct UpdateViewData {
  velk::Vector2 Center;
  velk::Vector2 Size;
  float Height = 0.0f;
  /// The report has been handled.
  bool IsChecked = false;
};

class VELK_REFLECT SceneCameraHelper : public velk::Object {
 public:
  SceneCameraHelper();
  ~SceneCameraHelper() override;

  /// Makes the camera data and hooks the controller to the camera. Subclasses find their camera,
  /// light and controller first.
  virtual void LoadCamera();
  /// Activates the main light.
  virtual void Enter();
  /// Recomputes the view, counts down the capture release and runs the delayed view check.
  virtual void Tick(float deltaTime);
  /// The controller's detail-level callback: script event 9102, and in the worlds the bus.
  virtual void OnNeedUpdateLod(float process, float height);
  virtual void OnDelayCameraViewChanged() {}
  virtual void LateTick(float deltaTime) {}
  /// Hides the camera and deactivates the main light.
  virtual void Exit();
  /// Releases the capture and unhooks the controller.
  virtual void Destory();
  /// Places the camera so that its view axis meets the ground at (worldPos.x, worldPos.z).
  virtual void MoveBigWorldCamera(velk::Vector3 worldPos, bool isInstance, bool isUseDefaultHeight);
  virtual void RequestUpdateView() {}
  /// Recomputes `CurViewPort` from the camera.
  virtual void CalCameraViewArea();
  /// Recomputes the view after a move of at least one unit; true when the change counts.
  virtual bool UpdateCameraViewArea();
  virtual bool IsInCurViewPort(velk::Vector2 worldPos);
  virtual bool IsInCurViewPort(velk::Vector3 worldPos);
  virtual bool IsInCurViewPort(const velk::Rect& rect);
  virtual bool IsInCurViewPort(const std::vector<velk::Vector2>& vecList);
  virtual void SetCameraVisible(bool visible);

  /// Camera, camera data and controller are all present.
  bool isValid() const;
  bool CameraVisible() const { return bCameraVisible; }
  velk::Camera* GameCamera() const;
  SceneCameraController* GameCameraController() const;
  VELK_NATIVE const CameraData* GameCameraData() const { return cameraData.get(); }
  velk::Light* GetMainDirectLight() const;
  velk::Vector3 GetCameraPositon() const;
  void SetCameraPositon(velk::Vector3 value);
  ViewPort GetCurViewPort() const { return CurViewPort; }
  ViewPort CameraDiveTargetPreviewPort() const { return cameraDiveTargetPreviewPort; }
  bool IsInPreviewPort(velk::Vector3 worldPos) const;
  bool IsInPreviewPort(const velk::Rect& rect) const;
  /// The camera's pitch in [0, 360); 0 without a camera.
  float GetCameraRotationX() const;
  /// The controller's parameter-change callback.
  void CalCameraParams();
  /// The view from `targetPos` with the field of view and pitch of that height.
  ViewPort CalViewPort(velk::Vector3 targetPos) const;
  /// The size of the ground rectangle seen from `height` with the vertical field of view `fov`
  /// at the camera's own pitch and aspect ratio; zero without a camera.
  VELK_NATIVE velk::Vector2 GroundSizeAt(float height, float fov) const;
  void UpdateCameraParams();
  bool IsCameraControllerTicking() const;
  /// Announces a pending view change at most once every 2 s, then fires the camera events.
  void DelayProcessCameraViewChange();
  /// Clears the camera's picture to opaque black once, before it is hidden.
  static void ClearCamera(velk::Camera* camera);
  void BlurRefAdd();
  void BlurRefDel();
  void TickDestroyBlurRT();
  velk::RenderTexture* GetCameraBlurRT() const;
  void SetCameraBlurRT(velk::RenderTexture* texture);
  int GetBlurRTRefCount() const { return blurRTRefCount; }

  void OpenMixShadowMode();
  void OpenDynamicShadowMode();
  void SwitchDynamicShadowPass(velk::Renderer* r);
  void ChangeStaticShadowPass(velk::Renderer* r);
  void RefreshShadowPass();

  /// The ground rectangle seen from (cx, h, cz) with these optics; `Ro`, `TanRoFov2` and the edge
  /// angles come from `data`.
  VELK_NATIVE static void FillViewPort(ViewPort& view, const CameraData& data, velk::Vector3 from);
  /// Fills the optics for a vertical field of view, an aspect ratio and a pitch.
  VELK_NATIVE static void FillCameraData(CameraData& data, float fov, float aspect, float pitch);

  ViewPort CurViewPort;
  float DefaultCamHeight = 50.0f;
  float CheckCameraViewChangeDelay = 4.0f;
  ViewPort PreviewPort;
  ViewPort LodPort;
  ViewPort DefShadowPort;
  bool IsIgnoreCheckUpdate = false;
  bool IsCameraChangeContorl = false;
  bool IsCameraQuickMove = false;
  bool mixShadowMode = false;

 protected:
  velk::Weak<velk::Camera> _camera;
  velk::Weak<velk::Light> _directLight;
  velk::Weak<velk::Light> _shadowAssistLight;
  bool bCameraVisible = true;
  std::unique_ptr<CameraData> cameraData;
  velk::Ref<SceneCameraController> cameraController;
  float _lastCheckTime = 0.0f;
  CameraMoveData _cameraMoveData;
  UpdateViewData _lastCamerChangeData;
  LodChangeMessage _lodChangeMessage;
  ViewPort cameraDiveTargetPreviewPort;
  bool _isForceCamerViewChangeAfterDive = false;
  velk::Ref<velk::RenderTexture> cameraBlurRT;
  int blurRTRefCount = 0;
  int prepareDestoryBlurRT = -1;
};
