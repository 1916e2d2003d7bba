/*
 * Tries the object as a texture first, then as a content asset; a null pointer fails both casts
 * and yields null.
 */
#include "ui/kit/texture_of.h"

#include "engine/content/texture_asset.h"
#include "engine/gfx/content_bridge.h"
#include "engine/gfx/texture.h"

namespace Velk::UI {

velk::Texture* TextureOf(velk::Object* loaded) {
  if (auto* texture = dynamic_cast<velk::Texture*>(loaded)) return texture;
  if (auto* asset = dynamic_cast<velk::TextureAsset*>(loaded))
    return velk::AssetTexture::For(asset);
  return nullptr;
}

}  // namespace Velk::UI
