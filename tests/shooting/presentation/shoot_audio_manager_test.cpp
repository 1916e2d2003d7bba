/*
 * Exercises the shooting sounds over the loopback output: one-shot sounds with their start and
 * count limits, pooled loop sources handed out as handles, and pause and resume. Clips are
 * generated tones that arrive some frames after they are asked for, so the tests cover what
 * happens to a handle in between. Run steps the scene and then the manager, in that order, for
 * each frame.
 */
#include <gtest/gtest.h>

#include "common/audio/audio_manager.h"
#include "engine/audio/audio_source.h"
#include "engine/content/media_assets.h"
#include "engine/scene/scene_object.h"
#include "presentation_fixture.h"
#include "shooting/presentation/shoot_audio_manager.h"

namespace {

using Velk::ShootingGame::ShootAudioManager;
using SourceObj = ShootAudioManager::ShootAudioSourceObj;

constexpr const char* kShot = "Audio/shot";
constexpr const char* kHum = "Audio/hum";
constexpr const char* kSteps = "Audio/steps";

class ShootAudio : public presentation_test::PresentationStage {
 protected:
  void SetUp() override {
    PresentationStage::SetUp();
    // At 0.05 s a frame this clip sounds for ten frames, the number the counting test builds on.
    AddClip(kShot, 0.5f);
    AddClip(kHum, 2.0f);
    AddClip(kSteps, 2.0f);
    AddClip("Audio/shoot_ambient_hit_3", 0.3f);
    sounds = ShootAudioManager::Instance();
    sounds->DoAwake();
  }
  void TearDown() override {
    // The manager goes before the stage shuts down the audio systems it plays through.
    if (ShootAudioManager* manager = ShootAudioManager::TryInstance()) manager->DestroySelf();
    PresentationStage::TearDown();
  }
  /// Frames with the manager's update, as the level runs it.
  void Run(int count) {
    for (int i = 0; i < count; ++i) {
      // Finished loads are delivered here, so the manager's update that follows already sees the
      // clips.
      Frames(1);
      sounds->DoUpdate(presentation_test::kFrame);
    }
  }

  ShootAudioManager* sounds = nullptr;
};

TEST_F(ShootAudio, OneStartPerUpdateAndFivePlaysAtOnceWithTheLimit) {
  for (int i = 0; i < 10; ++i)
    sounds->PlaySound(kShot, nullptr, true);
  // 0.2 s is less than the clip's 0.5 s, so the one sound that started is still counted.
  Run(4);
  EXPECT_EQ(sounds->SoundingCount(kShot), 1);
  // A 0.5 s clip started every update: at most five sound at once with the limit.
  int most = 0;
  // Starting one per update, a ten-frame clip would overlap about ten times without a limit, so a
  // peak of five comes from the limit alone.
  for (int i = 0; i < 30; ++i) {
    sounds->PlaySound(kShot, nullptr, true);
    Run(1);
    most = std::max(most, sounds->SoundingCount(kShot));
  }
  EXPECT_EQ(most, 5);
  // Without the limit the count is bound only by one start an update.
  Run(20);
  EXPECT_EQ(sounds->SoundingCount(kShot), 0);
  // Two requests in each of twelve updates: with one start an update, at most 12 can sound, where
  // 24 were asked for.
  for (int i = 0; i < 12; ++i) {
    sounds->PlaySound(kShot, nullptr, false);
    sounds->PlaySound(kShot, nullptr, false);
    Run(1);
  }
  EXPECT_GT(sounds->SoundingCount(kShot), 5);
  EXPECT_LE(sounds->SoundingCount(kShot), 12);
}

TEST_F(ShootAudio, MutedSoundsStaySilentAndTheirHandlesAreTakenBack) {
  AudioManager::Instance()->Mute(EAudioLayer::Sound, true);
  sounds->PlaySound(kShot, nullptr, false);
  velk::Ref<SourceObj> loop = sounds->PlayLoopSound(kHum);
  Run(5);
  EXPECT_EQ(sounds->SoundingCount(kShot), 0);
  ASSERT_TRUE(loop);
  EXPECT_FALSE(loop->audioSource->GetIsPlaying());
  // The silent handle stays with its owner until it is stopped, so nobody else gets it meanwhile.
  velk::Ref<SourceObj> other = sounds->PlayLoopSound(kSteps);
  EXPECT_NE(other.Get(), loop.Get());
  sounds->StopLoopSound(loop.Get());
  sounds->StopLoopSound(nullptr);
  EXPECT_FALSE(loop->IsInUse());
  // Only the stopped loop's source is idle; the second one is still in use.
  EXPECT_EQ(sounds->IdleLoopSourceCount(), 1);
}

TEST_F(ShootAudio, ALateClipLeavesAStoppedOrReissuedHandleAlone) {
  velk::Ref<SourceObj> first = sounds->PlayLoopSound(kHum);
  sounds->StopLoopSound(first.Get());
  // The same pooled source goes to the next sound before the first clip has come.
  velk::Ref<SourceObj> second = sounds->PlayLoopSound(kSteps);
  ASSERT_EQ(second.Get(), first.Get());
  Run(6);
  velk::AudioSource* source = second->audioSource.Get();
  ASSERT_TRUE(source->GetClip());
  // The hum was requested first for this same source; its clip must not take the place of the
  // steps when it arrives.
  EXPECT_EQ(source->GetClip()->GetName(), velk::AudioClip::ClipNameOf(kSteps));
  EXPECT_TRUE(source->GetIsPlaying());
  EXPECT_TRUE(source->GetLoop());

  sounds->StopLoopSound(second.Get());
  velk::Ref<SourceObj> stopped = sounds->PlayLoopSound(kShot);
  // Stopped before its clip has come, so the arriving clip must not start it.
  sounds->StopLoopSound(stopped.Get());
  Run(6);
  EXPECT_FALSE(stopped->audioSource->GetIsPlaying());
}

TEST_F(ShootAudio, ResumeRestartsOnlyWhatWasPlaying) {
  velk::Ref<SourceObj> playing = sounds->PlayLoopSound(kHum);
  velk::Ref<SourceObj> stopped = sounds->PlayLoopSound(kSteps);
  Run(6);
  // Stops the source directly and not through the manager: the handle stays in use while nothing
  // plays, and resuming must respect that.
  stopped->audioSource->Stop();
  sounds->PauseAllSound();
  EXPECT_FALSE(playing->audioSource->GetIsPlaying());
  sounds->ResumeAllSound();
  EXPECT_TRUE(playing->audioSource->GetIsPlaying());
  EXPECT_FALSE(stopped->audioSource->GetIsPlaying());
  sounds->StopAllLoopSound();
  EXPECT_FALSE(playing->audioSource->GetIsPlaying());
}

TEST_F(ShootAudio, WallHitsByTagAndRoarsFromTheScripts) {
  sounds->PlayBulletHitBoxCollider("ShootWall");
  sounds->PlayBulletHitBoxCollider("Grass");
  // 0.25 s, less than the 0.3 s of the hit clip, so it is still sounding when counted.
  Run(5);
  EXPECT_EQ(sounds->SoundingCount("Audio/shoot_ambient_hit_3"), 1);
  EXPECT_EQ(sounds->SoundingCount("Audio/shoot_ambient_hit_1"), 0);

  // The manager finds these global functions by name, so they must exist before it asks for the
  // interval.
  RunScript(R"(
    function GetAudioRoarIntervalMin() return 3.5 end
    function GetAudioRoarIntervalMax() return 8 end)");
  float min = 0, max = 0;
  sounds->GetRoarInterval(min, max);
  EXPECT_FLOAT_EQ(min, 3.5f);
  EXPECT_FLOAT_EQ(max, 8.0f);
}

}  // namespace
