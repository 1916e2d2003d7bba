// A rotation. Euler angles are degrees applied z, then x, then y, and read back in [0, 360);
// positive x pitches down and positive y turns +z toward +x. The default value is all zero, which
// is storable and compares unequal to every rotation; use `Identity()` for "no rotation".
#pragma once

#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace velk {

struct VELK_REFLECT Quaternion {
  VELK_FIELD float x = 0.0f;
  VELK_FIELD float y = 0.0f;
  VELK_FIELD float z = 0.0f;
  VELK_FIELD float w = 0.0f;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

  static constexpr Quaternion Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

  /// The rotation by z degrees about z, then x about x, then y about y.
  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
  /// A rotation of `degrees` about `axis` (normalised here; a zero axis gives the identity).
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  /// The rotation that turns +z to `forward` with y as close to `upwards` as it can be. A zero
  /// forward gives the identity; a forward parallel to up picks another up.
  static Quaternion LookRotation(Vector3 forward, Vector3 upwards = Vector3::Up());
  /// The shortest rotation turning `from` into `to`.
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  static Quaternion Inverse(Quaternion q);
  static constexpr float Dot(Quaternion a, Quaternion b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  /// The angle in degrees between two rotations.
  static float Angle(Quaternion a, Quaternion b);
  /// Spherical interpolation along the short arc; t is clamped.
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  /// Normalised linear interpolation along the short arc; t is clamped.
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
  static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
  /// Unit length; a quaternion too short to normalise becomes the identity.
  static Quaternion Normalize(Quaternion q);

  Quaternion Normalized() const { return Normalize(*this); }
  void Normalize() { *this = Normalize(*this); }
  /// Degrees about x, y and z, each in [0, 360).
  Vector3 EulerAngles() const;
  void SetEulerAngles(Vector3 degrees) { *this = Euler(degrees); }
  /// The angle in degrees and the unit axis of this rotation.
  void ToAngleAxis(float& degrees, Vector3& axis) const;
  void SetLookRotation(Vector3 forward, Vector3 upwards = Vector3::Up()) {
    *this = LookRotation(forward, upwards);
  }
  void SetFromToRotation(Vector3 from, Vector3 to) { *this = FromToRotation(from, to); }
  void Set(float newX, float newY, float newZ, float newW) {
    x = newX;
    y = newY;
    z = newZ;
    w = newW;
  }
  /// Component by index (0 to 3); throws `IndexError` otherwise.
  float& operator[](int index);
  float operator[](int index) const;

  /// `a * b` rotates by b first, then by a.
  friend constexpr Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  /// Rotates a vector.
  friend Vector3 operator*(Quaternion q, Vector3 v);
  /// Equal when they describe the same rotation to within about 0.1 degrees of arc on the same
  /// hemisphere (dot product above 1 - 1e-6).
  friend constexpr bool operator==(Quaternion a, Quaternion b) { return Dot(a, b) > 1.0f - 1e-6f; }
};

}  // namespace velk
