// What a building model asset says about itself: its size and the renderers that the building view
// may change (shader swaps, property blocks, shadows, render queue). Filled in by the content
// authors on the model's root object.
#pragma once

#include <vector>

#include "engine/base/object.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {
class Renderer;
}  // namespace velk

namespace NArtToolkit {
class NArtGFXPlayer;
}  // namespace NArtToolkit

class VELK_REFLECT BuildManifest : public velk::Component {
 public:
  /// Initialises the model's effect players.
  void InitGfxPlayer();
  /// Plays each effect player at the given effect quality.
  void PlayGfxPlayer(int Quality);
  void StopGfxPlayer();

  /// The model's size; its y is the height that the build-up shader grows over.
  VELK_FIELD velk::Vector3 ModelSize = velk::Vector3::One();
  /// The renderers that the view drives.
  VELK_FIELD std::vector<velk::Weak<velk::Renderer>> _buldingsRenderes;
  /// Indices into `_buldingsRenderes` of renderers that stay on the dynamic shadow pass.
  VELK_FIELD std::vector<int> _dynamicRenderIndex;
  /// The model's effect players.
  VELK_FIELD std::vector<velk::Weak<NArtToolkit::NArtGFXPlayer>> _GfxPlayers;
};
