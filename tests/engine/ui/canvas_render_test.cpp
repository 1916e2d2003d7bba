#include <gtest/gtest.h>

#include <filesystem>

#include "canvas_fixture.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/rgba_image.h"
#include "engine/text/font.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"

namespace velk::test {
namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 128;

class CanvasDrawing : public CanvasDrawTest {
 protected:
  CanvasDrawing() : CanvasDrawTest(kWidth, kHeight) {}

  TextLabel* MakeLabel(const std::string& text, Vector2 size, Vector2 position) {
    RectTransform* rect = MakeRect("label", _root, size, position);
    auto* label = rect->GetSceneObject()->AddComponent<TextLabel>();
    label->SetFontSize(32.0f);
    label->SetText(text);
    return label;
  }
};

TEST_F(CanvasDrawing, GlyphsDrawInsideTheirOutlines) {
  // A block letter: its stem is lit, the space beside it is not.
  TextLabel* label = MakeLabel("I", {100.0f, 60.0f}, {0.0f, 0.0f});
  label->SetAlignment(TextHorizontalAlignment::Center);
  label->SetVerticalAlignment(TextVerticalAlignment::Middle);
  RgbaImage image = Draw();
  const int cx = kWidth / 2;
  const int cy = kHeight / 2;
  EXPECT_GT(Lit(image, cx - 1, cy - 4, cx + 1, cy + 4), 10);
  EXPECT_EQ(Lit(image, cx + 8, cy - 4, cx + 14, cy + 4), 0);
  EXPECT_EQ(Lit(image, 0, 0, 40, kHeight), 0);
}

TEST_F(CanvasDrawing, RectMasksClipGlyphsAndImages) {
  RectTransform* view = MakeRect("view", _root, {60.0f, 60.0f}, {0.0f, 0.0f});
  view->GetSceneObject()->AddComponent<RectMask2D>();
  RectTransform* wide = MakeRect("wide", view, {200.0f, 20.0f}, {0.0f, 0.0f});
  wide->GetSceneObject()->AddComponent<Image>();
  RectTransform* text = MakeRect("text", view, {200.0f, 40.0f}, {0.0f, 20.0f});
  auto* label = text->GetSceneObject()->AddComponent<TextLabel>();
  label->SetText("MMMMMMMMMM");
  label->SetAlignment(TextHorizontalAlignment::Center);
  Frame();
  RgbaImage image = Draw();
  const int cx = kWidth / 2;
  const int cy = kHeight / 2;
  EXPECT_GT(Lit(image, cx - 29, cy - 9, cx + 29, cy + 9), 58 * 18 - 10);
  // Nothing of either graphic outside the mask.
  EXPECT_EQ(Lit(image, 0, 0, cx - 31, kHeight, 10), 0);
  EXPECT_EQ(Lit(image, cx + 31, 0, kWidth, kHeight, 10), 0);
  EXPECT_GT(Lit(image, cx - 29, cy + 12, cx + 29, cy + 30), 20);
}

TEST_F(CanvasDrawing, GraphicsSharingMaterialAndTextureMergeIntoFewDraws) {
  // Images and labels alternate in the hierarchy; where they do not overlap, each kind joins
  // one batch.
  for (int i = 0; i < 8; ++i) {
    const float x = -112.0f + 32.0f * float(i);
    RectTransform* rect = MakeRect("image", _root, {10.0f, 10.0f}, {x, -40.0f});
    rect->GetSceneObject()->AddComponent<Image>();
    MakeLabel("ab", {30.0f, 30.0f}, {x, 30.0f})->SetFontSize(12.0f);
  }
  Draw();
  EXPECT_EQ(_canvas->BatchCount(), 2);
  EXPECT_EQ(_canvas->BatchedGraphicCount(), 16);
  EXPECT_EQ(_draws, 2);

  // An image over a label must draw after it: the order splits the batches.
  RectTransform* cover = MakeRect("cover", _root, {40.0f, 40.0f}, {-112.0f, 30.0f});
  cover->GetSceneObject()->AddComponent<Image>();
  Draw();
  EXPECT_EQ(_canvas->BatchCount(), 3);

  // Nothing changed: no rebuild.
  const int rebuilds = _canvas->BatchRebuildCount();
  Draw();
  EXPECT_EQ(_canvas->BatchRebuildCount(), rebuilds);
  // A moved graphic rebuilds the batches.
  cover->SetAnchoredPosition({0.0f, 0.0f});
  Draw();
  EXPECT_EQ(_canvas->BatchRebuildCount(), rebuilds + 1);
}

TEST_F(CanvasDrawing, CanvasGroupsFadeWhatTheyHold) {
  RectTransform* group = MakeRect("group", _root, {60.0f, 60.0f}, {});
  auto* fade = group->GetSceneObject()->AddComponent<CanvasGroup>();
  MakeRect("image", group, {40.0f, 40.0f}, {})->GetSceneObject()->AddComponent<Image>();
  const struct {
    float alpha;
    int red;
  } cases[] = {{0.5f, 128}, {1.0f, 255}, {0.0f, 0}};
  for (const auto& c : cases) {
    fade->SetAlpha(c.alpha);
    RgbaImage image = Draw();
    EXPECT_NEAR(image.Channel(kWidth / 2, kHeight / 2, 0), c.red, 2) << c.alpha;
  }
}

TEST_F(CanvasDrawing, CameraCanvasesDrawOnAPlaneBeforeTheirCamera) {
  Canvas::InstallFrameHook();
  SceneObject* eye = SceneObject::Create("camera");
  auto* camera = eye->AddComponent<Camera>();
  camera->SetClearFlags(CameraClearFlags::SolidColor);
  camera->SetBackgroundColor(Color(0.0f, 0.0f, 0.0f, 1.0f));
  camera->SetFarClipPlane(1000.0f);
  _canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
  _canvas->SetWorldCamera(camera);
  _canvas->SetPlaneDistance(100.0f);
  // A near element on the left, one pushed 3000 units back (beyond the far plane) on the right.
  RectTransform* near = MakeRect("near", _root, {40.0f, 40.0f}, {-60.0f, 0.0f});
  near->GetSceneObject()->AddComponent<Image>();
  RectTransform* far = MakeRect("far", _root, {40.0f, 40.0f}, {60.0f, 0.0f});
  far->SetLocalPosition({far->GetLocalPosition().x, far->GetLocalPosition().y, 3000.0f});
  far->GetSceneObject()->AddComponent<Image>();

  // The overlay pass leaves a camera canvas alone; its camera draws it.
  RenderPipeline::RenderFrame();
  RgbaImage image = ReadScreen();
  const int cx = kWidth / 2;
  const int cy = kHeight / 2;
  EXPECT_GT(Lit(image, cx - 70, cy - 10, cx - 50, cy + 10), 390);
  EXPECT_EQ(Lit(image, cx, 0, kWidth, kHeight, 10), 0);
  // The plane's pixels match the screen's: the image keeps its size in pixels.
  EXPECT_EQ(Lit(image, cx - 85, cy - 2, cx - 35, cy + 2), 40 * 4);
}

TEST_F(CanvasDrawing, WorldSpaceCanvasesDrawInTheSceneAndTakeRaysFromTheirCamera) {
  Canvas::InstallFrameHook();
  SceneObject* eye = SceneObject::Create("camera");
  eye->SetTag("MainCamera");
  auto* camera = eye->AddComponent<Camera>();
  camera->SetClearFlags(CameraClearFlags::SolidColor);
  camera->SetBackgroundColor(Color(0.0f, 0.0f, 0.0f, 1.0f));
  // A board 4 x 2 world units, 10 units in front of the camera, its right half a white image.
  _canvas->SetRenderMode(RenderMode::WorldSpace);
  _root->SetSizeDelta({4.0f, 2.0f});
  _root->SetLocalScale({1.0f, 1.0f, 1.0f});
  _root->SetLocalPosition({0.0f, 0.0f, 10.0f});
  RectTransform* right = MakeRect("right", _root, {2.0f, 2.0f}, {1.0f, 0.0f});
  right->GetSceneObject()->AddComponent<Image>();

  RenderPipeline::RenderFrame();
  RgbaImage image = ReadScreen();
  const auto dir = std::filesystem::path(VELK_TEST_OUTPUT_DIR);
  std::filesystem::create_directories(dir);
  SavePng((dir / "world_space_canvas.png").string(), image);
  const int cx = kWidth / 2;
  const int cy = kHeight / 2;
  // The screen's size leaves a world canvas as it was placed.
  EXPECT_EQ(_root->GetSizeDelta(), Vector2(4.0f, 2.0f));
  EXPECT_GT(Lit(image, cx + 2, cy - 2, cx + 8, cy + 2), 20);
  EXPECT_EQ(Lit(image, 0, 0, cx - 2, kHeight, 10), 0);

  // A pointer ray through the camera meets the board's plane.
  SceneObject* host = SceneObject::Create("events");
  auto* events = host->AddComponent<EventSystem>();
  EXPECT_EQ(events->RaycastAll({float(cx + 5), float(cy)}).size(), 1u);
  EXPECT_TRUE(events->RaycastAll({float(cx - 5), float(cy)}).empty());
  // A camera that does not see the canvas's layer draws none of it.
  camera->SetCullingMask(0);
  RenderPipeline::RenderFrame();
  EXPECT_EQ(Lit(ReadScreen(), 0, 0, kWidth, kHeight, 10), 0);
}

TEST_F(CanvasDrawing, ThaiDescendersGiveWayToTheVowelBelowWhenCorrected) {
  Ref<Font> thai = Font::Find("Garuda");
  if (!thai) GTEST_SKIP() << "no Thai font installed";
  // Yo ying with sara u, split by a style change so that shaping sees them apart: uncorrected
  // on the left, corrected on the right.
  const std::string text = "ญ<color=#ffffff>ุ</color>";
  TextLabel* labels[2] = {MakeLabel(text, {120.0f, 120.0f}, {-64.0f, 0.0f}),
                          MakeLabel(text, {120.0f, 120.0f}, {64.0f, 0.0f})};
  for (TextLabel* label : labels) {
    label->SetFont(thai.Get());
    label->SetFontSize(80.0f);
    label->SetAlignment(TextHorizontalAlignment::Center);
    label->SetVerticalAlignment(TextVerticalAlignment::Middle);
  }
  labels[1]->SetThaiGlyphCorrection(ThaiGlyphCorrection::Descenders);
  RgbaImage image = Draw();
  const auto dir = std::filesystem::path(VELK_TEST_OUTPUT_DIR);
  std::filesystem::create_directories(dir);
  SavePng((dir / "thai_descenders.png").string(), image);
  // The descender is ink that the corrected letter does not have.
  EXPECT_GT(Lit(image, 0, 0, kWidth / 2, kHeight), Lit(image, kWidth / 2, 0, kWidth, kHeight));
  EXPECT_GT(Lit(image, kWidth / 2, 0, kWidth, kHeight), 50) << "the corrected letter is drawn";
}

}  // namespace
}  // namespace velk::test
