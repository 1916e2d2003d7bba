// What the scripts say of one city building of a castle that takes part in the castle's fight:
// the fights hand it to the battle's city effect that plays the building's attack.
#pragma once

#include <cstdint>
#include <string>

#include "engine/reflect/macros.h"

/// One city building of a castle that takes part in the castle's fight, as the scripts describe
/// it.
struct VELK_REFLECT BuildFightData {
  /// The transform in the castle's model where the attack hangs; empty: the main building's root.
  std::string hangName;
  /// The transforms below the hang point that turn to aim; empty: none turn.
  std::string turnName;
  /// "x", "y" or "z".
  std::string turnAxis;
  /// The uid this building attacks; 0 or less: the fight's main enemy.
  int64_t targetUid = 0;
};
