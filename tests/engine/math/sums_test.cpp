// The matrix sums that every moving object goes through are worked out several lanes at a time;
// their values must stay those of the plain formulas, to the bit, signed zeros included: cached
// world matrices and crowds' matrices are compared with fresh ones byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/math/float4.h"
#include "engine/math/matrix4x4.h"

namespace velk {
namespace {

// Comparing bytes tells -0 from +0, which == would treat as equal. The count is in floats, not
// bytes.
bool SameBits(const float* a, const float* b, size_t count) {
  return std::memcmp(a, b, sizeof(float) * count) == 0;
}

// The reference for TRS, one scalar expression per element. Float products and sums round at each
// step, so regrouping a formula, for instance multiplying by the scale before the 2, can change
// the last bit. Elements m30, m31 and m32 are left as a default matrix holds them, and they take
// part in the comparison too.
Matrix4x4 PlainTRS(Vector3 p, Quaternion q, Vector3 s) {
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  Matrix4x4 m;
  m.m00 = (1.0f - 2.0f * (yy + zz)) * s.x;
  m.m10 = 2.0f * (xy + wz) * s.x;
  m.m20 = 2.0f * (xz - wy) * s.x;
  m.m01 = 2.0f * (xy - wz) * s.y;
  m.m11 = (1.0f - 2.0f * (xx + zz)) * s.y;
  m.m21 = 2.0f * (yz + wx) * s.y;
  m.m02 = 2.0f * (xz + wy) * s.z;
  m.m12 = 2.0f * (yz - wx) * s.z;
  m.m22 = (1.0f - 2.0f * (xx + yy)) * s.z;
  m.m03 = p.x;
  m.m13 = p.y;
  m.m23 = p.z;
  m.m33 = 1.0f;
  return m;
}

// The reference for composing affine matrices stored column by column. The bottom row is taken as
// 0, 0, 0, 1 and is never read from either input.
Matrix4x4 PlainCompose(const Matrix4x4& parent, const Matrix4x4& local) {
  const float* a = parent.Data();
  const float* b = local.Data();
  Matrix4x4 r;
  for (int column = 0; column < 4; ++column) {
    const float* c = b + column * 4;
    for (int row = 0; row < 3; ++row) {
      float sum = a[row] * c[0] + a[4 + row] * c[1] + a[8 + row] * c[2];
      // Only the translation column adds the parent's translation. The other columns skip the term
      // instead of adding a zero, because -0 + +0 is +0 and the sign bit would be lost.
      if (column == 3) sum += a[12 + row];
      r.Data()[column * 4 + row] = sum;
    }
  }
  r.m33 = 1.0f;
  return r;
}

/// Values that tell lanes and signs apart: signed zeros, ones, small and large magnitudes.
class Values {
 public:
  float Next() {
    static constexpr float kSpecial[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1e-30f, -3e7f};
    // Three draws in ten come from the table. The range of _special must match the table's seven
    // entries.
    if (_pick(_random) < 3) return kSpecial[_special(_random)];
    return _any(_random);
  }
  // Braced initialisers are evaluated from left to right, so the draws fill x, y and z in a fixed
  // order.
  Vector3 NextVector() { return {Next(), Next(), Next()}; }
  // The result is not normalised: the sums are compared as plain arithmetic, so any four numbers
  // will do.
  Quaternion NextRotation() { return {Next(), Next(), Next(), Next()}; }

 private:
  std::mt19937 _random{20261231};
  std::uniform_int_distribution<int> _pick{0, 9};
  std::uniform_int_distribution<size_t> _special{0, 6};
  std::uniform_real_distribution<float> _any{-100.0f, 100.0f};
};

TEST(Sums, TrsComposeAndPointsAreThePlainFormulasToTheBit) {
  Values values;
  for (int i = 0; i < 20000; ++i) {
    const Vector3 position = values.NextVector();
    const Quaternion rotation = values.NextRotation();
    const Vector3 scale = values.NextVector();
    const Matrix4x4 trs = Matrix4x4::TRS(position, rotation, scale);
    const Matrix4x4 plain = PlainTRS(position, rotation, scale);
    ASSERT_TRUE(SameBits(trs.Data(), plain.Data(), 16)) << "TRS at " << i;

    const Matrix4x4 other =
        Matrix4x4::TRS(values.NextVector(), values.NextRotation(), values.NextVector());
    const Matrix4x4 composed = simd::ComposeWorld(other, trs);
    const Matrix4x4 plainComposed = PlainCompose(other, trs);
    ASSERT_TRUE(SameBits(composed.Data(), plainComposed.Data(), 16)) << "compose at " << i;

    const Vector3 point = values.NextVector();
    const Vector3 carried = trs.MultiplyPoint3x4(point);
    const Vector3 plainCarried{trs.m00 * point.x + trs.m01 * point.y + trs.m02 * point.z + trs.m03,
                               trs.m10 * point.x + trs.m11 * point.y + trs.m12 * point.z + trs.m13,
                               trs.m20 * point.x + trs.m21 * point.y + trs.m22 * point.z + trs.m23};
    // Reads three floats from the address of x, which relies on x, y and z lying next to each
    // other.
    ASSERT_TRUE(SameBits(&carried.x, &plainCarried.x, 3)) << "point at " << i;
  }
}

}  // namespace
}  // namespace velk
