// Seedable pseudo-random numbers (xorshift128). The game shares one generator, reached through the
// static `Random` (which scripts re-seed for reproducible runs); systems that need a stream of
// their own make a `RandomStream`.
#pragma once

#include <cstdint>

#include "engine/reflect/macros.h"

namespace velk {

struct Vector2;
struct Vector3;
struct Quaternion;

class VELK_REFLECT RandomStream {
 public:
  explicit RandomStream(uint32_t seed = 0) { InitState(seed); }

  /// Restarts the sequence; the same seed gives the same numbers on every platform.
  void InitState(uint32_t seed);

  /// The next raw 32-bit number.
  uint32_t NextUInt();
  /// An integer in [min, max): the upper bound is excluded, an empty range gives `min`, and a
  /// reversed range gives a number in (max, min].
  int Range(int min, int max);
  /// A float in [min, max], both ends included; the bounds may be given in either order.
  float Range(float min, float max);
  /// A float in [0, 1], both ends included.
  float Value();
  /// A double in [0, 1), excluding 1.
  double NextDouble();
  /// A point inside (or on) the unit sphere, on its surface, inside the unit circle.
  Vector3 InsideUnitSphere();
  Vector3 OnUnitSphere();
  Vector2 InsideUnitCircle();
  /// A uniformly distributed rotation.
  Quaternion Rotation();

 private:
  uint32_t _x = 0;
  uint32_t _y = 0;
  uint32_t _z = 0;
  uint32_t _w = 0;
};

/// The shared generator, seeded from the clock at first use. Main thread.
class VELK_REFLECT Random {
 public:
  VELK_NATIVE static RandomStream& Shared();

  static void InitState(uint32_t seed) { Shared().InitState(seed); }
  static int Range(int min, int max) { return Shared().Range(min, max); }
  static float Range(float min, float max) { return Shared().Range(min, max); }
  static float Value() { return Shared().Value(); }
  static double NextDouble() { return Shared().NextDouble(); }
  static Vector3 InsideUnitSphere();
  static Vector3 OnUnitSphere();
  static Vector2 InsideUnitCircle();
  static Quaternion Rotation();
};

}  // namespace velk
