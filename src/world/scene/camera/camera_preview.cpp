/*
 * Keeps what a preview must put back, the start position and culling mask, between Begin and End,
 * and owns the one temporary texture drawn in between. Begin has to come before Render, because
 * Render overwrites the mask that Begin saves. Moving the camera is left to the caller, who gets
 * the saved position back from End.
 */
#include "world/scene/camera/camera_preview.h"

#include <algorithm>

#include "common/camera/scene_camera_helper.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/texture.h"

CameraPreview::CameraPreview() = default;

CameraPreview::~CameraPreview() { ReleaseTexture(); }

void CameraPreview::Begin(velk::Camera* camera, velk::Vector3 origin) {
  if (_isPreivewing) return;
  _isPreivewing = true;
  _originPos = origin;
  _originMask = camera ? camera->GetCullingMask() : 0;
}

velk::RenderTexture* CameraPreview::Render(velk::Camera* camera, velk::Vector2Int resolution,
                                           int cullingMask) {
  if (!camera) return nullptr;
  camera->SetCullingMask(static_cast<uint32_t>(cullingMask));
  SceneCameraHelper::ClearCamera(camera);
  ReleaseTexture();
  // At least 1 by 1: a resolution of (0, 256) gives a 1 by 256 texture.
  _texture =
      velk::RenderTexture::GetTemporary(std::max(1, resolution.x), std::max(1, resolution.y));
  camera->SetTargetTexture(_texture.Get());
  camera->Render();
  return _texture.Get();
}

velk::Vector3 CameraPreview::End(velk::Camera* camera) {
  ReleaseTexture();
  if (camera) {
    camera->SetTargetTexture(nullptr);
    camera->SetCullingMask(_originMask);
  }
  _isPreivewing = false;
  return _originPos;
}

void CameraPreview::ReleaseTexture() {
  if (_texture) velk::RenderTexture::ReleaseTemporary(_texture.Get());
  _texture.Reset();
}
