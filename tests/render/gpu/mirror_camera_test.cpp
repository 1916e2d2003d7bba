// The mirror reflection on the GPU, and the camera capture into a texture.
#include <gtest/gtest.h>

#include <cmath>

#include "common/camera/camera_manager.h"
#include "core/events/event_manager.h"
#include "core/events/scene_messages.h"
#include "core/utility/task_manager.h"
#include "engine/gfx/shader.h"
#include "engine/scene/frame_loop.h"
#include "engine/ui/image.h"
#include "gpu/gpu_fixture.h"
#include "render/camera/render_camera_to_texture.h"
#include "render/feature/render_shaders.h"
#include "render/mirror/n_art_mirror_reflection.h"

namespace render_test {
namespace {

// Places a mirror component on a ground plane and checks the reflection by its pixels, by the pose
// of the reflection camera and by the time at which the component comes back after visibility
// messages. Tests that look at the picture draw a frame directly, while those that depend on
// components advancing use Tick, which steps the scene first and draws afterwards. The capture
// fixture builds on the same teardown and checks that a capture ends with its callback even though
// the test makes no camera.
class MirrorTest : public GpuRenderTest {
 protected:
  // The task host and the event manager are reached through static calls, so they are shut down
  // here to keep pending work and listeners out of the next test. The event manager may not exist,
  // hence the null check.
  void TearDown() override {
    TaskManager::DestroyHost();
    if (EventManager* events = EventManager::TryInstance()) events->OnDestroy();
    GpuRenderTest::TearDown();
  }
  /// A frame of the scene's components, then a drawn frame.
  velk::RgbaImage Tick() {
    velk::FrameLoop::Tick();
    return Frame();
  }
};

TEST_F(MirrorTest, TheSurfaceShowsWhatTheMirroredCameraSees) {
  if (!_device) return;
  velk::Camera* camera = MakeCamera({0, 4, -6}, {0, 0, 0}, velk::Color::Black());
  auto mirrorMaterial = velk::MakeRef<velk::Material>(render_shaders::Find("Velk/World/Mirror"));
  mirrorMaterial->SetColor("_Color", velk::Color::Black());
  // With a black base colour and full reflectivity, red on the surface can come from nothing but
  // the reflection.
  mirrorMaterial->SetFloat("_Reflectivity", 1.0f);
  velk::MeshRenderer* surface =
      MakeRenderer(velk::Mesh::CreatePlane(30.0f).Get(), mirrorMaterial.Get(), {0, 0, 0});
  auto red = Unlit(velk::Color::Red());
  MakeRenderer(velk::Mesh::CreateCube(1.0f).Get(), red.Get(), {0, 1.5f, 2});
  auto* mirror = surface->GetSceneObject()->AddComponent<NArtMirrorReflection>();
  ASSERT_NE(mirror->GetRefTexture(), nullptr);
  EXPECT_EQ(mirror->GetRefTexture()->Width(), kSize / 2);
  EXPECT_EQ(camera->GetDepth(), -100.0f);

  velk::RgbaImage picture = Frame();
  Save(picture, "mirror");
  // The plane lies at y = 0, so the cube centred at (0, 1.5, 2) appears in it as if it stood at
  // (0, -1.5, 2). Projecting that point through the main camera gives the pixel to test.
  velk::Vector3 image = camera->WorldToScreenPoint({0, -1.5f, 2});
  int x = static_cast<int>(image.x);
  int y = static_cast<int>(image.y);
  EXPECT_GT(Channel(picture, x, y, 0), 200) << "the cube's reflection under it";
  EXPECT_LT(Channel(picture, 4, 4, 0), 20) << "water near the camera mirrors the empty sky";

  EXPECT_EQ(velk::Shader::GetGlobalFloat("_MIRROR_NO_SHADOW"), -1.0f) << "lowered after";
}

TEST_F(MirrorTest, TheSurfaceIsNotDrawnIntoItsOwnReflection) {
  if (!_device) return;
  MakeCamera({0, 4, -6}, {0, 0, 0}, velk::Color::Black());
  // A green surface that reflects nothing: any green in the reflection is the surface itself,
  // drawn while its reflection was the target it samples.
  auto mirrorMaterial = velk::MakeRef<velk::Material>(render_shaders::Find("Velk/World/Mirror"));
  mirrorMaterial->SetColor("_Color", velk::Color::Green());
  mirrorMaterial->SetFloat("_Reflectivity", 0.0f);
  velk::MeshRenderer* surface =
      MakeRenderer(velk::Mesh::CreatePlane(30.0f).Get(), mirrorMaterial.Get(), {0, 0, 0});
  auto* mirror = surface->GetSceneObject()->AddComponent<NArtMirrorReflection>();
  velk::RgbaImage picture = Frame();
  // Gives the zero count below its meaning: a surface that was not drawn at all would leave no
  // green in the reflection either.
  EXPECT_GT(Channel(picture, kSize / 2, kSize / 4, 1), 200) << "the surface itself is drawn";
  const velk::RgbaImage reflection = mirror->GetRefTexture()->ReadPixels();
  int green = 0;
  // Walks the whole reflection instead of sampling it, since a single green texel is enough to
  // show that the surface was drawn into it.
  for (int y = 0; y < reflection.height; ++y)
    for (int x = 0; x < reflection.width; ++x)
      green += reflection.Channel(x, y, 1) > 100 ? 1 : 0;
  EXPECT_EQ(green, 0);
  // Whatever keeps the surface out of its reflection must not leave the renderer switched off.
  EXPECT_TRUE(surface->IsEnabled());
}

TEST_F(MirrorTest, TheReflectionCameraIsMirroredAboutTheGround) {
  if (!_device) return;
  velk::Camera* camera = MakeCamera({10, 5, 0}, {10, 5, 1});
  camera->GetTransform()->SetEulerAngles({30, 0, 0});
  auto mirrorMaterial = velk::MakeRef<velk::Material>(render_shaders::Find("Velk/World/Mirror"));
  velk::MeshRenderer* surface =
      MakeRenderer(velk::Mesh::CreatePlane(30.0f).Get(), mirrorMaterial.Get(), {0, 0, 0});
  auto* mirror = surface->GetSceneObject()->AddComponent<NArtMirrorReflection>();
  // Called directly, so the pose is checked without drawing a frame.
  mirror->RenderRefection();
  velk::Transform* reflected = mirror->RefCamera->GetTransform();
  // Mirroring about y = 0 flips the height alone: (10, 5, 0) becomes (10, -5, 0).
  EXPECT_NEAR((reflected->GetPosition() - velk::Vector3(10, -5, 0)).Magnitude(), 0.0f, 1e-4f);
  velk::Vector3 forward = reflected->GetForward();
  // The y of a unit forward vector is the sine of its elevation. The main camera looks 30 degrees
  // down with y = -0.5, its mirror image has y = 0.5, and asin(0.5) times 57.29578 degrees per
  // radian is 30.
  EXPECT_NEAR(std::asin(forward.y) * 57.29578f, 30.0f, 0.01f) << "looking up 30 degrees";
}

TEST_F(MirrorTest, AVisibilityMessageBringsTheMirrorBackThreeFramesAfterTheLastOne) {
  if (!_device) return;
  MakeCamera({0, 4, -6}, {0, 0, 0});
  auto mirrorMaterial = velk::MakeRef<velk::Material>(render_shaders::Find("Velk/World/Mirror"));
  velk::MeshRenderer* surface =
      MakeRenderer(velk::Mesh::CreatePlane(30.0f).Get(), mirrorMaterial.Get(), {0, 0, 0});
  auto* mirror = surface->GetSceneObject()->AddComponent<NArtMirrorReflection>();
  mirror->SetEnabled(false);
  AdditiveSceneCameraVisible hidden;
  EventManager::Instance()->PostMessage(EEventType::ControlAdditiveSceneCam, &hidden);
  AdditiveSceneCameraVisible shown;
  shown.visible = true;
  // Messages are passed by address, so they are locals of the test body and stay alive through the
  // ticks below.
  EventManager::Instance()->PostMessage(EEventType::ControlAdditiveSceneCam, &shown);
  Tick();
  // Sent one tick after the first, this message must restart the wait. If the first one still
  // counted, the mirror would be back after two more ticks instead of three.
  EventManager::Instance()->PostMessage(EEventType::ControlAdditiveSceneCam, &shown);
  int frames = 0;
  // The limit of 10 turns a mirror that stays off into a failed expectation instead of an endless
  // loop.
  while (!mirror->IsEnabled() && frames < 10) {
    Tick();
    ++frames;
  }
  EXPECT_EQ(frames, 3) << "three frames after the second message";
}

class CaptureTest : public MirrorTest {
 protected:
  // The camera manager goes first, while the scene and the event manager still exist.
  void TearDown() override {
    if (CameraManager* cameras = CameraManager::TryInstance()) cameras->OnDestroy();
    MirrorTest::TearDown();
  }
};

TEST_F(CaptureTest, ACaptureWithoutACurrentCameraStillEndsWithItsCallback) {
  if (!_device) return;
  velk::SceneObject* holder = velk::SceneObject::Create("Capture");
  holder->AddComponent<velk::RawImage>();
  auto* capture = holder->AddComponent<RenderCameraToTexture>();
  // The size is set before the first tick, after which the texture is expected to exist with this
  // width.
  capture->textureWidth = 16;
  capture->textureHeight = 8;
  Tick();
  ASSERT_NE(capture->GetTexture(), nullptr);
  EXPECT_EQ(capture->GetTexture()->Width(), 16);
  std::vector<int> done;
  // The closure holds a reference to done, which outlives the ticks that may call it.
  capture->RenderFrameToTexture(7, RenderCameraToTexture::FinishCallback::Closure(
                                       nullptr, [&done](int32_t param) { done.push_back(param); }));
  // Four ticks are an upper limit; the exact frame of the callback is not tested.
  for (int frame = 0; frame < 4; ++frame)
    Tick();
  // Comparing the whole vector checks both that the parameter came through and that the callback
  // ran once.
  EXPECT_EQ(done, std::vector<int>{7});
}

}  // namespace
}  // namespace render_test
