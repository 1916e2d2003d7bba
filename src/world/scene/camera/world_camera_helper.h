// The camera helper of the big world, and through its subclass of the small worlds. Beyond what
// every helper does it keeps three ground rectangles around the view with hysteresis (the preview
// for preloading map content, the default shadow area and the area of interest that the game
// server is asked to fill), reports the area of interest to the scripts at a limited rate, tracks
// the server's height bands, lays an invisible ground collider under the map for touch picking
// and renders map previews into a texture. Owned by the camera registry.
#pragma once

#include <cstdint>
#include <vector>

#include "common/camera/scene_camera_helper.h"
#include "engine/math/vector_int.h"
#include "world/scene/camera/camera_preview.h"

namespace velk {
class BoxCollider;
class Transform;
}  // namespace velk

class VELK_REFLECT WorldCameraHelper : public SceneCameraHelper {
 public:
  WorldCameraHelper();
  ~WorldCameraHelper() override;

  void LoadCamera() override;
  void Enter() override;
  /// Chooses the view-change path by height, runs the base tick, then the report check.
  void Tick(float deltaTime) override;
  void OnDelayCameraViewChanged() override;
  void Exit() override;
  void Destory() override;
  /// The base move, then the preview and shadow rectangles around the new view.
  void MoveBigWorldCamera(velk::Vector3 worldPos, bool isInstance,
                          bool isUseDefaultHeight) override;
  /// Stages a report of the area of interest for the next report check.
  void RequestUpdateView() override;
  void CalCameraViewArea() override;
  bool UpdateCameraViewArea() override;
  /// Stores the flag, applies it to the camera and tells the shadow camera and the scripts.
  void SetCameraVisible(bool visible) override;

  /// Rebuilds the outer rectangles that the view has drifted out of, and stages a report when
  /// the area of interest or the server band changed.
  void AdjustPreviewPort();
  /// Rebuilds `outerView` around `innerView` when the view has used up `offsetScale` of the free
  /// margin or the outer one has grown too large; true when rebuilt.
  bool IsOverViewPort(const ViewPort& innerView, ViewPort& outerView, float scale,
                      float offsetScale, bool isUseMaxSize, velk::Vector2 minSize) const;
  /// The server band that holds the height; 0 when none does.
  int GetServerLayerByHeight(float height) const;
  /// The camera's band changed since the last check.
  bool IsOverServerLayer();
  bool IsOverServerLayer(float height);
  bool IsBeyoundServerMaxLayer() const { return _isBeyoundServerMaxLayer; }
  /// Script event 9002.
  void SendUpdateAoiUpdateView(velk::Vector2 center, velk::Vector2 size, float height,
                               bool isByMaxLayer, bool isPreivew);
  VELK_NATIVE UpdateViewData ConvertToAoiMsg(const ViewPort& viewPort, float Height) const;
  /// Reports the area around a point the camera is about to fly to.
  void PreivewAoiView(velk::Vector2 center);
  VELK_NATIVE void OnDiveLod(IMessage* msg);
  VELK_NATIVE void OnCamLongMoving(IMessage* msg);
  /// A dive towards `targetPos` starts (`isDive`) or ends.
  void ApplyDive(velk::Vector3 targetPos, bool isDive);
  /// A long move starts or ends.
  void ApplyLongMove(bool isMoving);
  /// Renders the map seen from `worldPos` into a new temporary texture; a second preview keeps the
  /// view saved by the first.
  VELK_NATIVE velk::RenderTexture* Preview(velk::Vector3 worldPos, velk::Vector2Int resolution,
                                           int cullingMask);
  /// Back to the saved view; nothing unless previewing.
  void CancelPreview();
  bool IsPreivewing() const { return _preview.IsActive(); }
  VELK_NATIVE const std::vector<int32_t>& ServerAOILayer() const { return _serverAOILayer; }
  VELK_NATIVE void SetServerAOILayer(std::vector<int32_t> heights);
  VELK_NATIVE void SetZoomOutScale(float value) { _zoomOutScale = value; }
  VELK_NATIVE void SetCheckUpdateViewDataInterval(float value) {
    _checkeUpdateViewDataInterval = value;
  }

  float ViewScale = 2.0f;
  float LodScale = 3.0f;
  float AOIFireScale = 0.5f;
  float PreviewFireScale = 0.5f;
  velk::Vector2 MinAoiSize;
  float MinPreviewWidth = 10.0f;
  velk::Vector2 MinPreviewSize;
  float DefShadowScale = 2.0f;

 protected:
  /// The main light, "MainLight", and its shadow-assist light.
  void LoadMainLight();
  /// The shadow camera and the scripts follow the world camera.
  void SetCameraVisibleImmediate(bool visible);
  /// One tick that recomputes the view whether or not the camera moved a unit.
  void ForcedTick();

  std::vector<int32_t> _serverAOILayer;
  int _lastSvAOILayer = -1;
  float _lastCheckUpdateViewTime = 0.0f;
  float _checkeUpdateViewDataInterval = 0.1f;
  float _zoomOutScale = 1.0f;
  float _zoomInScale = 1.0f;
  bool _isBeyoundServerMaxLayer = false;
  UpdateViewData _lastAoiUpdateData;
  velk::Weak<velk::Transform> _virtualTerrainTran;
  velk::Weak<velk::BoxCollider> _virtualTerrainBox;
  float _cameraCtrlHeight = 60.0f;
  CameraPreview _preview;
};

/// The helper of the small worlds: the world helper over a camera placed at the origin.
class VELK_REFLECT SmallWorldCameraHelper : public WorldCameraHelper {
 public:
  void LoadCamera() override;
};
