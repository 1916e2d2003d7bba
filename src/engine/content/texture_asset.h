// A picture decoded to 8-bit RGBA pixels, rows from the top. The pixels stay readable on the CPU;
// the drawing layer installs hooks that make and free its GPU copy.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/content/asset.h"

namespace velk {

/// Pixels without identity: what the decoders produce and what textures are made from.
struct Image {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;  ///< width * height * 4 bytes
};

/// The largest side and pixel count a decoder accepts (64 MB of pixels); bigger pictures are
/// refused before any pixel memory is taken.
inline constexpr uint32_t kMaxImageSide = 8192;
inline constexpr uint64_t kMaxImagePixels = uint64_t(1) << 24;

/// Decodes a PNG or JPEG picture (told apart by its signature). On failure returns nothing and sets
/// `error` to the reason.
std::optional<Image> DecodeImage(std::span<const std::byte> bytes, std::string& error);
/// Encodes pixels as PNG, or as JPEG at `quality` 1..100 (alpha is dropped). Empty for an image
/// without pixels or whose buffer does not match its size.
std::vector<std::byte> EncodePng(const Image& image);
std::vector<std::byte> EncodeJpeg(const Image& image, int quality = 90);

class VELK_REFLECT TextureAsset : public Asset {
 public:
  /// Installed by the drawing layer: `upload` runs when a texture is made, `release` when it is
  /// destroyed (with its GPU handle still set).
  struct Hooks {
    std::function<void(TextureAsset&)> upload;
    std::function<void(TextureAsset&)> release;
  };
  VELK_NATIVE static void SetHooks(Hooks hooks);

  /// Makes a texture and hands it to the upload hook.
  VELK_NATIVE static Ref<TextureAsset> Create(std::string name, Image image);

  VELK_NATIVE TextureAsset(std::string name, Image image);
  ~TextureAsset() override;

  VELK_PROPERTY uint32_t GetWidth() const { return _image.width; }
  VELK_PROPERTY uint32_t GetHeight() const { return _image.height; }
  /// Width * height * 4 bytes of RGBA, top row first.
  VELK_NATIVE std::span<const uint8_t> Pixels() const { return _image.rgba; }
  /// The pixel at (x, y) from the top left, as 0xRRGGBBAA; throws `IndexError` outside.
  uint32_t GetPixel(uint32_t x, uint32_t y) const;

  /// The drawing layer's handle of the GPU copy; 0 when there is none.
  VELK_NATIVE uint64_t GpuHandle() const { return _gpuHandle; }
  VELK_NATIVE void SetGpuHandle(uint64_t handle) { _gpuHandle = handle; }

  size_t ByteSize() const override { return _image.rgba.size(); }

 protected:
  void OnDestroy() override;

 private:
  void ReleaseGpu();

  Image _image;
  uint64_t _gpuHandle = 0;
};

}  // namespace velk
