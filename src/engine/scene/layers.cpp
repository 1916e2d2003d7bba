#include "engine/scene/layers.h"

#include <array>

#include "engine/base/error.h"

namespace velk {
namespace {

// The layer table of the client. Layer 2 is left out of the default ray mask by the physics
// queries; layer 5 holds the UI; the game's own layers start at 8.
std::array<std::string, Layers::kCount>& Names() {
  static std::array<std::string, Layers::kCount> names = [] {
    std::array<std::string, Layers::kCount> table;
    table[0] = "Default";
    table[2] = "NoRaycast";
    table[5] = "UI";
    table[8] = "TerrianLayer";
    table[9] = "HomeTerrianLayer";
    table[10] = "ActorLayer";
    table[11] = "marklayer";
    table[12] = "CardLayer";
    table[13] = "PlantLayer";
    table[14] = "UIModelLayer";
    table[15] = "HomeEffect";
    table[16] = "BlockEffectLayer";
    table[17] = "HomeDefault";
    table[30] = "InVisableLayer";
    return table;
  }();
  return names;
}

}  // namespace

int Layers::NameToLayer(std::string_view name) {
  if (name.empty()) return -1;
  const auto& names = Names();
  for (int layer = 0; layer < kCount; ++layer) {
    if (names[layer] == name) return layer;
  }
  return -1;
}

std::string Layers::LayerToName(int layer) {
  if (layer < 0 || layer >= kCount) return {};
  return Names()[layer];
}

void Layers::SetLayerName(int layer, std::string_view name) {
  CheckIndex(layer, kCount, "layer");
  Names()[layer] = std::string(name);
}

uint32_t Layers::MaskOf(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  for (std::string_view name : names) {
    int layer = NameToLayer(name);
    if (layer >= 0) mask |= 1u << layer;
  }
  return mask;
}

}  // namespace velk
