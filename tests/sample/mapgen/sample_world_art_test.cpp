// The sample world's art: made from the map's own ground, readable by the client's model reader,
// and the same for the same seed.
#include "sample_world_art.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/anim/model_asset.h"
#include "engine/gfx/mesh.h"
#include "low_poly_model.h"
#include "sample_map_generator.h"

namespace fs = std::filesystem;
using G = SampleMapGeometry;

namespace {

// Binary mode keeps the bytes as they are on disk, which the comparison of whole files needs. A
// file that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SampleWorldArtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "velk-worldart-XXXXXX").string();
    _root = mkdtemp(pattern.data());
  }
  void TearDown() override {
    std::error_code error;
    fs::remove_all(_root, error);
  }

  /// The files that the art of `seed` writes, by path below its folder.
  std::map<std::string, std::string> Written(uint32_t seed) {
    // A second call with the same seed writes into the same folder. The earlier result stays
    // usable because the returned map holds the contents and not the paths alone.
    const fs::path dir = fs::path(_root) / std::to_string(seed);
    SampleMapGenerator map({.seed = seed});
    SampleWorldArt(map).Write(dir.string(), map.SeasonPrefix(), 1);
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      // Directories are passed over. Keys are relative to the seed's folder and use forward
      // slashes, so results for two seeds can be compared and looked up by the same names.
      if (entry.is_regular_file())
        files[fs::relative(entry.path(), dir).generic_string()] = ReadFile(entry.path());
    }
    return files;
  }

  std::string _root;
};

TEST_F(SampleWorldArtTest, EveryModelReadsAndTheSameSeedWritesTheSameBytes) {
  const auto first = Written(7);
  EXPECT_EQ(first, Written(7));
  const auto other = Written(8);
  const std::string terrain = "models/prefabs/s01_mapterrain/s01_MapTerrain.gltf";
  // Stops the test here if the terrain is missing, since at() below would throw.
  ASSERT_TRUE(first.count(terrain));
  EXPECT_NE(first.at(terrain), other.at(terrain)) << "the seed shapes the ground";
  int models = 0;
  for (const auto& [path, bytes] : first) {
    if (!path.ends_with(".gltf")) continue;
    ++models;
    std::string error;
    auto model = velk::ModelAsset::FromBytes(path, std::as_bytes(std::span(bytes)), error);
    ASSERT_TRUE(model) << path << ": " << error;
    EXPECT_EQ(model->GetMeshCount(), 1) << path;
  }
  // The block terrains and far terrains of both worlds, five waters, six decorations, the cloud
  // and the territory area.
  EXPECT_EQ(models, 19);
  EXPECT_TRUE(first.count("models/prefabs/map/area/area.gltf"));
  EXPECT_TRUE(first.count("models/textures/s01_temperaturemask/s01_TemperatureMask.png"));
  EXPECT_TRUE(first.count("world/worldbake/WorldBake.png"));
  EXPECT_TRUE(first.count("world/environment/Environment.asset"));
}

TEST_F(SampleWorldArtTest, TheTemperatureMaskIsCoolerNorthAndLeavesTheAddedChannelsEmpty) {
  SampleMapGenerator map({});
  const velk::Image mask = SampleWorldArt(map).TemperatureMask(64);
  ASSERT_EQ(mask.rgba.size(), 64u * 64u * 4u);
  // Averages the first channel over one row of 64 texels. The sum is at most 64 * 255 = 16320, and
  // the division drops the fraction.
  auto rowMean = [&](uint32_t row) {
    uint32_t sum = 0;
    for (uint32_t column = 0; column < 64; ++column)
      sum += mask.rgba[(row * 64 + column) * 4];
    return sum / 64;
  };
  // The first channel is higher where it is colder, so the northern row must exceed the southern
  // one, here by more than 60 of 255.
  EXPECT_GT(rowMean(0), rowMean(63) + 60) << "the top row is the far north";
  // Each pass covers one texel of four bytes: the second and third channels must be zero, and the
  // fourth is not checked.
  for (size_t i = 0; i < mask.rgba.size(); i += 4) {
    ASSERT_EQ(mask.rgba[i + 1], 0) << "no city has added warmth yet";
    ASSERT_EQ(mask.rgba[i + 2], 0) << "no furnace has added warmth yet";
  }
}

TEST_F(SampleWorldArtTest, AWrittenTriangleIsReadBackWithItsFrontWhereItWas) {
  // Clockwise seen from -z: its front faces the world camera.
  LowPolyModel written;
  const int material = written.AddMaterial({.name = "Plain"});
  written.Triangle(material, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, velk::Color(1, 1, 1, 1));
  const std::string text = written.ToGltf("Plain");
  std::string error;
  auto model = velk::ModelAsset::FromBytes("plain.gltf", std::as_bytes(std::span(text)), error);
  ASSERT_TRUE(model) << error;
  const velk::Mesh* mesh = model->GetMesh(0);
  ASSERT_NE(mesh, nullptr);
  // The corners are reached through the index list, so the checks follow the order of the triangle
  // and not the order in which the mesh stores its vertices.
  const std::vector<int> corners = mesh->GetIndices(0);
  ASSERT_EQ(corners.size(), 3u);
  const auto& v = mesh->GetVertices();
  const velk::Vector3 a = v[size_t(corners[0])];
  EXPECT_EQ(a, velk::Vector3(0, 0, 0));
  EXPECT_EQ(v[size_t(corners[1])], velk::Vector3(0, 1, 0));
  // The edges from the first corner are (0, 1, 0) and (1, 0, 0), and their cross product is (0, 0,
  // -1). An axis mirrored on writing but not on reading would turn the normal or move a corner.
  EXPECT_EQ(mesh->GetNormals()[size_t(corners[0])], velk::Vector3(0, 0, -1));
}

TEST_F(SampleWorldArtTest, WaterCoversEveryFacetUnderWaterLevelAndNothingElse) {
  SampleMapGenerator map({.seed = 7});
  SampleWorldArt art(map);
  for (int32_t base : {0, 11}) {
    // The operators run from left to right on integers: 11 % 10 * size is one block size. The row
    // below is 11 / 10 * size, where the division must drop its remainder before the product.
    const float x = float(base % G::kBlocksPerRow * G::kBlockSize);
    // NOLINTNEXTLINE(bugprone-integer-division): the block's row
    const float z = float(base / G::kBlocksPerRow * G::kBlockSize);
    const LowPolyModel water = art.Water(x, z, float(G::kBlockSize));
    const auto& corners = water.Vertices(0);
    ASSERT_EQ(corners.size() % 3, 0u);
    size_t wet = 0;
    // The vertices are a plain list of triangles, three in a row for each. Their positions are
    // relative to the block, so x and z are added to get the world point at the triangle's centre.
    for (size_t i = 0; i < corners.size(); i += 3) {
      const float cx =
          x +
          (corners[i].position.x + corners[i + 1].position.x + corners[i + 2].position.x) / 3.0f;
      const float cz =
          z +
          (corners[i].position.z + corners[i + 1].position.z + corners[i + 2].position.z) / 3.0f;
      // Ground at the centre decides whether a facet is wet. The count below samples the same
      // points, so the two agree on facets that cross the water line.
      ASSERT_LT(map.Ground(cx, cz), SampleMapGenerator::kWaterLevel)
          << base << " " << cx << "," << cz;
      ++wet;
    }
    // Each tile splits along its diagonal into two facets; every wet facet is covered.
    size_t wetFacets = 0;
    const float tile = float(G::kLogicSize);
    for (int32_t r = 0; r < G::kBlockTiles; ++r) {
      for (int32_t c = 0; c < G::kBlockTiles; ++c) {
        const float x0 = x + float(c) * tile;
        const float z0 = z + float(r) * tile;
        // The facet with corners (0, 0), (0, tile) and (tile, tile) has its centre at a third of
        // the tile in x and two thirds in z; the other facet has these swapped. Each comparison
        // adds 0 or 1.
        wetFacets += map.Ground(x0 + tile / 3, z0 + 2 * tile / 3) < SampleMapGenerator::kWaterLevel;
        wetFacets += map.Ground(x0 + 2 * tile / 3, z0 + tile / 3) < SampleMapGenerator::kWaterLevel;
      }
    }
    // Without any wet facet the equality below would hold for an empty mesh and prove nothing.
    EXPECT_GT(wetFacets, 0u) << base;
    // The loop above showed that each water triangle lies over wet ground, so a lower count here
    // means that a wet facet was left bare.
    EXPECT_EQ(wet, wetFacets) << base;
  }
}

TEST_F(SampleWorldArtTest, TheTerrainAtlasHoldsEachBaseLayoutInItsBlocksPlace) {
  SampleMapGenerator map({.seed = 7});
  SampleWorldArt art(map);
  constexpr uint32_t kSide = SampleWorldArt::kBlockPicture;
  const velk::Image atlas = art.BigWorldAtlas();
  ASSERT_EQ(atlas.width, 2 * kSide);
  // Places 0 to 3 hold the bases 0, 1, 10 and 11; the atlas's rows run from the top, so 0 and 1
  // fill its lower half.
  const int32_t bases[4] = {0, 1, 10, 11};
  for (int slot = 0; slot < 4; ++slot) {
    const float x = float(bases[slot] % G::kBlocksPerRow * G::kBlockSize);
    // NOLINTNEXTLINE(bugprone-integer-division): the block's row
    const float z = float(bases[slot] / G::kBlocksPerRow * G::kBlockSize);
    const velk::Image part = art.GroundPicture(x, z, float(G::kBlockSize), kSide);
    const uint32_t left = uint32_t(slot % 2) * kSide;
    // Slots 0 and 1 give 1 - 0 = 1 and start at row kSide; slots 2 and 3 give 0 and start at the
    // top. Base 10, in slot 2, is thus the upper left quarter.
    const uint32_t top = uint32_t(1 - slot / 2) * kSide;
    // First, inner and last rows and columns are sampled, since a shift by one texel or a spill
    // from a neighbouring quarter shows at the edges.
    for (uint32_t row : {0u, kSide / 2, kSide - 1}) {
      for (uint32_t column : {0u, kSide / 3, kSide - 1}) {
        const size_t at = (size_t(top + row) * atlas.width + left + column) * 4;
        const size_t from = (size_t(row) * kSide + column) * 4;
        // Compares the four bytes of one texel, so all its channels must match the picture drawn
        // for the block alone.
        ASSERT_TRUE(std::equal(&atlas.rgba[at], &atlas.rgba[at + 4], &part.rgba[from]))
            << "place " << slot << " texel " << column << "," << row;
      }
    }
  }
  // A block's terrain spans its whole quarter: its corners take the texture's corners.
  const LowPolyModel terrain = art.Terrain(float(G::kBlockSize), atlas);
  EXPECT_EQ(terrain.Material(0).shader, "Velk/World/Terrain");
  // The lows start at 1 and the highs at 0, so the exact checks at the end also fail if the
  // terrain has no vertices.
  float lowU = 1, highU = 0, lowV = 1, highV = 0;
  for (const ModelVertex& v : terrain.Vertices(0)) {
    // The mesh is flat: its vertices carry no ground height.
    EXPECT_EQ(v.position.y, 0.0f);
    lowU = std::min(lowU, v.uv.x);
    highU = std::max(highU, v.uv.x);
    lowV = std::min(lowV, v.uv.y);
    highV = std::max(highV, v.uv.y);
  }
  EXPECT_EQ(lowU, 0.0f);
  EXPECT_EQ(highU, 1.0f);
  EXPECT_EQ(lowV, 0.0f);
  EXPECT_EQ(highV, 1.0f);
}

}  // namespace
