/*
 * Checks that debug labels are drawn only while the developer overlay runs its GUI pass, and that
 * those in a scroll view end up under a mask. The test hooks a handler onto the overlay, runs one
 * pass by hand and then reads the labels back from the canvas.
 */
#include "core/logging/ui_debug.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dev_overlay.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"

namespace {

// Reads the label objects on the canvas, so it shows the result of the last pass and must be
// called after it.
std::vector<std::string> OverlayTexts() {
  std::vector<std::string> texts;
  velk::Canvas* canvas = velk::DevOverlay::Instance().GetCanvas();
  for (auto* label : canvas->GetSceneObject()->GetComponentsInChildren<velk::TextLabel>())
    texts.push_back(label->GetText());
  return texts;
}

TEST(UIDebugTest, LabelsGoOnTheOverlayInItsPassOnly) {
  velk::DevOverlay& overlay = velk::DevOverlay::Instance();
  overlay.SetVisible(true);
  velk::RectTransform* scrolled = nullptr;
  overlay.OnGui() += velk::Delegate<void()>::Closure(nullptr, [&] {
    UIDebug::GUILogLabel("plain");
    UIDebug::BeginScrollView({}, 100.0f);
    UIDebug::GUIErrorLabel("failed");
    UIDebug::GUIWarnLable("slow");
    UIDebug::EndScrollView();
  });
  // Made before the pass and outside its handler, so it must leave no label.
  UIDebug::GUILogLabel("outside the pass");
  overlay.RunGuiPass();
  const std::vector<std::string> texts = OverlayTexts();
  auto has = [&](const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  };
  EXPECT_TRUE(has("plain"));
  // Errors and warnings are wrapped in size and colour markup; the plain label above keeps its
  // text as it is.
  EXPECT_TRUE(has("<size=30><color=red>failed</color></size>"));
  EXPECT_TRUE(has("<size=30><color=yellow>slow</color></size>"));
  EXPECT_FALSE(has("outside the pass"));
  // The scroll area's lines sit inside its masked view. The overlay's log footer may show earlier
  // lines that also speak of failures, so the line is matched whole.
  velk::SceneObject* root = overlay.GetCanvas()->GetSceneObject();
  for (auto* label : root->GetComponentsInChildren<velk::TextLabel>()) {
    if (label->GetText() != "<size=30><color=red>failed</color></size>") continue;
    scrolled = label->GetRectTransform();
  }
  // Stops the test here if no label matched, as the next line dereferences the pointer.
  ASSERT_NE(scrolled, nullptr);
  EXPECT_NE(scrolled->GetSceneObject()->GetComponentInParent<velk::RectMask2D>(), nullptr);
  // The overlay is one shared instance, so the handler and its visibility are undone for later
  // tests.
  overlay.OnGui().Clear();
  overlay.SetVisible(false);
  velk::SceneManager::Reset();
}

}  // namespace
