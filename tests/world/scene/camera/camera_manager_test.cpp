/*
 * Pins down what the camera manager answers and keeps when no usable mode is loaded, and how it
 * links base cameras with the UI camera. No mode helper is created here, so the queries run on
 * their fallback answers. The base camera test follows one world camera from registration to
 * removal and watches both its stack and the render type of the UI camera.
 */
#include "common/camera/camera_manager.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/base/object.h"
#include "engine/gfx/camera.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"

namespace {

class CameraManagerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The manager is destroyed while the cameras it refers to still exist. The scene goes next,
    // and the flush then carries out the destructions left for the end of the frame.
    if (CameraManager* cameras = CameraManager::TryInstance()) cameras->OnDestroy();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
  }
  static velk::Camera* NewCamera(const char* name) {
    return velk::SceneObject::Create(name)->AddComponent<velk::Camera>();
  }
};

TEST_F(CameraManagerTest, WithoutAModeEveryQuestionHasItsFixedAnswer) {
  CameraManager* cameras = CameraManager::Instance();
  EXPECT_EQ(cameras->GetCurCameraEnum(), CamEnum::NONE);
  EXPECT_EQ(cameras->GetCurCamera(), nullptr);
  EXPECT_EQ(cameras->GetCurCamData(), nullptr);
  EXPECT_FALSE(cameras->IsMainCameraVisible());
  EXPECT_EQ(cameras->GetBigWorldCamera(), nullptr);
  EXPECT_FALSE(cameras->GetCameraShootValid());
  EXPECT_TRUE(cameras->GetCurViewPort().Equals(ViewPort()));
  EXPECT_TRUE(cameras->GetLodPort().Equals(ViewPort()));
  EXPECT_EQ(cameras->GetCurCameraCenter(), velk::Vector2(0, 0));
  EXPECT_EQ(cameras->GetCurCameraHeight(), 0.0f);
  EXPECT_EQ(cameras->GetCurCameraFov(), 0.0f);
  // Without a view a rectangle counts as visible, whereas the overlap and preview questions around
  // it answer false. Callers that cull by this test therefore drop nothing before a mode is
  // loaded.
  EXPECT_TRUE(cameras->IsRectInViewRect(velk::Rect(0, 0, 1, 1)));
  EXPECT_FALSE(cameras->IsOverLapAOIView(0, 0, 10, 10));
  EXPECT_FALSE(cameras->IsInPreviewRect(velk::Vector3(0, 0, 0)));
  EXPECT_EQ(cameras->GetCurCameraCapture(), nullptr);
  // These calls have no camera to act on and must simply return.
  cameras->SetCameraVisible(false);
  cameras->MoveBigWorldCamera({1, 2, 3}, true);
  cameras->Tick(0.1f);
}

TEST_F(CameraManagerTest, AModeWithoutAHelperFailsAndChangesNothing) {
  CameraManager* cameras = CameraManager::Instance();
  velk::LogCapture log;
  cameras->LoadCamera(CamEnum::NONE);
  // The value 12 has no helper behind it. It fails like NONE, with one error each, and neither the
  // current nor the last mode moves.
  cameras->LoadCamera(static_cast<CamEnum>(12));
  EXPECT_EQ(log.Count(velk::LogLevel::Error), 2u);
  EXPECT_EQ(cameras->GetCurCameraEnum(), CamEnum::NONE);
  EXPECT_EQ(cameras->GetLastCameraEnum(), CamEnum::NONE);
  cameras->DeleteCamera(CamEnum::Home);
}

TEST_F(CameraManagerTest, BaseCamerasCarryTheUiCameraAndFallBackToIt) {
  CameraManager* cameras = CameraManager::Instance();
  velk::Camera* ui = NewCamera("UICamera");
  ui->SetRenderType(velk::CameraRenderType::Overlay);
  cameras->SetUICamera(ui);
  velk::Camera* world = NewCamera("WorldCamera");
  world->AddToStack(NewCamera("Stray"));

  cameras->SetBaseCamera(world);
  // Registering the same camera twice must not stack the UI camera twice. The stray overlay put
  // there beforehand is gone as well, so the stack ends with exactly one entry.
  cameras->SetBaseCamera(world);
  ASSERT_EQ(world->GetStack().size(), 1u);
  EXPECT_EQ(world->GetStack()[0].Get(), ui);
  EXPECT_FALSE(cameras->NonBaseCamera());

  cameras->RemoveBaseCamera(NewCamera("NeverRegistered"));
  EXPECT_FALSE(cameras->NonBaseCamera());
  EXPECT_EQ(ui->GetRenderType(), velk::CameraRenderType::Overlay);

  // With the last base camera gone, the UI camera turns from an overlay into a base camera itself.
  // The removed camera also loses its stack.
  cameras->RemoveBaseCamera(world);
  EXPECT_TRUE(cameras->NonBaseCamera());
  EXPECT_TRUE(world->GetStack().empty());
  EXPECT_EQ(ui->GetRenderType(), velk::CameraRenderType::Base);
}

}  // namespace
