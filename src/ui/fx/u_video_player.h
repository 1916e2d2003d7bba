// Plays a video in the UI: into a raw image on a panel, or full screen on a camera's near or far
// plane, from a video clip or from a path resolved against one of the application's folders. It
// shows localised timed subtitles in a text control and reports three events (prepared, ended,
// failed) to one handler each. The start video uses it full screen; the scripts reach all of it.
#pragma once

#include <cstdint>
#include <string>

#include "common/video/subtitle_config.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "engine/video/video_player.h"

namespace velk {
class RawImage;
}  // namespace velk

namespace Velk::UI {

class UText;

class VELK_REFLECT UVideoPlayer : public velk::Component {
 public:
  enum class VELK_REFLECT VideoEventType : int32_t { Prepare = 0, End = 1, Error = 2 };
  enum class VELK_REFLECT VideoPathType : int32_t {
    VideoClip = 0,
    AbsolutePathOrURL = 1,
    RelativeToProjectFolder = 2,
    RelativeToStreamingAssetsFolder = 3,
    RelativeToDataFolder = 4,
    RelativeToPersistentDataFolder = 5,
  };
  enum class VELK_REFLECT VideoFullScreenMode : int32_t {
    No = 0,
    FullScreenCameraNear = 1,
    FullScreenCameraFar = 2,
  };
  using MediaEvent = velk::Delegate<void()>;

  VELK_NATIVE static constexpr const char* kSubtitleLabelName = "SubtitleLabel";
  VELK_NATIVE static constexpr float kSubtitleFontSize = 40.0f;
  VELK_NATIVE static constexpr const char* kNoCameraError =
      "UVideoPlayer 全屏播放视频时需要设置相机";

  UVideoPlayer();
  ~UVideoPlayer() override;

  VELK_PROPERTY const std::string& GetPath() const { return _videoPath; }
  VELK_PROPERTY void SetPath(const std::string& path);
  VELK_PROPERTY velk::VideoClip* GetVideoClip() const { return _videoClip.Get(); }
  VELK_PROPERTY void SetVideoClip(velk::VideoClip* clip);
  VELK_PROPERTY VideoPathType GetPathType() const { return _videoPathType; }
  VELK_PROPERTY void SetPathType(VideoPathType type);
  VELK_PROPERTY VideoFullScreenMode GetFullScreenMode() const { return _fullScreenMode; }
  VELK_PROPERTY void SetFullScreenMode(VideoFullScreenMode mode);
  VELK_PROPERTY bool GetLoop() const { return _loop; }
  VELK_PROPERTY void SetLoop(bool loop);
  VELK_PROPERTY SubtitlesI18NConfig* GetSubtitlesI18NConfig() const;
  VELK_PROPERTY void SetSubtitlesI18NConfig(SubtitlesI18NConfig* config);
  VELK_PROPERTY velk::Camera* GetTargetCamera() const { return TargetCamera.Get(); }
  VELK_PROPERTY void SetTargetCamera(velk::Camera* camera) { TargetCamera = camera; }
  VELK_PROPERTY bool GetSubtitles() const { return _subtitles; }
  /// Switching subtitles off while a video plays hides the subtitle control at once.
  VELK_PROPERTY void SetSubtitles(bool on);
  VELK_PROPERTY float GetAudioVolume() const { return _audioVolume; }

  void Load(const std::string& path);
  void Load(VideoPathType pathType, const std::string& path);
  void Load(velk::VideoClip* videoClip);
  void Play(bool loop);
  void Play(VideoPathType pathType, const std::string& path, bool loop);
  void Play(velk::VideoClip* videoClip, bool loop);
  /// Prepared and not playing; false without a player.
  bool IsPrepared() const;
  void Pause();
  void Stop();
  /// The volume of sound track 0, clamped to 0..1.
  void ChangeAudioVolume(float value);
  /// The handler of the type becomes `handler`.
  void AddListener(VideoEventType type, MediaEvent handler);
  /// Clears the type's handler, whatever `handler` is.
  void RemoveListener(VideoEventType type, MediaEvent handler);

  /// The folder of a relative path type; empty for the others.
  static std::string GetPath(VideoPathType type);
  /// The URL of a path of that type, with forward slashes only.
  static std::string GetFilePath(const std::string& path, VideoPathType type);
  /// Resolves escape sequences as regular expressions write them ("\n" is a line break).
  VELK_NATIVE static std::string Unescape(const std::string& text);

  VELK_PROPERTY velk::VideoPlayer* GetPlayer() const { return _videoPlayer.Get(); }
  VELK_PROPERTY UText* GetSubtitleLabel() const;
  VELK_PROPERTY int GetSubtitleIndex() const { return _subtitleIndex; }
  VELK_PROPERTY velk::RawImage* GetRawImage() const;

  /// Set in the editor (the asset): where the source comes from and how it shows.
  VELK_FIELD VideoPathType _videoPathType = VideoPathType::RelativeToStreamingAssetsFolder;
  VELK_FIELD std::string _videoPath;
  VELK_FIELD velk::Ref<velk::VideoClip> _videoClip;
  VELK_FIELD bool _autoPlay = false;
  VELK_FIELD bool _loop = false;
  VELK_FIELD float _audioVolume = 1.0f;
  VELK_FIELD VideoFullScreenMode _fullScreenMode = VideoFullScreenMode::No;
  VELK_FIELD bool _subtitles = false;
  VELK_FIELD velk::Ref<SubtitlesI18NConfig> _subtitlesI18NConfig;
  VELK_FIELD velk::Weak<UText> _subtitleLabel;
  VELK_FIELD velk::VideoAspectRatio _aspectRatio = velk::VideoAspectRatio::FitOutside;
  velk::Weak<velk::Camera> TargetCamera;

 protected:
  void OnCreate() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void InitMediaPlayer();
  void InitSubtitle();
  void _Update();
  void _Load();
  void _Play();
  void OnPrepare(velk::VideoPlayer* source);
  void OnEnd(velk::VideoPlayer* source);
  void OnError(velk::VideoPlayer* source, const std::string& message);
  void UpdateSubtitle();
  void Raise(VideoEventType type);
  velk::Camera* GetCamera();
  template <class T>
  void Change(T& field, const T& value) {
    if (field == value) return;
    field = value;
    _dirty = true;
  }

  velk::Weak<velk::VideoPlayer> _videoPlayer;
  velk::Weak<velk::RawImage> _rawImage;
  velk::Ref<velk::RenderTexture> _tmpRenderTexture;
  bool _dirty = false;
  bool _hooked = false;
  velk::Weak<SubtitleConfig> _subtitleConfig;
  int32_t _subtitleIndex = -1;
  velk::OrderedMap<VideoEventType, MediaEvent> Events;
};

}  // namespace Velk::UI
