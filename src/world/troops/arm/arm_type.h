// The kinds of marching arm and the detail levels of their formations.
#pragma once

#include <cstdint>

#include "engine/reflect/macros.h"

/// Kind of a marching arm; selects the render arm's class and pool. `NONE` and `End` have no
/// render arm.
enum class VELK_REFLECT ArmType : int32_t {
  NONE = 0,
  HUMEN = 1,
  NEWCITYHUMEN = 2,
  NEWHUMEN = 3,
  ENDLESSHUMEN = 4,
  MONSTER = 5,
  Gather = 6,
  End = 7,
};

/// Detail level of a formation. At `Disable` no soldiers are drawn and the far-zoom replacement
/// model shows instead.
enum class VELK_REFLECT Format : int32_t {
  None = 0,
  Lodest = 1,
  Lod = 2,
  Normal = 3,
  Simple = 4,
  Disable = 100,
};
