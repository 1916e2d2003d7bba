// The start-video screen: the built-in resource "UI/UIGameStartVideo" that the CGVideo state
// shows. It plays the opening videos of the device's quality in turn, full screen with their
// subtitles, once the logo has gone; a first tap reveals a close button that skips the video.
// A screen that names no camera, player or buttons gets plain ones. Lives from the state's entry
// to its exit.
#pragma once

#include <string>
#include <vector>

#include "common/video/subtitle_config.h"
#include "engine/base/object.h"
#include "engine/base/routine.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

class IMessage;

namespace velk {
class Button;
class Camera;
}  // namespace velk

namespace Velk::UI {
class UVideoPlayer;
}  // namespace Velk::UI

/// One video of the list and its subtitles.
struct VELK_REFLECT VideoData {
  std::string videoPath;
  /// A built-in resource; empty: no subtitles.
  std::string subtitlePath;
  /// The loaded subtitles, or none.
  velk::Ref<SubtitlesI18NConfig> subtitlesI18NConfig;
  bool subtitleResourceRequest = false;
};

class VELK_REFLECT UIGameStartVideo : public velk::Component {
 public:
  VELK_NATIVE static constexpr const char* VIDEO_PATH1 = "CG/CGVideo/video01.mp4";
  VELK_NATIVE static constexpr const char* VIDEO_PATH1_LOW = "CG/CGVideo/video01_low.mp4";
  VELK_NATIVE static constexpr const char* Subtitles_PATH1 =
      "CGSubtitles/GameStartSubtitlesI18NConfig1";
  /// The camera's draw order while hidden and while the video shows.
  VELK_NATIVE static constexpr float kHiddenDepth = -100;
  VELK_NATIVE static constexpr float kShownDepth = 100;

  UIGameStartVideo();

  VELK_FIELD velk::Weak<Velk::UI::UVideoPlayer> uVideoPlayer;
  VELK_FIELD velk::Weak<velk::Camera> camera;
  VELK_FIELD velk::Weak<velk::Button> showCloseButton;
  VELK_FIELD velk::Weak<velk::Button> closeButton;
  VELK_FIELD std::vector<VideoData> _videoDataList;
  VELK_FIELD std::vector<VideoData> _videoDataList_low;

  /// Set once the last video has ended or was closed.
  bool VideoEnd = false;

  /// The list for the device's default quality (the low list on the lowest level only).
  VELK_NATIVE std::vector<VideoData>& VideoDataList();
  VELK_PROPERTY int GetCurrVideoIndex() const { return _currVideoIndex; }

  void LoadVideo(int videoIndex);
  VELK_NATIVE void LoadVideo(VideoData& videoData);
  /// The video is prepared: it plays once the logo has ended.
  void PlayVideo();
  /// The logo has ended: a prepared video plays.
  VELK_NATIVE void PlayVideo(IMessage* msg);
  void CloseVideo();
  void OnVideoEnd();
  void FullScreanBtnClick();

 protected:
  void OnCreate() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  /// Makes the camera, the player and the two buttons that the resource does not name.
  void BuildScreen();
  velk::Routine LoadSubtitles(int videoIndex);
  void PlayOnce();
  void SetCameraDepth(float depth);

  int _currVideoIndex = 0;
  velk::RoutineRunner _routines;
  velk::RoutineId _subtitleLoad;
};
