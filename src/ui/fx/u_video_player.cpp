/*
 * Drives an engine video player from stored settings. The setters for source, mode and loop only
 * record a value and mark the component dirty; the Load and Play overloads then go through
 * `_Update`, which sets the player up on first use and stops and reconfigures it when something
 * has changed. The player answers through `OnPrepare`, `OnEnd` and `OnError`; the first gives it a
 * texture or a camera to draw on, and the three raise the registered handlers. Each `Update` moves
 * the subtitle label along the configuration that `InitSubtitle` picked.
 */
#include "ui/fx/u_video_player.h"

#include <cstdlib>
#include <filesystem>

#include "common/video/subtitle_config.h"
#include "core/logging/logger.h"
#include "engine/base/log.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/texture.h"
#include "engine/io/stores.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "ui/kit/u_text.h"

namespace Velk::UI {

UVideoPlayer::UVideoPlayer() = default;
UVideoPlayer::~UVideoPlayer() = default;

void UVideoPlayer::OnCreate() {
  // Without auto-play the player is set up by the first Load or Play. With it, `InitMediaPlayer`
  // hands the flag on as `playOnAwake`; no Play call is made here.
  if (_autoPlay) InitMediaPlayer();
}

void UVideoPlayer::OnDestroy() {
  // The temporary texture has to be given back explicitly, and before the reference is dropped,
  // because the release call needs the pointer.
  if (_tmpRenderTexture) velk::RenderTexture::ReleaseTemporary(_tmpRenderTexture.Get());
  _tmpRenderTexture.Reset();
  // Only callbacks that `InitMediaPlayer` attached are removed. The player is held weakly and may
  // already be gone; if it outlives this component, it must not keep targets that point to it.
  if (velk::VideoPlayer* player = _videoPlayer.Get(); player && _hooked) {
    player->loopPointReached.Remove(velk::VideoPlayer::Event::Target(this, &UVideoPlayer::OnEnd));
    player->prepareCompleted.Remove(
        velk::VideoPlayer::Event::Target(this, &UVideoPlayer::OnPrepare));
    player->errorReceived.Remove(
        velk::VideoPlayer::ErrorEvent::Target(this, &UVideoPlayer::OnError));
  }
  Component::OnDestroy();
}

// `Change` leaves `_dirty` alone when the value is equal, so playing the same path with the same
// loop flag does not interrupt a running video.
void UVideoPlayer::SetPath(const std::string& path) { Change(_videoPath, path); }

void UVideoPlayer::SetVideoClip(velk::VideoClip* clip) {
  if (_videoClip.Get() == clip) return;
  _videoClip = velk::Ref<velk::VideoClip>(clip);
  _dirty = true;
}

void UVideoPlayer::SetPathType(VideoPathType type) { Change(_videoPathType, type); }

void UVideoPlayer::SetFullScreenMode(VideoFullScreenMode mode) { Change(_fullScreenMode, mode); }

void UVideoPlayer::SetLoop(bool loop) { Change(_loop, loop); }

SubtitlesI18NConfig* UVideoPlayer::GetSubtitlesI18NConfig() const {
  return _subtitlesI18NConfig.Get();
}

void UVideoPlayer::SetSubtitlesI18NConfig(SubtitlesI18NConfig* config) {
  if (_subtitlesI18NConfig.Get() == config) return;
  _subtitlesI18NConfig = velk::Ref<SubtitlesI18NConfig>(config);
  _dirty = true;
}

void UVideoPlayer::SetSubtitles(bool on) {
  Change(_subtitles, on);
  velk::VideoPlayer* player = _videoPlayer.Get();
  // `InitSubtitle` applies the switch at the next Load or Play; hiding the label is the one part
  // that cannot wait. Switching on during a video just marks the component dirty.
  if (!on && player && player->GetIsPlaying()) {
    if (UText* label = _subtitleLabel.Get()) label->SetEnabled(false);
  }
}

UText* UVideoPlayer::GetSubtitleLabel() const { return _subtitleLabel.Get(); }

velk::RawImage* UVideoPlayer::GetRawImage() const { return _rawImage.Get(); }

void UVideoPlayer::Load(const std::string& path) {
  SetPath(path);
  // Cleared before `_Load`, since `InitMediaPlayer` copies the flag into `playOnAwake` and a load
  // should prepare the video without starting it.
  _autoPlay = false;
  _Load();
}

void UVideoPlayer::Load(VideoPathType pathType, const std::string& path) {
  SetPathType(pathType);
  SetPath(path);
  _autoPlay = false;
  _Load();
}

void UVideoPlayer::Load(velk::VideoClip* videoClip) {
  SetPathType(VideoPathType::VideoClip);
  SetVideoClip(videoClip);
  _autoPlay = false;
  _Load();
}

void UVideoPlayer::Play(bool loop) {
  SetLoop(loop);
  _Play();
}

void UVideoPlayer::Play(VideoPathType pathType, const std::string& path, bool loop) {
  SetPathType(pathType);
  SetPath(path);
  SetLoop(loop);
  _Play();
}

void UVideoPlayer::Play(velk::VideoClip* videoClip, bool loop) {
  SetPathType(VideoPathType::VideoClip);
  SetVideoClip(videoClip);
  SetLoop(loop);
  _Play();
}

bool UVideoPlayer::IsPrepared() const {
  velk::VideoPlayer* player = _videoPlayer.Get();
  return player && player->GetIsPrepared() && !player->GetIsPlaying();
}

void UVideoPlayer::Pause() {
  if (velk::VideoPlayer* player = _videoPlayer.Get()) player->Pause();
}

void UVideoPlayer::Stop() {
  if (velk::VideoPlayer* player = _videoPlayer.Get()) player->Stop();
}

// Goes straight to the player without marking the component dirty, so a volume change never
// restarts the video. Without a player the value waits for `InitMediaPlayer`. An input of 1.5 is
// stored as 1.0.
void UVideoPlayer::ChangeAudioVolume(float value) {
  _audioVolume = std::clamp(value, 0.0f, 1.0f);
  if (velk::VideoPlayer* player = _videoPlayer.Get()) player->SetDirectAudioVolume(0, _audioVolume);
}

void UVideoPlayer::AddListener(VideoEventType type, MediaEvent handler) {
  Events.Set(type, std::move(handler));
}

void UVideoPlayer::RemoveListener(VideoEventType type, MediaEvent handler) {
  // The entry stays in the map with an empty handler, which is why `Raise` tests both the entry
  // and the handler in it.
  if (MediaEvent* found = Events.Find(type)) *found = nullptr;
}

void UVideoPlayer::Raise(VideoEventType type) {
  if (const MediaEvent* found = Events.Find(type); found && *found) {
    // A copy: the handler may replace itself.
    MediaEvent handler = *found;
    handler();
  }
}

// Runs again after every change of settings, so it reuses the image and the player it already has
// and rewrites all of the player's settings.
void UVideoPlayer::InitMediaPlayer() {
  velk::SceneObject* object = GetSceneObject();
  if (!object) return;
  // Full-screen modes draw on a camera plane and need no image.
  if (!_rawImage && _fullScreenMode == VideoFullScreenMode::No) {
    auto* image = object->GetComponent<velk::RawImage>();
    _rawImage = image ? image : object->AddComponent<velk::RawImage>();
  }
  if (!_videoPlayer) {
    // A player already on the object is adopted as it is; callbacks are attached to one added
    // here, and `_hooked` records that for `OnDestroy`.
    if (auto* found = object->GetComponent<velk::VideoPlayer>()) {
      _videoPlayer = found;
    } else {
      velk::VideoPlayer* player = object->AddComponent<velk::VideoPlayer>();
      player->loopPointReached.Add(velk::VideoPlayer::Event::Target(this, &UVideoPlayer::OnEnd));
      player->prepareCompleted.Add(
          velk::VideoPlayer::Event::Target(this, &UVideoPlayer::OnPrepare));
      player->errorReceived.Add(
          velk::VideoPlayer::ErrorEvent::Target(this, &UVideoPlayer::OnError));
      _videoPlayer = player;
      _hooked = true;
    }
  }
  InitSubtitle();
  velk::VideoPlayer* player = _videoPlayer.Get();
  switch (_fullScreenMode) {
    case VideoFullScreenMode::FullScreenCameraNear:
      player->renderMode = velk::VideoRenderMode::CameraNearPlane;
      break;
    case VideoFullScreenMode::FullScreenCameraFar:
      player->renderMode = velk::VideoRenderMode::CameraFarPlane;
      break;
    case VideoFullScreenMode::No:
      player->renderMode = velk::VideoRenderMode::RenderTexture;
      break;
  }
  player->aspectRatio = _aspectRatio;
  player->waitForFirstFrame = true;
  player->isLooping = _loop;
  player->playOnAwake = _autoPlay;
  player->SetDirectAudioVolume(0, _audioVolume);
  // Just one of clip and path is handed over; the other stays stored and has no effect until the
  // path type changes.
  if (_videoPathType == VideoPathType::VideoClip) {
    player->source = velk::VideoSource::VideoClip;
    player->clip = _videoClip;
  } else {
    player->source = velk::VideoSource::Url;
    player->url = GetFilePath(_videoPath, _videoPathType);
  }
}

void UVideoPlayer::InitSubtitle() {
  _subtitleConfig.Reset();
  // Emptied first, so that a line of the previous video does not stay on screen when the new one
  // has no subtitles.
  if (UText* label = _subtitleLabel.Get()) label->SetText("");
  SubtitleConfig* config =
      _subtitlesI18NConfig ? _subtitlesI18NConfig->GetSubtitleByLocalDevice() : nullptr;
  if (!config) {
    // This turns off the stored switch itself. A configuration supplied later shows nothing until
    // `SetSubtitles(true)` is called again.
    _subtitles = false;
    return;
  }
  _subtitleConfig = config;
  // A label assigned in the asset is used in preference; one is created only when subtitles are
  // wanted and none exists.
  if (_subtitles && !_subtitleLabel) {
    velk::SceneObject* object =
        velk::RectTransform::CreateObject(kSubtitleLabelName, GetTransform());
    auto* rect = dynamic_cast<velk::RectTransform*>(object->GetTransform());
    rect->SetAnchorMin({0.0f, 0.0f});
    rect->SetAnchorMax({1.0f, 0.0f});
    rect->SetAnchoredPosition({0.0f, 150.0f});
    rect->SetSizeDelta({0.0f, 100.0f});
    UText* label = object->AddComponent<UText>();
    label->SetAlignment(velk::TextHorizontalAlignment::Center);
    label->SetVerticalAlignment(velk::TextVerticalAlignment::Middle);
    label->SetFontSize(kSubtitleFontSize);
    _subtitleLabel = label;
  }
  if (UText* label = _subtitleLabel.Get()) {
    label->SetEnabled(_subtitles);
    // A configuration without a font keeps the control's own.
    if (config->fontAsset) label->SetFontAsset(config->fontAsset.Get());
  }
}

// Brings the player in line with the settings. After a first setup `_dirty` is already false and
// the function returns, so `InitMediaPlayer` does not run twice. Several setters called in a row
// cost one reconfiguration.
void UVideoPlayer::_Update() {
  if (!_videoPlayer) {
    _dirty = false;
    InitMediaPlayer();
  }
  if (!_dirty) return;
  velk::VideoPlayer* player = _videoPlayer.Get();
  // A running video is stopped before its source or mode is replaced; `_Play` then finds it not
  // playing and starts it again.
  if (player && player->GetIsPlaying()) player->Stop();
  _dirty = false;
  InitMediaPlayer();
}

void UVideoPlayer::_Load() {
  _Update();
  velk::VideoPlayer* player = _videoPlayer.Get();
  if (player && !player->GetIsPlaying() && !player->GetIsPrepared()) player->Prepare();
}

void UVideoPlayer::_Play() {
  _Update();
  velk::VideoPlayer* player = _videoPlayer.Get();
  if (player && !player->GetIsPlaying()) player->Play();
}

void UVideoPlayer::OnPrepare(velk::VideoPlayer* source) {
  if (!source) return;
  if (source->renderMode == velk::VideoRenderMode::RenderTexture) {
    // Prepare can come more than once in the component's life; the former texture is returned
    // before its reference is overwritten.
    if (_tmpRenderTexture) velk::RenderTexture::ReleaseTemporary(_tmpRenderTexture.Get());
    // Half the video's size on each side, a quarter of the pixels: 1920 x 1080 gets a texture of
    // 960 x 540.
    _tmpRenderTexture = velk::RenderTexture::GetTemporary(
        source->GetWidth() / 2, source->GetHeight() / 2, 0, velk::TextureFormat::R11G11B10F);
    source->SetTargetTexture(_tmpRenderTexture.Get());
    if (velk::RawImage* image = _rawImage.Get()) image->SetTexture(_tmpRenderTexture.Get());
  } else {
    source->SetTargetCamera(GetCamera());
  }
  source->SetFrame(0);
  // Raised last, so a handler that calls Play finds the target and the start frame already set.
  Raise(VideoEventType::Prepare);
}

// Finds the full-screen camera once and keeps it in `TargetCamera`: a camera set by the caller
// wins, then the main camera, the first of all cameras, and finally a search by type. If nothing
// is found the result is null, and the next call searches again.
velk::Camera* UVideoPlayer::GetCamera() {
  if (!TargetCamera) {
    velk::Camera* camera = velk::Camera::Main();
    if (!camera) {
      std::vector<velk::Camera*> all = velk::Camera::AllCameras();
      if (!all.empty()) camera = all.front();
    }
    if (!camera) camera = velk::SceneObject::FindObjectOfType<velk::Camera>(true);
    if (!camera) velk::LogError("{}", kNoCameraError);
    TargetCamera = camera;
  }
  return TargetCamera.Get();
}

void UVideoPlayer::OnEnd(velk::VideoPlayer*) { Raise(VideoEventType::End); }

void UVideoPlayer::OnError(velk::VideoPlayer* source, const std::string& message) {
  Raise(VideoEventType::Error);
  Logger::LogError("UVideoPlay Error: error message:" + message);
  // A failure also counts as an end, so a caller that waits only for End still goes on. Its
  // handler runs after the one for Error.
  OnEnd(source);
}

void UVideoPlayer::Update() { UpdateSubtitle(); }

// Shows at most one new line per call, in list order, so the lines must be sorted by `appearTime`.
// The `_subtitles` switch is not consulted, and the index keeps pace while the label is hidden.
void UVideoPlayer::UpdateSubtitle() {
  SubtitleConfig* config = _subtitleConfig.Get();
  UText* label = _subtitleLabel.Get();
  velk::VideoPlayer* player = _videoPlayer.Get();
  if (!config || !label || !player || !player->GetIsPlaying()) return;
  const int64_t frame = player->GetFrame();
  const auto count = float(player->GetFrameCount());
  const float rate = player->GetFrameRate();
  // Written as negations so that a NaN rate is rejected along with zero and negative values; both
  // numbers are divisors below.
  if (!(count > 0.0f) || !(rate > 0.0f)) return;
  // The frame count cancels out, leaving seconds: frame 90 at 30 frames per second gives 3.
  const float t = (float(frame) / count) * (count / rate);
  const auto& lines = config->subtitles;
  int candidate = 0;
  // The first frame, also reached again by a loop, rewinds to before the first line.
  if (frame < 1) {
    label->SetText("");
    _subtitleIndex = -1;
  } else if (_subtitleIndex >= 0 && size_t(_subtitleIndex) < lines.size()) {
    const Subtitle& shown = lines[size_t(_subtitleIndex)];
    // A line with `appearTime` 2 and `duration` 3 stays until `t` exceeds 5. Afterwards the index
    // remains on it, and each call tests the following line until that one is due.
    if (!(t > shown.appearTime + shown.duration)) return;
    label->SetText("");
    candidate = _subtitleIndex + 1;
  } else if (_subtitleIndex >= 0) {
    candidate = _subtitleIndex + 1;
  }
  if (candidate > _subtitleIndex && size_t(candidate) < lines.size() &&
      t > lines[size_t(candidate)].appearTime) {
    label->SetText(Unescape(lines[size_t(candidate)].text));
    _subtitleIndex = candidate;
  }
}

std::string UVideoPlayer::GetPath(VideoPathType type) {
  // With no folders known the result is empty, and `GetFilePath` returns the relative path alone.
  if (!velk::Stores::IsConfigured()) return {};
  switch (type) {
    case VideoPathType::RelativeToProjectFolder:
      // A packaged folder of `/app/data` gives `/app`.
      return std::filesystem::path(velk::Stores::PackagedFolder()).parent_path().generic_string();
    case VideoPathType::RelativeToStreamingAssetsFolder:
    case VideoPathType::RelativeToDataFolder:
      return velk::Stores::PackagedFolder();
    case VideoPathType::RelativeToPersistentDataFolder:
      return velk::Stores::PersistentFolder();
    default:
      return {};
  }
}

std::string UVideoPlayer::GetFilePath(const std::string& path, VideoPathType type) {
  std::string url;
  if (path.empty() || type == VideoPathType::VideoClip) return url;
  if (type == VideoPathType::AbsolutePathOrURL) {
    url = path;
  } else {
    // The path must not start with a slash: joining a rooted path discards the folder in front of
    // it.
    url = (std::filesystem::path(GetPath(type)) / path).string();
  }
  std::replace(url.begin(), url.end(), '\\', '/');
  return url;
}

std::string UVideoPlayer::Unescape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A lone backslash at the very end has nothing to escape and is kept as text.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    // Steps over the escaped character so that it is not read again: two backslashes followed by n
    // give one backslash and the letter n, not a line break.
    const char c = text[++i];
    switch (c) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'f':
        out += '\f';
        break;
      case 'v':
        out += '\v';
        break;
      case 'a':
        out += '\a';
        break;
      case 'e':
        out += '\x1b';
        break;
      default:
        // An escaped character stands for itself ("\\." is ".").
        out += c;
        break;
    }
  }
  return out;
}

}  // namespace Velk::UI
