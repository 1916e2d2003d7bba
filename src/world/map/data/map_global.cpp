/*
 * Keeps one bit per logic tile in a byte buffer and answers whether a tile is blocked. The buffer
 * is filled from the packaged asset or from an authoring file, or is cleared to the current
 * world's size. Queries and edits find a tile's bit the same way: byte tileId / 8, bit tileId % 8,
 * lowest bit first.
 */
#include "world/map/data/map_global.h"

#include <fmt/format.h>

#include <cmath>
#include <fstream>

#include "assets/system/asset_reference.h"
#include "core/logging/logger.h"
#include "engine/base/log.h"
#include "engine/content/asset.h"
#include "engine/io/file_io.h"
#include "engine/io/stores.h"
#include "world/map/config/map_asset_load.h"
#include "world/map/config/map_config_manager.h"

MapGlobal::MapGlobal()
    : GlobalConfigPath("/Works/Resources/Asset/" +
                       MapConfigManager::Instance()->GetSeasonFilePrefix() + "MapGlobal.bytes") {}

MapGlobal::~MapGlobal() = default;

// A 10 by 10 world gives 100 * 0.125 = 12.5, so 12 bytes; a zero or negative product gives 0.
int32_t MapGlobal::BuffLength() const {
  const velk::Vector2 size = MapConfigManager::Instance()->GetWorldSize();
  const float bytes = std::floor(size.x * size.y * 0.125f);
  return bytes > 0.0f ? static_cast<int32_t>(bytes) : 0;
}

void MapGlobal::Load() {
  MapConfigManager* config = MapConfigManager::Instance();
  velk::Object* loaded = nullptr;
  _assetReference = world_map::LoadSync(
      std::string(MapConfigManager::kAssetFolder) + config->GetSeasonFilePrefix() + "MapGlobal",
      loaded);
  auto* asset = velk::Cast<velk::TextAsset>(loaded);
  // Returns before the buffer is touched, so an earlier bitmap would stay in place.
  if (!asset || asset->GetKind() != velk::AssetKind::Bytes) return;
  const auto bytes = asset->Bytes();
  // The bytes are copied, which is why the bitmap outlives Release.
  _GlobalBlocks.assign(reinterpret_cast<const uint8_t*>(bytes.data()),
                       reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size());
}

void MapGlobal::Load(const std::string& path) { LoadMapGlobalConfig(path); }

void MapGlobal::LoadMapGlobalConfig(const std::string& path) {
  auto file = velk::ResolveInside(velk::Stores::PackagedFolder(), path);
  if (!file) {
    Logger::LogError("MapGlobal.LoadMapGlobalConfig: the path leaves the data folder: " + path);
    return;
  }
  const int32_t length = BuffLength();
  // Sized and zeroed before the file is opened, so that the same buffer serves as the clear bitmap
  // written out when the file cannot be opened.
  _GlobalBlocks.assign(static_cast<size_t>(length), 0);
  std::ifstream in(*file, std::ios::binary);
  if (in) {
    for (int32_t i = 0; i < length; ++i) {
      // Once the end is reached, each further get returns EOF too, so the rest of the buffer fills
      // with 0xFF.
      const int read = in.get();
      // A short file blocks every tile past its end.
      _GlobalBlocks[static_cast<size_t>(i)] = read == EOF ? 0xFF : static_cast<uint8_t>(read);
    }
    return;
  }
  std::ofstream out(*file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(_GlobalBlocks.data()),
            static_cast<std::streamsize>(_GlobalBlocks.size()));
}

void MapGlobal::Release() {
  if (_assetReference) _assetReference->Release();
  _assetReference.Reset();
}

// The range checks come before the empty-buffer check, so ids outside the world are blocked even
// when no bitmap is loaded.
bool MapGlobal::IsBlock(int32_t tileId) const {
  if (tileId < 0) return true;
  if (tileId > MapConfigManager::Instance()->GetMaxTileId()) return true;
  if (_GlobalBlocks.empty()) return false;
  const size_t byte = static_cast<size_t>(tileId / 8);
  if (byte >= _GlobalBlocks.size()) {
    Logger::LogError(fmt::format("MapGlobal.IsBlock failed tileId:{} has no bit in {} bytes",
                                 tileId, _GlobalBlocks.size()));
    return false;
  }
  // Tile 19 is bit 3 of byte 2.
  return (_GlobalBlocks[byte] >> (tileId % 8)) & 1;
}

void MapGlobal::SetBlock(int32_t tileId, bool isBlock) {
  if (tileId < 0) {
    velk::LogError("SetBlock failed");
    return;
  }
  if (_GlobalBlocks.empty()) {
    Logger::LogError("MapGlobal.SetBlock failed block buffer is empty");
    return;
  }
  const size_t byte = static_cast<size_t>(tileId / 8);
  if (byte >= _GlobalBlocks.size()) {
    Logger::LogError(fmt::format("MapGlobal.SetBlock failed logicId:{} < block.length:{}", tileId,
                                 _GlobalBlocks.size()));
    return;
  }
  // For tile 19 the mask is 1 << 3 = 8; or-ing sets that bit, and and-ing with the inverse clears
  // it, leaving the other seven tiles of the byte alone.
  const uint8_t bit = static_cast<uint8_t>(1u << (tileId % 8));
  if (isBlock) {
    _GlobalBlocks[byte] |= bit;
  } else {
    _GlobalBlocks[byte] &= static_cast<uint8_t>(~bit);
  }
}

// Also allocates the buffer, so SetBlock can be used afterwards without a load.
void MapGlobal::ClearAllBlock() { _GlobalBlocks.assign(static_cast<size_t>(BuffLength()), 0); }
