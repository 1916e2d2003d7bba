/*
 * Replaces the touch-driven motion step with one that reads no input, and turns the camera around
 * a centre through a tween. While the orbit's flag is up, a motion step fires the parameter
 * callback; the tween's completion lowers the flag.
 */
#include "world/scene/control/guide_world_camera_controller.h"

#include "engine/math/quaternion.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "shell/settings/game_settings.h"

GuideWorldCameraController::GuideWorldCameraController(velk::Camera* camera)
    : SceneCameraController(camera) {}

bool GuideWorldCameraController::MoveCamera(float) {
  // While an orbit runs, the helper recomputes its view from the moving camera.
  if (_needUpdateCamParam && OnCameraParamChange) OnCameraParamChange();
  GameSettings::BigWorldHighFrameRate(true, false);
  return true;
}

void GuideWorldCameraController::SetCameraRotateAround(velk::Vector3 center, velk::Vector3 axis,
                                                       float angle, float duration,
                                                       MoveCallback finishCb) {
  _needUpdateCamParam = true;
  velk::Transform* transform = _camTrs.Get();
  if (!transform) return;
  const velk::Quaternion startRotation = transform->GetRotation();
  const velk::Vector3 startPosition = transform->GetPosition();
  // Held weakly, so a step that comes after the transform has died does nothing.
  velk::Weak<velk::Transform> orbiting(transform);
  velk::Tween* orbit = velk::TweenManager::To(
                           transform, [] { return 0.0f; },
                           [orbiting, center, axis, startRotation, startPosition](float degrees) {
                             velk::Transform* camera = orbiting.Get();
                             if (!camera) return;
                             const velk::Quaternion turn =
                                 velk::Quaternion::AngleAxis(degrees, axis);
                             // Position and rotation both come from the start pose, not from the
                             // last step, so rounding errors do not build up over the orbit.
                             camera->SetPosition(center + turn * (startPosition - center));
                             camera->SetRotation(turn * startRotation);
                           },
                           angle, duration)
                           ->From(0.0f)
                           ->SetEase(velk::Ease::Linear);
  // The flag falls before the finish callback runs, so an orbit that the callback starts keeps its
  // own flag raised.
  orbit->OnComplete(MoveCallback::Closure(this, [this, finishCb] {
    _needUpdateCamParam = false;
    finishCb();
  }));
}
