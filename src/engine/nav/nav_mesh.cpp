// Baking voxelises the triangles tile by tile into height layers, which are stored as the baked
// data. Adding the data builds a tile cache over those layers and the polygon mesh from it; carving
// obstacles mark voxels of the layers unwalkable and rebuild the tiles they touch.
#include "engine/nav/nav_mesh.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/content/bundle_format.h"
#include "engine/gfx/mesh.h"
#include "engine/math/mathf.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace velk {
namespace {

// Turns triangles into a self-checking run of bytes, and such bytes into live meshes that path,
// ray and nearest-point queries run on. `Bake` writes a header, the size-prefixed layers and a
// closing checksum; `NavWorld::Load` reads them in the same order and refuses what does not fit.
// One `NavWorld` holds the live meshes and the registered obstacles, and both the `NavMesh`
// functions and the obstacle components work through it. Obstacle edits just set a flag: each
// query calls `Sync` first, which carves and rebuilds before the query reads the mesh.
constexpr char kMagic[4] = {'V', 'K', 'N', 'V'};
// `Load` accepts this number and no other. The header and the layer headers are stored as raw
// structs, so a changed layout, even one that comes from the library, needs a new number.
constexpr uint32_t kVersion = 1;
// `BakeTile` keeps at most this many floors above one another in a tile. It is also a factor of
// the stored tile capacity, which `Load` recomputes, so changing it makes existing data fail to
// load.
constexpr int kLayersPerTile = 4;
/// The most tiles (times layers) that baked data may declare.
constexpr int kMaxTiles = 1 << 20;
// Written into the baked header and compared for equality in `Load`, so changing it makes existing
// data fail to load.
constexpr int kMaxObstacles = 1024;
// Sizes the polygon and corner buffers on the stack. A route over more polygons is cut off at this
// count and so reported as partial.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxNodes = 4096;
/// How far from a path's ends the mesh is searched for them.
constexpr float kEndSearch[3] = {2.0f, 4.0f, 2.0f};
/// Bounds the rebuild loop after obstacle changes; each round rebuilds some tiles.
constexpr int kMaxUpdateRounds = 4096;

/// Layers are stored as they are: the bytes are covered by a checksum, and keeping them plain
/// lets every size be checked before the library reads them.
struct PlainCompressor : dtTileCacheCompressor {
  // The library sizes the buffer for `compress` with this, and a plain copy needs exactly the
  // input's size.
  int maxCompressedSize(const int bufferSize) override { return bufferSize; }
  dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                    const int maxCompressedSize, int* compressedSize) override {
    if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(compressed, buffer, bufferSize);
    *compressedSize = bufferSize;
    return DT_SUCCESS;
  }
  dtStatus decompress(const unsigned char* compressed, const int compressedSize,
                      unsigned char* buffer, const int maxBufferSize, int* bufferSize) override {
    if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(buffer, compressed, compressedSize);
    *bufferSize = compressedSize;
    return DT_SUCCESS;
  }
};

/// Baked voxels carry the library's walkable area; polygons get ours, and a flag bit per area
/// that area masks select.
struct AreaFlags : dtTileCacheMeshProcess {
  // Called by the tile cache for each tile it builds, so the areas and flags survive the rebuilds
  // that obstacles cause.
  void process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
               unsigned short* polyFlags) override {
    for (int i = 0; i < params->polyCount; ++i) {
      // The area has to be translated before the flag is derived from it, or the bit would stand
      // for the library's number and no mask for our area would match. The four low bits pick the
      // flag: area 3 gives 1 << 3 = 8, and area 19 shares that bit.
      if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA) polyAreas[i] = NavMesh::kWalkableArea;
      polyFlags[i] = static_cast<unsigned short>(1u << (polyAreas[i] & 15));
    }
  }
};

// Each tile cache keeps pointers to these objects, so they have to outlive the live meshes. They
// hold no state of their own per mesh and are shared by all of them.
PlainCompressor gCompressor;
AreaFlags gAreaFlags;
dtTileCacheAlloc gAlloc;

/// What the stored bytes begin with.
struct Header {
  char magic[4];
  uint32_t version;
  dtTileCacheParams cache;
  dtNavMeshParams mesh;
  int32_t tilesX;
  int32_t tilesZ;
  // How many layers follow, each behind its uint32 size. This may be less than the tile capacity,
  // since a tile without walkable floors adds none.
  uint32_t layerCount;
};

// Copies the value's memory as it is, so T has to be trivially copyable and numbers keep the
// machine's byte order. `Load` reads them back with the matching memcpy.
template <class T>
void Append(std::vector<uint8_t>& out, const T& value) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
  out.insert(out.end(), bytes, bytes + sizeof(T));
}

uint32_t Checksum(const uint8_t* bytes, size_t size) {
  return BundleCrc32(std::span(reinterpret_cast<const std::byte*>(bytes), size));
}

// The library allocates these objects with its own allocator, so each has to go back through its
// own free function and not through delete.
struct RecastDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcHeightfieldLayerSet* p) const { rcFreeHeightfieldLayerSet(p); }
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
  void operator()(dtTileCache* p) const { dtFreeTileCache(p); }
};
template <class T>
using Owned = std::unique_ptr<T, RecastDeleter>;

// The logarithm rounded down: 512 gives 9 and 1000 also gives 9. Zero gives 0. Values have to stay
// below 2^30, or the shift would overflow; callers pass tile counts bounded by `kMaxTiles`.
int Log2(int value) {
  int bits = 0;
  while ((1 << (bits + 1)) <= value)
    ++bits;
  return bits;
}

Vector3 ToVector(const float* v) { return Vector3(v[0], v[1], v[2]); }

bool Finite(const float* v, int count) {
  return std::all_of(v, v + count, [](float f) { return std::isfinite(f); });
}

/// The layers of one baked tile, each as a tile cache blob.
void BakeTile(rcContext& context, const rcConfig& base, int tx, int tz,
              const std::vector<float>& vertices, const std::vector<int>& triangles,
              std::vector<std::vector<uint8_t>>& layers) {
  rcConfig config = base;
  float tileWorld = config.tileSize * config.cs;
  // The tile's box is widened by the border so that voxels near its edge see the geometry next
  // door. With 48 cells of 0.25 and a border of 5, tile 1 covers 12 to 24 and is voxelised from
  // 10.75 to 25.25: 58 cells, which has to agree with `config.width`.
  config.bmin[0] = base.bmin[0] + tx * tileWorld - config.borderSize * config.cs;
  config.bmin[2] = base.bmin[2] + tz * tileWorld - config.borderSize * config.cs;
  config.bmax[0] = base.bmin[0] + (tx + 1) * tileWorld + config.borderSize * config.cs;
  config.bmax[2] = base.bmin[2] + (tz + 1) * tileWorld + config.borderSize * config.cs;

  int vertexCount = static_cast<int>(vertices.size() / 3);
  int triangleCount = static_cast<int>(triangles.size() / 3);
  Owned<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&context, *solid, config.width, config.height, config.bmin,
                                     config.bmax, config.cs, config.ch))
    throw StateError("nav bake: out of memory for a height field");
  // Starts at zero because the marking call only sets the triangles that are flat enough. Steeper
  // ones stay 0 but are still voxelised, so they act as walls.
  std::vector<unsigned char> areas(triangleCount, 0);
  rcMarkWalkableTriangles(&context, config.walkableSlopeAngle, vertices.data(), vertexCount,
                          triangles.data(), triangleCount, areas.data());
  if (!rcRasterizeTriangles(&context, vertices.data(), vertexCount, triangles.data(), areas.data(),
                            triangleCount, *solid, config.walkableClimb))
    throw StateError("nav bake: the triangles could not be voxelised");
  // This filter comes first because it turns low steps above walkable floor walkable. Run after
  // the next two, it could bring back voxels that they had ruled out as ledges or as too low to
  // stand in.
  rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *solid);
  rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *solid);

  Owned<rcCompactHeightfield> compact(rcAllocCompactHeightfield());
  // The calls run left to right and each needs the result of the one before. Erosion pulls the
  // walkable area back from walls and edges by the agent's radius, so the agent can be treated as
  // a point when paths are searched.
  if (!compact ||
      !rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb, *solid,
                                 *compact) ||
      !rcErodeWalkableArea(&context, config.walkableRadius, *compact))
    throw StateError("nav bake: the walkable voxels could not be built");
  // Floors that lie above one another, such as a bridge and the road below it, end up in separate
  // layers. This step also cuts the border off again, leaving a grid of `tileSize` cells a side.
  Owned<rcHeightfieldLayerSet> set(rcAllocHeightfieldLayerSet());
  if (!set ||
      !rcBuildHeightfieldLayers(&context, *compact, config.borderSize, config.walkableHeight, *set))
    throw StateError("nav bake: the height layers could not be built");

  for (int i = 0; i < std::min(set->nlayers, kLayersPerTile); ++i) {
    const rcHeightfieldLayer& layer = set->layers[i];
    dtTileCacheLayerHeader header{};
    header.magic = DT_TILECACHE_MAGIC;
    header.version = DT_TILECACHE_VERSION;
    header.tx = tx;
    // The library calls its second ground axis y; it is our z.
    header.ty = tz;
    header.tlayer = i;
    dtVcopy(header.bmin, layer.bmin);
    dtVcopy(header.bmax, layer.bmax);
    // The stored header has one byte for each of these. They fit because `Bake` limits the tile
    // size to 200 cells.
    header.width = static_cast<unsigned char>(layer.width);
    header.height = static_cast<unsigned char>(layer.height);
    header.minx = static_cast<unsigned char>(layer.minx);
    header.maxx = static_cast<unsigned char>(layer.maxx);
    header.miny = static_cast<unsigned char>(layer.miny);
    header.maxy = static_cast<unsigned char>(layer.maxy);
    header.hmin = static_cast<unsigned short>(layer.hmin);
    header.hmax = static_cast<unsigned short>(layer.hmax);
    unsigned char* data = nullptr;
    int size = 0;
    if (dtStatusFailed(dtBuildTileCacheLayer(&gCompressor, &header, layer.heights, layer.areas,
                                             layer.cons, &data, &size)))
      throw StateError("nav bake: a tile layer could not be stored");
    layers.emplace_back(data, data + size);
    // The library allocated the blob, so it is released with dtFree once its bytes are copied.
    dtFree(data);
  }
}

/// Throws `IoError` naming what is wrong with stored bytes.
[[noreturn]] void Refuse(const char* what) { throw IoError(std::string("nav data: ") + what); }

/// Checks one stored layer against the header before the library reads it.
void CheckLayer(const Header& header, const uint8_t* bytes, size_t size) {
  size_t headerSize = dtAlign4(sizeof(dtTileCacheLayerHeader));
  if (size < headerSize) Refuse("a tile layer is truncated");
  dtTileCacheLayerHeader layer;
  // Copied out because a layer may begin at any offset in the stored bytes, with no alignment for
  // the struct.
  std::memcpy(&layer, bytes, sizeof(layer));
  if (layer.magic != DT_TILECACHE_MAGIC || layer.version != DT_TILECACHE_VERSION)
    Refuse("a tile layer has a wrong mark");
  // `Load` builds just the tiles of this grid, and this limit on layers is what the tile capacity
  // was computed from.
  if (layer.tx < 0 || layer.tx >= header.tilesX || layer.ty < 0 || layer.ty >= header.tilesZ ||
      layer.tlayer < 0 || layer.tlayer >= kLayersPerTile)
    Refuse("a tile layer lies outside the mesh");
  if (layer.width == 0 || layer.height == 0 || layer.maxx >= layer.width ||
      layer.maxy >= layer.height || layer.minx > layer.maxx || layer.miny > layer.maxy ||
      !Finite(layer.bmin, 3) || !Finite(layer.bmax, 3))
    Refuse("a tile layer has impossible bounds");
  // After the header come three planes of one byte a cell: heights, areas and links. A 48 by 48
  // layer therefore needs 6912 bytes more than its header. `MendLinks` finds its planes by this
  // arithmetic and depends on the check.
  if (size != headerSize + size_t(layer.width) * layer.height * 3)
    Refuse("a tile layer has the wrong size");
}

/// Keeps only the voxel links that the mesh builder can follow: a link must stay on the grid, lead
/// to a walkable voxel, and be returned. Baked layers satisfy this already; a layer that does not
/// would send the builder off the grid.
void MendLinks(uint8_t* layerBytes) {
  dtTileCacheLayerHeader header;
  std::memcpy(&header, layerBytes, sizeof(header));
  const int width = header.width;
  const int height = header.height;
  const size_t cells = size_t(width) * height;
  // Skips the header and the plane of heights; the links follow one plane further on.
  const uint8_t* areas = layerBytes + dtAlign4(sizeof(dtTileCacheLayerHeader)) + cells;
  uint8_t* links = const_cast<uint8_t*>(areas) + cells;
  // Direction 0 is -x, 1 is +y, 2 is +x and 3 is -y, so the opposite of a direction is (dir + 2) &
  // 3. The order has to match the link bits in the stored layer.
  static constexpr int kStepX[4] = {-1, 0, 1, 0};
  static constexpr int kStepY[4] = {0, 1, 0, -1};
  // Tests a link from both ends. Since the conditions are the same seen from either voxel, links
  // are kept or dropped in pairs.
  auto linked = [&](int x, int y, int dir) {
    int nx = x + kStepX[dir];
    int ny = y + kStepY[dir];
    if (nx < 0 || ny < 0 || nx >= width || ny >= height) return false;
    size_t here = size_t(x) + size_t(y) * width;
    size_t there = size_t(nx) + size_t(ny) * width;
    return (links[here] & (1 << dir)) != 0 && areas[there] != DT_TILECACHE_NULL_AREA &&
           areas[here] != DT_TILECACHE_NULL_AREA && (links[there] & (1 << ((dir + 2) & 3))) != 0;
  };
  std::vector<uint8_t> kept(cells);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      size_t here = size_t(x) + size_t(y) * width;
      // The upper four bits mark openings to neighbouring tiles and pass unchanged; losing them
      // would cut the tile off from the ones beside it. The lower four are built anew from the
      // links that hold.
      uint8_t mask = links[here] & 0xf0;
      for (int dir = 0; dir < 4; ++dir)
        if (linked(x, y, dir)) mask |= uint8_t(1 << dir);
      kept[here] = mask;
    }
  std::memcpy(links, kept.data(), cells);
}

/// Moves a stored layer's bounds, which place its voxels in the world, by `shift`.
void Shift(uint8_t* layerBytes, const float* shift) {
  dtTileCacheLayerHeader header;
  std::memcpy(&header, layerBytes, sizeof(header));
  // Both corners move alike, so the layer's size and its heights, which count from the lower
  // corner, stay valid. `Load` has to move the grid origins by the same amount, or the voxels
  // would leave their tiles.
  dtVadd(header.bmin, header.bmin, shift);
  dtVadd(header.bmax, header.bmax, shift);
  std::memcpy(layerBytes, &header, sizeof(header));
}

}  // namespace

namespace detail {

// What `NavWorld` remembers about one obstacle between calls; the component owns it.
struct ObstacleState {
  /// The obstacle's handle in each live mesh it carves, by the mesh's place in the list.
  std::vector<std::pair<const void*, dtObstacleRef>> refs;
  // The matrix last carved with, meaningful once `dirty` has been cleared.
  Matrix4x4 pose;
  bool dirty = true;
  // The obstacle's index in the world's list, or -1 while it is not listed.
  int slot = -1;
};

/// One live mesh: the cache of layers, the polygons built from it and a query over them.
struct LiveMesh {
  // Keeps the data alive while it is in use, and identifies the mesh in `Add` and `Remove`.
  Ref<NavMeshData> data;
  Owned<dtTileCache> cache;
  Owned<dtNavMesh> mesh;
  // Members are destroyed in reverse order, so the query goes before the mesh it points to.
  Owned<dtNavMeshQuery> query;
  int tilesX = 0;
  int tilesZ = 0;
};

// The one registry of live meshes and obstacles. It has no locking, so calls have to come from one
// thread at a time.
class NavWorld {
 public:
  static NavWorld& Get() {
    // Created on first use and not deleted, so an obstacle destroyed late in the program's
    // shutdown can still unregister.
    static auto* world = new NavWorld;
    return *world;
  }

  // Data that is already live is left as it is, even if the offset differs; to move it, remove it
  // first.
  void Add(NavMeshData& data, Vector3 offset) {
    for (const auto& live : _meshes)
      if (live->data.Get() == &data) return;
    // Loading may throw, so it finishes before the list is changed.
    auto live = Load(data, offset);
    _meshes.push_back(std::move(live));
    // Makes the next `Sync` carve each obstacle again, this time into the new mesh as well.
    for (NavMeshObstacle* obstacle : _obstacles)
      obstacle->_state->dirty = true;
  }

  void Remove(const NavMeshData* data) {
    auto it = std::find_if(_meshes.begin(), _meshes.end(),
                           [&](const auto& live) { return live->data.Get() == data; });
    if (it == _meshes.end()) return;
    const void* key = it->get();
    // Handles are keyed by the mesh's address, which a later mesh could be given again, so they
    // have to be dropped along with it. They need no removal in the cache, which is about to be
    // destroyed.
    for (NavMeshObstacle* obstacle : _obstacles) {
      auto& refs = obstacle->_state->refs;
      refs.erase(std::remove_if(refs.begin(), refs.end(),
                                [&](const auto& entry) { return entry.first == key; }),
                 refs.end());
    }
    _meshes.erase(it);
  }

  void RemoveAll() {
    while (!_meshes.empty())
      Remove(_meshes.back()->data.Get());
  }

  void AddObstacle(NavMeshObstacle& obstacle) {
    auto& state = *obstacle._state;
    if (state.slot >= 0) return;
    state.slot = static_cast<int>(_obstacles.size());
    state.dirty = true;
    _obstacles.push_back(&obstacle);
  }

  void RemoveObstacle(NavMeshObstacle& obstacle) {
    auto& state = *obstacle._state;
    if (state.slot < 0) return;
    // This queues the removal; the affected tiles are rebuilt by the next `Sync`.
    Uncarve(state);
    // The last obstacle fills the gap, so removal takes no search. From A, B, C, removing A leaves
    // C, B with C now in slot 0. If the obstacle is itself the last one, these lines write its own
    // slot back, which is why the reset to -1 has to come after them.
    NavMeshObstacle* last = _obstacles.back();
    _obstacles[state.slot] = last;
    last->_state->slot = state.slot;
    _obstacles.pop_back();
    state.slot = -1;
  }

  /// Carves moved and changed obstacles and rebuilds the tiles they touch.
  void Sync() {
    for (NavMeshObstacle* obstacle : _obstacles) {
      auto& state = *obstacle->_state;
      const Transform* transform = obstacle->GetTransform();
      if (!transform) continue;
      const Matrix4x4& pose = transform->GetLocalToWorldMatrix();
      // The pose comparison notices movement; the flag covers changed shapes, new obstacles and
      // new meshes, which leave the pose alone.
      if (!state.dirty && pose == state.pose) continue;
      // The old hole has to go before a new one is cut, or the obstacle would block both places.
      Uncarve(state);
      state.pose = pose;
      state.dirty = false;
      for (auto& live : _meshes)
        Carve(*obstacle, *live);
    }
    // Runs even when no obstacle changed, because `RemoveObstacle` may have left removals waiting.
    for (auto& live : _meshes)
      Settle(*live);
  }

  void Triangulate(NavMeshTriangulation& out) const {
    for (const auto& live : _meshes) {
      const dtNavMesh& mesh = *live->mesh;
      for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile || !tile->header) continue;
        // Polygon indices count from the tile's own first vertex, so they are offset by what is
        // already in the output.
        int first = static_cast<int>(out.vertices.size());
        for (int v = 0; v < tile->header->vertCount; ++v)
          out.vertices.push_back(ToVector(&tile->verts[v * 3]));
        for (int p = 0; p < tile->header->polyCount; ++p) {
          const dtPoly& poly = tile->polys[p];
          // The library's other polygon type is a link between two points and has no surface.
          if (poly.getType() != DT_POLYTYPE_GROUND) continue;
          // Cuts the convex polygon into a fan around its first vertex: five vertices give
          // (0,1,2), (0,2,3) and (0,3,4). One area is added for each triangle, so entry i of
          // `areas` belongs to indices 3i to 3i + 2.
          for (int k = 2; k < poly.vertCount; ++k) {
            out.indices.insert(out.indices.end(), {first + poly.verts[0], first + poly.verts[k - 1],
                                                   first + poly.verts[k]});
            out.areas.push_back(poly.getArea());
          }
        }
      }
    }
  }

  /// The live mesh point nearest `point` within `extents`, over every live mesh.
  struct Spot {
    LiveMesh* live = nullptr;
    dtPolyRef poly = 0;
    float point[3] = {0, 0, 0};
  };
  Spot Locate(Vector3 point, const float* extents, const dtQueryFilter& filter) {
    Spot best;
    float bestDistance = FLT_MAX;
    const float position[3] = {point.x, point.y, point.z};
    for (auto& live : _meshes) {
      Spot spot;
      spot.live = live.get();
      // The search succeeds with polygon 0 when nothing lies in the box, so both the status and
      // the polygon are tested.
      if (dtStatusFailed(
              live->query->findNearestPoly(position, extents, &filter, &spot.poly, spot.point)) ||
          !spot.poly)
        continue;
      // Squared distances order the candidates just as well. On a tie the mesh added first is
      // kept.
      float distance = dtVdistSqr(position, spot.point);
      if (distance < bestDistance) {
        bestDistance = distance;
        best = spot;
      }
    }
    return best;
  }

 private:
  NavWorld() = default;

  static std::unique_ptr<LiveMesh> Load(NavMeshData& data, Vector3 placement) {
    const std::vector<uint8_t>& bytes = data.GetBytes();
    // Guards the subtraction below, which would wrap around for fewer than four bytes, and the
    // read of the header.
    if (bytes.size() < sizeof(Header) + sizeof(uint32_t)) Refuse("too short");
    size_t body = bytes.size() - sizeof(uint32_t);
    uint32_t stored = 0;
    std::memcpy(&stored, bytes.data() + body, sizeof(stored));
    // Checked before any field is read, so damaged bytes are reported as such and not as odd
    // parameters.
    if (Checksum(bytes.data(), body) != stored) Refuse("checksum mismatch (damaged data)");
    Header header;
    std::memcpy(&header, bytes.data(), sizeof(header));
    if (std::memcmp(header.magic, kMagic, sizeof(kMagic)) != 0) Refuse("not baked nav data");
    if (header.version != kVersion) Refuse("unknown version");
    // A reference, not a copy: the shift added to the header's origin further down has to reach
    // the cache's `init` through it. The test below derives the sizes again as `Bake` does: 10 by
    // 10 tiles need 400 cache tiles and 512 mesh tiles.
    const dtTileCacheParams& cache = header.cache;
    // Each side is bounded before the product, which could otherwise overflow.
    if (header.tilesX <= 0 || header.tilesZ <= 0 || header.tilesX > kMaxTiles ||
        header.tilesZ > kMaxTiles ||
        int64_t(header.tilesX) * header.tilesZ * kLayersPerTile != cache.maxTiles ||
        cache.maxTiles > kMaxTiles || cache.maxObstacles != kMaxObstacles || cache.width <= 0 ||
        cache.width > 255 || cache.height != cache.width || !(cache.cs > 0) || !(cache.ch > 0) ||
        !Finite(cache.orig, 3) || header.layerCount > uint32_t(cache.maxTiles) ||
        header.mesh.maxTiles != NextPowerOfTwo(cache.maxTiles) ||
        header.mesh.maxPolys != 1 << std::max(4, 22 - Log2(header.mesh.maxTiles)) ||
        !(header.mesh.tileWidth > 0) || !(header.mesh.tileHeight > 0) ||
        !Finite(header.mesh.orig, 3) || !std::isfinite(header.mesh.tileWidth) ||
        !std::isfinite(header.mesh.tileHeight))
      Refuse("impossible mesh parameters");
    const float shift[3] = {placement.x, placement.y, placement.z};
    dtVadd(header.cache.orig, header.cache.orig, shift);
    dtVadd(header.mesh.orig, header.mesh.orig, shift);

    auto live = std::make_unique<LiveMesh>();
    live->data = Ref<NavMeshData>(&data);
    live->tilesX = header.tilesX;
    live->tilesZ = header.tilesZ;
    live->cache.reset(dtAllocTileCache());
    live->mesh.reset(dtAllocNavMesh());
    live->query.reset(dtAllocNavMeshQuery());
    if (!live->cache || !live->mesh || !live->query ||
        dtStatusFailed(live->cache->init(&cache, &gAlloc, &gCompressor, &gAreaFlags)) ||
        dtStatusFailed(live->mesh->init(&header.mesh)))
      Refuse("impossible mesh parameters");

    size_t offset = sizeof(Header);
    for (uint32_t i = 0; i < header.layerCount; ++i) {
      uint32_t size = 0;
      // Compares with the bytes that remain. `offset` does not pass `body`, so the subtraction
      // cannot wrap, whereas adding an arbitrary stored size to the offset could go past the end.
      if (body - offset < sizeof(size)) Refuse("truncated");
      std::memcpy(&size, bytes.data() + offset, sizeof(size));
      offset += sizeof(size);
      if (body - offset < size) Refuse("truncated");
      CheckLayer(header, bytes.data() + offset, size);
      // The layer is copied because mending and shifting change it, while the stored bytes have to
      // stay as baked, ready to be added at another offset. It comes from dtAlloc because the
      // cache takes the block over and frees it with dtFree.
      auto* copy = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
      std::memcpy(copy, bytes.data() + offset, size);
      MendLinks(copy);
      Shift(copy, shift);
      offset += size;
      if (dtStatusFailed(live->cache->addTile(copy, static_cast<int>(size),
                                              DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
        // The cache owns the block only after a successful add, so on failure it is released here.
        dtFree(copy);
        Refuse("a tile layer is stored twice");
      }
    }
    if (offset != body) Refuse("trailing bytes");
    // Runs after all layers are in, since one call builds every layer stored at a grid place.
    // Places without layers are simply left empty.
    for (int tz = 0; tz < live->tilesZ; ++tz)
      for (int tx = 0; tx < live->tilesX; ++tx)
        if (dtStatusFailed(live->cache->buildNavMeshTilesAt(tx, tz, live->mesh.get())))
          Refuse("a tile could not be built");
    if (dtStatusFailed(live->query->init(live->mesh.get(), kMaxNodes)))
      throw StateError("nav: out of memory for queries");
    return live;
  }

  void Uncarve(ObstacleState& state) {
    for (auto& [key, ref] : state.refs) {
      for (auto& live : _meshes) {
        if (live.get() != key) continue;
        // The cache queues a limited number of requests and says so when the queue is full.
        // Settling works it off, after which the removal is tried again.
        while (live->cache->removeObstacle(ref) & DT_BUFFER_TOO_SMALL)
          Settle(*live);
      }
    }
    state.refs.clear();
  }

  void Carve(const NavMeshObstacle& obstacle, LiveMesh& live) {
    const Transform* transform = obstacle.GetTransform();
    const Matrix4x4& pose = transform->GetLocalToWorldMatrix();
    Vector3 center = pose.MultiplyPoint3x4(obstacle._center);
    Vector3 scale = pose.LossyScale();
    dtObstacleRef ref = 0;
    dtStatus status = DT_FAILURE;
    // The first try can meet a full request queue; the second follows once `Settle` has emptied
    // it. Any other outcome ends the loop at once.
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (obstacle._shape == NavMeshObstacleShape::Box) {
        Vector3 half = Vector3::Scale(obstacle._size, scale) * 0.5f;
        const float middle[3] = {center.x, center.y, center.z};
        // A mirrored scale makes a half size negative: size 2 at scale -3 gives -3, which has to
        // be passed as 3.
        const float extents[3] = {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
        // Only the turn about the vertical axis counts: the mesh is carved from above.
        float yaw = transform->GetEulerAngles().y * kDegToRad;
        status = live.cache->addBoxObstacle(middle, extents, yaw, &ref);
      } else {
        // The carved cylinder is round, so it takes the larger of the two ground scales: radius
        // 0.5 at scale (2, 1, 3) becomes 1.5.
        float radius = obstacle._radius * std::max(std::fabs(scale.x), std::fabs(scale.z));
        float height = obstacle._height * std::fabs(scale.y);
        // The library places a cylinder by its foot, while ours is placed by its middle: centre
        // height 1 and height 2 start at 0.
        const float bottom[3] = {center.x, center.y - height * 0.5f, center.z};
        status = live.cache->addObstacle(bottom, radius, height, &ref);
      }
      if (!(status & DT_BUFFER_TOO_SMALL)) break;
      Settle(live);
    }
    // Only a carved obstacle gets a handle, so `Uncarve` has nothing to undo for a failed one.
    if (dtStatusSucceed(status)) obstacle._state->refs.emplace_back(&live, ref);
  }

  // Each update takes in the queued requests and rebuilds part of the tiles they touch, so it is
  // repeated until the cache reports that nothing is left. An idle cache costs one round.
  static void Settle(LiveMesh& live) {
    bool upToDate = false;
    for (int round = 0; round < kMaxUpdateRounds && !upToDate; ++round)
      live.cache->update(0.0f, live.mesh.get(), &upToDate);
  }

  static constexpr float kDegToRad = 3.14159265358979f / 180.0f;

  // Held by pointer so that a mesh keeps its address when the list grows; obstacle handles and
  // `Spot::live` refer to it by that address.
  std::vector<std::unique_ptr<LiveMesh>> _meshes;
  // Not owned. Obstacles take themselves out when disabled or destroyed.
  std::vector<NavMeshObstacle*> _obstacles;
};

}  // namespace detail

using detail::NavWorld;

namespace {

// A polygon passes if its flag is among the bits kept here. The flags have 16 bits, so higher mask
// bits are ignored: 1 << 3 selects area 3, and -1 selects them all.
dtQueryFilter FilterOf(int areaMask) {
  dtQueryFilter filter;
  filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
  filter.setExcludeFlags(0);
  return filter;
}

}  // namespace

// Checks the input, voxelises it tile by tile and packs the result. Throws `ArgumentError` for bad
// input and `StateError` when a library step fails; no live mesh is touched.
Ref<NavMeshData> NavMeshData::Bake(std::span<const Vector3> vertices,
                                   std::span<const int> triangles,
                                   const NavMeshBuildSettings& settings) {
  if (triangles.empty() || triangles.size() % 3 != 0)
    throw ArgumentError("nav bake: triangles must come in threes, and there must be some");
  for (int index : triangles)
    if (index < 0 || static_cast<size_t>(index) >= vertices.size())
      throw ArgumentError("nav bake: a triangle index lies outside the vertices");
  // Written as negated comparisons so that NaN is refused too. The upper tile size keeps a layer's
  // width within the single byte stored for it.
  if (!(settings.cellSize > 0) || !(settings.cellHeight > 0) || settings.tileSize < 8 ||
      settings.tileSize > 200 || !(settings.agentHeight > 0) || settings.agentRadius < 0)
    throw ArgumentError("nav bake: impossible settings");

  std::vector<float> flat;
  flat.reserve(vertices.size() * 3);
  for (Vector3 v : vertices) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
      throw ArgumentError("nav bake: a vertex is not finite");
    flat.insert(flat.end(), {v.x, v.y, v.z});
  }
  // The library's winding rule, read in our left-handed axes, is ours: clockwise from above.
  std::vector<int> indices(triangles.begin(), triangles.end());

  rcConfig config{};
  config.cs = settings.cellSize;
  config.ch = settings.cellHeight;
  config.walkableSlopeAngle = settings.agentSlope;
  // Rounding goes against the agent so that it is not led where it does not fit. With cells of
  // 0.25, a height of 1.9 becomes 8 voxels, a climb of 0.4 becomes 1 and a radius of 0.6 becomes
  // 3.
  config.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / config.ch));
  config.walkableClimb = static_cast<int>(std::floor(settings.agentClimb / config.ch));
  config.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / config.cs));
  config.maxEdgeLen = static_cast<int>(12.0f / config.cs);
  config.maxSimplificationError = 1.3f;
  config.minRegionArea = 8 * 8;
  config.mergeRegionArea = 20 * 20;
  config.maxVertsPerPoly = 6;
  config.tileSize = settings.tileSize;
  // Erosion also eats in from the edge of the voxel field. A border wider than the radius keeps
  // that effect outside the tile proper: radius 3 gives a border of 6, and a tile of 48 is
  // voxelised at 60 cells a side.
  config.borderSize = config.walkableRadius + 3;
  config.width = config.tileSize + config.borderSize * 2;
  config.height = config.width;
  config.detailSampleDist = config.cs * 6.0f;
  config.detailSampleMaxError = config.ch;
  rcCalcBounds(flat.data(), static_cast<int>(vertices.size()), config.bmin, config.bmax);
  int gridWidth = 0;
  int gridHeight = 0;
  rcCalcGridSize(config.bmin, config.bmax, config.cs, &gridWidth, &gridHeight);
  // Rounds up so that a partly filled tile counts: 100 cells at 48 a tile make (100 + 47) / 48 =
  // 3. At least one tile remains even if the surface has no width, as with an upright wall.
  int tilesX = std::max(1, (gridWidth + config.tileSize - 1) / config.tileSize);
  int tilesZ = std::max(1, (gridHeight + config.tileSize - 1) / config.tileSize);
  if (int64_t(tilesX) * tilesZ * kLayersPerTile > kMaxTiles)
    throw ArgumentError("nav bake: the surface is too large for its cell size");

  // False turns off the library's logging and timing.
  rcContext context(false);
  std::vector<std::vector<uint8_t>> layers;
  for (int tz = 0; tz < tilesZ; ++tz)
    for (int tx = 0; tx < tilesX; ++tx)
      BakeTile(context, config, tx, tz, flat, indices, layers);

  Header header{};
  std::memcpy(header.magic, kMagic, sizeof(kMagic));
  header.version = kVersion;
  dtVcopy(header.cache.orig, config.bmin);
  header.cache.cs = config.cs;
  header.cache.ch = config.ch;
  // The stored grid is the tile without its border, as the layer step leaves it.
  header.cache.width = config.tileSize;
  header.cache.height = config.tileSize;
  // Unlike the voxel counts in `config`, these are in world units; the cache converts them itself
  // when it builds tiles.
  header.cache.walkableHeight = settings.agentHeight;
  header.cache.walkableRadius = settings.agentRadius;
  header.cache.walkableClimb = settings.agentClimb;
  header.cache.maxSimplificationError = config.maxSimplificationError;
  header.cache.maxTiles = tilesX * tilesZ * kLayersPerTile;
  header.cache.maxObstacles = kMaxObstacles;
  dtVcopy(header.mesh.orig, config.bmin);
  header.mesh.tileWidth = config.tileSize * config.cs;
  header.mesh.tileHeight = config.tileSize * config.cs;
  header.mesh.maxTiles = NextPowerOfTwo(header.cache.maxTiles);
  // Tile and polygon numbers share the bits of a polygon reference. With 512 tiles, 9 of 22 bits
  // are taken and 13 remain, so a tile may have 8192 polygons; the lower bound leaves room for at
  // least 16. `Load` repeats this formula, so the two have to change together.
  header.mesh.maxPolys = 1 << std::max(4, 22 - Log2(header.mesh.maxTiles));
  header.tilesX = tilesX;
  header.tilesZ = tilesZ;
  header.layerCount = static_cast<uint32_t>(layers.size());

  std::vector<uint8_t> bytes;
  Append(bytes, header);
  for (const auto& layer : layers) {
    Append(bytes, static_cast<uint32_t>(layer.size()));
    bytes.insert(bytes.end(), layer.begin(), layer.end());
  }
  // The argument is worked out before the append, so the checksum covers everything ahead of it
  // and not itself.
  Append(bytes, Checksum(bytes.data(), bytes.size()));
  Ref<NavMeshData> data = MakeRef<NavMeshData>();
  data->_bytes = std::move(bytes);
  return data;
}

namespace {

/// Adds a collider's surface, in world space, to the triangles to bake.
void Gather(Collider& collider, std::vector<Vector3>& vertices, std::vector<int>& triangles) {
  const Transform* transform = collider.GetTransform();
  if (!transform) return;
  const Matrix4x4& pose = transform->GetLocalToWorldMatrix();
  int first = static_cast<int>(vertices.size());
  if (auto* box = dynamic_cast<BoxCollider*>(&collider)) {
    Vector3 half = box->GetSize() * 0.5f;
    // The bits of `corner` choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is
    // +x, -y, +z. The face table below counts on this numbering.
    for (int corner = 0; corner < 8; ++corner) {
      Vector3 local(corner & 1 ? half.x : -half.x, corner & 2 ? half.y : -half.y,
                    corner & 4 ? half.z : -half.z);
      vertices.push_back(pose.MultiplyPoint3x4(box->GetCenter() + local));
    }
    // Each face clockwise seen from outside.
    static constexpr int kFaces[12][3] = {{2, 6, 7}, {2, 7, 3}, {0, 1, 5}, {0, 5, 4},
                                          {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6},
                                          {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    for (const auto& face : kFaces)
      for (int k : face)
        triangles.push_back(first + k);
    return;
  }
  // Box colliders and mesh colliders that have a mesh contribute; other shapes add nothing to the
  // bake.
  auto* meshCollider = dynamic_cast<MeshCollider*>(&collider);
  const Mesh* mesh = meshCollider ? meshCollider->GetSharedMesh() : nullptr;
  if (!mesh) return;
  for (Vector3 v : mesh->GetVertices())
    vertices.push_back(pose.MultiplyPoint3x4(v));
  std::vector<int> indices = mesh->GetTriangles();
  // One or two indices left over at the end are ignored.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    bool usable = true;
    // Tested against this mesh's own vertex count, before the offset is added. Afterwards a wrong
    // index could land among another collider's vertices, or make `Bake` refuse the whole scene.
    for (size_t k = 0; k < 3; ++k)
      usable = usable && indices[i + k] >= 0 && indices[i + k] < mesh->VertexCount();
    if (!usable) continue;
    for (size_t k = 0; k < 3; ++k)
      triangles.push_back(first + indices[i + k]);
  }
}

}  // namespace

Ref<NavMeshData> NavMeshData::BakeScene(const NavMeshBuildSettings& settings, int layerMask) {
  std::vector<Vector3> vertices;
  std::vector<int> triangles;
  std::vector<Scene*> scenes;
  for (int i = 0; i < SceneManager::SceneCount(); ++i)
    scenes.push_back(SceneManager::GetSceneAt(i));
  // Added only if the list does not have it yet, so that its colliders are not gathered twice.
  if (Scene* persistent = SceneManager::GetPersistentScene();
      std::find(scenes.begin(), scenes.end(), persistent) == scenes.end())
    scenes.push_back(persistent);
  for (Scene* scene : scenes) {
    if (!scene) continue;
    for (SceneObject* root : scene->GetRootObjects()) {
      for (Collider* collider : root->GetComponentsInChildren<Collider>()) {
        // Shifting an unsigned one keeps layer 31 valid, and the mask is compared as unsigned to
        // match.
        uint32_t layerBit = 1u << collider->GetSceneObject()->GetLayer();
        if (collider->IsEnabled() && !collider->IsTrigger() &&
            (static_cast<uint32_t>(layerMask) & layerBit) != 0)
          Gather(*collider, vertices, triangles);
      }
    }
  }
  // If no collider qualifies, the triangles are empty and `Bake` throws `ArgumentError`.
  return Bake(vertices, triangles, settings);
}

Ref<NavMeshData> NavMeshData::FromBytes(std::vector<uint8_t> bytes) {
  Ref<NavMeshData> data = MakeRef<NavMeshData>();
  data->_bytes = std::move(bytes);
  // Reading it once tells damaged bytes now rather than when the data is added.
  NavWorld::Get().Add(*data, Vector3());
  // The trial load leaves no live mesh behind, though it marks the obstacles dirty, so the next
  // `Sync` carves them again.
  NavWorld::Get().Remove(data.Get());
  return data;
}

void NavMeshPath::ClearCorners() {
  _corners.clear();
  _status = NavMeshPathStatus::PathInvalid;
}

void NavMesh::AddNavMeshData(NavMeshData* data) {
  if (!data) throw NullReferenceError("NavMesh.AddNavMeshData: no data");
  NavWorld::Get().Add(*data, Vector3());
}

void NavMesh::AddNavMeshData(NavMeshData* data, Vector3 offset) {
  if (!data) throw NullReferenceError("NavMesh.AddNavMeshData: no data");
  const float shift[3] = {offset.x, offset.y, offset.z};
  // `Load` tests the stored origins before the offset is added to them, so an infinite or NaN
  // offset has to be stopped here.
  if (!Finite(shift, 3)) throw ArgumentError("NavMesh.AddNavMeshData: the offset is not finite");
  NavWorld::Get().Add(*data, offset);
}

void NavMesh::RemoveNavMeshData(NavMeshData* data) { NavWorld::Get().Remove(data); }

void NavMesh::RemoveAllNavMeshData() { NavWorld::Get().RemoveAll(); }

bool NavMesh::CalculatePath(Vector3 source, Vector3 target, int areaMask, NavMeshPath& path) {
  // Cleared first, so each early return below leaves an empty path with an invalid status and not
  // the result of an earlier call.
  path.ClearCorners();
  auto& world = NavWorld::Get();
  world.Sync();
  dtQueryFilter filter = FilterOf(areaMask);
  auto start = world.Locate(source, kEndSearch, filter);
  if (!start.live) return false;
  dtNavMeshQuery& query = *start.live->query;
  const float goal[3] = {target.x, target.y, target.z};
  dtPolyRef endPoly = 0;
  float endPoint[3];
  // The end is looked up in the mesh that the start was found in, because polygon references have
  // meaning just within their own mesh. A path therefore does not cross from one added mesh to
  // another.
  if (dtStatusFailed(query.findNearestPoly(goal, kEndSearch, &filter, &endPoly, endPoint)) ||
      !endPoly)
    return false;

  dtPolyRef polys[kMaxPathPolys];
  int polyCount = 0;
  if (dtStatusFailed(query.findPath(start.poly, endPoly, start.point, endPoint, &filter, polys,
                                    &polyCount, kMaxPathPolys)) ||
      polyCount == 0)
    return false;
  // When the end cannot be reached, the search returns the way to the polygon it found nearest to
  // it, so the last polygon tells the two cases apart.
  bool complete = polys[polyCount - 1] == endPoly;
  // Moves the end onto the last polygon reached, since the corner search has to finish inside the
  // polygons it is given.
  if (!complete) query.closestPointOnPoly(polys[polyCount - 1], endPoint, endPoint, nullptr);

  float corners[kMaxPathPolys * 3];
  int cornerCount = 0;
  // Pulls the route tight through the polygons, leaving its start, its end and the corners where
  // it has to turn.
  if (dtStatusFailed(query.findStraightPath(start.point, endPoint, polys, polyCount, corners,
                                            nullptr, nullptr, &cornerCount, kMaxPathPolys)))
    return false;
  for (int i = 0; i < cornerCount; ++i)
    path._corners.push_back(ToVector(&corners[i * 3]));
  path._status = complete ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
  return true;
}

// Returns true when the way is blocked and false when the target is reached. The ray runs along
// the surface from the mesh point nearest to `source`, not from `source` itself.
bool NavMesh::Raycast(Vector3 source, Vector3 target, NavMeshHit& hit, int areaMask) {
  hit = NavMeshHit{};
  auto& world = NavWorld::Get();
  world.Sync();
  dtQueryFilter filter = FilterOf(areaMask);
  auto start = world.Locate(source, kEndSearch, filter);
  // With no mesh near the source there is nothing to move on, which counts as blocked on the spot,
  // at distance 0.
  if (!start.live) {
    hit.position = source;
    hit.hit = true;
    return true;
  }
  const float end[3] = {target.x, target.y, target.z};
  float t = 0.0f;
  float normal[3] = {0, 0, 0};
  dtPolyRef polys[kMaxPathPolys];
  int polyCount = 0;
  if (dtStatusFailed(start.live->query->raycast(start.poly, start.point, end, &filter, &t, normal,
                                                polys, &polyCount, kMaxPathPolys))) {
    hit.position = ToVector(start.point);
    hit.hit = true;
    return true;
  }
  Vector3 from = ToVector(start.point);
  // The library reports FLT_MAX when no edge was met. Otherwise t is the fraction of the way: from
  // (0, 0, 0) towards (10, 0, 0), t = 0.3 stops at (3, 0, 0).
  if (t == FLT_MAX) {
    hit.position = target;
    hit.distance = Vector3::Distance(from, target);
    return false;
  }
  hit.position = from + (target - from) * t;
  hit.normal = ToVector(normal);
  hit.distance = Vector3::Distance(from, hit.position);
  hit.hit = true;
  return true;
}

bool NavMesh::SamplePosition(Vector3 source, NavMeshHit& hit, float maxDistance, int areaMask) {
  hit = NavMeshHit{};
  // This form turns away NaN as well as negative distances.
  if (!(maxDistance >= 0)) return false;
  auto& world = NavWorld::Get();
  world.Sync();
  const float extents[3] = {maxDistance, maxDistance, maxDistance};
  auto spot = world.Locate(source, extents, FilterOf(areaMask));
  if (!spot.live) return false;
  Vector3 point = ToVector(spot.point);
  float distance = Vector3::Distance(source, point);
  // The search covers a box, whose corners reach further than `maxDistance`. For a distance of 1,
  // a point off by 0.9 in both x and z lies in the box but about 1.27 away, and is refused here.
  if (distance > maxDistance) return false;
  hit.position = point;
  hit.distance = distance;
  hit.hit = true;
  return true;
}

NavMeshTriangulation NavMesh::CalculateTriangulation() {
  auto& world = NavWorld::Get();
  // Brings carved holes up to date, so the triangles match what path queries would use.
  world.Sync();
  NavMeshTriangulation triangulation;
  world.Triangulate(triangulation);
  return triangulation;
}

NavMeshObstacle::NavMeshObstacle() : _state(std::make_unique<detail::ObstacleState>()) {}

// Covers an obstacle destroyed while still listed; after `OnDisable` its slot is -1 and the call
// does nothing. The state still exists here, since members are destroyed after this body.
NavMeshObstacle::~NavMeshObstacle() { NavWorld::Get().RemoveObstacle(*this); }

void NavMeshObstacle::OnEnable() { NavWorld::Get().AddObstacle(*this); }

void NavMeshObstacle::OnDisable() { NavWorld::Get().RemoveObstacle(*this); }

// Sets the flag and leaves the work to the next `Sync`, so several changes in a row cost one
// carving.
void NavMeshObstacle::MarkDirty() { _state->dirty = true; }

void NavMeshObstacle::SetShape(NavMeshObstacleShape shape) {
  _shape = shape;
  MarkDirty();
}

void NavMeshObstacle::SetCenter(Vector3 center) {
  _center = center;
  MarkDirty();
}

// Read for boxes; the other shape uses the radius and height.
void NavMeshObstacle::SetSize(Vector3 size) {
  _size = size;
  MarkDirty();
}

void NavMeshObstacle::SetRadius(float radius) {
  _radius = radius;
  MarkDirty();
}

void NavMeshObstacle::SetHeight(float height) {
  _height = height;
  MarkDirty();
}

}  // namespace velk
