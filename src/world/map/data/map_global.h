// The big world's logic tile bitmap: one bit per logic tile, set where the tile is blocked. The map
// configuration makes and loads one when a big world is entered and releases it when the world is
// left; the authoring tools use the same class to read, edit and clear a bitmap file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

class VELK_REFLECT MapGlobal : public velk::Object {
 public:
  /// Reads the season prefix from the map configuration, so it is made once the season is known.
  MapGlobal();
  ~MapGlobal() override;

  /// Bitmap size in bytes for the current world: a bit per tile, rounded down.
  int32_t BuffLength() const;
  /// The bitmap, shared (empty until loaded).
  VELK_NATIVE const std::vector<uint8_t>& BlockBytes() const { return _GlobalBlocks; }
  /// Loads the world's bitmap asset at once; a missing asset or one that is not raw bytes leaves
  /// the bitmap empty.
  void Load();
  /// Authoring: the same as `LoadMapGlobalConfig`.
  void Load(const std::string& path);
  /// Authoring: reads the bitmap from the data folder followed by `path` (a short file reads as
  /// all blocked past its end), or creates the file with a clear bitmap.
  void LoadMapGlobalConfig(const std::string& path);
  /// Releases the asset reference; the bitmap stays.
  void Release();

  /// Negative ids and ids past the last tile are blocked; without a bitmap nothing is.
  bool IsBlock(int32_t tileId) const;
  void SetBlock(int32_t tileId, bool isBlock);
  void ClearAllBlock();

  /// The authoring file path, relative to the application's data folder.
  std::string GlobalConfigPath;

 private:
  velk::Ref<Velk::Res::AssetReference> _assetReference;
  std::vector<uint8_t> _GlobalBlocks;
};
