/*
 * Tests the home screen's sound manager: the reuse of loop sources, the volume caps, one-shot
 * sounds and muting. The manager is a single instance reached through Home(), and the tests look
 * through its elements at the real audio sources. Clips arrive some frames after a play call, so
 * tests run frames before they ask whether something plays.
 */
#include "home/buildings/home_audio_manager.h"

#include <gtest/gtest.h>

#include "../../battle/audio/audio_fixture.h"
#include "engine/audio/audio_source.h"

namespace audio_test {
namespace {

using Source = HomeAudioManager::HomeAudioSourceObj;

constexpr const char* kLoop = "audio/home/mill_loop";
constexpr const char* kChime = "audio/home/chime";

class HomeAudioTest : public AudioWorld {
 protected:
  void SetUp() override {
    AudioWorld::SetUp();
    // The loop lasts two seconds, so it is still running after the few frames a test waits.
    AddClip(kLoop, 2.0f);
    AddClip(kChime, 0.2f);
  }
  static HomeAudioManager& Home() { return *HomeAudioManager::Instance(); }
  static velk::AudioSource& Of(Source* element) { return *element->audioSource.Get(); }
};

TEST_F(HomeAudioTest, StoppedLoopsGoBackToThePoolSoItNeverGrows) {
  const int shared = Home().MadeSourceCount();
  EXPECT_EQ(shared, 1) << "the shared one-shot source";
  for (int round = 0; round < 4; ++round) {
    Source* loops[3] = {Home().PlayLoopSound(kLoop), Home().PlayLoopSound(kLoop),
                        Home().PlayLoopSound(kLoop)};
    Frames(2);
    for (Source* loop : loops) {
      EXPECT_TRUE(Of(loop).GetIsPlaying());
      EXPECT_TRUE(Of(loop).GetLoop());
    }
    Home().StopAllLoopSound();
    for (Source* loop : loops)
      EXPECT_FALSE(Of(loop).GetIsPlaying());
    EXPECT_EQ(Home().PlayingCount(), 0);
    EXPECT_EQ(Home().IdleSourceCount(), 3) << "round " << round;
  }
  // Four rounds start twelve loops, but the three sources made in the first round serve the others
  // too.
  EXPECT_EQ(Home().MadeSourceCount(), shared + 3);
}

TEST_F(HomeAudioTest, VolumesNeverExceedTheSoundLayerNorTheHomeCap) {
  Audio().SetVolume(EAudioLayer::Sound, 0.6f);
  Home().SetGlobalVolume(0.8f);
  // The lower of the two limits wins: 0.8 is cut to the layer's 0.6, while 0.3 lies below it and
  // stays.
  EXPECT_FLOAT_EQ(Home().GetGlobalVolume(), 0.6f);
  Home().SetGlobalVolume(0.3f);
  EXPECT_FLOAT_EQ(Home().GetGlobalVolume(), 0.3f);
  Home().SetGlobalVolume(1.0f);
  Source* loop = Home().PlayLoopSound(kLoop);
  Home().SetVolume(loop, 0.2f);
  EXPECT_FLOAT_EQ(Of(loop).GetVolume(), 0.2f);
  Home().SetGlobalVolume(0.1f);
  // Lowering the cap also reaches a loop that is already playing, from 0.2 down to 0.1.
  EXPECT_FLOAT_EQ(Of(loop).GetVolume(), 0.1f);
  // Once the list is emptied, a cap change reaches no source.
  Home().StopAllSound();
  EXPECT_EQ(Home().PlayingCount(), 0);
  Home().SetGlobalVolume(0.05f);
  EXPECT_FLOAT_EQ(Of(loop).GetVolume(), 0.1f);
}

TEST_F(HomeAudioTest, OneShotsPlayOnTheSharedSourceAndAnEmptyPathDoesNothing) {
  Home().PlaySound("", nullptr, false);
  EXPECT_EQ(Home().PlayingCount(), 0);
  Home().PlaySound(kChime, nullptr, false);
  EXPECT_EQ(Home().PlayingCount(), 1);
  Frames(2);
  EXPECT_TRUE(Of(Home().SharedSource()).GetIsPlaying());
}

TEST_F(HomeAudioTest, ALoopStoppedEarlyOrMutedStaysSilent) {
  Source* early = Home().PlayLoopSound(kLoop);
  // Stopped before its clip has arrived. The late clip is still set on the source but must not
  // start it.
  Home().StopLoopSound(early);
  Frames(2);
  EXPECT_TRUE(Of(early).GetLoop()) << "the clip arrived and was set";
  EXPECT_FALSE(Of(early).GetIsPlaying());

  Audio().Mute(EAudioLayer::Sound, true);
  Source* muted = Home().PlayLoopSound(kLoop);
  // Muting does not refuse the call: an element comes back, and it just stays silent.
  ASSERT_NE(muted, nullptr);
  Frames(2);
  EXPECT_FALSE(Of(muted).GetIsPlaying());
}

}  // namespace
}  // namespace audio_test
