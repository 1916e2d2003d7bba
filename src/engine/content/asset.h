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

namespace velk {

class Bundle;

/// What an entry of a bundle holds. The numbers are stored in bundle files: never renumber.
enum class AssetKind : uint8_t {
  Bytes = 0,    ///< named bytes that nothing interprets
  Text = 1,     ///< UTF-8 text (configuration tables, scripts, documents)
  Texture = 2,  ///< a PNG or JPEG picture, decoded to pixels
  Shader = 3,   ///< shader source text
  Prefab = 4,   ///< an object template
  Scene = 5,    ///< a scene description
  Data = 6,     ///< a configuration or data asset: one reflected object
};
inline constexpr int kAssetKindCount = 7;

/// "bytes", "text", ... or "?" for a number that is no kind.
std::string_view AssetKindName(AssetKind kind);
bool IsValidAssetKind(uint8_t value);

class Asset : public Object {
 public:
  Asset(std::string name, AssetKind kind) : _name(std::move(name)), _kind(kind) {}

  /// The name of the entry it was loaded from (or its built-in path), as written.
  const std::string& Name() const { return _name; }
  AssetKind Kind() const { return _kind; }
  /// Memory held by the asset, for diagnostics.
  virtual size_t ByteSize() const { return 0; }

 private:
  std::string _name;
  AssetKind _kind;
};

/// Text or bytes, kept as loaded.
class TextAsset : public Asset {
 public:
  TextAsset(std::string name, AssetKind kind, std::string bytes)
      : Asset(std::move(name), kind), _bytes(std::move(bytes)) {}

  std::string_view Text() const { return _bytes; }
  std::span<const std::byte> Bytes() const {
    return {reinterpret_cast<const std::byte*>(_bytes.data()), _bytes.size()};
  }
  size_t ByteSize() const override { return _bytes.size(); }

 private:
  std::string _bytes;
};

/// The source of a shader program; compiling it is the drawing layer's.
class ShaderAsset : public Asset {
 public:
  ShaderAsset(std::string name, std::string source)
      : Asset(std::move(name), AssetKind::Shader), _source(std::move(source)) {}

  std::string_view Source() const { return _source; }
  size_t ByteSize() const override { return _source.size(); }

 private:
  std::string _source;
};

}  // namespace velk
