// Writes short MP4 videos (MPEG-4 pictures, AAC sound) from pictures made in code: how tools and
// tests make the videos they need without shipping any.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace velk {

struct VideoWriterSettings {
  int width = 320;
  int height = 180;
  int frameRate = 30;
  int frameCount = 60;
  /// Sound track: rate and a function that fills one second-share of mono samples; none when
  /// null.
  int audioFrequency = 44100;
  std::function<void(int64_t firstSample, std::span<float> out)> sound;
};

/// Writes `settings.frameCount` pictures, asking `picture` for each (RGBA rows, top row first,
/// width * height * 4 bytes), into `path`. False with `error` set on failure.
bool WriteVideo(const std::string& path, const VideoWriterSettings& settings,
                const std::function<void(int frame, std::vector<uint8_t>& rgba)>& picture,
                std::string& error);

}  // namespace velk
