/*
 * Checks a view rectangle kept as centre and size: its derived edges, and its tests for
 * containment, overlap and enclosure. The edges are updated by the setters, so fields written
 * directly do not move them.
 */
#include "core/utility/view_port.h"

#include <gtest/gtest.h>

namespace {

ViewPort Make(velk::Vector2 center, velk::Vector2 size) {
  ViewPort view;
  view.SetCenter(center);
  view.SetSize(size);
  return view;
}

TEST(ViewPortTest, SettersKeepTheDerivedRectangleAndIgnoreTinyChanges) {
  ViewPort view = Make({100, 50}, {10, 4});
  // Half the size on each side of the centre: 100 - 5 and 50 - 2.
  EXPECT_EQ(view.GetMin(), velk::Vector2(95, 48));
  EXPECT_EQ(view.GetMax(), velk::Vector2(105, 52));
  EXPECT_EQ(view.GetRectInfo(), velk::Rect(95, 48, 10, 4));

  ViewPort origin;
  origin.SetCenter({0.000001f, 0});
  EXPECT_EQ(origin.GetCenter().x, 0.0f) << "a change below 1e-5 is ignored";
  view.ViewPortCenter = {7, 7};
  view.FarPlaneDistance = 3;
  EXPECT_EQ(view.GetRectInfo(), velk::Rect(95, 48, 10, 4));
  EXPECT_TRUE(view.Equals(Make({100, 50}, {10, 4}))) << "only the rectangles are compared";
  EXPECT_EQ(Make({100, 250.5f}, {30, 20}).ToString(), "(100.00, 250.50) (30.00, 20.00)");
}

TEST(ViewPortTest, ContainmentIncludesEdgesAndOverlapIsStrict) {
  // A default view is a single point at the origin. It contains that point, and a rectangle
  // overlaps it only by reaching past it on both sides.
  const ViewPort none;
  EXPECT_TRUE(none.Contain(velk::Vector2(0, 0)));
  EXPECT_FALSE(none.Contain(velk::Vector2(0.1f, 0)));
  EXPECT_TRUE(none.IsOverlaps(velk::Rect(-1, -1, 2, 2)));
  EXPECT_FALSE(none.IsOverlaps(velk::Rect(0, 0, 1, 1)));

  const ViewPort view = Make({0, 0}, {10, 10});
  struct Case {
    velk::Vector3 point;
    bool inside;
  };
  // A 3D point is tested by x and z, so a height of 100 does not matter.
  for (const Case& c : {Case{{5, 100, 5}, true}, Case{{5.01f, 0, 0}, false},
                        Case{{-5, 0, -5}, true}, Case{{0, 0, 5.5f}, false}})
    EXPECT_EQ(view.Contain(c.point), c.inside) << c.point.x << "," << c.point.z;
  EXPECT_FALSE(view.IsOverlaps(velk::Rect(5, 0, 3, 3))) << "a shared edge";
  EXPECT_TRUE(view.IsOverlaps(velk::Rect(4.9f, 0, 3, 3)));
  EXPECT_TRUE(view.IsSurround(view));
  EXPECT_TRUE(view.IsSurround(Make({0, 0}, {4, 10})));
  // Moved by 1, the inner view reaches x = 6, past the outer edge at 5. Shared edges, as in the
  // two checks above, still count as enclosed.
  EXPECT_FALSE(view.IsSurround(Make({1, 0}, {10, 10})));
}

}  // namespace
