// A voice fed with samples as they are decoded, such as a video's sound track. Flat (beside the
// listener), at its own volume. Owned by its user; silent while the output is closed.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace velk {

class AudioStream {
 public:
  /// Mono or stereo 16-bit samples at `frequency`.
  AudioStream(int channels, int frequency);
  ~AudioStream();
  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;

  /// Appends interleaved samples; they play after those queued before.
  void Queue(std::span<const int16_t> samples);
  /// Plays what is queued, and what is queued later as it comes.
  void Play();
  void Pause();
  /// Stops and drops everything queued.
  void Stop();
  /// Clamped to 0..1.
  void SetVolume(float volume);
  float GetVolume() const { return _volume; }
  /// Seconds queued that have not played yet.
  float QueuedSeconds() const;
  bool IsPlaying() const { return _playing; }

 private:
  void Recycle();

  int _channels = 1;
  int _frequency = 0;
  float _volume = 1.0f;
  bool _playing = false;
  uint32_t _voice = 0;
  // Buffers on the voice, oldest first, with their sample frames.
  std::vector<std::pair<uint32_t, int>> _queued;
};

}  // namespace velk
