/*
 * Loads an empty packed scene, creates one camera with the overlay marker and one without it while
 * that scene is active, and unloads the scene again. The camera manager's answer about non-base
 * cameras, read before and after, shows that the unload drops the marked camera and turns its
 * object off.
 */
#include <gtest/gtest.h>

#include "../../../assets/assets_fixture.h"
#include "assets/system/asset_scene.h"
#include "common/camera/camera_manager.h"
#include "engine/gfx/camera.h"
#include "engine/scene/scene_object.h"
#include "render/camera/over_mask_ui_camera.h"
#include "world/scene/facade/big_world_manager.h"

namespace {

class OverlayCameraUnloadTest : public assets_test::AssetsFixture {
 protected:
  void TearDown() override {
    // TryInstance lets teardown run even when a test never made the singleton; the world goes
    // before the camera manager, and the base fixture goes last.
    if (auto* world = BigWorldManager::TryInstance()) world->OnDestroy();
    if (CameraManager* cameras = CameraManager::TryInstance()) cameras->OnDestroy();
    AssetsFixture::TearDown();
  }
};

TEST_F(OverlayCameraUnloadTest, ReleasingASceneTakesItsOverlayCamerasOutOfTheBaseCameras) {
  BigWorldManager::Instance();
  PackEmptyScene("overlay");
  auto scene = velk::MakeRef<Velk::Res::AssetScene>("maps/overlay.scene");
  scene->Load(true, true, nullptr);
  ASSERT_TRUE(FramesUntil([&] { return scene->IsDone(); }));
  scene->SetActiveScene();
  velk::SceneObject* eye = velk::SceneObject::Create("UI eye");
  eye->AddComponent<velk::Camera>();
  eye->AddComponent<OverMaskUICamera>();
  velk::SceneObject* plain = velk::SceneObject::Create("Plain eye");
  plain->AddComponent<velk::Camera>();
  // NonBaseCamera is true when no overlay camera is registered, so false here proves that the
  // later true comes from the unload.
  ASSERT_FALSE(CameraManager::Instance()->NonBaseCamera()) << "the overlay camera registered";

  scene->UnLoad(false);
  EXPECT_FALSE(eye->GetActiveSelf());
  EXPECT_TRUE(CameraManager::Instance()->NonBaseCamera());
  EXPECT_TRUE(plain->GetActiveSelf()) << "a camera without the marker is left alone";
}

}  // namespace
