// The media library behind the video player: a container opened from a file, a URL or bytes in
// memory, its first video stream decoded to RGBA rows (bottom row first) and its first audio
// stream to 16-bit samples at the output's rate. Used only inside this folder; one thread at a
// time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velk::video_detail {

struct VideoInfo {
  int width = 0;
  int height = 0;
  double frameRate = 0.0;
  int64_t frameCount = 0;
  bool hasAudio = false;
  int audioChannels = 0;
  int audioFrequency = 0;
};

class VideoDecoder {
 public:
  enum class Step { Frame, End, Error };

  /// Opens `url` (a path or URL), or the bytes when given, and checks the streams. Null with
  /// `error` set when it cannot be played. `audioFrequency` is the rate the sound is wanted at
  /// (0: no sound).
  static std::unique_ptr<VideoDecoder> Open(const std::string& url,
                                            std::shared_ptr<const std::string> bytes,
                                            int audioFrequency, std::string& error);
  ~VideoDecoder();

  const VideoInfo& Info() const { return _info; }
  /// Decodes up to the next picture. With `convert`, `rgba` receives it (width * height * 4
  /// bytes); skipped pictures are decoded without it. Sound met on the way is appended to
  /// `audio`.
  Step Next(bool convert, std::vector<uint8_t>& rgba, std::vector<int16_t>& audio,
            std::string& error);
  /// The index of the picture that `Next` returned last.
  int64_t FrameIndex() const { return _frameIndex; }
  /// Back to the first picture; false with `error` set when the container cannot seek.
  bool Rewind(std::string& error);

 private:
  struct State;
  explicit VideoDecoder(std::unique_ptr<State> state);
  std::unique_ptr<State> _state;
  VideoInfo _info;
  int64_t _frameIndex = -1;
};

}  // namespace velk::video_detail
