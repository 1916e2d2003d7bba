// The 32 layers of scene objects and their names. A layer decides which cameras draw an object and
// which rays hit it; the names are the engine's configuration, looked up by the game at start.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/reflect/macros.h"

namespace velk {

class VELK_REFLECT Layers {
 public:
  static constexpr int kCount = 32;
  static constexpr int kDefault = 0;

  /// The number of the layer of that name (exact, case-sensitive), or -1 when no layer has it.
  static int NameToLayer(std::string_view name);
  /// The name of a layer, or the empty string for an unnamed layer or a number outside 0..31.
  static std::string LayerToName(int layer);
  /// Names a layer (an empty name clears it). Throws `IndexError` outside 0..31.
  static void SetLayerName(int layer, std::string_view name);
  /// The mask with the bit of every named layer set; unknown names add nothing.
  VELK_NATIVE static uint32_t MaskOf(std::initializer_list<std::string_view> names);
};

}  // namespace velk
