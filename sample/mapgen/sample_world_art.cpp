/*
 * Samples the generator's ground and turns it into glTF models, PNG pictures and one settings
 * asset, each written to a folder of its own. Write drives the whole run and lists the paths in
 * the order it writes them. The facet, half a logic tile, ties the parts together: the ground
 * colour and the water mesh both test the ground at the same facet centroids, so the painted shore
 * and the water triangles share their edges. Variation comes from hashes and a seeded stream, not
 * from global state, so the same ground and options give the same shapes and colours.
 */
#include "sample_world_art.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/base/error.h"
#include "engine/content/data_asset.h"
#include "engine/math/random.h"
#include "sample_map_generator.h"
#include "world/scene/env/enviroment_time_manager.h"

namespace fs = std::filesystem;
using velk::Color;
using velk::Vector3;

namespace {

using G = SampleMapGeometry;

// The ground repeats every two blocks, as the map's height field and base layouts do.
constexpr float kPeriod = 2.0f * G::kBlockSize;
// A ground value, to be compared with what `_map.Ground` returns. It is not the height at which
// the water mesh is drawn, which is kWaterHeight.
constexpr float kWaterLevel = SampleMapGenerator::kWaterLevel;
constexpr uint32_t kSmallWorldPicture = 256;
// The far land's picture covers the whole world.
constexpr uint32_t kWorldPicture = 1200;
// The terrain mesh: a flat grid of this many cells a side.
constexpr int kTerrainCells = 12;
// Water floats a little above the ground it covers.
constexpr float kWaterHeight = 0.08f;
// Cloud picture: 2 x 2 shapes.
constexpr uint32_t kCloudPicture = 256;
constexpr float kCloudWidth = 48.0f;
constexpr float kCloudHeight = 28.0f;

const char* const kLitShader = "";
const char* const kTerrainShader = "Velk/World/Terrain";
const char* const kWaterShader = "Velk/World/Water";
const char* const kCloudShader = "Velk/World/Cloud";
const char* const kAreaShader = "Velk/World/MapArea";
// The virtual-texture levels of both worlds' detail tables (the map data's VT configuration).
constexpr int32_t kBakedLevels = 2;
// Territory areas lie just above the ground and the water.
constexpr float kAreaHeight = 0.25f;

/// The decoration kinds that have a model, as named by the catalogue.
constexpr std::array<const char*, 6> kDecorations = {"Pine", "Fir",  "Birch",
                                                     "Rock", "Bush", "Deer"};

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Smoothstep: 0 up to `from`, 1 from `to` on, with an eased curve between. Smooth(0.50, 0.62,
// 0.56) has t = 0.5 and gives 0.5. The two edges must differ, since their difference is the
// divisor.
float Smooth(float from, float to, float v) {
  const float t = Clamp01((v - from) / (to - from));
  return t * t * (3.0f - 2.0f * t);
}
Color Mix(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}
// Alpha is kept, and the result is not clamped: a factor above one can push a component past 1.
Color Scaled(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Mixes two coordinates and a salt into one repeatable value. The casts to unsigned make negative
// coordinates and overflowing products wrap in a defined way.
uint32_t Hash(int32_t x, int32_t z, uint32_t salt) {
  uint32_t h = static_cast<uint32_t>(x) * 0x27d4eb2du ^ static_cast<uint32_t>(z) * 0x165667b1u ^
               salt * 0x9e3779b9u;
  // Multiplying carries bits only upwards. These shifts bring the high bits back down, which
  // matters because Unit reads only the low 16.
  h ^= h >> 15;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  return h;
}
// Maps the low 16 bits to the range from 0 up to, but not including, 1; the largest result is
// 65535 / 65536.
float Unit(uint32_t h) { return float(h & 0xffffu) / 65536.0f; }

// Ground facets: each logic tile splits along its diagonal from its low corner into an upper
// half (towards +z) and a lower half; a facet takes one colour, and water covers whole facets.
struct Facet {
  int32_t column;
  int32_t row;
  bool upper;
  // The centroid of the triangle, in world units. Ground tests for a facet use this point, so one
  // facet gets one answer wherever inside it the query fell.
  float cx;
  float cz;
};

// Finds the facet that holds a world point. Floor, rather than truncation, keeps tiles left of or
// below zero the same size as the others. With a tile side s, the point (0.25s, 0.75s) lies in the
// upper half, whose centroid is (s/3, 2s/3); a point exactly on the diagonal counts as lower.
Facet FacetAt(float x, float z) {
  const float size = float(G::kLogicSize);
  const float fx = x / size;
  const float fz = z / size;
  Facet facet;
  facet.column = int32_t(std::floor(fx));
  facet.row = int32_t(std::floor(fz));
  facet.upper = fz - float(facet.row) > fx - float(facet.column);
  const float third = size / 3.0f;
  facet.cx = float(facet.column) * size + (facet.upper ? third : 2.0f * third);
  facet.cz = float(facet.row) * size + (facet.upper ? 2.0f * third : third);
  return facet;
}

void WriteFile(const fs::path& file, const std::string& bytes) {
  // The overload with an error code does not throw, so a folder that cannot be made shows up as a
  // stream that failed to open, and the caller gets IoError from the check below.
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw velk::IoError("cannot write " + file.string());
}

std::string Lower(std::string text) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, which a plain char can hold.
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

/// One asset in a bundle folder of its own, loaded as `path` (its last part names the file).
void WriteAsset(const fs::path& outDir, const std::string& path, const std::string& extension,
                const std::string& bytes, std::vector<std::string>& written) {
  // Only the folder is lowered; the file and the recorded path keep their case. "world/WorldBake"
  // with ".png" becomes world/worldbake/WorldBake.png.
  const std::string file = fs::path(path).filename().string() + extension;
  WriteFile(outDir / Lower(path) / file, bytes);
  // Reached only when WriteFile did not throw, so the list never names an asset whose write was
  // reported as failed.
  written.push_back(path);
}

/// Builds convex low-polygon shapes; every face is turned to face away from the shape's centre.
class Shapes {
 public:
  // Keeps a reference to the model, which must outlive this object. `material` is the index that
  // AddMaterial returned for that same model.
  Shapes(LowPolyModel& model, int material, uint32_t salt)
      : _model(model), _material(material), _salt(salt) {}

  // Adds one triangle, with its corners in whichever order makes the cross product of its edges
  // point away from `centre`. Callers may therefore pass corners in either order, but `centre`
  // must lie on the inner side of the face. The shade factor runs from 0.9 to just under 1.1 and
  // depends on how many faces came before, so adding or reordering shapes changes the shades of
  // later ones.
  void Face(Vector3 centre, Vector3 a, Vector3 b, Vector3 c, const Color& color) {
    const Vector3 normal = Vector3::Cross(b - a, c - a);
    const Vector3 out = (a + b + c) * (1.0f / 3.0f) - centre;
    // A little light and shade from face to face: the low-polygon look.
    const Color shade = Scaled(color, 0.9f + 0.2f * Unit(Hash(_faces++, 0, _salt)));
    if (Vector3::Dot(normal, out) >= 0.0f) {
      _model.Triangle(_material, a, b, c, shade);
    } else {
      _model.Triangle(_material, a, c, b, shade);
    }
  }

  /// A cone (or, with a top radius, a frustum) standing on `base`.
  void Cone(Vector3 base, float radius, float height, int sides, const Color& color,
            float topRadius = 0.0f, float turn = 0.0f) {
    const Vector3 apex = base + Vector3(0.0f, height, 0.0f);
    // A point on the axis inside the body, which Face uses to tell outside from inside.
    const Vector3 centre = base + Vector3(0.0f, height * 0.4f, 0.0f);
    for (int i = 0; i < sides; ++i) {
      const Vector3 p0 = base + Ring(radius, i, sides, turn);
      const Vector3 p1 = base + Ring(radius, i + 1, sides, turn);
      // With no top radius the side is one triangle per step. A quad would have two equal corners
      // at the apex and add empty triangles.
      if (topRadius <= 0.0f) {
        Face(centre, p0, apex, p1, color);
        continue;
      }
      // A frustum needs three triangles per step: two for the sloping side and one for its slice
      // of the top cap.
      const Vector3 q0 = apex + Ring(topRadius, i, sides, turn);
      const Vector3 q1 = apex + Ring(topRadius, i + 1, sides, turn);
      Face(centre, p0, q0, q1, color);
      Face(centre, p0, q1, p1, color);
      Face(centre, apex, q1, q0, color);
    }
    // The underside shows from high above a slope and when a cone is tipped by the wind.
    for (int i = 0; i < sides; ++i) {
      // The reference point is moved up by one height, well above the base, so these faces turn
      // downwards. They are darkened to 0.7 of the colour.
      Face(centre + Vector3(0.0f, height, 0.0f), base, base + Ring(radius, i, sides, turn),
           base + Ring(radius, i + 1, sides, turn), Scaled(color, 0.7f));
    }
  }

  /// A lumpy ball: an icosahedron whose corners are pushed in and out.
  void Blob(Vector3 centre, Vector3 radii, float lumpiness, const Color& color) {
    // The golden ratio: the corners of three rectangles with sides 1 to t, set at right angles,
    // are the twelve corners of a regular icosahedron.
    static const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    const std::array<Vector3, 12> unit = {
        Vector3(-1, t, 0), Vector3(1, t, 0), Vector3(-1, -t, 0), Vector3(1, -t, 0),
        Vector3(0, -1, t), Vector3(0, 1, t), Vector3(0, -1, -t), Vector3(0, 1, -t),
        Vector3(t, 0, -1), Vector3(t, 0, 1), Vector3(-t, 0, -1), Vector3(-t, 0, 1)};
    static const int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                     {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                     {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                     {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    std::array<Vector3, 12> corners;
    for (size_t i = 0; i < unit.size(); ++i) {
      const Vector3 n = unit[i].Normalized();
      // The factor stays within half of `lumpiness` around one: 0.45 gives about 0.775 to 1.225.
      // It is computed once per corner, not per face, so neighbouring faces still meet without
      // gaps. The blob count enters the hash so that two blobs of one model are not lumped alike.
      const float lump = 1.0f + lumpiness * (Unit(Hash(int32_t(i), _blobs, _salt)) - 0.5f);
      corners[i] = centre + Vector3(n.x * radii.x, n.y * radii.y, n.z * radii.z) * lump;
    }
    ++_blobs;
    for (const auto& face : faces)
      Face(centre, corners[size_t(face[0])], corners[size_t(face[1])], corners[size_t(face[2])],
           color);
  }

  /// A box of half sizes `half` around `centre`.
  void Box(Vector3 centre, Vector3 half, const Color& color) {
    // Corners 0 to 3 go round the bottom and 4 to 7 round the top in the same order, so corner i +
    // 4 stands above corner i. The quad table relies on this.
    const float sx[8] = {-1, 1, 1, -1, -1, 1, 1, -1};
    const float sy[8] = {-1, -1, -1, -1, 1, 1, 1, 1};
    const float sz[8] = {-1, -1, 1, 1, -1, -1, 1, 1};
    Vector3 p[8];
    for (int i = 0; i < 8; ++i)
      p[i] = centre + Vector3(sx[i] * half.x, sy[i] * half.y, sz[i] * half.z);
    static const int quads[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                    {2, 3, 7, 6}, {1, 2, 6, 5}, {3, 0, 4, 7}};
    // Each quad lists its corners around the rim, so cutting from the first to the third gives two
    // triangles that cover it. Each half is a face of its own and gets its own shade.
    for (const auto& q : quads) {
      Face(centre, p[q[0]], p[q[1]], p[q[2]], color);
      Face(centre, p[q[0]], p[q[2]], p[q[3]], color);
    }
  }

 private:
  // A point on a level circle. `turn` is a fraction of a full turn, not radians: 0.07 rotates the
  // ring by about 25 degrees. Index `sides` comes back to index 0 up to rounding, which closes the
  // ring.
  static Vector3 Ring(float radius, int i, int sides, float turn) {
    const float angle = (float(i) / float(sides) + turn) * 6.2831853f;
    return {radius * std::cos(angle), 0.0f, radius * std::sin(angle)};
  }

  LowPolyModel& _model;
  int _material;
  uint32_t _salt;
  int32_t _faces = 0;
  int32_t _blobs = 0;
};

/// One material drawn with the lit shader in the vertex colours.
int VertexColored(LowPolyModel& model, const std::string& name) {
  ModelMaterial material;
  material.name = name;
  material.shader = kLitShader;
  return model.AddMaterial(std::move(material));
}

const Color kBark{0.42f, 0.28f, 0.17f, 1.0f};
const Color kPineGreen{0.17f, 0.40f, 0.22f, 1.0f};
const Color kFirGreen{0.12f, 0.34f, 0.30f, 1.0f};
const Color kBirchBark{0.88f, 0.87f, 0.80f, 1.0f};
const Color kBirchLeaves{0.56f, 0.72f, 0.30f, 1.0f};
const Color kStone{0.56f, 0.56f, 0.53f, 1.0f};
const Color kMoss{0.40f, 0.50f, 0.30f, 1.0f};
const Color kBushGreen{0.30f, 0.54f, 0.25f, 1.0f};
const Color kBerry{0.75f, 0.20f, 0.22f, 1.0f};
const Color kDeerBrown{0.62f, 0.43f, 0.26f, 1.0f};
const Color kAntler{0.85f, 0.80f, 0.68f, 1.0f};

// Alpha matters for the two water colours: water is more see-through at the shore (0.55) than
// where it is deep (0.92). The bed colours below belong to the opaque ground picture.
const Color kDeepWater{0.10f, 0.25f, 0.45f, 0.92f};
const Color kShallowWater{0.26f, 0.58f, 0.70f, 0.55f};
const Color kWaterBed{0.16f, 0.36f, 0.50f, 1.0f};
const Color kDeepBed{0.09f, 0.21f, 0.38f, 1.0f};
const Color kSand{0.84f, 0.76f, 0.54f, 1.0f};
const Color kShoreGrass{0.60f, 0.66f, 0.38f, 1.0f};
const Color kMeadow{0.44f, 0.62f, 0.31f, 1.0f};
const Color kForestFloor{0.27f, 0.45f, 0.23f, 1.0f};
const Color kHighland{0.52f, 0.55f, 0.38f, 1.0f};
const Color kAutumn{0.82f, 0.58f, 0.26f, 1.0f};
const Color kHeath{0.66f, 0.50f, 0.66f, 1.0f};

}  // namespace

SampleWorldArt::SampleWorldArt(const SampleMapGenerator& map) : _map(map) {}

// Blends the random values at the four corners of a noise cell into a value from 0 to below 1. The
// seed is part of the salt, so another seed moves the tinted patches.
float SampleWorldArt::Tint(float x, float z) const {
  // Value noise of three cells a period, wrapping with the ground.
  constexpr int32_t kCells = 3;
  const float cell = kPeriod / float(kCells);
  const float fx = x / cell;
  const float fz = z / cell;
  const int32_t ix = int32_t(std::floor(fx));
  const int32_t iz = int32_t(std::floor(fz));
  // Easing the weights makes the slope zero at the cell borders, which hides the grid that plain
  // linear blending would show.
  const float tx = Smooth(0.0f, 1.0f, fx - float(ix));
  const float tz = Smooth(0.0f, 1.0f, fz - float(iz));
  const uint32_t salt = _map.Options().seed + 17u;
  auto at = [&](int32_t lx, int32_t lz) {
    // The double remainder brings negative cells into range as well: cell -1 becomes 2 and cell 3
    // becomes 0. This is what makes the noise join up at the period's edge.
    return Unit(Hash(((lx % kCells) + kCells) % kCells, ((lz % kCells) + kCells) % kCells, salt));
  };
  const float a = at(ix, iz) + (at(ix + 1, iz) - at(ix, iz)) * tx;
  const float b = at(ix, iz + 1) + (at(ix + 1, iz + 1) - at(ix, iz + 1)) * tx;
  return a + (b - a) * tz;
}

Color SampleWorldArt::GroundColor(float x, float z) const {
  // From here on the facet's centroid stands in for the point, so every point of a facet gets the
  // same colour.
  const Facet facet = FacetAt(x, z);
  const float h = _map.Ground(facet.cx, facet.cz);
  Color color;
  if (h < kWaterLevel) {
    // The bed darkens with depth and reaches its deepest colour 0.12 below the water level; at
    // 0.06 it is an even mix.
    color = Mix(kWaterBed, kDeepBed, Smooth(0.0f, 0.12f, kWaterLevel - h));
  } else if (h < kWaterLevel + 0.022f) {
    color = kSand;
  } else if (h < kWaterLevel + 0.045f) {
    color = kShoreGrass;
  } else {
    // Height bands blend one after another: meadow turns to forest floor between 0.50 and 0.62,
    // then to highland between 0.70 and 0.80. Later mixes cover earlier ones, so their order
    // matters.
    color = Mix(kMeadow, kForestFloor, Smooth(0.50f, 0.62f, h));
    color = Mix(color, kHighland, Smooth(0.70f, 0.80f, h));
    const float tint = Tint(facet.cx, facet.cz);
    // Tint values between 0.30 and 0.68 leave the ground as it is. Above that autumn grows to a
    // share of 0.55, below it heath grows to 0.45; at a tint of 0.74 autumn has 0.275.
    color = Mix(color, kAutumn, 0.55f * Smooth(0.68f, 0.80f, tint));
    color = Mix(color, kHeath, 0.45f * (1.0f - Smooth(0.18f, 0.30f, tint)));
  }
  // Facets repeat with the ground: their light and shade are keyed by the wrapped tile.
  const int32_t wrap = int32_t(kPeriod) / G::kLogicSize;
  const uint32_t h2 = Hash(((facet.column % wrap) + wrap) % wrap,
                           ((facet.row % wrap) + wrap) % wrap, facet.upper ? 1u : 2u);
  return Scaled(color, 0.93f + 0.12f * Unit(h2));
}

velk::Image SampleWorldArt::GroundPicture(float x, float z, float size, uint32_t pixels) const {
  velk::Image image;
  image.width = pixels;
  image.height = pixels;
  image.rgba.resize(size_t(pixels) * pixels * 4);
  // World units per texel. Colours are taken at texel centres, hence the half added to each index.
  const float step = size / float(pixels);
  for (uint32_t py = 0; py < pixels; ++py) {
    // Picture rows run downwards while z grows away, so row 0 samples just inside the far edge, z
    // + size.
    const float wz = z + size - (float(py) + 0.5f) * step;
    for (uint32_t px = 0; px < pixels; ++px) {
      const float wx = x + (float(px) + 0.5f) * step;
      const Color c = GroundColor(wx, wz);
      uint8_t* texel = &image.rgba[(size_t(py) * pixels + px) * 4];
      // Clamping comes before the conversion because a component above one would wrap round in the
      // byte and turn dark.
      texel[0] = uint8_t(std::lround(Clamp01(c.r) * 255.0f));
      texel[1] = uint8_t(std::lround(Clamp01(c.g) * 255.0f));
      texel[2] = uint8_t(std::lround(Clamp01(c.b) * 255.0f));
      texel[3] = 255;
    }
  }
  return image;
}

velk::Image SampleWorldArt::BigWorldAtlas() const {
  velk::Image atlas;
  atlas.width = atlas.height = 2 * kBlockPicture;
  atlas.rgba.resize(size_t(atlas.width) * atlas.height * 4);
  // The ground repeats every two blocks, so these four, a pair from each of the first two rows,
  // cover every block of the world.
  const int32_t bases[4] = {0, 1, G::kBlocksPerRow, G::kBlocksPerRow + 1};
  for (int slot = 0; slot < 4; ++slot) {
    const int32_t base = bases[slot];
    const velk::Image part = GroundPicture(float((base % G::kBlocksPerRow) * G::kBlockSize),
                                           // NOLINTNEXTLINE(bugprone-integer-division): the row
                                           float((base / G::kBlocksPerRow) * G::kBlockSize),
                                           float(G::kBlockSize), kBlockPicture);
    // Slot 0 lies bottom left, 1 bottom right, 2 top left, 3 top right; rows run from the top.
    const uint32_t left = uint32_t(slot % 2) * kBlockPicture;
    // Image rows start at the top but slots count from the bottom: slots 0 and 1 start at row 240,
    // slots 2 and 3 at row 0. The parts already have their far edge first, so their rows are
    // copied without flipping.
    const uint32_t top = uint32_t(1 - slot / 2) * kBlockPicture;
    for (uint32_t row = 0; row < kBlockPicture; ++row) {
      std::copy_n(&part.rgba[size_t(row) * kBlockPicture * 4], kBlockPicture * 4,
                  &atlas.rgba[(size_t(top + row) * atlas.width + left) * 4]);
    }
  }
  return atlas;
}

LowPolyModel SampleWorldArt::Terrain(float size, velk::Image atlas) const {
  LowPolyModel model;
  ModelMaterial material;
  material.name = "Ground";
  material.shader = kTerrainShader;
  material.picture = std::move(atlas);
  const int ground = model.AddMaterial(std::move(material));
  const float cell = size / float(kTerrainCells);
  const Vector3 up(0.0f, 1.0f, 0.0f);
  // The picture coordinates run from 0 to 1 across the whole mesh and so span all four atlas
  // places. The mesh itself does not choose the place of a block.
  auto vertex = [&](int i, int j) {
    const float x = -size * 0.5f + float(i) * cell;
    const float z = -size * 0.5f + float(j) * cell;
    return ModelVertex{
        {x, 0.0f, z}, up, {1, 1, 1, 1}, {float(i) / kTerrainCells, float(j) / kTerrainCells}};
  };
  for (int j = 0; j < kTerrainCells; ++j) {
    for (int i = 0; i < kTerrainCells; ++i) {
      model.Triangle(ground, vertex(i, j), vertex(i, j + 1), vertex(i + 1, j + 1));
      model.Triangle(ground, vertex(i, j), vertex(i + 1, j + 1), vertex(i + 1, j));
    }
  }
  return model;
}

LowPolyModel SampleWorldArt::Water(float x, float z, float size) const {
  LowPolyModel model;
  ModelMaterial material;
  material.name = "Water";
  material.shader = kWaterShader;
  const int water = model.AddMaterial(std::move(material));
  const float tile = float(G::kLogicSize);
  // A remainder smaller than a tile is dropped, so `size` should be a multiple of the logic tile
  // or a strip stays without water.
  const int tiles = int(size / tile);
  const Vector3 up(0.0f, 1.0f, 0.0f);
  auto corner = [&](int i, int j) {
    const float lx = float(i) * tile;
    const float lz = float(j) * tile;
    // Depth is measured at the corner itself, not at the facet's centroid. A corner on dry ground
    // gives a negative depth, which Smooth turns into 0, the shallow colour; full depth colour is
    // reached 0.1 below the water level.
    const float depth = Smooth(0.0f, 0.1f, kWaterLevel - _map.Ground(x + lx, z + lz));
    return ModelVertex{{lx, kWaterHeight, lz}, up, Mix(kShallowWater, kDeepWater, depth), {}};
  };
  for (int j = 0; j < tiles; ++j) {
    for (int i = 0; i < tiles; ++i) {
      const float cx = x + float(i) * tile;
      const float cz = z + float(j) * tile;
      // The same facets as the ground's picture, so that water and shore meet.
      const Facet upper = FacetAt(cx + tile * 0.25f, cz + tile * 0.75f);
      const Facet lower = FacetAt(cx + tile * 0.75f, cz + tile * 0.25f);
      // This must stay the same test as in GroundColor: centroid ground strictly below the water
      // level. Otherwise water would cover sand or leave the bed bare. Each half is decided alone,
      // so a tile may hold one triangle, two or none.
      if (_map.Ground(upper.cx, upper.cz) < kWaterLevel)
        model.Triangle(water, corner(i, j), corner(i, j + 1), corner(i + 1, j + 1));
      if (_map.Ground(lower.cx, lower.cz) < kWaterLevel)
        model.Triangle(water, corner(i, j), corner(i + 1, j + 1), corner(i + 1, j));
    }
  }
  return model;
}

LowPolyModel SampleWorldArt::Decoration(const std::string& kind) const {
  LowPolyModel model;
  const int material = VertexColored(model, kind);
  // The salt comes from the name's length and first letter, so a kind looks the same in every run
  // and whatever the map's seed. An empty name is guarded here and then refused by the last
  // branch.
  Shapes shapes(model, material, Hash(int32_t(kind.size()), kind.empty() ? 0 : kind[0], 5u));
  const Vector3 ground(0.0f, 0.0f, 0.0f);
  if (kind == "Pine") {
    // The tiers overlap so that no gap shows between them: the lowest cone ends at 3.2, while the
    // next starts at 2.0. Small turns keep the sides of the tiers from lining up.
    shapes.Cone(ground, 0.24f, 1.4f, 5, kBark, 0.18f);
    shapes.Cone({0.0f, 0.9f, 0.0f}, 1.6f, 2.3f, 7, kPineGreen);
    shapes.Cone({0.0f, 2.0f, 0.0f}, 1.2f, 2.0f, 7, Scaled(kPineGreen, 1.1f), 0.0f, 0.07f);
    shapes.Cone({0.0f, 3.1f, 0.0f}, 0.8f, 1.8f, 6, Scaled(kPineGreen, 1.2f), 0.0f, 0.03f);
  } else if (kind == "Fir") {
    shapes.Cone(ground, 0.22f, 1.0f, 5, kBark, 0.16f);
    shapes.Cone({0.0f, 0.6f, 0.0f}, 1.35f, 3.0f, 8, kFirGreen);
    shapes.Cone({0.0f, 2.3f, 0.0f}, 0.95f, 3.2f, 7, Scaled(kFirGreen, 1.15f), 0.0f, 0.05f);
  } else if (kind == "Birch") {
    shapes.Cone(ground, 0.17f, 2.6f, 5, kBirchBark, 0.12f);
    shapes.Blob({0.0f, 3.1f, 0.0f}, {1.35f, 1.15f, 1.35f}, 0.35f, kBirchLeaves);
    shapes.Blob({0.45f, 3.9f, -0.2f}, {0.85f, 0.8f, 0.85f}, 0.3f, Scaled(kBirchLeaves, 1.12f));
  } else if (kind == "Rock") {
    // The stones reach below zero, so they sit in the ground rather than on it.
    shapes.Blob({0.0f, 0.35f, 0.0f}, {1.2f, 0.75f, 1.0f}, 0.45f, kStone);
    shapes.Blob({0.7f, 0.2f, 0.5f}, {0.55f, 0.4f, 0.5f}, 0.4f, Scaled(kStone, 0.9f));
    shapes.Blob({-0.2f, 0.85f, -0.1f}, {0.6f, 0.25f, 0.55f}, 0.3f, kMoss);
  } else if (kind == "Bush") {
    shapes.Blob({0.0f, 0.45f, 0.0f}, {0.85f, 0.6f, 0.85f}, 0.35f, kBushGreen);
    shapes.Blob({0.55f, 0.35f, 0.3f}, {0.55f, 0.45f, 0.55f}, 0.3f, Scaled(kBushGreen, 1.1f));
    shapes.Blob({0.2f, 0.95f, 0.1f}, {0.14f, 0.14f, 0.14f}, 0.1f, kBerry);
  } else if (kind == "Deer") {
    // The parts are sunk into each other: the body's underside is at 0.72 and the legs rise to
    // 0.76, and the antlers start at 1.6 inside a head that ends at 1.63. The head points towards
    // +z.
    shapes.Box({0.0f, 1.0f, 0.0f}, {0.28f, 0.28f, 0.7f}, kDeerBrown);
    shapes.Box({0.0f, 1.45f, 0.72f}, {0.16f, 0.18f, 0.26f}, Scaled(kDeerBrown, 1.1f));
    for (float sx : {-0.18f, 0.18f}) {
      for (float sz : {-0.5f, 0.5f})
        shapes.Box({sx, 0.38f, sz}, {0.07f, 0.38f, 0.07f}, Scaled(kDeerBrown, 0.85f));
      shapes.Cone({sx * 0.8f, 1.6f, 0.68f}, 0.05f, 0.5f, 4, kAntler);
    }
  } else {
    throw velk::ArgumentError("no decoration model for the kind " + kind);
  }
  return model;
}

LowPolyModel SampleWorldArt::Cloud() const {
  velk::Image picture;
  picture.width = kCloudPicture;
  picture.height = kCloudPicture;
  picture.rgba.resize(size_t(kCloudPicture) * kCloudPicture * 4);
  const uint32_t half = kCloudPicture / 2;
  // One stream serves all four shapes in turn, so an extra draw anywhere changes everything after
  // it.
  velk::RandomStream random(_map.Options().seed * 31u + 3u);
  for (uint32_t shape = 0; shape < 4; ++shape) {
    // Each shape is a cluster of soft puffs, flatter at its bottom.
    struct Puff {
      float x, y, r;
    };
    std::vector<Puff> puffs;
    const int count = 5 + int(shape);
    for (int i = 0; i < count; ++i) {
      const float along = (float(i) + 0.5f) / float(count);
      // Puffs are spread along the middle and shrink towards both ends: of five, the outer ones
      // keep 0.76 of their drawn radius. The braces fix the order of the two random draws from
      // left to right; as plain function arguments their order would be unspecified.
      puffs.push_back({0.18f + 0.64f * along, 0.45f + random.Range(-0.06f, 0.12f),
                       random.Range(0.12f, 0.2f) * (1.0f - 0.6f * std::abs(along - 0.5f))});
    }
    const uint32_t ox = (shape % 2) * half;
    const uint32_t oy = (shape / 2) * half;
    for (uint32_t y = 0; y < half; ++y) {
      for (uint32_t x = 0; x < half; ++x) {
        const float u = (float(x) + 0.5f) / float(half);
        const float v = 1.0f - (float(y) + 0.5f) / float(half);
        float density = 0.0f;
        for (const Puff& puff : puffs) {
          const float dx = (u - puff.x) / puff.r;
          const float dy = (v - puff.y) / puff.r;
          // A puff adds 1 at its centre and about 0.2 at its radius. That is below the 0.25 where
          // alpha begins, so a lone puff has vanished there, while overlapping puffs add up and
          // merge.
          density += std::exp(-(dx * dx + dy * dy) * 1.6f);
        }
        // The four edge factors bring alpha down to zero over the outer 8 percent of each quarter,
        // about 10 of 128 texels, so neighbouring shapes do not run into each other in the shared
        // picture.
        const float alpha = Smooth(0.25f, 1.1f, density) * Smooth(0.0f, 0.08f, u) *
                            Smooth(0.0f, 0.08f, 1.0f - u) * Smooth(0.0f, 0.08f, v) *
                            Smooth(0.0f, 0.08f, 1.0f - v);
        const float shade = 0.82f + 0.18f * Smooth(0.3f, 0.7f, v);
        uint8_t* texel = &picture.rgba[(size_t(oy + y) * kCloudPicture + ox + x) * 4];
        texel[0] = uint8_t(std::lround(255.0f * shade));
        texel[1] = uint8_t(std::lround(255.0f * shade));
        // A faint blue cast. The limit of one is needed because a full shade would give 265 and
        // wrap in the byte.
        texel[2] = uint8_t(std::lround(255.0f * std::min(1.0f, shade * 1.04f)));
        texel[3] = uint8_t(std::lround(255.0f * Clamp01(alpha)));
      }
    }
  }
  LowPolyModel model;
  ModelMaterial material;
  material.name = "Cloud";
  material.shader = kCloudShader;
  material.doubleSided = true;
  material.picture = std::move(picture);
  const int cloud = model.AddMaterial(std::move(material));
  const Vector3 toward(0.0f, 0.0f, -1.0f);
  const float w = kCloudWidth * 0.5f;
  const float h = kCloudHeight * 0.5f;
  // The quad's picture coordinates cover all four shapes; choosing one of them is not done in the
  // mesh. Its corner order makes it face -z, as the normals say.
  const ModelVertex a{{-w, -h, 0.0f}, toward, {1, 1, 1, 1}, {0.0f, 0.0f}};
  const ModelVertex b{{-w, h, 0.0f}, toward, {1, 1, 1, 1}, {0.0f, 1.0f}};
  const ModelVertex c{{w, h, 0.0f}, toward, {1, 1, 1, 1}, {1.0f, 1.0f}};
  const ModelVertex d{{w, -h, 0.0f}, toward, {1, 1, 1, 1}, {1.0f, 0.0f}};
  model.Triangle(cloud, a, b, c);
  model.Triangle(cloud, a, c, d);
  return model;
}

LowPolyModel SampleWorldArt::Area(float size) {
  LowPolyModel model;
  ModelMaterial material;
  material.name = "area";
  material.shader = kAreaShader;
  material.doubleSided = true;
  const int index = model.AddMaterial(std::move(material));
  auto corner = [&](float u, float v) {
    ModelVertex vertex;
    // Centred on x and z like the terrain, so both can be placed at a block's centre, whereas the
    // water is laid out from its corner.
    vertex.position = {(u - 0.5f) * size, kAreaHeight, (v - 0.5f) * size};
    vertex.normal = {0.0f, 1.0f, 0.0f};
    vertex.uv = {u, v};
    return vertex;
  };
  // Clockwise seen from above: near left, far left, far right; near left, far right, near right.
  model.Triangle(index, corner(0, 0), corner(0, 1), corner(1, 1));
  model.Triangle(index, corner(0, 0), corner(1, 1), corner(1, 0));
  return model;
}

velk::Image SampleWorldArt::TemperatureMask(uint32_t pixels) const {
  velk::Image mask;
  mask.width = mask.height = pixels;
  // Only red is written below, so green, blue and alpha all stay zero.
  mask.rgba.assign(size_t(pixels) * pixels * 4, 0);
  const float world = float(G::kBlockSize * G::kBlocksPerRow);
  for (uint32_t row = 0; row < pixels; ++row) {
    // Rows from the top: the far (north) edge first.
    const float z = world * (1.0f - (float(row) + 0.5f) / float(pixels));
    for (uint32_t column = 0; column < pixels; ++column) {
      const float x = world * (float(column) + 0.5f) / float(pixels);
      const float north = z / world;
      const float high = Smooth(0.5f, 0.8f, _map.Ground(x, z));
      // The weights add up to exactly 1 in the far north on the highest ground. Low ground halfway
      // north gives 0.15 + 0.275 = 0.425, stored as 108.
      const float coolness = Clamp01(0.15f + 0.55f * north + 0.3f * high);
      uint8_t* texel = &mask.rgba[(size_t(row) * pixels + column) * 4];
      texel[0] = static_cast<uint8_t>(std::lround(coolness * 255.0f));
    }
  }
  return mask;
}

std::vector<std::string> SampleWorldArt::Write(const std::string& outDir,
                                               const std::string& seasonPrefix,
                                               int32_t smallWorldId) const {
  const fs::path out(outDir);
  std::vector<std::string> written;
  // The last part of the path names both the file and the glTF model. Write stops at the first
  // failure, and files written before it stay on disk.
  auto writeModel = [&](const std::string& path, const LowPolyModel& model) {
    WriteAsset(out, path, ".gltf", model.ToGltf(fs::path(path).filename().string()), written);
  };

  // The same four base blocks as in the atlas. Each water model is named after its block number,
  // so names and picture places refer to the same ground.
  const int32_t bases[4] = {0, 1, G::kBlocksPerRow, G::kBlocksPerRow + 1};
  for (int32_t base : bases) {
    writeModel(fmt::format("models/prefabs/map/water{}", base),
               Water(float((base % G::kBlocksPerRow) * G::kBlockSize),
                     // NOLINTNEXTLINE(bugprone-integer-division): the block's row
                     float((base / G::kBlocksPerRow) * G::kBlockSize), float(G::kBlockSize)));
  }
  const LowPolyModel bigTerrain = Terrain(float(G::kBlockSize), BigWorldAtlas());
  writeModel("models/prefabs/" + seasonPrefix + "MapTerrain", bigTerrain);
  // From high above a block shows its baked ground, one model a virtual-texture level; the
  // sample's ground is the same picture at every level.
  for (int32_t level = 0; level < kBakedLevels; ++level)
    writeModel(fmt::format("models/prefabs/{}MapBakeTerrain{}", seasonPrefix, level), bigTerrain);

  // The small world: one block whose every atlas place holds its one picture.
  const velk::Image small =
      GroundPicture(0.0f, 0.0f, float(G::kSmallWorldSize), kSmallWorldPicture);
  velk::Image smallAtlas;
  smallAtlas.width = smallAtlas.height = 2 * kSmallWorldPicture;
  smallAtlas.rgba.resize(size_t(smallAtlas.width) * smallAtlas.height * 4);
  // The remainder repeats the picture downwards and the inner loop repeats it sideways. All four
  // quarters are equal, so whichever place a block takes, it shows the same ground.
  for (uint32_t row = 0; row < smallAtlas.height; ++row) {
    for (uint32_t copy = 0; copy < 2; ++copy) {
      std::copy_n(
          &small.rgba[size_t(row % kSmallWorldPicture) * kSmallWorldPicture * 4],
          kSmallWorldPicture * 4,
          &smallAtlas.rgba[(size_t(row) * smallAtlas.width + copy * kSmallWorldPicture) * 4]);
    }
  }
  const LowPolyModel smallTerrain = Terrain(float(G::kSmallWorldSize), std::move(smallAtlas));
  writeModel(fmt::format("models/prefabs/S{}MapTerrain", smallWorldId), smallTerrain);
  for (int32_t level = 0; level < kBakedLevels; ++level) {
    writeModel(fmt::format("models/prefabs/S{}MapBakeTerrain{}", smallWorldId, level),
               smallTerrain);
  }
  writeModel("models/prefabs/map/waterS", Water(0.0f, 0.0f, float(G::kSmallWorldSize)));

  // The kind keeps its capital for Decoration, which compares names exactly, and is lowered only
  // for the path. A name added to kDecorations without a branch there makes Write throw.
  for (const char* kind : kDecorations)
    writeModel("models/prefabs/map/" + Lower(kind), Decoration(kind));
  writeModel("world/cloud", Cloud());

  // The far land under the whole world.
  const float world = float(G::kBlockSize * G::kBlocksPerRow);
  // One picture of the whole square, not a repeated tile. With ten blocks a row it has 120 texels
  // a block, half the detail of the atlas.
  const std::vector<std::byte> bake =
      velk::EncodePng(GroundPicture(0.0f, 0.0f, world, kWorldPicture));
  WriteAsset(out, "world/WorldBake", ".png",
             std::string(reinterpret_cast<const char*>(bake.data()), bake.size()), written);

  // The territory areas share one model; the map data places one over each block.
  writeModel("models/prefabs/map/area", Area(float(G::kBlockSize)));
  const std::vector<std::byte> temperature = velk::EncodePng(TemperatureMask(kTemperaturePicture));
  WriteAsset(out, "models/textures/" + seasonPrefix + "TemperatureMask", ".png",
             std::string(reinterpret_cast<const char*>(temperature.data()), temperature.size()),
             written);

  // Day and night: a warm sun and clear sky, then a pale blue moon.
  ETParam environment;
  environment.DayTFactor.EnvironmentColor = {0.52f, 0.56f, 0.64f, 1.0f};
  environment.DayTFactor.MainLightColor = {1.0f, 0.95f, 0.84f, 1.0f};
  environment.DayTFactor.MainLightIntensity = 1.05f;
  environment.NightTFactor.EnvironmentColor = {0.16f, 0.2f, 0.34f, 1.0f};
  environment.NightTFactor.MainLightColor = {0.55f, 0.65f, 0.95f, 1.0f};
  environment.NightTFactor.MainLightIntensity = 0.45f;
  environment.ChangeDelay = 1.5f;
  WriteAsset(out, "world/Environment", ".asset", velk::DataAsset::ToJson(environment), written);
  return written;
}
