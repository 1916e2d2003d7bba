// RGBA8 pictures in memory, their PNG form, and screenshots of the device's targets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velk {

/// Pixels in RGBA8, rows from the bottom (the screen's origin is bottom left).
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  /// The pixel at (x, y), counted from the bottom left; throws `IndexError` outside.
  uint32_t Pixel(int x, int y) const;
  /// One channel (0 red .. 3 alpha) of the pixel at (x, y).
  uint8_t Channel(int x, int y, int channel) const;
};

/// Writes an image as PNG (rows top first, as PNG wants). Throws `IoError`.
void SavePng(const std::string& path, const RgbaImage& image);
/// Reads a PNG as RGBA8. Throws `IoError` for a missing or damaged file.
RgbaImage LoadPng(const std::string& path);
/// Decodes PNG bytes as RGBA8. Throws `IoError` when they are not a PNG.
RgbaImage DecodePng(const uint8_t* data, size_t size);

/// Reads the device's current target (a rectangle of it, or all of the default target).
RgbaImage ReadTarget(int x, int y, int width, int height);
RgbaImage ReadScreen();
/// Writes the screen to a PNG file (the drive tool's and the tests' screenshots).
void CaptureScreenshot(const std::string& path);

}  // namespace velk
