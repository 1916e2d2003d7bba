// The over-mask camera's base-camera registration and the capture of one camera frame, on the
// camera helpers' small scene.
#include <gtest/gtest.h>

#include <vector>

#include "common/camera/camera_manager.h"
#include "core/events/event_manager.h"
#include "core/events/scene_messages.h"
#include "core/utility/task_manager.h"
#include "engine/scene/frame_loop.h"
#include "engine/ui/image.h"
#include "render/camera/over_mask_ui_camera.h"
#include "render/camera/render_camera_to_texture.h"
#include "render_fixture.h"

namespace {

class CameraComponentsTest : public render_test::RenderTest {
 protected:
  // The task host is destroyed before the base fixture tears down, so it does not carry over into
  // the next test.
  void TearDown() override {
    TaskManager::DestroyHost();
    RenderTest::TearDown();
  }
};

TEST_F(CameraComponentsTest, TheOverMaskCameraIsABaseCameraWhileEnabledAndFollowsVisibility) {
  CameraManager* cameras = CameraManager::Instance();
  velk::SceneObject* scene = velk::SceneObject::Create("AdditiveCamera");
  scene->AddComponent<velk::Camera>();
  auto* overMask = scene->AddComponent<OverMaskUICamera>();
  // NonBaseCamera turns false as soon as the component is added, with no frame run in between, and
  // follows the enabled flag just as directly.
  EXPECT_FALSE(cameras->NonBaseCamera());
  overMask->SetEnabled(false);
  EXPECT_TRUE(cameras->NonBaseCamera());
  overMask->SetEnabled(true);
  EXPECT_FALSE(cameras->NonBaseCamera());

  // Posted with visible left at its default, which hides the camera. The component stays enabled
  // throughout, so here it is the object going inactive that ends the registration.
  AdditiveSceneCameraVisible hide;
  EventManager::Instance()->PostMessage(EEventType::ControlAdditiveSceneCam, &hide);
  EXPECT_FALSE(scene->GetActiveSelf());
  EXPECT_TRUE(cameras->NonBaseCamera()) << "a hidden camera leaves the base cameras";
  AdditiveSceneCameraVisible show;
  show.visible = true;
  EventManager::Instance()->PostMessage(EEventType::ControlAdditiveSceneCam, &show);
  EXPECT_TRUE(scene->GetActiveSelf());
  EXPECT_FALSE(cameras->NonBaseCamera());
}

TEST_F(CameraComponentsTest, TwoCapturesInOneFrameBothGiveTheScreenBackAndShowTheTexture) {
  CameraManager* cameras = CameraManager::Instance();
  cameras->LoadCamera(CamEnum::BIGWORLD);
  ASSERT_EQ(cameras->GetCurCamera(), camera);
  velk::SceneObject* holder = velk::SceneObject::Create("Capture");
  auto* image = holder->AddComponent<velk::RawImage>();
  auto* capture = holder->AddComponent<RenderCameraToTexture>();
  // A frame has to run before the capture's texture is checked and the first capture is requested.
  velk::FrameLoop::Tick();
  ASSERT_NE(capture->GetTexture(), nullptr);
  EXPECT_EQ(capture->GetTexture()->Width(), 100);
  std::vector<int> done;
  // Recording the parameter shows the order of the callbacks as well as their number.
  auto record = [&done](int32_t param) { done.push_back(param); };
  // Both requests fall in the same frame, before the camera has been redirected.
  capture->RenderFrameToTexture(1, RenderCameraToTexture::FinishCallback::Closure(nullptr, record));
  capture->RenderFrameToTexture(2, RenderCameraToTexture::FinishCallback::Closure(nullptr, record));
  velk::FrameLoop::Tick();
  EXPECT_EQ(camera->GetTargetTexture(), capture->GetTexture()) << "the next frame is captured";
  // Three more frames leave time for both captures to finish; the checks below look at the end
  // state, not at the exact frame.
  for (int frame = 0; frame < 3; ++frame)
    velk::FrameLoop::Tick();
  EXPECT_EQ(done, (std::vector<int>{1, 2}));
  // Had either capture taken its own texture for the target to restore, the camera would still be
  // drawing into it here.
  EXPECT_EQ(camera->GetTargetTexture(), nullptr) << "the camera draws to the screen again";
  EXPECT_EQ(image->GetTexture(), capture->GetTexture());
  // The manager is a singleton, so the camera loaded above is deleted again before the next test.
  cameras->DeleteCamera(CamEnum::BIGWORLD);
}

TEST_F(CameraComponentsTest, ACaptureEndedBetweenItsFramesGivesTheCameraTheScreenBack) {
  CameraManager* cameras = CameraManager::Instance();
  cameras->LoadCamera(CamEnum::BIGWORLD);
  velk::SceneObject* holder = velk::SceneObject::Create("Capture");
  auto* capture = holder->AddComponent<RenderCameraToTexture>();
  velk::FrameLoop::Tick();
  bool called = false;
  capture->RenderFrameToTexture(
      1, RenderCameraToTexture::FinishCallback::Closure(nullptr, [&](int32_t) { called = true; }));
  // This frame points the camera at the capture texture but does not finish the capture, which
  // opens the gap that the test needs.
  velk::FrameLoop::Tick();
  ASSERT_EQ(camera->GetTargetTexture(), capture->GetTexture());
  // Destroying the holder now means the capture cannot finish normally, so the camera's target has
  // to be reset as part of its removal.
  holder->Destroy();
  velk::FrameLoop::Tick();
  EXPECT_EQ(camera->GetTargetTexture(), nullptr) << "not the texture gone back to the pool";
  // The callback of an abandoned capture is dropped, not run late or on destruction.
  EXPECT_FALSE(called);
  cameras->DeleteCamera(CamEnum::BIGWORLD);
}

}  // namespace
