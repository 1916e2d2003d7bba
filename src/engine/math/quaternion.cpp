/*
 * Builds, combines, blends and takes apart rotations held as quaternions. Most constructors end in
 * AxisRotation or a basis conversion, while blending and decoding first pass through Normalize,
 * which turns an all-zero value into the identity. Because q and -q describe the same rotation,
 * Angle and the interpolators correct for sign so that they follow the short arc. Inverse, the
 * product and vector rotation do not normalise, so their callers decide whether the input has unit
 * length.
 */
#include "engine/math/quaternion.h"

#include <algorithm>
#include <cmath>

#include "engine/base/error.h"
#include "engine/math/rotation_matrix.h"

namespace velk {
namespace {

// The axis must already have unit length, or the result will not. Half the angle goes in: 90
// degrees about y gives roughly (0, 0.707, 0, 0.707).
Quaternion AxisRotation(float radians, float ax, float ay, float az) {
  const float s = std::sin(radians * 0.5f);
  return {ax * s, ay * s, az * s, std::cos(radians * 0.5f)};
}

float WrapDegrees(double degrees) {
  double wrapped = std::fmod(degrees, 360.0);
  // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270.
  if (wrapped < 0.0) wrapped += 360.0;
  const float result = static_cast<float>(wrapped);
  // A tiny negative angle wraps to a value that rounds to 360.
  return result >= 360.0f ? 0.0f : result;
}

}  // namespace

Quaternion Quaternion::Euler(float x, float y, float z) {
  return AxisRotation(y * kDeg2Rad, 0, 1, 0) * AxisRotation(x * kDeg2Rad, 1, 0, 0) *
         AxisRotation(z * kDeg2Rad, 0, 0, 1);
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  const Vector3 unit = axis.Normalized();
  if (unit == Vector3::Zero()) return Identity();
  return AxisRotation(degrees * kDeg2Rad, unit.x, unit.y, unit.z);
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards) {
  const Vector3 z = forward.Normalized();
  if (z == Vector3::Zero()) return Identity();
  Vector3 x = Vector3::Cross(upwards, z);
  // The cross product vanishes when `upwards` is zero or parallel to `z`, so no sideways axis can
  // be derived and the turn from +z is used instead.
  if (x.SqrMagnitude() < 1e-12f) return FromToRotation(Vector3::Forward(), z);
  x.Normalize();
  // Needs no normalising: `z` and `x` are already unit length and perpendicular.
  const Vector3 y = Vector3::Cross(z, x);
  return detail::QuaternionFromBasis(x, y, z);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  const Vector3 a = from.Normalized();
  const Vector3 b = to.Normalized();
  if (a == Vector3::Zero() || b == Vector3::Zero()) return Identity();
  const float d = Vector3::Dot(a, b);
  if (d >= 1.0f - 1e-6f) return Identity();
  // For opposite directions the cross product vanishes and 1 + d is near zero, so a half turn (w =
  // 0) is built about a perpendicular axis. Crossing with right fails when `a` lies along x, hence
  // the second try with up.
  if (d <= -1.0f + 1e-6f) {
    Vector3 axis = Vector3::Cross(Vector3::Right(), a);
    if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), a);
    axis.Normalize();
    return {axis.x, axis.y, axis.z, 0.0f};
  }
  const Vector3 c = Vector3::Cross(a, b);
  // The cross product has length sin(angle) and d is cos(angle); adding 1 to w and normalising
  // yields the half-angle form without trigonometry. From +x to +y this is (0, 0, 1, 1),
  // normalised to about (0, 0, 0.707, 0.707).
  return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quaternion Quaternion::Inverse(Quaternion q) {
  const float sqr = Dot(q, q);
  if (sqr <= 0.0f) return q;
  // Dividing by the squared length also inverts non-unit input: (0, 0, 0, 2) gives w = 0.5.
  return {-q.x / sqr, -q.y / sqr, -q.z / sqr, q.w / sqr};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  const float d = std::min(std::fabs(Dot(a, b)), 1.0f);
  // Rotations closer than about 0.16 degrees report exactly 0, which RotateTowards tests for
  // before dividing.
  if (d > 1.0f - 1e-6f) return 0.0f;
  return std::acos(d) * 2.0f * kRad2Deg;
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  return SlerpUnclamped(a, b, Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  a = Normalize(a);
  b = Normalize(b);
  float d = Dot(a, b);
  if (d < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Nearly equal rotations would divide by a sine close to zero, so they are blended linearly.
  // Past this point the sine is at least about 0.03.
  if (d > 0.9995f) return LerpUnclamped(a, b, t);
  const float theta = std::acos(std::min(d, 1.0f));
  const float s = std::sin(theta);
  const float wa = std::sin((1.0f - t) * theta) / s;
  const float wb = std::sin(t * theta) / s;
  return Normalize(
      {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  return LerpUnclamped(a, b, Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
  const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
  const float u = 1.0f - t;
  const float v = t * sign;
  return Normalize({a.x * u + b.x * v, a.y * u + b.y * v, a.z * u + b.z * v, a.w * u + b.w * v});
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  // With 90 degrees to go and a limit of 30, t is 1/3. The cap at 1 stops the turn at `to`.
  return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

Quaternion Quaternion::Normalize(Quaternion q) {
  const float length = std::sqrt(Dot(q, q));
  if (length < 1e-6f) return Identity();
  return {q.x / length, q.y / length, q.z / length, q.w / length};
}

Vector3 Quaternion::EulerAngles() const {
  const Quaternion q = Normalize(*this);
  const double x = q.x, y = q.y, z = q.z, w = q.w;
  // The matrix is Ry * Rx * Rz; its elements give the three angles.
  const double r12 = 2.0 * (y * z - w * x);
  // Rounding can push the value slightly outside [-1, 1], where asin returns NaN.
  const double sinPitch = std::clamp(-r12, -1.0, 1.0);
  // asin covers only -90 to 90 degrees, so angles may read back differently from how they were
  // set: Euler(100, 0, 0) returns about (80, 180, 180), the same rotation.
  const double pitch = std::asin(sinPitch);
  double yaw = 0.0;
  double roll = 0.0;
  if (std::fabs(sinPitch) < 0.999999) {
    yaw = std::atan2(2.0 * (x * z + w * y), 1.0 - 2.0 * (x * x + y * y));
    roll = std::atan2(2.0 * (x * y + w * z), 1.0 - 2.0 * (x * x + z * z));
  } else {
    // Looking straight up or down: z and y turn about the same axis, so z is taken as 0.
    yaw = std::atan2(-2.0 * (x * z - w * y), 1.0 - 2.0 * (y * y + z * z));
  }
  constexpr double kToDegrees = 180.0 / 3.14159265358979323846;
  return {WrapDegrees(pitch * kToDegrees), WrapDegrees(yaw * kToDegrees),
          WrapDegrees(roll * kToDegrees)};
}

void Quaternion::ToAngleAxis(float& degrees, Vector3& axis) const {
  const Quaternion q = Normalize(*this);
  const float w = Clamp(q.w, -1.0f, 1.0f);
  degrees = 2.0f * std::acos(w) * kRad2Deg;
  const float s = std::sqrt(std::max(0.0f, 1.0f - w * w));
  // Without a measurable turn the axis is undefined, so right is reported; `degrees` has already
  // been set.
  if (s < 1e-6f) {
    axis = Vector3::Right();
    return;
  }
  axis = Vector3(q.x / s, q.y / s, q.z / s);
}

float& Quaternion::operator[](int index) {
  CheckIndex(index, 4, "quaternion component");
  // Indexing from `x` relies on the four floats being declared in the order x, y, z, w with
  // nothing between them.
  return (&x)[index];
}

float Quaternion::operator[](int index) const {
  CheckIndex(index, 4, "quaternion component");
  return (&x)[index];
}

Vector3 operator*(Quaternion q, Vector3 v) {
  const Vector3 u(q.x, q.y, q.z);
  // Equivalent to q * v * inverse(q) for a unit q, using two cross products.
  const Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * q.w + Vector3::Cross(u, t);
}

}  // namespace velk
