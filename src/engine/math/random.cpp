/*
 * Generates repeatable pseudo-random numbers, points and rotations from four 32-bit words of
 * state. Every result is derived from NextUInt, so adding or removing a draw shifts everything
 * that follows in that stream. The point samplers retry until a candidate fits and therefore use a
 * varying number of draws. Random forwards to one shared stream, created on first use.
 */
#include "engine/math/random.h"

#include <chrono>
#include <cmath>

#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace velk {

RandomStream& Random::Shared() {
  // Allocated once and not deleted here, so it stays usable while other static objects are being
  // destroyed.
  static RandomStream* shared = new RandomStream(
      uint32_t(std::chrono::high_resolution_clock::now().time_since_epoch().count() & 0xFFFFFFFFu));
  return *shared;
}

void RandomStream::InitState(uint32_t seed) {
  // Spread the seed over the four words the way the classic Mersenne initialisation does, so that
  // nearby seeds give unrelated streams.
  _x = seed;
  // The added 1 keeps the state from being all zero, even for seed 0; an all-zero state would
  // produce zeros forever.
  _y = 1812433253u * _x + 1u;
  _z = 1812433253u * _y + 1u;
  _w = 1812433253u * _z + 1u;
}

uint32_t RandomStream::NextUInt() {
  const uint32_t t = _x ^ (_x << 11);
  _x = _y;
  _y = _z;
  _z = _w;
  _w = _w ^ (_w >> 19) ^ t ^ (t >> 8);
  return _w;
}

int RandomStream::Range(int min, int max) {
  // Widened to 64 bits because the difference of two ints can overflow an int.
  const int64_t span = int64_t(max) - int64_t(min);
  // An empty range returns without consuming a draw.
  if (span == 0) return min;
  const uint64_t r = NextUInt();
  if (span > 0) return int(int64_t(min) + int64_t(r % uint64_t(span)));
  // Range(5, 2) has span -3, so 0 to 2 is subtracted from 5, giving 5, 4 or 3.
  return int(int64_t(min) - int64_t(r % uint64_t(-span)));
}

float RandomStream::Range(float min, float max) { return min + (max - min) * Value(); }

// The divisor equals the largest 23-bit mask value, which makes exactly 1 reachable.
float RandomStream::Value() { return float(NextUInt() & 0x7FFFFFu) / 8388607.0f; }

double RandomStream::NextDouble() {
  // One draw fills the upper 32 bits and the other the lower 21, together the 53 bits a double
  // holds exactly.
  const uint64_t bits = (uint64_t(NextUInt()) << 21) ^ uint64_t(NextUInt() >> 11);
  return double(bits & ((uint64_t(1) << 53) - 1)) / double(uint64_t(1) << 53);
}

Vector3 RandomStream::InsideUnitSphere() {
  // Rejection keeps the distribution uniform in volume.
  for (;;) {
    const Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (p.SqrMagnitude() <= 1.0f) return p;
  }
}

Vector3 RandomStream::OnUnitSphere() {
  for (;;) {
    const Vector3 p = InsideUnitSphere();
    const float sqr = p.SqrMagnitude();
    // Points within about 0.001 of the centre are redrawn, since dividing by such a small length
    // would give a poor direction.
    if (sqr > 1e-6f) return p / std::sqrt(sqr);
  }
}

Vector2 RandomStream::InsideUnitCircle() {
  for (;;) {
    const Vector2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (p.SqrMagnitude() <= 1.0f) return p;
  }
}

Quaternion RandomStream::Rotation() {
  // Shoemake's method: uniform over the rotation group.
  const float u1 = float(NextDouble());
  const float u2 = float(NextDouble()) * 2.0f * kPi;
  const float u3 = float(NextDouble()) * 2.0f * kPi;
  const float a = std::sqrt(1.0f - u1);
  const float b = std::sqrt(u1);
  // The squares of `a` and `b` add up to 1, so the result has unit length without normalising.
  return Quaternion(a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3));
}

Vector3 Random::InsideUnitSphere() { return Shared().InsideUnitSphere(); }
Vector3 Random::OnUnitSphere() { return Shared().OnUnitSphere(); }
Vector2 Random::InsideUnitCircle() { return Shared().InsideUnitCircle(); }
Quaternion Random::Rotation() { return Shared().Rotation(); }

}  // namespace velk
