/*
 * Decodes PNG and JPEG bytes into RGBA pixels, encodes pixels back, and ties a texture's lifetime
 * to the upload and release hooks. DecodeImage picks the decoder by the leading bytes, and both
 * decoders check the size before they allocate pixels. Create calls the upload hook; ReleaseGpu,
 * reached from OnDestroy and the destructor, calls the release hook. The hooks are one shared pair
 * behind a mutex.
 */
#include "engine/content/texture_asset.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <jpeglib.h>
#include <png.h>

#include "engine/base/error.h"

namespace velk {
namespace {

std::mutex gHooksMutex;
TextureAsset::Hooks gHooks;

// Returns a copy so that the lock is released before a hook is called. A hook may then call
// SetHooks without deadlock, and a replacement does not destroy a function that is still running.
TextureAsset::Hooks CurrentHooks() {
  std::lock_guard lock(gHooksMutex);
  return gHooks;
}

bool IsPng(std::span<const std::byte> bytes) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

bool IsJpeg(std::span<const std::byte> bytes) {
  return bytes.size() >= 3 && uint8_t(bytes[0]) == 0xff && uint8_t(bytes[1]) == 0xd8 &&
         uint8_t(bytes[2]) == 0xff;
}

// The sides are checked before the product, so with both at most 8192 the multiplication cannot
// overflow. 4096x4096 gives exactly 16777216 pixels and passes; 8192x4096 keeps to the side limit
// but has twice the allowed pixels and is refused.
bool SizeAllowed(uint64_t width, uint64_t height, std::string& error) {
  if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide ||
      width * height > kMaxImagePixels) {
    error = fmt::format("picture size {}x{} is outside what textures allow", width, height);
    return false;
  }
  return true;
}

std::optional<Image> DecodePng(std::span<const std::byte> bytes, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    error = fmt::format("damaged PNG: {}", png.message);
    return std::nullopt;
  }
  if (!SizeAllowed(png.width, png.height, error)) {
    png_image_free(&png);
    return std::nullopt;
  }
  png.format = PNG_FORMAT_RGBA;
  Image image;
  image.width = png.width;
  image.height = png.height;
  image.rgba.resize(size_t(png.width) * png.height * 4);
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
    error = fmt::format("damaged PNG: {}", png.message);
    png_image_free(&png);
    return std::nullopt;
  }
  png_image_free(&png);
  return image;
}

// The JPEG library reports fatal errors through a callback that must not return; it jumps back
// to the decoder. Only trivially destructible locals live in the frame that sets the jump.
struct JpegError {
  // Must stay the first member: OnJpegError casts the manager pointer it gets from the library
  // back to JpegError.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->jump, 1);
}

// Replaces the library's default, which prints to stderr. Warnings about corrupt data are dropped
// too, so a JPEG the library can recover from still decodes.
void OnJpegMessage(j_common_ptr, int) {}

// Fills `image`, or sets `error`.
void DecodeJpegInto(std::span<const std::byte> bytes, Image& image, std::string& error) {
  jpeg_decompress_struct info;
  JpegError jpegError;
  info.err = jpeg_std_error(&jpegError.manager);
  jpegError.manager.error_exit = OnJpegError;
  jpegError.manager.emit_message = OnJpegMessage;
  jpegError.message[0] = 0;
  // setjmp returns 0 at first and 1 after OnJpegError jumps here. It must come before the library
  // calls below, since they can raise errors.
  if (setjmp(jpegError.jump)) {
    jpeg_destroy_decompress(&info);
    error = fmt::format("damaged JPEG: {}", jpegError.message);
    return;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  if (!SizeAllowed(info.image_width, info.image_height, error)) {
    jpeg_destroy_decompress(&info);
    return;
  }
  // A libjpeg-turbo colour space with four bytes per pixel and alpha 255, so rows are decoded
  // straight into the image.
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  image.width = info.output_width;
  image.height = info.output_height;
  image.rgba.resize(size_t(image.width) * image.height * 4);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image.rgba.data() + size_t(info.output_scanline) * image.width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
}

// Judges success by `error` alone, so the string must be empty on entry; DecodeImage clears it.
// The image lives here, outside the frame with the jump, because longjmp does not unwind
// destructors.
std::optional<Image> DecodeJpeg(std::span<const std::byte> bytes, std::string& error) {
  Image image;
  DecodeJpegInto(bytes, image, error);
  if (!error.empty()) return std::nullopt;
  return image;
}

// Keeps the encoders from reading past the buffer: a 2x3 image needs exactly 2 * 3 * 4 = 24 bytes.
bool HasPixels(const Image& image) {
  return image.width > 0 && image.height > 0 &&
         image.rgba.size() == size_t(image.width) * image.height * 4;
}

// As for decoding, only trivially destructible locals live in the frame that sets the jump.
bool EncodeJpegInto(const Image& image, int quality, unsigned char*& out, unsigned long& outSize,
                    std::vector<uint8_t>& row) {
  jpeg_compress_struct info;
  JpegError jpegError;
  info.err = jpeg_std_error(&jpegError.manager);
  jpegError.manager.error_exit = OnJpegError;
  jpegError.manager.emit_message = OnJpegMessage;
  jpegError.message[0] = 0;
  if (setjmp(jpegError.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &out, &outSize);
  info.image_width = image.width;
  info.image_height = image.height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const uint8_t* source = &image.rgba[size_t(info.next_scanline) * image.width * 4];
    for (uint32_t x = 0; x < image.width; ++x) {
      // Copies R, G and B and skips alpha: pixel 2 goes from byte 8 of the source row to byte 6 of
      // the output row.
      std::memcpy(&row[size_t(x) * 3], source + size_t(x) * 4, 3);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

std::vector<std::byte> EncodePng(const Image& image) {
  if (!HasPixels(image)) return {};
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // Only counts the bytes, so that the buffer can be sized for the writing call.
  if (!png_image_write_get_memory_size(png, size, 0, image.rgba.data(), 0, nullptr)) return {};
  std::vector<std::byte> out(size);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.rgba.data(), 0, nullptr)) {
    return {};
  }
  out.resize(size);
  return out;
}

std::vector<std::byte> EncodeJpeg(const Image& image, int quality) {
  if (!HasPixels(image)) return {};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<uint8_t> row(size_t(image.width) * 3);
  std::vector<std::byte> out;
  if (EncodeJpegInto(image, quality, buffer, size, row)) {
    auto* bytes = reinterpret_cast<const std::byte*>(buffer);
    out.assign(bytes, bytes + size);
  }
  // jpeg_mem_dest allocates the buffer with malloc, so it takes free, once its bytes are copied.
  std::free(buffer);
  return out;
}

std::optional<Image> DecodeImage(std::span<const std::byte> bytes, std::string& error) {
  error.clear();
  if (IsPng(bytes)) return DecodePng(bytes, error);
  if (IsJpeg(bytes)) return DecodeJpeg(bytes, error);
  error = "neither a PNG nor a JPEG picture";
  return std::nullopt;
}

// Textures that already exist are not handed to the new upload hook, but their release goes to the
// new release hook.
void TextureAsset::SetHooks(Hooks hooks) {
  std::lock_guard lock(gHooksMutex);
  gHooks = std::move(hooks);
}

Ref<TextureAsset> TextureAsset::Create(std::string name, Image image) {
  Ref<TextureAsset> texture = MakeRef<TextureAsset>(std::move(name), std::move(image));
  if (auto hooks = CurrentHooks(); hooks.upload) hooks.upload(*texture);
  return texture;
}

TextureAsset::TextureAsset(std::string name, Image image)
    : Asset(std::move(name), AssetKind::Texture), _image(std::move(image)) {}

TextureAsset::~TextureAsset() { ReleaseGpu(); }

void TextureAsset::OnDestroy() {
  ReleaseGpu();
  Asset::OnDestroy();
}

void TextureAsset::ReleaseGpu() {
  // Also without a GPU copy: the drawing layer may keep a texture of this asset that was never
  // drawn, and it lets go of it only here.
  if (auto hooks = CurrentHooks(); hooks.release) hooks.release(*this);
  // Cleared after the hook, which needs the handle. OnDestroy and the destructor both come here,
  // so the hook can run twice for one texture, the second time with handle 0 unless it was set
  // again.
  _gpuHandle = 0;
}

uint32_t TextureAsset::GetPixel(uint32_t x, uint32_t y) const {
  CheckIndex(x, _image.width, "x");
  CheckIndex(y, _image.height, "y");
  // With width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36; the hex bytes 11 22 33 44
  // there become 0x11223344.
  const uint8_t* p = &_image.rgba[(size_t(y) * _image.width + x) * 4];
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace velk
