#include "shooting/runtime/level/game_define.h"

#include "engine/scene/layers.h"

namespace Velk::ShootingGame {
namespace {

/// The engine's table leaves the layers from here up to the games.
constexpr int kFirstGameLayer = 17;

}  // namespace

int GameDefine::LayerOf(std::string_view name) {
  int layer = velk::Layers::NameToLayer(name);
  if (layer >= 0) return layer;
  for (int free = kFirstGameLayer; free < velk::Layers::kCount; ++free) {
    if (!velk::Layers::LayerToName(free).empty()) continue;
    velk::Layers::SetLayerName(free, name);
    return free;
  }
  return -1;
}

}  // namespace Velk::ShootingGame
