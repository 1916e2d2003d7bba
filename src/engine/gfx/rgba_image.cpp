/*
 * Converts RGBA8 pictures between memory, PNG files and the device's targets. Pictures lie bottom
 * row first in memory, and both PNG directions flip them with a negative stride, so a saved
 * picture loads back the same way up. Loading reads the whole file before decoding it, and a
 * screenshot reads the default target before writing. Bad sizes, damaged data and files that do
 * not open end in exceptions.
 */
#include "engine/gfx/rgba_image.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "engine/base/error.h"
#include "engine/gfx/device.h"

namespace velk {
namespace {

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

uint32_t RgbaImage::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) {
    throw IndexError(fmt::format("pixel ({}, {}) outside {}x{}", x, y, width, height));
  }
  // Widening y first keeps the product out of int, where a big picture would overflow. In a
  // picture 4 wide, (2, 1) starts at byte (1 * 4 + 2) * 4 = 24.
  const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint8_t RgbaImage::Channel(int x, int y, int channel) const {
  return static_cast<uint8_t>(Pixel(x, y) >> (8 * (3 - channel)));
}

void SavePng(const std::string& path, const RgbaImage& image) {
  // Checked before the file is opened, since opening for writing empties a file that is already
  // there.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
    throw ArgumentError("image size does not match its pixels");
  }
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) throw IoError("cannot write " + path);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  // A negative stride walks the rows from the last one: bottom-first rows come out top first.
  png_int_32 stride = -static_cast<png_int_32>(image.width * 4);
  if (!png_image_write_to_stdio(&png, file.get(), 0, image.pixels.data(), stride, nullptr)) {
    throw IoError(fmt::format("cannot write {}: {}", path, png.message));
  }
}

RgbaImage DecodePng(const uint8_t* data, size_t size) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data, size)) {
    throw IoError(fmt::format("not a PNG: {}", png.message));
  }
  // The header's size is checked before memory is taken for it: 16384 squared at 4 bytes a pixel
  // is 1 GiB.
  if (png.width == 0 || png.height == 0 || png.width > 16384 || png.height > 16384) {
    png_image_free(&png);
    throw IoError(fmt::format("PNG of {}x{} is not allowed", png.width, png.height));
  }
  // Set after the header is read and before the size is asked: libpng converts to this format, and
  // `PNG_IMAGE_SIZE` counts with it.
  png.format = PNG_FORMAT_RGBA;
  RgbaImage image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(PNG_IMAGE_SIZE(png));
  png_int_32 stride = -static_cast<png_int_32>(image.width * 4);
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), stride, nullptr)) {
    std::string reason = png.message;
    png_image_free(&png);
    throw IoError("damaged PNG: " + reason);
  }
  return image;
}

RgbaImage LoadPng(const std::string& path) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) throw IoError("cannot read " + path);
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof(chunk), file.get())) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return DecodePng(bytes.data(), bytes.size());
}

RgbaImage ReadTarget(int x, int y, int width, int height) {
  RgbaImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<size_t>(width) * height * 4);
  GraphicsDevice::Get().ReadPixels({x, y, width, height}, image.pixels.data());
  return image;
}

RgbaImage ReadScreen() {
  auto& device = GraphicsDevice::Get();
  // `ReadTarget` reads whatever target is bound, so the default one is bound first; it stays bound
  // afterwards.
  device.SetRenderTarget(0);
  return ReadTarget(0, 0, device.Width(), device.Height());
}

void CaptureScreenshot(const std::string& path) { SavePng(path, ReadScreen()); }

}  // namespace velk
