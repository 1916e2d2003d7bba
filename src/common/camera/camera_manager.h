// The one registry of the scene cameras. Every play mode has a camera helper that finds the mode's
// camera, owns its controller and computes what the camera sees; the registry makes a helper the
// first time its mode is loaded, keeps it until the mode's camera is deleted, knows the current
// and the previous mode and forwards every camera question to the current helper, with a fixed
// answer when no mode is current. It also keeps the UI camera and the base cameras that the UI
// camera is stacked on. A module of the host, created on first use; it owns its helpers.
#pragma once

#include <cstdint>
#include <vector>

#include "core/events/event_type.h"
#include "core/events/scene_messages.h"
#include "core/framework/manager_base.h"
#include "core/utility/view_port.h"
#include "engine/base/ordered_map.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace velk {
class Camera;
class Light;
class Renderer;
class RenderTexture;
}  // namespace velk

class SceneCameraController;
class SceneCameraHelper;
class EndlessCameraHelper;
class WorldCameraHelper;
struct CameraData;

/// The play modes, numbered for the scripts.
enum class VELK_REFLECT CamEnum : int32_t {
  NONE = 0,
  BIGWORLD = 1,
  EDITORCITYBUILDING = 2,
  PVEBATTLE = 3,
  GUIDEWORLD = 4,
  Shoot = 5,
  ENDLESSLAND = 6,
  Card = 7,
  SmallWorld = 8,
  Home = 9,
};

class VELK_REFLECT CameraManager : public ModuleManager<CameraManager> {
 public:
  ~CameraManager() override;

  /// Makes the mode current: its helper is made and loaded the first time, then entered, and the
  /// previous helper exited (after the enter). A mode without a helper changes nothing.
  VELK_NATIVE void LoadCamera(CamEnum camEnum);
  /// Destroys and forgets the mode's helper, without exiting it.
  VELK_NATIVE void DeleteCamera(CamEnum camEnum);
  /// Back to the previous mode, or to the big world when there was none.
  VELK_NATIVE void LoadLastCamera();
  VELK_NATIVE void EnterEditorModel();
  VELK_NATIVE void ExitEditorToBigWorld();
  /// Ticks the current helper.
  VELK_NATIVE void Tick(float deltaTime) override;

  CamEnum GetCurCameraEnum() const;
  VELK_NATIVE velk::Camera* GetCurCamera() const;
  SceneCameraController* GetCurCameraController() const;
  /// The current controller ran a step in its last tick; false without a controller.
  VELK_NATIVE bool IsCurControllerTicking() const;
  VELK_NATIVE velk::Light* GetCurSceneMainLight() const;
  VELK_NATIVE const CameraData* GetCurCamData() const;
  /// The current helper is valid and visible.
  bool IsMainCameraVisible() const;
  /// The registered helper of the mode, current or not.
  VELK_NATIVE SceneCameraHelper* GetSceneCameraInfo(CamEnum camEnum) const;
  /// The big world's camera, else the small world's, whatever the current mode.
  velk::Camera* GetBigWorldCamera() const;
  VELK_NATIVE velk::Camera* GetEditorCityCamera() const;
  VELK_NATIVE velk::Camera* GetEndlessCamera() const;
  VELK_NATIVE bool GetCameraShootValid() const;
  VELK_NATIVE void SetCameraVisible(bool visible);
  void SetUICamera(velk::Camera* camera);
  velk::Camera* GetUICamera() const;
  /// Moves the current camera over a ground point at the default height.
  VELK_NATIVE void MoveBigWorldCamera(velk::Vector3 worldPos, bool isInstance);
  void RequestUpdateView();
  VELK_NATIVE ViewPort GetCurViewPort() const;
  VELK_NATIVE ViewPort GetDefShadowViewPort() const;
  VELK_NATIVE velk::Vector2 GetCurViewPortCenter() const;
  VELK_NATIVE velk::Vector2 GetCurCameraCenter() const;
  /// The dive target's preview while the camera dives, else the preview port.
  VELK_NATIVE ViewPort GetPreviewPort() const;
  ViewPort GetLodPort() const;
  VELK_NATIVE float GetCurCameraFov() const;
  /// The current camera's local height.
  VELK_NATIVE float GetCurCameraHeight() const;
  /// The current helper in the big or small world; null in other modes.
  VELK_NATIVE WorldCameraHelper* GetWorldCamHelper() const;
  /// The current helper in the endless land; null in other modes.
  VELK_NATIVE EndlessCameraHelper* GetEndlessCamHelper() const;
  /// In the worlds: the camera is in the server's highest band.
  bool IsBeyoundServerMaxLayer() const;
  VELK_NATIVE bool IsInViewRect(velk::Vector3 pos) const;
  VELK_NATIVE bool IsInViewRect(velk::Vector2 pos) const;
  VELK_NATIVE bool IsInViewRect(const std::vector<velk::Vector2>& points) const;
  VELK_NATIVE bool IsInPreviewRect(velk::Vector3 pos) const;
  VELK_NATIVE bool IsInPreviewRect(const velk::Rect& rect) const;
  /// True without a current helper.
  VELK_NATIVE bool IsRectInViewRect(const velk::Rect& rect) const;
  /// In the worlds: does the rectangle of centre (x, y) and size (w, h) strictly overlap the
  /// area of interest.
  bool IsOverLapAOIView(float x, float y, float w, float h) const;
  /// The size of the ground rectangle that the current camera sees from the top of the map's
  /// highest detail band at the widest field of view; zero without a current mode.
  VELK_NATIVE velk::Vector2 CalMaxCameraViewAreaSize() const;
  /// A developer request that fakes a view report (script event 9002) with a random area.
  VELK_NATIVE void RequestRandomUpdateView(int num);
  VELK_NATIVE void OpenMixShadowMode();
  VELK_NATIVE void OpenDynamicShadowMode();
  VELK_NATIVE void RefreshShadowPass();
  VELK_NATIVE void ChangeDynamicShadowPass(velk::Renderer* renderer);
  VELK_NATIVE void ChangeStaticShadowPass(velk::Renderer* renderer);
  /// The current helper's capture, with one more reference taken; null without one.
  VELK_NATIVE velk::RenderTexture* GetCurCameraCapture();
  VELK_NATIVE void CacheCameraCapture(velk::RenderTexture* texture);
  VELK_NATIVE void ReleaseCameraCapture();

  /// Stacks the UI camera as the camera's only overlay; a new base camera takes the listener.
  VELK_NATIVE void SetBaseCamera(velk::Camera* camera);
  VELK_NATIVE bool NonBaseCamera() const { return _baseCameras.Empty(); }
  VELK_NATIVE void RemoveBaseCamera(velk::Camera* camera);
  /// Without an active base camera the UI camera draws alone and takes the listener.
  VELK_NATIVE void FallbackBaseCamera();
  /// Makes the camera an overlay of the base cameras (when there is one) or a base camera, then
  /// lets the registry pick its fallback base camera.
  VELK_NATIVE static void ChangeCameraRenderType(velk::Camera* camera, bool overLay);

  /// The mode that was current before the last `LoadCamera`.
  VELK_NATIVE CamEnum GetLastCameraEnum() const { return lastCameraEnum; }

 protected:
  /// The module's end: every helper is destroyed (not exited) and the registry is emptied.
  void Destroy() override;

 private:
  friend class ManagerBase<CameraManager>;
  CameraManager();

  bool InWorldMode() const;

  CamEnum curCameraEnum = CamEnum::NONE;
  velk::Ref<SceneCameraHelper> _curSceneCameraHelper;
  velk::OrderedMap<CamEnum, velk::Ref<SceneCameraHelper>> _sceneCameras;
  velk::Weak<velk::Camera> _uiCamera;
  CamEnum lastCameraEnum = CamEnum::NONE;
  velk::OrderedSet<velk::Weak<velk::Camera>> _baseCameras;
};
