/*
 * Drives a `VideoDecoder` from the frame loop and shows its pictures in a texture, a render
 * texture or a camera quad. `Prepare` opens the source at once but leaves the outcome to a later
 * `Update`, which reports the failure or finishes the preparation and may start playing. While
 * playing, `Advance` turns elapsed time into a target picture and decodes up to it. Decoding and
 * seeking errors go through `Fail`, which closes the video, so code that follows a decode or a
 * notification has to test `_decoder` again.
 */
#include "engine/video/video_player.h"

#include <cmath>

#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_stream.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/gfx/command_buffer.h"
#include "engine/gfx/device.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/shader.h"
#include "engine/math/matrix4x4.h"
#include "engine/video/video_decoder.h"

namespace velk {

using video_detail::VideoDecoder;

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::SetTargetTexture(RenderTexture* texture) {
  _targetTexture = Ref<RenderTexture>(texture);
}

void VideoPlayer::SetTargetCamera(Camera* camera) {
  if (_targetCamera.Get() == camera) return;
  UnhookCamera();
  _targetCamera = camera;
  if (_texture) HookCamera();
}

int64_t VideoPlayer::GetFrameCount() const { return _decoder ? _decoder->Info().frameCount : 0; }

float VideoPlayer::GetFrameRate() const {
  return _decoder ? float(_decoder->Info().frameRate) : 0.0f;
}

int VideoPlayer::GetWidth() const { return _decoder ? _decoder->Info().width : 0; }

int VideoPlayer::GetHeight() const { return _decoder ? _decoder->Info().height : 0; }

double VideoPlayer::GetTime() const {
  const double rate = _decoder ? _decoder->Info().frameRate : 0.0;
  return rate > 0.0 && _frame > 0 ? double(_frame) / rate : 0.0;
}

int VideoPlayer::GetAudioTrackCount() const {
  return _decoder && _decoder->Info().hasAudio ? 1 : 0;
}

void VideoPlayer::SetDirectAudioVolume(int track, float volume) {
  if (track != 0) return;
  _volume = std::clamp(volume, 0.0f, 1.0f);
  if (_audio) _audio->SetVolume(_volume);
}

float VideoPlayer::GetDirectAudioVolume(int track) const { return track == 0 ? _volume : 0.0f; }

void VideoPlayer::OnEnable() {
  if (playOnAwake) Play();
}

void VideoPlayer::OnDisable() {
  _playing = false;
  if (_audio) _audio->Pause();
}

void VideoPlayer::OnDestroy() {
  Close();
  // `Close` leaves the command buffer on the camera, where it would go on drawing the last
  // picture.
  UnhookCamera();
  Component::OnDestroy();
}

void VideoPlayer::DropStaleSource() {
  if (!_decoder && !_preparing) return;
  // Only the field that the source uses is compared: with a URL open, setting another clip closes
  // nothing.
  const bool same = _openedSource == source &&
                    (source == VideoSource::Url ? _openedUrl == url : _openedClip == clip.Get());
  if (!same) Close();
}

void VideoPlayer::Prepare() {
  DropStaleSource();
  if (_decoder || _preparing) return;
  _openedSource = source;
  _openedUrl = url;
  _openedClip = clip.Get();
  // Set before opening, so that a failure too waits for `Update` to report it rather than being
  // raised inside this call.
  _preparing = true;
  _openError.clear();
  std::shared_ptr<const std::string> bytes;
  if (source == VideoSource::VideoClip) {
    if (clip && clip->IsAlive()) {
      bytes = std::make_shared<const std::string>(clip->Bytes());
    } else {
      _openError = "no video clip is set";
      return;
    }
  }
  const int frequency = AudioEngine::IsOpen() ? AudioEngine::Frequency() : 0;
  _decoder = VideoDecoder::Open(bytes ? std::string() : url, bytes, frequency, _openError);
  if (!_decoder && _openError.empty()) _openError = "the video cannot be opened";
}

void VideoPlayer::Play() {
  DropStaleSource();
  if (!_decoder) {
    _playWhenPrepared = true;
    Prepare();
    return;
  }
  if (_preparing) {
    _playWhenPrepared = true;
    return;
  }
  // `SetFrame` stops the sound and clears `_ended`, so it comes before the state is set and the
  // sound starts.
  if (_ended) SetFrame(0);
  _playing = true;
  _paused = false;
  _ended = false;
  if (_audio) _audio->Play();
}

void VideoPlayer::Pause() {
  if (!_playing) return;
  _playing = false;
  _paused = true;
  if (_audio) _audio->Pause();
}

void VideoPlayer::Stop() {
  _playWhenPrepared = false;
  Close();
}

// `_playWhenPrepared` is kept: after `Play`, changing the source and calling `Prepare` still leads
// to playing. `Stop` and `Fail` clear it themselves. The texture stays too, with its last picture.
void VideoPlayer::Close() {
  _playing = false;
  _paused = false;
  _preparing = false;
  _ended = false;
  _decoder.reset();
  _audio.reset();
  _samples.clear();
  _frame = -1;
  _clock = 0.0;
}

void VideoPlayer::Update() {
  if (_preparing) {
    // Cleared before the notifications, so that `Play` from a `prepareCompleted` handler starts at
    // once.
    _preparing = false;
    if (!_decoder) {
      Fail(_openError);
      return;
    }
    FinishPrepare();
    return;
  }
  if (_playing) Advance(Time::UnscaledDeltaTime());
}

void VideoPlayer::Fail(const std::string& message) {
  Close();
  _playWhenPrepared = false;
  errorReceived(this, message);
}

void VideoPlayer::FinishPrepare() {
  const auto& info = _decoder->Info();
  // A texture of the same size is reused, so pointers taken from `GetTexture` stay valid.
  if (!_texture || _texture->Width() != info.width || _texture->Height() != info.height) {
    _texture = MakeRef<Texture2D>(info.width, info.height);
    _texture->SetName("video");
  }
  if (info.hasAudio) {
    _audio = std::make_unique<AudioStream>(info.audioChannels, info.audioFrequency);
    _audio->SetVolume(_volume);
  }
  if (!DecodeNext(true)) return;
  _clock = 0.0;
  Show();
  HookCamera();
  prepareCompleted(this);
  // The handler may have stopped the player, so `_decoder` is tested again.
  if (_playWhenPrepared && _decoder) {
    _playWhenPrepared = false;
    Play();
  }
}

// False means the end, with the decoder still open, or an error, after which `Fail` has closed it.
// Sound is queued even for pictures that are not converted.
bool VideoPlayer::DecodeNext(bool convert) {
  std::string error;
  const auto step = _decoder->Next(convert, _pixels, _samples, error);
  if (step == VideoDecoder::Step::Error) {
    Fail(error);
    return false;
  }
  if (step == VideoDecoder::Step::End) return false;
  _frame = _decoder->FrameIndex();
  FeedAudio();
  return true;
}

void VideoPlayer::FeedAudio() {
  if (_samples.empty()) return;
  if (_audio) _audio->Queue(_samples);
  _samples.clear();
}

void VideoPlayer::Advance(float deltaTime) {
  if (!_decoder) return;
  const double rate = _decoder->Info().frameRate;
  _clock += double(deltaTime);
  // The small term keeps rounding from falling one picture back: at 25 per second, 0.12 s gives 3
  // even if the product comes out a hair below it.
  const auto target = int64_t(std::floor(_clock * rate + 1e-6));
  bool shown = false;
  while (_decoder && _frame < target) {
    // From picture 3 to target 6, pictures 4 and 5 are decoded without conversion and only 6 is
    // converted.
    const bool last = _frame + 1 >= target;
    if (DecodeNext(last)) {
      shown = shown || last;
      continue;
    }
    if (!_decoder) return;  // failed and closed
    // The end of the video.
    if (isLooping) {
      std::string error;
      // 100 pictures at 25 per second last 4 s, so a clock of 4.02 goes on at 0.02 after the loop.
      const double passed = double(_frame + 1) / rate;
      if (!_decoder->Rewind(error)) {
        Fail(error);
        return;
      }
      _clock = std::max(0.0, _clock - passed);
      _frame = -1;
      loopPointReached(this);
      if (!_decoder) return;
      const auto next = int64_t(std::floor(_clock * rate + 1e-6));
      if (!DecodeNext(next <= 0)) return;
      shown = next <= 0;
      if (next > 0) continue;
      break;
    }
    // The state is settled before the notification, so a handler that calls `Play` starts over
    // from picture 0.
    _playing = false;
    _ended = true;
    if (shown) Show();
    loopPointReached(this);
    return;
  }
  if (shown) Show();
}

// Rewinds and decodes forward, so the cost grows with the index; only the goal is converted. A
// count of 0 gives goal 0.
void VideoPlayer::SetFrame(int64_t frame) {
  if (!_decoder) return;
  std::string error;
  if (!_decoder->Rewind(error)) {
    Fail(error);
    return;
  }
  _frame = -1;
  const int64_t count = _decoder->Info().frameCount;
  const int64_t goal = std::clamp<int64_t>(frame, 0, std::max<int64_t>(count - 1, 0));
  while (_decoder && _frame < goal) {
    if (!DecodeNext(_frame + 1 >= goal)) break;
  }
  if (_audio) _audio->Stop();
  _samples.clear();
  // Playback goes on from the picture reached: picture 50 at 25 per second sets 2.0.
  _clock = _decoder ? double(std::max<int64_t>(_frame, 0)) / _decoder->Info().frameRate : 0.0;
  _ended = false;
  Show();
}

void VideoPlayer::Show() {
  // Pixels left from a video of another size, or none yet, are not uploaded.
  if (!_texture || _pixels.size() != size_t(_texture->Width()) * size_t(_texture->Height()) * 4)
    return;
  _texture->LoadRawData(_pixels);
  _texture->Apply();
  // Without a device (tools, tests) the picture stays in the player's own texture.
  if (renderMode == VideoRenderMode::RenderTexture && _targetTexture && GraphicsDevice::Current()) {
    Graphics::Blit(_texture.Get(), _targetTexture.Get());
  }
  if (_hookedCamera) HookCamera();
}

Vector2 VideoPlayer::QuadScale(VideoAspectRatio mode, float videoAspect, float viewAspect,
                               float videoHeightShare) {
  if (!(videoAspect > 0.0f) || !(viewAspect > 0.0f)) return {1.0f, 1.0f};
  // The quad spans clip space (-1..1); a scale of (1, 1) fills the view.
  const float wide = videoAspect / viewAspect;
  // A 16:9 picture in a 4:3 view has `wide` 1.333: `FitInside` gives (1, 0.75) with bars above and
  // below, `FitOutside` gives (1.333, 1) and overflows at the sides.
  switch (mode) {
    case VideoAspectRatio::Stretch:
      return {1.0f, 1.0f};
    case VideoAspectRatio::FitVertically:
      return {wide, 1.0f};
    case VideoAspectRatio::FitHorizontally:
      return {1.0f, 1.0f / wide};
    case VideoAspectRatio::FitInside:
      return wide > 1.0f ? Vector2{1.0f, 1.0f / wide} : Vector2{wide, 1.0f};
    case VideoAspectRatio::FitOutside:
      return wide > 1.0f ? Vector2{wide, 1.0f} : Vector2{1.0f, 1.0f / wide};
    case VideoAspectRatio::NoScaling:
      return {wide * videoHeightShare, videoHeightShare};
  }
  return {1.0f, 1.0f};
}

void VideoPlayer::HookCamera() {
  const bool fullScreen = renderMode == VideoRenderMode::CameraFarPlane ||
                          renderMode == VideoRenderMode::CameraNearPlane;
  Camera* camera = _targetCamera.Get();
  if (!fullScreen || !camera || !_texture) {
    UnhookCamera();
    return;
  }
  const CameraEvent event = renderMode == VideoRenderMode::CameraNearPlane
                                ? CameraEvent::AfterEverything
                                : CameraEvent::BeforeForwardOpaque;
  if (_hookedCamera.Get() != camera || _hookedEvent != event) {
    UnhookCamera();
    if (!_cameraCommands) _cameraCommands = MakeRef<CommandBuffer>("VideoPlayer");
    camera->AddCommandBuffer(event, _cameraCommands.Get());
    _hookedCamera = camera;
    _hookedEvent = event;
  }
  if (!_material) {
    Shader* shader = Shader::Find("Hidden/Velk/Blit");
    if (!shader) return;
    _material = MakeRef<Material>(shader);
  }
  if (!_quad) _quad = Mesh::CreateQuad(2.0f);
  _material->SetMainTexture(_texture.Get());
  const Rect pixels = camera->GetPixelRect();
  const float viewAspect = pixels.height > 0.0f ? pixels.width / pixels.height : 1.0f;
  const float videoAspect = float(_texture->Width()) / float(std::max(_texture->Height(), 1));
  const float heightShare = pixels.height > 0.0f ? float(_texture->Height()) / pixels.height : 1.0f;
  const Vector2 scale = QuadScale(aspectRatio, videoAspect, viewAspect, heightShare);
  // Each shown picture records again, so old draws are cleared first; identity matrices let the
  // quad's corners count as clip space.
  _cameraCommands->Clear();
  _cameraCommands->SetViewProjectionMatrices(Matrix4x4::Identity(), Matrix4x4::Identity());
  _cameraCommands->DrawMesh(_quad.Get(), Matrix4x4::Scale({scale.x, scale.y, 1.0f}),
                            _material.Get());
}

void VideoPlayer::UnhookCamera() {
  if (Camera* camera = _hookedCamera.Get()) {
    // `_hookedEvent` is the event used when adding; the render mode may have changed since.
    if (_cameraCommands) camera->RemoveCommandBuffer(_hookedEvent, _cameraCommands.Get());
  }
  _hookedCamera.Reset();
}

}  // namespace velk
