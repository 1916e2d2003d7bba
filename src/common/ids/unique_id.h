// The server's unique ids of world objects (castles, troops, marks): 64-bit numbers whose bits 30
// to 39 carry the kind of the object.
#pragma once

#include <cstdint>

/// The kind code of a unique id: its bits 30 to 39.
inline int32_t UniqueIdKind(int64_t uniqueid) {
  constexpr int kKindShift = 30;
  constexpr int64_t kKindMask = 0x3FF;
  return int32_t((uniqueid >> kKindShift) & kKindMask);
}
