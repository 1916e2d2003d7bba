// The camera controller of the home base. At home the engine camera takes the pose of a virtual
// camera through a brain, and this controller moves and turns that virtual camera, which the
// scripts hand it. It has two modes that the scripts switch: the global mode, in which the player
// drags, flings and pinches the view, and the player-move mode, in which it neither drags nor
// flings; each has its own height range, field-of-view range and pitch curve. It reports the home
// view's touches to the scripts and switches the home effects layer with the detail level. Made
// by the home camera helper; main thread only.
#pragma once

#include <vector>

#include "engine/math/vector4.h"
#include "engine/reflect/macros.h"
#include "world/scene/control/scene_camera_controller.h"

namespace velk {
class CameraBrain;
class VirtualCamera;
}  // namespace velk

class VELK_REFLECT HomeCameraController : public SceneCameraController {
 public:
  /// Reads the home's area, field-of-view ranges, pitch curves and height ranges from the scripts.
  explicit HomeCameraController(velk::Camera* camera);

  /// Clamps the height into the range; the lowest height is the answer.
  float UpdateCameraHeight(VELK_REF velk::Vector3& targetPos) override;
  /// Keeps the camera's x and the z of its ground focus inside the area.
  velk::Vector3 AdjustView(velk::Vector3 pos, VELK_REF bool& bClamp) override;
  bool MoveCamera(float deltaTime) override;
  /// The home has no height glides: the finish callback runs at once.
  bool SetTargetHeight(float targetHeight, MoveCallback moveFinishCb,
                       MoveCallback breakCb) override;
  /// Field of view and pitch of the virtual camera from its height in the current mode.
  void UpdateCameraParams() override;

  void SetVirtualCamera(velk::VirtualCamera* virtualCamera);
  /// The virtual camera's transform when one is set, else the engine camera's.
  VELK_PROPERTY velk::Transform* cameraTRS() const;
  /// The brain on the engine camera's object, found on first use.
  VELK_PROPERTY velk::CameraBrain* cameraBrain();
  VELK_NATIVE void SetCamLocalPos(velk::Vector3 pos);
  void UpdateCameraViewArea(float minX, float minZ, float maxX, float maxZ);
  void SetPlayerMoveMode(bool isPlayerMoveMode);
  /// While set (something moves on its own), pinches are ignored.
  void SetIsMoving(bool isMoving) { _isMoving = isMoving; }
  /// The virtual camera's lens; needs a virtual camera.
  void SetCamFov(float fov);
  /// Shows the home effects layer, or hides it at detail level 2 below the top quality.
  void ChangeLOD(int lod);

  VELK_FIELD velk::Vector2 heightAreaGlobal;
  VELK_FIELD velk::Vector2 heightAreaPlayer;
  /// A drag has begun and been reported, and not yet released.
  VELK_FIELD bool isDragging = false;
  /// Pitch curves: element 0 the low and high heights, element 1 the pitches there.
  VELK_FIELD std::vector<velk::Vector3> homeRotationPlayerModeSetting;
  VELK_FIELD std::vector<velk::Vector3> homeRotationGlobalModeSetting;
  /// Player minimum and maximum, then global minimum and maximum field of view.
  VELK_FIELD velk::Vector4 homeFovSetting;

 protected:
  void PlaceCamera(velk::Vector3 localPosition) override { SetCamLocalPos(localPosition); }
  velk::Vector3 CameraLocalPosition() const override;

 private:
  void HomeZoom(velk::Vector3 current);
  /// False on a drag's first step, which only primes the offset.
  bool HomeDrag(velk::Vector3 current, float deltaTime);
  void HomeFling(velk::Vector3 current, float deltaTime);
  void UpdateBrain();

  velk::Weak<velk::CameraBrain> _cameraBrain;
  velk::Weak<velk::VirtualCamera> _virtualCamera;
  bool _isPlayerMoveMode = false;
  bool _isMoving = false;
  float _minFovPlayer = 0.0f;
  float _maxFovPlayer = 0.0f;
  float _minFovGlobal = 0.0f;
  float _maxFovGlobal = 0.0f;
};
