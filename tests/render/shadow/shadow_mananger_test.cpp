// The shadow manager: proxy placement, change detection, the real-time and low-frequency follow,
// and the switches that steer the mixed shadow's parameters.
#include <gtest/gtest.h>

#include <cmath>

#include "common/camera/camera_manager.h"
#include "engine/base/clock.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/light.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/math/plane.h"
#include "engine/scene/scene_object.h"
#include "render/feature/k_color_grading_lut_feature.h"
#include "render/shadow/k_mix_direction_shadow_feature_render.h"
#include "render/shadow/shadow_mananger.h"
#include "render_fixture.h"
#include "world/scene/camera/world_camera_helper.h"

namespace {

using Velk::Rendering::KMixDirectionShadowFeatureRender;

// The shadow parameters are shared and outlive a test, so the fixture sets the ones the tests rely
// on at the start and resets the rest at the end.
class ShadowManangerTest : public render_test::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    velk::SceneObject* proxyObject = velk::SceneObject::Create("Proxy");
    proxy = proxyObject->AddComponent<velk::Camera>();
    proxy->SetOrthographic(true);
    // SetCullingDefautMask is expected to bring back this mask.
    proxy->SetCullingMask(0x7);
    params = KMixDirectionShadowFeatureRender::K_Params();
    params->immediately = false;
    params->supportsMainLightShadows = true;
  }
  void TearDown() override {
    params->mainCamera.Reset();
    params->shadowCamera.Reset();
    params->SetEnableDynamicPass(true);
    params->SetIsHomeShadow(false);
    // The next test's clock starts at 0 again, where this test's redraw window would still run.
    params->ResetUpdateDuration();
    RenderTest::TearDown();
  }
  /// The world camera of the mode helpers, seen from `height` above the ground, with a light.
  ShadowMananger* InitInTheWorld(float height) {
    // The light and the world camera must exist before Init is called at the end.
    velk::SceneObject::Create("MainLight")->AddComponent<velk::Light>();
    CameraManager::Instance()->LoadCamera(CamEnum::BIGWORLD);
    if (WorldCameraHelper* helper = CameraManager::Instance()->GetWorldCamHelper()) {
      helper_test::FixOptics(helper->GameCameraController());
      helper->UpdateCameraParams();
    }
    velk::Transform* rig = camera->GetTransform()->GetParent();
    // The height is added to the camera's parent and not to the camera itself, so the lens keeps
    // its place relative to the rig.
    rig->SetPosition(rig->GetPosition() + velk::Vector3(0, height, 0));
    ShadowMananger* shadows = ShadowMananger::Instance();
    shadows->Init(CameraManager::Instance()->GetBigWorldCamera(), proxy);
    return shadows;
  }
  // Asking uses the request up: a second call in the same frame answers false. Tests therefore
  // also call it for its effect alone, to discard a pending request.
  bool Redrawn() { return params->Valid(); }

  velk::Camera* proxy = nullptr;
  Velk::Rendering::KMixDirectionShadowParams* params = nullptr;
};

TEST_F(ShadowManangerTest, InitMarksBothCamerasAndPointsTheShadowAtThem) {
  // A bit is set beforehand to show that Init adds to the mask and does not replace it: 0x10
  // combined with 0x46 gives 0x56. The proxy gets 0x2 alone.
  camera->Settings().featureMask = 0x10;
  auto* grading = Velk::Rendering::KColorGradingLutFeature::K_Params();
  // Cleared first so that the value true after Init can be traced to Init.
  grading->immediately = false;
  ShadowMananger* shadows = ShadowMananger::Instance();
  shadows->Init(camera, proxy);
  EXPECT_EQ(camera->Settings().featureMask, 0x56);
  EXPECT_EQ(proxy->Settings().featureMask, 0x2);
  EXPECT_TRUE(camera->Settings().useExternalShadow);
  EXPECT_FALSE(camera->Settings().shadowProxy);
  EXPECT_EQ(proxy->GetFarClipPlane(), 500.0f);
  EXPECT_EQ(params->mainCamera.Get(), camera);
  EXPECT_EQ(params->shadowCamera.Get(), proxy);
  EXPECT_TRUE(grading->immediately);
  shadows->SetCullingMask(0x100700);
  EXPECT_EQ(proxy->GetCullingMask(), 0x100700u);
  shadows->SetCullingDefautMask();
  EXPECT_EQ(proxy->GetCullingMask(), 0x7u);
}

TEST_F(ShadowManangerTest, WithoutAProxyCameraNothingIsSetUpAndNothingSteps) {
  // The pointer is cleared as well, because InitInTheWorld hands it to Init, which then has no
  // camera to work with. The main camera must stay unmarked in that case.
  proxy->GetSceneObject()->Destroy();
  proxy = nullptr;
  ShadowMananger* shadows = InitInTheWorld(60.0f);
  EXPECT_EQ(shadows->GetProxyCamera(), nullptr);
  EXPECT_EQ(camera->Settings().featureMask, 0);
  EXPECT_EQ(params->shadowCamera.Get(), nullptr);
  // A negative distance is used as a marker: placing the proxy writes a new distance, so a value
  // still at -7 after a tick means that no placement took place.
  _asset->shadowDistance = -7.0f;
  shadows->Tick(0.05f);
  shadows->SetCullingMask(0x1);
  shadows->RenderShadow(true);
  EXPECT_FALSE(Redrawn()) << "no proxy settings, no redraw request";
  EXPECT_EQ(_asset->shadowDistance, -7.0f);
}

TEST_F(ShadowManangerTest, TheProxyFramesTheGroundTheWorldCameraSees) {
  velk::SceneObject* eyeObject = velk::SceneObject::Create("Eye");
  velk::Camera* eye = eyeObject->AddComponent<velk::Camera>();
  eye->SetFieldOfView(60.0f);
  eyeObject->GetTransform()->SetPosition({10, 100, 20});
  eyeObject->GetTransform()->SetEulerAngles({45, 0, 0});
  ShadowMananger* shadows = ShadowMananger::Instance();
  shadows->Init(eye, proxy);
  // The proxy looks along the same direction as the eye, so depths along that direction apply to
  // both cameras.
  proxy->GetTransform()->SetRotation(eyeObject->GetTransform()->GetRotation());
  // Starts at a value the calculation would not yield, so that a missing write shows.
  float distance = -1.0f;
  shadows->CalculateMainCameraShadowVolume(eye, velk::Plane(velk::Vector3::Up(), 0.0f),
                                           velk::Vector3::Forward(), distance);
  // The eye is 100 above the ground, tilted down by 45 degrees, with 30 degrees to either side.
  // The upper edge dips 15 degrees and meets the ground after 100 / sin 15 = 386.37, which is
  // 334.61 deep along the view. The lower edge dips 75 degrees and meets it after 103.53, at depth
  // 89.66. The proxy moves forward to the near depth, the distance is 334.61 - 89.66 = 244.95, and
  // the size is 334.61 x tan 30 = 193.19.
  EXPECT_NEAR(proxy->GetOrthographicSize(), 193.19f, 0.01f);
  EXPECT_NEAR(distance, 244.946f, 0.01f);
  EXPECT_NEAR(proxy->GetFarClipPlane(), 244.946f, 0.01f);
  EXPECT_NEAR(proxy->GetNearClipPlane(), 0.003f, 1e-6f);
  EXPECT_EQ(proxy->GetAspect(), 1.0f);
  const velk::Vector3 along = proxy->GetTransform()->GetPosition() - velk::Vector3(10, 100, 20);
  EXPECT_NEAR(along.Magnitude(), 89.66f, 0.01f);
  EXPECT_NEAR(velk::Vector3::Dot(along.Normalized(), eyeObject->GetTransform()->GetForward()), 1.0f,
              1e-4f);

  // Looking above the horizon: the proxy keeps its place and size, the distance is 0.
  const velk::Vector3 placed = proxy->GetTransform()->GetPosition();
  // Tilted up by 10 degrees, the upper edge of the view points 40 degrees above the horizon and
  // meets no ground, even though the lower edge still does.
  eyeObject->GetTransform()->SetEulerAngles({-10, 0, 0});
  shadows->CalculateMainCameraShadowVolume(eye, velk::Plane(velk::Vector3::Up(), 0.0f),
                                           velk::Vector3::Forward(), distance);
  EXPECT_EQ(distance, 0.0f);
  EXPECT_EQ(proxy->GetTransform()->GetPosition(), placed);
  EXPECT_NEAR(proxy->GetOrthographicSize(), 193.19f, 0.01f);
}

TEST_F(ShadowManangerTest, ACameraThatStopsIsReportedOnItsMoveAndOnceMoreWhenStill) {
  ShadowMananger* shadows = ShadowMananger::Instance();
  velk::Transform* lens = camera->GetTransform();
  // The first call has no earlier state to compare with and counts as a change. The second finds
  // the camera still and reports once more, so that the final position is drawn too; after that
  // the answer is false.
  const bool expected[] = {true, true, false, false};
  for (bool answer : expected)
    EXPECT_EQ(shadows->CheckCameraStateChange(camera), answer);
  camera->SetFieldOfView(35.0f);
  EXPECT_TRUE(shadows->CheckCameraStateChange(camera));
  // The shift of 1e-6 is below the threshold, so this call counts as the still frame after the new
  // field of view. A real move would have made the last call answer true as well.
  lens->SetPosition(lens->GetPosition() + velk::Vector3(0, 0, 1e-6f));
  EXPECT_TRUE(shadows->CheckCameraStateChange(camera)) << "the still frame after the change";
  EXPECT_FALSE(shadows->CheckCameraStateChange(camera)) << "a move below 1e-5 is no move";
}

TEST_F(ShadowManangerTest, LowFrequencyModeUpdatesOnTheFourthTickAfterARecentring) {
  ShadowMananger* shadows = InitInTheWorld(60.0f);
  // These two conditions are checked up front, since the follow in Tick is tested with the world
  // camera visible and current.
  ASSERT_TRUE(CameraManager::Instance()->IsMainCameraVisible());
  ASSERT_EQ(CameraManager::Instance()->GetCurCamera(), camera);
  _asset->shadowDistance = -7.0f;
  shadows->Tick(0.05f);
  ASSERT_GT(_asset->shadowDistance, 0.0f) << "real time places the proxy at once";
  // Real-time mode records no field of view; -1 marks that there is none.
  EXPECT_EQ(shadows->GetLastFov(), -1.0f);

  shadows->EnableShadowLowFrequency(true);
  EXPECT_TRUE(shadows->IsDeferShadow);
  EXPECT_FALSE(params->GetEnableDynamicPass());
  _asset->shadowDistance = -7.0f;
  shadows->Tick(0.05f);
  EXPECT_EQ(_asset->shadowDistance, -7.0f) << "low frequency waits for a change";
  // Asks for a recentring, which low-frequency mode does not carry out at once but a few ticks
  // later.
  shadows->UpdatePreivewShadow(nullptr);
  for (int tick = 1; tick <= 4; ++tick) {
    // The marker is set again before each tick, so the check tells on which tick the proxy was
    // placed: ticks 1 to 3 leave -7 and tick 4 overwrites it.
    _asset->shadowDistance = -7.0f;
    shadows->Tick(0.05f);
    EXPECT_EQ(_asset->shadowDistance != -7.0f, tick == 4) << "tick " << tick;
  }
  // The delayed update records the field of view it was made with. Later ticks compare against it,
  // which is how the change to 40 below is noticed without the four-tick wait.
  EXPECT_EQ(shadows->GetLastFov(), camera->GetFieldOfView());
  _asset->shadowDistance = -7.0f;
  shadows->Tick(0.05f);
  EXPECT_EQ(_asset->shadowDistance, -7.0f) << "nothing pending";
  camera->SetFieldOfView(40.0f);
  shadows->Tick(0.05f);
  EXPECT_NE(_asset->shadowDistance, -7.0f) << "a new field of view updates at once";

  // Leaving the mode has to turn the dynamic pass back on and drop the recorded field of view, so
  // that the follow no longer waits for a change.
  shadows->EnableShadowLowFrequency(false);
  EXPECT_TRUE(params->GetEnableDynamicPass());
  for (int tick = 0; tick < 2; ++tick) {
    _asset->shadowDistance = -7.0f;
    shadows->Tick(0.05f);
    EXPECT_NE(_asset->shadowDistance, -7.0f) << "real time follows every tick";
    EXPECT_EQ(shadows->GetLastFov(), -1.0f);
  }
}

TEST_F(ShadowManangerTest, AStillCameraAsksForNoStaticRedraw) {
  ShadowMananger* shadows = InitInTheWorld(60.0f);
  // Two ticks are needed before the camera counts as still: the first reports the move, the second
  // the still frame after it. The requests they leave are then discarded.
  shadows->Tick(0.05f);
  shadows->Tick(0.05f);
  Redrawn();
  for (int tick = 0; tick < 3; ++tick) {
    shadows->Tick(0.05f);
    EXPECT_FALSE(Redrawn()) << "tick " << tick;
  }
  // Twenty requests without a tick between them merge into one pending redraw, which the first
  // query takes.
  for (int actor = 0; actor < 20; ++actor)
    shadows->ForceUpdateShadowProxy(true);
  EXPECT_TRUE(Redrawn());
  EXPECT_FALSE(Redrawn()) << "many requests in one frame cost one redraw";
}

TEST_F(ShadowManangerTest, ClosedShadowsStayOffWhateverTheBandWants) {
  ShadowMananger* shadows = ShadowMananger::Instance();
  shadows->Init(camera, proxy);
  // Closing the shadows outranks the wish passed to RenderShadow. That wish is still stored, so
  // IsRenderShadow answers true while the parameters stay off.
  shadows->SetShadowCameraVisible(false);
  EXPECT_FALSE(proxy->IsEnabled());
  shadows->RenderShadow(true);
  EXPECT_TRUE(shadows->IsRenderShadow());
  EXPECT_FALSE(params->supportsMainLightShadows);
  EXPECT_TRUE(Redrawn());
  // Opening again applies the stored wish: the shadows return without another call to
  // RenderShadow.
  shadows->SetShadowCameraVisible(true);
  EXPECT_TRUE(params->supportsMainLightShadows);
  shadows->RenderShadow(false);
  EXPECT_FALSE(params->supportsMainLightShadows);
}

TEST_F(ShadowManangerTest, PreviewHomeAndFocusModesRestoreWhatTheyChanged) {
  ShadowMananger* shadows = ShadowMananger::Instance();
  shadows->Init(camera, proxy);
  shadows->UseBigWorldPreviewShadow(false);
  EXPECT_TRUE(params->GetEnableDynamicPass()) << "a close without an open restores nothing";
  EXPECT_FALSE(shadows->IsDeferShadow);

  // This puts the manager into the low-frequency state that the preview has to save and later
  // bring back.
  shadows->EnableDynamicShadowPass(false);
  shadows->UseBigWorldPreviewShadow(true);
  EXPECT_FALSE(shadows->IsDeferShadow);
  EXPECT_FALSE(params->GetEnableDynamicPass()) << "the preview leaves the pass itself alone";
  // A change made during the preview must not touch the saved state: the close still returns to
  // low frequency.
  shadows->EnableDynamicShadowPass(true);
  shadows->UseBigWorldPreviewShadow(false);
  EXPECT_TRUE(shadows->IsDeferShadow) << "back to low frequency, as before the preview";
  shadows->EnableDynamicShadowPass(true);
  // The first close does not clear what was saved, so this one restores it again, over the change
  // made on the line before.
  shadows->UseBigWorldPreviewShadow(false);
  EXPECT_TRUE(shadows->IsDeferShadow) << "the saved state stays for a later close";

  shadows->EnterHome(true);
  EXPECT_TRUE(shadows->IsPaused());
  EXPECT_TRUE(params->GetIsHomeShadow());
  EXPECT_TRUE(params->GetEnableDynamicPass());
  // Cleared on purpose, to show that leaving home points the parameters at both cameras again and
  // does not rely on what they still hold.
  params->mainCamera.Reset();
  shadows->EnterHome(false);
  EXPECT_FALSE(shadows->IsPaused());
  EXPECT_EQ(params->mainCamera.Get(), camera);
  EXPECT_EQ(params->shadowCamera.Get(), proxy);

  // Starts at false so that the two calls can be told apart: leaving focus mode unchanged at false
  // keeps it, and passing true sets it.
  params->UseConfigDynamicPass = false;
  shadows->SwitchFocusMode(false);
  EXPECT_FALSE(params->UseConfigDynamicPass);
  shadows->SwitchFocusMode(true);
  EXPECT_TRUE(params->UseConfigDynamicPass);
}

TEST_F(ShadowManangerTest, TheDetailLockNeverEngagesFromItsInitialLevel) {
  ShadowMananger* shadows = ShadowMananger::Instance();
  shadows->SetLOD(0);
  EXPECT_FALSE(shadows->CheckLockLOD());
  params->SetUpdateDuration(2.0f);
  // The value read back marks when the redraw window ends. A request for 0.5 would end before the
  // one for 2.0, so the later end is kept.
  const float end = params->GetUpdateDuration();
  shadows->UpdateStaticShadow(0.5f);
  EXPECT_EQ(params->GetUpdateDuration(), end) << "a shorter request does not shorten it";
}

}  // namespace
