// Where the renderer meets the content layer: textures loaded as content become textures that
// materials sample, and the engine's shaders are offered to content loaders as built-in sources.
#pragma once

#include "engine/gfx/texture.h"
#include "engine/reflect/macros.h"

namespace velk {

class Shader;
class ShaderAsset;
class TextureAsset;

/// A texture whose pixels live in a content texture asset; its GPU copy is made on first use (on
/// the main thread) and freed with the asset.
class VELK_REFLECT AssetTexture : public Texture {
 public:
  explicit AssetTexture(TextureAsset* asset);
  /// The one texture of an asset (made on first call), or null for a null or destroyed asset.
  static Texture* For(TextureAsset* asset);

  VELK_NATIVE GpuHandle GpuTexture() override;

 private:
  Weak<TextureAsset> _asset;
};

/// The shader of a content shader asset: the library's shader of the name that the source
/// declares when the library knows one, else the source read and registered under that name. Null
/// for a null asset, or a source that cannot be read (logged).
Shader* AssetShader(ShaderAsset* asset);

/// What a loaded object stands for: a texture or shader as it is, the one of a content texture or
/// shader asset; null for anything else. Content loads hand over the assets themselves.
Texture* TextureOf(Object* loaded);
Shader* ShaderOf(Object* loaded);

/// Installs the renderer's hooks in the content layer (texture release, built-in shader sources).
/// The graphics device does it when it is made; calling it again changes nothing.
void InstallContentHooks();

}  // namespace velk
