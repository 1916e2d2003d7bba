/*
 * Builds, combines and takes apart 4x4 transforms held as sixteen floats, column by column. The
 * factories fill named fields, while element access, products and comparison walk the same storage
 * through Data(), so both views depend on the field order. Inverse, transpose and determinant copy
 * the floats to glm and back. A singular matrix inverts to zero, and ObliqueProjection and
 * TransformPlane rely on that to reach their fallbacks.
 */
#include "engine/math/matrix4x4.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include <glm/glm.hpp>

#include "engine/base/error.h"
#include "engine/math/float4.h"
#include "engine/math/plane.h"
#include "engine/math/rotation_matrix.h"

namespace velk {
namespace {

// `Data()` walks the sixteen fields as one array.
static_assert(sizeof(Matrix4x4) == 16 * sizeof(float) && std::is_standard_layout_v<Matrix4x4>);

// A straight copy is enough because glm also stores matrices by column; no transpose is needed.
glm::mat4 ToGlm(const Matrix4x4& m) {
  glm::mat4 g;
  std::memcpy(&g[0][0], m.Data(), sizeof(float) * 16);
  return g;
}

Matrix4x4 FromGlm(const glm::mat4& g) {
  Matrix4x4 m;
  std::memcpy(m.Data(), &g[0][0], sizeof(float) * 16);
  return m;
}

}  // namespace

namespace detail {

// Expects unit, mutually perpendicular axes forming a rotation. Each branch takes the root for one
// quaternion component, with s four times that component, and derives the others from sums or
// differences of off-diagonal pairs.
Quaternion QuaternionFromBasis(Vector3 x, Vector3 y, Vector3 z) {
  // Element (row, column) of the matrix [x y z].
  const float m00 = x.x, m10 = x.y, m20 = x.z;
  const float m01 = y.x, m11 = y.y, m21 = y.z;
  const float m02 = z.x, m12 = z.y, m22 = z.z;
  const float trace = m00 + m11 + m22;
  Quaternion q;
  // A positive trace means w is large enough to divide by. Otherwise the largest diagonal element
  // picks x, y or z, which keeps s away from zero. A half turn about x has diagonal 1, -1, -1 and
  // trace -1, so the x branch runs with s = 4 and x = 1.
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  // Removes the small length error left by axes that are not perfectly perpendicular.
  return Quaternion::Normalize(q);
}

}  // namespace detail

Matrix4x4::Matrix4x4(Vector4 c0, Vector4 c1, Vector4 c2, Vector4 c3) {
  SetColumn(0, c0);
  SetColumn(1, c1);
  SetColumn(2, c2);
  SetColumn(3, c3);
}

Matrix4x4 Matrix4x4::Identity() {
  Matrix4x4 m;
  m.m00 = m.m11 = m.m22 = m.m33 = 1.0f;
  return m;
}

Matrix4x4 Matrix4x4::Translate(Vector3 offset) {
  Matrix4x4 m = Identity();
  m.m03 = offset.x;
  m.m13 = offset.y;
  m.m23 = offset.z;
  return m;
}

Matrix4x4 Matrix4x4::Rotate(Quaternion rotation) {
  return TRS(Vector3::Zero(), rotation, Vector3::One());
}

Matrix4x4 Matrix4x4::Scale(Vector3 scale) {
  Matrix4x4 m;
  m.m00 = scale.x;
  m.m11 = scale.y;
  m.m22 = scale.z;
  m.m33 = 1.0f;
  return m;
}

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
  return simd::Trs(position, rotation, scale);
}

// Maps z = -zNear to -1 and z = -zFar to 1. With 1 and 3, m22 is -1 and m23 is -2, so z = -3 gives
// 3 - 2 = 1. Opposite bounds must differ, since their differences are divisors.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear,
                           float zFar) {
  Matrix4x4 m;
  m.m00 = 2.0f / (right - left);
  m.m11 = 2.0f / (top - bottom);
  m.m22 = -2.0f / (zFar - zNear);
  m.m03 = -(right + left) / (right - left);
  m.m13 = -(top + bottom) / (top - bottom);
  m.m23 = -(zFar + zNear) / (zFar - zNear);
  m.m33 = 1.0f;
  return m;
}

Matrix4x4 Matrix4x4::Perspective(float fovDegrees, float aspect, float zNear, float zFar) {
  const float cotangent = 1.0f / std::tan(fovDegrees * kDeg2Rad * 0.5f);
  Matrix4x4 m;
  m.m00 = cotangent / aspect;
  m.m11 = cotangent;
  m.m22 = (zFar + zNear) / (zNear - zFar);
  m.m23 = 2.0f * zFar * zNear / (zNear - zFar);
  // Puts -z into w, so the projective divide shrinks things with distance; m33 stays 0 for this.
  // With near 1 and far 3, m22 is -2 and m23 is -3: z = -3 gives 3 over w = 3, which is depth 1.
  m.m32 = -1.0f;
  return m;
}

Matrix4x4 Matrix4x4::Frustum(float left, float right, float bottom, float top, float zNear,
                             float zFar) {
  Matrix4x4 m;
  m.m00 = 2.0f * zNear / (right - left);
  // The off-centre terms multiply z, not w, so the shift survives the divide. With left -1, right
  // 3 and near 1, the point x = 3, z = -1 gives 1.5 - 0.5 = 1, the right border.
  m.m02 = (right + left) / (right - left);
  m.m11 = 2.0f * zNear / (top - bottom);
  m.m12 = (top + bottom) / (top - bottom);
  m.m22 = -(zFar + zNear) / (zFar - zNear);
  m.m23 = -2.0f * zFar * zNear / (zFar - zNear);
  m.m32 = -1.0f;
  return m;
}

Matrix4x4 Matrix4x4::ObliqueProjection(Vector4 clipPlane) const {
  // The corner of the view volume opposite the plane, in clip space, brought back to camera space.
  const auto sign = [](float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); };
  const Vector4 corner = Inverse() * Vector4(sign(clipPlane.x), sign(clipPlane.y), 1.0f, 1.0f);
  const float scale = Vector4::Dot(clipPlane, corner);
  // Also reached when this matrix is singular: its inverse is zero, so the corner and the dot
  // product are zero too. The projection is then returned unchanged instead of dividing by zero.
  if (scale == 0.0f) return *this;
  // Scaled so that the plane's dot product with the corner is 2. The corner has clip w = 1, so its
  // new depth is 2 - 1 = 1, on the far plane.
  const Vector4 c = clipPlane * (2.0f / scale);
  Matrix4x4 m = *this;
  // The new third row is c minus the fourth row, so clip z + w equals Dot(c, p). That is zero on
  // the clip plane, which puts it at z = -w, the near plane.
  m.m20 = c.x - m30;
  m.m21 = c.y - m31;
  m.m22 = c.z - m32;
  m.m23 = c.w - m33;
  return m;
}

Matrix4x4 Matrix4x4::LookAt(Vector3 from, Vector3 to, Vector3 up) {
  return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::One());
}

float& Matrix4x4::operator()(int row, int column) {
  CheckIndex(row, 4, "matrix row");
  CheckIndex(column, 4, "matrix column");
  // Columns are contiguous, so row 1, column 2 is index 9, the field m12.
  return Data()[column * 4 + row];
}

float Matrix4x4::operator()(int row, int column) const {
  CheckIndex(row, 4, "matrix row");
  CheckIndex(column, 4, "matrix column");
  return Data()[column * 4 + row];
}

float& Matrix4x4::operator[](int index) {
  CheckIndex(index, 16, "matrix element");
  return Data()[index];
}

float Matrix4x4::operator[](int index) const {
  CheckIndex(index, 16, "matrix element");
  return Data()[index];
}

Vector4 Matrix4x4::GetColumn(int index) const {
  CheckIndex(index, 4, "matrix column");
  const float* c = Data() + index * 4;
  return {c[0], c[1], c[2], c[3]};
}

Vector4 Matrix4x4::GetRow(int index) const {
  CheckIndex(index, 4, "matrix row");
  const float* d = Data();
  // Neighbours in a row are four floats apart, because storage runs down the columns.
  return {d[index], d[4 + index], d[8 + index], d[12 + index]};
}

void Matrix4x4::SetColumn(int index, Vector4 column) {
  CheckIndex(index, 4, "matrix column");
  float* c = Data() + index * 4;
  c[0] = column.x;
  c[1] = column.y;
  c[2] = column.z;
  c[3] = column.w;
}

void Matrix4x4::SetRow(int index, Vector4 row) {
  CheckIndex(index, 4, "matrix row");
  float* d = Data();
  d[index] = row.x;
  d[4 + index] = row.y;
  d[8 + index] = row.z;
  d[12 + index] = row.w;
}

Matrix4x4 Matrix4x4::Inverse() const {
  // Tested first because the inverse divides by the determinant. The comparison is exact, so a
  // nearly singular matrix is still inverted and can give very large values.
  if (Determinant() == 0.0f) return Zero();
  return FromGlm(glm::inverse(ToGlm(*this)));
}

Matrix4x4 Matrix4x4::Transpose() const { return FromGlm(glm::transpose(ToGlm(*this))); }

float Matrix4x4::Determinant() const { return glm::determinant(ToGlm(*this)); }

bool Matrix4x4::IsIdentity() const { return *this == Identity(); }

// Normalising the columns strips the scale before the axes become a quaternion.
Quaternion Matrix4x4::Rotation() const {
  const Vector3 x = Vector3(m00, m10, m20).Normalized();
  const Vector3 y = Vector3(m01, m11, m21).Normalized();
  const Vector3 z = Vector3(m02, m12, m22).Normalized();
  // An axis scaled to zero has no direction left to recover, so the result falls back to identity.
  if (x == Vector3::Zero() || y == Vector3::Zero() || z == Vector3::Zero()) {
    return Quaternion::Identity();
  }
  return detail::QuaternionFromBasis(x, y, z);
}

// Lengths carry no sign, so a scale of -2 reads back as 2.
Vector3 Matrix4x4::LossyScale() const {
  return {Vector3(m00, m10, m20).Magnitude(), Vector3(m01, m11, m21).Magnitude(),
          Vector3(m02, m12, m22).Magnitude()};
}

bool Matrix4x4::ValidTRS() const {
  if (m30 != 0.0f || m31 != 0.0f || m32 != 0.0f || m33 != 1.0f) return false;
  const Vector3 x(m00, m10, m20), y(m01, m11, m21), z(m02, m12, m22);
  // The tolerance follows the squared column lengths, as the dot products do, so uniform scaling
  // does not change the verdict. With unit columns it is 0.0003.
  const float tolerance = 1e-4f * (x.SqrMagnitude() + y.SqrMagnitude() + z.SqrMagnitude());
  return std::fabs(Vector3::Dot(x, y)) <= tolerance && std::fabs(Vector3::Dot(y, z)) <= tolerance &&
         std::fabs(Vector3::Dot(x, z)) <= tolerance;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  const Vector4 r = *this * Vector4(p, 1.0f);
  // With w = 0 the point has no finite image, so the undivided xyz is returned.
  if (r.w == 0.0f) return r.XYZ();
  return r.XYZ() / r.w;
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  const simd::Float4 r = simd::CarryPoint(simd::ColumnsOf(*this), simd::Splat(p.x),
                                          simd::Splat(p.y), simd::Splat(p.z));
  return {r[0], r[1], r[2]};
}

// Leaves out the fourth column, so translation has no effect. The result is not normalised and
// takes on the matrix's scale.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z,
          m20 * v.x + m21 * v.y + m22 * v.z};
}

Plane Matrix4x4::TransformPlane(const Plane& plane) const {
  // Planes transform by the inverse transpose.
  const Matrix4x4 inverse = Inverse();
  const Vector4 p(plane.normal, plane.distance);
  // Dotting with the inverse's columns applies its transpose without building it. Moving the plane
  // y = 0 up by 5 makes the inverse's last column (0, -5, 0, 1), so distance becomes -5.
  const Vector4 r(Vector4::Dot(inverse.GetColumn(0), p), Vector4::Dot(inverse.GetColumn(1), p),
                  Vector4::Dot(inverse.GetColumn(2), p), Vector4::Dot(inverse.GetColumn(3), p));
  const float length = r.XYZ().Magnitude();
  // A singular matrix arrives here with a zero inverse and gives a default plane.
  if (length <= kNormalizeEpsilon) return Plane();
  Plane result;
  result.normal = r.XYZ() / length;
  // Divided by the same length as the normal, so the plane stays in place. Doubling the scale
  // turns y = 3 into (0, 0.5, 0, -3), then normal y with distance -6.
  result.distance = r.w / length;
  return result;
}

// The product applies b first, then a. Sums go into a local matrix, so assigning the result back
// to an operand is fine.
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 r;
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k)
        sum += a.Data()[k * 4 + row] * b.Data()[column * 4 + k];
      r.Data()[column * 4 + row] = sum;
    }
  }
  return r;
}

Vector4 operator*(const Matrix4x4& m, Vector4 v) {
  return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w,
          m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
          m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w,
          m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w};
}

// Compares exactly, without tolerance: 0 equals -0, and a matrix holding a NaN is unequal even to
// itself. IsIdentity is just as strict.
bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
  for (int i = 0; i < 16; ++i) {
    if (a.Data()[i] != b.Data()[i]) return false;
  }
  return true;
}

}  // namespace velk
