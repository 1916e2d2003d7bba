// Resources that ship inside the program, by path: what loaders ask for before they look in any
// bundle. Other layers register theirs (the drawing layer its default shader sources); the content
// layer itself provides the white texture. Paths ignore case and extension. Thread-safe.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/object.h"
#include "engine/content/asset.h"

namespace velk {

/// A 4x4 opaque white texture.
inline constexpr std::string_view kWhiteTexturePath = "builtin/textures/white";
/// The shader that materials without one use, and the one of UI graphics.
inline constexpr std::string_view kDefaultShaderName = "velk/unlit";
inline constexpr std::string_view kDefaultUiShaderName = "velk/ui";
/// The font that text uses when it names none (DejaVu Sans, found through the system's fonts).
inline constexpr std::string_view kDefaultFontName = "DejaVuSans";

/// The kind of asset a source file holds, by its extension: pictures, shaders, templates, scenes,
/// data assets and texts; anything else is bytes.
AssetKind AssetKindOfFile(std::string_view fileName);

class BuiltinResources {
 public:
  using Factory = std::function<Ref<Asset>()>;

  /// Registers or replaces a resource; `factory` runs on the first load and again after the
  /// resource was swept.
  static void Register(std::string_view path, Factory factory);
  /// A text, bytes or shader resource with fixed content.
  static void RegisterText(std::string_view path, AssetKind kind, std::string text);
  static bool Contains(std::string_view path);
  /// The resource, made on first use and the same object while it is kept; null when none.
  static Ref<Asset> Load(std::string_view path);
  template <class T>
  static Ref<T> Load(std::string_view path) {
    return Cast<T>(Load(path));
  }
  /// Registers every file under `folder` by its path below it, read and decoded on first load
  /// with the kind its extension names (`AssetKindOfFile`): the program's own resources shipped
  /// beside it. A file that cannot be read or decoded loads as null, with a logged reason. Returns
  /// how many were registered; a missing folder registers none.
  static size_t RegisterFolder(const std::string& folder);
  /// Registered paths, as registered, in registration order.
  static std::vector<std::string> AllPaths();
  /// Drops the made resources that nobody else holds; returns how many.
  static size_t UnloadUnused();
};

}  // namespace velk
