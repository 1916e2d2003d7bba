/*
 * Exercises the camera helpers of the separate modes, first one by one and then through the camera
 * manager. The helpers find their cameras by object name, so a test builds the named objects
 * before calling Loaded. Loaded then loads the helper and, where there is a controller, fixes its
 * optics so that view sizes can be worked out by hand. The last test switches modes through the
 * manager and counts the view change posts that the switches cause.
 */
#include "world/scene/camera/mode_camera_helpers.h"
#include "world/scene/control/home_camera_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/gfx/light.h"
#include "engine/physics/collider.h"
#include "helper_fixture.h"

namespace {

using velk::SceneObject;

class ModeCameraHelpersTest : public helper_test::HelperTest {
 protected:
  /// A camera named `name` (optionally under `parent`) that the mode helpers look for.
  velk::Camera* NamedCamera(const char* name, SceneObject* parent = nullptr) {
    SceneObject* object = SceneObject::Create(name, parent ? parent->GetTransform() : nullptr);
    velk::Camera* made = object->AddComponent<velk::Camera>();
    made->SetFieldOfView(30.0f);
    made->SetAspect(2.0f);
    object->GetTransform()->SetEulerAngles({45, 0, 0});
    return made;
  }
  /// Counts the posts of the view change that the world's actors look again on.
  struct ViewWatch : velk::Object {
    int posts = 0;
    void OnView(IMessage*) { ++posts; }
  };

  template <class H>
  velk::Ref<H> Loaded() {
    auto helper = velk::MakeRef<H>();
    helper->LoadCamera();
    // The controller is there only after LoadCamera, and the shooting and card helpers have none.
    // UpdateCameraParams comes after FixOptics so that the fixed field of view and pitch reach the
    // camera.
    if (SceneCameraController* controller = helper->GameCameraController()) {
      helper_test::FixOptics(controller);
      helper->UpdateCameraParams();
    }
    return helper;
  }
};

TEST_F(ModeCameraHelpersTest, TheSideBattleGroundFollowsTheViewAtTheLocalHeight) {
  SceneObject* raised = SceneObject::Create("Raised");
  raised->GetTransform()->SetPosition({0, 30, 0});
  velk::Camera* battle = NamedCamera("editCityCamera", raised);
  auto helper = Loaded<PVEBattleCameraHelper>();
  ASSERT_TRUE(helper->isValid());
  // The parent is raised by 30, so a local height of 50 is a world height of 80. The camera is
  // moved after loading, which is why the view area is calculated again.
  battle->GetTransform()->SetLocalPosition({500, 50, 250});
  helper->CalCameraViewArea();
  const ViewPort view = helper->GetCurViewPort();
  // Pitched 45 degrees with a field of view of 30, the view runs from 30 to 60 degrees off the
  // vertical: 50 * (tan 60 - tan 30) = 57.74. The world height of 80 would give 92.38.
  EXPECT_NEAR(view.GetSize().y, 57.74f, 0.01f) << "height 50, not the world height of 80";
  auto* box = SceneObject::Find("VirtualTerrain")->GetComponent<velk::BoxCollider>();
  // The collider follows the view rectangle: its y size is the depth of the view, and the y of the
  // view's centre becomes its world z.
  EXPECT_EQ(box->GetSize(), velk::Vector3(view.GetSize().x, view.GetSize().y, 0));
  EXPECT_EQ(box->GetTransform()->GetPosition(),
            velk::Vector3(view.GetCenter().x, -1000.0f, view.GetCenter().y));
  helper->Destory();
  // The terrain object is looked up only after the flush, since destroyed objects may last until
  // the end of the frame.
  velk::ObjectHeap::FlushFrameEnd();
  EXPECT_EQ(SceneObject::Find("VirtualTerrain"), nullptr);
}

TEST_F(ModeCameraHelpersTest, TheEndlessCameraMovesOntoThePointAndPreviewsOnce) {
  velk::Camera* endless = NamedCamera("editCityCamera");
  endless->SetCullingMask(0xF0u);
  auto helper = Loaded<EndlessCameraHelper>();
  helper->MoveBigWorldCamera({10, 40, 20}, false, false);
  EXPECT_EQ(helper->GetCameraPositon(), velk::Vector3(10, 40, 20));
  // With the last flag set the camera takes x and z from the point but ends at height 50; without
  // it the point's own height of 40 is used.
  helper->MoveBigWorldCamera({10, 40, 20}, false, true);
  EXPECT_EQ(helper->GetCameraPositon(), velk::Vector3(10, 50, 20));

  helper->Preview({100, 40, 100}, {8, 8}, 0x1);
  // A second preview must not save the state again. If it did, CancelPreview would bring back mask
  // 0x1 and the first preview's position instead of 0xF0 and (10, 50, 20).
  helper->Preview({200, 40, 200}, {8, 8}, 0x2);
  helper->CancelPreview();
  EXPECT_EQ(endless->GetCullingMask(), 0xF0u);
  EXPECT_EQ(helper->GetCameraPositon(), velk::Vector3(10, 50, 20)) << "back where it was";
  helper->Destory();
}

TEST_F(ModeCameraHelpersTest, TheGuideAndShootingModesHaveNoViewRectangle) {
  // The two modes look for different objects: the guide for Camera_0001_map, the shooting game for
  // a Main Camera below CameraParent. The fixture's own Main Camera sits below "camera" instead.
  NamedCamera("Camera_0001_map")->GetTransform()->SetPosition({5, 50, 5});
  SceneObject* parent = SceneObject::Create("CameraParent");
  NamedCamera("Main Camera", parent)->GetTransform()->SetPosition({5, 50, 5});
  auto guide = Loaded<GuideWorldCameraHelper>();
  auto shoot = Loaded<ShootWorldCameraHelper>();
  guide->Tick(0.05f);
  shoot->Tick(0.05f);
  EXPECT_TRUE(guide->GetCurViewPort().Equals(ViewPort()));
  EXPECT_TRUE(shoot->GetCurViewPort().Equals(ViewPort()));
  EXPECT_NE(shoot->GameCamera(), nullptr);
  EXPECT_EQ(shoot->GameCameraController(), nullptr) << "the shooting game has no controller";
  guide->Destory();
}

TEST_F(ModeCameraHelpersTest, AMissingCardCameraLogsTheLoadedScenes) {
  velk::LogCapture log;
  // Nothing named CameraParent exists in this scene, so loading logs an error and leaves the
  // helper without a camera. Callers have to ask isValid before using it.
  auto card = Loaded<CardCameraHelper>();
  EXPECT_TRUE(log.Contains("[CardCamera]物体：CameraParent ,", velk::LogLevel::Error));
  EXPECT_EQ(card->GameCamera(), nullptr);
  EXPECT_FALSE(card->isValid());
}

TEST_F(ModeCameraHelpersTest, TheHomeViewIsTheRaysRectangleWidenedByOne) {
  SceneObject* root = SceneObject::Create("HomeRoot");
  SceneObject* light = SceneObject::Create("HomeLight(Clone)", root->GetTransform());
  light->AddComponent<velk::Light>();
  SceneObject* parent = SceneObject::Create("HomeCameraParent");
  velk::Camera* home = NamedCamera("HomeMainCamera", parent);
  home->GetTransform()->SetPosition({0, 50, 0});
  home->GetTransform()->SetEulerAngles({90, 0, 0});
  auto helper = Loaded<HomeCameraHelper>();
  EXPECT_EQ(helper->GetMainDirectLight(), light->GetComponent<velk::Light>())
      << "found below the root despite its suffix";
  EXPECT_NE(dynamic_cast<HomeCameraController*>(helper->GameCameraController()), nullptr);
  helper->CalCameraViewArea();
  // Straight down from 50 with a field of view of 30 and aspect 2: half depth 50 tan 15.
  const float halfDepth = 50.0f * std::tan(15.0f * 0.017453292f);
  const ViewPort view = helper->GetCurViewPort();
  // The half depth is 50 * tan 15 = 13.40, so the rays cover 26.79. Widening by one on both sides
  // gives 28.79.
  EXPECT_NEAR(view.GetSize().y, 2 * halfDepth + 2, 1e-3f);
  EXPECT_NEAR(view.GetCenter().x, 0.0f, 1e-3f);
  // The point lies 0.5 beyond the rays but inside the added margin of one. Its height of 100,
  // above the camera, plays no part in the test.
  EXPECT_TRUE(helper->IsInCurViewPort(velk::Vector3(0, 100, halfDepth + 0.5f)));
}

TEST_F(ModeCameraHelpersTest, SwitchingModesEntersTheNewHelperAndKeepsTheOld) {
  SceneObject* parent = SceneObject::Create("HomeCameraParent");
  velk::Camera* home = NamedCamera("HomeMainCamera", parent);
  CameraManager* cameras = CameraManager::Instance();
  auto watch = velk::MakeRef<ViewWatch>();
  EventManager::Instance()->AddListener(EEventType::CameraViewChange,
                                        MessageListener(watch.Get(), &ViewWatch::OnView));
  cameras->LoadCamera(CamEnum::BIGWORLD);
  cameras->LoadCamera(CamEnum::Home);
  EXPECT_EQ(watch->posts, 2) << "each mode's view is the one to test against";
  EXPECT_EQ(cameras->GetLastCameraEnum(), CamEnum::BIGWORLD);
  EXPECT_EQ(cameras->GetCurCamera(), home);
  // Switching to the home mode deactivates the big world's camera object but keeps its helper, so
  // the camera can still be fetched.
  EXPECT_EQ(cameras->GetBigWorldCamera(), camera) << "the big world's camera in the home mode";
  EXPECT_FALSE(camera->GetSceneObject()->GetActiveSelf());
  // Even an area a million units wide does not overlap in the home mode, so the answer depends on
  // the mode and not on the size.
  EXPECT_FALSE(cameras->IsOverLapAOIView(0, 0, 1e6f, 1e6f));
  EXPECT_EQ(cameras->GetWorldCamHelper(), nullptr);

  // Deleting the current mode leaves none loaded, and visibility falls back to accepting every
  // rectangle. The last mode stays BIGWORLD, which is what LoadLastCamera returns to. The deletion
  // itself posts no view change: the count goes from 2 to 3 with the reload.
  cameras->DeleteCamera(CamEnum::Home);
  EXPECT_EQ(cameras->GetCurCameraEnum(), CamEnum::NONE);
  EXPECT_EQ(cameras->GetCurCamera(), nullptr);
  EXPECT_TRUE(cameras->IsRectInViewRect(velk::Rect(0, 0, 1, 1)));
  EXPECT_EQ(cameras->GetLastCameraEnum(), CamEnum::BIGWORLD);
  cameras->LoadLastCamera();
  EXPECT_EQ(cameras->GetCurCameraEnum(), CamEnum::BIGWORLD);
  EXPECT_TRUE(camera->GetSceneObject()->GetActiveSelf());
  // Back in the world, the world's actors look at the world's view again, unmoved as it is.
  EXPECT_EQ(watch->posts, 3);
}

}  // namespace
