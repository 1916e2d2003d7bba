#include "stepper.h"

// Both methods begin a cache line of their own: a body that happens to straddle two lines costs a
// few per cent in a loop this tight, which is the linker's placement and not the guard.

namespace Bench {

[[gnu::aligned(64)]] int64_t GuardedStepper::Step(int64_t by) {
  _total += by;
  return _total;
}

[[gnu::aligned(64)]] int64_t PlainStepper::Step(int64_t by) {
  _total += by;
  return _total;
}

}  // namespace Bench
