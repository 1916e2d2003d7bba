/*
 * Blends two numbers with fixed weights, so Mix(4, 8) gives 7.
 */
#include "mixer.h"

namespace Bench {

double Mixer::Mix(double a, double b) { return a * 0.25 + b * 0.75; }

}  // namespace Bench
