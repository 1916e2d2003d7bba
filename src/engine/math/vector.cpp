// The out-of-line members of the vector types.
#include <cmath>

#include "engine/base/convert.h"
#include "engine/base/error.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"
#include "engine/math/vector_int.h"

namespace velk {
namespace {

// Shared by the vector types' Normalized members. Callers detect a missing direction by comparing
// the result with zero; a NaN length also fails the test and gives zero.
template <class V>
V NormalizedOrZero(const V& v) {
  const float length = v.Magnitude();
  if (length > kNormalizeEpsilon) return v / length;
  return V();
}

// Steps in a straight line without passing the target. From the origin toward (3, 4) with a limit
// of 2, the unit direction (0.6, 0.8) gives (1.2, 1.6). A negative distance moves away from the
// target.
template <class V>
V MoveTowardsImpl(V current, V target, float maxDistance) {
  const V delta = target - current;
  const float sqrDistance = delta.SqrMagnitude();
  // Equal points return before the division below. The sign test is needed because squaring would
  // make a limit of -5 look like a reach of 5.
  if (sqrDistance == 0.0f || (maxDistance >= 0.0f && sqrDistance <= maxDistance * maxDistance)) {
    return target;
  }
  return current + delta / std::sqrt(sqrDistance) * maxDistance;
}

// Advances a critically damped spring by one step. The caller keeps `velocity` between calls, as
// it carries the motion from one step to the next.
template <class V>
V SmoothDampImpl(V current, V target, V& velocity, float smoothTime, float deltaTime) {
  // Written as a negation so that NaN is caught along with zero and negative steps; `velocity` is
  // left untouched.
  if (!(deltaTime > 0.0f)) return current;
  // A floor on the smoothing time keeps the next division finite.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // Approximates exp(-x) and stays between 0 and 1 for large steps. With a smooth time of 1 and a
  // step of 0.5, x is 1 and e is about 0.368.
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const V change = current - target;
  // Must use the old velocity, before the next line overwrites it. Starting at rest at 0 with
  // target 10, smooth time 1 and step 0.5, `change` and `temp` are both -10, so the output is
  // about 2.63 and the velocity about 7.37.
  const V temp = (velocity + change * omega) * deltaTime;
  velocity = (velocity - temp * omega) * e;
  V output = target + (change + temp) * e;
  // A positive dot product means the output landed beyond the target. It is pinned there and the
  // velocity cleared, so the next step does not carry on past it.
  if (V::Dot(target - current, output - target) > 0.0f) {
    output = target;
    velocity = V();
  }
  return output;
}

// Treats the fields as an array starting at `first`, so a vector type must declare its N
// components consecutively and in index order. The index is checked before any access.
template <class T, int N>
T& Component(T* first, int index) {
  CheckIndex(index, N, "vector component");
  return first[index];
}

}  // namespace

Vector2::Vector2(const Vector3& v) : x(v.x), y(v.y) {}
Vector2 Vector2::Normalized() const { return NormalizedOrZero(*this); }
float& Vector2::operator[](int index) { return Component<float, 2>(&x, index); }
float Vector2::operator[](int index) const {
  // The cast only lets the const overload share the helper; the component is read and returned by
  // value.
  return Component<float, 2>(const_cast<float*>(&x), index);
}

Vector2 Vector2::Reflect(Vector2 direction, Vector2 normal) {
  // Expects a unit normal. Direction (1, -1) against normal (0, 1) has dot product -1 and reflects
  // to (1, 1).
  return direction - normal * (2.0f * Dot(normal, direction));
}

float Vector2::Angle(Vector2 from, Vector2 to) {
  const float denominator = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
  if (denominator < 1e-15f) return 0.0f;
  // The clamp absorbs rounding for parallel vectors, where a ratio just above 1 would make acos
  // return NaN.
  return std::acos(Clamp(Dot(from, to) / denominator, -1.0f, 1.0f)) * kRad2Deg;
}

float Vector2::SignedAngle(Vector2 from, Vector2 to) {
  // The sign comes from the z component of the cross product: +x to +y gives 90, +y to +x gives
  // -90. Exactly opposite vectors count as positive.
  const float sign = from.x * to.y - from.y * to.x >= 0.0f ? 1.0f : -1.0f;
  return Angle(from, to) * sign;
}

Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
  const float sqr = v.SqrMagnitude();
  // Reached only when the vector is too long, so a zero vector is never divided. (3, 4) limited to
  // 2.5 becomes (1.5, 2).
  if (sqr > maxLength * maxLength) return v / std::sqrt(sqr) * maxLength;
  return v;
}

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistance) {
  return MoveTowardsImpl(current, target, maxDistance);
}

Vector2 Vector2::SmoothDamp(Vector2 current, Vector2 target, Vector2& velocity, float smoothTime,
                            float deltaTime) {
  return SmoothDampImpl(current, target, velocity, smoothTime, deltaTime);
}

Vector3 Vector3::Normalized() const { return NormalizedOrZero(*this); }
float& Vector3::operator[](int index) { return Component<float, 3>(&x, index); }
float Vector3::operator[](int index) const {
  return Component<float, 3>(const_cast<float*>(&x), index);
}

Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
  const float sqr = onNormal.SqrMagnitude();
  if (sqr < kFloatEpsilon) return Zero();
  // Dividing by the squared length means `onNormal` need not be a unit vector: (3, 4, 0) onto (2,
  // 0, 0) scales by 6 / 4 and gives (3, 0, 0).
  return onNormal * (Dot(v, onNormal) / sqr);
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
  // With a normal too short to project on, Project returns zero and `v` comes back unchanged.
  return v - Project(v, planeNormal);
}

Vector3 Vector3::Reflect(Vector3 direction, Vector3 normal) {
  return direction - normal * (2.0f * Dot(normal, direction));
}

float Vector3::Angle(Vector3 from, Vector3 to) {
  const float denominator = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
  if (denominator < 1e-15f) return 0.0f;
  return std::acos(Clamp(Dot(from, to) / denominator, -1.0f, 1.0f)) * kRad2Deg;
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
  const float angle = Angle(from, to);
  // The axis only selects the sign; its length does not matter and the angle is not measured
  // around it. A cross product perpendicular to the axis counts as positive.
  return Dot(axis, Cross(from, to)) < 0.0f ? -angle : angle;
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
  const float sqr = v.SqrMagnitude();
  if (sqr > maxLength * maxLength) return v / std::sqrt(sqr) * maxLength;
  return v;
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistance) {
  return MoveTowardsImpl(current, target, maxDistance);
}

namespace {

// Turns unit vector `from` toward unit vector `to` by `radians` on their great circle.
Vector3 TurnToward(Vector3 from, Vector3 to, float radians) {
  Vector3 axis = Vector3::Cross(from, to);
  // For unit vectors the cross product's length is the sine of the angle, so a tiny one means they
  // are parallel or opposite; the dot product tells which.
  if (axis.SqrMagnitude() < 1e-12f) {
    if (Vector3::Dot(from, to) > 0.0f) return from;
    // Opposite: any perpendicular will do.
    axis = Vector3::Cross(from, std::fabs(from.x) < 0.9f ? Vector3::Right() : Vector3::Up());
  }
  axis.Normalize();
  // `ortho` is a unit vector perpendicular to `from`, on the side of `to`, so the cosine and sine
  // mix below keeps unit length. Nothing here stops at `to`; callers limit the angle.
  const Vector3 ortho = Vector3::Cross(axis, from);
  return from * std::cos(radians) + ortho * std::sin(radians);
}

}  // namespace

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxRadians,
                               float maxMagnitude) {
  const float currentLength = current.Magnitude();
  const float targetLength = target.Magnitude();
  // A vector this short has no usable direction to turn, so the change is made in a straight line.
  if (currentLength <= kNormalizeEpsilon || targetLength <= kNormalizeEpsilon) {
    return MoveTowards(current, target, maxMagnitude);
  }
  const Vector3 from = current / currentLength;
  const Vector3 to = target / targetLength;
  const float angle = std::acos(Clamp(Dot(from, to), -1.0f, 1.0f));
  // Length changes separately from direction. The velk:: prefix is needed because the member
  // MoveTowards hides the scalar function.
  const float length = velk::MoveTowards(currentLength, targetLength, maxMagnitude);
  // Returning along `to` once it is within reach prevents overshooting.
  if (angle <= maxRadians) return to * length;
  return TurnToward(from, to, maxRadians) * length;
}

Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

Vector3 Vector3::SlerpUnclamped(Vector3 a, Vector3 b, float t) {
  const float lengthA = a.Magnitude();
  const float lengthB = b.Magnitude();
  if (lengthA <= kNormalizeEpsilon || lengthB <= kNormalizeEpsilon) {
    return LerpUnclamped(a, b, t);
  }
  const Vector3 from = a / lengthA;
  const Vector3 to = b / lengthB;
  const float angle = std::acos(Clamp(Dot(from, to), -1.0f, 1.0f));
  const float length = velk::LerpUnclamped(lengthA, lengthB, t);
  // Direction and length are blended independently: halfway from (2, 0, 0) to (0, 4, 0) is a 45
  // degree turn at length 3, about (2.12, 2.12, 0).
  return TurnToward(from, to, angle * t) * length;
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                            float deltaTime) {
  return SmoothDampImpl(current, target, velocity, smoothTime, deltaTime);
}

void Vector3::OrthoNormalize(Vector3& normal, Vector3& tangent) {
  // The normal has to be settled first, because the tangent is then projected onto its plane.
  normal.Normalize();
  if (normal == Zero()) normal = Forward();
  tangent = ProjectOnPlane(tangent, normal).Normalized();
  if (tangent == Zero()) {
    // The tangent was zero or parallel to the normal, so any perpendicular is chosen. Right
    // replaces up when the normal is nearly vertical, as crossing it with up would almost vanish.
    tangent = Cross(normal, std::fabs(normal.y) < 0.9f ? Up() : Right()).Normalized();
  }
}

Vector4 Vector4::Normalized() const { return NormalizedOrZero(*this); }
float& Vector4::operator[](int index) { return Component<float, 4>(&x, index); }
float Vector4::operator[](int index) const {
  return Component<float, 4>(const_cast<float*>(&x), index);
}
Vector4 Vector4::MoveTowards(Vector4 current, Vector4 target, float maxDistance) {
  return MoveTowardsImpl(current, target, maxDistance);
}

// Converting to float before multiplying avoids integer overflow: 50000 squared does not fit in a
// 32-bit int.
float Vector2Int::Magnitude() const { return std::sqrt(float(x) * x + float(y) * y); }
int& Vector2Int::operator[](int index) { return Component<int, 2>(&x, index); }
int Vector2Int::operator[](int index) const {
  return Component<int, 2>(const_cast<int*>(&x), index);
}
Vector2Int Vector2Int::FloorToInt(Vector2 v) {
  // The velk:: prefix selects the scalar function; unqualified, the name would find this member.
  return {velk::FloorToInt(v.x), velk::FloorToInt(v.y)};
}
Vector2Int Vector2Int::RoundToInt(Vector2 v) {
  return {velk::RoundToInt(v.x), velk::RoundToInt(v.y)};
}
Vector2Int Vector2Int::CeilToInt(Vector2 v) { return {velk::CeilToInt(v.x), velk::CeilToInt(v.y)}; }
float Vector2Int::Distance(Vector2Int a, Vector2Int b) { return (a - b).Magnitude(); }

float Vector3Int::Magnitude() const {
  return std::sqrt(float(x) * x + float(y) * y + float(z) * z);
}
int& Vector3Int::operator[](int index) { return Component<int, 3>(&x, index); }
int Vector3Int::operator[](int index) const {
  return Component<int, 3>(const_cast<int*>(&x), index);
}
Vector3Int Vector3Int::FloorToInt(Vector3 v) {
  return {velk::FloorToInt(v.x), velk::FloorToInt(v.y), velk::FloorToInt(v.z)};
}
Vector3Int Vector3Int::RoundToInt(Vector3 v) {
  return {velk::RoundToInt(v.x), velk::RoundToInt(v.y), velk::RoundToInt(v.z)};
}
Vector3Int Vector3Int::CeilToInt(Vector3 v) {
  return {velk::CeilToInt(v.x), velk::CeilToInt(v.y), velk::CeilToInt(v.z)};
}
float Vector3Int::Distance(Vector3Int a, Vector3Int b) { return (a - b).Magnitude(); }

}  // namespace velk
