/*
 * Builds one small hand-laid level and a square navigation floor, and writes them as JSON data
 * assets, each in a lower-case folder of its own. Fixed formulas place the decorations and chests,
 * so each run gives the same layout, whatever the map's seed. The flat placement list is then
 * split into a quad tree's ordinary and empty bodies, which the tree's nodes refer to by index. A
 * failed write throws and leaves the assets before it on disk.
 */
#include "sample_side_modes.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/base/error.h"
#include "engine/content/data_asset.h"
#include "engine/math/quaternion.h"
#include "engine/nav/nav_mesh.h"
#include "world/map/data/map_data.h"
#include "world/map/trees/map_quad_tree.h"

namespace fs = std::filesystem;

namespace {

/// Kinds of the world's decoration catalogue.
constexpr int32_t kPine = 0;
constexpr int32_t kFir = 1;
constexpr int32_t kBirch = 2;
constexpr int32_t kRock = 3;
constexpr int32_t kBush = 4;
/// The chests' user data: the scripts' ids of the level's treasure.
constexpr const char* kChests[] = {"7001", "7002", "7003"};

std::string Lower(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

void WriteData(const fs::path& outDir, const std::string& name, const velk::Object& value,
               std::vector<std::string>& written) {
  const fs::path file = outDir / "asset" / Lower(name) / (name + ".asset");
  // The error code keeps this call from throwing; if the folder can't be made, the stream fails to
  // open and the check after the write reports it.
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  const std::string text = velk::DataAsset::ToJson(value);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) throw velk::IoError("cannot write " + file.string());
  written.push_back("Asset/" + name);
}

// The kind is a position in the world map's decoration catalogue, so reordering that catalogue
// changes which model stands here.
ActorData Placed(int32_t kind, float x, float z, float size, float yaw) {
  ActorData data;
  data.MapActorIdx = kind;
  data.Position = {x, 0.0f, z};
  data.Scale = {size, size, size};
  data.Rotation = velk::Quaternion::Euler(0.0f, yaw, 0.0f);
  return data;
}

velk::Ref<MapSTree> Node(int32_t index, std::vector<int32_t> bodies) {
  auto node = velk::MakeRef<MapSTree>();
  node->SetBounds({0.0f, 0.0f, SampleSideModes::kLevelSize, SampleSideModes::kLevelSize});
  node->Idx = index;
  node->Bodies = std::move(bodies);
  return node;
}

/// The court's floor, walkable from either side.
velk::Ref<velk::NavMeshData> Court() {
  const float half = SampleSideModes::kCourtSize / 2.0f;
  const float top = SampleSideModes::kCourtTop;
  const velk::Vector3 corners[4] = {
      {-half, top, -half}, {half, top, -half}, {half, top, half}, {-half, top, half}};
  // Two triangles split the square along its 0-2 diagonal, then the same two follow with their
  // winding reversed. The edges of 0, 1, 2 have a cross product along -y and those of 0, 2, 1
  // along +y, so one pair faces up under either convention.
  const int triangles[12] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
  return velk::NavMeshData::Bake(corners, triangles, velk::NavMeshBuildSettings{});
}

}  // namespace

std::vector<ActorData> SampleSideModes::LevelPlacements() {
  std::vector<ActorData> placed;
  // A wood along the west and north rims, birches by the pond, rocks and bushes by the path.
  for (int i = 0; i < 12; ++i) {
    // The remainder staggers the trees without random numbers: for i = 2, 7.4 mod 5 is 2.4, which
    // puts a pine at x -25.6, z -16.8.
    const float t = float(i);
    placed.push_back(Placed(i % 3 == 0 ? kFir : kPine, -28.0f + std::fmod(t * 3.7f, 5.0f),
                            -26.0f + t * 4.6f, 1.0f + 0.1f * float(i % 4), t * 47.0f));
    placed.push_back(Placed(kPine, -22.0f + t * 4.2f, 27.0f - std::fmod(t * 2.3f, 4.0f),
                            0.9f + 0.1f * float(i % 3), t * 31.0f));
  }
  for (int i = 0; i < 5; ++i) {
    // Steps of 1.1 radians take five birches through 4.4 of the circle's 6.28, leaving one side of
    // the ring open.
    const float angle = float(i) * 1.1f;
    placed.push_back(Placed(kBirch, 14.0f + 9.0f * std::cos(angle), 12.0f + 9.0f * std::sin(angle),
                            1.0f, float(i) * 70.0f));
  }
  for (int i = 0; i < 6; ++i) {
    const float z = -28.0f + float(i) * 5.0f;
    placed.push_back(
        Placed(i % 2 ? kRock : kBush, -6.5f + float(i % 3), z, 0.8f, float(i) * 50.0f));
    placed.push_back(
        Placed(i % 2 ? kBush : kRock, 2.5f - float(i % 2), z + 2.0f, 0.7f, float(i) * 80.0f));
  }
  const velk::Vector3 chests[] = {{-2.0f, 0.0f, 4.0f}, {20.0f, 0.0f, -14.0f}, {-14.0f, 0.0f, 8.0f}};
  for (size_t i = 0; i < std::size(chests); ++i) {
    ActorData chest;
    // This flag is what sends a chest to the tree's empty bodies in LevelTree; it has no catalogue
    // kind set.
    chest.IsEmpty = true;
    chest.UserData = kChests[i];
    chest.Position = chests[i];
    chest.Scale = {1.0f, 1.0f, 1.0f};
    chest.Rotation = velk::Quaternion::Identity();
    placed.push_back(chest);
  }
  return placed;
}

velk::Ref<MapQuadTree> SampleSideModes::LevelTree() {
  auto tree = velk::MakeRef<MapQuadTree>();
  // A level's tree is no block of the world: a block's number would take that block's layout.
  tree->MapNum = -1;
  std::vector<int32_t> decorations;
  std::vector<int32_t> chests;
  // One counter runs over both body lists, so no chest shares a hash with a decoration: the 41
  // decorations take 1 to 41 and the chests 42 to 44.
  uint32_t guid = 1;
  for (const ActorData& placed : LevelPlacements()) {
    auto body = velk::MakeRef<MapSTreeBody>();
    body->AData = placed;
    body->GUIDHash = guid++;
    if (placed.IsEmpty) {
      // The index is taken before the push, so the first chest gets the base plus 0. The base
      // keeps chest indexes apart from those of ordinary bodies, which start at 0.
      chests.push_back(MapQuadTree::kEmptyBodyBase + int32_t(tree->MSTEmptyBodies.size()));
      tree->MSTEmptyBodies.push_back(body);
    } else {
      decorations.push_back(int32_t(tree->MSTBodies.size()));
      tree->MSTBodies.push_back(body);
    }
  }
  auto level = velk::MakeRef<MapSTreeLod>();
  level->MapSTreeNodes.push_back(Node(0, decorations));
  tree->MapSTreeNodeLod.push_back(level);
  auto empties = velk::MakeRef<MapSTreeLod>();
  empties->MapSTreeNodes.push_back(Node(0, chests));
  tree->EMapSTreeNodeLod = empties;
  tree->EmptyBodyCount = int32_t(chests.size());
  return tree;
}

std::vector<std::string> SampleSideModes::Write(const std::string& outDir) {
  const fs::path out(outDir);
  std::vector<std::string> written;
  MapData data;
  data.TerrainPrefabName = "level/ground";
  data.IsHideTerrain = false;
  WriteData(out, fmt::format("LevelMapData{}", kLevelId), data, written);
  WriteData(out, fmt::format("LevelMapQuadTree{}", kLevelId), *LevelTree(), written);
  WriteData(out, "DoorNav", *Court(), written);
  return written;
}
