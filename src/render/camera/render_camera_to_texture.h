// Captures one frame of the current camera into a small texture shown by the raw image on the
// same object, on request of the scripts. Each capture overwrites the same texture.
#pragma once

#include <cstdint>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/base/routine.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

#include "core/utility/task_manager.h"

namespace velk {
class Camera;
class RawImage;
class RenderTexture;
}  // namespace velk

class VELK_REFLECT RenderCameraToTexture : public velk::Component {
 public:
  using FinishCallback = velk::Delegate<void(int32_t)>;

  VELK_FIELD int32_t textureWidth = 100;
  VELK_FIELD int32_t textureHeight = 100;

  /// Waits a frame, has the current camera draw the next frame into the texture, shows it and
  /// calls `finishCb(param)`.
  void RenderFrameToTexture(int32_t param, FinishCallback finishCb);
  velk::RenderTexture* GetTexture() const { return _rt.Get(); }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  static velk::Routine Capture(velk::Weak<RenderCameraToTexture> self, int32_t param,
                               FinishCallback finishCb);

  velk::Ref<velk::RenderTexture> _rt;
  velk::Weak<velk::RawImage> _imageComponent;
  /// The camera last pointed at the texture, given the screen back if the component ends first.
  velk::Weak<velk::Camera> _capturedCamera;
  std::vector<velk::Ref<Task>> _captures;
};
