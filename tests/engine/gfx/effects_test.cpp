// Ribbons, sprites, fog and post-processing drawn through the pipeline.
#include "engine/base/clock.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/debug_lines.h"
#include "engine/gfx/light.h"
#include "engine/gfx/line_renderer.h"
#include "engine/gfx/pipeline/post_process.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/rgba_image.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "gfx_fixture.h"

namespace velk::test {
namespace {

// Each test gets a new pipeline asset, a hand-driven clock and one camera at z = -5 looking
// towards +z over a black background, so a black pixel means nothing was drawn there. The
// rendering tests place objects, call RenderPipeline::RenderFrame and then look up points in the
// picture.
class EffectsTest : public GpuTest {
 protected:
  void SetUp() override {
    // When no GPU context can be made, the skip returns from the base method only; the lines below
    // still run, with _device null.
    GpuTest::SetUp();
    Time::SetSource(&_clock);
    Time::Reset();
    GraphicsSettings::SetRenderPipeline(MakeRef<RenderPipelineAsset>().Get());
    SceneObject* object = SceneObject::Create("Camera");
    object->GetTransform()->SetPosition({0, 0, -5});
    _camera = object->AddComponent<Camera>();
    _camera->SetClearFlags(CameraClearFlags::SolidColor);
    _camera->SetBackgroundColor(Color::Black());
  }
  void TearDown() override {
    RenderSettings::fog = false;
    GpuTest::TearDown();
    // The clock is a member of this fixture, so Time must let go of it before the fixture is
    // destroyed.
    Time::SetSource(nullptr);
  }
  // Projects the point with the camera as it stands now, so the camera must not move between the
  // frame and this call. The cast cuts to a whole pixel, and the point has to lie on the screen.
  uint32_t PixelAt(Vector3 world) {
    RgbaImage screen = ReadScreen();
    Vector3 p = _camera->WorldToScreenPoint(world);
    return screen.Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  MeshRenderer* Quad(Color color, Vector3 position, float size = 1.0f) {
    SceneObject* object = SceneObject::Create("Quad");
    object->GetTransform()->SetPosition(position);
    _meshes.push_back(Mesh::CreateQuad(size));
    object->AddComponent<MeshFilter>()->SetSharedMesh(_meshes.back().Get());
    auto* renderer = object->AddComponent<MeshRenderer>();
    auto material = MakeRef<Material>(Shader::Find("Velk/Unlit"));
    material->SetMainColor(color);
    renderer->SetSharedMaterial(material.Get());
    return renderer;
  }

  ManualTimeSource _clock;
  Camera* _camera = nullptr;
  std::vector<Ref<Mesh>> _meshes;
};

TEST_F(EffectsTest, LineAndSpriteDrawWhereTheyArePut) {
  if (!_device) return;
  auto* line = SceneObject::Create("Line")->AddComponent<LineRenderer>();
  const Vector3 points[3] = {{-2, 1, 0}, {0, 1, 0}, {2, 1, 0}};
  line->SetPositions(points);
  line->style.startWidth = line->style.endWidth = 0.5f;
  line->style.startColor = line->style.endColor = Color::Red();

  auto picture = MakeRef<Texture2D>(2, 2);
  picture->SetFilterMode(FilterMode::Point);
  picture->SetPixel(0, 0, Color::Green());
  picture->SetPixel(1, 0, Color::Blue());
  picture->SetPixel(0, 1, Color::Blue());
  picture->SetPixel(1, 1, Color::Green());
  auto* sprite = SceneObject::Create("Sprite")->AddComponent<SpriteRenderer>();
  // Two pixels at one pixel per unit, with the pivot in the middle, make a 2 x 2 sprite; at (0,
  // -1) it covers x from -1 to 1 and y from -2 to 0. The line's lower edge is at y = 0.75, so y =
  // 0.2 falls in the gap between them.
  sprite->SetSprite(Sprite::Create(picture.Get(), {0, 0, 2, 2}, {0.5f, 0.5f}, 1.0f).Get());
  sprite->GetTransform()->SetPosition({0, -1, 0});

  RenderPipeline::RenderFrame();
  SaveScreen("line_sprite");
  EXPECT_EQ(PixelAt({-1.5f, 1, 0}), 0xFF0000FFu);
  EXPECT_EQ(PixelAt({1.5f, 1, 0}), 0xFF0000FFu);
  EXPECT_EQ(PixelAt({-0.5f, -1.5f, 0}), 0x00FF00FFu) << "bottom left texel";
  EXPECT_EQ(PixelAt({0.5f, -1.5f, 0}), 0x0000FFFFu) << "bottom right texel";
  EXPECT_EQ(PixelAt({0, 0.2f, 0}), 0x000000FFu);
}

TEST_F(EffectsTest, DebugLinesShowForOneFrame) {
  if (!_device) return;
  DebugLines::DrawLine({-3, 0, 0}, {3, 0, 0}, Color::Green());
  EXPECT_EQ(DebugLines::PendingCount(), 1);
  RenderPipeline::RenderFrame();
  EXPECT_EQ(DebugLines::PendingCount(), 0);
  RgbaImage screen = ReadScreen();
  int green = 0;
  for (int x = 0; x < kWidth; ++x) {
    // The line runs along the middle of the screen, where rounding may put it on either
    // neighbouring row; a band of four rows catches it.
    for (int y = 30; y < 34; ++y)
      green += screen.Pixel(x, y) == 0x00FF00FFu ? 1 : 0;
  }
  EXPECT_GT(green, 50);
  RenderPipeline::RenderFrame();
  EXPECT_EQ(ReadScreen().Pixel(32, 32), 0x000000FFu) << "gone the next frame";
}

TEST_F(EffectsTest, TrailKeepsPointsForItsTimeOnly) {
  auto* trail = SceneObject::Create("Trail")->AddComponent<TrailRenderer>();
  trail->time = 1.0f;
  trail->minVertexDistance = 0.5f;
  for (int i = 0; i < 4; ++i) {
    // Samples fall at x = 0, 0.3, 0.6 and 0.9, a quarter second apart. 0.3 is too near 0, 0.6 is
    // far enough, and 0.9 is only 0.3 from 0.6. At the last sample the kept points are 0.75 and
    // 0.25 seconds old, within the trail's one second.
    trail->GetTransform()->SetPosition({i * 0.3f, 0, 0});
    _clock.Advance(0.25);
    Time::BeginFrame();
    trail->Sample();
  }
  EXPECT_EQ(trail->GetPositionCount(), 2) << "0 and 0.6; 0.3 and 0.9 were too close";
  // Two more seconds put both kept points past their time. With the trail empty, the current place
  // is taken although it is just 0.3 from the last kept point.
  _clock.Advance(2.0);
  Time::BeginFrame();
  trail->Sample();
  EXPECT_EQ(trail->GetPositionCount(), 1) << "old points fall away; the current one is new";
}

TEST_F(EffectsTest, LinearFogReachesItsColourAtTheEndDistance) {
  if (!_device) return;
  Quad(Color::White(), {-1, 0, 0});
  Quad(Color::White(), {1, 0, 30});
  RenderSettings::fog = true;
  RenderSettings::fogMode = FogMode::Linear;
  RenderSettings::fogColor = Color::Red();
  RenderSettings::fogStartDistance = 10.0f;
  RenderSettings::fogEndDistance = 20.0f;
  // The camera is at z = -5, so the quads are 5 and 35 away. Linear fog keeps (20 - d) / (20 - 10)
  // of a surface's colour, clamped: 1.5 becomes 1, the quad's own white, and -1.5 becomes 0, the
  // fog colour alone.
  RenderPipeline::RenderFrame();
  EXPECT_EQ(PixelAt({-1, 0, 0}), 0xFFFFFFFFu) << "nearer than the start";
  EXPECT_EQ(PixelAt({1, 0, 30}), 0xFF0000FFu) << "past the end";
}

TEST_F(EffectsTest, VolumeDesaturatesAndBrightensThroughPostProcessing) {
  if (!_device) return;
  Quad(Color::Red(), {0, 0, 0}, 2.0f);
  auto* volume = SceneObject::Create("Volume")->AddComponent<Volume>();
  auto* grading = volume->GetOrCreateProfile()->Add<ColorAdjustments>();
  grading->saturation = -100.0f;
  RenderPipeline::RenderFrame();
  EXPECT_EQ(PixelAt({0, 0, 0}), 0xFF0000FFu) << "the camera does not ask for post-processing";
  _camera->Settings().renderPostProcessing = true;
  RenderPipeline::RenderFrame();
  RgbaImage screen = ReadScreen();
  SaveScreen("desaturated");
  uint8_t grey = screen.Channel(32, 32, 0);
  // Rec. 709 weights red at 0.2126, and 0.2126 of 255 is about 54.
  EXPECT_NEAR(grey, 54, 2) << "the luminance of pure red";
  EXPECT_EQ(screen.Channel(32, 32, 1), grey);
  EXPECT_EQ(screen.Channel(32, 32, 2), grey);

  grading->saturation = 0.0f;
  // One stop doubles the colour: red goes to 2 and is clamped to full, while green and blue stay
  // 0.
  grading->postExposure = 1.0f;
  auto* bloom = volume->GetProfile()->Add<Bloom>();
  bloom->intensity = 0.0f;
  RenderPipeline::RenderFrame();
  EXPECT_EQ(ReadScreen().Pixel(32, 32), 0xFF0000FFu) << "exposure saturates red";
  volume->SetEnabled(false);
  EXPECT_FALSE(VolumeManager::Instance()->HasActiveEffects(*_camera));
}

TEST_F(EffectsTest, PostProcessedFramesLeaveNoPassesBehind) {
  if (!_device) return;
  Quad(Color::Red(), {0, 0, 0}, 2.0f);
  auto* volume = SceneObject::Create("Volume")->AddComponent<Volume>();
  volume->GetOrCreateProfile()->Add<ColorAdjustments>()->saturation = -100.0f;
  _camera->Settings().renderPostProcessing = true;
  RenderPipeline::RenderFrame();
  ObjectHeap::FlushFrameEnd();
  // The baseline is taken after one whole frame, so objects made once and kept are in it already.
  // One pass left over per frame would then show as ten more.
  const size_t live = ObjectHeap::LiveCount();
  for (int frame = 0; frame < 10; ++frame) {
    RenderPipeline::RenderFrame();
    ObjectHeap::FlushFrameEnd();
  }
  EXPECT_EQ(ObjectHeap::LiveCount(), live) << "each frame's post-processing pass goes with it";
}

TEST_F(EffectsTest, MotionBlurSmearsTheCamerasOwnMotionOnly) {
  if (!_device) return;
  Quad(Color::White(), {0, 0, 0}, 2.0f);
  auto* volume = SceneObject::Create("Volume")->AddComponent<Volume>();
  auto* blur = volume->GetOrCreateProfile()->Add<MotionBlur>();
  blur->intensity = 1.0f;
  blur->clamp = 0.5f;
  _camera->Settings().renderPostProcessing = true;
  constexpr uint32_t kBlack = 0x000000FFu;
  // True for a pixel between black and full white, a mix of quad and background; the shift drops
  // alpha, which is full in both.
  auto grey = [&](Vector3 world) {
    uint32_t pixel = PixelAt(world);
    return pixel != 0xFFFFFFFFu && (pixel >> 8) != 0;
  };
  // The quad's edge is at x = 1, so 1.1 lies just outside it and 0.9 just inside.
  RenderPipeline::RenderFrame();
  EXPECT_EQ(PixelAt({1.1f, 0, 0}), kBlack) << "a first frame has no way behind it";
  EXPECT_EQ(PixelAt({0.9f, 0, 0}), 0xFFFFFFFFu);

  _camera->GetTransform()->SetPosition({0.5f, 0, -5});
  RenderPipeline::RenderFrame();
  SaveScreen("motion_blur");
  EXPECT_TRUE(grey({1.1f, 0, 0})) << "the edge is smeared along the camera's way";
  // The camera moved 0.5, and half a unit to either side of the middle is still quad, so the smear
  // there is white throughout.
  EXPECT_EQ(PixelAt({0, 0, 0}), 0xFFFFFFFFu);

  RenderPipeline::RenderFrame();
  EXPECT_EQ(PixelAt({1.1f, 0, 0}), kBlack) << "a still camera draws sharp";

  // The camera moves again here, so a sharp edge can only come from the zero intensity, not from
  // standing still.
  blur->intensity = 0.0f;
  _camera->GetTransform()->SetPosition({0, 0, -5});
  RenderPipeline::RenderFrame();
  EXPECT_EQ(PixelAt({1.1f, 0, 0}), kBlack) << "switched off";
}

// Runs without the GPU fixture, so it puts the global switch back and destroys its objects itself.
// While the switch is off, Evaluate gives intensity 0 but the profile keeps its 2, which the last
// check finds again.
TEST(VolumeStackTest, TheGlobalBloomSwitchLeavesBloomOutOfEveryCamera) {
  SceneObject* eye = SceneObject::Create("Eye");
  Camera* camera = eye->AddComponent<Camera>();
  auto* volume = SceneObject::Create("Volume")->AddComponent<Volume>();
  volume->GetOrCreateProfile()->Add<Bloom>()->intensity = 2.0f;
  EXPECT_TRUE(VolumeManager::Instance()->HasActiveEffects(*camera));
  GraphicsSettings::SetBloomEnabled(false);
  EXPECT_FALSE(VolumeManager::Instance()->HasActiveEffects(*camera));
  EXPECT_EQ(VolumeManager::Instance()->Evaluate(*camera).bloom.intensity, 0.0f);
  GraphicsSettings::SetBloomEnabled(true);
  EXPECT_EQ(VolumeManager::Instance()->Evaluate(*camera).bloom.intensity, 2.0f);
  eye->Destroy();
  volume->GetSceneObject()->Destroy();
  ObjectHeap::FlushFrameEnd();
}

TEST_F(EffectsTest, CameraSceneTexturesHoldTheOpaqueColourAndDepth) {
  if (!_device) return;
  ShaderLibrary::AddSearchPath(VELK_GFX_TEST_DATA);
  Quad(Color::Red(), {0, 0, 0}, 2.0f);
  // The cover stands in front of the red quad and shows what its shader reads from the scene
  // textures, so the copies have to be taken after the quad is drawn and before the cover is.
  MeshRenderer* cover = Quad(Color::White(), {0, 0, -1}, 8.0f);
  cover->SetSharedMaterial(MakeRef<Material>(Shader::Find("Test/ShowScene")).Get());
  _camera->Settings().requiresColorTexture = true;
  _camera->Settings().requiresDepthTexture = true;
  RenderPipeline::RenderFrame();
  RgbaImage screen = ReadScreen();
  SaveScreen("scene_textures");
  EXPECT_EQ(screen.Pixel(32, 32), 0xFFFFFFFFu) << "red quad: red copied, depth near";
  EXPECT_EQ(screen.Pixel(2, 2), 0x0000FFFFu) << "background: black copied, depth far";
}

TEST_F(EffectsTest, SkyboxFillsWhatGeometryLeavesFree) {
  if (!_device) return;
  Quad(Color::Red(), {0, 0, 0}, 1.0f);
  auto sky = MakeRef<Material>(Shader::Find("Velk/Skybox"));
  sky->SetColor("_HorizonColor", Color::Green());
  RenderSettings::skybox = sky;
  _camera->SetClearFlags(CameraClearFlags::Skybox);
  RenderPipeline::RenderFrame();
  // The setting is global, so it is cleared once the frame is drawn; the picture can still be
  // read.
  RenderSettings::skybox.Reset();
  RgbaImage screen = ReadScreen();
  EXPECT_EQ(screen.Pixel(32, 32), 0xFF0000FFu);
  EXPECT_GT(screen.Channel(2, 32, 1), 240) << "the horizon straight ahead";
  EXPECT_LT(screen.Channel(2, 32, 0), 10);
}

/// Hands every camera frame a colour table, as a grading feature does.
class LutFeature : public ScriptableRendererFeature {
 public:
  explicit LutFeature(Texture* lut) : _lut(lut) {}
  void Create() override {}
  void AddRenderPasses(ScriptableRenderer&, RenderingData& data) override {
    data.colorLutTexture = _lut.Get();
    data.useColorLutTexture = true;
  }

 private:
  Ref<Texture> _lut;
};

TEST_F(EffectsTest, ColourTableOfAGradingFeatureIsAppliedLast) {
  if (!_device) return;
  Quad(Color::Red(), {0, 0, 0}, 2.0f);
  // Two slices of 2 x 2 side by side; every entry holds the inverse of its colour.
  auto lut = MakeRef<Texture2D>(4, 2);
  for (int b = 0; b < 2; ++b) {
    for (int g = 0; g < 2; ++g) {
      for (int r = 0; r < 2; ++r) {
        // Entry (r, g, b) sits at x = b * 2 + r, y = g. Pure red is (1, 0, 0), so x = 1, y = 0,
        // which holds (0, 1, 1): the cyan expected at the end.
        lut->SetPixel(b * 2 + r, g, {1.0f - r, 1.0f - g, 1.0f - b, 1.0f});
      }
    }
  }
  GraphicsSettings::Current()->AddFeature(MakeRef<LutFeature>(lut.Get()).Get());
  RenderPipeline::RenderFrame();
  EXPECT_EQ(ReadScreen().Pixel(32, 32), 0xFF0000FFu) << "the camera takes no table";
  _camera->Settings().useColorGradingFeature = true;
  RenderPipeline::RenderFrame();
  EXPECT_EQ(ReadScreen().Pixel(32, 32), 0x00FFFFFFu);
}

}  // namespace
}  // namespace velk::test
