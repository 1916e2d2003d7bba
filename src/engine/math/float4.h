// Four floats worked on at once, through the compiler's vector extensions (so the same code serves
// every CPU the game ships on), for the few sums that run for every moving object each frame:
// matrix products, points and boxes through matrices, plane tests. Each lane does the scalar
// code's operations in the scalar code's order, so results are the scalar code's to the bit.
// Included by the few files that need it, not by the maths headers.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/math/matrix4x4.h"

namespace velk::simd {

using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));

inline Float4 Load(const float* at) {
  Float4 v;
  std::memcpy(&v, at, sizeof(v));
  return v;
}
inline void Store(float* at, Float4 v) { std::memcpy(at, &v, sizeof(v)); }
inline Float4 Splat(float f) { return Float4{f, f, f, f}; }
/// Clears the sign bits, as `std::abs` does.
inline Float4 Abs(Float4 v) {
  return std::bit_cast<Float4>(std::bit_cast<Int4>(v) &
                               Int4{0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff});
}
/// Lanes x, y and z of `v`, and a last lane of +0 (or, with `w` one, of 1): a column of an affine
/// matrix. Through the bits, which costs one operation where a shuffle costs several.
inline Float4 ColumnOf(Float4 v, bool w = false) {
  const Int4 xyz{-1, -1, -1, 0};
  const Int4 bits = std::bit_cast<Int4>(v) & xyz;
  return std::bit_cast<Float4>(w ? bits | Int4{0, 0, 0, 0x3f800000} : bits);
}
/// The larger of each lane (the second when either is not a number).
inline Float4 Max(Float4 a, Float4 b) { return a > b ? a : b; }
/// True when any lane of a comparison's result is set.
inline bool Any(Int4 mask) { return ((mask[0] | mask[1]) | (mask[2] | mask[3])) != 0; }
/// True when every lane of a comparison's result is set.
inline bool All(Int4 mask) { return ((mask[0] & mask[1]) & (mask[2] & mask[3])) != 0; }
/// Lane `i` of `v` in every lane.
template <int i>
inline Float4 Broadcast(Float4 v) {
  return __builtin_shufflevector(v, v, i, i, i, i);
}

/// The matrix's four columns.
struct Columns {
  Float4 c0, c1, c2, c3;
};
inline Columns ColumnsOf(const Matrix4x4& m) {
  const float* d = m.Data();
  return {Load(d), Load(d + 4), Load(d + 8), Load(d + 12)};
}

/// The bottom row is exactly (0, 0, 0, 1).
inline bool IsAffine(const Columns& m) {
  const Int4 row = (m.c0 == Float4{}) & (m.c1 == Float4{}) & (m.c2 == Float4{}) &
                   (m.c3 == Float4{0.0f, 0.0f, 0.0f, 1.0f});
  return row[3] != 0;
}

/// `m * (x, y, z, 1)` in all four rows, summed as `Matrix4x4::MultiplyPoint3x4` sums each.
inline Float4 CarryPoint(const Columns& m, Float4 x, Float4 y, Float4 z) {
  return ((m.c0 * x + m.c1 * y) + m.c2 * z) + m.c3;
}

inline Matrix4x4 ToMatrix(const Columns& m) {
  Matrix4x4 r;
  float* out = r.Data();
  Store(out, m.c0);
  Store(out + 4, m.c1);
  Store(out + 8, m.c2);
  Store(out + 12, m.c3);
  return r;
}

/// The matrix of a translation, a rotation and a scale, summed as `Matrix4x4::TRS` sums it
/// (which is this): column by column, each row is 2 (p + q) times the axis's scale, or
/// 1 - 2 (p + q) on the diagonal, with p and q the products of the rotation's components that it
/// takes (a difference is the sum with a negated product, the same value; x z and z x are one).
inline Columns TrsColumns(const Vector3& position, const Quaternion& rotation,
                          const Vector3& scale) {
  const Float4 v{rotation.x, rotation.y, rotation.z, rotation.w};
  // The products the sums take: (xx, yy, zz), (xy, yz, zx) and (wx, wy, wz).
  const Float4 squares = v * v;
  const Float4 mixed = v * __builtin_shufflevector(v, v, 1, 2, 0, 3);
  const Float4 turns = Broadcast<3>(v) * v;
  // The negated products, through their sign bits.
  const auto negate = [](Float4 f, Int4 lanes) {
    return std::bit_cast<Float4>(std::bit_cast<Int4>(f) ^ lanes);
  };
  constexpr int32_t kSign = INT32_MIN;
  const Float4 p0 = __builtin_shufflevector(squares, mixed, 1, 4, 6, 3);
  const Float4 q0 =
      negate(__builtin_shufflevector(squares, turns, 2, 6, 5, 3), Int4{0, 0, kSign, 0});
  const Float4 p1 = __builtin_shufflevector(mixed, squares, 0, 4, 1, 3);
  const Float4 q1 =
      negate(__builtin_shufflevector(turns, squares, 2, 6, 0, 3), Int4{kSign, 0, 0, 0});
  const Float4 p2 = __builtin_shufflevector(mixed, squares, 2, 1, 4, 3);
  const Float4 q2 =
      negate(__builtin_shufflevector(turns, squares, 1, 0, 5, 3), Int4{0, kSign, 0, 0});
  const Float4 two = Splat(2.0f);
  const Float4 one = Splat(1.0f);
  const Float4 t0 = two * (p0 + q0);
  const Float4 t1 = two * (p1 + q1);
  const Float4 t2 = two * (p2 + q2);
  // The rows of each column; `ColumnOf` puts the bottom row's 0 under them.
  const Float4 c0 = __builtin_shufflevector(t0, one - t0, 4, 1, 2, 3) * Splat(scale.x);
  const Float4 c1 = __builtin_shufflevector(t1, one - t1, 0, 5, 2, 3) * Splat(scale.y);
  const Float4 c2 = __builtin_shufflevector(t2, one - t2, 0, 1, 6, 3) * Splat(scale.z);
  return {ColumnOf(c0), ColumnOf(c1), ColumnOf(c2),
          Float4{position.x, position.y, position.z, 1.0f}};
}
inline Matrix4x4 Trs(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
  return ToMatrix(TrsColumns(position, rotation, scale));
}

/// The elements of a matrix that `ComposeColumns` takes from its right-hand side, each in every
/// lane: `lanes[j][k]` is row k of column j. A matrix that many others are composed with is
/// spread once rather than at every product.
struct SpreadColumns {
  Float4 lanes[4][3];
};
inline SpreadColumns SpreadOf(const Columns& b) {
  auto spread = [](Float4 c, Float4(&out)[3]) {
    out[0] = Broadcast<0>(c);
    out[1] = Broadcast<1>(c);
    out[2] = Broadcast<2>(c);
  };
  SpreadColumns s;
  spread(b.c0, s.lanes[0]);
  spread(b.c1, s.lanes[1]);
  spread(b.c2, s.lanes[2]);
  spread(b.c3, s.lanes[3]);
  return s;
}

/// `parent * local` for two affine matrices (bottom rows exactly (0, 0, 0, 1)), summed element
/// by element in the full product's order with the bottom row's terms, exact zeros and a one, left
/// out: the full product's value up to the sign of a zero. Every transform's world matrix is one
/// of these (or the identity, or a `Trs`), so they are all affine, and so is every crowd member's.
inline Columns ComposeColumns(const Columns& a, const SpreadColumns& b) {
  auto column = [&](const Float4(&e)[3]) {
    return ColumnOf((a.c0 * e[0] + a.c1 * e[1]) + a.c2 * e[2]);
  };
  const Float4 position = CarryPoint(a, b.lanes[3][0], b.lanes[3][1], b.lanes[3][2]);
  return {column(b.lanes[0]), column(b.lanes[1]), column(b.lanes[2]), ColumnOf(position, true)};
}
inline Columns ComposeColumns(const Columns& a, const Columns& b) {
  return ComposeColumns(a, SpreadOf(b));
}
inline Matrix4x4 ComposeAffine(const Matrix4x4& parent, const Matrix4x4& local) {
  return ToMatrix(ComposeColumns(ColumnsOf(parent), ColumnsOf(local)));
}

/// `ComposeAffine` when both are affine, else the full product.
inline Matrix4x4 ComposeWorld(const Matrix4x4& parent, const Matrix4x4& local) {
  if (!IsAffine(ColumnsOf(parent)) || !IsAffine(ColumnsOf(local))) [[unlikely]]
    return parent * local;
  return ComposeAffine(parent, local);
}

}  // namespace velk::simd
