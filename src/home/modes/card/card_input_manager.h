// The touch input of the card scene: every frame it feeds the shared touch state, turns a press,
// drag or release into the card mode's script events with the touched card block and the ground
// point under the finger, and drives the card camera otherwise. A module that the card scene
// registers just ahead of the camera registry; main thread only.
#pragma once

#include "core/framework/manager_base.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace velk {
class Camera;
class SceneObject;
}  // namespace velk

class VELK_REFLECT CardInputManager : public ModuleManager<CardInputManager> {
 public:
  /// Physics layer 2 never holds card blocks.
  static constexpr int kCardBlockMask = -5;

  void Start() override {}
  void Tick(float deltaTime) override;

  /// The card block under the screen point: a ray against every layer but layer 2; hits at
  /// height 0 or below count only when `camera` is not the big-world camera.
  VELK_NATIVE velk::SceneObject* CheckRayInCardBlock(velk::Camera* camera, velk::Vector2 screenPos);
  /// Where the ray from `camera` through the screen point meets the ground plane.
  VELK_NATIVE static velk::Vector3 GroundPoint(velk::Camera* camera, velk::Vector2 screenPos);

 private:
  friend class ManagerBase<CardInputManager>;
  CardInputManager() = default;

  void HandleTouch(velk::Camera* camera);

  bool _bPressInUI = false;
  bool _bCameraNeedUpdate = false;
};
