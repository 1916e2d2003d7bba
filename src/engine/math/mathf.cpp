/*
 * Implements the scalar helpers that need more than a one-line formula. The angle functions build
 * on one another: Repeat wraps a value, DeltaAngle turns that into a short signed turn, and the
 * angle versions of moving, blending and damping use that turn in place of the plain difference.
 * Nothing is kept between calls; SmoothDamp's velocity belongs to the caller.
 */
#include "engine/math/mathf.h"

#include <algorithm>
#include <cmath>

#include "engine/math/color.h"

namespace velk {

// The tolerance grows with the inputs: about 1 at a million. The tiny floor is needed because the
// test is strict, and two zeros would otherwise compare unequal.
bool Approximately(float a, float b) {
  return std::fabs(b - a) <
         std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), kFloatEpsilon * 8.0f);
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
  const float delta = DeltaAngle(current, target);
  // Returns target itself once in reach, not current + delta, which may differ from it by a full
  // turn.
  if (-maxDelta < delta && delta < maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

float Repeat(float t, float length) {
  if (length == 0.0f) return 0.0f;
  // floor rounds down, so negatives wrap upward: -1 over 3 gives 2. The clamp absorbs rounding
  // error.
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  // Folds the second half of a double-length cycle back: 7 over 5 gives 5 - 2 = 3.
  return length - std::fabs(t - length);
}

float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  // From 10 to 350 the wrapped difference is 340, which becomes -20. Exactly 180 stays positive.
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
  // A zero, negative or NaN step leaves both the value and velocity as they were.
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // A rational approximation of exp(-x), the decay of the spring over this step.
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * e;
  float output = target + (change + temp) * e;
  // Never step past the target.
  if ((target - current > 0.0f) == (output > target)) {
    output = target;
    // Clearing the velocity lets the next call start at rest on the target.
    velocity = 0.0f;
  }
  return output;
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float deltaTime) {
  // Moves target to within half a turn of current, so the result may leave 0 to 360: from 350
  // toward 10 it approaches 370.
  target = current + DeltaAngle(current, target);
  return SmoothDamp(current, target, velocity, smoothTime, deltaTime);
}

int NextPowerOfTwo(int value) {
  if (value <= 1) return 1;
  // Subtracting one first keeps exact powers unchanged. The shifts then copy the top bit into all
  // lower ones: 100 becomes 99, then 127, and the result is 128.
  unsigned v = unsigned(value) - 1;
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return int(v + 1);
}

int ClosestPowerOfTwo(int value) {
  if (value <= 1) return 1;
  const int next = NextPowerOfTwo(value);
  const int previous = next >> 1;
  // A tie goes up: 6 is two away from both 4 and 8 and gives 8, while 5 gives 4.
  return value - previous < next - value ? previous : next;
}

float Mathf::GammaToLinearSpace(float value) { return GammaToLinear(value); }
float Mathf::LinearToGammaSpace(float value) { return LinearToGamma(value); }

}  // namespace velk
