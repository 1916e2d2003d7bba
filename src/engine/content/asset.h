// Loaded content: the base of every asset and the plain kinds (text and bytes, shader source). An
// asset is owned by whoever holds a `Ref` to it, and by the bundle that loaded it until the bundle
// is unloaded or its unused assets are swept; destroying an asset turns every reference null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace velk {

class Bundle;

/// What an entry of a bundle holds. The numbers are stored in bundle files: never renumber.
enum class VELK_REFLECT AssetKind : uint8_t {
  Bytes = 0,    ///< named bytes that nothing interprets
  Text = 1,     ///< UTF-8 text (configuration tables, scripts, documents)
  Texture = 2,  ///< a PNG or JPEG picture, decoded to pixels
  Shader = 3,   ///< shader source text
  Prefab = 4,   ///< an object template
  Scene = 5,    ///< a scene description
  Data = 6,     ///< a configuration or data asset: one reflected object
  Audio = 7,    ///< a WAV, FLAC or Ogg Vorbis sound, decoded to samples
  Video = 8,    ///< a video file, kept encoded
  Model = 9,    ///< a glTF model, read by the importer that the animation layer installs
  Font = 10,    ///< an OpenType or TrueType font file, kept as its bytes
};
inline constexpr int kAssetKindCount = 11;

/// "bytes", "text", ... or "?" for a number that is no kind.
std::string_view AssetKindName(AssetKind kind);
bool IsValidAssetKind(uint8_t value);

class Asset;

/// Makes an asset of a model entry's bytes; null with `error` set when they are no model.
using ModelDecoder = Ref<Asset> (*)(std::string name, std::span<const std::byte> bytes,
                                    std::string& error);
/// The layer that reads models installs its decoder here; until then model entries fail to load.
void SetModelDecoder(ModelDecoder decoder);
ModelDecoder GetModelDecoder();

class VELK_REFLECT Asset : public Object {
 public:
  Asset(std::string name, AssetKind kind) : _name(std::move(name)), _kind(kind) {}

  /// The name of the entry it was loaded from (or its built-in path), as written.
  VELK_PROPERTY const std::string& GetName() const { return _name; }
  VELK_PROPERTY AssetKind GetKind() const { return _kind; }
  /// Memory held by the asset, for diagnostics.
  virtual size_t ByteSize() const { return 0; }
  /// The bundle it was loaded from while that bundle lives; null for built-in and made assets.
  /// Its own entries answer the asset references that it reads.
  VELK_NATIVE Bundle* GetBundle() const;
  VELK_NATIVE void SetBundle(Bundle* bundle);

 private:
  std::string _name;
  AssetKind _kind;
  Weak<Bundle> _bundle;
};

/// Text or bytes, kept as loaded.
class VELK_REFLECT TextAsset : public Asset {
 public:
  TextAsset(std::string name, AssetKind kind, std::string bytes)
      : Asset(std::move(name), kind), _bytes(std::move(bytes)) {}

  /// The text; scripts also read bytes as a string.
  VELK_PROPERTY const std::string& GetText() const { return _bytes; }
  VELK_NATIVE std::span<const std::byte> Bytes() const {
    return {reinterpret_cast<const std::byte*>(_bytes.data()), _bytes.size()};
  }
  size_t ByteSize() const override { return _bytes.size(); }

 private:
  std::string _bytes;
};

/// The source of a shader program; compiling it is the drawing layer's.
class VELK_REFLECT ShaderAsset : public Asset {
 public:
  ShaderAsset(std::string name, std::string source)
      : Asset(std::move(name), AssetKind::Shader), _source(std::move(source)) {}

  VELK_PROPERTY const std::string& GetSource() const { return _source; }
  size_t ByteSize() const override { return _source.size(); }

 private:
  std::string _source;
};

}  // namespace velk
