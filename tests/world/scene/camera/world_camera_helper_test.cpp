/*
 * Runs the world map's camera helper on a null device and checks what hangs on its view: the
 * server's height bands, the enlarged rectangles around the view, the reports staged for the
 * server, dives, previews and the registry that switches helpers. Tick is the main path: it
 * recomputes the view, stages a report when the view leaves its enlarged rectangle, and lets the
 * report go once the check interval has run. In a staged report IsChecked is false while it waits
 * and true after it has gone, so the tests read that flag to tell the two apart.
 */
#include "world/scene/camera/world_camera_helper.h"

#include <gtest/gtest.h>

#include "helper_fixture.h"

#include "common/camera/camera_manager.h"
#include "core/events/event_manager.h"
#include "engine/base/clock.h"
#include "engine/base/object.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/device.h"
#include "engine/gfx/light.h"
#include "engine/gfx/texture.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/scene/control/scene_camera_controller.h"

namespace {

/// Opens the staged report to the test.
class OpenWorldHelper : public WorldCameraHelper {
 public:
  // The reference follows the helper's own record, which later ticks overwrite; copy it to compare
  // an earlier report with a newer one.
  const UpdateViewData& Staged() const { return _lastAoiUpdateData; }
  int LastBand() const { return _lastSvAOILayer; }
};

class WorldCameraHelperTest : public helper_test::HelperTest {
 protected:
  void SetUp() override {
    HelperTest::SetUp();
    camera->SetAspect(2.0f);
    helper = velk::MakeRef<OpenWorldHelper>();
    helper->LoadCamera();
    // The fixed optics go on the controller after LoadCamera and before UpdateCameraParams, which
    // then applies them to the camera.
    helper_test::FixOptics(helper->GameCameraController());
    helper->UpdateCameraParams();
  }
  void TearDown() override {
    helper->Destory();
    HelperTest::TearDown();
  }
  static ViewPort Rect(velk::Vector2 center, velk::Vector2 size) {
    ViewPort view;
    view.SetCenter(center);
    view.SetSize(size);
    return view;
  }

  velk::Ref<OpenWorldHelper> helper;
};

TEST_F(WorldCameraHelperTest, FindsItsCameraAndLaysTheGroundCollider) {
  EXPECT_EQ(helper->GameCamera(), camera);
  EXPECT_EQ(camera->GetNearClipPlane(), 3.0f);
  EXPECT_NE(velk::SceneObject::Find("VirtualTerrain"), nullptr);
  helper->Destory();
  // The collider's object is looked for after the end-of-frame flush, since destruction takes
  // effect there.
  velk::ObjectHeap::FlushFrameEnd();
  EXPECT_EQ(velk::SceneObject::Find("VirtualTerrain"), nullptr);
}

// Hidden objects (a fallen arm's bodies, back in their pool where they fell) cast no shadow:
// before, the sun still drew them into the shadow map, and dark figures stayed on the ground.
TEST_F(WorldCameraHelperTest, TheWorldsLightsLeaveHiddenObjectsOut) {
  velk::SceneObject* sun = velk::SceneObject::Create("MainLight");
  velk::SceneObject* assist = velk::SceneObject::Create("ShadowAssistLight", sun->GetTransform());
  velk::Light* lights[] = {sun->AddComponent<velk::Light>(), assist->AddComponent<velk::Light>()};
  const uint32_t hidden = 1u << velk::Layers::NameToLayer(GameDefine::INVISIBLE_LAYER);
  // This light starts with a mask of its own, so that clearing the one hidden bit can be told from
  // overwriting the whole mask.
  lights[1]->cullingMask = 0xFFu | hidden;
  helper->Enter();
  EXPECT_EQ(lights[0]->cullingMask, 0xFFFFFFFFu & ~hidden);
  EXPECT_EQ(lights[1]->cullingMask, 0xFFu) << "the other layers as they were";
  EXPECT_EQ(camera->GetCullingMask() & hidden, 0u);
  helper->Exit();
}

TEST_F(WorldCameraHelperTest, ServerBandsFollowTheHeightTable) {
  helper->SetServerAOILayer({0, 100, 300, 1000});
  struct Case {
    float height;
    int band;
  };
  // A band runs from its own entry up to, but not including, the next: 100 and 299 are band 1, 300
  // is band 2. Heights below the table, and from its last entry of 1000 upwards, give band 0.
  for (const Case& c : {Case{0, 0}, Case{99, 0}, Case{100, 1}, Case{299, 1}, Case{300, 2},
                        Case{999, 2}, Case{1000, 0}, Case{-5, 0}})
    EXPECT_EQ(helper->GetServerLayerByHeight(c.height), c.band) << c.height;
  // The call also remembers the band it finds, so 150 enters band 1 and 200 is then no change.
  EXPECT_TRUE(helper->IsOverServerLayer(150));
  EXPECT_FALSE(helper->IsOverServerLayer(200)) << "the same band";
  EXPECT_EQ(helper->LastBand(), 1);
}

TEST_F(WorldCameraHelperTest, OuterRectanglesAreRebuiltOnlyPastTheirMargin) {
  helper->SetZoomOutScale(1.5f);
  ViewPort outer = Rect({0, 0}, {300, 180});
  // The outer rectangle is three times the view, 300 x 180 for 100 x 60. A shift of 49 leaves it
  // as it is; the shift of 51 below passes the margin and rewrites it in place around the new
  // centre.
  EXPECT_FALSE(helper->IsOverViewPort(Rect({49, 0}, {100, 60}), outer, 3, 0.5f, false, {}));
  EXPECT_TRUE(helper->IsOverViewPort(Rect({51, 0}, {100, 60}), outer, 3, 0.5f, false, {}));
  EXPECT_EQ(outer.GetCenter(), velk::Vector2(51, 0));
  EXPECT_EQ(outer.GetSize(), velk::Vector2(300, 180));
  // The centre has not moved, so the size alone causes this rebuild: 300 is five times the new
  // width of 60, where three times is wanted, 60 * 3 = 180 by 36 * 3 = 108.
  EXPECT_TRUE(helper->IsOverViewPort(Rect({51, 0}, {60, 36}), outer, 3, 0.5f, false, {}));
  EXPECT_EQ(outer.GetSize(), velk::Vector2(180, 108));
  // The width of 60 * 3 = 180 is raised to the minimum of 200, and the square flag gives the
  // height the same 200.
  EXPECT_TRUE(helper->IsOverViewPort(Rect({0, 0}, {60, 36}), outer, 3, 0.5f, true, {200, 10}));
  EXPECT_EQ(outer.GetSize(), velk::Vector2(200, 200));

  helper->SetZoomOutScale(1.0f);
  EXPECT_TRUE(helper->IsOverViewPort(Rect({0, 0}, {60, 36}), outer, 3, 0.5f, false, {}))
      << "a zoom-out scale of 1 rebuilds every time";
}

TEST_F(WorldCameraHelperTest, AMoveBeyondTheAreaOfInterestStagesOneReport) {
  helper->SetServerAOILayer({0, 100, 300, 1000});
  helper->SetZoomOutScale(1.5f);
  camera->GetTransform()->SetPosition({0, 40, 0});
  helper->Tick(0.05f);
  EXPECT_FALSE(helper->Staged().IsChecked) << "staged; the interval of 0.1 s has not run";
  helper->Tick(0.05f);
  const UpdateViewData first = helper->Staged();
  EXPECT_TRUE(first.IsChecked) << "sent at the first check";
  EXPECT_EQ(first.Center, helper->LodPort.GetCenter());
  EXPECT_FLOAT_EQ(first.Height, 40.0f);

  // Two units are enough to recompute the view but too few to leave the enlarged rectangle, so the
  // earlier report stays in place.
  camera->GetTransform()->SetPosition({2, 40, 0});
  helper->Tick(0.05f);
  EXPECT_TRUE(helper->Staged().IsChecked) << "inside the margin: nothing new";
  EXPECT_EQ(helper->Staged().Center, first.Center);

  camera->GetTransform()->SetPosition({500, 40, 0});
  helper->SetCheckUpdateViewDataInterval(1.0f);
  helper->Tick(0.05f);
  EXPECT_FALSE(helper->Staged().IsChecked) << "staged, waiting for the interval";
  EXPECT_NEAR(helper->Staged().Center.x, 500.0f, 1e-3f);
  // Twenty ticks add a full second to the 0.05 s already run, which leaves some room for rounding
  // in the sum.
  for (int tick = 0; tick < 20; ++tick)
    helper->Tick(0.05f);
  EXPECT_TRUE(helper->Staged().IsChecked);
}

TEST_F(WorldCameraHelperTest, ADiveSuppressesReportsAndEndsWithAForcedTick) {
  camera->GetTransform()->SetPosition({0, 40, 0});
  helper->Tick(0.05f);
  int previews = 0;
  EventManager::Instance()->AddListener(
      EEventType::CameraPreviewChange,
      MessageListener::Closure(nullptr, [&](IMessage*) { ++previews; }));
  helper->ApplyDive({300, 40, 300}, true);
  EXPECT_TRUE(helper->IsCameraQuickMove);
  EXPECT_EQ(previews, 1);
  // The preview area already covers ground near the dive's end while the camera is still at its
  // start.
  EXPECT_TRUE(helper->IsInPreviewPort(velk::Vector3(300, 0, 340)));
  camera->GetTransform()->SetPosition({300, 40, 260});
  helper->RequestUpdateView();
  // Four ticks make 0.2 s, twice the check interval, so it is the dive and not the time that holds
  // the report back.
  for (int tick = 0; tick < 4; ++tick)
    helper->Tick(0.05f);
  EXPECT_FALSE(helper->Staged().IsChecked) << "no staged report leaves during the dive";
  EXPECT_NEAR(helper->GetCurViewPort().GetCenter().x, 300.0f, 1e-3f) << "still recomputed";

  helper->ApplyDive({300, 40, 300}, false);
  EXPECT_FALSE(helper->IsCameraQuickMove);
  EXPECT_TRUE(helper->Staged().IsChecked) << "the forced tick sent it";
  EXPECT_NEAR(helper->LodPort.GetCenter().x, 300.0f, 1e-3f);
}

TEST_F(WorldCameraHelperTest, ASecondPreviewKeepsTheSavedViewAndItsTexture) {
  camera->SetCullingMask(0xFFu);
  camera->GetTransform()->SetPosition({0, 40, 0});
  helper->Tick(0.05f);
  // Counted before the first preview, so that a texture returned at the end shows as a gain.
  const size_t pooled = velk::RenderTexture::FreeTemporaryCount();
  velk::RenderTexture* first = helper->Preview({100, 40, 100}, {17, 13}, 0x1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(camera->GetTargetTexture(), first);
  // The second preview starts while the first still rules the camera. Saving the view again here
  // would store the mask 0x1 and the first target as the state to restore.
  velk::RenderTexture* second = helper->Preview({200, 40, 200}, {17, 13}, 0x2);
  EXPECT_EQ(camera->GetTargetTexture(), second);
  helper->CancelPreview();
  EXPECT_FALSE(helper->IsPreivewing());
  EXPECT_EQ(camera->GetCullingMask(), 0xFFu) << "the mask from before the first preview";
  EXPECT_EQ(camera->GetTargetTexture(), nullptr);
  EXPECT_GE(velk::RenderTexture::FreeTemporaryCount(), pooled + 1) << "the texture went back";
  EXPECT_NEAR(helper->GetCurViewPort().GetCenter().x, 0.0f, 1e-3f);
  // Cancelling with no preview running has to be harmless.
  helper->CancelPreview();
}

TEST_F(WorldCameraHelperTest, TheRegistryMakesAndReusesTheWorldHelper) {
  CameraManager* cameras = CameraManager::Instance();
  cameras->LoadCamera(CamEnum::BIGWORLD);
  EXPECT_NE(cameras->GetWorldCamHelper(), nullptr);
  EXPECT_EQ(cameras->GetBigWorldCamera(), camera);
  // Switching away exits the world helper, which hides its camera, and records BIGWORLD as the
  // last one.
  cameras->LoadCamera(CamEnum::SmallWorld);
  EXPECT_EQ(cameras->GetLastCameraEnum(), CamEnum::BIGWORLD);
  EXPECT_FALSE(camera->GetSceneObject()->GetActiveSelf()) << "the world helper was exited";
  // Going back swaps the two records, so a second call would return to SmallWorld.
  cameras->LoadLastCamera();
  EXPECT_EQ(cameras->GetCurCameraEnum(), CamEnum::BIGWORLD);
  EXPECT_EQ(cameras->GetLastCameraEnum(), CamEnum::SmallWorld);
  // BIGWORLD is already current here, so the same helper is both the one entered and the one
  // exited; the exit comes second and decides.
  cameras->LoadCamera(CamEnum::BIGWORLD);
  EXPECT_FALSE(cameras->IsMainCameraVisible()) << "entered, then exited: hidden";
  // Deleting the current camera also resets the current record to NONE, so it does not name a
  // helper that is gone.
  cameras->DeleteCamera(CamEnum::BIGWORLD);
  EXPECT_EQ(cameras->GetCurCameraEnum(), CamEnum::NONE);
  EXPECT_EQ(cameras->GetWorldCamHelper(), nullptr);
  cameras->OnDestroy();
}

}  // namespace
