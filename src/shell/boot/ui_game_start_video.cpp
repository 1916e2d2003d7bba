/*
 * Takes a list of opening videos from loading to the `VideoEnd` flag. `OnCreate` fills in the
 * parts the screen lacks, and `Start` connects the events and loads the first entry, which may
 * wait in a routine for its subtitles before the player gets its path. Playback needs two signals,
 * the player's Prepare event and the end of the logo, and the later one starts it. The end of a
 * video and the close button both lead to `OnVideoEnd`, which loads the next entry or sets the
 * flag.
 */
#include "shell/boot/ui_game_start_video.h"

#include "core/events/event_manager.h"
#include "core/events/event_type.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/data_asset.h"
#include "engine/gfx/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"
#include "sdk/crash_report_ins.h"
#include "shell/boot/ui_logo.h"
#include "shell/quality/game_quality.h"
#include "ui/fx/u_video_player.h"

using Velk::UI::UVideoPlayer;

UIGameStartVideo::UIGameStartVideo() {
  _videoDataList.push_back({VIDEO_PATH1, "", nullptr, false});
  _videoDataList_low.push_back({VIDEO_PATH1_LOW, "", nullptr, false});
}

// Returns a reference to the member list itself, so the subtitles stored by `LoadSubtitles` and
// the clearing in `OnDestroy` act on the list chosen here.
std::vector<VideoData>& UIGameStartVideo::VideoDataList() {
  return GameQuality::Instance()->GetDefaultQuality() == 0 ? _videoDataList_low : _videoDataList;
}

void UIGameStartVideo::SetCameraDepth(float depth) {
  if (velk::Camera* view = camera.Get()) view->SetDepth(depth);
}

// The order matters: `SetCameraDepth` does nothing without a camera, so a camera made by
// `BuildScreen` would otherwise miss its hidden depth.
void UIGameStartVideo::OnCreate() {
  BuildScreen();
  SetCameraDepth(kHiddenDepth);
}

void UIGameStartVideo::BuildScreen() {
  // Stands before the return below, which looks only at the player and the buttons, so a screen
  // that has those but no camera still gets one.
  if (!camera) {
    velk::SceneObject* object = velk::SceneObject::Create("VideoCamera", GetTransform());
    auto* view = object->AddComponent<velk::Camera>();
    view->SetClearFlags(velk::CameraClearFlags::SolidColor);
    view->SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
    camera = view;
  }
  if (uVideoPlayer && showCloseButton && closeButton) return;
  // Anchors are fractions of the parent. From 0 to 1 with size 0 the rectangle fills the parent;
  // with both anchors on one point, as for the close button, the size is its own, 120 by 56.
  auto place = [](velk::SceneObject* object, velk::Vector2 min, velk::Vector2 max,
                  velk::Vector2 size) {
    auto* rect = static_cast<velk::RectTransform*>(object->GetTransform());
    rect->SetAnchorMin(min);
    rect->SetAnchorMax(max);
    rect->SetSizeDelta(size);
  };
  velk::SceneObject* canvas = velk::RectTransform::CreateObject("VideoCanvas", GetTransform());
  canvas->AddComponent<velk::Canvas>();
  if (!uVideoPlayer) {
    // On the canvas, so that the subtitles it makes below itself are drawn.
    velk::SceneObject* video = velk::RectTransform::CreateObject("Video", canvas->GetTransform());
    place(video, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f});
    uVideoPlayer = video->AddComponent<UVideoPlayer>();
  }
  if (!showCloseButton) {
    // The whole screen: the first tap anywhere reveals the close button.
    velk::SceneObject* tap = velk::RectTransform::CreateObject("showClose", canvas->GetTransform());
    place(tap, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f});
    // Alpha 0 keeps this full-screen image from hiding the video.
    tap->AddComponent<velk::Image>()->SetColor({0.0f, 0.0f, 0.0f, 0.0f});
    showCloseButton = tap->AddComponent<velk::Button>();
  }
  if (!closeButton) {
    velk::SceneObject* close = velk::RectTransform::CreateObject("close", canvas->GetTransform());
    place(close, {0.9f, 0.94f}, {0.9f, 0.94f}, {120.0f, 56.0f});
    close->AddComponent<velk::Image>()->SetColor({0.95f, 0.95f, 0.95f, 0.85f});
    closeButton = close->AddComponent<velk::Button>();
    velk::SceneObject* caption =
        velk::RectTransform::CreateObject("caption", close->GetTransform());
    place(caption, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f});
    auto* label = caption->AddComponent<velk::TextLabel>();
    label->SetFontSize(24);
    label->SetAlignment(velk::TextHorizontalAlignment::Center);
    label->SetVerticalAlignment(velk::TextVerticalAlignment::Middle);
    label->SetColor({0.1f, 0.1f, 0.1f, 1.0f});
    label->SetText("Skip");
  }
}

void UIGameStartVideo::Start() {
  // `PlayVideo` has two overloads. This listener takes the one with a message, which checks the
  // player; the Prepare event takes the one without, which checks the logo.
  EventManager::Instance()->AddListener(EEventType::OnLogoHide,
                                        MessageListener(this, &UIGameStartVideo::PlayVideo));
  if (auto* canvas = GetComponentInChildren<velk::Canvas>(true))
    canvas->SetRenderMode(velk::RenderMode::ScreenSpaceOverlay);
  if (velk::Button* show = showCloseButton.Get())
    show->AddClickListener(velk::Delegate<void()>(this, &UIGameStartVideo::FullScreanBtnClick));
  if (velk::Button* close = closeButton.Get())
    close->AddClickListener(velk::Delegate<void()>(this, &UIGameStartVideo::CloseVideo));
  if (UVideoPlayer* player = uVideoPlayer.Get()) {
    player->SetFullScreenMode(UVideoPlayer::VideoFullScreenMode::FullScreenCameraNear);
    player->SetTargetCamera(camera.Get());
  }
  LoadVideo(_currVideoIndex);
  if (UVideoPlayer* player = uVideoPlayer.Get()) {
    // Added once, here, and not per load: it serves the later videos of the list too.
    player->AddListener(UVideoPlayer::VideoEventType::End,
                        UVideoPlayer::MediaEvent(this, &UIGameStartVideo::OnVideoEnd));
  }
}

// The subtitle routine advances only through this call.
void UIGameStartVideo::Update() { _routines.Update(); }

void UIGameStartVideo::OnDestroy() {
  if (auto* events = EventManager::TryInstance()) {
    events->RemoveListener(EEventType::OnLogoHide,
                           MessageListener(this, &UIGameStartVideo::PlayVideo));
  }
  VideoDataList().clear();
  Component::OnDestroy();
}

// An index outside the list, which includes any index into an empty list, is ignored. An entry
// whose subtitles are already loaded goes straight to the player; the others pass through the
// routine, even when they have no subtitle path.
void UIGameStartVideo::LoadVideo(int videoIndex) {
  std::vector<VideoData>& list = VideoDataList();
  if (videoIndex < 0 || size_t(videoIndex) >= list.size()) return;
  if (list[size_t(videoIndex)].subtitlesI18NConfig) {
    LoadVideo(list[size_t(videoIndex)]);
    return;
  }
  // An earlier load still waiting would otherwise hand its own video to the player after this one
  // was asked for.
  if (_subtitleLoad) _routines.Stop(_subtitleLoad);
  _subtitleLoad = _routines.Start(LoadSubtitles(videoIndex), this);
}

velk::Routine UIGameStartVideo::LoadSubtitles(int videoIndex) {
  VideoData* entry = &VideoDataList()[size_t(videoIndex)];
  // The request flag stays set, so subtitles that failed to load are not requested again and the
  // video runs without them.
  if (!entry->subtitlePath.empty() && !entry->subtitleResourceRequest) {
    entry->subtitleResourceRequest = true;
    // Built-in resources are in memory: the request is done within the frame it is made.
    velk::Ref<velk::Asset> loaded = velk::BuiltinResources::Load(entry->subtitlePath);
    co_yield velk::NextFrame{};
    // The list may have changed during the yield, so the old pointer must not be used. After a
    // clear, index 0 meets size 0 and the routine ends here.
    std::vector<VideoData>& list = VideoDataList();
    if (size_t(videoIndex) >= list.size()) co_return;
    entry = &list[size_t(videoIndex)];
    auto* data = velk::Cast<velk::DataAsset>(loaded.Get());
    auto* subtitles = data ? data->ValueAs<SubtitlesI18NConfig>() : nullptr;
    // A missing resource or one of another type leaves this reference empty; the video is still
    // loaded, without subtitles.
    entry->subtitlesI18NConfig = velk::Ref<SubtitlesI18NConfig>(subtitles);
  }
  LoadVideo(*entry);
}

void UIGameStartVideo::LoadVideo(VideoData& videoData) {
  UVideoPlayer* player = uVideoPlayer.Get();
  if (!player) return;
  if (videoData.subtitlesI18NConfig) {
    player->SetSubtitlesI18NConfig(videoData.subtitlesI18NConfig.Get());
    player->SetSubtitles(true);
  }
  player->Load(UVideoPlayer::VideoPathType::RelativeToStreamingAssetsFolder, videoData.videoPath);
  player->AddListener(UVideoPlayer::VideoEventType::Prepare,
                      UVideoPlayer::MediaEvent(this, &UIGameStartVideo::PlayVideo));
  // Puts the buttons back to their first stage for each video: the tap area is active and the
  // close button hidden until `FullScreanBtnClick` swaps them.
  if (velk::Button* close = closeButton.Get()) close->GetSceneObject()->SetActive(false);
  if (velk::Button* show = showCloseButton.Get()) show->GetSceneObject()->SetActive(true);
  AnalyticsManager::ReportStartStep(AnalyticsManager::EVENT_KEY_START_CG_START);
}

void UIGameStartVideo::PlayOnce() {
  SetCameraDepth(kShownDepth);
  if (UVideoPlayer* player = uVideoPlayer.Get()) player->Play(false);
}

// If the logo still shows, nothing happens here and the message overload starts the prepared video
// later.
void UIGameStartVideo::PlayVideo() {
  if (UILogo::LogoIsEnd()) PlayOnce();
}

// If the video is not prepared yet, nothing happens here and the Prepare event starts it later.
// The message itself is not read.
void UIGameStartVideo::PlayVideo(IMessage*) {
  UVideoPlayer* player = uVideoPlayer.Get();
  if (player && player->IsPrepared()) PlayOnce();
}

void UIGameStartVideo::FullScreanBtnClick() {
  if (velk::Button* close = closeButton.Get()) close->GetSceneObject()->SetActive(true);
  if (velk::Button* show = showCloseButton.Get()) show->GetSceneObject()->SetActive(false);
}

// Skips the current video only; when the list has another entry, `OnVideoEnd` goes on to load it.
void UIGameStartVideo::CloseVideo() {
  if (UVideoPlayer* player = uVideoPlayer.Get()) player->Stop();
  OnVideoEnd();
}

// With one entry the index goes from 0 to 1, 1 is not below the size 1, and `VideoEnd` is set.
// With two entries the first call loads index 1 and the second sets the flag.
void UIGameStartVideo::OnVideoEnd() {
  ++_currVideoIndex;
  if (size_t(_currVideoIndex) < VideoDataList().size()) {
    LoadVideo(_currVideoIndex);
  } else {
    VideoEnd = true;
  }
}
