#include "home/drawing/home_layers.h"

#include "core/defines/game_define.h"
#include "engine/scene/layers.h"

namespace home_layers {
namespace {

/// The engine's table leaves the layers from here up to the game.
constexpr int kFirstGameLayer = 17;

}  // namespace

int HomeDefault() {
  const int named = velk::Layers::NameToLayer(GameDefine::HomeLayer);
  if (named >= 0) return named;
  for (int free = kFirstGameLayer; free < velk::Layers::kCount; ++free) {
    if (!velk::Layers::LayerToName(free).empty()) continue;
    velk::Layers::SetLayerName(free, GameDefine::HomeLayer);
    return free;
  }
  return -1;
}

}  // namespace home_layers
