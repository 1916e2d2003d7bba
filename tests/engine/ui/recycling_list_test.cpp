#include "engine/ui/recycling_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ui/rect_transform.h"
#include "ui_fixture.h"

namespace velk::test {
namespace {

/// Records the views it makes and the binds, as the game's list does through its scripts.
class NumberList : public RecyclingList {
 public:
  int created = 0;
  std::vector<int> bound;
  std::vector<int> recycled;

 protected:
  Ref<ItemViewHolder> CreateViewHolder(int itemIndex) override {
    ++created;
    auto holder = MakeRef<ItemViewHolder>();
    holder->Init(*GetItemTemplate(), *GetContent(), itemIndex);
    return holder;
  }
  void UpdateViewHolder(ItemViewHolder& holder) override { bound.push_back(holder.GetItemIndex()); }
  void OnBeforeRecycleOrDisableViewHolder(ItemViewHolder& holder, int) override {
    recycled.push_back(holder.GetItemIndex());
  }
};

class RecyclingLists : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    RectTransform* view = MakeRect("list", nullptr, {200.0f, 100.0f});
    _list = view->GetSceneObject()->AddComponent<NumberList>();
    RectTransform* content = MakeRect("content", view, {200.0f, 0.0f});
    RectTransform* item = MakeRect("item", view, {200.0f, 30.0f});
    item->GetSceneObject()->SetActive(false);
    _list->SetContent(content);
    _list->SetViewport(view);
    _list->SetItemTemplate(item);
    _list->SetSpacing(10.0f);
  }

  std::vector<int> Shown() const {
    std::vector<int> shown;
    for (int i = 0; i < _list->GetItemsCount(); ++i) {
      if (_list->GetViewHolderIfVisible(i)) shown.push_back(i);
    }
    return shown;
  }

  NumberList* _list = nullptr;
};

TEST_F(RecyclingLists, OnlyItemsInTheViewHaveViewsAndScrolledOutOnesAreReused) {
  _list->ResetItems(1000);
  // Items 30 high, 10 apart: 0 to 2 show in a view of 100 (item 2 starts at 80).
  EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(_list->created, 3);
  const struct {
    int index;
    float viewportOffset;
    float pivot;
    std::vector<int> shown;
  } cases[] = {
      {500, 0.0f, 0.0f, {500, 501, 502}},
      {500, 0.5f, 0.5f, {499, 500, 501}},
      {999, 1.0f, 1.0f, {997, 998, 999}},  // the end: clamped to the content
      {-3, 0.0f, 0.0f, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    _list->ScrollTo(c.index, c.viewportOffset, c.pivot);
    EXPECT_EQ(Shown(), c.shown) << c.index;
  }
  // Views were reused: no more than a screenful was ever made.
  EXPECT_LE(_list->created, 4);
  EXPECT_FALSE(_list->recycled.empty());
  // The bound views sit where their items are.
  ItemViewHolder* first = _list->GetViewHolderIfVisible(1);
  ASSERT_NE(first, nullptr);
  EXPECT_FLOAT_EQ(first->GetRoot()->GetAnchoredPosition().y, -40.0f);
  EXPECT_FLOAT_EQ(_list->GetContent()->GetRect().height, 1000 * 40.0f - 10.0f);
}

TEST_F(RecyclingLists, ItemsOfTheirOwnSizesInsertRemoveAndResize) {
  _list->ResetItems(10);
  EXPECT_FLOAT_EQ(_list->RequestChangeItemSizeAndUpdateLayout(0, 75.0f), 75.0f);
  EXPECT_FLOAT_EQ(_list->GetItemOffset(1), 85.0f);
  EXPECT_EQ(Shown(), (std::vector<int>{0, 1}));
  _list->RequestChangeItemSizeAndUpdateLayout(0, 30.0f);
  EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2}));

  // Two items before the first: the views move up the indices with their items.
  _list->bound.clear();
  _list->InsertItems(0, 2);
  EXPECT_EQ(_list->GetItemsCount(), 12);
  EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(_list->bound, (std::vector<int>{0, 1}));  // only the new items were bound
  _list->RemoveItems(0, 3);
  EXPECT_EQ(_list->GetItemsCount(), 9);
  EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2}));
  // Out of range: clamped or ignored, never a crash.
  _list->RemoveItems(50, 2);
  _list->InsertItems(99, 1);
  EXPECT_EQ(_list->GetItemsCount(), 10);
  EXPECT_FLOAT_EQ(_list->RequestChangeItemSizeAndUpdateLayout(42, 10.0f), 0.0f);

  // With its end edge stationary, a grown item pushes the content back by its growth.
  _list->ScrollTo(5);
  const float before = _list->GetContent()->GetAnchoredPosition().y;
  _list->RequestChangeItemSizeAndUpdateLayout(4, 50.0f, true);
  EXPECT_FLOAT_EQ(_list->GetContent()->GetAnchoredPosition().y, before + 20.0f);
}

TEST_F(RecyclingLists, AGlideArrivesOnceAndADragEndsIt) {
  _list->ResetItems(100);
  int done = 0;
  EXPECT_TRUE(_list->SmoothScrollTo(50, 0.5f, 0.0f, 0.0f,
                                    Delegate<void()>::Closure(nullptr, [&] { ++done; })));
  EXPECT_FALSE(_list->SmoothScrollTo(10, 0.5f, 0.0f, 0.0f));  // one glide at a time
  Frame(8);
  EXPECT_TRUE(_list->IsAnimating());
  Frame(10);
  EXPECT_FALSE(_list->IsAnimating());
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Shown(), (std::vector<int>{50, 51, 52}));

  _list->SmoothScrollTo(0, 1.0f, 0.0f, 0.0f, Delegate<void()>::Closure(nullptr, [&] { ++done; }));
  Frame(2);
  PointerEventData drag;
  _list->OnBeginDrag(drag);
  EXPECT_FALSE(_list->IsAnimating());
  Frame(40);
  EXPECT_EQ(done, 1);

  // A duration that is no positive number jumps, and is done at once.
  EXPECT_TRUE(_list->SmoothScrollTo(20, std::nanf(""), 0.0f, 0.0f,
                                    Delegate<void()>::Closure(nullptr, [&] { ++done; })));
  EXPECT_FALSE(_list->IsAnimating());
  EXPECT_EQ(done, 2);
  EXPECT_EQ(Shown(), (std::vector<int>{20, 21, 22}));
}

}  // namespace
}  // namespace velk::test
