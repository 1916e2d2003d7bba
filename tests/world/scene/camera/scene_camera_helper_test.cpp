/*
 * Drives a camera helper by hand: it computes the ground rectangle in view, announces changes at
 * once or after a delay, moves over a ground point, holds a blur capture and hides the camera. The
 * fixture pins the optics to a 30 degree field of view and a 45 degree pitch, so the expected
 * numbers follow from the camera's height by trigonometry. Announcements are counted by a listener
 * on the event bus, while recomputation is read from the view port, because one can happen without
 * the other.
 */
#include "common/camera/scene_camera_helper.h"

#include <gtest/gtest.h>

#include "helper_fixture.h"

#include "common/camera/camera_manager.h"
#include "core/events/event_manager.h"
#include "engine/base/clock.h"
#include "engine/base/object.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/device.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "world/scene/control/scene_camera_controller.h"

namespace {

/// A helper over a camera made by the test, as a mode's helper finds its camera in its scene.
class TestHelper : public SceneCameraHelper {
 public:
  explicit TestHelper(velk::Camera* camera) {
    _camera = camera;
    // A controller whose every height gives a field of view of 30 and a pitch of 45.
    cameraController = velk::MakeRef<SceneCameraController>(camera);
    helper_test::FixOptics(cameraController.Get());
  }
  // Counts the hook below, which has to run once for a delayed announcement.
  int delayedChanges = 0;
  void OnDelayCameraViewChanged() override { ++delayedChanges; }
};

class SceneCameraHelperTest : public helper_test::HelperTest {
 protected:
  void SetUp() override {
    HelperTest::SetUp();
    camera->GetTransform()->SetPosition({0, 50, 0});
    helper = velk::MakeRef<TestHelper>(camera);
    helper->LoadCamera();
    // The listener is added after LoadCamera, so anything announced during loading stays out of
    // viewChanges.
    EventManager::Instance()->AddListener(
        EEventType::CameraViewChange,
        MessageListener::Closure(nullptr, [this](IMessage*) { ++viewChanges; }));
  }
  void MoveBy(float dz) {
    velk::Transform* t = camera->GetTransform();
    t->SetPosition(t->GetPosition() + velk::Vector3(0, 0, dz));
  }

  velk::Ref<TestHelper> helper;
  int viewChanges = 0;
};

TEST_F(SceneCameraHelperTest, TheViewAreaFollowsTheCameraOptics) {
  EXPECT_TRUE(helper->isValid());
  EXPECT_TRUE(helper->UpdateCameraViewArea());
  const ViewPort view = helper->GetCurViewPort();
  EXPECT_NEAR(helper->GameCameraData()->Fov2, 50.94f, 0.01f);
  EXPECT_NEAR(view.GetCenter().x, 0.0f, 1e-3f);
  // At height 50 the edge rays point 30 and 60 degrees down and meet the ground at 50 / tan 60 =
  // 28.87 and 50 / tan 30 = 86.60. Both the middle and the depth of that strip come to 57.74. The
  // view axis lands nearer, at 50 / tan 45 = 50, which is what ViewPortCenter holds.
  EXPECT_NEAR(view.GetCenter().y, 57.74f, 0.01f);
  // The width is taken at the far edge, where the ray is 50 / sin 30 = 100 long: 2 * 100 *
  // tan(50.94 / 2) = 95.27.
  EXPECT_NEAR(view.GetSize().x, 95.27f, 0.01f);
  EXPECT_NEAR(view.GetSize().y, 57.74f, 0.01f);
  EXPECT_NEAR(view.ViewPortCenter.y, 50.0f, 1e-3f);
  // The far ray projected onto the view axis: 100 * cos 15 = 96.59.
  EXPECT_NEAR(view.FarPlaneDistance, 96.59f, 0.01f);
  EXPECT_EQ(viewChanges, 1);

  const ViewPort same = helper->CalViewPort({0, 50, 0});
  EXPECT_TRUE(same.Equals(view));
}

TEST_F(SceneCameraHelperTest, OnlyAMoveOfOneUnitRecomputesAndAnnounces) {
  helper->UpdateCameraViewArea();
  MoveBy(0.9f);
  EXPECT_FALSE(helper->UpdateCameraViewArea());
  // The distance counts from the last computed position, not from the last call, so 0.9 + 0.1
  // reaches the unit.
  MoveBy(0.1f);
  EXPECT_TRUE(helper->UpdateCameraViewArea());
  EXPECT_EQ(viewChanges, 2);

  struct Case {
    bool quickMove;
    bool ignore;
    bool hidden;
    bool answer;
  };
  // A move of two units is enough to recompute in all three cases; the flags change the answer and
  // hold back the announcement. The hidden case comes last because nothing in the loop shows the
  // camera again.
  for (const Case& c : {Case{true, false, false, false}, Case{false, true, false, true},
                        Case{false, false, true, true}}) {
    helper->IsCameraQuickMove = c.quickMove;
    helper->IsIgnoreCheckUpdate = c.ignore;
    if (c.hidden) helper->SetCameraVisible(false);
    const float before = helper->GetCurViewPort().GetCenter().y;
    MoveBy(2.0f);
    EXPECT_EQ(helper->UpdateCameraViewArea(), c.answer);
    EXPECT_NEAR(helper->GetCurViewPort().GetCenter().y, before + 2.0f, 1e-3f) << "recomputed";
  }
  EXPECT_EQ(viewChanges, 2) << "none of them was announced";
}

TEST_F(SceneCameraHelperTest, ADelayedChangeIsAnnouncedOnceWhenTwoSecondsHaveRun) {
  velk::Time::SetFixedStep(0.5f);
  helper->IsCameraChangeContorl = true;
  EXPECT_TRUE(helper->UpdateCameraViewArea());
  EXPECT_EQ(viewChanges, 0);
  // Three frames of 0.5 s make 1.5 s, still short of the delay; the fourth frame completes the two
  // seconds.
  for (int frame = 0; frame < 3; ++frame) {
    velk::Time::BeginFrame();
    helper->DelayProcessCameraViewChange();
  }
  EXPECT_EQ(viewChanges, 0);
  velk::Time::BeginFrame();
  helper->DelayProcessCameraViewChange();
  EXPECT_EQ(viewChanges, 1);
  EXPECT_EQ(helper->delayedChanges, 1);
  for (int frame = 0; frame < 4; ++frame) {
    velk::Time::BeginFrame();
    helper->DelayProcessCameraViewChange();
  }
  EXPECT_EQ(viewChanges, 1) << "nothing new to announce";
}

TEST_F(SceneCameraHelperTest, MovingOverAGroundPointPutsTheViewAxisThere) {
  // At a pitch of 45 degrees the camera stands as far back as it is high, so z is 200 - 80 = 120.
  helper->MoveBigWorldCamera({100, 80, 200}, false, false);
  const velk::Vector3 at = helper->GetCameraPositon();
  EXPECT_NEAR(at.x, 100.0f, 1e-3f);
  EXPECT_NEAR(at.y, 80.0f, 1e-3f);
  EXPECT_NEAR(at.z, 120.0f, 1e-3f);
  // With the last flag set, the given height of 0 gives way to the default, so z is 60 - 50 = 10.
  helper->MoveBigWorldCamera({10, 0, 60}, false, true);
  EXPECT_NEAR(helper->GetCameraPositon().z, 10.0f, 1e-3f) << "the default height of 50";
}

TEST_F(SceneCameraHelperTest, TheCaptureGoesOnTheTenthTickAfterItsLastReference) {
  auto capture = velk::RenderTexture::GetTemporary(8, 8);
  helper->SetCameraBlurRT(capture.Get());
  helper->BlurRefAdd();
  helper->BlurRefDel();
  // This release has no matching add: the count stays at 0 and does not turn negative.
  helper->BlurRefDel();
  EXPECT_EQ(helper->GetBlurRTRefCount(), 0);
  for (int tick = 0; tick < 9; ++tick)
    helper->TickDestroyBlurRT();
  EXPECT_NE(helper->GetCameraBlurRT(), nullptr);
  // The next tick would have been the tenth, so the reference arrives just in time.
  helper->BlurRefAdd();
  helper->TickDestroyBlurRT();
  EXPECT_NE(helper->GetCameraBlurRT(), nullptr) << "a new reference cancels the release";
  helper->BlurRefDel();
  for (int tick = 0; tick < 10; ++tick)
    helper->TickDestroyBlurRT();
  EXPECT_EQ(helper->GetCameraBlurRT(), nullptr);

  helper->SetCameraBlurRT(velk::RenderTexture::GetTemporary(8, 8).Get());
  const size_t pooled = velk::RenderTexture::FreeTemporaryCount();
  // A different size keeps this request from taking an 8 x 8 texture out of the pool, which would
  // cancel out the one coming back.
  helper->SetCameraBlurRT(velk::RenderTexture::GetTemporary(16, 16).Get());
  EXPECT_EQ(velk::RenderTexture::FreeTemporaryCount(), pooled + 1) << "the replaced one went back";
  helper->Destory();
}

TEST_F(SceneCameraHelperTest, HidingClearsOnceAndLeavesNothingOnTheCamera) {
  helper->SetCameraVisible(false);
  // Visibility is a state and not a count: after two hides, one show is enough.
  helper->SetCameraVisible(false);
  EXPECT_FALSE(camera->GetSceneObject()->GetActiveSelf());
  EXPECT_TRUE(camera->GetCommandBuffers(velk::CameraEvent::AfterEverything).empty());
  helper->SetCameraVisible(true);
  EXPECT_TRUE(camera->GetSceneObject()->GetActiveSelf());
}

TEST_F(SceneCameraHelperTest, TheLodNoticeReachesTheBusOnlyInTheWorlds) {
  int notices = 0;
  float height = 0.0f;
  EventManager::Instance()->AddListener(
      EEventType::OnCameraLodChange, MessageListener::Closure(nullptr, [&](IMessage* message) {
        ++notices;
        height = static_cast<LodChangeMessage*>(message)->cameraHeight;
      }));
  helper->OnNeedUpdateLod(0.5f, 0.2505f);
  EXPECT_EQ(notices, 0) << "no world mode is current";
  // From height 50 the view begins 28.87 units ahead, so the ground point straight below the
  // camera is outside it.
  EXPECT_FALSE(helper->IsInCurViewPort(std::vector<velk::Vector2>{{0, 0}}));
}

}  // namespace
