// Two classes with the same out-of-line method: one marked, so that the build gives its method a
// patch guard, and one plain, as the baseline.
#pragma once

#include <cstdint>

#include "engine/reflect/macros.h"

namespace Bench {

class VELK_REFLECT GuardedStepper {
 public:
  int64_t Step(int64_t by);

 private:
  int64_t _total = 0;
};

class PlainStepper {
 public:
  int64_t Step(int64_t by);

 private:
  int64_t _total = 0;
};

}  // namespace Bench
