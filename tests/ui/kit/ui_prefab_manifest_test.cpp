// The panel manifest: child canvases switched on over frames, the delayed deactivation of a hidden
// panel, tween groups played alone and as enter and exit sequences, and the notch insets.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/utility/scene_object_extensions.h"
#include "engine/base/log.h"
#include "engine/gfx/device.h"
#include "engine/gfx/texture.h"
#include "engine/input/screen.h"
#include "kit_fixture.h"
#include "ui/fx/small_components.h"
#include "ui/kit/safe_area.h"
#include "ui/kit/tween_family.h"
#include "ui/kit/u_tween.h"
#include "ui/kit/ui_prefab_manifest.h"

namespace velk::test {
namespace {

using UI::StaticBindComponent::UIPrefabManifest;
using Velk::UI::SafeArea;
using Velk::UI::TweenScale;
using Velk::UI::UITweenGroupManager;
using Velk::UI::UTween;

struct Calls : Object {
  std::vector<std::string> order;
  Delegate<void()> Note(std::string name) {
    return Delegate<void()>::Closure(this, [this, name] { order.push_back(name); });
  }
};

class ManifestTest : public KitTest {
 protected:
  void TearDown() override {
    if (auto* groups = UITweenGroupManager::TryInstance()) groups->Dispose();
    Screen::SetSafeAreaInsets(0, 0, 0, 0);
    _device.reset();
    KitTest::TearDown();
  }
  /// An inactive panel with `canvases` inactive child canvases.
  UIPrefabManifest* Panel(int canvases) {
    SceneObject* root = Box("panel", {400, 300}, {0, 0});
    auto* manifest = root->AddComponent<UIPrefabManifest>();
    for (int i = 0; i < canvases; ++i) {
      SceneObject* child =
          RectTransform::CreateObject("canvas" + std::to_string(i), root->GetTransform());
      child->SetActive(false);
      manifest->childCanvas.emplace_back(child);
    }
    return manifest;
  }
  static int ActiveChildren(const UIPrefabManifest* manifest) {
    int active = 0;
    for (const auto& child : manifest->childCanvas)
      active += child && child->IsActiveInHierarchy() ? 1 : 0;
    return active;
  }
  /// A scale tween of `seconds` in `group` of the panel, on a child of its own.
  static TweenScale* GroupTween(UIPrefabManifest* manifest, int32_t group, float seconds) {
    SceneObject* child = RectTransform::CreateObject("tween", manifest->GetTransform());
    child->SetActive(false);
    auto* tween = child->AddComponent<TweenScale>();
    tween->TweenGroup = group;
    tween->duration = seconds;
    tween->from = 0.0f;
    tween->to = 1.0f;
    child->SetActive(true);
    return tween;
  }

  std::unique_ptr<GraphicsDevice> _device;
};

TEST_F(ManifestTest, ATitleRegistersWithItsPanelAndArtRoutesStopAtThePanel) {
  UIPrefabManifest* manifest = Panel(0);
  manifest->GetSceneObject()->SetActive(true);
  SceneObject* bar = RectTransform::CreateObject("bar", manifest->GetTransform());
  SceneObject* title = RectTransform::CreateObject("title", bar->GetTransform());
  title->AddComponent<Velk::UI::UIPanelTitle>();
  EXPECT_EQ(manifest->PanelTitleTransform(), title->GetTransform());
  EXPECT_EQ(SceneObjectExtensions::GetArtPathRoute(title->GetTransform(), "/"), "bar/title");

  SceneObject* loose = RectTransform::CreateObject("loose");
  loose->AddComponent<Velk::UI::UIPanelTitle>();  // outside any panel: nothing to register with
  EXPECT_EQ(SceneObjectExtensions::GetArtPathRoute(loose->GetTransform(), "/"), "loose");
}

TEST_F(ManifestTest, ChildCanvasesComeOnAFifthAtATimeAfterAWaitingFrame) {
  UIPrefabManifest* manifest = Panel(12);
  auto calls = MakeRef<Calls>();
  manifest->RegisterAwakeFinish(calls->Note("done"));
  manifest->GetSceneObject()->SetActive(true);
  EXPECT_TRUE(manifest->bInitManifest());

  std::vector<int> perFrame;
  for (int frame = 0; frame < 4; ++frame) {
    Frame();
    perFrame.push_back(ActiveChildren(manifest));
  }
  EXPECT_EQ(perFrame, (std::vector<int>{3, 6, 9, 12}));
  EXPECT_FALSE(manifest->ChildCanvasActive());
  EXPECT_TRUE(calls->order.empty());
  Frame();
  EXPECT_TRUE(manifest->ChildCanvasActive());
  EXPECT_EQ(calls->order, (std::vector<std::string>{"done"}));
  // The array is let go with the callback, which never runs twice.
  EXPECT_TRUE(manifest->childCanvas.empty());
  Frame(3);
  EXPECT_EQ(calls->order.size(), 1u);
}

TEST_F(ManifestTest, AnImmediateFinishSwitchesTheRestOnAndAClosedPanelNeverCallsBack) {
  UIPrefabManifest* manifest = Panel(10);
  manifest->GetSceneObject()->SetActive(true);
  Frame();
  EXPECT_EQ(ActiveChildren(manifest), 2);
  manifest->TryFinishAwakeImmediate();
  Frame();
  EXPECT_EQ(ActiveChildren(manifest), 10);

  UIPrefabManifest* closed = Panel(3);
  auto calls = MakeRef<Calls>();
  closed->RegisterAwakeFinish(calls->Note("closed"));
  closed->GetSceneObject()->SetActive(true);
  closed->OnLuaClose();
  Frame(4);
  EXPECT_EQ(ActiveChildren(closed), 0);
  EXPECT_TRUE(calls->order.empty());

  // Without child canvases the callback comes two frames after the panel is switched on.
  UIPrefabManifest* empty = Panel(0);
  empty->RegisterAwakeFinish(calls->Note("empty"));
  empty->GetSceneObject()->SetActive(true);
  Frame();
  EXPECT_TRUE(calls->order.empty());
  Frame();
  EXPECT_EQ(calls->order, (std::vector<std::string>{"empty"}));
}

TEST_F(ManifestTest, AHiddenPanelGoesOffAfterFiveSecondsUnlessShownAgain) {
  UIPrefabManifest* manifest = Panel(0);
  SceneObject* root = manifest->GetSceneObject();
  root->SetActive(true);
  manifest->HideFlag(true);
  Wait(4.0);
  Frame();
  manifest->HideFlag(false);
  Wait(2.0);
  Frame();
  EXPECT_TRUE(root->IsActiveInHierarchy());

  manifest->HideFlag(true);
  Wait(5.5);
  Frame();
  EXPECT_FALSE(root->IsActiveInHierarchy());

  // The shared show-or-hide moves a panel instead of switching it off, and brings it back.
  SceneObjectExtensions::SetUIActive(root, true);
  EXPECT_TRUE(root->IsActiveInHierarchy());
  SceneObjectExtensions::SetUIActive(root, false);
  EXPECT_TRUE(root->IsActiveInHierarchy());
  EXPECT_EQ(root->GetTransform()->GetLocalPosition(), (Vector3{10000, 0, 0}));
  SceneObjectExtensions::SetUIActive(root, true);
  EXPECT_EQ(root->GetTransform()->GetLocalPosition(), (Vector3{0, 0, 0}));
  Wait(6.0);
  Frame();
  EXPECT_TRUE(root->IsActiveInHierarchy());
}

TEST_F(ManifestTest, TheEnterSequencePlaysGroupsInTurnAndCallsBackOnce) {
  UIPrefabManifest* manifest = Panel(0);
  manifest->GetSceneObject()->SetActive(true);
  ASSERT_NE(manifest->PanelId, 0);
  TweenScale* first = GroupTween(manifest, 1, 0.5f);
  TweenScale* second = GroupTween(manifest, 2, 0.5f);
  TweenScale* alongside = GroupTween(manifest, 2, 0.5f);
  manifest->enterTweenGroupList = {1, 2};
  manifest->existTweenGroupList = {2};

  auto calls = MakeRef<Calls>();
  EXPECT_TRUE(manifest->PlayEnterGroupSequence(false, calls->Note("entered")));
  Frame(9);  // 0.3 s: the first group runs, the second waits at its from-state.
  EXPECT_GT(first->GetTransform()->GetLocalScale().x, 0.3f);
  EXPECT_FLOAT_EQ(second->GetTransform()->GetLocalScale().x, 0.0f);
  Frame(9);  // 0.6 s: the second group runs, both members together.
  EXPECT_FLOAT_EQ(first->GetTransform()->GetLocalScale().x, 1.0f);
  EXPECT_GT(second->GetTransform()->GetLocalScale().x, 0.0f);
  EXPECT_FLOAT_EQ(second->GetTransform()->GetLocalScale().x,
                  alongside->GetTransform()->GetLocalScale().x);
  EXPECT_TRUE(calls->order.empty());
  Frame(15);
  EXPECT_EQ(calls->order, (std::vector<std::string>{"entered"}));
  EXPECT_FLOAT_EQ(second->GetTransform()->GetLocalScale().x, 1.0f);

  // An exit that starts kills nothing left of the enter, and calls back once at its end.
  EXPECT_TRUE(manifest->PlayExitGroupSequence(false, calls->Note("left")));
  Frame(20);
  EXPECT_EQ(calls->order, (std::vector<std::string>{"entered", "left"}));
  EXPECT_FLOAT_EQ(second->GetTransform()->GetLocalScale().x, 0.0f);

  // Entering at once leaves the panel as the enter ends.
  EXPECT_TRUE(manifest->PlayEnterGroupSequence(true, calls->Note("at once")));
  EXPECT_EQ(calls->order.back(), "at once");
  EXPECT_FLOAT_EQ(second->GetTransform()->GetLocalScale().x, 1.0f);
}

TEST_F(ManifestTest, EmptyListsAndGroupsAnswerAsTheScriptsExpect) {
  UIPrefabManifest* manifest = Panel(0);
  auto calls = MakeRef<Calls>();
  {
    // Not woken yet: no panel id to key the groups by.
    LogCapture log;
    manifest->PlayUITweenByGroup(3, calls->Note("no id"), true);
    EXPECT_TRUE(log.Contains("panel id  == 0", LogLevel::Error));
  }
  manifest->GetSceneObject()->SetActive(true);
  EXPECT_FALSE(manifest->PlayEnterGroupSequence(false, calls->Note("enter")));
  EXPECT_TRUE(manifest->PlayExitGroupSequence(false, calls->Note("exit")));
  EXPECT_EQ(calls->order, (std::vector<std::string>{"no id", "enter", "exit"}));

  UTween* longest = nullptr;
  EXPECT_FLOAT_EQ(manifest->GetGroupMaxDuration(4, longest), -1.0f);
  TweenScale* a = GroupTween(manifest, 4, 0.5f);
  GroupTween(manifest, 4, 0.5f);
  EXPECT_FLOAT_EQ(manifest->GetGroupMaxDuration(4, longest), 0.5f);
  EXPECT_EQ(longest, a);

  // A single group calls back once, from its first member.
  manifest->PlayUITweenByGroup(4, calls->Note("group"), true);
  Frame(20);
  EXPECT_EQ(calls->order.back(), "group");
  manifest->PlayUITweenByGroup(4, nullptr, true);
  Frame(20);
  EXPECT_EQ(std::count(calls->order.begin(), calls->order.end(), "group"), 1);
}

TEST_F(ManifestTest, InsetsFitANotchedScreen) {
  GraphicsDeviceOptions options;
  options.backend = GraphicsBackend::Null;
  options.width = 2400;
  options.height = 1080;
  _device = GraphicsDevice::Create(options);
  Screen::SetSafeAreaInsets(80, 0, 0, 0);
  RectTransform* canvas = MakeRect("canvas", nullptr, {1920, 1080});
  RectTransform::CreateObject("safe", canvas)->AddComponent<SafeArea>();
  Frame();
  SafeArea::Instance()->Refresh();
  ASSERT_TRUE(SafeArea::Instance()->CheckAlienScreen());

  RectTransform* parent = MakeRect("parent", nullptr, {1000, 600});
  SceneObject* panel = RectTransform::CreateObject("panel", parent);
  panel->SetActive(false);
  auto* manifest = panel->AddComponent<UIPrefabManifest>();
  manifest->topInset = 120.0f;
  panel->SetActive(true);
  auto* rect = static_cast<RectTransform*>(panel->GetTransform());
  // 120 less the 80 of the notch is taken off the top; the panel spans its parent otherwise.
  EXPECT_EQ(rect->GetAnchorMin(), (Vector2{0, 0}));
  EXPECT_EQ(rect->GetAnchorMax(), (Vector2{1, 1}));
  EXPECT_FLOAT_EQ(rect->GetRect().height, 560.0f);
  EXPECT_FLOAT_EQ(rect->GetOffsetMax().y, -40.0f);
  EXPECT_FLOAT_EQ(rect->GetOffsetMin().y, 0.0f);

  manifest->SetAlienScreenOffest(20.0f, 0.0f);
  EXPECT_FLOAT_EQ(rect->GetRect().height, 540.0f);
  EXPECT_FLOAT_EQ(rect->GetOffsetMax().y, -60.0f);
}

}  // namespace
}  // namespace velk::test
