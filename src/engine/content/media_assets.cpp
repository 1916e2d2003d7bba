/*
 * Turns encoded sound files into 16-bit samples through libsndfile, writes samples back out as WAV
 * bytes, and releases a clip's playback copy when the clip goes. Decoding reads from memory
 * through callbacks, and both directions pass the same limit check before they size a buffer. The
 * release hook is one for the whole process and is guarded by a mutex.
 */
#include "engine/content/media_assets.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include <sndfile.h>

namespace velk {
namespace {

std::mutex gHooksMutex;
AudioClip::Hooks gHooks;

// Returns a copy, so the callback runs with the lock let go; a hook that calls `SetHooks` then
// cannot deadlock.
AudioClip::Hooks CurrentHooks() {
  std::lock_guard lock(gHooksMutex);
  return gHooks;
}

// A read-only file in memory for the decoder.
struct MemoryFile {
  std::span<const std::byte> bytes;
  sf_count_t at = 0;
};

// Callbacks that let libsndfile read a `MemoryFile`, passed as the user pointer. Seek and read
// both clamp, so `at` stays within 0..size: with 10 bytes and `at` 8, a request for 4 yields 2.
SF_VIRTUAL_IO MemoryIo() {
  SF_VIRTUAL_IO io{};
  io.get_filelen = [](void* user) -> sf_count_t {
    return sf_count_t(static_cast<MemoryFile*>(user)->bytes.size());
  };
  io.seek = [](sf_count_t offset, int whence, void* user) -> sf_count_t {
    auto* file = static_cast<MemoryFile*>(user);
    const auto size = sf_count_t(file->bytes.size());
    sf_count_t to = offset;
    if (whence == SEEK_CUR) to = file->at + offset;
    if (whence == SEEK_END) to = size + offset;
    file->at = std::clamp<sf_count_t>(to, 0, size);
    return file->at;
  };
  io.read = [](void* out, sf_count_t count, void* user) -> sf_count_t {
    auto* file = static_cast<MemoryFile*>(user);
    const sf_count_t left = sf_count_t(file->bytes.size()) - file->at;
    const sf_count_t taken = std::clamp<sf_count_t>(count, 0, left);
    // An empty sound has no storage to copy from.
    if (taken > 0) std::memcpy(out, file->bytes.data() + file->at, size_t(taken));
    file->at += taken;
    return taken;
  };
  io.write = [](const void*, sf_count_t, void*) -> sf_count_t { return 0; };
  io.tell = [](void* user) -> sf_count_t { return static_cast<MemoryFile*>(user)->at; };
  return io;
}

// The length cap counts frames, not seconds: 28,800,000 frames last 600 s at 48000 Hz but 150 s at
// 192000 Hz.
bool WithinLimits(uint64_t channels, uint64_t frequency, uint64_t frames, std::string& error) {
  if (channels == 0 || channels > kMaxSoundChannels) {
    error = fmt::format("{} channels; sounds have 1 or 2", channels);
    return false;
  }
  if (frequency < kMinSoundFrequency || frequency > kMaxSoundFrequency) {
    error = fmt::format("sample rate {} Hz is outside {}..{}", frequency, kMinSoundFrequency,
                        kMaxSoundFrequency);
    return false;
  }
  if (frames > kMaxSoundFrames) {
    error = fmt::format("{} sample frames are more than a sound may hold", frames);
    return false;
  }
  return true;
}

void PutLe(std::vector<std::byte>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.push_back(std::byte((value >> (8 * i)) & 0xff));
}

}  // namespace

std::optional<SoundData> DecodeSound(std::span<const std::byte> bytes, std::string& error) {
  MemoryFile file{bytes};
  SF_VIRTUAL_IO io = MemoryIo();
  SF_INFO info{};
  SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
  if (!sound) {
    error = fmt::format("not a readable sound ({})", sf_strerror(nullptr));
    return std::nullopt;
  }
  std::optional<SoundData> result;
  // The sign is tested first, since the cast would turn a negative length into a huge count; the
  // limits then bound the allocation below.
  if (info.frames >= 0 && WithinLimits(uint64_t(info.channels), uint64_t(info.samplerate),
                                       uint64_t(info.frames), error)) {
    SoundData data;
    data.channels = uint16_t(info.channels);
    data.frequency = uint32_t(info.samplerate);
    data.samples.resize(size_t(info.frames) * size_t(info.channels));
    // Request and result count frames, so 100 stereo frames fill 200 samples. A short read is an
    // error, not a clip with a silent tail.
    const sf_count_t read = sf_readf_short(sound, data.samples.data(), info.frames);
    if (read != info.frames) {
      error = fmt::format("the sound ends after {} of {} frames", read, info.frames);
    } else {
      result = std::move(data);
    }
  } else if (info.frames < 0) {
    error = "the sound has no length";
  }
  sf_close(sound);
  return result;
}

// Samples that do not fill whole frames are refused too: 5 samples in stereo give 2 frames, and 2
// * 2 is not 5.
std::vector<std::byte> EncodeWav(const SoundData& sound) {
  std::string error;
  const uint64_t frames = sound.channels ? sound.samples.size() / sound.channels : 0;
  if (!WithinLimits(sound.channels, sound.frequency, frames, error) ||
      frames * sound.channels != sound.samples.size()) {
    return {};
  }
  // Cannot overflow: the limits allow at most 57,600,000 samples, or 115,200,000 bytes.
  const auto dataBytes = uint32_t(sound.samples.size() * 2);
  std::vector<std::byte> out;
  out.reserve(44 + dataBytes);
  auto tag = [&](const char* text) {
    for (int i = 0; i < 4; ++i)
      out.push_back(std::byte(text[i]));
  };
  tag("RIFF");
  PutLe(out, 36 + dataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // integer PCM
  PutLe(out, sound.channels, 2);
  PutLe(out, sound.frequency, 4);
  PutLe(out, sound.frequency * sound.channels * 2, 4);
  PutLe(out, sound.channels * 2u, 2);
  PutLe(out, 16, 2);
  tag("data");
  PutLe(out, dataBytes, 4);
  for (int16_t sample : sound.samples)
    PutLe(out, uint16_t(sample), 2);
  return out;
}

void AudioClip::SetHooks(Hooks hooks) {
  std::lock_guard lock(gHooksMutex);
  gHooks = std::move(hooks);
}

AudioClip::AudioClip(std::string name, SoundData sound)
    : Asset(ClipNameOf(name), AssetKind::Audio), _sound(std::move(sound)) {}

AudioClip::~AudioClip() { ReleaseBackend(); }

// The folder goes first, so a dot in a folder name is not taken for the extension. Only the last
// extension is cut ("a.b.ogg" gives "a.b"), and a leading dot is kept (".wav" stays).
std::string AudioClip::ClipNameOf(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  const size_t dot = path.rfind('.');
  if (dot != std::string_view::npos && dot > 0) path = path.substr(0, dot);
  return std::string(path);
}

float AudioClip::GetLength() const {
  if (_sound.frequency == 0) return 0.0f;
  return float(double(GetSamples()) / double(_sound.frequency));
}

int AudioClip::GetSamples() const {
  return _sound.channels ? int(_sound.samples.size() / _sound.channels) : 0;
}

void AudioClip::OnDestroy() {
  ReleaseBackend();
  Asset::OnDestroy();
}

// Called from both `OnDestroy` and the destructor; zeroing the handle makes the second call do
// nothing. The handle is still set while the hook runs, so the hook can read it.
void AudioClip::ReleaseBackend() {
  if (_backend == 0) return;
  if (auto hooks = CurrentHooks(); hooks.release) hooks.release(*this);
  _backend = 0;
}

}  // namespace velk
