/*
 * Turns each request into a task that spans two frame waits: it points the current camera at the
 * texture after the first, then shows the result and gives the camera the screen back after the
 * second. The component and the camera are held weakly across the waits, as either may go
 * meanwhile. Destroying the component stops the tasks and undoes a redirect left halfway.
 */
#include "render/camera/render_camera_to_texture.h"

#include "common/camera/camera_manager.h"
#include "core/logging/logger.h"
#include "core/utility/task_manager.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/texture.h"
#include "engine/ui/image.h"

void RenderCameraToTexture::Start() {
  // A width or height of 0 or less becomes 1.
  _rt = velk::RenderTexture::GetTemporary(std::max(1, textureWidth), std::max(1, textureHeight), 0);
  _rt->SetName("RenderCameraToTexture");
  _imageComponent = velk::Weak<velk::RawImage>(GetComponent<velk::RawImage>());
}

void RenderCameraToTexture::OnDestroy() {
  for (auto& capture : _captures)
    capture->Stop();
  _captures.clear();
  // A capture stopped between its two frames would leave the camera drawing into a texture that
  // goes back to the pool here.
  velk::Camera* camera = _capturedCamera.Get();
  // A target that someone else has set since then is left alone.
  if (camera && _rt && camera->GetTargetTexture() == _rt.Get()) camera->SetTargetTexture(nullptr);
  _capturedCamera.Reset();
  if (_rt) velk::RenderTexture::ReleaseTemporary(_rt.Get());
  _rt.Reset();
}

void RenderCameraToTexture::RenderFrameToTexture(int32_t param, FinishCallback finishCb) {
  // Finished tasks are dropped here, so the list does not grow with each request.
  std::erase_if(_captures, [](const velk::Ref<Task>& task) { return !task->Running(); });
  _captures.push_back(TaskManager::CreateTask(
      Capture(velk::Weak<RenderCameraToTexture>(this), param, std::move(finishCb))));
}

velk::Routine RenderCameraToTexture::Capture(velk::Weak<RenderCameraToTexture> self, int32_t param,
                                             FinishCallback finishCb) {
  co_yield velk::NextFrame{};
  RenderCameraToTexture* capture = self.Get();
  if (!capture) co_return;
  CameraManager* cameras = CameraManager::TryInstance();
  velk::Weak<velk::Camera> camera(cameras ? cameras->GetCurCamera() : nullptr);
  if (camera && capture->_rt) {
    camera->SetTargetTexture(capture->_rt.Get());
    capture->_capturedCamera = camera;
    co_yield velk::NextFrame{};
    // Fetched again because the component may have been destroyed during the wait, which would
    // leave the earlier pointer dangling.
    capture = self.Get();
    if (capture) {
      if (velk::RawImage* image = capture->_imageComponent.Get())
        image->SetTexture(capture->_rt.Get());
    }
    // Runs even when the component is gone, so the camera is not left on the texture.
    if (camera) camera->SetTargetTexture(nullptr);
  } else {
    // Nothing to capture from: the scripts still get their answer.
    Logger::LogWarning("RenderCameraToTexture: no current camera to capture");
  }
  if (capture && finishCb) finishCb(param);
}
