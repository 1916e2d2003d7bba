// A vertical loop list on an overlay canvas, bound by a script as the game's screens bind theirs:
// rows of 60 units with an icon and a label "Row <n>", a 400 by 600 view centred on (360, 640).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../kit_fixture.h"
#include "engine/lua/lua_runtime.h"
#include "engine/lua/lua_value.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_label.h"
#include "ui/kit/lists/u_loop_cell.h"
#include "ui/kit/lists/u_loop_scroll_view.h"

namespace velk::test {

class LoopListTest : public KitTest {
 protected:
  static constexpr float kRow = 60.0f;
  static constexpr Vector2 kViewSize{400.0f, 600.0f};
  static constexpr Vector2 kViewCentre{360.0f, 640.0f};

  void SetUp() override {
    KitTest::SetUp();
    FrameLoop::Hook(FramePhase::AfterLateUpdate) += +[] { Canvas::ForceUpdateCanvases(); };
    SceneObject* root = RectTransform::CreateObject("canvas");
    _canvas = root->AddComponent<Canvas>();
    _canvas->SetScreenSize({720.0f, 1280.0f});
    _lua = LuaRuntime::Create();
  }
  void TearDown() override {
    if (_lua) _lua->Close();
    KitTest::TearDown();
  }

  RectTransform* Root() const { return static_cast<RectTransform*>(_canvas->GetTransform()); }

  /// The list, its content and its cell template, awake and not yet filled.
  Velk::UI::ULoopScrollView* MakeList() {
    SceneObject* viewObject = Box("list", kViewSize, kViewCentre, Root());
    viewObject->AddComponent<Image>()->SetColor(Color(0.12f, 0.14f, 0.2f, 1.0f));
    viewObject->AddComponent<RectMask2D>();
    auto* view = static_cast<RectTransform*>(viewObject->GetTransform());
    RectTransform* content = MakeRect("content", view, {0.0f, 0.0f});
    content->SetAnchorMin({0.0f, 1.0f});
    content->SetAnchorMax({1.0f, 1.0f});
    content->SetPivot({0.5f, 1.0f});
    content->SetAnchoredPosition({});
    auto* column = content->GetSceneObject()->AddComponent<VerticalLayoutGroup>();
    column->SetChildForceExpand(true, false);
    column->SetChildControlSize(true, false);
    content->GetSceneObject()->AddComponent<ContentSizeFitter>()->SetVerticalFit(
        ContentSizeFitter::FitMode::PreferredSize);

    RectTransform* cell = MakeRect("cell", view, {400.0f, kRow});
    cell->GetSceneObject()->AddComponent<ULoopCell>();
    RectTransform* icon = MakeRect("icon", cell, {44.0f, 44.0f}, {-170.0f, 0.0f});
    icon->GetSceneObject()->AddComponent<Image>()->SetColor(Color(0.95f, 0.6f, 0.15f, 1.0f));
    RectTransform* label = MakeRect("label", cell, {300.0f, 44.0f}, {30.0f, 0.0f});
    auto* text = label->GetSceneObject()->AddComponent<TextLabel>();
    text->SetFontSize(28.0f);

    auto* list = viewObject->AddComponent<Velk::UI::ULoopScrollView>();
    list->LoopHorizontal = false;
    list->SetHorizontal(false);
    list->SetVertical(true);
    list->SetContent(content);
    list->cellItem = cell->GetSceneObject();
    viewObject->SetActive(true);
    return list;
  }

  /// Binds `count` rows through a script, as a screen does.
  void Fill(Velk::UI::ULoopScrollAreaBase* list, int count) {
    LuaValueList made = _lua->Execute(R"(
      return function(list, count)
        list:InitWithData(count, function(trans)
          local cell = { label = trans:GetComponentInChildren("TextLabel", true) }
          function cell.ChangeCell(self, position) self.label:SetText("Row " .. position) end
          return cell
        end, nil)
      end)",
                                      "fill");
    const LuaValue args[] = {LuaValue(Ref<Object>(list)), LuaValue(count)};
    made.front().AsFunction().CallList(args);
  }

  /// The cells in use, with the item and the label each shows.
  struct Shown {
    int index;
    std::string label;
    float top;
  };
  static std::vector<Shown> ShownCells(const Velk::UI::ULoopScrollAreaBase& list) {
    std::vector<Shown> shown;
    for (const Weak<ULoopCell>& cell : list.UsingCells()) {
      if (!cell) continue;
      auto* label = cell->GetSceneObject()->GetComponentInChildren<TextLabel>();
      shown.push_back({cell->GetDataIndex(), label ? label->GetText() : std::string(),
                       cell->GetRectTrans()->WorldCorners()[1].y});
    }
    return shown;
  }

  /// Every cell's label names its row, rows follow one another down the view without gaps, and
  /// the cells cover the view.
  static void ExpectConsistent(const Velk::UI::ULoopScrollAreaBase& list) {
    const std::vector<Shown> shown = ShownCells(list);
    ASSERT_FALSE(shown.empty());
    for (size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].label, "Row " + std::to_string(shown[i].index + 1));
      EXPECT_EQ(shown[i].index, list.GetItemTypeStart() + int(i));
      if (i > 0) EXPECT_NEAR(shown[i - 1].top - shown[i].top, kRow, 0.01f) << "row " << i;
    }
    const float viewTop = kViewCentre.y + kViewSize.y / 2.0f;
    const float viewBottom = kViewCentre.y - kViewSize.y / 2.0f;
    EXPECT_GE(shown.front().top, viewTop - 0.01f);
    EXPECT_LE(shown.back().top - kRow, viewBottom + 0.01f);
  }

  Canvas* _canvas = nullptr;
  Ref<LuaRuntime> _lua;
};

}  // namespace velk::test
