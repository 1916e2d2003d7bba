// Integer points and sizes: grid cells, tile coordinates, pixel sizes. Equality is exact.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace velk {

// Does exact integer arithmetic on grid points of two and three components, and hashes them so
// that they can be keys in unordered containers. Integer points turn into float vectors
// implicitly, while the way back goes through a named rounding function, so that the loss is
// visible at the call. Equality is memberwise, and the hashes at the end of the file depend on
// that: equal points have to hash alike.
struct VELK_REFLECT Vector2Int {
  VELK_FIELD int x = 0;
  VELK_FIELD int y = 0;

  constexpr Vector2Int() = default;
  constexpr Vector2Int(int x, int y) : x(x), y(y) {}

  static constexpr Vector2Int Zero() { return {0, 0}; }
  static constexpr Vector2Int One() { return {1, 1}; }
  static constexpr Vector2Int Up() { return {0, 1}; }
  static constexpr Vector2Int Down() { return {0, -1}; }
  static constexpr Vector2Int Left() { return {-1, 0}; }
  static constexpr Vector2Int Right() { return {1, 0}; }

  // Implicit, so an integer point can go wherever a `Vector2` is taken. A float holds integers
  // exactly up to 2^24; 16777217 becomes 16777216.
  constexpr operator Vector2() const { return {float(x), float(y)}; }
  // Computed in int, so the sum has to stay below 2^31: (32767, 32767) gives 2147352578 and fits,
  // while (32768, 32768) would give 2^31 and overflow.
  constexpr int SqrMagnitude() const { return x * x + y * y; }
  float Magnitude() const;
  /// Component by index (0 or 1); throws `IndexError` otherwise.
  int& operator[](int index);
  int operator[](int index) const;

  /// Each component floored, rounded half to even, or raised (see `FloorToInt`).
  static Vector2Int FloorToInt(Vector2 v);
  static Vector2Int RoundToInt(Vector2 v);
  static Vector2Int CeilToInt(Vector2 v);
  static float Distance(Vector2Int a, Vector2Int b);
  static constexpr Vector2Int Min(Vector2Int a, Vector2Int b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
  }
  static constexpr Vector2Int Max(Vector2Int a, Vector2Int b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
  }
  static constexpr Vector2Int Scale(Vector2Int a, Vector2Int b) { return {a.x * b.x, a.y * b.y}; }

  constexpr Vector2Int operator-() const { return {-x, -y}; }
  friend constexpr Vector2Int operator+(Vector2Int a, Vector2Int b) {
    return {a.x + b.x, a.y + b.y};
  }
  friend constexpr Vector2Int operator-(Vector2Int a, Vector2Int b) {
    return {a.x - b.x, a.y - b.y};
  }
  friend constexpr Vector2Int operator*(Vector2Int a, int s) { return {a.x * s, a.y * s}; }
  friend constexpr Vector2Int operator*(int s, Vector2Int a) { return {a.x * s, a.y * s}; }
  // Multiplies component by component, the same result as `Scale`; it is not a dot product.
  friend constexpr Vector2Int operator*(Vector2Int a, Vector2Int b) {
    return {a.x * b.x, a.y * b.y};
  }
  /// Truncating division, as integer division in C++ is.
  friend constexpr Vector2Int operator/(Vector2Int a, int s) { return {a.x / s, a.y / s}; }
  constexpr Vector2Int& operator+=(Vector2Int o) { return *this = *this + o; }
  constexpr Vector2Int& operator-=(Vector2Int o) { return *this = *this - o; }
  friend constexpr bool operator==(Vector2Int a, Vector2Int b) = default;
};

// The three-component counterpart of `Vector2Int`, with the same exact equality and truncating
// division; z defaults to 0 when two components are given.
struct VELK_REFLECT Vector3Int {
  VELK_FIELD int x = 0;
  VELK_FIELD int y = 0;
  VELK_FIELD int z = 0;

  constexpr Vector3Int() = default;
  constexpr Vector3Int(int x, int y, int z = 0) : x(x), y(y), z(z) {}

  static constexpr Vector3Int Zero() { return {0, 0, 0}; }
  static constexpr Vector3Int One() { return {1, 1, 1}; }
  static constexpr Vector3Int Up() { return {0, 1, 0}; }
  static constexpr Vector3Int Down() { return {0, -1, 0}; }
  static constexpr Vector3Int Left() { return {-1, 0, 0}; }
  static constexpr Vector3Int Right() { return {1, 0, 0}; }
  static constexpr Vector3Int Forward() { return {0, 0, 1}; }
  static constexpr Vector3Int Back() { return {0, 0, -1}; }

  // Exact for components up to 2^24 in magnitude; larger ones round to the nearest float.
  constexpr operator Vector3() const { return {float(x), float(y), float(z)}; }
  // The int sum has to stay below 2^31; three components of 26754 give 2147329548, close to the
  // limit.
  constexpr int SqrMagnitude() const { return x * x + y * y + z * z; }
  float Magnitude() const;
  /// Component by index (0 to 2); throws `IndexError` otherwise.
  int& operator[](int index);
  int operator[](int index) const;

  static Vector3Int FloorToInt(Vector3 v);
  static Vector3Int RoundToInt(Vector3 v);
  static Vector3Int CeilToInt(Vector3 v);
  static float Distance(Vector3Int a, Vector3Int b);
  static constexpr Vector3Int Min(Vector3Int a, Vector3Int b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
  }
  static constexpr Vector3Int Max(Vector3Int a, Vector3Int b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
  }
  static constexpr Vector3Int Scale(Vector3Int a, Vector3Int b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
  }

  constexpr Vector3Int operator-() const { return {-x, -y, -z}; }
  friend constexpr Vector3Int operator+(Vector3Int a, Vector3Int b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
  }
  friend constexpr Vector3Int operator-(Vector3Int a, Vector3Int b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
  }
  friend constexpr Vector3Int operator*(Vector3Int a, int s) { return {a.x * s, a.y * s, a.z * s}; }
  friend constexpr Vector3Int operator*(int s, Vector3Int a) { return a * s; }
  /// Truncating division, as integer division in C++ is.
  friend constexpr Vector3Int operator/(Vector3Int a, int s) { return {a.x / s, a.y / s, a.z / s}; }
  constexpr Vector3Int& operator+=(Vector3Int o) { return *this = *this + o; }
  constexpr Vector3Int& operator-=(Vector3Int o) { return *this = *this - o; }
  friend constexpr bool operator==(Vector3Int a, Vector3Int b) = default;
};

}  // namespace velk

template <>
struct std::hash<velk::Vector2Int> {
  // Packs both components into 64 bits, x in the upper half. The step through uint32_t matters:
  // widening a negative y directly would fill the upper half with ones and wipe out x. (1, -1)
  // packs to 0x00000001FFFFFFFF, so distinct points give distinct packed values.
  size_t operator()(velk::Vector2Int v) const noexcept {
    return std::hash<uint64_t>()((uint64_t(uint32_t(v.x)) << 32) | uint32_t(v.y));
  }
};
template <>
struct std::hash<velk::Vector3Int> {
  // Three ints do not fit in 64 bits, so z is multiplied across the whole width and mixed into the
  // packed x and y. The multiplier is odd, so different z give different products. Different
  // points can still share a hash, and the container then tells them apart by equality. With z = 0
  // the product is 0 and the hash is that of (x, y).
  size_t operator()(velk::Vector3Int v) const noexcept {
    const uint64_t xy = (uint64_t(uint32_t(v.x)) << 32) | uint32_t(v.y);
    return std::hash<uint64_t>()(xy ^ (uint64_t(uint32_t(v.z)) * 0x9E3779B97F4A7C15ull));
  }
};
