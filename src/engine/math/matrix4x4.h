// A 4x4 transform, stored column by column (the order a shader reads it in). Points are columns:
// `m * p` applies m to p. Projections map camera space, which looks down -z, to clip depth -1..1.
#pragma once

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"
#include "engine/reflect/macros.h"

namespace velk {

struct Plane;

struct VELK_REFLECT Matrix4x4 {
  // mRC is row R, column C; the declaration order is the storage order, column by column.
  VELK_FIELD float m00 = 0.0f;
  VELK_FIELD float m10 = 0.0f;
  VELK_FIELD float m20 = 0.0f;
  VELK_FIELD float m30 = 0.0f;
  VELK_FIELD float m01 = 0.0f;
  VELK_FIELD float m11 = 0.0f;
  VELK_FIELD float m21 = 0.0f;
  VELK_FIELD float m31 = 0.0f;
  VELK_FIELD float m02 = 0.0f;
  VELK_FIELD float m12 = 0.0f;
  VELK_FIELD float m22 = 0.0f;
  VELK_FIELD float m32 = 0.0f;
  VELK_FIELD float m03 = 0.0f;
  VELK_FIELD float m13 = 0.0f;
  VELK_FIELD float m23 = 0.0f;
  VELK_FIELD float m33 = 0.0f;

  constexpr Matrix4x4() = default;
  /// From four columns.
  Matrix4x4(Vector4 column0, Vector4 column1, Vector4 column2, Vector4 column3);

  static constexpr Matrix4x4 Zero() { return {}; }
  static Matrix4x4 Identity();
  static Matrix4x4 Translate(Vector3 offset);
  static Matrix4x4 Rotate(Quaternion rotation);
  static Matrix4x4 Scale(Vector3 scale);
  /// Translation * rotation * scale: scales first, then rotates, then moves.
  static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
  /// A parallel projection of the box [left, right] x [bottom, top] x [-near, -far].
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  /// A perspective projection with a vertical field of view in degrees.
  static Matrix4x4 Perspective(float fovDegrees, float aspect, float zNear, float zFar);
  /// A projection of the given near-plane rectangle.
  static Matrix4x4 Frustum(float left, float right, float bottom, float top, float zNear,
                           float zFar);
  /// This projection with its near plane replaced by `clipPlane` (camera space, pointing away from
  /// the camera), keeping the far plane as close as it can; for mirror and water cameras.
  Matrix4x4 ObliqueProjection(Vector4 clipPlane) const;
  /// The transform that places an object at `from` with its +z toward `to`.
  static Matrix4x4 LookAt(Vector3 from, Vector3 to, Vector3 up);

  /// Element by row and column (0 to 3); throws `IndexError` otherwise.
  float& operator()(int row, int column);
  float operator()(int row, int column) const;
  /// Element by storage index (column * 4 + row); throws `IndexError` otherwise.
  float& operator[](int index);
  float operator[](int index) const;
  /// The sixteen floats, column by column.
  VELK_NATIVE const float* Data() const { return &m00; }
  VELK_NATIVE float* Data() { return &m00; }

  Vector4 GetColumn(int index) const;
  Vector4 GetRow(int index) const;
  void SetColumn(int index, Vector4 column);
  void SetRow(int index, Vector4 row);
  Vector3 GetPosition() const { return {m03, m13, m23}; }

  /// A general inverse; a singular matrix gives the zero matrix.
  Matrix4x4 Inverse() const;
  Matrix4x4 Transpose() const;
  float Determinant() const;
  bool IsIdentity() const;
  /// The rotation of a TRS matrix.
  Quaternion Rotation() const;
  /// The scale of a TRS matrix (the lengths of its first three columns).
  Vector3 LossyScale() const;
  /// True when the upper 3x3 is a rotation and scale only, without shear or projection.
  bool ValidTRS() const;

  /// Transforms a point with the projective divide.
  Vector3 MultiplyPoint(Vector3 point) const;
  /// Transforms a point by the upper 3x4 (no projection), for affine matrices.
  Vector3 MultiplyPoint3x4(Vector3 point) const;
  /// Transforms a direction (no translation).
  Vector3 MultiplyVector(Vector3 vector) const;
  /// Transforms a plane given in the space this matrix maps from.
  Plane TransformPlane(const Plane& plane) const;

  friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
  friend Vector4 operator*(const Matrix4x4& m, Vector4 v);
  friend bool operator==(const Matrix4x4& a, const Matrix4x4& b);
};

}  // namespace velk
