// What the files of this folder share of the output: voices (OpenAL sources), clip buffers and the
// registries of live sources and mixers that the frame walks. Used only inside this folder.
#pragma once

#include <cstdint>

namespace velk {

class AudioClip;
class AudioMixer;
class AudioSource;

namespace audio_detail {

/// A free voice from the device, or 0 when the device is closed or every voice is in use.
uint32_t AcquireVoice();
/// Stops the voice, detaches its buffer and gives it back.
void ReleaseVoice(uint32_t voice);
/// The device's copy of the clip's samples, made on first use; 0 when the device is closed.
uint32_t BufferOf(AudioClip& clip);
/// Puts the buffer (0: none) on the voice.
void AttachBuffer(uint32_t voice, uint32_t buffer);

void RegisterSource(AudioSource* source);
void UnregisterSource(AudioSource* source);
void RegisterMixer(AudioMixer* mixer);
void UnregisterMixer(AudioMixer* mixer);

}  // namespace audio_detail
}  // namespace velk
