// Four floats: homogeneous points, shader parameters, packed rectangles.
#pragma once

#include <cmath>

#include "engine/math/mathf.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace velk {

// Does four-component arithmetic on plain values, with w counted like the other three in lengths,
// dot products and equality. `XYZ` drops w without dividing by it, so a homogeneous point has to
// be divided through first. The compound assignments go through the free operators and the length
// goes through `SqrMagnitude`, so a change to one of those reaches its dependents.
struct VELK_REFLECT Vector4 {
  VELK_FIELD float x = 0.0f;
  VELK_FIELD float y = 0.0f;
  VELK_FIELD float z = 0.0f;
  VELK_FIELD float w = 0.0f;

  constexpr Vector4() = default;
  constexpr Vector4(float x, float y, float z = 0.0f, float w = 0.0f) : x(x), y(y), z(z), w(w) {}
  // w defaults to 0, which a 4x4 matrix treats as a direction and leaves untranslated; pass 1 for
  // a point.
  constexpr Vector4(Vector3 v, float w = 0.0f) : x(v.x), y(v.y), z(v.z), w(w) {}
  constexpr Vector4(Vector2 v) : x(v.x), y(v.y) {}

  static constexpr Vector4 Zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
  static constexpr Vector4 One() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

  /// Drops w.
  constexpr Vector3 XYZ() const { return {x, y, z}; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  constexpr float SqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  /// This vector with length 1, or zero when its length is at most 1e-5.
  Vector4 Normalized() const;
  void Normalize() { *this = Normalized(); }
  void Set(float newX, float newY, float newZ, float newW) {
    x = newX;
    y = newY;
    z = newZ;
    w = newW;
  }
  /// Component by index (0 to 3); throws `IndexError` otherwise.
  float& operator[](int index);
  float operator[](int index) const;

  static constexpr float Dot(Vector4 a, Vector4 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  static float Distance(Vector4 a, Vector4 b) { return (a - b).Magnitude(); }
  static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
  }
  // t is used as given and extrapolates outside 0 to 1: from 2 to 6, t = 1.5 gives 8.
  static constexpr Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
            a.w + (b.w - a.w) * t};
  }
  static constexpr Vector4 Scale(Vector4 a, Vector4 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
  }
  // Chosen per component, so the result may equal neither argument: (1, 5, 0, 0) and (3, 2, 0, 0)
  // give (1, 2, 0, 0).
  static constexpr Vector4 Min(Vector4 a, Vector4 b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z,
            a.w < b.w ? a.w : b.w};
  }
  static constexpr Vector4 Max(Vector4 a, Vector4 b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z,
            a.w > b.w ? a.w : b.w};
  }
  static Vector4 MoveTowards(Vector4 current, Vector4 target, float maxDistance);

  constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
  friend constexpr Vector4 operator+(Vector4 a, Vector4 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
  }
  friend constexpr Vector4 operator-(Vector4 a, Vector4 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
  }
  friend constexpr Vector4 operator*(Vector4 a, float s) {
    return {a.x * s, a.y * s, a.z * s, a.w * s};
  }
  friend constexpr Vector4 operator*(float s, Vector4 a) { return a * s; }
  friend constexpr Vector4 operator/(Vector4 a, float s) {
    return {a.x / s, a.y / s, a.z / s, a.w / s};
  }
  constexpr Vector4& operator+=(Vector4 o) { return *this = *this + o; }
  constexpr Vector4& operator-=(Vector4 o) { return *this = *this - o; }
  constexpr Vector4& operator*=(float s) { return *this = *this * s; }
  /// Equal when the squared distance is below 1e-10.
  friend constexpr bool operator==(Vector4 a, Vector4 b) {
    // Components 1 and 1.000001 differ by about 1e-6, whose square of 1e-12 passes. Such equality
    // does not chain: a may equal b and b equal c while a and c differ.
    return (a - b).SqrMagnitude() < kEqualSqrDistance;
  }
};

}  // namespace velk
