// Sound and video content: a sound decoded to 16-bit samples (WAV, FLAC or Ogg Vorbis) and a
// video kept as its encoded bytes for the video layer to decode. The audio layer installs a hook
// that frees its playback copy of a sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/content/asset.h"

namespace velk {

/// Interleaved 16-bit samples without identity: what the decoder produces and clips are made of.
struct SoundData {
  uint16_t channels = 0;
  uint32_t frequency = 0;
  std::vector<int16_t> samples;  ///< frames * channels values
};

/// The limits a decoded sound must keep: mono or stereo, a usual rate, ten minutes at most.
inline constexpr uint16_t kMaxSoundChannels = 2;
inline constexpr uint32_t kMinSoundFrequency = 8000;
inline constexpr uint32_t kMaxSoundFrequency = 192000;
inline constexpr uint64_t kMaxSoundFrames = uint64_t(600) * 48000;

/// Decodes a WAV, FLAC or Ogg Vorbis file. On failure returns nothing and sets `error`.
std::optional<SoundData> DecodeSound(std::span<const std::byte> bytes, std::string& error);
/// A 16-bit PCM WAV file of the samples (for tools and generated content). Empty when the data
/// breaks the limits above.
std::vector<std::byte> EncodeWav(const SoundData& sound);

class VELK_REFLECT AudioClip : public Asset {
 public:
  /// Installed by the audio layer: `release` runs when a clip with a playback handle goes.
  struct Hooks {
    std::function<void(AudioClip&)> release;
  };
  VELK_NATIVE static void SetHooks(Hooks hooks);

  /// Clips are named like their file, without folder and extension ("audio/btn_click.wav" is
  /// "btn_click").
  VELK_NATIVE AudioClip(std::string name, SoundData sound);
  ~AudioClip() override;
  VELK_NATIVE static std::string ClipNameOf(std::string_view path);

  /// Seconds of sound at the clip's own rate.
  VELK_PROPERTY float GetLength() const;
  VELK_PROPERTY int GetChannels() const { return _sound.channels; }
  VELK_PROPERTY int GetFrequency() const { return int(_sound.frequency); }
  /// Sample frames (one value per channel each).
  VELK_PROPERTY int GetSamples() const;
  VELK_NATIVE std::span<const int16_t> Samples() const { return _sound.samples; }

  /// The audio layer's handle of its playback copy; 0 when there is none.
  VELK_NATIVE uint32_t BackendHandle() const { return _backend; }
  VELK_NATIVE void SetBackendHandle(uint32_t handle) { _backend = handle; }

  size_t ByteSize() const override { return _sound.samples.size() * sizeof(int16_t); }

 protected:
  void OnDestroy() override;

 private:
  void ReleaseBackend();

  SoundData _sound;
  uint32_t _backend = 0;
};

/// A font file's bytes; the text layer opens the face from them (`Font::ForAsset`).
class VELK_REFLECT FontAsset : public Asset {
 public:
  VELK_NATIVE FontAsset(std::string name, std::string bytes)
      : Asset(std::move(name), AssetKind::Font), _bytes(std::move(bytes)) {}

  VELK_NATIVE const std::string& Bytes() const { return _bytes; }
  size_t ByteSize() const override { return _bytes.size(); }

 private:
  std::string _bytes;
};

/// A video file's bytes; the video layer decodes them as it plays.
class VELK_REFLECT VideoClip : public Asset {
 public:
  VELK_NATIVE VideoClip(std::string name, std::string bytes)
      : Asset(std::move(name), AssetKind::Video), _bytes(std::move(bytes)) {}

  VELK_NATIVE const std::string& Bytes() const { return _bytes; }
  size_t ByteSize() const override { return _bytes.size(); }

 private:
  std::string _bytes;
};

}  // namespace velk
