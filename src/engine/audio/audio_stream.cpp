/*
 * Plays pushed 16-bit samples through one OpenAL source. Queue borrows a voice from the audio
 * backend on first use, wraps each span in its own buffer and starts the voice if playback was
 * requested. Recycle frees played buffers before each append, and Stop gives the voice back, so a
 * later Queue acquires and configures another. _playing holds what the caller asked for, which can
 * differ from the voice's actual state.
 */
#include "engine/audio/audio_stream.h"

#include <AL/al.h>

#include <algorithm>

#include "engine/audio/audio_backend.h"

namespace velk {

AudioStream::AudioStream(int channels, int frequency)
    : _channels(std::clamp(channels, 1, 2)), _frequency(frequency) {}

AudioStream::~AudioStream() { Stop(); }

void AudioStream::Recycle() {
  if (_voice == 0) return;
  ALint processed = 0;
  alGetSourcei(_voice, AL_BUFFERS_PROCESSED, &processed);
  // OpenAL unqueues from the oldest buffer on, the order _queued keeps, so the front entry belongs
  // to the buffer just deleted.
  while (processed-- > 0 && !_queued.empty()) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(_voice, 1, &buffer);
    alDeleteBuffers(1, &buffer);
    _queued.erase(_queued.begin());
  }
}

void AudioStream::Queue(std::span<const int16_t> samples) {
  if (samples.empty() || _frequency <= 0) return;
  if (_voice == 0) {
    _voice = audio_detail::AcquireVoice();
    if (_voice == 0) return;
    // Relative to the listener at distance zero and without roll-off, the sound ignores where the
    // listener is.
    alSourcei(_voice, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(_voice, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(_voice, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcef(_voice, AL_GAIN, _volume);
  }
  Recycle();
  ALuint buffer = 0;
  // Clears any earlier error, so the check below concerns only these calls.
  alGetError();
  alGenBuffers(1, &buffer);
  alBufferData(buffer, _channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
               ALsizei(samples.size_bytes()), _frequency);
  alSourceQueueBuffers(_voice, 1, &buffer);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    return;
  }
  // A stereo frame is two samples: 960 samples make 480 frames.
  _queued.emplace_back(buffer, int(samples.size()) / _channels);
  // A voice that ran dry stops by itself; more samples start it again.
  ALint state = AL_STOPPED;
  alGetSourcei(_voice, AL_SOURCE_STATE, &state);
  if (_playing && state != AL_PLAYING) alSourcePlay(_voice);
}

void AudioStream::Play() {
  _playing = true;
  if (_voice != 0 && !_queued.empty()) alSourcePlay(_voice);
}

void AudioStream::Pause() {
  _playing = false;
  if (_voice != 0) alSourcePause(_voice);
}

void AudioStream::Stop() {
  _playing = false;
  if (_voice == 0) return;
  alSourceStop(_voice);
  Recycle();
  // Buffers left after a stop count as processed once the voice lets go of them.
  audio_detail::ReleaseVoice(_voice);
  for (auto& [buffer, frames] : _queued)
    alDeleteBuffers(1, &buffer);
  _queued.clear();
  _voice = 0;
}

void AudioStream::SetVolume(float volume) {
  _volume = std::clamp(volume, 0.0f, 1.0f);
  if (_voice != 0) alSourcef(_voice, AL_GAIN, _volume);
}

float AudioStream::QueuedSeconds() const {
  if (_voice == 0 || _frequency <= 0) return 0.0f;
  int frames = 0;
  for (const auto& entry : _queued)
    frames += entry.second;
  // The offset counts from the oldest buffer still queued: 9600 frames with offset 6000 at 48000
  // Hz leave 0.075 s.
  ALint offset = 0;
  alGetSourcei(_voice, AL_SAMPLE_OFFSET, &offset);
  return float(std::max(frames - offset, 0)) / float(_frequency);
}

}  // namespace velk
