// What particle systems look like: billboards in the world, and particles inside a canvas.
#include <gtest/gtest.h>

#include <filesystem>

#include "../ui/canvas_fixture.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/rgba_image.h"
#include "engine/particles/particle_system.h"
#include "engine/particles/particle_system_renderer.h"
#include "engine/particles/ui_particle.h"
#include "engine/ui/canvas.h"

namespace velk::test {
namespace {

/// One still particle of `size` at the system's origin, in `color`.
ParticleSystem* StillParticle(SceneObject* object, float size, Color color) {
  // With the emission module off and the speed at zero, the one particle that Emit makes is the
  // only one and stays at the origin, so a test can work out which pixels it covers.
  auto* system = object->AddComponent<ParticleSystem>();
  system->main.playOnAwake = false;
  system->main.startSpeed = 0.0f;
  system->main.startSize = size;
  system->main.startColor = color;
  system->shape.shapeType = ParticleSystemShapeType::Point;
  system->emission.enabled = false;
  system->Emit(1);
  return system;
}

constexpr int kSize = 64;

/// Keeps what a test drew, to look at.
void Keep(const RgbaImage& image, const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / "velk-particles";
  std::filesystem::create_directories(dir);
  SavePng((dir / (name + ".png")).string(), image);
}

class ParticleWorldDraw : public CanvasDrawTest {
 protected:
  ParticleWorldDraw() : CanvasDrawTest(kSize, kSize) {}
};

TEST_F(ParticleWorldDraw, BillboardsFaceTheCameraWhereTheParticlesAre) {
  // Without a graphics device the test returns here and passes without checking anything.
  if (!_device) return;
  // The fixture's canvas is switched off so that only the world is on the screen.
  _canvas->GetSceneObject()->SetActive(false);
  GraphicsSettings::SetRenderPipeline(MakeRef<RenderPipelineAsset>().Get());
  SceneObject* eye = SceneObject::Create("Camera");
  eye->GetTransform()->SetPosition({0, 0, -5});
  auto* camera = eye->AddComponent<Camera>();
  camera->SetClearFlags(CameraClearFlags::SolidColor);
  camera->SetBackgroundColor(Color::Black());
  SceneObject* object = SceneObject::Create("Sparks");
  object->GetTransform()->SetPosition({1, 0, 0});
  object->AddComponent<ParticleSystemRenderer>();
  StillParticle(object, 1.0f, Color::Red());
  RenderPipeline::RenderFrame();
  RgbaImage screen = ReadScreen();
  Keep(screen, "billboard");
  // Goes through the camera's own projection, so the checks below are given in world units and
  // need no change if kSize or the camera does.
  auto at = [&](Vector3 world) {
    Vector3 p = camera->WorldToScreenPoint(world);
    return screen.Pixel(int(p.x), int(p.y));
  };
  // A particle of size 1 centred on x = 1 spans 0.5 to 1.5. The point 0.3 off centre on both axes
  // is inside, while 1.8 is 0.8 off and shows the background. Red is the top byte of the packed
  // pixel and alpha the lowest.
  EXPECT_EQ(at({1, 0, 0}), 0xFF0000FFu);
  EXPECT_EQ(at({1.3f, 0.3f, 0}), 0xFF0000FFu);
  EXPECT_EQ(at({-1, 0, 0}), 0x000000FFu);
  EXPECT_EQ(at({1.8f, 0, 0}), 0x000000FFu);
}

class ParticleCanvasDraw : public CanvasDrawTest {
 protected:
  ParticleCanvasDraw() : CanvasDrawTest(128, 64) {}
};

TEST_F(ParticleCanvasDraw, AUIParticleDrawsItsSystemsInCanvasSpace) {
  if (!_device) return;
  RectTransform* holder = MakeRect("effect", _root, {10.0f, 10.0f}, {30.0f, 0.0f});
  auto* graphic = holder->GetSceneObject()->AddComponent<UIParticle>();
  SceneObject* sparks = SceneObject::Create("sparks", holder);
  sparks->AddComponent<ParticleSystemRenderer>();
  ParticleSystem* system = StillParticle(sparks, 0.2f, Color::Green());
  // At this scale the particle's 0.2 units become 20 pixels.
  graphic->SetScale(100.0f);
  graphic->Refresh();
  // The graphic now draws the particles, so the system's own renderer must stay silent.
  EXPECT_TRUE(system->GetRenderer()->GetForceRenderingOff());
  Frame();
  RgbaImage image = Draw();
  Keep(image, "canvas_particle");
  // The canvas is 128 by 64, so its centre is (64, 32); the holder sits 30 to the right of it.
  const int cx = 64 + 30;
  const int cy = 32;
  // A 20-pixel square of green around the particle, and nothing at the canvas's centre.
  EXPECT_GT(image.Channel(cx, cy, 1), 200);
  // The square's half side is 10: 8 is inside and 12 outside.
  EXPECT_GT(image.Channel(cx + 8, cy - 8, 1), 200);
  EXPECT_LT(image.Channel(cx + 12, cy, 1), 50);
  EXPECT_LT(image.Channel(64, 32, 1), 50);
  system->Clear();
  Frame();
  image = Draw();
  EXPECT_LT(image.Channel(cx, cy, 1), 50);
}

}  // namespace
}  // namespace velk::test
