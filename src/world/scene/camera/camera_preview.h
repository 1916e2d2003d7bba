// A map preview drawn by a helper's camera into a texture: the view and culling mask saved before
// it, and the texture it draws into. A second preview keeps what the first one saved and gives the
// first texture back. Owned by the helper that shows the preview.
#pragma once

#include <cstdint>

#include "engine/base/object.h"
#include "engine/math/vector3.h"
#include "engine/math/vector_int.h"

namespace velk {
class Camera;
class RenderTexture;
}  // namespace velk

class CameraPreview {
 public:
  CameraPreview();
  ~CameraPreview();
  CameraPreview(const CameraPreview&) = delete;
  CameraPreview& operator=(const CameraPreview&) = delete;

  bool IsActive() const { return _isPreivewing; }
  /// Starts a preview, saving `origin` and the camera's mask unless one is already shown.
  void Begin(velk::Camera* camera, velk::Vector3 origin);
  /// Clears the camera once and draws it with `cullingMask` into a new temporary texture.
  velk::RenderTexture* Render(velk::Camera* camera, velk::Vector2Int resolution, int cullingMask);
  /// Gives the texture back, draws to the screen again and restores the mask; the saved origin.
  velk::Vector3 End(velk::Camera* camera);

 private:
  void ReleaseTexture();

  velk::Vector3 _originPos;
  uint32_t _originMask = 0;
  bool _isPreivewing = false;
  velk::Ref<velk::RenderTexture> _texture;
};
