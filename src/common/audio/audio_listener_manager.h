// Owns the game's one audio listener and moves it to the camera that the camera manager names, so
// that positional sounds are heard from the view. A module registered at boot right after the
// audio manager.
#pragma once

#include "core/framework/manager_base.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace velk {
class Camera;
class SceneObject;
}  // namespace velk

class VELK_REFLECT AudioListenerManager : public ModuleManager<AudioListenerManager> {
 public:
  void Start() override;
  /// Moves the listener to the followed camera's position.
  void Tick(float deltaTime) override;
  void Destroy() override;

  /// Follows `camera` from now on, disabling the listener of its own that it may carry; null
  /// stops following and leaves the listener where it is.
  void SetFollowCamera(velk::Camera* camera);

  VELK_PROPERTY bool GetIsInit() const { return bInit; }
  VELK_PROPERTY velk::Camera* GetFollowCamera() const;
  /// The object that carries the listener; null before `Start`.
  VELK_PROPERTY velk::SceneObject* GetRoot() const;

 private:
  friend class ManagerBase<AudioListenerManager>;
  AudioListenerManager() = default;
  void MoveToCamera();

  velk::Weak<velk::SceneObject> _root;
  bool bInit = false;
  velk::Weak<velk::Camera> _curCam;
};
