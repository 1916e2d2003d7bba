#include "sample_map_generator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "common/lod/map_lod.h"
#include "engine/base/error.h"
#include "engine/content/data_asset.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "world/map/area/map_area_data.h"
#include "world/map/data/map_actor.h"
#include "world/map/data/map_data.h"
#include "world/map/data/map_quad_tree_index_config.h"
#include "world/map/trees/map_actor_block.h"
#include "world/map/trees/map_quad_tree.h"
#include "world/map/vt/map_vt_config.h"
#include "world/map/vt/vt_table.h"

namespace fs = std::filesystem;

namespace {

using G = SampleMapGeometry;

// The ground repeats every two blocks in both directions, as the four base decoration layouts
// that the blocks share do; the noise lattice divides that period.
constexpr float kPeriod = 2.0f * SampleMapGeometry::kBlockSize;
constexpr int32_t kCoarseCells = 4;
constexpr int32_t kFineCells = 10;
// Detail levels of the decoration trees: all levels list the block's bodies.
constexpr int32_t kTreeLevels = 5;

/// The decoration kinds of the catalogue: kind name, model, animated, blocks with others.
struct KindSpec {
  const char* name;
  const char* prefab;
  bool animated;
  bool blockActor;
  float preloadWeight;
};
constexpr KindSpec kKinds[] = {
    {"Pine", "map/pine", false, true, 1.0f},   {"Fir", "map/fir", false, true, 1.0f},
    {"Birch", "map/birch", false, true, 0.5f}, {"Rock", "map/rock", false, true, 0.5f},
    {"Bush", "map/bush", false, false, 0.5f},  {"Deer", "map/deer", true, false, 0.2f},
};

/// Detail bands by camera height; a band's id is its position.
constexpr float kBandHeights[] = {0.0f, 40.0f, 80.0f, 140.0f, 220.0f, 400.0f};
/// Heights at which decorations change their resource detail.
constexpr float kResHeights[] = {60.0f, 120.0f, 240.0f};
/// Territory areas show from this band up (a camera above 140), where the camera looks over whole
/// blocks; below it their borders would run as pale stripes through the play view.
constexpr int32_t kAreaFirstBand = 3;
constexpr const char* kAreaModel = "models/prefabs/map/area";
/// The first detail band of each virtual-texture level.
constexpr int32_t kVTLevels[] = {3, 4};

std::string Lower(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

void WriteFile(const fs::path& file, const std::string& bytes) {
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw velk::IoError("cannot write " + file.string());
}

/// One asset in a bundle folder of its own, named as the client loads it ("Asset/" + name).
void WriteAsset(const fs::path& outDir, const std::string& name, const std::string& extension,
                const std::string& bytes, std::vector<std::string>& written) {
  WriteFile(outDir / "asset" / Lower(name) / (name + extension), bytes);
  written.push_back("Asset/" + name);
}

void WriteData(const fs::path& outDir, const std::string& name, const velk::Object& value,
               std::vector<std::string>& written) {
  WriteAsset(outDir, name, ".asset", velk::DataAsset::ToJson(value), written);
}

velk::Ref<MapActor> Catalogue() {
  auto actor = velk::MakeRef<MapActor>();
  for (size_t i = 0; i < std::size(kKinds); ++i) {
    const KindSpec& spec = kKinds[i];
    auto kind = velk::MakeRef<MapActorInfo>();
    kind->ATypeName = spec.name;
    kind->PrefabName = spec.prefab;
    kind->Id = static_cast<int32_t>(i);
    kind->IsAnimActor = spec.animated;
    kind->IsBlockActor = spec.blockActor;
    kind->IsNeedPreload = spec.preloadWeight >= 1.0f;
    kind->PreloadWeight = spec.preloadWeight;
    // Trees shrink away as the camera climbs through the middle band and vanish above it.
    auto shrink = velk::MakeRef<LodChangeScale>();
    shrink->LodId = 2;
    shrink->Min = 1.0f;
    shrink->Max = 0.6f;
    auto hide = velk::MakeRef<LodChangeVisible>();
    hide->LodId = 3;
    hide->IsVisible = false;
    kind->LCBehaviour = {shrink, hide};
    for (int32_t point = 0; point < static_cast<int32_t>(std::size(kResHeights)); ++point)
      kind->LodResChangeHPDatas.push_back(
          {point, static_cast<LodResChangeLODLV>(std::min(point, 2))});
    actor->MapActorInfos.push_back(kind);
  }
  // One water model a base layout, and one for the small world: each covers all the water of
  // its ground.
  auto addWater = [&](int32_t id, const std::string& suffix) {
    auto water = velk::MakeRef<MapActorInfo>();
    water->ATypeName = "Water" + suffix;
    water->PrefabName = "map/water" + suffix;
    water->Id = id;
    // Water has one model, whatever the camera's height.
    for (int32_t point = 0; point < static_cast<int32_t>(std::size(kResHeights)); ++point)
      water->LodResChangeHPDatas.push_back({point, LodResChangeLODLV::Defualt});
    actor->MapActorInfos.push_back(water);
  };
  for (int32_t base : {0, 1, G::kBlocksPerRow, G::kBlocksPerRow + 1})
    addWater(SampleMapGenerator::WaterKindOf(base), std::to_string(base));
  addWater(SampleMapGenerator::SmallWorldWaterKind(), "S");
  for (const char* name : {"Camp", "Ruin", "Mine"}) {
    auto empty = velk::MakeRef<MapEmptyActor>();
    empty->Name = name;
    empty->Size = 2;
    actor->MapEmptyActors.push_back(empty);
  }
  return actor;
}

velk::Ref<MapLod> Bands() {
  auto lod = velk::MakeRef<MapLod>();
  for (size_t i = 0; i + 1 < std::size(kBandHeights); ++i) {
    auto band = velk::MakeRef<LodData>();
    band->Id = static_cast<int32_t>(i);
    band->Min = kBandHeights[i];
    band->Max = kBandHeights[i + 1];
    band->ShadowOpVal = i < 2 ? ShadowOp::REALTIME : (i < 3 ? ShadowOp::UPDATE : ShadowOp::CLOSE);
    lod->LodDatas.push_back(band);
  }
  for (size_t i = 0; i < std::size(kResHeights); ++i) {
    auto point = velk::MakeRef<LodResLodData>();
    point->Id = static_cast<int32_t>(i);
    point->HeightPoint = kResHeights[i];
    lod->LodResChangeHeight.push_back(point);
  }
  return lod;
}

/// One territory area over each block of the big world, numbered from 1 by block.
velk::Ref<MapAreaConfig> Areas() {
  auto config = velk::MakeRef<MapAreaConfig>();
  const int32_t lastBand = static_cast<int32_t>(std::size(kBandHeights)) - 2;
  for (int32_t block = 0; block < G::kBlocksPerRow * G::kBlockRows; ++block) {
    MapAreaData area;
    area.id = block + 1;
    area.worldPos = {(float(block % G::kBlocksPerRow) + 0.5f) * G::kBlockSize, 0.0f,
                     // NOLINTNEXTLINE(bugprone-integer-division): the block's row
                     (float(block / G::kBlocksPerRow) + 0.5f) * G::kBlockSize};
    area.lodVisibleMin = kAreaFirstBand;
    area.lodVisibleMax = lastBand;
    area.areaWidth = float(G::kBlockSize);
    area.areaHeight = float(G::kBlockSize);
    area.assetPath = kAreaModel;
    config->mapAreaDataList.push_back(area);
  }
  return config;
}

velk::Ref<MapVTConfig> VirtualTexture() {
  auto config = velk::MakeRef<MapVTConfig>();
  for (int32_t lod : kVTLevels) {
    auto level = velk::MakeRef<VTTable>();
    level->MipMapLevel = static_cast<int32_t>(config->VTTables.size());
    level->LodId = lod;
    level->TableSize = 1;
    level->PageResolution = 256;
    config->VTTables.push_back(level);
  }
  return config;
}

// Decorations stand on a jittered grid of this spacing, in world units.
constexpr float kPlacementCell = 6.0f;
// Kinds by their position in the catalogue.
enum Kind : int32_t { kPine = 0, kFir = 1, kBirch = 2, kRock = 3, kBush = 4, kDeer = 5 };
// Castles stand on every third tile of a block in both directions; each dismisses the
// decorations within two tiles of it (10 units from its centre), clear of the 13.6-unit city that
// the sample draws there and of the trees' crowns.
constexpr int32_t kCastleSpotStep = 3;
constexpr int32_t kCastleReach = 2;

/// The one water decoration of a block: its model covers the block's water, from its corner.
ActorData WaterData(int32_t kind) {
  ActorData data;
  data.MapActorIdx = kind;
  data.Position = {0.0f, 0.0f, 0.0f};
  data.Scale = {1.0f, 1.0f, 1.0f};
  data.Rotation = velk::Quaternion::Identity();
  return data;
}

}  // namespace

SampleMapGenerator::SampleMapGenerator(SampleMapOptions options) : _options(options) {}

std::string SampleMapGenerator::SeasonPrefix() const {
  return _options.season < 0 ? std::string() : fmt::format("s{:02}_", _options.season);
}

float SampleMapGenerator::Lattice(int32_t x, int32_t z) const {
  // A hash of the lattice point and the seed, spread over [0, 1).
  uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(z) * 0xd8163841u ^
               _options.seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<float>(h & 0xffffffu) / static_cast<float>(0x1000000u);
}

float SampleMapGenerator::Ground(float x, float z) const {
  // Two octaves of smoothed value noise on lattices that wrap around the period.
  float total = 0.0f;
  float weight = 0.0f;
  float amplitude = 1.0f;
  for (int32_t cells : {kCoarseCells, kFineCells}) {
    const float cell = kPeriod / float(cells);
    const float fx = x / cell;
    const float fz = z / cell;
    const int32_t ix = static_cast<int32_t>(std::floor(fx));
    const int32_t iz = static_cast<int32_t>(std::floor(fz));
    const float tx = fx - float(ix);
    const float tz = fz - float(iz);
    const float sx = tx * tx * (3.0f - 2.0f * tx);
    const float sz = tz * tz * (3.0f - 2.0f * tz);
    auto at = [&](int32_t lx, int32_t lz) {
      const int32_t wx = ((lx % cells) + cells) % cells;
      const int32_t wz = ((lz % cells) + cells) % cells;
      return Lattice(wx + 1000 * cells, wz);
    };
    const float a = at(ix, iz) + (at(ix + 1, iz) - at(ix, iz)) * sx;
    const float b = at(ix, iz + 1) + (at(ix + 1, iz + 1) - at(ix, iz + 1)) * sx;
    total += amplitude * (a + (b - a) * sz);
    weight += amplitude;
    amplitude *= 0.45f;
  }
  return total / weight;
}

bool SampleMapGenerator::IsWater(int32_t column, int32_t row) const {
  const float x = (float(column) + 0.5f) * G::kLogicSize;
  const float z = (float(row) + 0.5f) * G::kLogicSize;
  return Ground(x, z) < kWaterLevel;
}

std::vector<uint8_t> SampleMapGenerator::TileBitmap() const {
  std::vector<uint8_t> bits(size_t(G::kWorldTiles) * G::kWorldTiles / 8, 0);
  for (int32_t row = 0; row < G::kWorldTiles; ++row) {
    for (int32_t column = 0; column < G::kWorldTiles; ++column) {
      if (!IsWater(column, row)) continue;
      const int32_t tile = row * G::kWorldTiles + column;
      bits[size_t(tile / 8)] |= static_cast<uint8_t>(1u << (tile % 8));
    }
  }
  return bits;
}

int32_t SampleMapGenerator::BaseOf(int32_t block) {
  return (block % G::kBlocksPerRow) % 2 + G::kBlocksPerRow * ((block / G::kBlocksPerRow) % 2);
}

int32_t SampleMapGenerator::WaterKindOf(int32_t base) {
  return static_cast<int32_t>(MapSpecialActorType::WATER) + base % 2 +
         2 * (base / G::kBlocksPerRow);
}

int32_t SampleMapGenerator::SmallWorldWaterKind() {
  return static_cast<int32_t>(MapSpecialActorType::WATER) + 4;
}

std::vector<ActorData> SampleMapGenerator::Placements(int32_t block) const {
  // Blocks share the layout of the base block of their row and column parities.
  const int32_t base = BaseOf(block);
  return PlacementsIn(float(base % G::kBlocksPerRow) * G::kBlockSize,
                      // NOLINTNEXTLINE(bugprone-integer-division): the block's row
                      float(base / G::kBlocksPerRow) * G::kBlockSize, float(G::kBlockSize),
                      static_cast<uint32_t>(base));
}

std::vector<ActorData> SampleMapGenerator::SmallWorldPlacements() const {
  return PlacementsIn(0.0f, 0.0f, float(G::kSmallWorldSize), 1000u);
}

std::vector<ActorData> SampleMapGenerator::PlacementsIn(float originX, float originZ, float size,
                                                        uint32_t salt) const {
  std::vector<ActorData> placed;
  velk::RandomStream random(_options.seed * 7919u + salt * 104729u);
  const int cells = static_cast<int>(size / kPlacementCell);
  for (int cz = 0; cz < cells; ++cz) {
    for (int cx = 0; cx < cells; ++cx) {
      const float lx = (float(cx) + random.Range(0.15f, 0.85f)) * kPlacementCell;
      const float lz = (float(cz) + random.Range(0.15f, 0.85f)) * kPlacementCell;
      const float wx = originX + lx;
      const float wz = originZ + lz;
      const int32_t column = static_cast<int32_t>(wx / G::kLogicSize);
      const int32_t row = static_cast<int32_t>(wz / G::kLogicSize);
      if (IsWater(column, row)) continue;
      const float height = Ground(wx, wz);
      // Nothing stands in the water that reaches into a dry tile.
      if (height < kWaterLevel + 0.01f) continue;
      const float chance = random.Value();
      int32_t kind = -1;
      if (height < kWaterLevel + 0.04f) {
        if (chance < 0.25f) kind = kRock;
      } else if (height > 0.58f) {
        if (chance < 0.7f) kind = chance < 0.35f ? kPine : (chance < 0.55f ? kFir : kBirch);
      } else if (chance < 0.12f) {
        kind = kBush;
      } else if (chance < 0.14f) {
        kind = kBirch;
      } else if (chance > 0.995f) {
        kind = kDeer;
      }
      if (kind < 0) continue;
      ActorData data;
      data.MapActorIdx = kind;
      data.Position = {lx, 0.0f, lz};
      const float size = random.Range(0.8f, 1.3f);
      data.Scale = {size, size, size};
      data.Rotation = velk::Quaternion::Euler(0.0f, random.Range(0.0f, 360.0f), 0.0f);
      const bool blocks = kind != kBush && kind != kDeer;
      data.IsUseBounds = blocks;
      if (blocks) data.ActorBounds = velk::Rect(lx - 1.0f, lz - 1.0f, 2.0f, 2.0f);
      placed.push_back(data);
    }
  }
  return placed;
}

velk::Ref<MapQuadTree> SampleMapGenerator::BaseTree(int32_t base) const {
  return TreeOf(Placements(base), base, float(G::kBlockSize),
                (base % G::kBlocksPerRow) * G::kBlockTiles,
                (base / G::kBlocksPerRow) * G::kBlockTiles, G::kWorldTiles);
}

velk::Ref<MapQuadTree> SampleMapGenerator::TreeOf(const std::vector<ActorData>& placed,
                                                  int32_t mapNum, float size, int32_t originColumn,
                                                  int32_t originRow, int32_t tilesPerRow) const {
  auto tree = velk::MakeRef<MapQuadTree>();
  tree->MapNum = mapNum;
  for (size_t i = 0; i < placed.size(); ++i) {
    auto body = velk::MakeRef<MapSTreeBody>();
    body->AData = placed[i];
    // Unique in the low 24 bits of the layout; copies add the block id above them.
    body->GUIDHash = static_cast<uint32_t>(i + 1);
    body->TileId = (originRow + int32_t(placed[i].Position.z / G::kLogicSize)) * tilesPerRow +
                   originColumn + int32_t(placed[i].Position.x / G::kLogicSize);
    tree->MSTBodies.push_back(body);
  }
  // One root over the block with four leaves; a body with bounds goes to every leaf it touches.
  const float half = size * 0.5f;
  const velk::Rect leaves[4] = {
      {0, 0, half, half}, {half, 0, half, half}, {half, half, half, half}, {0, half, half, half}};
  for (int32_t level = 0; level < kTreeLevels; ++level) {
    auto lod = velk::MakeRef<MapSTreeLod>();
    auto root = velk::MakeRef<MapSTree>();
    root->SetBounds({0, 0, size, size});
    root->Idx = 0;
    lod->MapSTreeNodes.push_back(root);
    for (int32_t leaf = 0; leaf < 4; ++leaf) {
      auto node = velk::MakeRef<MapSTree>();
      node->SetBounds(leaves[leaf]);
      node->ParentIdx = -1;
      node->Idx = leaf + 1;
      for (size_t i = 0; i < placed.size(); ++i) {
        // The higher levels keep the trees and rocks only.
        if (level >= 3 && !placed[i].IsUseBounds) continue;
        const velk::Rect area = placed[i].IsUseBounds
                                    ? placed[i].ActorBounds
                                    : velk::Rect(placed[i].Position.x, placed[i].Position.z, 0, 0);
        const bool touches =
            area.XMin() <= leaves[leaf].XMax() && area.XMax() >= leaves[leaf].XMin() &&
            area.YMin() <= leaves[leaf].YMax() && area.YMax() >= leaves[leaf].YMin();
        if (touches) node->Bodies.push_back(static_cast<int32_t>(i));
      }
      lod->MapSTreeNodes.push_back(node);
    }
    tree->MapSTreeNodeLod.push_back(lod);
  }
  auto empties = velk::MakeRef<MapSTreeLod>();
  auto emptyRoot = velk::MakeRef<MapSTree>();
  emptyRoot->SetBounds({0, 0, size, size});
  emptyRoot->Idx = 0;
  empties->MapSTreeNodes.push_back(emptyRoot);
  tree->EMapSTreeNodeLod = empties;
  return tree;
}

velk::Ref<MapActorBlock> SampleMapGenerator::ActorBlocks(int32_t block) const {
  // The tiles that hold a decoration of the block.
  std::vector<bool> planted(size_t(G::kWorldTiles) * G::kWorldTiles, false);
  const int32_t originColumn = (block % G::kBlocksPerRow) * G::kBlockTiles;
  const int32_t originRow = (block / G::kBlocksPerRow) * G::kBlockTiles;
  for (const ActorData& data : Placements(block)) {
    if (data.IsEmpty) continue;
    const int32_t column = originColumn + int32_t(data.Position.x / G::kLogicSize);
    const int32_t row = originRow + int32_t(data.Position.z / G::kLogicSize);
    planted[size_t(row) * G::kWorldTiles + size_t(column)] = true;
  }
  auto blocks = velk::MakeRef<MapActorBlock>();
  blocks->MapNum = block;
  // A castle on a neighbour's edge reaches into this block too: its spot is listed here with the
  // tiles of this block that it clears (blocking asks every block within the castle's radius).
  auto firstSpot = [](int32_t from) {
    const int32_t start = std::max(0, from);
    return (start + kCastleSpotStep - 1) / kCastleSpotStep * kCastleSpotStep;
  };
  const int32_t lastRow =
      std::min(G::kWorldTiles - 1, originRow + G::kBlockTiles - 1 + kCastleReach);
  const int32_t lastColumn =
      std::min(G::kWorldTiles - 1, originColumn + G::kBlockTiles - 1 + kCastleReach);
  for (int32_t row = firstSpot(originRow - kCastleReach); row <= lastRow; row += kCastleSpotStep) {
    for (int32_t column = firstSpot(originColumn - kCastleReach); column <= lastColumn;
         column += kCastleSpotStep) {
      if (IsWater(column, row)) continue;
      ActorBlock spot;
      spot.TileId = row * G::kWorldTiles + column;
      for (int32_t dr = -kCastleReach; dr <= kCastleReach; ++dr) {
        for (int32_t dc = -kCastleReach; dc <= kCastleReach; ++dc) {
          const int32_t tr = row + dr;
          const int32_t tc = column + dc;
          if (tr < 0 || tc < 0 || tr >= G::kWorldTiles || tc >= G::kWorldTiles) continue;
          if (planted[size_t(tr) * G::kWorldTiles + size_t(tc)])
            spot.ActorTileIds.push_back(tr * G::kWorldTiles + tc);
        }
      }
      if (!spot.ActorTileIds.empty()) blocks->ActorBlocks.push_back(std::move(spot));
    }
  }
  return blocks;
}

std::vector<std::string> SampleMapGenerator::Write(const std::string& outDir) const {
  const fs::path out(outDir);
  std::vector<std::string> written;
  const std::string prefix = SeasonPrefix();

  velk::Ref<MapActor> catalogue = Catalogue();
  velk::Ref<MapLod> bands = Bands();
  velk::Ref<MapVTConfig> levels = VirtualTexture();
  for (const std::string& world : {prefix, std::string("S")}) {
    WriteData(out, world + "MapActor", *catalogue, written);
    WriteData(out, world + "MapLod", *bands, written);
    WriteData(out, world + "MapVTConfig", *levels, written);
  }

  auto index = velk::MakeRef<MapQuadTreeIndexConfig>();
  for (int32_t base : {0, 1, G::kBlocksPerRow, G::kBlocksPerRow + 1})
    WriteData(out, fmt::format("{}BaseMapQuadTree{}", prefix, base), *BaseTree(base), written);
  for (int32_t block = 0; block < G::kBlocksPerRow * G::kBlockRows; ++block) {
    // Each block shares the whole tree of the base of its row and column parities.
    index->IndexConfig.push_back(MapQuadTreeIndexConfig::kSharedBaseOffset + BaseOf(block));
    MapQuadTree own;
    own.MapNum = block;
    own.WaterActors.push_back(WaterData(WaterKindOf(BaseOf(block))));
    WriteData(out, fmt::format("{}MapQuadTree{}", prefix, block), own, written);
    MapData data;
    data.MapTileNum = G::kBlockTiles * G::kBlockTiles;
    data.BlockMeshName = fmt::format("{}BlockMesh{}", prefix, block);
    WriteData(out, fmt::format("{}MapData{}", prefix, block), data, written);
    WriteData(out, fmt::format("{}MapActorBlock{}", prefix, block), *ActorBlocks(block), written);
  }
  WriteData(out, prefix + "MapQuadTreeIndexConfigs", *index, written);
  WriteData(out, prefix + "MapAreaConfig", *Areas(), written);
  const std::vector<uint8_t> bits = TileBitmap();
  WriteAsset(out, prefix + "MapGlobal", ".bytes", std::string(bits.begin(), bits.end()), written);

  MapData small;
  small.MapTileNum = (G::kSmallWorldSize / G::kLogicSize) * (G::kSmallWorldSize / G::kLogicSize);
  small.SmallWorldSize = {G::kSmallWorldSize, G::kSmallWorldSize};
  WriteData(out, fmt::format("SMapData{}", _options.smallWorldId), small, written);
  const int32_t smallTiles = G::kSmallWorldSize / G::kLogicSize;
  velk::Ref<MapQuadTree> smallTree = TreeOf(SmallWorldPlacements(), _options.smallWorldId,
                                            float(G::kSmallWorldSize), 0, 0, smallTiles);
  smallTree->WaterActors.push_back(WaterData(SmallWorldWaterKind()));
  WriteData(out, fmt::format("SMapQuadTree{}", _options.smallWorldId), *smallTree, written);
  return written;
}
