#include "world/troops/track/track_manager.h"

#include <gtest/gtest.h>

#include "engine/content/data_asset.h"
#include "engine/gfx/frame_draws.h"
#include "engine/gfx/material.h"
#include "engine/gfx/shader.h"
#include "engine/reflect/class_info.h"
#include "soldier_fixture.h"

namespace soldier_test {
namespace {

class TrackManagerTest : public SoldierWorld {
 protected:
  void SetUp() override {
    SoldierWorld::SetUp();
    velk::BuiltinResources::Register("materials/track1", []() -> velk::Ref<velk::Asset> {
      auto material = velk::MakeRef<velk::Material>(velk::Shader::Find("Velk/Unlit"));
      return velk::MakeRef<velk::DataAsset>("materials/track1", velk::ClassOf<velk::Material>(),
                                            material, "");
    });
    GameQuality::Instance()->SetTrackAvailable(true);
    tracks = TrackManager::Instance();
    tracks->Start();
  }

  /// A tick and a draw of the footprints, as the arm manager runs them.
  void Step(float seconds) {
    Frame(seconds);
    velk::FrameDraws().clear();
    tracks->Tick(seconds);
    tracks->Update();
  }
  void Print(TrackType type = TrackType::Human) {
    tracks->SpwanTrack(type, velk::Vector3::Zero(), velk::Quaternion::Identity());
  }

  TrackManager* tracks = nullptr;
};

TEST_F(TrackManagerTest, PrintsFadeOverTheDelayAndLeaveAtTheNextCheck) {
  Print();
  TrackJob* job = tracks->Job(TrackType::Human);
  ASSERT_NE(job, nullptr);
  EXPECT_FLOAT_EQ(job->GetDelay(), 2.0f);
  EXPECT_FLOAT_EQ(job->Scale(), 0.5f);
  EXPECT_FLOAT_EQ(job->Matrices()[0].GetColumn(0).x, 0.5f);
  Step(0.5f);
  Step(0.5f);
  EXPECT_NEAR(job->Alphas()[0], 0.5f, 1e-5f);
  EXPECT_NE(job->FootMaterial(), nullptr);
  EXPECT_EQ(velk::FrameDraws().size(), 1u) << "one instanced draw for the type";
  Step(1.0f);
  EXPECT_FLOAT_EQ(job->Alphas()[0], 0.0f);
  EXPECT_EQ(job->TotalCount(), 1) << "faded prints stay until the 5 s check";
  for (int i = 0; i < 3; ++i)
    Step(1.0f);
  EXPECT_EQ(job->TotalCount(), 0);
  // A fade time of zero or less fades a print at once.
  for (float delay : {0.0f, -1.0f}) {
    job->SetDelay(delay);
    Print();
    Step(0.1f);
    EXPECT_EQ(job->Alphas().back(), 0.0f) << delay;
  }
}

TEST_F(TrackManagerTest, AtMost1023PrintsAType) {
  for (int i = 0; i < 1024; ++i)
    Print();
  EXPECT_EQ(tracks->Job(TrackType::Human)->TotalCount(), 1023);
}

TEST_F(TrackManagerTest, DrawArrayFollowsEveryChange) {
  Print();
  Step(3.0f);
  Step(1.5f);
  // The first print has faded; the next tick removes it while one new print comes: the count
  // stays 1, and the draw array must hold the new print, not the faded one.
  tracks->SpwanTrack(TrackType::Human, {7.0f, 0.0f, 0.0f}, velk::Quaternion::Identity());
  Step(0.6f);
  TrackJob* job = tracks->Job(TrackType::Human);
  ASSERT_EQ(job->TotalCount(), 1);
  const auto& draws = velk::FrameDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_FLOAT_EQ(draws[0].matrices[0].GetColumn(3).x, 7.0f);
}

TEST_F(TrackManagerTest, ClearAllEmptiesAndTheNextPrintShows) {
  Print();
  Step(0.1f);
  tracks->ClearAll();
  Step(0.1f);
  EXPECT_TRUE(velk::FrameDraws().empty());
  Print();
  Step(0.1f);
  EXPECT_EQ(velk::FrameDraws().size(), 1u);
}

TEST_F(TrackManagerTest, QualitySwitchDestroysAndRestartsAfresh) {
  Print();
  EXPECT_EQ(tracks->GetTrackTypeBySoldierType(1), TrackType::Human);
  GameQuality::Instance()->SetTrackAvailable(false);
  tracks->OnGameQualityChange();
  EXPECT_FALSE(tracks->IsStarted());
  EXPECT_EQ(tracks->Job(TrackType::Human), nullptr);
  EXPECT_EQ(tracks->GetTrackTypeBySoldierType(1), TrackType::None);
  EXPECT_FLOAT_EQ(tracks->GetSpwanTrackDelay(1), 0.0f);
  Print();
  EXPECT_EQ(tracks->Job(TrackType::Human), nullptr);
  GameQuality::Instance()->SetTrackAvailable(true);
  tracks->OnGameQualityChange();
  EXPECT_TRUE(tracks->IsStarted());
  EXPECT_FLOAT_EQ(tracks->GetSpwanTrackDelay(1), 1.0f);
  Print();
  EXPECT_EQ(tracks->Job(TrackType::Human)->TotalCount(), 1);
}

TEST_F(TrackManagerTest, SwitchedOffOrPathlessTypesHoldNoPrints) {
  Run("trackOn[7] = false");
  Print(TrackType::CityGuide);
  EXPECT_EQ(tracks->Job(TrackType::CityGuide), nullptr);
  Print(static_cast<TrackType>(3));
  TrackJob* pathless = tracks->Job(static_cast<TrackType>(3));
  ASSERT_NE(pathless, nullptr);
  EXPECT_FALSE(pathless->HasLists());
  EXPECT_EQ(pathless->TotalCount(), 0);
}

}  // namespace
}  // namespace soldier_test
