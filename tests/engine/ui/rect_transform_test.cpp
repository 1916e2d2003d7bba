/*
 * Checks how anchors, pivot, size delta and anchored position combine into a rectangle, and how
 * that rectangle reacts when its parent changes. The tests build small trees of rectangles without
 * drawing, change one through its setters and read the result back as corners, sizes or positions.
 * Parent sizes are round numbers, so the expected values can be worked out by hand. The last test
 * covers the lookup that tells rectangles from plain transforms.
 */
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include "engine/scene/scene_object.h"
#include "ui_fixture.h"

namespace velk::test {
namespace {

using RectTransforms = UITest;

// Adds nothing; it exists so that the lookup can be tried on a type derived from RectTransform.
struct WideRect : RectTransform {};

// Compares x and y within 0.001 and ignores z, which flat layouts do not use.
void ExpectNear(Vector3 actual, Vector2 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

// Corners come in the order bottom left, top left, top right, bottom right. Each case gives two
// opposite corners, and the other two are put together from them.
TEST_F(RectTransforms, AnchorsPivotAndSizePlaceTheCornersInsideTheParent) {
  // A 400 x 200 root with its pivot at (200, 100), so its rectangle covers (0, 0)..(400, 200).
  RectTransform* root = MakeRect("root", nullptr, {400.0f, 200.0f});
  root->SetLocalPosition({200.0f, 100.0f, 0.0f});

  // The first five fields are what is set on the child; the last two are the world corners
  // expected from them.
  struct Case {
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchored;
    Vector2 bottomLeft, topRight;
  };
  const Case cases[] = {
      // Stretched with a 10 margin.
      {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}, {10, 10}, {390, 190}},
      // Pinned to the top right corner, pivot there too, 50 x 30.
      {{1, 1}, {1, 1}, {1, 1}, {50, 30}, {-5, -5}, {345, 165}, {395, 195}},
      // Centred, pivot bottom left, moved right.
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {20, 0}, {220, 100}, {320, 140}},
      // Stretched horizontally only, pinned to the bottom.
      {{0, 0}, {1, 0}, {0.5f, 0}, {0, 60}, {0, 8}, {0, 8}, {400, 68}},
  };
  // For the pinned case, the anchor is the root's corner (400, 200). Moving by -5 puts the pivot,
  // here the top right corner, at (395, 195), and taking off 50 x 30 gives (345, 165).
  for (const Case& c : cases) {
    RectTransform* child = MakeRect("child", root, {});
    child->SetAnchorMin(c.anchorMin);
    child->SetAnchorMax(c.anchorMax);
    child->SetPivot(c.pivot);
    child->SetSizeDelta(c.sizeDelta);
    child->SetAnchoredPosition(c.anchored);
    const auto corners = child->WorldCorners();
    ExpectNear(corners[0], c.bottomLeft);
    ExpectNear(corners[2], c.topRight);
    ExpectNear(corners[1], {c.bottomLeft.x, c.topRight.y});
    ExpectNear(corners[3], {c.topRight.x, c.bottomLeft.y});
    // The anchored position must read back as it was set, not altered by working out the corners.
    EXPECT_NEAR(child->GetAnchoredPosition().x, c.anchored.x, 1e-3f);
    EXPECT_NEAR(child->GetAnchoredPosition().y, c.anchored.y, 1e-3f);
  }
}

TEST_F(RectTransforms, AParentThatResizesKeepsAnchoredPositionsAndStretchesItsChildren) {
  RectTransform* root = MakeRect("root", nullptr, {400.0f, 200.0f});
  RectTransform* stretched = MakeRect("stretched", root, {-20.0f, -20.0f});
  stretched->SetAnchorMin({0, 0});
  stretched->SetAnchorMax({1, 1});
  RectTransform* pinned = MakeRect("pinned", stretched, {40.0f, 40.0f});
  pinned->SetAnchorMin({1, 1});
  pinned->SetAnchorMax({1, 1});
  pinned->SetAnchoredPosition({-30.0f, -30.0f});

  // Counting starts after the tree is set up, so those earlier size changes are not included.
  int resized = 0;
  auto counter = MakeRef<Object>();
  stretched->DimensionsChanged().Add(
      Delegate<void()>::Closure(counter.Get(), [&resized] { ++resized; }));
  int pinnedResized = 0;
  pinned->DimensionsChanged().Add(
      Delegate<void()>::Closure(counter.Get(), [&pinnedResized] { ++pinnedResized; }));

  // Both axes change at once, yet the stretched child must report a single change. The pinned
  // child keeps its 40 x 40 size and merely moves, so it reports none.
  root->SetSizeDelta({600.0f, 300.0f});
  EXPECT_EQ(resized, 1);
  EXPECT_EQ(pinnedResized, 0);
  EXPECT_FLOAT_EQ(stretched->GetRect().width, 580.0f);
  EXPECT_FLOAT_EQ(stretched->GetRect().height, 280.0f);
  EXPECT_FLOAT_EQ(pinned->GetAnchoredPosition().x, -30.0f);
  // Still 30 in from the stretched rectangle's top right corner, which now lies at (290, 140).
  ExpectNear(pinned->GetLocalPosition(), {260.0f, 110.0f});
}

TEST_F(RectTransforms, OffsetsAndEdgeInsetsAgreeWithTheRect) {
  RectTransform* root = MakeRect("root", nullptr, {300.0f, 300.0f});
  RectTransform* child = MakeRect("child", root, {});
  // An inset is measured inwards from the named edge. The root's centred pivot puts its edges at
  // -150 and 150, so the child's left side is at -140 and its bottom at 150 - 20 - 70 = 60.
  child->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 10.0f, 50.0f);
  child->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 20.0f, 70.0f);
  const auto corners = child->LocalCorners();
  // Local corners are relative to the child's own pivot; adding its local position turns them into
  // the parent's space.
  const Vector3 bottomLeft = child->GetLocalPosition() + corners[0];
  ExpectNear(bottomLeft, {-150.0f + 10.0f, 150.0f - 20.0f - 70.0f});
  EXPECT_FLOAT_EQ(child->GetRect().width, 50.0f);

  child->SetAnchorMin({0, 0});
  child->SetAnchorMax({1, 1});
  // Offsets run from the anchors to the rectangle's corners, so a negative maximum pulls the top
  // right inwards. The width is 300 - 5 - 7 = 288 and the height 300 - 6 - 8 = 286.
  child->SetOffsetMin({5.0f, 6.0f});
  child->SetOffsetMax({-7.0f, -8.0f});
  EXPECT_FLOAT_EQ(child->GetRect().width, 300.0f - 12.0f);
  EXPECT_FLOAT_EQ(child->GetRect().height, 300.0f - 14.0f);
  EXPECT_FLOAT_EQ(child->GetOffsetMin().x, 5.0f);
  EXPECT_FLOAT_EQ(child->GetOffsetMax().y, -8.0f);
  // The anchors stay stretched over 300, so a width of 100 has to come from a size delta of -200.
  child->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100.0f);
  EXPECT_FLOAT_EQ(child->GetRect().width, 100.0f);
}

TEST_F(RectTransforms, OfTellsRectanglesFromOtherTransforms) {
  RectTransform* rect = MakeRect("rect", nullptr, {10.0f, 10.0f});
  Transform* plain = SceneObject::Create("plain")->GetTransform();
  // The derived transform is handed in when the object is created, taking the place of its usual
  // one.
  Transform* wide = SceneObject::Create("wide", nullptr, MakeRef<WideRect>())->GetTransform();
  EXPECT_EQ(RectTransform::Of(rect), rect);
  EXPECT_EQ(RectTransform::Of(plain), nullptr);
  EXPECT_EQ(RectTransform::Of(wide), static_cast<WideRect*>(wide));
  // The const overload must find the same rectangle, and null must give null.
  EXPECT_EQ(RectTransform::Of(static_cast<const Transform*>(wide)), wide);
  EXPECT_EQ(RectTransform::Of(static_cast<Transform*>(nullptr)), nullptr);
}

}  // namespace
}  // namespace velk::test
