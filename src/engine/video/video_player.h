// Plays a video on a scene object: from a file, a URL or a video clip, into a texture of its own,
// a render texture or a full-screen quad on a camera's near or far plane, with its first sound
// track on a voice of the output. Pictures are decoded on the main thread as the frames' real time
// advances, so that a fixed frame step shows the same pictures every run; a URL is read as it
// plays. The three notifications arrive from the frame after their cause, never inside the call
// that caused them. Owned by its scene object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/content/media_assets.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/texture.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {

class AudioStream;
class CommandBuffer;
class Material;
class Mesh;

namespace video_detail {
class VideoDecoder;
}  // namespace video_detail

enum class VELK_REFLECT VideoSource : uint8_t { VideoClip = 0, Url = 1 };
enum class VELK_REFLECT VideoRenderMode : uint8_t {
  CameraFarPlane = 0,
  CameraNearPlane = 1,
  RenderTexture = 2,
  /// Only the player's own texture.
  APIOnly = 3,
};
/// How a full-screen video meets the camera's aspect.
enum class VELK_REFLECT VideoAspectRatio : uint8_t {
  NoScaling = 0,
  FitVertically = 1,
  FitHorizontally = 2,
  FitInside = 3,
  /// Covers the whole view, keeping the aspect; the overflow is cut.
  FitOutside = 4,
  Stretch = 5,
};

class VELK_REFLECT VideoPlayer : public Component {
 public:
  using Event = MulticastDelegate<void(VideoPlayer*)>;
  using ErrorEvent = MulticastDelegate<void(VideoPlayer*, const std::string&)>;

  VideoPlayer();
  ~VideoPlayer() override;

  VELK_FIELD VideoSource source = VideoSource::Url;
  VELK_FIELD std::string url;
  VELK_FIELD Ref<VideoClip> clip;
  VELK_FIELD bool isLooping = false;
  VELK_FIELD bool playOnAwake = false;
  /// The clock waits for the first picture (always true here: pictures are decoded in step).
  VELK_FIELD bool waitForFirstFrame = true;
  VELK_FIELD VideoRenderMode renderMode = VideoRenderMode::APIOnly;
  VELK_FIELD VideoAspectRatio aspectRatio = VideoAspectRatio::FitInside;

  VELK_PROPERTY RenderTexture* GetTargetTexture() const { return _targetTexture.Get(); }
  VELK_PROPERTY void SetTargetTexture(RenderTexture* texture);
  VELK_PROPERTY Camera* GetTargetCamera() const { return _targetCamera.Get(); }
  VELK_PROPERTY void SetTargetCamera(Camera* camera);

  /// Opens the video; `prepareCompleted` follows on a later frame, `errorReceived` on failure.
  /// A change of the source closes the video opened before.
  void Prepare();
  /// Plays from where it stands, preparing first when needed.
  void Play();
  void Pause();
  /// Stops and closes the video; playing again prepares it anew.
  void Stop();
  /// Goes to the picture of that index (clamped to the video).
  void SetFrame(int64_t frame);

  VELK_PROPERTY bool GetIsPrepared() const { return _decoder != nullptr; }
  VELK_PROPERTY bool GetIsPlaying() const { return _playing; }
  VELK_PROPERTY bool GetIsPaused() const { return _paused; }
  /// The index of the picture shown; -1 before the first.
  VELK_PROPERTY int64_t GetFrame() const { return _frame; }
  VELK_PROPERTY int64_t GetFrameCount() const;
  VELK_PROPERTY float GetFrameRate() const;
  VELK_PROPERTY int GetWidth() const;
  VELK_PROPERTY int GetHeight() const;
  /// Seconds from the start to the picture shown.
  VELK_PROPERTY double GetTime() const;
  /// The decoded picture; null before the first.
  VELK_PROPERTY Texture2D* GetTexture() const { return _texture.Get(); }

  VELK_PROPERTY int GetAudioTrackCount() const;
  /// Volume of a sound track, 0..1.
  void SetDirectAudioVolume(int track, float volume);
  float GetDirectAudioVolume(int track) const;

  /// Raised at every end of the video (once a pass when looping).
  VELK_NATIVE Event loopPointReached;
  VELK_NATIVE Event prepareCompleted;
  VELK_NATIVE ErrorEvent errorReceived;

  /// The scale of the full-screen quad for a picture and view of these sizes.
  VELK_NATIVE static Vector2 QuadScale(VideoAspectRatio mode, float videoAspect, float viewAspect,
                                       float videoHeightShare);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void FinishPrepare();
  void Fail(const std::string& message);
  void Advance(float deltaTime);
  bool DecodeNext(bool convert);
  void Show();
  void HookCamera();
  void UnhookCamera();
  void FeedAudio();
  void Close();
  /// Closes a video opened from another source than the one set now.
  void DropStaleSource();

  Ref<RenderTexture> _targetTexture;
  Weak<Camera> _targetCamera;
  Weak<Camera> _hookedCamera;
  CameraEvent _hookedEvent = CameraEvent::AfterEverything;
  Ref<CommandBuffer> _cameraCommands;
  Ref<Material> _material;
  Ref<Mesh> _quad;
  Ref<Texture2D> _texture;
  std::unique_ptr<video_detail::VideoDecoder> _decoder;
  std::string _openError;
  VideoSource _openedSource = VideoSource::Url;
  std::string _openedUrl;
  Weak<VideoClip> _openedClip;
  std::unique_ptr<AudioStream> _audio;
  std::vector<uint8_t> _pixels;
  std::vector<int16_t> _samples;
  float _volume = 1.0f;
  double _clock = 0.0;
  int64_t _frame = -1;
  bool _playing = false;
  bool _paused = false;
  bool _playWhenPrepared = false;
  bool _preparing = false;
  bool _ended = false;
};

}  // namespace velk
