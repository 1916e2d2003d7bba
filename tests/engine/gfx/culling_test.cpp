// The crowds' box test and the renderers' cull must keep the same members: the box carried by a
// matrix is the plain sums' box to the bit, and the planes decide it as the one-plane-at-a-time
// test does, boxes on a plane's very edge included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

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

}  // namespace
}  // namespace velk
