// Draws the home island: one flat quad per ground tile and, along the island's outline, a border
// of corner and half-edge pieces chosen for each tile from its eight neighbours. It also keeps the
// tile mask, a one-channel texture with one texel per tile cell (bound as "_HomeTerrainMask") that
// tells the home shaders where tiles are. Everything is drawn instanced from matrix lists kept on
// the component; no scene object exists per tile. The scripts own the island's layout and drive
// the component through its bindings. The component's object stands at the world origin, unturned
// and at unit scale: tile coordinates are ground (x, z) coordinates and are culled and masked as
// world coordinates. Main thread only.
//
// The home tile grid, shared by the home's drawing:
// - tiles are squares of side `tileSize` addressed by their centre (x, z);
// - the home area starts at the grid origin (`tileMinX`, `tileMinZ`), the lower corner of the
//   first tile, and the mask adds a ring of one cell on every side;
// - a tile's key is floor(x) + floor(z) * 10000, wrapped to 32 bits;
// - a tile centre's cell is (offsetX + R((x - tileMinX - tileSize / 2) / tileSize), likewise in
//   z), R rounding half to even; a cell outside the mask on either axis is a script error.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "assets/system/asset_reference.h"
#include "core/events/event_manager.h"
#include "engine/base/object.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/texture.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

/// One ground tile.
struct HomeTile {
  /// The unit quad scaled to the tile and centred on it.
  velk::Matrix4x4 matrix;
  /// The footprint on the ground: (x - s/2, z - s/2, s, s); the rectangle's y is the ground z.
  velk::Rect rect;
};

/// The tile quads.
struct HomeTileDrawData {
  /// Every tile of the island, in insertion order.
  std::vector<HomeTile> homeTileDataList;
  /// The tile matrices drawn this frame.
  std::vector<velk::Matrix4x4> uploadMatrixs;
  /// A private copy of the loaded ground material.
  velk::Ref<velk::Material> material;
};

/// The border pieces of one tile.
struct HomeTileFrame {
  /// Corner pieces.
  std::vector<velk::Matrix4x4> frame1List;
  /// Half-edge pieces.
  std::vector<velk::Matrix4x4> frame2List;
};

/// One kind of border piece.
struct HomeTileFrameDrawData {
  std::vector<velk::Matrix4x4> uploadMatrixs;
  velk::Ref<velk::Mesh> mesh;
  /// Shared with the loaded template.
  velk::Ref<velk::Material> material;
};

class VELK_REFLECT HomeTerrainDrawHelper : public velk::Component {
 public:
  static constexpr const char* kMaskTextureName = "_HomeTerrainMask";
  static constexpr const char* kTileSizeName = "_HomeTileSize";
  /// A tile key's weight of floor(z).
  static constexpr uint32_t kKeyRowStride = 10000;

  HomeTerrainDrawHelper();
  ~HomeTerrainDrawHelper() override;

  /// Sets the grid and makes a fresh mask with no tile in it; must come before any tile
  /// operation. Tiles, frames and keys already known stay. A tile size or mask size that is not
  /// positive is an argument error.
  void SetTileMaskSize(float homeSizeW, float homeSizeH, float tileSize, float tileMinX,
                       float tileMinZ);
  /// Replaces the island's tiles by these centres (y ignored) and rebuilds their frames and the
  /// draw lists. Keys and mask cells of tiles no longer listed stay.
  void SetTileData(const std::vector<velk::Vector3>& tilePosList);
  /// Adds one tile (no duplicate check) and rebuilds its frames, its neighbours' and the lists.
  void AddTileData(float x, float z);
  /// Rebuilds the draw lists: with `cull` off only when tiles were added or replaced, with it on
  /// from the tiles inside the current camera's view rectangle.
  void UpdateTileVisible();
  /// The scripts' `Destroy`: stops listening to camera updates and releases the three assets.
  VELK_NAME("Destroy") void DestroyHelper();

  /// The tile key of a ground position.
  VELK_NATIVE static int32_t ConvertTilePos(float x, float z);

  VELK_NATIVE const HomeTileDrawData& TileDrawData() const { return _homeTileDrawData; }
  VELK_NATIVE const HomeTileFrameDrawData& CornerDrawData() const {
    return _homeTileFrameDrawData1;
  }
  VELK_NATIVE const HomeTileFrameDrawData& HalfEdgeDrawData() const {
    return _homeTileFrameDrawData2;
  }
  /// The frame pieces under a key, or null.
  VELK_NATIVE const HomeTileFrame* FrameOf(int32_t key) const;
  VELK_NATIVE velk::Texture2D* MaskTexture() const { return _tileMaskTex.Get(); }
  VELK_NATIVE const std::vector<velk::Color>& MaskColors() const { return _tileDataMaskColors; }
  VELK_NATIVE int MaskWidth() const { return _tileMaskWidth; }
  VELK_NATIVE int MaskHeight() const { return _tileMaskHeight; }
  /// False when the set-up found a path missing: the component draws nothing.
  VELK_NATIVE bool IsSetUp() const { return _setUp; }
  /// Times the draw lists were rebuilt, for the home's frame budget.
  VELK_NATIVE int ListBuilds() const { return _listBuilds; }

  /// Draw only the tiles inside the camera's view rectangle.
  VELK_FIELD bool cull = false;

 protected:
  void OnCreate() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void InsertTileData(velk::Vector3 pos);
  /// The frame pieces of the tile at `pos` and of its eight neighbours.
  void UpdateHomeTileFrame(velk::Vector3 pos);
  /// The frame pieces of one tile; nothing when the key is unknown.
  void UpdateHomeTileFrame(int32_t key, float x, float z);
  void UpdateTileMaskData(velk::Vector3 pos);
  void UploadTileMaskTexture();
  void OnHomeCameraUpdate(IMessage* message);
  /// The linear mask index of a tile centre; a script error outside the mask on either axis.
  int MaskIndex(float x, float z) const;
  /// The local-to-world matrix times the piece's own placement.
  velk::Matrix4x4 PieceMatrix(float px, float pz, float angle) const;
  velk::Matrix4x4 LocalToWorld() const;
  bool HasKey(float x, float z) const;
  velk::Mesh* TileMesh();
  void ReleaseAssets();

  velk::Ref<Velk::Res::AssetReference> homeTerrainRef;
  velk::Ref<Velk::Res::AssetReference> tileFrame1Ref;
  velk::Ref<Velk::Res::AssetReference> tileFrame2Ref;
  velk::Vector2 _tileSize;
  HomeTileDrawData _homeTileDrawData;
  HomeTileFrameDrawData _homeTileFrameDrawData1;
  HomeTileFrameDrawData _homeTileFrameDrawData2;
  velk::Ref<velk::Texture2D> _tileMaskTex;
  std::vector<velk::Color> _tileDataMaskColors;
  int _tileMaskWidth = 0;
  int _tileMaskHeight = 0;
  int _tileMaskOffsetX = 1;
  int _tileMaskOffsetZ = 1;
  float _tileMinX = 0.0f;
  float _tileMinZ = 0.0f;
  std::map<int32_t, HomeTileFrame> homeTileFrameDict;
  int _layer = 0;
  velk::Ref<velk::Mesh> _tileMesh;
  bool _setUp = false;
  bool _listening = false;
  int _listBuilds = 0;
  MessageListener _cameraListener;
};
