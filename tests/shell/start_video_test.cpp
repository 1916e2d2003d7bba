// The start-video state and screen over a generated video: the video waits for the logo, plays
// full screen with its subtitles, and the state leaves for login once the list has ended or the
// close button skipped it.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/events/event_manager.h"
#include "engine/base/clock.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/data_asset.h"
#include "engine/content/prefab_asset.h"
#include "engine/gfx/camera.h"
#include "engine/io/stores.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/video/video_writer.h"
#include "shell/boot/ui_game_start_video.h"
#include "shell/boot/ui_logo.h"
#include "shell/fsm/fsm_manager.h"
#include "shell/fsm/states/screen_states.h"
#include "ui/fx/u_video_player.h"
#include "ui/kit/u_text.h"

namespace {

class StartVideoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root = std::filesystem::temp_directory_path() / "velk-start-video-test";
    const auto folder = root / "packaged" / "CG" / "CGVideo";
    std::filesystem::create_directories(folder);
    velk::VideoWriterSettings settings;
    settings.width = 32;
    settings.height = 18;
    settings.frameRate = 30;
    settings.frameCount = 30;
    std::string error;
    for (const char* name : {"video01.mp4", "video01_low.mp4"}) {
      ASSERT_TRUE(velk::WriteVideo((folder / name).string(), settings,
                                   [](int, std::vector<uint8_t>&) {}, error))
          << error;
    }
    velk::BuiltinResources::Register("CGSubtitles/Test", [] {
      const char* json = R"({"format": "velk.data", "version": 1, "type": "SubtitlesI18NConfig",
        "fields": {"fallBackLanguage": 2, "subtitles": [{"subtitleLanguage": 2,
          "subtitleConfig": {"$type": "SubtitleConfig", "fields": {"subtitles": [
            {"appearTime": 0.1, "duration": 0.5, "text": "hello"}]}}}]}})";
      std::string error;
      return velk::Ref<velk::Asset>(velk::DataAsset::FromJson("Test", json, error));
    });
  }
  void SetUp() override {
    velk::Stores::Configure({(root / "packaged").string(), (root / "data").string(),
                             (root / "data" / ".temp").string()});
    velk::Time::SetSource(&_clock);
    velk::Time::SetFixedStep(1.0f / 30.0f);
    // Whether the logo has ended is kept for the process; each test starts while a logo shows.
    velk::SceneObject* logo = velk::SceneObject::Create("Logo");
    logo->SetActive(false);
    logo->AddComponent<UILogo>()->StartLogo();
  }
  void TearDown() override {
    if (auto* events = EventManager::TryInstance()) events->OnDestroy();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
    velk::Time::SetFixedStep(0.0f);
    velk::Time::SetSource(nullptr);
  }
  static void Frames(int count) {
    for (int i = 0; i < count; ++i)
      velk::FrameLoop::Tick();
  }
  static UIGameStartVideo* MakeScreen(const std::string& subtitles) {
    velk::SceneObject* object = velk::SceneObject::Create("UIGameStartVideo");
    object->SetActive(false);
    auto* screen = object->AddComponent<UIGameStartVideo>();
    for (auto* list : {&screen->_videoDataList, &screen->_videoDataList_low}) {
      for (VideoData& data : *list)
        data.subtitlePath = subtitles;
    }
    object->SetActive(true);
    return screen;
  }
  // Ends the logo as the logo screen does, without starting the logo screen itself.
  static void EndLogo() {
    velk::SceneObject* object = velk::SceneObject::Create("Logo");
    object->SetActive(false);
    object->AddComponent<UILogo>()->EndLogo();
  }

  static inline std::filesystem::path root;
  velk::ManualTimeSource _clock;
};

TEST_F(StartVideoTest, TheVideoWaitsForTheLogoThenPlaysWithSubtitlesToTheEnd) {
  UIGameStartVideo* screen = MakeScreen("CGSubtitles/Test");
  velk::Camera* camera = screen->camera.Get();
  ASSERT_NE(camera, nullptr);
  EXPECT_FLOAT_EQ(camera->GetDepth(), UIGameStartVideo::kHiddenDepth);
  Frames(5);
  Velk::UI::UVideoPlayer* player = screen->uVideoPlayer.Get();
  ASSERT_TRUE(player->IsPrepared()) << "prepared, waiting for the logo";
  EXPECT_FALSE(screen->closeButton->GetSceneObject()->GetActiveSelf());

  EndLogo();
  EXPECT_FLOAT_EQ(camera->GetDepth(), UIGameStartVideo::kShownDepth);
  EXPECT_TRUE(player->GetPlayer()->GetIsPlaying());
  EXPECT_EQ(player->GetPlayer()->GetTargetCamera(), camera);
  EXPECT_EQ(player->GetPlayer()->renderMode, velk::VideoRenderMode::CameraNearPlane);
  Frames(8);
  ASSERT_NE(player->GetSubtitleLabel(), nullptr);
  EXPECT_EQ(player->GetSubtitleLabel()->GetText(), "hello");
  EXPECT_FALSE(screen->VideoEnd);
  Frames(30);
  EXPECT_TRUE(screen->VideoEnd);
}

TEST_F(StartVideoTest, AFirstTapRevealsTheCloseButtonWhichEndsTheScreen) {
  EndLogo();
  UIGameStartVideo* screen = MakeScreen("");
  Frames(4);
  EXPECT_TRUE(screen->uVideoPlayer->GetPlayer()->GetIsPlaying()) << "prepared after the logo";
  screen->FullScreanBtnClick();
  EXPECT_TRUE(screen->closeButton->GetSceneObject()->GetActiveSelf());
  EXPECT_FALSE(screen->showCloseButton->GetSceneObject()->GetActiveSelf());
  screen->CloseVideo();
  EXPECT_TRUE(screen->VideoEnd) << "one entry: one close ends it";
  EXPECT_FALSE(screen->uVideoPlayer->GetPlayer()->GetIsPlaying());
}

TEST_F(StartVideoTest, TheStateShowsItsScreenAndLeavesForLoginAtTheEnd) {
  velk::BuiltinResources::Register(Velk::Fsm::FsmCGVideo::PATH, [] {
    std::string error;
    return velk::Ref<velk::Asset>(velk::PrefabAsset::FromJson(
        "UI/UIGameStartVideo",
        R"({"format": "velk.prefab", "version": 1, "root": {"id": 1, "name": "UIGameStartVideo",
            "components": [{"id": 2, "type": "UIGameStartVideo"}]}})",
        error));
  });
  auto state = velk::MakeRef<Velk::Fsm::FsmCGVideo>();
  state->Enter();
  UIGameStartVideo* screen = state->Screen();
  ASSERT_NE(screen, nullptr);
  screen->VideoEnd = true;
  state->Exit();
  velk::ObjectHeap::FlushFrameEnd();
  EXPECT_EQ(velk::SceneObject::FindObjectOfType<UIGameStartVideo>(true), nullptr);
}

}  // namespace
