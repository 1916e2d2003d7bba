// Gives game code the colour adjustments of the world camera's post-processing volume (the
// weather fades them). A lazily made singleton; main thread only.
#pragma once

#include "core/framework/manager_base.h"
#include "engine/gfx/pipeline/post_process.h"
#include "engine/math/color.h"
#include "engine/reflect/macros.h"

namespace velk {
class Camera;
}

class VELK_REFLECT PostProcessManager : public ManagerBase<PostProcessManager> {
 public:
  /// Looks up the bloom and colour adjustments of the camera's volume; without a volume both
  /// stay absent.
  void Init(velk::Camera* mainCamera);
  void Destroy() override;

  void SetColorAdjustmentsColorFilter(velk::Color color);
  void SetColorAdjustmentsConstrast(float value);
  void SetColorAdjustmentsSaturation(float value);
  void SetRain(bool enable) {}
  void SetRainIndensity(float value) {}
  void SetOptimizedEnable(bool enable) {}

  VELK_NATIVE velk::Bloom* GetBloom() const { return _bloom.Get(); }
  VELK_NATIVE velk::ColorAdjustments* GetColorAdjustments() const {
    return _colorAdjustments.Get();
  }

 private:
  friend class ManagerBase<PostProcessManager>;
  PostProcessManager() = default;

  velk::Weak<velk::Bloom> _bloom;
  velk::Weak<velk::ColorAdjustments> _colorAdjustments;
  bool _tornDown = false;
};
