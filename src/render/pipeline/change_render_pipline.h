// Placed on a scene's camera: switches the whole pipeline configuration to `targetAsset` while its
// object lives and back when it is destroyed. Switches nest: each start pushes the configuration it
// replaced, each destroy pops one, so an inner switch returns to the outer one's configuration.
#pragma once

#include <functional>
#include <vector>

#include "engine/base/object.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

class VELK_REFLECT ChangeRenderPipline : public velk::Component {
 public:
  VELK_FIELD velk::Ref<velk::RenderPipelineAsset> targetAsset;
  VELK_FIELD velk::Weak<velk::Camera> cam;

  /// Makes `lastAsset` active again (nothing when it is empty or already active).
  void Reset(velk::RenderPipelineAsset* lastAsset);

  /// Run after a switch back: the world rebuilds and re-bakes what it baked with the old
  /// configuration (the city road). The world installs it.
  VELK_NATIVE inline static std::function<void()> refreshAfterSwitch;

  /// The configurations that were active before each switch, innermost last.
  VELK_NATIVE static std::vector<velk::Ref<velk::RenderPipelineAsset>>& OldStackAssets() {
    return oldStackAssets;
  }

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  inline static std::vector<velk::Ref<velk::RenderPipelineAsset>> oldStackAssets;
};
