// The crowds' box test and the renderers' cull must keep the same members: the box carried by a
// matrix is the plain sums' box to the bit, and the planes decide it as the one-plane-at-a-time
// test does, boxes on a plane's very edge included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "engine/gfx/culling.h"
#include "engine/gfx/renderer.h"

namespace velk {
namespace {

Bounds PlainCarried(const Bounds& local, const Matrix4x4& m) {
  const float* d = m.Data();
  const Vector3 c = local.center;
  const Vector3 e = local.extents;
  auto point = [&](int row) {
    return d[row] * c.x + d[4 + row] * c.y + d[8 + row] * c.z + d[12 + row];
  };
  auto reach = [&](int row) {
    return std::abs(d[row]) * e.x + std::abs(d[4 + row]) * e.y + std::abs(d[8 + row]) * e.z;
  };
  Vector3 center{point(0), point(1), point(2)};
  const float w = point(3);
  if (w != 0.0f && w != 1.0f) center = center / w;
  Bounds bounds;
  bounds.center = center;
  bounds.extents = {reach(0), reach(1), reach(2)};
  return bounds;
}

TEST(Culling, TheBoxTestKeepsWhatThePlaneByPlaneTestKeeps) {
  std::mt19937 random(33);
  std::uniform_real_distribution<float> spread(-60.0f, 60.0f);
  std::uniform_real_distribution<float> size(0.0f, 8.0f);
  std::uniform_real_distribution<float> turn(-180.0f, 180.0f);
  // Camera space looks down -z.
  const Matrix4x4 view =
      Matrix4x4::Scale({1, 1, -1}) *
      Matrix4x4::TRS({0, 40, -30}, Quaternion::Euler(50, 10, 0), Vector3::One()).Inverse();
  const Matrix4x4 cameras[] = {Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.3f, 200) * view,
                               Matrix4x4::Ortho(-30, 30, -20, 20, 0.1f, 100) * view};
  int seen = 0;
  int culled = 0;
  for (const Matrix4x4& camera : cameras) {
    const auto planes = GeometryUtility::CalculateFrustumPlanes(camera);
    const FrustumBoxTest frustum(planes);
    for (int i = 0; i < 20000; ++i) {
      const Bounds local({spread(random) * 0.1f, size(random), 0}, {size(random), size(random), 1});
      Matrix4x4 m = Matrix4x4::TRS({spread(random), spread(random) * 0.5f, spread(random)},
                                   Quaternion::Euler(0, turn(random), turn(random) * 0.1f),
                                   {1, 1, i % 7 == 0 ? -1.0f : 1.0f});
      // A projective last row now and then: the centre is divided through.
      if (i % 11 == 0) m.m32 = 0.01f;
      const Bounds carried = Renderer::TransformBounds(local, m);
      const Bounds plain = PlainCarried(local, m);
      ASSERT_EQ(std::memcmp(&carried, &plain, sizeof(Bounds)), 0) << i;
      // Now and then a box without size, which its centre alone decides.
      Bounds edge = local;
      if (i % 13 == 0) edge.extents = {0, 0, 0};
      const bool expected =
          GeometryUtility::TestPlanesAABB(planes, Renderer::TransformBounds(edge, m));
      ASSERT_EQ(frustum.Sees(edge, m), expected) << i;
      (expected ? seen : culled) += 1;
    }
  }
  // Both answers were asked for often.
  EXPECT_GT(seen, 2000);
  EXPECT_GT(culled, 2000);
}

// A run of boxes is decided at once only where every box of it would get the same answer alone;
// a run that touches a plane, or holds a matrix that is not a number, is left to the boxes.
TEST(Culling, ARunOfBoxesIsPlacedAtOnceOnlyWhereEachBoxAgrees) {
  std::mt19937 random(32);
  std::uniform_real_distribution<float> spread(-80.0f, 80.0f);
  std::uniform_real_distribution<float> near(-3.0f, 3.0f);
  std::uniform_real_distribution<float> turn(-180.0f, 180.0f);
  const Matrix4x4 camera =
      Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.3f, 200) * Matrix4x4::Scale({1, 1, -1}) *
      Matrix4x4::TRS({0, 40, -30}, Quaternion::Euler(50, 10, 0), Vector3::One()).Inverse();
  const FrustumBoxTest frustum(GeometryUtility::CalculateFrustumPlanes(camera));
  const Bounds local({0, 1, 0}, {1, 2, 1});
  int placed[3] = {};
  for (int run = 0; run < 4000; ++run) {
    const Vector3 at{spread(random), spread(random) * 0.3f, spread(random)};
    CarriedBoxes boxes(local);
    std::vector<Matrix4x4> matrices;
    for (int i = 0; i < 32; ++i) {
      matrices.push_back(Matrix4x4::TRS(at + Vector3(near(random), 0, near(random)),
                                        Quaternion::Euler(0, turn(random), 0), {1, 1.5f, 1}));
      boxes.Add(matrices.back());
    }
    const FrustumBoxTest::Side side = frustum.Place(boxes);
    placed[static_cast<int>(side)] += 1;
    if (side == FrustumBoxTest::Side::Crossing) continue;
    for (const Matrix4x4& m : matrices)
      ASSERT_EQ(frustum.Sees(local, m), side == FrustumBoxTest::Side::Inside) << run;
  }
  EXPECT_GT(placed[static_cast<int>(FrustumBoxTest::Side::Inside)], 200);
  EXPECT_GT(placed[static_cast<int>(FrustumBoxTest::Side::Outside)], 200);
  EXPECT_GT(placed[static_cast<int>(FrustumBoxTest::Side::Crossing)], 200);

  // Seen from afar, in the middle of the view: inside, until one matrix is not a number.
  CarriedBoxes boxes(local);
  const Vector3 middle = camera.Inverse().MultiplyPoint({0, 0, 0.99f});
  boxes.Add(Matrix4x4::TRS(middle, Quaternion::Identity(), Vector3::One()));
  EXPECT_EQ(frustum.Place(boxes), FrustumBoxTest::Side::Inside);
  Matrix4x4 broken = Matrix4x4::TRS(middle, Quaternion::Identity(), Vector3::One());
  broken.m12 = std::numeric_limits<float>::quiet_NaN();
  boxes.Add(broken);
  EXPECT_EQ(frustum.Place(boxes), FrustumBoxTest::Side::Crossing);
  EXPECT_EQ(frustum.Place(CarriedBoxes(local)), FrustumBoxTest::Side::Crossing);
}

}  // namespace
}  // namespace velk
