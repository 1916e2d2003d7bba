// The sound output on its loopback device: what the mix holds proves volume, mute, position,
// one-shots and mixer snapshots, and playback advances with the frames alone; what ALSA itself
// says goes to the engine's log.
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/content/media_assets.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace velk {
namespace {

// Clips are made at the output's own rate, so one sample of a clip lasts one frame of the mix.
constexpr int kRate = AudioEngine::kLoopbackFrequency;

// A mono sine at 440 Hz and half scale.
Ref<AudioClip> Tone(float seconds, std::string name = "tone") {
  SoundData sound{1, uint32_t(kRate), {}};
  sound.samples.resize(size_t(seconds * kRate));
  for (size_t i = 0; i < sound.samples.size(); ++i) {
    // The phase comes from the index instead of a running sum, so rounding errors do not pile up
    // over a long clip. The peak of 16000 is about 0.49 of full scale, which makes the RMS about
    // 0.35 before any gain.
    const double phase = 2.0 * std::numbers::pi * 440.0 * double(i) / kRate;
    sound.samples[i] = int16_t(16000.0 * std::sin(phase));
  }
  return MakeRef<AudioClip>(std::move(name), std::move(sound));
}

struct Levels {
  float left = 0.0f;
  float right = 0.0f;
  float both() const { return (left + right) * 0.5f; }
};

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::SetSource(&_clock);
    Time::SetFixedStep(1.0f / 30.0f);
    ASSERT_TRUE(AudioEngine::Open(AudioOutput::Loopback));
    // Samples are drawn by Measure alone unless a test turns this on again, so frames cannot use
    // up part of a clip unnoticed.
    AudioEngine::SetRenderEachFrame(false);
    auto* ears = SceneObject::Create("Ears");
    ears->AddComponent<AudioListener>();
  }
  void TearDown() override {
    // The output closes while the sources it plays are still in the scene; the reset after it
    // removes them.
    AudioEngine::Close();
    SceneManager::Reset();
    ObjectHeap::FlushFrameEnd();
    Time::SetFixedStep(0.0f);
    // The clock is a member of the fixture, so Time has to let go of it before the fixture dies.
    Time::SetSource(nullptr);
  }

  // Applies the sources' state, then measures the RMS of each channel over `seconds`, after a
  // short settle that lets gain changes ramp in.
  static Levels Measure(float seconds = 0.1f) {
    // A step of zero hands the components' current settings to the voices without moving mixer
    // transitions on.
    AudioEngine::Update(0.0f);
    // The mix is interleaved stereo, hence the factor 2: this is 20 ms of frames that are rendered
    // and dropped. Rendering moves playback, so a default call uses up 0.12 s of a clip.
    std::vector<float> settle(size_t(kRate / 50) * 2);
    AudioEngine::Render(settle);
    // The default 0.1 s holds 44 periods of the 440 Hz tone, and 0.05 s holds 22. Whole periods
    // make the RMS independent of where in the wave the measurement starts.
    std::vector<float> mix(size_t(seconds * kRate) * 2);
    AudioEngine::Render(mix);
    double left = 0.0;
    double right = 0.0;
    for (size_t i = 0; i < mix.size(); i += 2) {
      left += double(mix[i]) * mix[i];
      right += double(mix[i + 1]) * mix[i + 1];
    }
    const double frames = double(mix.size() / 2);  // NOLINT(bugprone-integer-division): pairs
    return {float(std::sqrt(left / frames)), float(std::sqrt(right / frames))};
  }

  static AudioSource* MakeSource(const char* name = "Speaker") {
    return SceneObject::Create(name)->AddComponent<AudioSource>();
  }

  ManualTimeSource _clock;
};

TEST_F(AudioTest, VolumeAndMuteScaleTheMixWhilePlaybackGoesOn) {
  Ref<AudioClip> tone = Tone(2.0f);
  AudioSource* source = MakeSource();
  source->SetClip(tone.Get());
  source->SetLoop(true);
  source->Play();
  const float full = Measure().both();
  // The later checks divide by this level, so a silent mix has to stop the test here.
  ASSERT_GT(full, 0.05f);

  source->SetVolume(0.5f);
  EXPECT_NEAR(Measure().both() / full, 0.5f, 0.05f);
  // Volumes above 1 are clamped to 1. This also brings back the full level that the last check of
  // the test compares with.
  source->SetVolume(1.7f);
  EXPECT_FLOAT_EQ(source->GetVolume(), 1.0f);

  const float before = source->GetTime();
  source->SetMute(true);
  EXPECT_LT(Measure().both(), full * 0.01f);
  EXPECT_TRUE(source->GetIsPlaying());
  EXPECT_GT(source->GetTime(), before) << "a muted source keeps its place moving";
  source->SetMute(false);
  EXPECT_NEAR(Measure().both() / full, 1.0f, 0.05f);
}

TEST_F(AudioTest, PositionalSourcesPanTowardsTheirSide) {
  Ref<AudioClip> tone = Tone(2.0f);
  struct Case {
    float x;
    bool louderRight;
  };
  for (Case c : {Case{8.0f, true}, Case{-8.0f, false}}) {
    AudioSource* source = MakeSource();
    source->GetTransform()->SetPosition({c.x, 0.0f, 0.0f});
    source->SetSpatialBlend(1.0f);
    source->maxDistance = 100.0f;
    source->SetClip(tone.Get());
    source->SetLoop(true);
    source->Play();
    const Levels levels = Measure();
    if (c.louderRight) {
      EXPECT_GT(levels.right, levels.left * 1.5f) << "x = " << c.x;
    } else {
      EXPECT_GT(levels.left, levels.right * 1.5f) << "x = " << c.x;
    }
    // Without the stop this voice would still sound on its own side while the next case is
    // measured.
    source->Stop();
  }

  // Beyond the largest distance the linear roll-off leaves nothing.
  AudioSource* far = MakeSource();
  far->GetTransform()->SetPosition({0.0f, 0.0f, 200.0f});
  far->SetSpatialBlend(1.0f);
  far->maxDistance = 100.0f;
  far->SetClip(tone.Get());
  far->Play();
  EXPECT_LT(Measure().both(), 0.001f);
}

TEST_F(AudioTest, OneShotsOverlapAndEndOnTheirOwn) {
  Ref<AudioClip> tone = Tone(0.3f);
  AudioSource* source = MakeSource();
  source->PlayOneShot(tone.Get());
  const float one = Measure(0.05f).both();
  // Stop ends one-shots too; otherwise three voices would be in the next measurement.
  source->Stop();
  source->PlayOneShot(tone.Get());
  source->PlayOneShot(tone.Get());
  // Both shots start in the same render, so their waves coincide and the amplitude doubles;
  // unrelated phases would give only about 1.4 times. The sum peaks at 32000 of 32768, still below
  // clipping.
  EXPECT_NEAR(Measure(0.05f).both() / one, 2.0f, 0.1f) << "two in phase add up";
  EXPECT_TRUE(source->GetIsPlaying());
  EXPECT_EQ(AudioEngine::PlayingVoiceCount(), 2);

  // With the 0.07 s already played, this goes past the clip's 0.3 s. The voices end during the
  // render, after Measure's own update, so one more update has to follow before they are counted.
  Measure(0.3f);
  AudioEngine::Update(0.0f);
  EXPECT_FALSE(source->GetIsPlaying());
  EXPECT_EQ(AudioEngine::PlayingVoiceCount(), 0);
}

TEST_F(AudioTest, SnapshotsMoveGroupVolumesOverTheirTime) {
  Ref<AudioMixer> mixer = MakeRef<AudioMixer>();
  mixer->groups = {{"Master", "", 1.0f}, {"SFX", "Master", 1.0f}, {"Music", "Master", 1.0f}};
  // A snapshot lists the groups it changes. "Loud" lists none, and moving to it brings SFX back to
  // 1.
  mixer->snapshots = {{"Quiet", {{"SFX", 0.25f}}}, {"Loud", {}}};
  ASSERT_EQ(mixer->FindMatchingGroups("Master/SFX").size(), 1u);
  EXPECT_EQ(mixer->FindMatchingGroups("Master").front()->GetPath(), "Master");
  EXPECT_EQ(mixer->FindMatchingGroups("SFX").front()->GetPath(), "Master/SFX");
  EXPECT_TRUE(mixer->FindMatchingGroups("Voice").empty());
  EXPECT_EQ(mixer->FindSnapshot("Missing"), nullptr);

  Ref<AudioClip> tone = Tone(3.0f);
  AudioSource* source = MakeSource();
  source->SetOutputAudioMixerGroup(mixer->FindGroup("SFX"));
  source->SetClip(tone.Get());
  source->SetLoop(true);
  source->Play();
  const float full = Measure().both();

  mixer->FindSnapshot("Quiet")->TransitionTo(1.0f);
  // Only the step given to Update moves the transition; the audio rendered by Measure does not.
  // After 0.5 of 1 s the volume is 1 + (0.25 - 1) * 0.5 = 0.625.
  AudioEngine::Update(0.5f);
  EXPECT_NEAR(Measure().both() / full, 0.625f, 0.05f) << "half way";
  AudioEngine::Update(0.5f);
  EXPECT_NEAR(Measure().both() / full, 0.25f, 0.03f);
  EXPECT_FALSE(mixer->IsTransitioning());

  mixer->FindSnapshot("Loud")->TransitionTo(0.0f);
  EXPECT_NEAR(Measure().both() / full, 1.0f, 0.05f);
}

TEST_F(AudioTest, PlaybackAdvancesWithTheFramesAlone) {
  AudioEngine::SetRenderEachFrame(true);
  Ref<AudioClip> tone = Tone(0.5f);
  AudioSource* source = MakeSource();
  source->SetClip(tone.Get());
  source->Play();
  // The manual clock is not advanced here: the fixed step makes each frame 1/30 s, so nine frames
  // play 0.3 s. The tolerance is a little more than one frame. Nine more reach 0.6 s, past the end
  // of the 0.5 s clip.
  for (int i = 0; i < 9; ++i)
    FrameLoop::Tick();
  EXPECT_NEAR(source->GetTime(), 0.3f, 0.04f);
  EXPECT_TRUE(source->GetIsPlaying());
  // The frame's own render is what headless runs listen to.
  EXPECT_GT(AudioEngine::LastFramePeak(), 0.1f);
  for (int i = 0; i < 9; ++i)
    FrameLoop::Tick();
  EXPECT_FALSE(source->GetIsPlaying());
  FrameLoop::Tick();
  EXPECT_EQ(AudioEngine::LastFramePeak(), 0.0f);
}

TEST_F(AudioTest, PausedAndDisabledSourcesAreSilent) {
  Ref<AudioClip> tone = Tone(2.0f);
  AudioSource* source = MakeSource();
  source->SetClip(tone.Get());
  source->Play();
  source->Pause();
  EXPECT_FALSE(source->GetIsPlaying());
  EXPECT_LT(Measure().both(), 0.001f);
  source->UnPause();
  EXPECT_TRUE(source->GetIsPlaying());
  // Disabling stops the source, and Play has no effect until it is enabled again.
  source->SetEnabled(false);
  EXPECT_FALSE(source->GetIsPlaying());
  source->Play();
  EXPECT_FALSE(source->GetIsPlaying()) << "a disabled source does not start";
}

TEST_F(AudioTest, AClipThatGoesLeavesItsVoicesSilent) {
  Ref<AudioClip> tone = Tone(2.0f);
  AudioSource* source = MakeSource();
  source->SetClip(tone.Get());
  // One voice of each kind uses the clip, and both must fall silent once it is destroyed, even
  // though the test's Ref still points at it.
  source->PlayOneShot(tone.Get());
  source->Play();
  tone->Destroy();
  EXPECT_FALSE(source->GetIsPlaying());
  EXPECT_LT(Measure().both(), 0.001f);
}

// On a machine without sound ALSA prints a dozen lines while the output is looked for; they go
// to the engine's log instead of the console.
TEST_F(AudioTest, WhatAlsaSaysGoesToTheLogAndNotTheConsole) {
  const LogLevel level = MinLogLevel();
  // ALSA's lines are logged at Debug, so the minimum is lowered for this test and put back before
  // the checks.
  SetMinLogLevel(LogLevel::Debug);
  LogCapture log;
  ::testing::internal::CaptureStderr();
  snd_pcm_t* pcm = nullptr;
  // An undefined name makes the library itself complain. The open fails, so there is no handle to
  // close.
  const int opened = snd_pcm_open(&pcm, "velk_no_such_output", SND_PCM_STREAM_PLAYBACK, 0);
  // A line of a failed system call carries the call's errno, which ALSA's own handler names.
  snd_lib_error(__FILE__, __LINE__, __func__, ENOENT, "cannot open %s", "velk_no_such_card");
  const std::string console = ::testing::internal::GetCapturedStderr();
  SetMinLogLevel(level);
  EXPECT_LT(opened, 0);
  EXPECT_TRUE(log.Contains("velk_no_such_output", LogLevel::Debug));
  EXPECT_TRUE(log.Contains(std::string("cannot open velk_no_such_card: ") + std::strerror(ENOENT),
                           LogLevel::Debug));
  EXPECT_EQ(console.find("ALSA"), std::string::npos) << console;
}

TEST(SoundDecodeTest, WavRoundTripsAndDamageIsAnError) {
  // Three stereo frames, with both ends of the 16-bit range to show up an error in sign or scale.
  SoundData sound{2, 22050, {0, 1, -1, 32767, -32768, 5}};
  const std::vector<std::byte> wav = EncodeWav(sound);
  std::string error;
  std::optional<SoundData> back = DecodeSound(wav, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->channels, 2);
  EXPECT_EQ(back->frequency, 22050u);
  EXPECT_EQ(back->samples, sound.samples);

  // Twenty bytes hold the RIFF header and the head of the first chunk, but nothing of the format
  // it announces.
  std::vector<std::byte> cut(wav.begin(), wav.begin() + 20);
  std::vector<std::byte> noise(300, std::byte{0x5a});
  for (const auto& damaged : {cut, noise, std::vector<std::byte>{}}) {
    error.clear();
    EXPECT_FALSE(DecodeSound(damaged, error));
    EXPECT_FALSE(error.empty());
  }
  // Sounds that cannot be encoded give an empty result instead of an exception.
  EXPECT_TRUE(EncodeWav({3, 22050, {0, 0, 0}}).empty()) << "three channels";
  EXPECT_TRUE(EncodeWav({1, 100, {0}}).empty()) << "rate too low";
  EXPECT_EQ(AudioClip::ClipNameOf("audio/ui/Btn_Click.wav"), "Btn_Click");
}

}  // namespace
}  // namespace velk
