#include "stepper.h"

namespace Bench {

int64_t GuardedStepper::Step(int64_t by) {
  _total += by;
  return _total;
}

int64_t PlainStepper::Step(int64_t by) {
  _total += by;
  return _total;
}

}  // namespace Bench
