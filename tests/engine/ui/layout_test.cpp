/*
 * Builds small trees of rectangles under row, column and grid groups, runs one canvas update and
 * compares where the children end up. No position is valid before
 * CanvasUpdateRegistry::PerformUpdate, so each change to a group or fitter is followed by another
 * call to it. Placed turns a rectangle into its parent's space and ExpectRect compares the result
 * with hand-worked numbers. Parents are centred on the origin with y pointing up, so a 300 x 100
 * row starts at (-150, 50) in its top left corner.
 */
#include "engine/ui/layout.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/gfx/texture.h"
#include "engine/ui/image.h"
#include "ui_fixture.h"

namespace velk::test {
namespace {

using Layouts = UITest;

/// The rectangle's bottom-left and top-right corners in its parent's space.
Rect Placed(const RectTransform* rect) {
  // GetRect is relative to the pivot, so adding the local position gives the corner in the parent.
  // A centred 20 x 30 cell at (-130, 30) has its rectangle at (-10, -15) and is placed at (-140,
  // 15). Scale and rotation are not taken into account.
  const Rect r = rect->GetRect();
  const Vector3 p = rect->GetLocalPosition();
  return {p.x + r.x, p.y + r.y, r.width, r.height};
}

void ExpectRect(const RectTransform* rect, Rect expected) {
  const Rect placed = Placed(rect);
  EXPECT_NEAR(placed.x, expected.x, 1e-3f) << rect->GetName();
  EXPECT_NEAR(placed.y, expected.y, 1e-3f) << rect->GetName();
  EXPECT_NEAR(placed.width, expected.width, 1e-3f) << rect->GetName();
  EXPECT_NEAR(placed.height, expected.height, 1e-3f) << rect->GetName();
}

TEST_F(Layouts, ARowPlacesChildrenWithPaddingSpacingAndAlignment) {
  // 300 x 100, centred on the origin: its rectangle spans (-150, -50)..(150, 50).
  RectTransform* row = MakeRect("row", nullptr, {300.0f, 100.0f});
  auto* group = row->GetSceneObject()->AddComponent<HorizontalLayoutGroup>();
  // The group neither sizes nor stretches the cells, so they keep widths of 20, 30 and 40.
  group->SetChildControlSize(false, false);
  group->SetChildForceExpand(false, false);
  // The order is left, right, top, bottom: 10 on the left and 5 at the top.
  group->SetPadding({10, 0, 5, 0});
  group->SetSpacing(4.0f);
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 3; ++i)
    cells.push_back(MakeRect("cell" + std::to_string(i), row, {20.0f + 10.0f * i, 30.0f}));
  CanvasUpdateRegistry::PerformUpdate();
  // Each x is the last one plus its width and the spacing: -150 + 10 = -140, then -140 + 20 + 4 =
  // -116, then -116 + 30 + 4 = -82. The y is 50 - 5 - 30 = 15.
  ExpectRect(cells[0], {-140.0f, 15.0f, 20.0f, 30.0f});
  ExpectRect(cells[1], {-116.0f, 15.0f, 30.0f, 30.0f});
  ExpectRect(cells[2], {-82.0f, 15.0f, 40.0f, 30.0f});
  EXPECT_FLOAT_EQ(group->GetPreferredWidth(), 10.0f + 20.0f + 30.0f + 40.0f + 8.0f);

  // Centred: the 98 x 30 block sits in the middle of what the padding leaves, 96 in from the
  // left padding and 32.5 below the top one.
  group->SetChildAlignment(TextAnchor::MiddleCenter);
  CanvasUpdateRegistry::PerformUpdate();
  ExpectRect(cells[0], {-150.0f + 10.0f + 96.0f, 50.0f - 5.0f - 32.5f - 30.0f, 20.0f, 30.0f});
}

TEST_F(Layouts, ControlledChildrenShareSpareRoomByFlexibleWeight) {
  RectTransform* row = MakeRect("row", nullptr, {300.0f, 50.0f});
  auto* group = row->GetSceneObject()->AddComponent<HorizontalLayoutGroup>();
  // Spare width goes by flexible weight alone, while the forced height gives each laid-out child
  // the row's full 50.
  group->SetChildForceExpand(false, true);
  RectTransform* fixed = MakeRect("fixed", row, {});
  fixed->GetSceneObject()->AddComponent<LayoutElement>()->SetPreferredWidth(100.0f);
  RectTransform* one = MakeRect("one", row, {});
  one->GetSceneObject()->AddComponent<LayoutElement>()->SetFlexibleWidth(1.0f);
  RectTransform* three = MakeRect("three", row, {});
  three->GetSceneObject()->AddComponent<LayoutElement>()->SetFlexibleWidth(3.0f);
  RectTransform* ignored = MakeRect("ignored", row, {7.0f, 7.0f});
  // This child must keep its size and take no room from the others.
  ignored->GetSceneObject()->AddComponent<LayoutElement>()->SetIgnoreLayout(true);
  CanvasUpdateRegistry::PerformUpdate();
  // The fixed child leaves 300 - 100 = 200, which weights of 1 and 3 split into 50 and 150.
  ExpectRect(fixed, {-150.0f, -25.0f, 100.0f, 50.0f});
  ExpectRect(one, {-50.0f, -25.0f, 50.0f, 50.0f});
  ExpectRect(three, {0.0f, -25.0f, 150.0f, 50.0f});
  EXPECT_FLOAT_EQ(ignored->GetRect().width, 7.0f);
}

TEST_F(Layouts, ImagesAskForTheirSpriteSize) {
  RectTransform* row = MakeRect("row", nullptr, {300.0f, 50.0f});
  auto* group = row->GetSceneObject()->AddComponent<HorizontalLayoutGroup>();
  // Without forced expansion an icon keeps its sprite's height of 20 instead of filling the row's
  // 50.
  group->SetChildForceExpand(false, false);
  auto* fitter = row->GetSceneObject()->AddComponent<ContentSizeFitter>();
  fitter->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
  Ref<Texture2D> texture = MakeRef<Texture2D>(64, 64);
  // Smaller than its 64 x 64 texture, so the sizes show that the sprite's rectangle counts: two
  // icons make 2 * 48 = 96.
  Ref<Sprite> sprite = Sprite::Create(texture.Get(), {0, 0, 48, 20});
  for (int i = 0; i < 2; ++i) {
    RectTransform* icon = MakeRect("icon", row, {});
    icon->GetSceneObject()->AddComponent<Image>()->SetSprite(sprite.Get());
  }
  CanvasUpdateRegistry::PerformUpdate();
  EXPECT_FLOAT_EQ(row->GetRect().width, 96.0f);
  EXPECT_FLOAT_EQ(static_cast<RectTransform*>(row->GetChild(1))->GetRect().height, 20.0f);
}

TEST_F(Layouts, AFitterSizesAColumnToItsContent) {
  RectTransform* column = MakeRect("column", nullptr, {80.0f, 10.0f});
  auto* group = column->GetSceneObject()->AddComponent<VerticalLayoutGroup>();
  group->SetChildForceExpand(true, false);
  group->SetSpacing(2.0f);
  group->SetPadding({0, 0, 3, 3});
  auto* fitter = column->GetSceneObject()->AddComponent<ContentSizeFitter>();
  fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
  for (int i = 0; i < 4; ++i) {
    RectTransform* item = MakeRect("item" + std::to_string(i), column, {});
    auto* element = item->GetSceneObject()->AddComponent<LayoutElement>();
    // The minimum and preferred heights differ so that the two fit modes give different totals.
    element->SetMinHeight(10.0f);
    element->SetPreferredHeight(20.0f);
  }
  CanvasUpdateRegistry::PerformUpdate();
  // Two paddings, four items and three gaps: 3 + 80 + 6 + 3 = 92. With minimum heights the same
  // sum is 52.
  EXPECT_FLOAT_EQ(column->GetRect().height, 3.0f + 4 * 20.0f + 3 * 2.0f + 3.0f);
  // The column's top stays where its pivot puts it; the last item ends 3 above its bottom.
  auto* last = static_cast<RectTransform*>(column->GetChild(3));
  EXPECT_NEAR(Placed(last).y, column->GetRect().YMin() + 3.0f, 1e-3f);
  EXPECT_FLOAT_EQ(Placed(last).width, 80.0f);

  fitter->SetVerticalFit(ContentSizeFitter::FitMode::MinSize);
  CanvasUpdateRegistry::PerformUpdate();
  EXPECT_FLOAT_EQ(column->GetRect().height, 3.0f + 4 * 10.0f + 3 * 2.0f + 3.0f);
}

TEST_F(Layouts, AGridFillsRowsFromItsStartCorner) {
  RectTransform* grid = MakeRect("grid", nullptr, {200.0f, 200.0f});
  auto* group = grid->GetSceneObject()->AddComponent<GridLayoutGroup>();
  group->SetCellSize({40.0f, 30.0f});
  group->SetSpacing({5.0f, 10.0f});
  // Five cells in two columns make three rows, the last holding one cell.
  group->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount, 2);
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 5; ++i)
    cells.push_back(MakeRect("cell" + std::to_string(i), grid, {}));
  CanvasUpdateRegistry::PerformUpdate();
  ExpectRect(cells[0], {-100.0f, 70.0f, 40.0f, 30.0f});
  ExpectRect(cells[1], {-55.0f, 70.0f, 40.0f, 30.0f});
  // The third row is two steps of 30 + 10 below the first, and the cell is back in the first
  // column.
  ExpectRect(cells[4], {-100.0f, 70.0f - 80.0f, 40.0f, 30.0f});
  EXPECT_FLOAT_EQ(group->GetPreferredHeight(), 3 * 30.0f + 2 * 10.0f);

  // Only the filling order turns round; the block of cells stays at the grid's top left.
  group->SetStartCorner(GridLayoutGroup::Corner::LowerRight);
  CanvasUpdateRegistry::PerformUpdate();
  // From the lower right of the 85 x 110 block: the first cell is bottom right of it.
  ExpectRect(cells[0], {-55.0f, 70.0f - 80.0f, 40.0f, 30.0f});

  // The count of 1 does not limit a flexible grid; the width decides. Four columns need 4 * 40 + 3
  // * 5 = 175, a fifth would need 220, so the fifth cell wraps to y = 70 - 40 = 30.
  group->SetConstraint(GridLayoutGroup::Constraint::Flexible, 1);
  group->SetStartCorner(GridLayoutGroup::Corner::UpperLeft);
  CanvasUpdateRegistry::PerformUpdate();
  // 200 wide fits four 40-wide cells with 5 between them.
  ExpectRect(cells[3], {-100.0f + 3 * 45.0f, 70.0f, 40.0f, 30.0f});
  ExpectRect(cells[4], {-100.0f, 30.0f, 40.0f, 30.0f});
}

}  // namespace
}  // namespace velk::test
