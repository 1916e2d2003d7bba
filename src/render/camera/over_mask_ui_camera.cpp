/*
 * Ties the camera's place among the base cameras to the component being enabled: enabling
 * registers it and asks for screen fitting, disabling takes it out again. A visibility message
 * switches the whole scene object rather than the camera alone.
 */
#include "render/camera/over_mask_ui_camera.h"

#include "common/camera/camera_manager.h"
#include "core/events/event_manager.h"
#include "core/events/scene_messages.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/scene/scene_object.h"
#include "render/camera/camera_fit_hooks.h"

void OverMaskUICamera::OnCreate() {
  _curCamera = velk::Weak<velk::Camera>(GetComponent<velk::Camera>());
  if (bigWorldCamera) return;
  EventManager::Instance()->AddListener(EEventType::ControlAdditiveSceneCam,
                                        MessageListener(this, &OverMaskUICamera::SetCameraVisible));
}

void OverMaskUICamera::OnDestroy() {
  // Must see the same flag value as `OnCreate`; a change in between would leave a listener behind
  // or remove one that was not added.
  if (bigWorldCamera) return;
  if (EventManager* events = EventManager::TryInstance()) {
    events->RemoveListener(EEventType::ControlAdditiveSceneCam,
                           MessageListener(this, &OverMaskUICamera::SetCameraVisible));
  }
}

void OverMaskUICamera::OnEnable() { InitCamera(); }

void OverMaskUICamera::OnDisable() { DisableCamera(); }

void OverMaskUICamera::InitCamera() {
  velk::Camera* camera = _curCamera.Get();
  // Without a camera on the object, both this and `DisableCamera` do nothing.
  if (!camera) return;
  CameraManager::Instance()->SetBaseCamera(camera);
  CameraFit().FitCamera(camera->GetSceneObject());
}

void OverMaskUICamera::DisableCamera() {
  velk::Camera* camera = _curCamera.Get();
  if (!camera || !velk::GraphicsSettings::Active()) return;
  if (CameraManager* cameras = CameraManager::TryInstance()) cameras->RemoveBaseCamera(camera);
}

void OverMaskUICamera::SetCameraVisible(IMessage* message) {
  auto* visibility = dynamic_cast<AdditiveSceneCameraVisible*>(message);
  // A null message or one of another type fails the cast and is ignored.
  if (!visibility) return;
  if (velk::SceneObject* object = GetSceneObject()) object->SetActive(visibility->visible);
}
