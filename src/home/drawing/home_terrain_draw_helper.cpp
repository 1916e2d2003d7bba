/*
 * Draws the home's ground tiles and the border around them in three instanced draws, and keeps a
 * mask texture that tells shaders which cells hold a tile. SetTileMaskSize must come first,
 * because each inserted tile is checked against the mask grid. SetTileData and AddTileData then
 * enter tiles, upload the mask, work out border pieces from the neighbours in homeTileFrameDict
 * and end in UpdateTileVisible. That method gathers the upload lists, again on each camera event,
 * and Update only draws them once all three materials have loaded.
 */
#include "home/drawing/home_terrain_draw_helper.h"

#include <array>
#include <cmath>
#include <string>

#include "assets/facade/material_data.h"
#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "common/camera/camera_manager.h"
#include "core/defines/game_define.h"
#include "core/events/event_type.h"
#include "core/logging/logger.h"
#include "core/utility/view_port.h"
#include "engine/anim/template_instance.h"
#include "engine/base/convert.h"
#include "engine/base/error.h"
#include "engine/content/data_asset.h"
#include "engine/gfx/command_buffer.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector4.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_manager.h"

namespace {

constexpr const char* kMissingPaths = "家园地表显示信息缺失";
constexpr const char* kGroundFailed = "家园地表材质加载失败";
constexpr const char* kCornerFailed = "家园地表边框1加载失败";
constexpr const char* kHalfEdgeFailed = "家园地表边框2加载失败";

// The mask texture has only a red channel, so a cell reads 1 without a tile and 0 with one.
const velk::Color kNoTile(1.0f, 0.0f, 0.0f, 1.0f);
const velk::Color kTile(0.0f, 0.0f, 0.0f, 1.0f);

std::string ScriptPath(const char* getter) {
  LuaManager* lua = LuaManager::TryInstance();
  // Without a script manager the path is empty, which OnCreate handles like a path missing from
  // the configuration.
  return lua ? lua->CallLuaStringFunc(getter, {}) : std::string();
}

/// A material of its own from a loaded material or material description; null for anything else.
velk::Ref<velk::Material> PrivateMaterial(velk::Object* loaded, const std::string& path) {
  // A data asset is only a wrapper, so it is opened first and its value goes through the two tests
  // below.
  if (auto* data = velk::Cast<velk::DataAsset>(loaded)) loaded = data->GetValue();
  if (auto* material = dynamic_cast<velk::Material*>(loaded))
    return velk::Material::Copy(*material);
  if (auto* description = dynamic_cast<Velk::Res::MaterialData*>(loaded)) {
    std::string error;
    velk::Ref<velk::Material> made = description->CreateMaterial(path, error);
    if (!made) Logger::LogError("HomeTerrainDrawHelper " + path + ": " + error);
    return made;
  }
  return {};
}

/// Gives a template's first mesh and its renderer's shared material to `target`; false when the
/// asset is no template or has neither.
bool TakeFrameTemplate(velk::Object* loaded, HomeTileFrameDrawData& target) {
  if (!loaded || !velk::IsTemplateAsset(loaded)) return false;
  // The shared mesh and material are read off a throw-away instance of the template.
  velk::SceneObject* instance = velk::InstantiateTemplate(loaded);
  if (!instance) return false;
  if (auto* filter = instance->GetComponentInChildren<velk::MeshFilter>(true))
    target.mesh = velk::Ref<velk::Mesh>(filter->GetSharedMesh());
  if (auto* renderer = instance->GetComponentInChildren<velk::MeshRenderer>(true))
    target.material = velk::Ref<velk::Material>(renderer->GetSharedMaterial());
  // The references in `target` hold the mesh and material by now, so they outlast the instance.
  instance->Destroy();
  return target.mesh && target.material;
}

}  // namespace

HomeTerrainDrawHelper::HomeTerrainDrawHelper()
    : _cameraListener(this, &HomeTerrainDrawHelper::OnHomeCameraUpdate) {}

HomeTerrainDrawHelper::~HomeTerrainDrawHelper() = default;

void HomeTerrainDrawHelper::OnCreate() {
  const std::string groundPath = ScriptPath("GlobalConfig.GetHomeTerrainMaterialPath");
  const std::string cornerPath = ScriptPath("GlobalConfig.GetTileFramePath1");
  const std::string halfEdgePath = ScriptPath("GlobalConfig.GetTileFramePath2");
  // All three paths are needed, since Update draws nothing until every material is there. If one
  // is missing, no load is started.
  if (groundPath.empty() || cornerPath.empty() || halfEdgePath.empty()) {
    Logger::LogError(kMissingPaths);
    return;
  }
  _setUp = true;
  _homeTileDrawData.homeTileDataList.reserve(256);
  _homeTileDrawData.uploadMatrixs.reserve(64);
  _homeTileFrameDrawData1.uploadMatrixs.reserve(64);
  _homeTileFrameDrawData2.uploadMatrixs.reserve(64);

  // The completions live as long as the component: one that arrives after it went is dropped.
  ResManager* resources = ResManager::Instance();
  using Loaded = ResManager::LoadCallback;
  homeTerrainRef = resources->AsyncLoad(
      groundPath, Loaded::Closure(this, [this, groundPath](velk::Object* loaded) {
        // The three loads may finish in any order; each fills only its own draw data.
        _homeTileDrawData.material = PrivateMaterial(loaded, groundPath);
        if (!_homeTileDrawData.material) Logger::LogError(kGroundFailed);
      }));
  tileFrame1Ref =
      resources->AsyncLoad(cornerPath, Loaded::Closure(this, [this](velk::Object* loaded) {
                             if (!TakeFrameTemplate(loaded, _homeTileFrameDrawData1))
                               Logger::LogError(kCornerFailed);
                           }));
  tileFrame2Ref =
      resources->AsyncLoad(halfEdgePath, Loaded::Closure(this, [this](velk::Object* loaded) {
                             if (!TakeFrameTemplate(loaded, _homeTileFrameDrawData2))
                               Logger::LogError(kHalfEdgeFailed);
                           }));
  _layer = velk::Layers::NameToLayer(GameDefine::HOME_TERRIAN_LAYER);
}

void HomeTerrainDrawHelper::Start() {
  // Keeps a repeated Start from registering the listener twice.
  if (_listening) return;
  EventManager::Instance()->AddListener(EEventType::HomeCameraUpdate, _cameraListener);
  _listening = true;
}

// Runs twice when the scripts call it before OnDestroy. The second run does nothing, because the
// listening flag is down and the asset references are empty.
void HomeTerrainDrawHelper::DestroyHelper() {
  if (_listening) {
    // The event manager may be gone already at shutdown, so it is not created anew just to remove
    // a listener.
    if (EventManager* events = EventManager::TryInstance())
      events->RemoveListener(EEventType::HomeCameraUpdate, _cameraListener);
    _listening = false;
  }
  ReleaseAssets();
}

void HomeTerrainDrawHelper::OnDestroy() {
  // The scripts call `Destroy` first; a component that goes without it leaves nothing behind.
  DestroyHelper();
}

void HomeTerrainDrawHelper::ReleaseAssets() {
  for (velk::Ref<Velk::Res::AssetReference>* reference :
       {&homeTerrainRef, &tileFrame1Ref, &tileFrame2Ref}) {
    // A reference is empty if OnCreate stopped early or the assets were released before.
    if (*reference) (*reference)->Release();
    reference->Reset();
  }
}

// The key of the whole-unit square that holds the point: (3.5, 2.5) gives 3 + 2 * kKeyRowStride,
// and (-0.5, 0.5) gives -1. Keys are distinct only while the tiles lie in different unit squares
// and their columns span fewer than kKeyRowStride, as the last column of a row is followed by the
// first of the next.
int32_t HomeTerrainDrawHelper::ConvertTilePos(float x, float z) {
  // Wrapping in unsigned arithmetic keeps the key defined for any coordinates; within 32 bits
  // it equals the signed sum.
  const uint32_t column = static_cast<uint32_t>(velk::FloorToInt(x));
  const uint32_t row = static_cast<uint32_t>(velk::FloorToInt(z));
  return static_cast<int32_t>(column + row * kKeyRowStride);
}

const HomeTileFrame* HomeTerrainDrawHelper::FrameOf(int32_t key) const {
  auto found = homeTileFrameDict.find(key);
  return found == homeTileFrameDict.end() ? nullptr : &found->second;
}

void HomeTerrainDrawHelper::SetTileMaskSize(float homeSizeW, float homeSizeH, float tileSize,
                                            float tileMinX, float tileMinZ) {
  if (!(tileSize > 0.0f) || !std::isfinite(tileSize))
    throw velk::ArgumentError("tile size " + std::to_string(tileSize) + " is not positive");
  // The mask is wider than the home by the offset on both sides. With a home width of 20, a tile
  // size of 2 and an offset of 1, worldW is 24 and the mask has 12 columns. Rounding absorbs small
  // float errors in the division.
  const float worldW = homeSizeW + 2.0f * float(_tileMaskOffsetX) * tileSize;
  const float worldH = homeSizeH + 2.0f * float(_tileMaskOffsetZ) * tileSize;
  const int width = velk::RoundToInt(worldW / tileSize);
  const int height = velk::RoundToInt(worldH / tileSize);
  if (width < 1 || height < 1) {
    throw velk::ArgumentError("tile mask size " + std::to_string(width) + " x " +
                              std::to_string(height) + " is empty");
  }
  // Nothing is stored before this point, so a refused size leaves the previous mask in use.
  _tileMaskWidth = width;
  _tileMaskHeight = height;
  _tileSize = velk::Vector2(tileSize, tileSize);
  _tileMinX = tileMinX;
  _tileMinZ = tileMinZ;

  _tileMaskTex = velk::MakeRef<velk::Texture2D>(width, height, velk::TextureFormat::R8, false);
  // One texel stands for one tile. Point filtering keeps neighbouring cells from blending, and
  // clamping gives places outside the mask the value of its border cell.
  _tileMaskTex->SetFilterMode(velk::FilterMode::Point);
  _tileMaskTex->SetWrapMode(velk::TextureWrapMode::Clamp);
  // Each call makes a new texture, so the global binding has to be renewed with it.
  velk::Shader::SetGlobalTexture(kMaskTextureName, _tileMaskTex.Get());
  velk::Shader::SetGlobalVector(kTileSizeName, velk::Vector4(worldW, worldH, tileSize, tileSize));
  // Resets every cell, and is the only step here that turns a tile cell back. Tiles entered
  // earlier stay in the tile list but must be entered again to show in the mask. The texture
  // itself gets the colours at the next UploadTileMaskTexture.
  _tileDataMaskColors.assign(size_t(width) * size_t(height), kNoTile);
}

int HomeTerrainDrawHelper::MaskIndex(float x, float z) const {
  if (_tileDataMaskColors.empty())
    throw velk::StateError("the tile mask has no size yet: SetTileMaskSize comes first");
  // A saturating conversion would put a centre that is no number in a real cell.
  if (!std::isfinite(x) || !std::isfinite(z)) {
    throw velk::ArgumentError("tile centre (" + std::to_string(x) + ", " + std::to_string(z) +
                              ") has no tile mask cell");
  }
  // Takes half a tile off the centre to reach the tile's corner, then counts tiles from the
  // minimum. With a minimum of 0, a tile size of 2, offsets of 1 and 12 columns, the centre (5, 3)
  // gives column 1 + 2 = 3 and row 1 + 1 = 2, so index 3 + 12 * 2 = 27.
  const float s = _tileSize.x;
  const int i = _tileMaskOffsetX + velk::RoundToInt((x - _tileMinX - s / 2.0f) / s);
  const int j = _tileMaskOffsetZ + velk::RoundToInt((z - _tileMinZ - s / 2.0f) / s);
  // Each axis on its own: a column past the row's end must not land in the next row.
  velk::CheckIndex(i, size_t(_tileMaskWidth), "tile mask column");
  velk::CheckIndex(j, size_t(_tileMaskHeight), "tile mask row");
  return i + _tileMaskWidth * j;
}

// Changes only the colour array; shaders see the tile after UploadTileMaskTexture. This lets many
// cells share one upload.
void HomeTerrainDrawHelper::UpdateTileMaskData(velk::Vector3 pos) {
  _tileDataMaskColors[size_t(MaskIndex(pos.x, pos.z))] = kTile;
}

void HomeTerrainDrawHelper::UploadTileMaskTexture() {
  if (!_tileMaskTex) return;
  _tileMaskTex->SetPixels(_tileDataMaskColors);
  _tileMaskTex->Apply();
}

velk::Matrix4x4 HomeTerrainDrawHelper::LocalToWorld() const {
  const velk::Transform* transform = GetTransform();
  return transform ? transform->GetLocalToWorldMatrix() : velk::Matrix4x4::Identity();
}

void HomeTerrainDrawHelper::InsertTileData(velk::Vector3 pos) {
  // The cell is checked before anything is kept, so a refused tile leaves no trace.
  const int cell = MaskIndex(pos.x, pos.z);
  const float s = _tileSize.x;
  HomeTile tile;
  tile.rect = velk::Rect(pos.x - s / 2.0f, pos.z - s / 2.0f, s, s);
  tile.matrix = LocalToWorld();
  // The tile size replaces the object's x and z scale, which stretches the unit quad of TileMesh
  // to one tile. The centre is added to the object's position without being rotated: an object at
  // (10, 0, 5) puts the tile centre (3, 1) at (13, 0, 6). The height of `pos` is not used.
  tile.matrix.m00 = s;
  tile.matrix.m22 = s;
  tile.matrix.m03 += pos.x;
  tile.matrix.m23 += pos.z;
  _homeTileDrawData.homeTileDataList.push_back(tile);
  // Makes the tile known to its neighbours with an empty frame, or keeps the frame it has. The
  // border pieces follow in UpdateHomeTileFrame.
  homeTileFrameDict.try_emplace(ConvertTilePos(pos.x, pos.z));
  _tileDataMaskColors[size_t(cell)] = kTile;
}

void HomeTerrainDrawHelper::SetTileData(const std::vector<velk::Vector3>& tilePosList) {
  _homeTileDrawData.homeTileDataList.clear();
  // Must be emptied too: with culling off, UpdateTileVisible takes a list at least as long as the
  // tile list for complete and would keep the old matrices.
  _homeTileDrawData.uploadMatrixs.clear();
  for (const velk::Vector3& pos : tilePosList)
    InsertTileData(pos);
  UploadTileMaskTexture();
  // A second pass, because a border depends on the neighbours and all of them must be in the
  // dictionary first.
  for (const velk::Vector3& pos : tilePosList)
    UpdateHomeTileFrame(ConvertTilePos(pos.x, pos.z), pos.x, pos.z);
  UpdateTileVisible();
}

void HomeTerrainDrawHelper::AddTileData(float x, float z) {
  const velk::Vector3 pos(x, 0.0f, z);
  InsertTileData(pos);
  UploadTileMaskTexture();
  UpdateHomeTileFrame(pos);
  UpdateTileVisible();
}

bool HomeTerrainDrawHelper::HasKey(float x, float z) const {
  return homeTileFrameDict.contains(ConvertTilePos(x, z));
}

// A new tile changes the borders of the eight tiles around it as well, diagonals included, since a
// corner piece depends on the diagonal cell. Cells without a tile are passed over by the lookup in
// the keyed overload.
void HomeTerrainDrawHelper::UpdateHomeTileFrame(velk::Vector3 pos) {
  const float s = _tileSize.x;
  const float x = pos.x;
  const float z = pos.z;
  const std::array<velk::Vector2, 9> order = {{{x, z},
                                               {x - s, z - s},
                                               {x - s, z},
                                               {x - s, z + s},
                                               {x, z + s},
                                               {x + s, z + s},
                                               {x + s, z},
                                               {x + s, z - s},
                                               {x, z - s}}};
  for (const velk::Vector2& at : order)
    UpdateHomeTileFrame(ConvertTilePos(at.x, at.y), at.x, at.y);
}

velk::Matrix4x4 HomeTerrainDrawHelper::PieceMatrix(float px, float pz, float angle) const {
  // The piece is turned about its own origin, then moved to (px, pz), and last taken along with
  // the object's transform.
  return LocalToWorld() * velk::Matrix4x4::TRS(velk::Vector3(px, 0.0f, pz),
                                               velk::Quaternion::Euler(0.0f, angle, 0.0f),
                                               velk::Vector3::One());
}

void HomeTerrainDrawHelper::UpdateHomeTileFrame(int32_t key, float x, float z) {
  auto found = homeTileFrameDict.find(key);
  if (found == homeTileFrameDict.end()) return;
  const float s = _tileSize.x;
  const float h = s / 2.0f;
  const bool w = HasKey(x - s, z);
  const bool e = HasKey(x + s, z);
  const bool n = HasKey(x, z + s);
  const bool so = HasKey(x, z - s);
  const bool nw = HasKey(x - s, z + s);
  const bool ne = HasKey(x + s, z + s);
  const bool sw = HasKey(x - s, z - s);
  const bool se = HasKey(x + s, z - s);

  HomeTileFrame& frame = found->second;
  // The lists are rebuilt from nothing, so working out the same tile repeatedly does not pile up
  // pieces.
  frame.frame1List.clear();
  frame.frame2List.clear();
  /// One corner: its x-side and z-side neighbours, its diagonal, the corner piece's angle and the
  /// half-edge pieces for a missing x side and a missing z side.
  struct Corner {
    bool xSide, zSide, diagonal;
    float cornerAngle;
    velk::Vector3 xPiece;  // (px, pz, angle)
    velk::Vector3 zPiece;
  };
  // The corners in the order north-west, south-west, north-east, south-east, where north is +z and
  // east is +x. Corner pieces sit at the tile's centre and differ only in their angle, while some
  // half-edge pieces are also shifted by half a tile.
  const std::array<Corner, 4> corners = {{
      {w, n, nw, 180.0f, {x, z + h, 90.0f}, {x, z, 180.0f}},
      {w, so, sw, 90.0f, {x, z, 90.0f}, {x - h, z, 0.0f}},
      {e, n, ne, 270.0f, {x, z, 270.0f}, {x + h, z, 180.0f}},
      {e, so, se, 0.0f, {x, z - h, 270.0f}, {x, z, 0.0f}},
  }};
  for (const Corner& corner : corners) {
    // A corner piece needs all three cells around the corner to be empty. A lone tile gets four of
    // them; a tile with only an east neighbour gets two on its west side and two half edges, one
    // north and one south. If only the diagonal cell is taken, the corner gets two half edges
    // instead, and with both sides taken it gets nothing.
    if (!corner.xSide && !corner.zSide && !corner.diagonal) {
      frame.frame1List.push_back(PieceMatrix(x, z, corner.cornerAngle));
      continue;
    }
    if (!corner.xSide)
      frame.frame2List.push_back(PieceMatrix(corner.xPiece.x, corner.xPiece.y, corner.xPiece.z));
    if (!corner.zSide)
      frame.frame2List.push_back(PieceMatrix(corner.zPiece.x, corner.zPiece.y, corner.zPiece.z));
  }
}

void HomeTerrainDrawHelper::OnHomeCameraUpdate(IMessage* /*message*/) { UpdateTileVisible(); }

void HomeTerrainDrawHelper::UpdateTileVisible() {
  const CameraManager* cameras = CameraManager::TryInstance();
  const velk::Rect view = cameras ? cameras->GetCurViewPort().GetRectInfo() : velk::Rect();
  std::vector<velk::Matrix4x4>& tiles = _homeTileDrawData.uploadMatrixs;
  const auto& tileList = _homeTileDrawData.homeTileDataList;
  // Without culling the result does not depend on the camera, so camera events cost nothing once
  // every tile is listed. A tile added by AddTileData makes the tile list longer than the uploaded
  // one, which forces a rebuild.
  if (!cull && !tiles.empty() && tiles.size() >= tileList.size()) return;
  ++_listBuilds;
  tiles.clear();
  _homeTileFrameDrawData1.uploadMatrixs.clear();
  _homeTileFrameDrawData2.uploadMatrixs.clear();
  for (const HomeTile& tile : tileList) {
    if (cull && !view.Overlaps(tile.rect)) continue;
    tiles.push_back(tile.matrix);
    // The rectangle's centre is the position the tile was entered with, and its y holds the world
    // z, so this gives the key used in InsertTileData.
    const HomeTileFrame* frame =
        FrameOf(ConvertTilePos(tile.rect.Center().x, tile.rect.Center().y));
    if (!frame) continue;
    auto& corners = _homeTileFrameDrawData1.uploadMatrixs;
    auto& halfEdges = _homeTileFrameDrawData2.uploadMatrixs;
    // Border pieces are gathered only for tiles that passed the view test, so they appear and
    // vanish together with their tile.
    corners.insert(corners.end(), frame->frame1List.begin(), frame->frame1List.end());
    halfEdges.insert(halfEdges.end(), frame->frame2List.begin(), frame->frame2List.end());
  }
}

// Built at the first draw and then reused. The quad has sides of length 1 around the origin, so a
// tile's matrix can set its size directly.
velk::Mesh* HomeTerrainDrawHelper::TileMesh() {
  if (_tileMesh) return _tileMesh.Get();
  _tileMesh = velk::MakeRef<velk::Mesh>();
  const std::array<velk::Vector3, 4> vertices = {
      {{-0.5f, 0.0f, -0.5f}, {-0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, -0.5f}}};
  const std::array<int, 6> triangles = {0, 1, 2, 2, 3, 0};
  _tileMesh->SetVertices(vertices);
  _tileMesh->SetTriangles(triangles);
  // The engine's meshes keep their arrays readable; this sends them to the GPU once.
  _tileMesh->UploadMeshData();
  return _tileMesh.Get();
}

void HomeTerrainDrawHelper::Update() {
  velk::Material* ground = _homeTileDrawData.material.Get();
  velk::Material* corner = _homeTileFrameDrawData1.material.Get();
  velk::Material* halfEdge = _homeTileFrameDrawData2.material.Get();
  // Waits for all three materials, so the ground does not show before its border. With no tile in
  // view the border lists are empty too, and all three draws are skipped.
  if (!ground || !corner || !halfEdge || _homeTileDrawData.uploadMatrixs.empty()) return;
  velk::Graphics::DrawMeshInstanced(TileMesh(), 0, ground, _homeTileDrawData.uploadMatrixs, nullptr,
                                    false, true, _layer);
  velk::Graphics::DrawMeshInstanced(_homeTileFrameDrawData1.mesh.Get(), 0, corner,
                                    _homeTileFrameDrawData1.uploadMatrixs, nullptr, false, true,
                                    _layer);
  velk::Graphics::DrawMeshInstanced(_homeTileFrameDrawData2.mesh.Get(), 0, halfEdge,
                                    _homeTileFrameDrawData2.uploadMatrixs, nullptr, false, true,
                                    _layer);
}
