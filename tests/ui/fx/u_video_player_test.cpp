// The UI video player over a generated video: subtitles in time, the three handlers, settings
// taking effect at the next load, paths and volume.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/video/subtitle_config.h"
#include "engine/base/clock.h"
#include "engine/gfx/texture.h"
#include "engine/io/stores.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"
#include "engine/video/video_writer.h"
#include "ui/fx/u_video_player.h"
#include "ui/kit/u_text.h"

namespace {

using Velk::UI::UVideoPlayer;
using PathType = UVideoPlayer::VideoPathType;
using EventType = UVideoPlayer::VideoEventType;

// Plays a small generated clip through the UI video player and checks what it shows, reports and
// resolves. The clip is written once for the suite; each test then gets a fresh player whose three
// handlers write to a journal. Time advances by a fixed step of one fifteenth of a second, the
// clip's own picture rate, so one tick is one picture and subtitle windows can be counted in
// frames. Loading completes on a later tick, so tests step frames before they look at the label,
// texture or journal.
constexpr int kFrames = 15;  // one second at 15 pictures a second

// Each handler appends a word, so one string comparison checks both the order and the number of
// calls.
struct Journal : velk::Object {
  std::string text;
  void Prepared() { text += "prepared "; }
  void Ended() { text += "end "; }
  void Failed() { text += "error "; }
};

class UVideoPlayerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root = std::filesystem::temp_directory_path() / "velk-uvideo-test";
    std::filesystem::create_directories(root / "packaged" / "CG");
    velk::VideoWriterSettings settings;
    // The panel texture test expects half of this size, 16 by 8.
    settings.width = 32;
    settings.height = 16;
    settings.frameRate = 15;
    settings.frameCount = kFrames;
    std::string error;
    ASSERT_TRUE(velk::WriteVideo(
        (root / "packaged" / "CG" / "clip.mp4").string(), settings,
        [](int, std::vector<uint8_t>& rgba) { std::fill(rgba.begin(), rgba.end(), uint8_t(200)); },
        error))
        << error;
  }
  void SetUp() override {
    // The packaged folder is the base for paths relative to the streaming assets, which is why the
    // clip lies in its CG subfolder.
    velk::Stores::Configure({(root / "packaged").string(), (root / "data").string(),
                             (root / "data" / ".temp").string()});
    velk::Time::SetSource(&_clock);
    // Must match the clip's frame rate; any other step would change the run lengths counted in the
    // subtitle test.
    velk::Time::SetFixedStep(1.0f / 15.0f);
    journal = velk::MakeRef<Journal>();
    player = velk::SceneObject::Create("Video")->AddComponent<UVideoPlayer>();
    player->AddListener(EventType::Prepare,
                        UVideoPlayer::MediaEvent(journal.Get(), &Journal::Prepared));
    player->AddListener(EventType::End, UVideoPlayer::MediaEvent(journal.Get(), &Journal::Ended));
    player->AddListener(EventType::Error,
                        UVideoPlayer::MediaEvent(journal.Get(), &Journal::Failed));
  }
  // Scene objects go first, then the heap releases what was waiting for the end of the frame. The
  // time source is cleared because it points at a member of this fixture, which is about to be
  // destroyed.
  void TearDown() override {
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
    velk::Time::SetFixedStep(0.0f);
    velk::Time::SetSource(nullptr);
  }
  static void Frames(int count) {
    for (int i = 0; i < count; ++i)
      velk::FrameLoop::Tick();
  }
  // Only English has lines and the fallback, German, has none, so text appears only if the device
  // language resolves to English.
  static velk::Ref<SubtitlesI18NConfig> Lines(std::vector<Subtitle> lines) {
    auto config = velk::MakeRef<SubtitleConfig>();
    config->subtitles = std::move(lines);
    auto all = velk::MakeRef<SubtitlesI18NConfig>();
    all->fallBackLanguage = I18NType::de;
    all->subtitles = {{I18NType::en, config}};
    return all;
  }

  static inline std::filesystem::path root;
  velk::ManualTimeSource _clock;
  velk::Ref<Journal> journal;
  UVideoPlayer* player = nullptr;
};

TEST_F(UVideoPlayerTest, SubtitlesShowOneLineAtATimeInTheirWindows) {
  // The fields are start, length and text. The second text holds a backslash and an n as two
  // characters, which the label must show as a real line break.
  auto subtitles = Lines({{0.0f, 0.3f, "first"}, {0.5f, 0.2f, "second\\nline"}});
  player->SetSubtitlesI18NConfig(subtitles.Get());
  player->SetSubtitles(true);
  player->Play(PathType::RelativeToStreamingAssetsFolder, "CG\\clip.mp4", false);
  Frames(2);  // prepared, then the first picture's frame
  Velk::UI::UText* label = player->GetSubtitleLabel();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetSceneObject()->GetName(), "SubtitleLabel");
  // One picture a frame: the runs of text over the second of video. "first" shows while
  // 0 < t <= 0.3 (pictures 1 to 4), nothing in the gap, "second" while 0.5 < t <= 0.7.
  std::vector<std::pair<std::string, int>> runs;
  // Twelve frames: runs of 4, 3 and 3 pictures, then two more after the last line, since picture
  // 11 is at 0.733, past 0.7. The clip has not ended yet, which the check for playing below
  // depends on.
  for (int i = 0; i < kFrames - 3; ++i) {
    Frames(1);
    const std::string text = label->GetText();
    if (runs.empty() || runs.back().first != text) runs.emplace_back(text, 0);
    ++runs.back().second;
  }
  ASSERT_GE(runs.size(), 4u);
  EXPECT_EQ(runs[0], std::pair(std::string("first"), 4));
  EXPECT_EQ(runs[1], std::pair(std::string(""), 3));
  EXPECT_EQ(runs[2], std::pair(std::string("second\nline"), 3));
  EXPECT_EQ(runs[3].first, "");
  // The index stays on the last line shown, even after its window has passed.
  EXPECT_EQ(player->GetSubtitleIndex(), 1);

  ASSERT_TRUE(player->GetPlayer()->GetIsPlaying());
  player->SetSubtitles(false);
  EXPECT_FALSE(label->IsEnabled()) << "hidden at once while playing";
}

TEST_F(UVideoPlayerTest, HandlersRunOnceEachAndCanBeRemoved) {
  player->Load(PathType::RelativeToStreamingAssetsFolder, "CG/clip.mp4");
  Frames(1);
  EXPECT_EQ(journal->text, "prepared ");
  EXPECT_TRUE(player->IsPrepared());
  player->Play(false);
  // Fifteen pictures and two spare frames for the end to be reported.
  Frames(kFrames + 2);
  EXPECT_EQ(journal->text, "prepared end ");

  player->RemoveListener(EventType::End, nullptr);
  // The suite never writes this file, so the load has to fail. The journal is not cleared, so the
  // new word follows the earlier ones.
  player->Play(PathType::AbsolutePathOrURL, (root / "nothing.mp4").string(), false);
  Frames(2);
  EXPECT_EQ(journal->text, "prepared end error ") << "the error, and no end handler any more";
}

TEST_F(UVideoPlayerTest, APanelVideoDecodesIntoAHalfSizeTextureOfTheRawImage) {
  player->Load(PathType::RelativeToStreamingAssetsFolder, "CG/clip.mp4");
  Frames(1);
  velk::RawImage* image = player->GetRawImage();
  ASSERT_NE(image, nullptr);
  // The cast gives null for any other kind of texture, so it also checks that the video is drawn
  // into a render target.
  auto* texture = dynamic_cast<velk::RenderTexture*>(image->GetTexture());
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->Width(), 16);
  EXPECT_EQ(texture->Height(), 8);
  EXPECT_EQ(texture->Format(), velk::TextureFormat::R11G11B10F);
}

TEST_F(UVideoPlayerTest, PathsVolumeAndSubtitleChoice) {
  const std::string packaged = velk::Stores::PackagedFolder();
  EXPECT_EQ(
      UVideoPlayer::GetFilePath("CG\\CGVideo\\a.mp4", PathType::RelativeToStreamingAssetsFolder),
      packaged + "/CG/CGVideo/a.mp4");
  EXPECT_EQ(UVideoPlayer::GetFilePath("http://host/a.mp4", PathType::AbsolutePathOrURL),
            "http://host/a.mp4");
  // A clip has no file path, so the given name is ignored.
  EXPECT_EQ(UVideoPlayer::GetFilePath("a.mp4", PathType::VideoClip), "");
  // An empty path stays empty rather than resolving to the bare data folder.
  EXPECT_EQ(UVideoPlayer::GetFilePath("", PathType::RelativeToDataFolder), "");

  // Volume is clamped to the range 0 to 1 when it is set, not rejected.
  for (auto [set, stored] : {std::pair{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.5f, 0.5f}}) {
    player->ChangeAudioVolume(set);
    EXPECT_FLOAT_EQ(player->GetAudioVolume(), stored);
  }

  auto de = velk::MakeRef<SubtitleConfig>();
  auto en = velk::MakeRef<SubtitleConfig>();
  auto fr = velk::MakeRef<SubtitleConfig>();
  SubtitlesI18NConfig choice;
  choice.fallBackLanguage = I18NType::de;
  choice.subtitles = {{I18NType::de, de}, {I18NType::en, en}};
  // The device language wins over the fallback when both have lines; the fallback serves only when
  // it is missing.
  EXPECT_EQ(choice.GetSubtitleByLocalDevice(), en.Get());
  choice.subtitles = {{I18NType::de, de}};
  EXPECT_EQ(choice.GetSubtitleByLocalDevice(), de.Get());
  choice.subtitles = {{I18NType::fr, fr}};
  // With neither language present the result is null; another language is not picked in their
  // place.
  EXPECT_EQ(choice.GetSubtitleByLocalDevice(), nullptr);
  en->subtitles = {{0.0f, 1.0f, "a"}, {1.0f, 1.0f, "b"}};
  // Joins the texts in list order, with no separator and no times.
  EXPECT_EQ(en->Exprot(), "ab");
  // A backslash with n becomes a line break, a double backslash becomes one, and a backslash
  // before the dot is dropped.
  EXPECT_EQ(UVideoPlayer::Unescape("x\\ny\\\\z\\."), "x\ny\\z.");
}

}  // namespace
