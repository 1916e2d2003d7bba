/*
 * Pins down the edge cases of the static helpers in Utils and of BoxRect: overlap tests between
 * circles, rectangles, sectors and oriented boxes, Bezier paths, a grid mesh, time checks and
 * layer changes. Most cases sit on or just beside a boundary, because the helpers differ in
 * whether touching counts as a hit. They also differ in how a Rect is read, as a centre with a
 * size or as a corner with a size. The tests need no fixture; the one that creates scene objects
 * resets the scene itself.
 */
#include <gtest/gtest.h>

#include "engine/gfx/mesh.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "shooting/presentation/utils.h"
#include "shooting/runtime/character/shape.h"

namespace {

using velk::Rect;
using velk::Vector2;
using velk::Vector3;
using Velk::ShootingGame::BoxRect;
using Velk::ShootingGame::Shape;
using Velk::ShootingGame::Utils;

TEST(ShootingUtils, CirclesHitOnlyWhenOverlappingAndRangeCountsTouching) {
  // The centres are 3 apart and the radii sum to 3, so the circles merely touch, which is no hit.
  // At 2.9 they overlap.
  EXPECT_FALSE(Utils::CircleHitCircle(Vector2(0, 0), 1.0f, Vector2(3, 0), 2.0f));
  EXPECT_TRUE(Utils::CircleHitCircle(Vector2(0, 0), 1.0f, Vector2(2.9f, 0), 2.0f));
  // Height is ignored: (x, z) only.
  EXPECT_TRUE(Utils::CircleHitCircle(Vector3(0, 50, 0), 1.0f, Vector3(0, -9, 2.5f), 2.0f));
  // The distance of (3, 4) is exactly 5 and counts as in range; (3, 4.01) is about 5.008 away.
  EXPECT_TRUE(Utils::InRange(Vector2(0, 0), Vector2(3, 4), 5.0f));
  EXPECT_FALSE(Utils::InRange(Vector2(0, 0), Vector2(3, 4.01f), 5.0f));
}

TEST(ShootingUtils, CircleAgainstRectangleSidesCornersAndYaw) {
  const Rect box(0, 0, 4, 2);  // centred: x in [-2, 2], y in [-1, 1]
  struct Case {
    Vector2 centre;
    float radius;
    bool hit;
  };
  // Touching counts here, unlike between two circles. At a corner the true distance decides: (2.3,
  // 1.4) is (0.3, 0.4) from corner (2, 1), so 0.5 away and a hit, while (2.4, 1.4) is about 0.57
  // away and a miss. The negative entries repeat this at the other corners.
  const Case cases[] = {
      {{0, 0}, 0.1f, true},        {{2.5f, 0}, 0.5f, true},       {{2.6f, 0}, 0.5f, false},
      {{0, 1.5f}, 0.5f, true},     {{0, -1.6f}, 0.5f, false},     {{2.3f, 1.4f}, 0.5f, true},
      {{2.4f, 1.4f}, 0.5f, false}, {{-2.3f, -1.4f}, 0.5f, true},  {{-2.3f, 1.4f}, 0.5f, true},
      {{2.3f, -1.4f}, 0.5f, true}, {{-2.4f, -1.4f}, 0.5f, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Utils::CircleHitRect(c.centre, c.radius, box), c.hit)
        << c.centre.x << "," << c.centre.y << " r " << c.radius;
  // Turned by 90 degrees the width runs along world z.
  EXPECT_TRUE(Utils::CircleHitRect(Vector3(0, 0, 1.8f), 0.1f, box, 90.0f));
  // After the turn the box reaches only 1 along x, so a circle at 1.8 with radius 0.1 stays
  // outside.
  EXPECT_FALSE(Utils::CircleHitRect(Vector3(1.8f, 0, 0), 0.1f, box, 90.0f));
}

TEST(ShootingUtils, SectorWedgeEdgesAndReach) {
  const Vector3 pivot(0, 0, 0);
  // The far point sets both the direction and the reach of 5. An angle of 90 is the whole wedge,
  // 45 degrees to either side.
  const Vector3 far(0, 0, 5);
  EXPECT_TRUE(Utils::CircleHitSector(Vector3(0, 0, 4), 0.5f, pivot, far, 90.0f));
  EXPECT_FALSE(Utils::CircleHitSector(Vector3(0, 0, -4), 0.5f, pivot, far, 90.0f));
  // Outside the wedge, 0.707 from its clockwise edge.
  EXPECT_TRUE(Utils::CircleHitSector(Vector3(3, 0, 2), 0.8f, pivot, far, 90.0f));
  // The distance to the edge x = z is (3 - 2) / sqrt(2) = 0.707, which a radius of 0.5 does not
  // cover.
  EXPECT_FALSE(Utils::CircleHitSector(Vector3(3, 0, 2), 0.5f, pivot, far, 90.0f));
  // Inside the wedge only the reach counts: exactly |d| + r is a hit, beyond it a miss.
  EXPECT_TRUE(Utils::CircleHitSector(Vector3(0, 0, 5.5f), 0.5f, pivot, far, 350.0f));
  EXPECT_FALSE(Utils::CircleHitSector(Vector3(0, 0, 5.51f), 0.5f, pivot, far, 350.0f));
  // The clockwise side of a line is positive.
  EXPECT_GT(Utils::EvaluatePointToLine(Vector2(1, 0), Vector2(0, 0), Vector2(0, 1)), 0.0f);
  // A segment without length never intersects, even though its point lies well inside the circle.
  EXPECT_FALSE(Utils::IsCircleIntersectLineSeg(Vector2(0, 0), 5.0f, Vector2(1, 1), Vector2(1, 1)));
}

TEST(ShootingUtils, ShapesDispatchByKind) {
  // The number of arguments selects the kind: one makes a circle, two a sector of radius and
  // angle, three a box.
  Shape circle(1.0f);
  EXPECT_TRUE(Utils::CircleHitOther(Vector3(1.5f, 0, 0), 0.6f, Vector3(), 0.0f, circle));
  Shape box(4.0f, 0.0f, 2.0f);
  EXPECT_TRUE(Utils::CircleHitOther(Vector3(0, 0, 1.8f), 0.1f, Vector3(), 90.0f, box));
  // A sector facing +x (yaw 90) reaches (4, 0) but not (-4, 0).
  Shape sector(5.0f, 60.0f);
  EXPECT_TRUE(Utils::CircleHitOther(Vector3(4, 0, 0), 0.2f, Vector3(), 90.0f, sector));
  EXPECT_FALSE(Utils::CircleHitOther(Vector3(-4, 0, 0), 0.2f, Vector3(), 90.0f, sector));
  Shape unknown(1.0f);
  // A kind outside the known ones is a miss, even for a large circle on the same spot.
  unknown.shapeType = Velk::ShootingGame::EShape(7);
  EXPECT_FALSE(Utils::CircleHitOther(Vector3(), 5.0f, Vector3(), 0.0f, unknown));
}

TEST(ShootingUtils, RectanglesShareEdgesButOrientedBoxesDoNot) {
  EXPECT_TRUE(Utils::RectCollide(Rect(0, 0, 2, 2), Rect(2, 0, 2, 2)));
  // RectCollide reads x and y as the lower corner: the first covers 0 to 2, the second 2 to 3, and
  // they share the point (2, 2). Read as centres they would lie apart.
  EXPECT_TRUE(Utils::RectCollide(Rect(0, 0, 2, 2), Rect(2, 2, 1, 1)));
  EXPECT_FALSE(Utils::RectCollide(Rect(0, 0, 2, 2), Rect(2.01f, 0, 2, 2)));
  // BoxRect takes a centre, so these cover -1 to 1 and 1 to 3 along x. A shared edge is no
  // intersection here.
  EXPECT_FALSE(BoxRect(Vector2(0, 0), 2, 2, 0).Intersects(BoxRect(Vector2(2, 0), 2, 2, 0)));
  EXPECT_TRUE(BoxRect(Vector2(0, 0), 2, 2, 0).Intersects(BoxRect(Vector2(1.9f, 0), 2, 2, 0)));
  // Turned by 45 degrees the corner of one reaches into the other.
  EXPECT_TRUE(BoxRect(Vector2(0, 0), 2, 2, 45).Intersects(BoxRect(Vector2(2.3f, 0), 2, 2, 0)));
  // Unturned, the first box ends at 1 and the other starts at 1.3. Turned by 45 degrees its corner
  // reaches 1.414, which is why the case above hits.
  EXPECT_FALSE(BoxRect(Vector2(0, 0), 2, 2, 0).Intersects(BoxRect(Vector2(2.3f, 0), 2, 2, 0)));
  // A box without width gets a zero axis instead of a division by zero, and it intersects nothing,
  // not even a box around it.
  const BoxRect flat(Vector2(0, 0), 0, 2, 0);
  EXPECT_EQ(flat.axisX, Vector2(0, 0));
  EXPECT_FALSE(flat.Intersects(BoxRect(Vector2(0, 0), 5, 5, 0)));
}

TEST(ShootingUtils, BezierPathsLeaveOutTheStartAndEndOnTheEnd) {
  const Vector3 start(0, 0, 0), control(5, 10, 0), end(10, 0, 0);
  const auto path = Utils::Bezier2Path(start, control, end, 5);
  ASSERT_EQ(path.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    // Point i lies at t = (i + 1) / count, so five points give 0.2 to 1.0.
    const Vector3 expected = Utils::Bezier2(start, control, end, float(i + 1) / 5.0f);
    EXPECT_EQ(path[size_t(i)], expected);
  }
  EXPECT_EQ(path.back(), end);
  // At t = 0.5 the weights are 0.25, 0.5 and 0.25: x = 2.5 + 2.5 and y = 0.5 * 10.
  EXPECT_EQ(Utils::Bezier2(start, control, end, 0.5f), Vector3(5, 5, 0));
  EXPECT_TRUE(Utils::Bezier2Path(start, control, end, 0).empty());
  const auto cubic = Utils::Bezier3Path(start, Vector3(0, 9, 0), Vector3(10, 9, 0), end, 8);
  ASSERT_EQ(cubic.size(), 8u);
  EXPECT_EQ(cubic.back(), end);
  EXPECT_FLOAT_EQ(cubic[3].y, 6.75f);  // t = 0.5
}

TEST(ShootingUtils, NormalGridCellsAndTextureSpan) {
  const velk::Ref<velk::Mesh> mesh = Utils::CreateNormalGrid(2, 1);
  // 2 x 1 cells have 3 x 2 vertices, stored row by row, so index 4 is column 1 of row 1.
  ASSERT_EQ(mesh->GetVertices().size(), 6u);
  EXPECT_EQ(mesh->GetVertices()[4], Vector3(1, 1, 0));
  // Six indices per cell. With c as its lower left vertex and 3 vertices a row they are c, c+3,
  // c+1 and c+1, c+3, c+4.
  EXPECT_EQ(mesh->GetTriangles(), (std::vector<int>{0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5}));
  const std::vector<Vector2> uvs{{0, 0}, {0.5f, 0}, {1, 0}, {0, 1}, {0.5f, 1}, {1, 1}};
  EXPECT_EQ(mesh->GetUVs(0), uvs);
}

TEST(ShootingUtils, TimeChecks) {
  // True when a multiple of the interval lies between the earlier and the current time: 1.9 to 2.1
  // passes 2, while 1.1 to 1.9 passes none.
  EXPECT_TRUE(Utils::CheckInterval(2.1f, 1.9f, 1.0f));
  EXPECT_FALSE(Utils::CheckInterval(1.9f, 1.1f, 1.0f));
  // No interval never crosses, instead of dividing by zero.
  EXPECT_FALSE(Utils::CheckInterval(2.0f, 1.0f, 0.0f));
  EXPECT_FALSE(Utils::CheckInterval(2.0f, 1.0f, -1.0f));
  // A mark hit exactly by the current time does not count yet; it counts in the step that starts
  // on it. Over consecutive steps it is reported once.
  EXPECT_FALSE(Utils::CheckTime(1.0f, 0.5f, 1.0f));
  EXPECT_TRUE(Utils::CheckTime(1.5f, 1.0f, 1.0f));
}

TEST(ShootingUtils, ChangeLayerReachesInactiveChildrenOnlyWithTheFlag) {
  velk::SceneObject* root = velk::SceneObject::Create("root");
  velk::SceneObject* child = velk::SceneObject::Create("child", root->GetTransform());
  velk::SceneObject* grandchild = velk::SceneObject::Create("leaf", child->GetTransform());
  child->SetActive(false);
  Utils::ChangeLayer(root, 4, false);
  EXPECT_EQ(root->GetLayer(), 4);
  // The leaf is active itself but sits under an inactive child, so without the flag it is not
  // reached.
  EXPECT_EQ(grandchild->GetLayer(), 0);
  Utils::ChangeLayer(root, 6, true);
  EXPECT_EQ(child->GetLayer(), 6);
  EXPECT_EQ(grandchild->GetLayer(), 6);
  Utils::ClearTrailRenderPoint(nullptr);
  velk::SceneManager::Reset();
}

}  // namespace
