// The camera helpers of the play modes other than the worlds: the home base, the city editor, the
// side battles, the guide map, the endless land, the card game and the shooting game. Each finds
// its mode's camera and main light by object name when the registry first loads the mode, makes
// the mode's controller and overrides only what its mode needs. Owned by the camera registry.
#pragma once

#include <string>

#include "common/camera/scene_camera_helper.h"
#include "engine/math/vector_int.h"
#include "world/scene/camera/camera_preview.h"

namespace velk {
class BoxCollider;
class Transform;
}  // namespace velk

/// An invisible trigger box on the terrain layer under a mode's map, for touch picking; kept across
/// scene loads until its helper ends.
struct VirtualGround {
  velk::Weak<velk::Transform> _virtualTerrainTran;
  velk::Weak<velk::BoxCollider> _virtualTerrainBox;

  void Make(const char* name, bool lyingFlat);
  void Destroy();
};

class VELK_REFLECT HomeCameraHelper : public SceneCameraHelper {
 public:
  void LoadCamera() override;
  void Enter() override;
  /// The view, the capture countdown and the base-camera check; never the delayed path.
  void Tick(float deltaTime) override;
  void Exit() override;
  void Destory() override;
  /// The rectangle in the home root's frame from three rays, widened by one on every side.
  void CalCameraViewArea() override;
  bool IsInCurViewPort(velk::Vector3 worldPos) override;
  using SceneCameraHelper::IsInCurViewPort;
  void SetCameraVisible(bool visible) override;

  /// Tells the scripts when the home camera stops or starts being the topmost base camera.
  void CheckCurBaseIsHomeCamera();
  void SetCameraVisibleImmediate(bool visible);

 private:
  velk::Weak<velk::Transform> _homeRoot;
  bool _curBaseIsHomeCamera = true;
};

class VELK_REFLECT EditorCityCameraHelper : public SceneCameraHelper {
 public:
  void LoadCamera() override;
};

/// The side battles over a level map.
class VELK_REFLECT PVEBattleCameraHelper : public SceneCameraHelper {
 public:
  PVEBattleCameraHelper();
  void LoadCamera() override;
  void Destory() override;
  /// The base formulas at the camera's local height; the ground box follows the view.
  void CalCameraViewArea() override;

 private:
  VirtualGround _ground;
};

class VELK_REFLECT GuideWorldCameraHelper : public SceneCameraHelper {
 public:
  GuideWorldCameraHelper();
  void LoadCamera() override;
  void Destory() override;
  /// The guide map has no view rectangle.
  void CalCameraViewArea() override {}

 private:
  VirtualGround _ground;
};

class VELK_REFLECT EndlessCameraHelper : public SceneCameraHelper {
 public:
  EndlessCameraHelper();
  void LoadCamera() override;
  /// Hides the camera; the main light stays on.
  void Exit() override;
  void Destory() override;
  /// Puts the camera itself at the point, with no offset for the pitch.
  void MoveBigWorldCamera(velk::Vector3 worldPos, bool isInstance,
                          bool isUseDefaultHeight) override;
  void CalCameraViewArea() override;

  VELK_NATIVE velk::RenderTexture* Preview(velk::Vector3 worldPos, velk::Vector2Int resolution,
                                           int cullingMask);
  void CancelPreview();
  bool IsPreivewing() const { return _preview.IsActive(); }

 private:
  VirtualGround _ground;
  CameraPreview _preview;
};

class VELK_REFLECT CardCameraHelper : public SceneCameraHelper {
 public:
  void LoadCamera() override;
  /// Only the capture countdown.
  void Tick(float deltaTime) override;

  /// Logs the loaded scenes when a camera object is missing.
  VELK_NATIVE void CheckFindNull(const std::string& name, const velk::Object* obj);
};

class VELK_REFLECT ShootWorldCameraHelper : public SceneCameraHelper {
 public:
  void LoadCamera() override;
  /// Only the capture countdown.
  void Tick(float deltaTime) override;
  /// The shooting game has no view rectangle.
  void CalCameraViewArea() override {}
};
