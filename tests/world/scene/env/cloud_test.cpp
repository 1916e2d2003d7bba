/*
 * Tests the cloud layer at two levels. The manager is driven by posted events: a detail level
 * change switches the clouds on or off, and a camera view change may start a new batch. Single
 * clouds are then checked directly for their fade over time and their dismissal by distance.
 */
#include <gtest/gtest.h>

#include "../camera/helper_fixture.h"
#include "common/lod/map_lod.h"
#include "world/scene/env/cloud.h"
#include "world/scene/env/cloud_manager.h"

namespace {

class CloudTest : public helper_test::HelperTest {
 protected:
  void SetUp() override {
    HelperTest::SetUp();
    CameraManager* cameras = CameraManager::Instance();
    cameras->LoadCamera(CamEnum::BIGWORLD);
    helper_test::FixOptics(cameras->GetCurCameraController());
    cameras->GetCurCameraController()->UpdateCameraParams();
    // Height 40 is the baseline from which the tests measure the spawn delta of 10.
    camera->GetTransform()->SetPosition({0, 40, 0});
    clouds = CloudManager::Instance();
    clouds->Init();
    CloudParams params;
    params.CloudLod = 2;
    params.CloudMaxLod = 3;
    params.MaxCloudCount = 7.5f;
    params.SpwanDelta = 10.0f;
    params.ChangeDelay = 5.0f;
    params.CloudMinDistance = 100.0f;
    params.CloudMaxDistance = 150.0f;
    params.CloudTilling = 0.5f;
    clouds->SetParams(params);
  }
  void TearDown() override {
    clouds->OnDestroy();
    HelperTest::TearDown();
  }
  void EnterBand(int lod) {
    // The event carries a pointer to this local, which is gone once the function returns. Handlers
    // have to read it during PostMessage and must not keep it.
    LodIdChange change;
    change.lodId = lod;
    EventManager::Instance()->PostMessage(EEventType::LodChange, &change);
  }

  CloudManager* clouds = nullptr;
};

TEST_F(CloudTest, TheBandRunsAndClearsBatchesOfRoundedUpCount) {
  // With CloudLod 2 and CloudMaxLod 3, level 1 is below the band, 3 is its last level and 4 is
  // past it.
  EnterBand(1);
  EXPECT_FALSE(clouds->IsAvaible());
  EnterBand(3);
  EXPECT_TRUE(clouds->IsAvaible());
  EXPECT_EQ(clouds->ActiveCount(), 8u) << "7.5 clouds a batch round up";
  EXPECT_NE(velk::SceneObject::Find("CloudRoot"), nullptr);

  camera->GetTransform()->SetPosition({0, 49, 0});
  EventManager::Instance()->PostMessage(EEventType::CameraViewChange);
  EXPECT_EQ(clouds->ActiveCount(), 8u) << "a change below the spawn delta";
  // A rise from 40 to 50 equals the delta of 10 and is enough, while 49 was not. The second batch
  // of 8 joins the first, which still counts as active: 8 + 8 = 16.
  camera->GetTransform()->SetPosition({0, 50, 0});
  EventManager::Instance()->PostMessage(EEventType::CameraViewChange);
  EXPECT_EQ(clouds->ActiveCount(), 16u) << "the old batch is dismissed and finishes on its own";

  EnterBand(4);
  EXPECT_FALSE(clouds->IsAvaible());
  // Destroyed objects leave at the end of the frame, so the root is looked up after the flush.
  velk::ObjectHeap::FlushFrameEnd();
  EXPECT_EQ(velk::SceneObject::Find("CloudRoot"), nullptr);
}

TEST_F(CloudTest, ACloudFadesInHoldsAndFadesOut) {
  auto cloud = velk::MakeRef<Cloud>();
  cloud->AlphaUpPoint = 0.5f;
  cloud->AlphaDownPoint = 0.8f;
  struct Case {
    float progress;
    float alpha;
  };
  // Alpha rises until 0.5, holds until 0.8 and then falls to 0 at 1. Progress 0.25 gives 0.25 /
  // 0.5 = 0.5, and 0.9 gives (1 - 0.9) / (1 - 0.8) = 0.5.
  for (const Case& c : {Case{0.25f, 0.5f}, Case{0.6f, 1.0f}, Case{0.9f, 0.5f}, Case{0.0f, 0.0f}})
    EXPECT_NEAR(cloud->AlphaAt(c.progress, 1.0f), c.alpha, 1e-5f) << c.progress;
  EXPECT_NEAR(cloud->AlphaAt(0.6f, 0.25f), 0.25f, 1e-5f);
}

TEST_F(CloudTest, AFarCloudIsDismissedByTheDistanceFade) {
  auto cloud = velk::MakeRef<Cloud>();
  cloud->Start();
  cloud->CloudMinDistance = 10.0f;
  cloud->CloudMaxDistance = 10.0f;
  cloud->ChangeDelay = 5.0f;
  int dismissed = 0;
  cloud->OnCloudDismiss =
      velk::Delegate<void(Cloud*)>::Closure(nullptr, [&](Cloud*) { ++dismissed; });
  velk::Transform* model = velk::SceneObject::Create("CloudModel")->GetTransform();
  cloud->SetTarget(model);
  cloud->Play(0.0f);
  ASSERT_EQ(cloud->GetPlayState(), Cloud::PlayState::Play);
  const velk::Vector3 eye = camera->GetTransform()->GetPosition();
  const velk::Vector3 ahead = camera->GetTransform()->GetForward();
  // At exactly the least distance the cloud stays, which shows that the dismissal below is caused
  // by the distance and not by the first Tick.
  model->SetPosition(eye + ahead * 10.0f);
  cloud->Tick(0.1f);
  EXPECT_EQ(dismissed, 0);
  // Straight ahead, at 3.8 times the least distance: faded below the threshold.
  model->SetPosition(eye + ahead * 38.0f);
  cloud->Tick(0.1f);
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(cloud->GetPlayState(), Cloud::PlayState::None);
}

}  // namespace
