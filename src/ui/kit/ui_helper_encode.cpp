// UIHelper: textures encoded as pictures. Apart from the other helpers because the content layer's
// picture type shares its name with the UI's image control.
#include <algorithm>

#include "engine/content/texture_asset.h"
#include "engine/gfx/texture.h"
#include "ui/kit/ui_helper.h"

namespace Velk::UI {
namespace {

velk::Image PixelsOf(const velk::Texture2D& texture) {
  velk::Image image;
  image.width = static_cast<uint32_t>(texture.Width());
  image.height = static_cast<uint32_t>(texture.Height());
  const std::vector<velk::Color32> pixels = texture.GetPixels32();
  image.rgba.resize(pixels.size() * 4);
  // Texture rows run bottom first, encoded pictures top first.
  const size_t row = image.width;
  for (size_t y = 0; y < image.height; ++y) {
    const velk::Color32* source = pixels.data() + (image.height - 1 - y) * row;
    uint8_t* target = image.rgba.data() + y * row * 4;
    for (size_t x = 0; x < row; ++x) {
      target[x * 4 + 0] = source[x].r;
      target[x * 4 + 1] = source[x].g;
      target[x * 4 + 2] = source[x].b;
      target[x * 4 + 3] = source[x].a;
    }
  }
  return image;
}

std::string Bytes(const std::vector<std::byte>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

std::string UIHelper::EncodeToPNG(velk::Texture2D* texture) {
  if (velk::IsNull(texture)) return {};
  return Bytes(velk::EncodePng(PixelsOf(*texture)));
}

std::string UIHelper::EncodeToJPG(velk::Texture2D* texture, int32_t quality) {
  if (velk::IsNull(texture)) return {};
  return Bytes(velk::EncodeJpeg(PixelsOf(*texture), std::clamp(quality, 1, 100)));
}

}  // namespace Velk::UI
