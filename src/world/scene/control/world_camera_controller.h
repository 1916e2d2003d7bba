// The camera controllers of the big world and of a small world: the base motion with the world's
// settings, a lowest height that depends on how far the view centre is from a city, a height band
// that the scripts may set (reported once when the camera first reaches either end) and a guide
// area that replaces the allowed area while a tutorial runs. They also decide when a height change
// is worth a detail-level update and send it from their camera report. Made by the world camera
// helper; main thread only.
#pragma once

#include "engine/reflect/macros.h"
#include "world/scene/control/scene_camera_controller.h"

class VELK_REFLECT WorldCameraController : public SceneCameraController {
 public:
  explicit WorldCameraController(velk::Camera* camera);

  float UpdateCameraHeight(VELK_REF velk::Vector3& targetPos) override;
  void UpdateDragCameraHeight(velk::Vector3 targetPos, VELK_REF velk::Vector3& trackPos) override;
  void SetCameraParamsChange(bool scaleCamera) override;
  void FireCameraEvent() override;

  /// The scripts' height band; a band with an end at 0 or below is refused while switching on.
  void SetCamHeightRangeLimit(bool shouldLimit, float min, float max);
  /// The scripts' guide area replaces the allowed area until `RestoreCameraViewArea`.
  void SetCameraGuideViewArea();
  /// The big world's allowed area again (also in a small world).
  void RestoreCameraViewArea();

 protected:
  /// Sets the target's height and moves its z by the height change along a fixed 44 degrees.
  static void ApplyHeight(velk::Vector3& targetPos, float height);
  /// The scripts' move area, inset by the margin.
  velk::Rect BigWorldMoveArea() const;

  float _outCityCamHeight = 0.0f;
  bool _needLimitCamHeight = false;
  float _camLimitHeightMin = 0.0f;
  float _camLimitHeightMax = 0.0f;
  float _camLimitFOgHeightMin = 20.0f;
  /// The next arrival at an end of the band is reported.
  bool _firstReachLimitHeight = true;
  /// The view centre is away from every city.
  bool _leaveCastle = false;
  /// A detail-level update is due at the next camera report.
  bool _needSendLod = false;
  bool _bGuideLimitCameraArea = false;
};

/// The controller of a small world: the world controller with the small world's own move area.
class VELK_REFLECT SmallWorldCameraController : public WorldCameraController {
 public:
  explicit SmallWorldCameraController(velk::Camera* camera);
};
