#include "engine/ui/dev_overlay.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "canvas_fixture.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/gfx/draw_context.h"
#include "engine/gfx/rgba_image.h"
#include "engine/gfx/texture.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"

namespace velk::test {
namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 320;

class DevOverlayTest : public CanvasDrawTest {
 protected:
  DevOverlayTest() : CanvasDrawTest(kWidth, kHeight) {}

  void SetUp() override {
    CanvasDrawTest::SetUp();
    Input::Reset();
    DevOverlay::Instance().OnGui().Clear();
    // The overlay lives for the process; earlier tests' log lines would lengthen its footer.
    DevOverlay::Instance().ClearLog();
    DevOverlay::Instance().SetVisible(true);
  }
  void TearDown() override {
    DevOverlay::Instance().OnGui().Clear();
    DevOverlay::Instance().SetVisible(false);
    Input::Reset();
    CanvasDrawTest::TearDown();
  }

  /// One frame of input, then one GUI pass.
  static void Pass() {
    Input::BeginFrame();
    DevOverlay::Instance().RunGuiPass();
  }

  /// A tap: the finger goes down in one frame and up in the next, with a pass after each.
  static void Tap(Vector2 at) {
    Input::InjectTouch(0, TouchPhase::Began, at);
    Pass();
    Input::InjectTouch(0, TouchPhase::Ended, at);
    Pass();
  }

  /// The game's canvas and then the overlay, on a mid-grey screen.
  RgbaImage DrawAll() {
    Canvas::ForceUpdateCanvases();
    DrawContext& draw = DrawContext::Get();
    draw.SetRenderTarget(nullptr);
    draw.Clear(true, true, Color(0.5f, 0.5f, 0.5f, 1.0f));
    _canvas->Render();
    DevOverlay::Instance().GetCanvas()->Render();
    return ReadScreen();
  }
};

TEST_F(DevOverlayTest, DrawsItsPanelWithToolLinesOverTheGame) {
  // A bright game image over the top half, under the panel.
  RectTransform* game =
      MakeRect("game", _root, {float(kWidth), kHeight / 2.0f}, {0.0f, kHeight / 4.0f});
  game->GetSceneObject()->AddComponent<Image>();
  bool markers = true;
  DevOverlay::Instance().OnGui() += Delegate<void()>::Closure(nullptr, [&] {
    DevOverlay& overlay = DevOverlay::Instance();
    overlay.Label("Lua memory : 1.50MB");
    overlay.Label("<size=30><color=red>broken</color></size>");
    markers = overlay.Toggle("Particle markers", markers);
    overlay.DrawTexture(Rect(200.0f, 280.0f, 10.0f, 10.0f), Texture::White());
    overlay.DrawTexture(Rect(300.0f, 280.0f, 10.0f, 10.0f), nullptr);
  });
  LogWarning("a warning for the panel");
  Pass();
  RgbaImage image = DrawAll();
  const auto dir = std::filesystem::path(VELK_TEST_OUTPUT_DIR);
  std::filesystem::create_directories(dir);
  SavePng((dir / "dev_overlay.png").string(), image);

  // The panel darkens the white game at the top; the grey screen below is as it was.
  EXPECT_LT(image.Channel(kWidth - 4, kHeight - 4, 1), 160);
  EXPECT_NEAR(image.Channel(kWidth / 2, 4, 1), 128, 2);
  // White header glyphs, the red error text and the warning's yellow are on the panel.
  int red = 0;
  int yellow = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int r = image.Channel(x, y, 0);
      const int g = image.Channel(x, y, 1);
      const int b = image.Channel(x, y, 2);
      red += r > 200 && g < 120 && b < 120 ? 1 : 0;
      yellow += r > 200 && g > 200 && b < 80 ? 1 : 0;
    }
  }
  EXPECT_GT(red, 20);
  EXPECT_GT(yellow, 20);
  EXPECT_GT(Lit(image, 8, kHeight - 40, 200, kHeight - 8, 200, true), 30);
  // The marker is drawn outside the flow, at its point (y from the top).
  EXPECT_GT(image.Channel(205, kHeight - 285, 1), 250);
  EXPECT_GT(image.Channel(305, kHeight - 285, 1), 250);
  EXPECT_NEAR(image.Channel(215, kHeight - 285, 1), 128, 2);
}

TEST_F(DevOverlayTest, ControlsAnswerTapsAndScrollAreasStayWithinTheirContent) {
  bool pressed = false;
  bool on = false;
  Vector2 scroll;
  Rect buttonRect;
  Rect toggleRect;
  Rect viewRect;
  DevOverlay::Instance().OnGui() += Delegate<void()>::Closure(nullptr, [&] {
    DevOverlay& overlay = DevOverlay::Instance();
    pressed = overlay.Button("Record");
    buttonRect = overlay.LastScreenRect();
    on = overlay.Toggle("Close all", on);
    toggleRect = overlay.LastScreenRect();
    scroll = overlay.BeginScrollView(scroll, 60.0f);
    viewRect = overlay.LastScreenRect();
    for (int i = 0; i < 10; ++i)
      overlay.Label("line", {20.0f});
    overlay.EndScrollView();
  });
  Pass();
  EXPECT_FALSE(pressed);
  // The controls follow the header line, one under the other.
  EXPECT_LT(buttonRect.YMax(), float(kHeight) - 20.0f);
  EXPECT_LE(toggleRect.YMax(), buttonRect.YMin());
  EXPECT_LE(viewRect.YMax(), toggleRect.YMin());
  EXPECT_FLOAT_EQ(viewRect.height, 60.0f);
  Tap(toggleRect.Center() + Vector2(0.0f, toggleRect.height));  // on the button, not the toggle
  EXPECT_TRUE(pressed);
  EXPECT_FALSE(on);
  Pass();
  EXPECT_FALSE(pressed);
  Tap(toggleRect.Center());
  EXPECT_TRUE(on);
  Tap(toggleRect.Center());
  EXPECT_FALSE(on);

  // Dragging up inside the area scrolls it, never past its content (ten lines in 60 px).
  const Vector2 inside = viewRect.Center();
  Input::InjectTouch(1, TouchPhase::Began, inside);
  Pass();
  Input::InjectTouch(1, TouchPhase::Moved, inside + Vector2(0.0f, 20.0f));
  Pass();
  EXPECT_FLOAT_EQ(scroll.y, 20.0f);
  Input::InjectTouch(1, TouchPhase::Moved, inside + Vector2(0.0f, 1000.0f));
  Pass();
  const float end = scroll.y;
  EXPECT_GT(end, 100.0f);
  EXPECT_LT(end, 400.0f);
  Input::InjectTouch(1, TouchPhase::Ended, inside + Vector2(0.0f, 1000.0f));
  Pass();
  EXPECT_EQ(scroll.y, end);
  Input::InjectTouch(2, TouchPhase::Began, inside);
  Pass();
  Input::InjectTouch(2, TouchPhase::Moved, inside + Vector2(0.0f, -2000.0f));
  Pass();
  EXPECT_EQ(scroll.y, 0.0f);
}

TEST_F(DevOverlayTest, TheKeyShowsAndHidesItAndHiddenToolsAreNotCalled) {
  int calls = 0;
  DevOverlay& overlay = DevOverlay::Instance();
  overlay.OnGui() += Delegate<void()>::Closure(nullptr, [&] { ++calls; });
  overlay.SetVisible(false);
  Pass();
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(overlay.GetCanvas() && overlay.GetCanvas()->IsActive());
  Input::InjectKey(KeyCode::F1);
  Pass();
  EXPECT_TRUE(overlay.IsVisible());
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(overlay.GetCanvas()->IsActive());
  // Drawing calls outside a pass do nothing.
  overlay.Label("late");
  EXPECT_FALSE(overlay.Button("late"));
  Input::InjectKey(KeyCode::F1);
  Pass();
  EXPECT_FALSE(overlay.IsVisible());
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(overlay.GetCanvas()->IsActive());

  // A tool that throws is logged; the pass still ends, and the next one works.
  overlay.SetVisible(true);
  overlay.OnGui() += Delegate<void()>::Closure(nullptr, [&] {
    overlay.BeginScrollView({}, 40.0f);
    throw StateError("tool broke");
  });
  LogCapture log;
  Pass();
  EXPECT_TRUE(log.Contains("tool broke", LogLevel::Error));
  EXPECT_FALSE(overlay.InGuiPass());
  Pass();
  EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace velk::test
