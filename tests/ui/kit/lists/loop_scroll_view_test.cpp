/*
 * Drives a list that shows thousands of rows through a few reused cells, using touches, jumps and
 * hand-made pointer events. The tests build it with MakeList and Fill, then run frames before they
 * read rows back. ExpectConsistent checks the rows after a movement, and bounds on the cell count
 * show that cells are reused rather than added. The first test also renders the list where a
 * graphics context and a font are available.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/base/error.h"
#include "engine/gfx/device.h"
#include "engine/gfx/draw_context.h"
#include "engine/gfx/rgba_image.h"
#include "engine/text/font.h"
#include "engine/ui/slider.h"
#include "loop_list_fixture.h"

namespace velk::test {
namespace {

using Velk::UI::ULoopScrollView;

class LoopLists : public LoopListTest {
 protected:
  /// A finger pressed at `from`, moved to `to` over `steps` frames, and lifted there.
  void Fling(Vector2 from, Vector2 to, int steps) {
    Touch(TouchPhase::Began, from);
    // Four steps from y 450 to y 850 land on 550, 650, 750 and 850. The lift repeats the last
    // point, so it adds no movement of its own. With 0 steps the lift follows the press directly.
    for (int i = 1; i <= steps; ++i)
      Touch(TouchPhase::Moved, Vector2::Lerp(from, to, float(i) / float(steps)));
    Touch(TouchPhase::Ended, to);
  }
  /// Frames until the content rests (at most `limit`).
  void Settle(ULoopScrollView* list, int limit = 300) {
    // The limit keeps a list that never comes to rest from hanging the test; the frame after the
    // loop runs in either case.
    for (int i = 0; i < limit && list->GetVelocity() != Vector2{}; ++i)
      Frame();
    Frame();
  }
};

TEST_F(LoopLists, AFlungListOfTenThousandRowsKeepsAScreenfulOfCellsWithTheirOwnLabels) {
  ULoopScrollView* list = MakeList();
  Fill(list, 10000);
  Frame();
  EXPECT_EQ(list->GetItemTypeStart(), 0);
  ExpectConsistent(*list);

  Fling({360.0f, 450.0f}, {360.0f, 850.0f}, 4);
  EXPECT_GT(list->GetVelocity().y, 1000.0f) << "the release carries on";
  Settle(list);
  const int afterFling = list->GetItemTypeStart();
  EXPECT_GT(afterFling, 10) << "the fling scrolled far past the first screen";
  ExpectConsistent(*list);
  // A screenful is ten rows; a line or two more wait at each end.
  EXPECT_LE(list->CellCount(), 16);

  list->SrollToCell(4999, {}, true, 0.0f, false);
  Frame();
  ExpectConsistent(*list);
  const auto shown = ShownCells(*list);
  // Indices count from 0 and labels from 1, so item 4999 reads "Row 5000".
  EXPECT_EQ(shown.front().label, "Row 5000");
  EXPECT_NEAR(shown.front().top, kViewCentre.y + kViewSize.y / 2.0f, 0.01f)
      << "the row is at the top of the view";
  EXPECT_LE(list->CellCount(), 16);

  // A drag back down from there reaches the rows before 5,000.
  Fling({360.0f, 700.0f}, {360.0f, 520.0f}, 6);
  Settle(list);
  EXPECT_LT(list->GetItemTypeStart(), 4999);
  ExpectConsistent(*list);

  // The device is created after the scrolling checks, so a machine that cannot render has still
  // run them before the skip.
  GraphicsDeviceOptions options;
  options.width = 720;
  options.height = 1280;
  std::unique_ptr<GraphicsDevice> device;
  try {
    device = GraphicsDevice::Create(options);
  } catch (const StateError& error) {
    GTEST_SKIP() << "no surfaceless EGL context for the picture: " << error.what();
  }
  if (!Font::Default()) GTEST_SKIP() << "no fonts installed";
  list->SrollToCell(4999, {}, true, 0.0f, false);
  Frame();
  Frame();
  Canvas::ForceUpdateCanvases();
  DrawContext& draw = DrawContext::Get();
  draw.SetRenderTarget(nullptr);
  draw.Clear(true, true, Color(0.0f, 0.0f, 0.0f, 1.0f));
  _canvas->Render();
  const RgbaImage picture = ReadScreen();
  // The view is drawn, and its icons: orange squares left of each label.
  const int iconX = int(kViewCentre.x - 170.0f);
  // Half the view's height above its centre is the top edge; half a row below that is the middle
  // of the first row.
  const int firstRowY = int(kViewCentre.y + kViewSize.y / 2.0f - kRow / 2.0f);
  const char* out = std::getenv("VELK_TEST_PICTURES");
  if (out) SavePng((std::filesystem::path(out) / "loop_list_row_5000.png").string(), picture);
  EXPECT_GT(picture.Channel(iconX, firstRowY, 0), 200);
  EXPECT_LT(picture.Channel(int(kViewCentre.x), 100, 0), 10) << "nothing outside the view";
}

TEST_F(LoopLists, AJumpFarIntoTheListMovesTheWindowInOnePassAndKeepsItsCells) {
  ULoopScrollView* list = MakeList();
  Fill(list, 10000);
  Frame();
  const int cells = list->CellCount();
  list->SetVerticalNormalizedPosition(0.5f);
  Frame();
  // With ten of 10000 rows in view the first one ranges from 0 to 9990, and half of that is 4995.
  EXPECT_NEAR(list->GetItemTypeStart(), 4995, 10);
  EXPECT_EQ(list->CellCount(), cells) << "the jump reused the cells it had";
  ExpectConsistent(*list);
  EXPECT_NEAR(list->GetVerticalNormalizedPosition(), 0.5f, 0.01f);
}

TEST_F(LoopLists, AnEmptyListStandsInTheMiddleAndShowsAWholeScrollbar) {
  ULoopScrollView* list = MakeList();
  RectTransform* barRect = MakeRect("bar", Root(), {20.0f, 600.0f});
  auto* bar = barRect->GetSceneObject()->AddComponent<Scrollbar>();
  // The bar starts at a size other than 1, so the check at the end shows that the list resized it.
  bar->SetSize(0.3f);
  list->SetVerticalScrollbar(bar);
  Fill(list, 0);
  Frame();
  EXPECT_EQ(list->GetVerticalNormalizedPosition(), 0.5f);
  EXPECT_EQ(list->GetHorizontalNormalizedPosition(), 0.5f);
  list->SetVerticalNormalizedPosition(0.2f);
  EXPECT_EQ(list->GetVerticalNormalizedPosition(), 0.5f);
  EXPECT_EQ(bar->GetSize(), 1.0f);
}

TEST_F(LoopLists, OnlyThePrimaryButtonDragsAndASidewaysWheelScrollsAVerticalList) {
  ULoopScrollView* list = MakeList();
  Fill(list, 100);
  Frame();
  int begins = 0;
  Ref<Object> owner = MakeRef<Object>();
  list->OnScrollBeginDrag += Delegate<void()>::Closure(owner.Get(), [&begins] { ++begins; });
  Ref<PointerEventData> event = MakeRef<PointerEventData>();
  event->position = kViewCentre;
  event->button = PointerButton::Right;
  list->OnBeginDrag(*event);
  EXPECT_EQ(begins, 0);
  EXPECT_FALSE(list->IsDragging());
  event->button = PointerButton::Left;
  list->OnBeginDrag(*event);
  list->OnEndDrag(*event);
  EXPECT_EQ(begins, 1);

  const float before = list->GetContent()->GetAnchoredPosition().y;
  // The sideways part, 30, outweighs the vertical -1. The content must move by exactly 30, so the
  // two are neither added nor is the smaller one used.
  event->scrollDelta = {30.0f, -1.0f};
  list->OnScroll(*event);
  EXPECT_NEAR(list->GetContent()->GetAnchoredPosition().y, before + 30.0f, 0.01f)
      << "the sideways turn, the larger, moves the list";
}

}  // namespace
}  // namespace velk::test
