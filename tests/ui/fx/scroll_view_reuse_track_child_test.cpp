// The sticky copy of a tracked list row: pinned below or above the list while its row is out of
// sight, hidden while the row is inside the show area, and pinned again when the row leaves.
#include "ui/fx/scroll_view_reuse_track_child.h"

#include <gtest/gtest.h>

#include "engine/lua/lua_runtime.h"
#include "engine/lua/lua_value.h"
#include "fx_fixture.h"
#include "ui/kit/lists/u_scroll_view_reuse.h"
#include "ui/kit/u_scroll_rect.h"

namespace velk::test {
namespace {

using Velk::UI::UIScrollViewReuseTrackChild;
using Velk::UI::UScrollRect;
using Velk::UI::UScrollViewReuse;

/// A vertical reuse list of 50 rows of 200 (five a view) in a 400 by 1000 view, and a sticky copy
/// that waits 450 below the list's middle.
class StickyRowTest : public FxTest {
 protected:
  void SetUp() override {
    FxTest::SetUp();
    _lua = LuaRuntime::Create();
    SceneObject* object = Box("list", {400.0f, 1000.0f}, {360.0f, 640.0f}, Root());
    auto* rect = static_cast<RectTransform*>(object->GetTransform());
    auto* scroll = object->AddComponent<UScrollRect>();
    RectTransform* content = MakeRect("content", rect, {0.0f, 0.0f});
    content->SetPivot({0.0f, 1.0f});
    scroll->SetContent(content);
    scroll->SetInertia(false);
    RectTransform* cell = MakeRect("cell", rect, {400.0f, 200.0f});
    cell->GetSceneObject()->AddComponent<UReuseCell>();
    _list = object->AddComponent<UScrollViewReuse>();
    _list->cellObject = cell->GetSceneObject();
    object->SetActive(true);
    LuaValueList made = _lua->Execute(R"(
      return function(list, count)
        list:InitWithData(count, function(trans) return {} end, nil)
      end)",
                                      "fill");
    const LuaValue args[] = {LuaValue(Ref<Object>(_list)), LuaValue(50)};
    made.front().AsFunction().CallList(args);

    SceneObject* host = Box("sticky", {400.0f, 1000.0f}, {360.0f, 640.0f}, Root());
    _copy = MakeRect("self", host->GetTransform(), {400.0f, 200.0f}, {0.0f, -450.0f});
    _sticky = host->AddComponent<UIScrollViewReuseTrackChild>();
    _sticky->rootTrans = Root();
    _sticky->showArena = rect;
    _sticky->scrollView = _list;
    _sticky->selfTrans = _copy;
    host->SetActive(true);
    Frame();
  }
  void TearDown() override {
    _lua->Close();
    FxTest::TearDown();
  }
  void JumpTo(int item) {
    _list->navigationToIndex(item, {}, true, false, 0.0f, 0, false, false);
    Frame(2);
  }
  bool Shown() const { return _copy->GetSceneObject()->GetActiveSelf(); }
  float PinnedAt() const { return _copy->GetLocalPosition().y; }

  Ref<LuaRuntime> _lua;
  UScrollViewReuse* _list = nullptr;
  RectTransform* _copy = nullptr;
  UIScrollViewReuseTrackChild* _sticky = nullptr;
};

TEST_F(StickyRowTest, TheCopyIsPinnedWhileItsRowIsOutOfSightAndHidesWhileItIsIn) {
  EXPECT_FLOAT_EQ(_sticky->transYOffset, -450.0f);
  _sticky->InitTrackData(30);
  EXPECT_TRUE(Shown());
  EXPECT_FLOAT_EQ(PinnedAt(), -450.0f) << "an item below the view waits at the bottom";

  JumpTo(30);
  EXPECT_TRUE(_sticky->inViewPort);
  EXPECT_FALSE(Shown()) << "its row is inside the show area";
  EXPECT_TRUE(_sticky->staticTransHide);

  JumpTo(1);
  EXPECT_FALSE(_sticky->inViewPort);
  EXPECT_TRUE(Shown());
  EXPECT_FLOAT_EQ(PinnedAt(), -450.0f);

  // An item above the view waits at the top; tracking nothing hides the copy.
  JumpTo(40);
  _sticky->InitTrackData(2);
  EXPECT_TRUE(Shown());
  EXPECT_FLOAT_EQ(PinnedAt(), 450.0f);
  _sticky->InitTrackData(0);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(_sticky->curTrackData, -1);
}

TEST_F(StickyRowTest, AnchorNodesPlaceThePinnedCopy) {
  RectTransform* top = MakeRect("top", Root(), {1.0f, 1.0f}, {0.0f, 380.0f});
  RectTransform* bottom = MakeRect("bottom", Root(), {1.0f, 1.0f}, {0.0f, -390.0f});
  _sticky->topPos = top;
  _sticky->bottomPos = bottom;
  _sticky->InitTrackData(30);
  EXPECT_FLOAT_EQ(PinnedAt(), -390.0f);
  JumpTo(45);
  _sticky->InitTrackData(3);
  EXPECT_FLOAT_EQ(PinnedAt(), 380.0f);
}

}  // namespace
}  // namespace velk::test
