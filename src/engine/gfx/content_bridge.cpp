/*
 * Ties content assets to the textures and shaders the renderer uses. `AssetTexture::For` keeps one
 * wrapper per texture asset in a table under a mutex, and `GpuTexture` uploads the pixels when a
 * handle is first needed. The release hook set by `InstallContentHooks` removes the wrapper when
 * its asset goes. Shader assets are resolved through `ShaderLibrary` by the name their source
 * declares.
 */
#include "engine/gfx/content_bridge.h"

#include <mutex>
#include <unordered_map>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/content/asset.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/texture_asset.h"
#include "engine/gfx/embedded_shaders.h"
#include "engine/gfx/shader.h"

namespace velk {
namespace {

// Guards the `Wrappers` table; take it before any lookup or change there.
std::mutex gMutex;

std::unordered_map<const TextureAsset*, Ref<AssetTexture>>& Wrappers() {
  static std::unordered_map<const TextureAsset*, Ref<AssetTexture>> wrappers;
  return wrappers;
}

/// The asset is going: its texture goes with it.
void ForgetAsset(TextureAsset& asset) {
  // Holds the wrapper past its removal from the table, so that `Destroy` runs after the lock is
  // let go.
  Ref<AssetTexture> wrapper;
  {
    std::lock_guard lock(gMutex);
    auto it = Wrappers().find(&asset);
    if (it == Wrappers().end()) return;
    wrapper = it->second;
    Wrappers().erase(it);
  }
  wrapper->Destroy();
  asset.SetGpuHandle(0);
}

// Reads the declared name without parsing the source: "@shader Velk/Lit" gives "Velk/Lit". Empty
// when the directive is missing or nothing follows it on its line.
std::string ShaderNameOf(std::string_view text) {
  size_t at = text.find("@shader");
  if (at == std::string_view::npos) return {};
  size_t begin = text.find_first_not_of(" \t", at + 7);
  size_t end = text.find_first_of("\r\n", begin);
  if (begin == std::string_view::npos) return {};
  std::string name(text.substr(begin, end - begin));
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
    name.pop_back();
  return name;
}

}  // namespace

// The size is taken once, here, and is at least 1 by 1 even for a null or empty asset.
AssetTexture::AssetTexture(TextureAsset* asset)
    : Texture({TextureDimension::Tex2D, TextureFormat::RGBA8,
               asset ? std::max<int>(1, static_cast<int>(asset->GetWidth())) : 1,
               asset ? std::max<int>(1, static_cast<int>(asset->GetHeight())) : 1}),
      _asset(asset) {
  if (asset) SetName(asset->GetName());
}

Texture* AssetTexture::For(TextureAsset* asset) {
  if (IsNull(asset)) return nullptr;
  std::lock_guard lock(gMutex);
  auto& slot = Wrappers()[asset];
  // Without the drawing layer's hooks a destroyed asset leaves its wrapper behind, and a new
  // asset may take its address: the wrapper must still watch this very asset.
  if (!slot || slot->_asset.Get() != asset) slot = MakeRef<AssetTexture>(asset);
  return slot.Get();
}

Shader* AssetShader(ShaderAsset* asset) {
  if (IsNull(asset)) return nullptr;
  const std::string name = ShaderNameOf(asset->GetSource());
  if (!name.empty()) {
    if (Shader* known = ShaderLibrary::Find(name)) return known;
  }
  try {
    Ref<Shader> shader = Shader::Parse(asset->GetSource(), asset->GetName());
    ShaderLibrary::Register(shader.Get());
    // Asks the library again because the local reference ends with this function; the returned
    // pointer is the library's own.
    return ShaderLibrary::Find(shader->GetName());
  } catch (const Error& error) {
    LogError("Shader {} cannot be read: {}", asset->GetName(), error.what());
    return nullptr;
  }
}

Texture* TextureOf(Object* loaded) {
  if (auto* texture = Cast<Texture>(loaded)) return texture;
  // An object of another type casts to null, which `For` turns into a null result.
  return AssetTexture::For(Cast<TextureAsset>(loaded));
}

Shader* ShaderOf(Object* loaded) {
  if (auto* shader = Cast<Shader>(loaded)) return shader;
  return AssetShader(Cast<ShaderAsset>(loaded));
}

GpuHandle AssetTexture::GpuTexture() {
  auto* device = GraphicsDevice::Current();
  TextureAsset* asset = _asset.Get();
  if (!device || !asset || !IsAlive()) return 0;
  // Must come before `_gpu` is tested, or a stale handle could be returned as if current.
  DropStale();
  if (_gpu) return _gpu;
  auto pixels = asset->Pixels();
  size_t row = static_cast<size_t>(Width()) * 4;
  // Four bytes a pixel: a 2 by 2 picture needs 16. With fewer, nothing is created and the next
  // call tries again.
  if (pixels.size() < row * Height()) return 0;
  // Content pictures run from the top row; textures from the bottom one.
  std::vector<uint8_t> flipped(row * Height());
  for (int y = 0; y < Height(); ++y) {
    // With a height of 3, row 0 of the copy comes from row 2 of the picture.
    std::memcpy(&flipped[static_cast<size_t>(y) * row],
                &pixels[static_cast<size_t>(Height() - 1 - y) * row], row);
  }
  _gpu = device->CreateTexture(_desc);
  MarkMade();
  device->UploadTexture(_gpu, 0, flipped.data());
  // Gives the asset the same handle; `ForgetAsset` sets it back to 0 once the texture is
  // destroyed.
  asset->SetGpuHandle(_gpu);
  return _gpu;
}

void InstallContentHooks() {
  static std::once_flag once;
  std::call_once(once, [] {
    TextureAsset::Hooks hooks;
    // Content may make textures on its worker thread: the GPU copy waits for the first draw.
    hooks.upload = [](TextureAsset&) {};
    hooks.release = [](TextureAsset& asset) { ForgetAsset(asset); };
    TextureAsset::SetHooks(std::move(hooks));
    for (const EmbeddedShaderFile& builtin : detail::EmbeddedShaderFiles()) {
      std::string_view file = builtin.name;
      // Other embedded files are not offered as shader assets.
      if (!file.ends_with(".shader")) continue;
      std::string name = ShaderNameOf(builtin.text);
      // A name already registered keeps its source.
      if (name.empty() || BuiltinResources::Contains(name)) continue;
      BuiltinResources::RegisterText(name, AssetKind::Shader, builtin.text);
    }
  });
}

}  // namespace velk
