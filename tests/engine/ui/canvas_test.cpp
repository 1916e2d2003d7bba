/*
 * Checks canvas scaling and rectangular clipping through computed state, without drawing. Scaler
 * tests set a screen size and read the scale factor and the canvas rectangle back. Mask tests
 * build small hierarchies, run clipping directly or through Canvas::ForceUpdateCanvases, and then
 * look at clip rectangles, culling flags and pointer hits.
 */
#include "engine/ui/canvas.h"

#include <gtest/gtest.h>

#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "ui_fixture.h"

namespace velk::test {
namespace {

using Canvases = UITest;

TEST_F(Canvases, ScalersMatchTheReferenceResolution) {
  SceneObject* root = RectTransform::CreateObject("canvas");
  auto* canvas = root->AddComponent<Canvas>();
  auto* scaler = root->AddComponent<CanvasScaler>();
  canvas->SetScreenSize({1600.0f, 900.0f});
  scaler->SetScaleFactor(2.0f);
  EXPECT_FLOAT_EQ(canvas->GetScaleFactor(), 2.0f);
  auto* rect = static_cast<RectTransform*>(root->GetTransform());
  // The rectangle is measured in canvas units: 1600 pixels at a scale of 2 are 800 units.
  EXPECT_FLOAT_EQ(rect->GetRect().width, 800.0f);
  // The canvas covers the screen: its corners are the screen's in pixels.
  EXPECT_FLOAT_EQ(rect->WorldCorners()[2].x, 1600.0f);
  EXPECT_FLOAT_EQ(rect->WorldCorners()[0].y, 0.0f);

  scaler->SetScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution({800.0f, 600.0f});
  struct Case {
    CanvasScaler::ScreenMatchMode mode;
    float match;
    float scale;
  };
  // The screen is 1600 / 800 = 2 times the reference in width and 900 / 600 = 1.5 times in height.
  // A match of 0 takes the width ratio, 1 the height ratio, and 0.5 their geometric mean, sqrt(2 *
  // 1.5). Expand takes the smaller ratio and Shrink the larger.
  const Case cases[] = {
      {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.0f, 2.0f},
      {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1.0f, 1.5f},
      {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(3.0f)},
      {CanvasScaler::ScreenMatchMode::Expand, 0.0f, 1.5f},
      {CanvasScaler::ScreenMatchMode::Shrink, 0.0f, 2.0f},
  };
  for (const Case& c : cases) {
    scaler->SetScreenMatchMode(c.mode);
    scaler->SetMatchWidthOrHeight(c.match);
    EXPECT_NEAR(canvas->GetScaleFactor(), c.scale, 1e-4f) << int(c.mode) << " " << c.match;
  }
}

// The frame hook gives a canvas its screen's size after the scalers' update; the scale must
// follow at once, or the canvas's first frame is drawn at the scale of its default size.
TEST_F(Canvases, AScalerFollowsANewScreenSizeAtOnce) {
  SceneObject* root = RectTransform::CreateObject("canvas");
  auto* canvas = root->AddComponent<Canvas>();
  auto* scaler = root->AddComponent<CanvasScaler>();
  scaler->SetScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution({1080.0f, 1920.0f});
  // Both sizes keep the reference's 9:16 shape, so width and height agree on the scale, 0.5 and
  // then 2, and the canvas stays 1080 units wide.
  for (const float width : {540.0f, 2160.0f}) {
    canvas->SetScreenSize({width, width * 16.0f / 9.0f});
    EXPECT_FLOAT_EQ(canvas->GetScaleFactor(), width / 1080.0f);
    EXPECT_FLOAT_EQ(static_cast<RectTransform*>(root->GetTransform())->GetRect().width, 1080.0f);
  }
}

TEST_F(Canvases, RectMasksClipAndCullTheGraphicsBelowThem) {
  RectTransform* view = MakeRect("view", nullptr, {100.0f, 100.0f}, {});
  // Centred on (50, 50), the mask covers 0 to 100 on both axes. The inner image then spans 60 to
  // 120 in x and is cut, while the outside one spans 240 to 260 and is culled.
  view->SetLocalPosition({50.0f, 50.0f, 0.0f});
  auto* mask = view->GetSceneObject()->AddComponent<RectMask2D>();
  RectTransform* inner = MakeRect("inner", view, {60.0f, 60.0f});
  inner->SetAnchoredPosition({40.0f, 0.0f});  // sticks out on the right
  auto* partly = inner->GetSceneObject()->AddComponent<Image>();
  RectTransform* outside = MakeRect("outside", view, {20.0f, 20.0f});
  outside->SetAnchoredPosition({200.0f, 0.0f});
  auto* hidden = outside->GetSceneObject()->AddComponent<Image>();
  mask->PerformClipping();
  EXPECT_TRUE(partly->IsClipped());
  EXPECT_FALSE(partly->IsCulled());
  EXPECT_TRUE(hidden->IsCulled());
  EXPECT_EQ(partly->GetClipRect(), Rect(0.0f, 0.0f, 100.0f, 100.0f));

  // Pointer rays only hit the visible part.
  SceneObject* host = SceneObject::Create("events");
  auto* events = host->AddComponent<EventSystem>();
  // x = 95 lies in both the image and the mask; x = 110 is still inside the image but beyond the
  // mask's edge.
  EXPECT_EQ(events->RaycastAll({95.0f, 50.0f}).size(), 1u);
  EXPECT_TRUE(events->RaycastAll({110.0f, 50.0f}).empty());

  // Disabling the mask lifts clipping and culling straight away, with no further PerformClipping
  // call, and the part at x = 110 can be hit again.
  mask->SetEnabled(false);
  EXPECT_FALSE(partly->IsClipped());
  EXPECT_FALSE(hidden->IsCulled());
  EXPECT_EQ(events->RaycastAll({110.0f, 50.0f}).size(), 1u);
}

}  // namespace
}  // namespace velk::test

namespace velk::test {
namespace {

TEST_F(Canvases, AMaskThatLayoutMovesClipsAtItsNewPlaceInTheSameUpdate) {
  // A row lays out a spacer and a mask; widening the spacer pushes the mask to the right.
  RectTransform* row = MakeRect("row", nullptr, {300.0f, 50.0f}, {});
  row->SetLocalPosition({150.0f, 25.0f, 0.0f});
  auto* group = row->GetSceneObject()->AddComponent<HorizontalLayoutGroup>();
  // Without forced expansion the children keep their preferred widths. Otherwise the row's spare
  // width would be shared out and the mask would not start at 10.
  group->SetChildForceExpand(false, false);
  RectTransform* spacer = MakeRect("spacer", row, {10.0f, 50.0f});
  auto* spacerSize = spacer->GetSceneObject()->AddComponent<LayoutElement>();
  spacerSize->SetPreferredWidth(10.0f);
  RectTransform* view = MakeRect("view", row, {50.0f, 50.0f});
  auto* viewSize = view->GetSceneObject()->AddComponent<LayoutElement>();
  viewSize->SetPreferredWidth(50.0f);
  viewSize->SetPreferredHeight(50.0f);
  view->GetSceneObject()->AddComponent<RectMask2D>();
  RectTransform* inner = MakeRect("inner", view, {20.0f, 20.0f});
  auto* image = inner->GetSceneObject()->AddComponent<Image>();
  Canvas::ForceUpdateCanvases();
  // The clip rectangle is worth comparing only once the image is known to be clipped.
  ASSERT_TRUE(image->IsClipped());
  EXPECT_EQ(image->GetClipRect(), Rect(10.0f, 0.0f, 50.0f, 50.0f));

  spacerSize->SetPreferredWidth(100.0f);
  // A single update has to finish the layout before it clips. In the other order the rectangle
  // would still start at 10, one update behind the mask.
  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(image->GetClipRect(), Rect(100.0f, 0.0f, 50.0f, 50.0f));
}

}  // namespace
}  // namespace velk::test
