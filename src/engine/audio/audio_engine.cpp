/*
 * Owns the OpenAL device and context and lends voices and clip buffers to the rest of the folder.
 * The state sits in one `Output`, whose non-null `context` means open. `Open` hooks `Update` on
 * the frame, which advances the mixers, places the listener and refreshes the sources, then
 * renders on a loopback device. Voices and buffers are made on demand and kept for reuse until
 * `Close` deletes what is left; handle 0 stands for none.
 */
#include "engine/audio/audio_engine.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdarg>
// After <cstdarg>: the header of ALSA's error handler takes a va_list without including it.
#include <alsa/error.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/content/media_assets.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/transform.h"

namespace velk {
namespace {

// Enough voices for a crowded battle; OpenAL's default of 256 runs out with one-shots.
constexpr ALCint kMonoVoices = 1024;
constexpr ALCint kStereoVoices = 128;
// Loopback frames rendered in one call.
constexpr int kRenderChunk = 1024;

// `Close` empties the voice and buffer records but leaves `sources` and `mixers` listed, so
// objects registered before a reopening are still walked after it.
struct Output {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  bool renderEachFrame = true;
  int frequency = 0;
  double pendingFrames = 0.0;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  std::vector<ALuint> freeVoices;
  // Voices generated so far, free or in use; `AcquireVoice` holds it to `kMonoVoices`, and only
  // `Close` lowers it.
  int voiceCount = 0;
  // Which buffer each voice holds, so that a clip that goes can be taken off its voices first.
  std::unordered_map<ALuint, ALuint> voiceBuffers;
  std::unordered_map<ALuint, Weak<AudioClip>> buffers;
  std::vector<Weak<AudioSource>> sources;
  std::vector<Weak<AudioMixer>> mixers;
  std::vector<float> scratch;
  float lastFramePeak = 0.0f;
};

// The object is never deleted, so sources and mixers destroyed during process exit can still
// unregister.
Output& Out() {
  static auto* output = new Output;
  return *output;
}

// OpenAL refuses to delete a buffer that a source still holds, so the voices holding it are
// stopped and emptied first. Without a context nothing is left to do, since `Close` has already
// deleted the buffers.
void ReleaseClipBuffer(AudioClip& clip) {
  Output& out = Out();
  const ALuint buffer = clip.BackendHandle();
  if (!out.context || buffer == 0) return;
  for (auto& [voice, held] : out.voiceBuffers) {
    if (held != buffer) continue;
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, 0);
    held = 0;
  }
  alDeleteBuffers(1, &buffer);
  out.buffers.erase(buffer);
}

// The sound library prints its own errors to the console, such as a missing sound device on a
// machine without one, which the engine reports in its log instead. It reads this setting once,
// at its first call; a value that the user set stays.
constexpr const char* kLibraryLogLevel = "ALSOFT_LOGLEVEL";
constexpr const char* kLibraryQuiet = "0";

// Beneath it, ALSA prints a dozen lines of its own on a machine without a sound card while the
// library looks for a device; they go to the engine's log at the debug level, with the system's
// reason when ALSA gives one (`error`, an errno value or 0).
void LogAlsaLine(const char* file, int line, const char* function, int error, const char* format,
                 ...) {
  if (MinLogLevel() > LogLevel::Debug) return;
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  LogDebug("audio: ALSA {}:{} ({}): {}{}{}", file ? file : "?", line, function ? function : "?",
           text, error ? ": " : "", error ? snd_strerror(error) : "");
}

void QuietenLibrary() {
  setenv(kLibraryLogLevel, kLibraryQuiet, 0);
  snd_lib_error_set_handler(&LogAlsaLine);
}

bool OpenDevice(Output& out) {
  out.device = alcOpenDevice(nullptr);
  if (!out.device) {
    LogWarning(
        "audio: no sound device could be opened; the game plays without sound ({}=3 "
        "shows the sound library's reasons)",
        kLibraryLogLevel);
    return false;
  }
  // Pairs of key and value, ended by 0. No rate is requested, so the device's own is read back
  // below.
  const ALCint attributes[] = {ALC_MONO_SOURCES, kMonoVoices, ALC_STEREO_SOURCES, kStereoVoices, 0};
  out.context = alcCreateContext(out.device, attributes);
  if (!out.context) {
    alcCloseDevice(out.device);
    out.device = nullptr;
    return false;
  }
  ALCint frequency = 0;
  alcGetIntegerv(out.device, ALC_FREQUENCY, 1, &frequency);
  out.frequency = frequency;
  out.loopback = false;
  return true;
}

bool OpenLoopback(Output& out) {
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  out.renderSamples =
      reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!open || !out.renderSamples) {
    LogError("audio: the sound library has no loopback device");
    return false;
  }
  out.device = open(nullptr);
  if (!out.device) return false;
  // `Render` and `Update` count two floats per frame, so the channel and sample type set here must
  // stay in step with them.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                               ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,
                               AudioEngine::kLoopbackFrequency,
                               ALC_HRTF_SOFT,
                               ALC_FALSE,
                               ALC_MONO_SOURCES,
                               kMonoVoices,
                               ALC_STEREO_SOURCES,
                               kStereoVoices,
                               0};
  out.context = alcCreateContext(out.device, attributes);
  if (!out.context) {
    alcCloseDevice(out.device);
    out.device = nullptr;
    return false;
  }
  out.frequency = AudioEngine::kLoopbackFrequency;
  out.loopback = true;
  return true;
}

template <class T>
void Compact(std::vector<Weak<T>>& list) {
  std::erase_if(list, [](const Weak<T>& entry) { return !entry; });
}

// The listener's pose in the output's right-handed space: z turns around.
void PlaceListener() {
  AudioListener* listener = AudioListener::Current();
  Transform* transform = listener ? listener->GetTransform() : nullptr;
  // Without an enabled listener the output keeps the last pose it was given.
  if (!transform) return;
  const Vector3 p = transform->GetPosition();
  const Vector3 f = transform->GetForward();
  const Vector3 u = transform->GetUp();
  // A listener at (1, 2, 3) goes to (1, 2, -3). `AudioSource::ApplyTo` flips its positions the
  // same way; if only one did, front and back would no longer match.
  alListener3f(AL_POSITION, p.x, p.y, -p.z);
  const ALfloat orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
  alListenerfv(AL_ORIENTATION, orientation);
}

void FrameHook() { AudioEngine::Update(Time::UnscaledDeltaTime()); }

}  // namespace

namespace audio_detail {

uint32_t AcquireVoice() {
  Output& out = Out();
  if (!out.context) return 0;
  if (!out.freeVoices.empty()) {
    const ALuint voice = out.freeVoices.back();
    out.freeVoices.pop_back();
    return voice;
  }
  if (out.voiceCount >= kMonoVoices) return 0;
  ALuint voice = 0;
  // Clears any older error, so that the check below sees only the result of `alGenSources`.
  alGetError();
  alGenSources(1, &voice);
  if (alGetError() != AL_NO_ERROR) return 0;
  ++out.voiceCount;
  out.voiceBuffers[voice] = 0;
  return voice;
}

// Any source may take the voice next, so the caller must forget the handle at once; a second
// release would list it twice and give one voice to two owners. Gain, pitch and position stay as
// they were, because `AudioSource::ApplyTo` sets them before the next start.
void ReleaseVoice(uint32_t voice) {
  Output& out = Out();
  if (!out.context || voice == 0) return;
  alSourceStop(voice);
  alSourcei(voice, AL_BUFFER, 0);
  alSourcei(voice, AL_LOOPING, AL_FALSE);
  out.voiceBuffers[voice] = 0;
  out.freeVoices.push_back(voice);
}

uint32_t BufferOf(AudioClip& clip) {
  Output& out = Out();
  if (!out.context || !clip.IsAlive()) return 0;
  // One buffer serves every voice that plays the clip; the handle stored on the clip spares later
  // calls the upload.
  if (clip.BackendHandle() != 0) return clip.BackendHandle();
  const auto samples = clip.Samples();
  if (samples.empty()) return 0;
  ALuint buffer = 0;
  alGetError();
  alGenBuffers(1, &buffer);
  const ALenum format = clip.GetChannels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
  alBufferData(buffer, format, samples.data(), ALsizei(samples.size_bytes()), clip.GetFrequency());
  if (alGetError() != AL_NO_ERROR) {
    LogError("audio: clip {} cannot be handed to the output", clip.GetName());
    alDeleteBuffers(1, &buffer);
    return 0;
  }
  clip.SetBackendHandle(buffer);
  out.buffers[buffer] = Weak<AudioClip>(&clip);
  return buffer;
}

// The voice must be stopped, as OpenAL rejects a buffer change on a playing source. The record
// must follow each change, or `ReleaseClipBuffer` would miss this voice.
void AttachBuffer(uint32_t voice, uint32_t buffer) {
  Output& out = Out();
  alSourcei(voice, AL_BUFFER, ALint(buffer));
  out.voiceBuffers[voice] = buffer;
}

void RegisterSource(AudioSource* source) { Out().sources.emplace_back(source); }

void UnregisterSource(AudioSource* source) {
  std::erase_if(Out().sources, [source](const Weak<AudioSource>& entry) {
    return !entry || entry.Get() == source;
  });
}

void RegisterMixer(AudioMixer* mixer) { Out().mixers.emplace_back(mixer); }

// Drops dead entries too, and tolerates a mixer that is not listed, so `AudioMixer` can call it
// from both `OnDestroy` and its destructor.
void UnregisterMixer(AudioMixer* mixer) {
  std::erase_if(Out().mixers,
                [mixer](const Weak<AudioMixer>& entry) { return !entry || entry.Get() == mixer; });
}

}  // namespace audio_detail

bool AudioEngine::Open(AudioOutput output) {
  Close();
  // Must come before the first library call, which the opening below makes; `Close` makes none
  // when nothing is open.
  QuietenLibrary();
  Output& out = Out();
  // The order of the terms gives the fallback: for `Device` the loopback is tried only after the
  // sound device fails, and for `Loopback` the first half is false, so no sound device is touched.
  const bool opened = (output == AudioOutput::Device && OpenDevice(out)) || OpenLoopback(out);
  if (!opened) {
    LogError("audio: no sound output could be opened; the game stays silent");
    return false;
  }
  alcMakeContextCurrent(out.context);
  // Acts on the current context, so it must follow `alcMakeContextCurrent`. Gain falls in a
  // straight line between a source's two distances: with reference 1, maximum 11 and rolloff 1, a
  // source 6 away gets 1 - (6 - 1) / (11 - 1) = 0.5.
  alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
  AudioClip::SetHooks({.release = &ReleaseClipBuffer});
  // A reset of the scene world drops its hooks, so look rather than remember.
  const Delegate<void()> hook(&FrameHook);
  auto& hooks = FrameLoop::Hook(FramePhase::AfterLateUpdate);
  if (!hooks.Contains(hook)) hooks.Add(hook);
  // An earlier `SetRenderEachFrame(false)` does not survive this, so callers must turn rendering
  // off after `Open`.
  out.renderEachFrame = true;
  out.pendingFrames = 0.0;
  return true;
}

// Works from the users down to the device: voices go before the buffers they may hold, and both
// before the context that their calls need. The frame hook stays in place, as `Update` returns at
// once without a context.
void AudioEngine::Close() {
  Output& out = Out();
  if (!out.context) return;
  for (auto& weak : out.sources) {
    if (auto* source = weak.Get()) source->Stop();
  }
  for (auto& [voice, buffer] : out.voiceBuffers) {
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, 0);
    alDeleteSources(1, &voice);
  }
  for (auto& [buffer, clip] : out.buffers) {
    // Makes `BufferOf` upload the clip again after a reopening instead of returning a deleted
    // buffer.
    if (auto* alive = clip.Get()) alive->SetBackendHandle(0);
    alDeleteBuffers(1, &buffer);
  }
  out.voiceBuffers.clear();
  out.buffers.clear();
  out.freeVoices.clear();
  out.voiceCount = 0;
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(out.context);
  alcCloseDevice(out.device);
  out.context = nullptr;
  out.device = nullptr;
  out.frequency = 0;
  out.loopback = false;
}

bool AudioEngine::IsOpen() { return Out().context != nullptr; }

bool AudioEngine::IsLoopback() { return Out().context && Out().loopback; }

int AudioEngine::Frequency() { return Out().frequency; }

void AudioEngine::SetRenderEachFrame(bool on) { Out().renderEachFrame = on; }

void AudioEngine::Render(std::span<float> out) {
  Output& output = Out();
  if (!output.context || !output.loopback) {
    std::fill(out.begin(), out.end(), 0.0f);
    return;
  }
  const size_t frames = out.size() / 2;
  // Positions count stereo frames, hence the factor 2 on the float pointer; 2500 frames are
  // rendered as 1024, 1024 and 452.
  for (size_t done = 0; done < frames;) {
    const size_t chunk = std::min<size_t>(frames - done, kRenderChunk);
    output.renderSamples(output.device, out.data() + done * 2, ALCsizei(chunk));
    done += chunk;
  }
}

void AudioEngine::Update(float deltaTime) {
  Output& out = Out();
  if (!out.context) return;
  // Mixers move first, so that the gains set by `Refresh` below use this frame's group volumes.
  Compact(out.mixers);
  for (size_t i = 0; i < out.mixers.size(); ++i) {
    if (auto* mixer = out.mixers[i].Get()) mixer->Advance(deltaTime);
  }
  PlaceListener();
  Compact(out.sources);
  // A refresh may destroy nothing, but walk by index all the same: the list only grows.
  for (size_t i = 0; i < out.sources.size(); ++i) {
    if (auto* source = out.sources[i].Get()) source->Refresh();
  }
  // Written as a negation so that a NaN time is turned away as well as zero and negative ones.
  // Such a frame keeps the previous peak.
  if (!out.loopback || !out.renderEachFrame || !(deltaTime > 0.0f)) return;
  // The fraction is carried over so that playback does not fall behind. At 48000 Hz a frame of
  // 1/512 s owes 93.75: 93 are rendered and 0.75 is kept, so the next such frame owes 94.5 and
  // renders 94.
  out.pendingFrames += double(deltaTime) * out.frequency;
  const auto frames = size_t(std::floor(out.pendingFrames));
  out.pendingFrames -= double(frames);
  out.scratch.resize(size_t(kRenderChunk) * 2);
  float peak = 0.0f;
  for (size_t done = 0; done < frames;) {
    const size_t chunk = std::min<size_t>(frames - done, kRenderChunk);
    out.renderSamples(out.device, out.scratch.data(), ALCsizei(chunk));
    for (size_t i = 0; i < chunk * 2; ++i)
      peak = std::max(peak, std::fabs(out.scratch[i]));
    done += chunk;
  }
  out.lastFramePeak = peak;
}

float AudioEngine::LastFramePeak() {
  const Output& out = Out();
  return out.context && out.loopback && out.renderEachFrame ? out.lastFramePeak : 0.0f;
}

int AudioEngine::PlayingVoiceCount() {
  Output& out = Out();
  if (!out.context) return 0;
  int playing = 0;
  // Walks the free voices too; they were stopped on release and so do not count, and neither do
  // paused ones.
  for (const auto& [voice, buffer] : out.voiceBuffers) {
    ALint state = AL_STOPPED;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) ++playing;
  }
  return playing;
}

}  // namespace velk
