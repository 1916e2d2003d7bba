// The scripts' helpers: the breadth-first name search, layer walks, colour parsing, string
// helpers and rectangle overlap.
#include <gtest/gtest.h>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "kit_fixture.h"
#include "ui/kit/ui_helper.h"

namespace velk::test {
namespace {

using Velk::UI::UIHelper;

using UIHelperTest = KitTest;

SceneObject* Node(const std::string& name, SceneObject* parent) {
  return SceneObject::Create(name, parent ? parent->GetTransform() : nullptr);
}

TEST_F(UIHelperTest, FindChildPrefersTheShallowestMatchAndIgnoresCloneMarks) {
  SceneObject* root = Node("Panel(Clone)", nullptr);
  SceneObject* a = Node("A", root);
  Node("Icon", a);
  SceneObject* direct = Node("Icon(Clone)", root);

  EXPECT_EQ(UIHelper::FindChild("Icon", root->GetTransform()), direct->GetTransform());
  EXPECT_EQ(UIHelper::FindChild("Panel", root->GetTransform()), root->GetTransform());
  EXPECT_EQ(UIHelper::FindChild("Missing", root->GetTransform()), nullptr);
  EXPECT_EQ(UIHelper::FindChild("Icon", nullptr), nullptr);
  EXPECT_EQ(UIHelper::FindChild("icon", root->GetTransform()), nullptr);
}

TEST_F(UIHelperTest, FirstAndLastChildCanSkipInactiveOnes) {
  SceneObject* root = Node("root", nullptr);
  SceneObject* first = Node("first", root);
  SceneObject* middle = Node("middle", root);
  SceneObject* last = Node("last", root);
  first->SetActive(false);
  last->SetActive(false);

  EXPECT_EQ(UIHelper::GetFirstChild(root->GetTransform(), false), first->GetTransform());
  EXPECT_EQ(UIHelper::GetFirstChild(root->GetTransform(), true), middle->GetTransform());
  EXPECT_EQ(UIHelper::GetLastChild(root->GetTransform(), true), middle->GetTransform());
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

  UIHelper::SetLayer(0, leaf->GetTransform());
  UIHelper::ChangeLayer(5, 8, root);
  EXPECT_EQ(root->GetLayer(), 8);
  EXPECT_EQ(branch->GetLayer(), 8);
  EXPECT_EQ(sideLeaf->GetLayer(), 8);
  EXPECT_EQ(leaf->GetLayer(), 0);
  UIHelper::SetLayer(3, static_cast<SceneObject*>(nullptr));
}

TEST_F(UIHelperTest, HexColoursParseWithOptionalAlphaAndRejectBadText) {
  const Color orange = UIHelper::HexToColor("FF8000");
  EXPECT_FLOAT_EQ(orange.r, 1.0f);
  EXPECT_NEAR(orange.g, 0.502f, 1e-3f);
  EXPECT_FLOAT_EQ(orange.b, 0.0f);
  EXPECT_FLOAT_EQ(orange.a, 1.0f);
  EXPECT_FLOAT_EQ(UIHelper::HexToColor("0000ff7F").a, 127.0f / 255.0f);
  EXPECT_FLOAT_EQ(UIHelper::HexToColor("0000FF").a, 1.0f);

  for (const char* bad : {"", "FF80", "GG0000", "#FF8000", "FF00007Z"}) {
    EXPECT_THROW(UIHelper::HexToColor(bad), FormatError) << bad;
  }
}

TEST_F(UIHelperTest, StringHelpersCountUtf16AndReportBadFormatsOrRanges) {
  EXPECT_EQ(UIHelper::CSStringFormat("{0} of {1}", {"3", "5"}), "3 of 5");
  {
    LogCapture log;
    EXPECT_EQ(UIHelper::CSStringFormat("{0} and {1}", {"one"}), "{0} and {1}");
    EXPECT_TRUE(log.Contains("{0} and {1} 参数错误 传过来1", LogLevel::Error));
  }

  // "é" is one UTF-16 unit, the emoji two.
  const std::string text = "aé😀b";
  EXPECT_EQ(UIHelper::CSStringLen(text), 5);
  EXPECT_EQ(UIHelper::CSStringLen(""), 0);
  EXPECT_EQ(UIHelper::CSStringSub(text, 1, 3), "é😀");
  EXPECT_EQ(UIHelper::CSStringSub("", 4, 2), "");
  EXPECT_THROW(UIHelper::CSStringSub(text, 4, 3), IndexError);
  EXPECT_THROW(UIHelper::CSStringSub(text, -1, 1), IndexError);
}

TEST_F(UIHelperTest, RectanglesThatShareAnEdgeCountAsContained) {
  SceneObject* root = Box("root", {400.0f, 400.0f}, {200.0f, 200.0f});
  SceneObject* target = Box("target", {100.0f, 100.0f}, {100.0f, 100.0f}, root->GetTransform());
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
  Tween* cancelled =
      UIHelper::TweenToDelay(0.1f, Delegate<void()>::Closure(owner.Get(), [&] { calls += 10; }));
  cancelled->Kill();
  Frame();
  EXPECT_EQ(calls, 0);
  for (int i = 0; i < 5; ++i)
    Frame();
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace velk::test
