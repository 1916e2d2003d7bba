// The doodle pad by injected touches: one stroke inside the circle, its end at the circle's
// edge, the scripts told at every release, a fresh pad after a reset, and a picture of the
// stroke; and the drag reporter's events.
#include "ui/fx/doodle_draw.h"

#include <gtest/gtest.h>

#include "../../world/scene/control/script_fixture.h"
#include "engine/base/log.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/command_buffer.h"
#include "fx_fixture.h"
#include "ui/kit/fx_shaders.h"

namespace velk::test {
namespace {

using Velk::UI::DoodleDraw;
using Velk::UI::UIClickDrag;

constexpr Vector2 kCentre{360.0f, 640.0f};
constexpr int kPad = 200;

class DoodleTest : public FxTest {
 protected:
  void SetUp() override {
    FxTest::SetUp();
    _scripts.Run("function CallLuaWishing() log = log .. 'wish ' end");
    SceneObject* object = Box("pad", {float(kPad), float(kPad)}, kCentre, Root());
    _image = object->AddComponent<RawImage>();
    _pad = object->AddComponent<DoodleDraw>();
    object->SetActive(true);
  }
  /// The pad on a blue background, with a red core and a green glow.
  bool Ready() {
    if (!Device()) return false;
    SceneObject::Create("UICamera")->AddComponent<Camera>();
    auto background = MakeRef<Texture2D>(kPad, kPad);
    std::vector<Color> blue(size_t(kPad * kPad), Color(0.1f, 0.2f, 0.5f, 1.0f));
    background->SetPixels(blue);
    background->Apply();
    _brush = MakeRef<Material>(Velk::UI::fx_shaders::Find("VelkUI/DoodleBrush"));
    _brush->SetColor("_InnerColor", Color(1.0f, 0.1f, 0.1f, 1.0f));
    _brush->SetColor("_GlowColor1", Color(0.1f, 1.0f, 0.2f, 1.0f));
    _brush->SetColor("_GlowColor2", Color(0.1f, 1.0f, 0.2f, 1.0f));
    _pad->InitializeParameters(_image, background.Get(), _brush.Get(), kPad, kPad, 10.0f);
    return _pad->GetRenderTexture() != nullptr;
  }
  Color PixelAt(Vector2 screen) const {
    const int x = int(screen.x - kCentre.x) + kPad / 2;
    const int y = int(screen.y - kCentre.y) + kPad / 2;
    return _pad->Pixels()[size_t(x + y * kPad)];
  }
  int Painted() const {
    int painted = 0;
    for (const Color& pixel : _pad->Pixels())
      painted += pixel.a > 0.0f || pixel.r > 0.0f ? 1 : 0;
    return painted;
  }
  void Stroke(Vector2 from, Vector2 step, int steps) {
    Touch(TouchPhase::Began, from);
    Vector2 at = from;
    for (int i = 0; i < steps; ++i) {
      at = at + step;
      Touch(TouchPhase::Moved, at);
    }
    Touch(TouchPhase::Ended, at);
  }

  camera_test::TestScripts _scripts;
  RawImage* _image = nullptr;
  DoodleDraw* _pad = nullptr;
  Ref<Material> _brush;
};

TEST_F(DoodleTest, WithoutTheUICameraThePadStaysBlank) {
  LogCapture log;
  auto background = MakeRef<Texture2D>(8, 8);
  _pad->InitializeParameters(_image, background.Get(), nullptr, kPad, kPad, 9.0f);
  EXPECT_TRUE(log.Contains(DoodleDraw::kMissingCamera, LogLevel::Error));
  EXPECT_EQ(_image->GetTexture(), nullptr);
  EXPECT_TRUE(_pad->Pixels().empty());
  // Releases still tell the scripts, and strokes paint nothing.
  Stroke(kCentre, {10.0f, 0.0f}, 4);
  EXPECT_EQ(_scripts.TakeLog(), "wish ");
}

TEST_F(DoodleTest, OneStrokeInsideTheCircleThenNothingUntilReset) {
  if (!Ready()) GTEST_SKIP() << "no surfaceless EGL context";
  EXPECT_EQ(_image->GetTexture(), _pad->GetRenderTexture());
  EXPECT_EQ(_pad->BrushRadius(), 5);
  Stroke(kCentre - Vector2(40.0f, 20.0f), {8.0f, 4.0f}, 10);
  EXPECT_EQ(_scripts.TakeLog(), "wish ");
  EXPECT_TRUE(_pad->HasDrawn());
  // The stroke's first step is the core colour; the way to the end glows.
  EXPECT_EQ(PixelAt(kCentre - Vector2(40.0f, 20.0f)), Color(1.0f, 0.1f, 0.1f, 1.0f));
  const int painted = Painted();
  EXPECT_GT(painted, 200);
  EXPECT_EQ(PixelAt(kCentre + Vector2(0.0f, 60.0f)), Color(0.0f, 0.0f, 0.0f, 0.0f));

  const RgbaImage picture = _pad->GetRenderTexture()->ReadPixels();
  if (const char* out = std::getenv("VELK_TEST_PICTURES")) {
    SavePng((std::filesystem::path(out) / "doodle.png").string(), picture);
  }
  EXPECT_GT(picture.Channel(kPad / 2 - 40, kPad / 2 - 20, 0), 200) << "the core over the blue";
  EXPECT_GT(picture.Channel(5, kPad / 2 + 60, 2), 100) << "the background elsewhere";

  // The pad is done: a new stroke paints nothing, but its release is reported.
  Stroke(kCentre + Vector2(0.0f, 50.0f), {0.0f, 5.0f}, 4);
  EXPECT_EQ(Painted(), painted);
  EXPECT_EQ(_scripts.TakeLog(), "wish ");

  _pad->ResetDoodle();
  EXPECT_FALSE(_pad->HasDrawn());
  EXPECT_EQ(Painted(), 0);
  // A stroke that leaves the circle ends there, before its release.
  Touch(TouchPhase::Began, kCentre);
  Touch(TouchPhase::Moved, kCentre + Vector2(20.0f, 0.0f));
  const int before = Painted();
  EXPECT_GT(before, 0);
  Touch(TouchPhase::Moved, kCentre + Vector2(99.0f, 99.0f));
  EXPECT_TRUE(_pad->HasDrawn());
  Touch(TouchPhase::Moved, kCentre + Vector2(30.0f, 0.0f));
  EXPECT_EQ(Painted(), before);
  Touch(TouchPhase::Ended, kCentre + Vector2(30.0f, 0.0f));
  EXPECT_EQ(_scripts.TakeLog(), "wish ");
}

TEST_F(DoodleTest, TheDragReporterSendsItsIdAndThePointer) {
  SceneObject* control = Square("control", 100.0f, {100.0f, 100.0f}, Color(1, 1, 1, 1));
  control->AddComponent<UIClickDrag>()->id = 3;
  Touch(TouchPhase::Began, {100.0f, 100.0f});
  Touch(TouchPhase::Moved, {100.0f, 140.0f});
  Touch(TouchPhase::Moved, {100.0f, 150.0f});
  Touch(TouchPhase::Ended, {100.0f, 150.0f});
  EXPECT_EQ(_scripts.TakeLog(),
            "10400(3,Vector2(100, 140)) 10401(3,Vector2(100, 140)) 10401(3,Vector2(100, 150)) "
            "10402(3,Vector2(100, 150)) ");
}

}  // namespace
}  // namespace velk::test
