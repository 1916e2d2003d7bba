// The five layers of non-positional sound. Positional sources of the world follow the `Sound`
// layer's mute flag and volume.
#pragma once

#include <cstdint>

#include "engine/reflect/macros.h"

enum class VELK_REFLECT EAudioLayer : int32_t {
  Music = 0,
  Ambient = 1,
  Voice = 2,
  Sound = 3,
  UI = 4,
};
