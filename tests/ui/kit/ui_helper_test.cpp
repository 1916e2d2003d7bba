// The scripts' helpers: the breadth-first name search, layer walks, colour parsing, string
// helpers and rectangle overlap.
#include <gtest/gtest.h>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/gfx/texture.h"
#include "engine/scene/scene_object.h"
#include "kit_fixture.h"
#include "ui/kit/tween_layout_child_in.h"
#include "ui/kit/u_scroll_rect.h"
#include "ui/kit/ui_helper.h"

namespace velk::test {
namespace {

using Velk::UI::UIHelper;

using UIHelperTest = KitTest;

// A null parent makes the new object a root.
SceneObject* Node(const std::string& name, SceneObject* parent) {
  return SceneObject::Create(name, parent ? parent->GetTransform() : nullptr);
}

TEST_F(UIHelperTest, FindChildPrefersTheShallowestMatchAndIgnoresCloneMarks) {
  SceneObject* root = Node("Panel(Clone)", nullptr);
  SceneObject* a = Node("A", root);
  Node("Icon", a);
  SceneObject* direct = Node("Icon(Clone)", root);

  // The Icon under A was created first but lies one level deeper, so a depth-first search would
  // return the wrong one.
  EXPECT_EQ(UIHelper::FindChild("Icon", root->GetTransform()), direct->GetTransform());
  // The starting transform is itself a candidate, and its clone mark is ignored as well.
  EXPECT_EQ(UIHelper::FindChild("Panel", root->GetTransform()), root->GetTransform());
  EXPECT_EQ(UIHelper::FindChild("Missing", root->GetTransform()), nullptr);
  EXPECT_EQ(UIHelper::FindChild("Icon", nullptr), nullptr);
  // Names are compared with regard to case.
  EXPECT_EQ(UIHelper::FindChild("icon", root->GetTransform()), nullptr);
}

TEST_F(UIHelperTest, FirstAndLastChildCanSkipInactiveOnes) {
  SceneObject* root = Node("root", nullptr);
  SceneObject* first = Node("first", root);
  SceneObject* middle = Node("middle", root);
  SceneObject* last = Node("last", root);
  // With both ends inactive, middle is the one active child, so the first and last searches that
  // skip inactive children must both arrive at it.
  first->SetActive(false);
  last->SetActive(false);

  EXPECT_EQ(UIHelper::GetFirstChild(root->GetTransform(), false), first->GetTransform());
  EXPECT_EQ(UIHelper::GetFirstChild(root->GetTransform(), true), middle->GetTransform());
  EXPECT_EQ(UIHelper::GetLastChild(root->GetTransform(), true), middle->GetTransform());
  // A transform without children gives null.
  EXPECT_EQ(UIHelper::GetLastChild(middle->GetTransform(), false), nullptr);
}

TEST_F(UIHelperTest, LayerWalksReachEveryLevelAndChangeOnlyTheMatchingLayer) {
  SceneObject* root = Node("root", nullptr);
  SceneObject* branch = Node("branch", root);
  SceneObject* leaf = Node("leaf", branch);
  SceneObject* sideLeaf = Node("side", root);

  UIHelper::SetLayer(5, root);
  for (SceneObject* object : {root, branch, leaf, sideLeaf})
    EXPECT_EQ(object->GetLayer(), 5);

  // This takes the leaf off layer 5, so the following ChangeLayer from 5 to 8 has one object it
  // must leave alone.
  UIHelper::SetLayer(0, leaf->GetTransform());
  UIHelper::ChangeLayer(5, 8, root);
  EXPECT_EQ(root->GetLayer(), 8);
  EXPECT_EQ(branch->GetLayer(), 8);
  EXPECT_EQ(sideLeaf->GetLayer(), 8);
  EXPECT_EQ(leaf->GetLayer(), 0);
  // The cast selects the SceneObject overload, as a bare nullptr would fit the Transform one
  // equally well. The call passes by returning without a crash.
  UIHelper::SetLayer(3, static_cast<SceneObject*>(nullptr));
}

TEST_F(UIHelperTest, HexColoursParseWithOptionalAlphaAndRejectBadText) {
  const Color orange = UIHelper::HexToColor("FF8000");
  EXPECT_FLOAT_EQ(orange.r, 1.0f);
  // Hex 80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(orange.g, 0.502f, 1e-3f);
  EXPECT_FLOAT_EQ(orange.b, 0.0f);
  EXPECT_FLOAT_EQ(orange.a, 1.0f);
  // Digits may be of either case, and the fourth pair is the alpha: 7F is 127.
  EXPECT_FLOAT_EQ(UIHelper::HexToColor("0000ff7F").a, 127.0f / 255.0f);
  EXPECT_FLOAT_EQ(UIHelper::HexToColor("0000FF").a, 1.0f);

  // The cases are empty text, too few digits, letters that are not hex digits, a leading hash
  // sign, and an alpha pair whose last digit is bad.
  for (const char* bad : {"", "FF80", "GG0000", "#FF8000", "FF00007Z"}) {
    EXPECT_THROW(UIHelper::HexToColor(bad), FormatError) << bad;
  }
}

TEST_F(UIHelperTest, StringHelpersCountUtf16AndReportBadFormatsOrRanges) {
  EXPECT_EQ(UIHelper::CSStringFormat("{0} of {1}", {"3", "5"}), "3 of 5");
  {
    LogCapture log;
    // When an argument is missing, the format comes back untouched instead of half filled, and the
    // error log gives the number of arguments passed, here 1.
    EXPECT_EQ(UIHelper::CSStringFormat("{0} and {1}", {"one"}), "{0} and {1}");
    EXPECT_TRUE(log.Contains("{0} and {1} 参数错误 传过来1", LogLevel::Error));
  }

  // "é" is one UTF-16 unit, the emoji two.
  const std::string text = "aé😀b";
  // The units are a 1, é 1, emoji 2 and b 1, which makes 5, though the UTF-8 text has more bytes.
  EXPECT_EQ(UIHelper::CSStringLen(text), 5);
  EXPECT_EQ(UIHelper::CSStringLen(""), 0);
  // The last argument is a length in UTF-16 units, so 3 units from position 1 cover é and both
  // halves of the emoji.
  EXPECT_EQ(UIHelper::CSStringSub(text, 1, 3), "é😀");
  // Empty text gives empty text even for a start beyond its end, where other text would raise an
  // error.
  EXPECT_EQ(UIHelper::CSStringSub("", 4, 2), "");
  // Start 4 plus length 3 is 7, past the 5 units of the text.
  EXPECT_THROW(UIHelper::CSStringSub(text, 4, 3), IndexError);
  EXPECT_THROW(UIHelper::CSStringSub(text, -1, 1), IndexError);
}

TEST_F(UIHelperTest, RectanglesThatShareAnEdgeCountAsContained) {
  SceneObject* root = Box("root", {400.0f, 400.0f}, {200.0f, 200.0f});
  SceneObject* target = Box("target", {100.0f, 100.0f}, {100.0f, 100.0f}, root->GetTransform());
  // The centres are 100 apart and each rectangle is 100 wide, so this one meets the target along
  // one edge. The one called apart is 200.5 away, which leaves a gap of 100.5.
  SceneObject* touching = Box("touch", {100.0f, 100.0f}, {200.0f, 100.0f}, root->GetTransform());
  SceneObject* apart = Box("apart", {100.0f, 100.0f}, {300.5f, 100.0f}, root->GetTransform());
  auto rect = [](SceneObject* object) { return object->GetComponent<RectTransform>(); };

  EXPECT_TRUE(UIHelper::ContainsRect(rect(root), rect(target), rect(touching)));
  EXPECT_FALSE(UIHelper::ContainsRect(rect(root), rect(target), rect(apart)));
}

TEST_F(UIHelperTest, ADelayedCallRunsOnceAfterItsTimeAndCanBeCancelled) {
  int calls = 0;
  Ref<Object> owner = MakeRef<Object>();
  UIHelper::TweenToDelay(0.1f, Delegate<void()>::Closure(owner.Get(), [&] { ++calls; }));
  // Adding 10 instead of 1 tells the two callbacks apart: a total of 11 would mean the killed one
  // ran as well.
  Tween* cancelled =
      UIHelper::TweenToDelay(0.1f, Delegate<void()>::Closure(owner.Get(), [&] { calls += 10; }));
  cancelled->Kill();
  // One frame is a thirtieth of a second, short of the 0.1 s delay, so nothing may have run yet.
  // The five frames below bring the total to 0.2 s.
  Frame();
  EXPECT_EQ(calls, 0);
  for (int i = 0; i < 5; ++i)
    Frame();
  EXPECT_EQ(calls, 1);
}

TEST_F(UIHelperTest, TexturesAreCutBetweenFractionsAndOnlyScaledDown) {
  // Red grows with x and green with y, so a cut pixel tells where it came from. The source alpha
  // of 0.5 makes the opaque result of a cut visible.
  auto source = MakeRef<Texture2D>(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      source->SetPixel(x, y, {x / 3.0f, y / 3.0f, 0.0f, 0.5f});
  {
    LogCapture log;
    // Start and end are both 0.5 in x, so the cut would have no width: the answer is null and an
    // error is logged.
    EXPECT_EQ(UIHelper::CutTexture(source.Get(), 0.5f, 0.0f, 0.5f, 1.0f), nullptr);
    EXPECT_TRUE(log.Contains("CutTexture startXPer", LogLevel::Error));
  }
  Ref<Texture2D> whole = UIHelper::CutTexture(source.Get(), 0.0f, 0.0f, 1.0f, 1.0f);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->Width(), 4);
  // Fractions 0.5 to 1 of 4 pixels keep columns 2 and 3, so pixel (0, 0) of the cut is source
  // pixel (2, 2), with red 2/3.
  Ref<Texture2D> corner = UIHelper::CutTexture(source.Get(), 0.5f, 0.5f, 1.0f, 1.0f);
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(corner->Width(), 2);
  EXPECT_NEAR(corner->GetPixel(0, 0).r, 2.0f / 3.0f, 0.01f);
  EXPECT_FLOAT_EQ(corner->GetPixel(0, 0).a, 1.0f);  // the cut is opaque

  // A width of 8 exceeds the source's 4, so the same texture object comes back, with its height
  // unchanged too.
  EXPECT_EQ(UIHelper::ScaleTexture(source.Get(), 8.0f, 2.0f), source);
  Ref<Texture2D> half = UIHelper::ScaleTexture(source.Get(), 2.5f, 2.0f);
  EXPECT_EQ(half->Width(), 2);
  EXPECT_EQ(half->Height(), 2);

  // Encoded pictures carry their signatures.
  EXPECT_EQ(UIHelper::EncodeToPNG(source.Get()).substr(1, 3), "PNG");
  const std::string jpeg = UIHelper::EncodeToJPG(source.Get(), 80);
  // The size is asserted first because the checks below index into the string.
  ASSERT_GE(jpeg.size(), 2u);
  EXPECT_EQ(uint8_t(jpeg[0]), 0xFF);
  EXPECT_EQ(uint8_t(jpeg[1]), 0xD8);
}

TEST_F(UIHelperTest, ACellFindsTheFlyInOfTheListWhoseContentHoldsIt) {
  SceneObject* view = Box("list", {100, 100}, {0, 0});
  RectTransform* content = MakeRect("content", view->GetTransform(), {100, 100});
  RectTransform* cell = MakeRect("cell", content, {100, 20});
  RectTransform* inner = MakeRect("inner", cell, {100, 20});
  // The list is recognised through the content set on its scroll rect, not through the object
  // names.
  view->AddComponent<Velk::UI::UScrollRect>()->SetContent(content);
  auto* flyIn = view->AddComponent<Velk::UI::TweenLayoutChildIn>();
  EXPECT_EQ(UIHelper::GetTweenChildInParent(cell), flyIn);
  // The parent of inner is the cell and not a list's content, so no fly-in is found, although the
  // list is further up.
  EXPECT_EQ(UIHelper::GetTweenChildInParent(inner), nullptr);
  EXPECT_EQ(UIHelper::FindComponent<Velk::UI::TweenLayoutChildIn>("list", view->GetTransform()),
            flyIn);
  // This search does climb through the ancestors, from inner past the cell and the content to the
  // list.
  EXPECT_EQ(UIHelper::FindComponentInParents<Velk::UI::UScrollRect>(inner),
            view->GetComponent<Velk::UI::UScrollRect>());

  // A screen point on a plain rectangle of the screen canvas, in its own space.
  Vector2 local;
  const Vector2 screen{10.0f, 5.0f};
  EXPECT_TRUE(UIHelper::ScreenPointToLocalPointInRectangle(cell, screen, nullptr, local));
  // The cell is neither scaled nor turned, so its local point is the screen point less the cell's
  // position.
  const Vector2 origin{cell->GetPosition().x, cell->GetPosition().y};
  EXPECT_EQ(local, screen - origin);
}

}  // namespace
}  // namespace velk::test
