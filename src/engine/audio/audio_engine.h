// The sound output: one mixing device for the process, either the default sound device or a
// loopback device that renders only when asked. Sources, listener and mixers (the other files of
// this folder) play through it. Every frame `Update` moves snapshots, gains and positions, frees
// finished one-shots and, on the loopback device, renders the frame's time, so that playback
// advances the same with or without a sound card. Main thread only.
#pragma once

#include <cstdint>
#include <span>

#include "engine/reflect/macros.h"

namespace velk {

enum class VELK_REFLECT AudioOutput : uint8_t {
  /// The default sound device; the loopback device when none opens.
  Device = 0,
  /// Only the loopback device (tests, headless runs).
  Loopback = 1,
};

class VELK_REFLECT AudioEngine {
 public:
  /// The loopback device's rate, stereo 32-bit float.
  static constexpr int kLoopbackFrequency = 48000;

  /// Opens the output (closing an open one first) and hangs `Update` on the frame. False when
  /// no device opened at all: sound is then silent and sources report that they do not play.
  static bool Open(AudioOutput output = AudioOutput::Device);
  /// Stops every source and closes the device.
  static void Close();
  static bool IsOpen();
  /// True when the output is the loopback device.
  static bool IsLoopback();
  /// Samples per second of the output; 0 when closed.
  static int Frequency();

  /// On the loopback device: whether each frame renders (and drops) its own time's samples, true
  /// by default. Callers that read the mix turn it off and call `Render`.
  static void SetRenderEachFrame(bool on);
  /// Renders out.size() / 2 stereo frames from the loopback device; silence when it is not open.
  VELK_NATIVE static void Render(std::span<float> out);

  /// The per-frame work; the frame hook calls it with the frame's unscaled time.
  VELK_NATIVE static void Update(float deltaTime);
  /// The loudest sample (absolute value) that the loopback device rendered in the last frame; 0
  /// on a sound card or when frames do not render on their own. Headless runs check the mix by it.
  static float LastFramePeak();
  /// Sources currently playing (main clips and one-shots), for diagnostics.
  static int PlayingVoiceCount();
};

}  // namespace velk
