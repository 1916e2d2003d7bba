/*
 * Pins down the conventions of quaternions and 4x4 matrices: axis directions, Euler order, angle
 * ranges, projection depth and the results for degenerate input. Most checks rotate or transform a
 * known vector and compare it with a tolerance through one helper. The matrix tests then tie the
 * two types together, since a matrix built from a quaternion must move points as the quaternion
 * does and give the same rotation back.
 */
#include <gtest/gtest.h>

#include "engine/base/error.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"

namespace velk {
namespace {

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Rotation, AxesAreLeftHandedAndPositiveXPitchesDown) {
  EXPECT_EQ(Vector3::Cross(Vector3::Forward(), Vector3::Right()), Vector3::Up());
  ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), Vector3::Down());
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right());
  ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::Right(), Vector3::Up());
}

TEST(Rotation, EulerAppliesZThenXThenY) {
  // The rightmost factor acts on a vector first, so this product turns about z, then x, then y.
  const Quaternion composed =
      Quaternion::Euler(0, 30, 0) * Quaternion::Euler(20, 0, 0) * Quaternion::Euler(0, 0, 10);
  EXPECT_EQ(Quaternion::Euler(20, 30, 10), composed);
}

struct EulerCase {
  Vector3 in;
  Vector3 out;
};

TEST(Rotation, EulerReadsBackInZeroTo360) {
  // Angles x, y, z and 180 - x, y + 180, z + 180 describe the same rotation. That is how a pitch
  // of 100 reads back as 80 with yaw and roll at 180.
  const EulerCase cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{10, 20, 30}, {10, 20, 30}},
      {{-10, -20, -30}, {350, 340, 330}},
      {{0, 370, 0}, {0, 10, 0}},
      {{45, 180, 0}, {45, 180, 0}},
      {{89, 10, 5}, {89, 10, 5}},
      {{0, 0, -90}, {0, 0, 270}},
      {{-45, 0, 0}, {315, 0, 0}},
      // Past the pole the same rotation reads back with the pitch folded.
      {{100, 0, 0}, {80, 180, 180}},
      // Straight down: roll folds into yaw.
      {{90, 30, 0}, {90, 30, 0}},
  };
  for (const EulerCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
    const Vector3 angles = Quaternion::Euler(c.in).EulerAngles();
    ExpectNear(angles, c.out, 2e-2f);
    for (int i = 0; i < 3; ++i) {
      // The tolerance above would let -0.01 pass for 0, so the half-open range is checked on its
      // own.
      EXPECT_GE(angles[i], 0.0f);
      EXPECT_LT(angles[i], 360.0f);
    }
    // Comparing the rebuilt rotation shows that the angles work together as a set, not just one by
    // one.
    EXPECT_LT(Quaternion::Angle(Quaternion::Euler(angles), Quaternion::Euler(c.in)), 1e-2f);
  }
}

TEST(Rotation, ZeroQuaternionIsStorableAndHarmless) {
  // A default quaternion is all zeros, not the identity. Operations that need a direction have to
  // treat it as no rotation.
  const Quaternion zero;
  EXPECT_EQ(zero.w, 0.0f);
  EXPECT_FALSE(zero == Quaternion::Identity());
  ExpectNear(zero.EulerAngles(), Vector3::Zero());
  EXPECT_EQ(Quaternion::Normalize(zero), Quaternion::Identity());
  EXPECT_EQ(Quaternion::Slerp(zero, Quaternion::Identity(), 0.5f), Quaternion::Identity());
}

TEST(Rotation, LookRotationToleratesZeroAndVerticalForward) {
  ExpectNear(Quaternion::LookRotation(Vector3(1, 0, 1)) * Vector3::Forward(),
             Vector3(1, 0, 1).Normalized());
  EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
  // Forward is parallel to the up direction here, which leaves the roll open; the check therefore
  // covers only where forward ends up.
  ExpectNear(Quaternion::LookRotation(Vector3::Up()) * Vector3::Forward(), Vector3::Up());
  const Quaternion look = Quaternion::LookRotation(Vector3(0, 0, -1), Vector3::Up());
  ExpectNear(look * Vector3::Up(), Vector3::Up());
}

TEST(Rotation, AngleAxisFromToAndSlerp) {
  ExpectNear(Quaternion::AngleAxis(90, Vector3::Up()) * Vector3::Forward(), Vector3::Right());
  EXPECT_EQ(Quaternion::AngleAxis(30, Vector3::Zero()), Quaternion::Identity());
  // Opposite vectors have no unique turning axis, so only the rotated result is compared, not the
  // quaternion.
  ExpectNear(Quaternion::FromToRotation(Vector3::Right(), Vector3::Left()) * Vector3::Right(),
             Vector3::Left());
  const Quaternion half =
      Quaternion::Slerp(Quaternion::Identity(), Quaternion::Euler(0, 90, 0), 0.5f);
  EXPECT_NEAR(half.EulerAngles().y, 45.0f, 1e-3f);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), Quaternion::Euler(0, 90, 0)), 90.0f, 1e-3f);
  float degrees = 0;
  Vector3 axis;
  Quaternion::AngleAxis(40, Vector3::Up()).ToAngleAxis(degrees, axis);
  EXPECT_NEAR(degrees, 40.0f, 1e-3f);
  ExpectNear(axis, Vector3::Up());
}

TEST(Matrix, TrsInverseAndRotationAgree) {
  const Quaternion rotation = Quaternion::Euler(10, 20, 30);
  const Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, rotation, {2, 2, 2});
  const Vector3 p(0.5f, -1, 4);
  // The point is scaled first, then rotated, then moved: the translation itself is neither scaled
  // nor turned.
  ExpectNear(m.MultiplyPoint3x4(p), rotation * (p * 2.0f) + Vector3(1, 2, 3));
  ExpectNear(m.Inverse().MultiplyPoint(m.MultiplyPoint(p)), p);
  EXPECT_EQ(m.Rotation(), rotation);
  ExpectNear(m.LossyScale(), {2, 2, 2});
  EXPECT_TRUE(m.ValidTRS());
  // A singular matrix has no inverse; the zero matrix is the agreed answer instead of infinities.
  EXPECT_EQ(Matrix4x4::Zero().Inverse(), Matrix4x4::Zero());
  EXPECT_FLOAT_EQ(m.GetColumn(3).x, 1.0f);
  // Indices are row, then column, so row 1 of column 3 is the y translation.
  EXPECT_FLOAT_EQ(m(1, 3), 2.0f);
  EXPECT_THROW(m(4, 0), IndexError);
}

TEST(Matrix, ProjectionsMapNearAndFarToMinusOneAndOne) {
  const Matrix4x4 perspective = Matrix4x4::Perspective(90, 2, 1, 10);
  ExpectNear(perspective.MultiplyPoint({0, 0, -1}), {0, 0, -1});
  // The camera looks along -z, and MultiplyPoint divides by w. At z = -10 the projected z is (110
  // - 20) / 9 = 10 and w is 10, which gives depth 1.
  ExpectNear(perspective.MultiplyPoint({0, 0, -10}), {0, 0, 1});
  // The field of view is vertical: at depth 1 the top edge is at y = tan(45).
  ExpectNear(perspective.MultiplyPoint({2, 1, -1}), {1, 1, -1});
  const Matrix4x4 ortho = Matrix4x4::Ortho(-2, 2, -1, 1, 0.5f, 5);
  ExpectNear(ortho.MultiplyPoint({2, 1, -0.5f}), {1, 1, -1});
  ExpectNear(ortho.MultiplyPoint({-2, -1, -5}), {-1, -1, 1});
  // An oblique near plane at z = -3 (normal toward -z, away from the camera) maps to depth -1.
  const Matrix4x4 oblique = perspective.ObliqueProjection(Vector4(0, 0, -1, -3));
  EXPECT_NEAR(oblique.MultiplyPoint({0, 0, -3}).z, -1.0f, 1e-4f);
  EXPECT_NEAR(oblique.MultiplyPoint({0.5f, 0.2f, -3}).z, -1.0f, 1e-4f);
}

}  // namespace
}  // namespace velk
