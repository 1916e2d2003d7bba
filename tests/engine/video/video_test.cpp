// The video player over a video generated for the test: preparation, decoded pictures, timing,
// looping, seeking, the sound track and damaged input.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "engine/audio/audio_engine.h"
#include "engine/base/clock.h"
#include "engine/content/media_assets.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/video/video_player.h"
#include "engine/video/video_writer.h"

namespace velk {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
// Fifteen pictures at 15 a second make a clip of exactly one second. The brightest grey is 14 * 16
// = 224, which fits a byte and stays apart from the white band.
constexpr int kFrames = 15;

// Picture i is a flat grey of level 16 * i, with a white top row band.
void Picture(int frame, std::vector<uint8_t>& rgba) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* p = &rgba[(size_t(y) * kWidth + x) * 4];
      // Row 0 is the top row here, unlike in the player's texture, where rows count from the
      // bottom.
      const uint8_t level = y < 8 ? 255 : uint8_t(frame * 16);
      p[0] = p[1] = p[2] = level;
      p[3] = 255;
    }
  }
}

// Writes the player's events into one string in the order they come, so comparing it checks their
// kind, number and order together.
struct Journal : Object {
  std::string text;
  void Prepared(VideoPlayer*) { text += "prepared "; }
  void Ended(VideoPlayer*) { text += "end "; }
  void Failed(VideoPlayer*, const std::string& message) {
    text += "error ";
    last = message;
  }
  std::string last;
};

class VideoTest : public ::testing::Test {
 protected:
  // The clip is written once and shared by the tests of this suite, which only read it.
  static void SetUpTestSuite() {
    folder = std::filesystem::temp_directory_path() / "velk-video-test";
    std::filesystem::create_directories(folder);
    VideoWriterSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.frameRate = 15;
    settings.frameCount = kFrames;
    settings.audioFrequency = 48000;
    settings.sound = [](int64_t first, std::span<float> out) {
      // The phase comes from the sample's index in the whole track, so the tone runs on without a
      // jump from one block to the next.
      for (size_t i = 0; i < out.size(); ++i)
        out[i] = 0.5f * float(std::sin(2.0 * std::numbers::pi * 440.0 * double(first + i) / 48000));
    };
    std::string error;
    ASSERT_TRUE(WriteVideo((folder / "clip.mp4").string(), settings, &Picture, error)) << error;
  }
  void SetUp() override {
    Time::SetSource(&_clock);
    // Each tick counts as 1/30 s whatever the real time is, so two ticks make one picture.
    Time::SetFixedStep(1.0f / 30.0f);
    journal = MakeRef<Journal>();
  }
  void TearDown() override {
    AudioEngine::Close();
    SceneManager::Reset();
    ObjectHeap::FlushFrameEnd();
    Time::SetFixedStep(0.0f);
    // The source points at a member of this fixture, so it must be unset before the fixture is
    // destroyed.
    Time::SetSource(nullptr);
  }
  VideoPlayer* MakePlayer(const std::string& url) {
    auto* player = SceneObject::Create("Video")->AddComponent<VideoPlayer>();
    player->url = url;
    // The listeners are attached before the caller can prepare or play, so no event is missed.
    player->prepareCompleted.Add(VideoPlayer::Event::Target(journal.Get(), &Journal::Prepared));
    player->loopPointReached.Add(VideoPlayer::Event::Target(journal.Get(), &Journal::Ended));
    player->errorReceived.Add(VideoPlayer::ErrorEvent::Target(journal.Get(), &Journal::Failed));
    return player;
  }
  static std::string ClipPath() { return (folder / "clip.mp4").string(); }
  static int Level(const VideoPlayer& player) {
    // A texel of the grey part: the rows are kept bottom first, so this is near the bottom.
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): a colour in [0, 1], never negative
    return int(player.GetTexture()->GetPixel(kWidth / 2, 4).r * 255.0f + 0.5f);
  }
  static void Frames(int count) {
    for (int i = 0; i < count; ++i)
      FrameLoop::Tick();
  }

  static inline std::filesystem::path folder;
  ManualTimeSource _clock;
  Ref<Journal> journal;
};

TEST_F(VideoTest, PreparesThenPlaysItsPicturesInStepWithTheFrames) {
  VideoPlayer* player = MakePlayer(ClipPath());
  player->Prepare();
  EXPECT_EQ(journal->text, "") << "the event comes from a frame, not the call";
  Frames(1);
  EXPECT_EQ(journal->text, "prepared ");
  ASSERT_TRUE(player->GetIsPrepared());
  EXPECT_EQ(player->GetWidth(), kWidth);
  EXPECT_EQ(player->GetHeight(), kHeight);
  EXPECT_FLOAT_EQ(player->GetFrameRate(), 15.0f);
  EXPECT_EQ(player->GetFrameCount(), kFrames);
  EXPECT_EQ(player->GetFrame(), 0);
  EXPECT_NEAR(Level(*player), 0, 6);
  // Row kHeight - 2 counted from the bottom is the second row from the top, inside the band. A
  // picture stored upside down would fail here.
  EXPECT_GT(player->GetTexture()->GetPixel(kWidth / 2, kHeight - 2).r, 0.9f) << "top band on top";

  player->Play();
  Frames(10);  // a third of a second at 15 pictures a second
  EXPECT_EQ(player->GetFrame(), 5);
  // The level tells which picture was really decoded, not just which number is reported. The
  // tolerance of 8 is half the step between two pictures and absorbs coding loss.
  EXPECT_NEAR(Level(*player), 5 * 16, 8);
  Frames(10);
  EXPECT_EQ(player->GetFrame(), 10);
  // This makes 32 ticks, a little over the clip's 30, so the end is reached once and the last
  // picture, 14, stays.
  Frames(12);
  EXPECT_EQ(journal->text, "prepared end ");
  EXPECT_FALSE(player->GetIsPlaying());
  EXPECT_EQ(player->GetFrame(), kFrames - 1);
}

TEST_F(VideoTest, ALoopingVideoEndsEveryPassAndSeeks) {
  VideoPlayer* player = MakePlayer(ClipPath());
  player->isLooping = true;
  player->Play();
  // One tick to prepare, 60 for two passes of 30 and 5 into the third. At two ticks a picture the
  // third pass is then at about picture 2, well below 5.
  Frames(1 + 2 * 30 + 5);
  EXPECT_EQ(journal->text, "prepared end end ");
  EXPECT_TRUE(player->GetIsPlaying());
  EXPECT_LT(player->GetFrame(), 5);

  player->SetFrame(12);
  // No tick lies between the seek and these checks, so SetFrame has to decode the new picture
  // itself.
  EXPECT_EQ(player->GetFrame(), 12);
  EXPECT_NEAR(Level(*player), 12 * 16, 8);
  player->Stop();
  EXPECT_FALSE(player->GetIsPrepared());
}

TEST_F(VideoTest, TheSoundTrackPlaysThroughTheOutput) {
  ASSERT_TRUE(AudioEngine::Open(AudioOutput::Loopback));
  // Frames must not use up the sound, as the test draws the mix itself with Render.
  AudioEngine::SetRenderEachFrame(false);
  VideoPlayer* player = MakePlayer(ClipPath());
  player->Play();
  Frames(4);
  EXPECT_EQ(player->GetAudioTrackCount(), 1);
  std::vector<float> mix(4800 * 2);
  AudioEngine::Render(mix);
  float peak = 0.0f;
  for (float v : mix)
    peak = std::max(peak, std::abs(v));
  EXPECT_GT(peak, 0.1f);
  player->SetDirectAudioVolume(0, 0.0f);
  AudioEngine::Render(mix);
  // Only the second block is measured, so sound still fading out or queued at the change of volume
  // may fall into the first.
  AudioEngine::Render(mix);
  peak = 0.0f;
  for (float v : mix)
    peak = std::max(peak, std::abs(v));
  EXPECT_LT(peak, 0.01f);
}

TEST_F(VideoTest, ClipsPlayFromMemory) {
  std::ifstream in(ClipPath(), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  auto clip = MakeRef<VideoClip>("clip.mp4", bytes);
  VideoPlayer* player = MakePlayer("");
  player->source = VideoSource::VideoClip;
  player->clip = clip;
  player->Prepare();
  Frames(1);
  EXPECT_EQ(journal->text, "prepared ");
  EXPECT_EQ(player->GetFrameCount(), kFrames);
}

TEST_F(VideoTest, DamagedOrMissingVideosReportAnError) {
  std::ifstream in(ClipPath(), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  const std::string cut = bytes.substr(0, bytes.size() / 3);
  const std::string noise(5000, '\x5a');
  // A clip cut to a third, bytes that are no video at all, and an empty clip.
  for (const std::string& damaged : {cut, noise, std::string()}) {
    journal->text.clear();
    VideoPlayer* player = MakePlayer("");
    player->source = VideoSource::VideoClip;
    player->clip = MakeRef<VideoClip>("bad.mp4", damaged);
    player->Play();
    // Forty ticks outlast the full clip's 30, so damage met only during playback also has time to
    // show.
    Frames(40);
    // The text must begin with the error, so a "prepared" before it fails the test.
    EXPECT_EQ(journal->text.find("error"), 0u) << journal->text;
    EXPECT_FALSE(player->GetIsPlaying());
  }
  journal->text.clear();
  VideoPlayer* missing = MakePlayer((folder / "nothing.mp4").string());
  missing->Prepare();
  Frames(1);
  EXPECT_EQ(journal->text, "error ");
  EXPECT_FALSE(journal->last.empty());
}

TEST(VideoAspectTest, FullScreenQuadsCoverOrFit) {
  struct Case {
    VideoAspectRatio mode;
    float video;
    float view;
    Vector2 scale;
  };
  // Ratios are width over height. A video of 2 in a view of 1 has to double its width to cover the
  // view, or halve its height to fit inside. A video of 1 in a view of 2 covers it by doubling the
  // height.
  const Case cases[] = {
      {VideoAspectRatio::FitOutside, 2.0f, 1.0f, {2.0f, 1.0f}},
      {VideoAspectRatio::FitOutside, 1.0f, 2.0f, {1.0f, 2.0f}},
      {VideoAspectRatio::FitInside, 2.0f, 1.0f, {1.0f, 0.5f}},
      {VideoAspectRatio::Stretch, 2.0f, 1.0f, {1.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    const Vector2 scale = VideoPlayer::QuadScale(c.mode, c.video, c.view, 1.0f);
    EXPECT_FLOAT_EQ(scale.x, c.scale.x) << int(c.mode);
    EXPECT_FLOAT_EQ(scale.y, c.scale.y) << int(c.mode);
  }
}

}  // namespace
}  // namespace velk
