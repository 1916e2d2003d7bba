/*
 * Marks the world map with two flat meshes, one for a configured rectangle and one for the area
 * around it. The constructor reads scale, rectangle and detail limit from the scripts, and the
 * first `SetMaskVisible(true)` builds the objects and requests a material for each area. The root
 * stays inactive until both materials have arrived and `CheckShow` activates it. From then on the
 * overlay is shown or hidden by moving the root between layers in `ApplyLayer`, which both the
 * show flag and detail-level events lead to.
 */
#include "home/modes/overlay/res_level_effect_manager.h"

#include <span>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "common/lod/map_lod.h"
#include "core/defines/game_define.h"
#include "core/events/event_manager.h"
#include "core/events/event_type.h"
#include "core/logging/logger.h"
#include "core/utility/hierarchy_helper.h"
#include "engine/anim/model_asset.h"
#include "engine/content/data_asset.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/texture.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_manager.h"
#include "world/map/detail/lod_manager.h"

namespace {

using velk::Vector2;
using velk::Vector3;

/// A marking's material comes as the material itself, as a data asset holding one, or as the
/// first material of a model.
velk::Material* MaterialOf(velk::Object* asset) {
  if (auto* material = velk::Cast<velk::Material>(asset)) return material;
  if (auto* data = velk::Cast<velk::DataAsset>(asset)) return data->ValueAs<velk::Material>();
  auto* model = velk::Cast<velk::ModelAsset>(asset);
  // A model without materials yields null, which `OnMaterialLoaded` reports as a failed load.
  return model && model->GetMaterialCount() > 0 ? model->GetMaterial(0) : nullptr;
}

// The meshes are built in the XY plane with coordinates from 0 to 1. The quarter turn about X lays
// them flat, so that mesh y runs along the world's z axis, and the scale stretches the unit square
// to `scale` world units a side.
velk::SceneObject* MakeArea(const char* name, velk::Transform* parent, float scale) {
  velk::SceneObject* area = velk::SceneObject::Create(name, parent);
  area->AddComponent<velk::MeshFilter>();
  area->AddComponent<velk::MeshRenderer>();
  velk::Transform* node = area->GetTransform();
  node->SetPosition({0.0f, ResLevelEffectManager::kHeight, 0.0f});
  node->SetLocalScale(Vector3::One() * scale);
  node->SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
  return area;
}

// The R8 format keeps just the red channel. That is enough for black (0) and white (255), but a
// colour that differs in green or blue would lose that difference.
velk::Ref<velk::Texture2D> OnePixel(velk::Color32 colour) {
  auto texture = velk::MakeRef<velk::Texture2D>(1, 1, velk::TextureFormat::R8, false);
  texture->SetWrapMode(velk::TextureWrapMode::Clamp);
  texture->SetFilterMode(velk::FilterMode::Bilinear);
  const velk::Color32 pixels[1] = {colour};
  texture->SetPixels32(pixels);
  texture->Apply();
  return texture;
}

void SetMesh(velk::SceneObject* area, std::span<const Vector3> vertices,
             std::span<const int> triangles) {
  auto mesh = velk::MakeRef<velk::Mesh>();
  mesh->SetVertices(vertices);
  // With a single-pixel texture each coordinate samples the same colour, so zeros will do, one for
  // each vertex.
  const std::vector<Vector2> uvs(vertices.size(), Vector2());
  mesh->SetUVs(0, uvs);
  mesh->SetTriangles(triangles);
  mesh->RecalculateNormals();
  area->GetComponent<velk::MeshFilter>()->SetSharedMesh(mesh.Get());
}

}  // namespace

ResLevelEffectManager::ResLevelEffectManager() {
  LuaManager* lua = LuaManager::TryInstance();
  // Without a script environment the member defaults stay: a scale of 1, an empty rectangle and a
  // detail limit of 0.
  if (!lua || !lua->LuaEnvExist()) return;
  scale = lua->CallLuaFloatFunc("GlobalConfig.GetResLvScale", {});
  highResRect = lua->CallLuaRectFunc("GlobalConfig.GetHighTowerArea", {});
  chaneLod = lua->CallLuaIntFunc("GlobalConfig.GetShowResLvLod", {});
  // `GenerateCreateMesh` divides by the scale, so zero must not get through. Falling back to 1
  // keeps the vertices finite.
  if (scale <= 0.0f) {
    Logger::LogError("ResLevelEffectManager: GlobalConfig.GetResLvScale must be above 0, not " +
                     std::to_string(scale));
    scale = 1.0f;
  }
}

ResLevelEffectManager::~ResLevelEffectManager() = default;

void ResLevelEffectManager::Start() {
  ModuleManager<ResLevelEffectManager>::Start();
  // The listener hears about later changes alone, so the current level is fetched here.
  if (const LodManager* lods = LodManager::TryInstance()) _curLod = lods->GetCurLodID();
  EventManager::Instance()->AddListener(
      EEventType::LodChange, MessageListener(this, &ResLevelEffectManager::OnLodMessage));
}

void ResLevelEffectManager::SetMaskVisible(bool value) {
  // `show` starts out false, so on a new manager the first call to get past this test is a request
  // to show. Asking to hide an overlay that was never built creates nothing.
  if (value == show) return;
  if (!init) {
    InitData();
    init = true;
    show = true;
    return;
  }
  show = value;
  ApplyLayer();
}

void ResLevelEffectManager::InitData() { InitMesh(); }

// A message of another type leaves the stored level as it is and merely applies the layer again.
void ResLevelEffectManager::OnLodMessage(IMessage* message) {
  const auto* change = dynamic_cast<const LodIdChange*>(message);
  OnLodChange(change ? change->lodId : _curLod);
}

// The level is stored even while there is no overlay, so one built later starts with the right
// visibility.
void ResLevelEffectManager::OnLodChange(int32_t msg) {
  _curLod = msg;
  if (obj) ApplyLayer();
}

// Called after each material. The first call returns because the other flag is still false, and
// the second activates the root.
void ResLevelEffectManager::CheckShow() {
  velk::SceneObject* root = obj.Get();
  if (!bLowerLoad || !bHighLoad || !root) return;
  root->SetActive(true);
  ApplyLayer();
}

velk::SceneObject* ResLevelEffectManager::Root() const { return obj.Get(); }

bool ResLevelEffectManager::IsDrawn() const {
  const velk::SceneObject* root = obj.Get();
  return root && root->IsActiveInHierarchy() &&
         root->GetLayer() != GameDefine::INT_INVISIBLE_LAYER();
}

// Hiding changes the layer and leaves the root active. The limit is inclusive: with `chaneLod` at
// 3, level 3 is drawn and level 4 is not.
void ResLevelEffectManager::ApplyLayer() {
  velk::SceneObject* root = obj.Get();
  if (!root) return;
  const bool drawn = show && _curLod <= chaneLod;
  HierarchyHelper::SetLayer(drawn ? velk::Layers::kDefault : GameDefine::INT_INVISIBLE_LAYER(),
                            root);
}

void ResLevelEffectManager::InitMesh() {
  velk::SceneObject* root = velk::SceneObject::Create("ResLevelRoot");
  // The handles are weak because the scene owns the objects. Code that uses them later has to
  // allow for null.
  obj = velk::Weak<velk::SceneObject>(root);
  lowerObj = velk::Weak<velk::SceneObject>(MakeArea("LowerResRoot", root->GetTransform(), scale));
  highObj = velk::Weak<velk::SceneObject>(MakeArea("HighResRoot", root->GetTransform(), scale));
  colors[0] = black;
  colors2[0] = white;
  _texture2D = OnePixel(colors[0]);
  _texture2D2 = OnePixel(colors2[0]);
  // The root is deactivated and the textures are made before the loads are requested, since the
  // load callbacks use the textures and may activate the root through `CheckShow`.
  root->SetActive(false);
  GenerateCreateMesh();
}

void ResLevelEffectManager::GenerateCreateMesh() {
  // World units become fractions of the unit square, which the area's scale turns back. With a
  // scale of 1000 and a rectangle at (400, 300) sized 200 by 100, x runs from 0.4 to 0.6 and z
  // from 0.3 to 0.4.
  const float x0 = highResRect.x / scale;
  const float z0 = highResRect.y / scale;
  const float x1 = (highResRect.x + highResRect.width) / scale;
  const float z1 = (highResRect.y + highResRect.height) / scale;
  // The unit square with the high-level rectangle cut out.
  const Vector3 outer[8] = {{0, 0, 0},   {1, 0, 0},   {x0, z0, 0}, {x1, z0, 0},
                            {x0, z1, 0}, {x1, z1, 0}, {0, 1, 0},   {1, 1, 0}};
  // Two triangles fill each side of the frame, in the order bottom, right, top, left. Vertices 0,
  // 1, 6 and 7 are the square's corners, and 2 to 5 are the hole's. The winding is the same as in
  // the inner quad, so both areas face the same way. The rectangle has to lie within the square,
  // or the frame's triangles overlap.
  const int outerTriangles[24] = {0, 2, 1, 1, 2, 3, 1, 3, 7, 7, 3, 5,
                                  7, 5, 6, 6, 5, 4, 6, 4, 0, 0, 4, 2};
  const Vector3 inner[4] = {{x0, z0, 0}, {x1, z0, 0}, {x1, z1, 0}, {x0, z1, 0}};
  const int innerTriangles[6] = {0, 3, 1, 1, 3, 2};
  SetMesh(lowerObj.Get(), outer, outerTriangles);
  SetMesh(highObj.Get(), inner, innerTriangles);

  ResManager* resources = ResManager::Instance();
  // The callbacks capture weak handles, so an area destroyed during loading comes out as null and
  // `OnMaterialLoaded` leaves it alone.
  velk::Weak<velk::SceneObject> lower = lowerObj;
  velk::Weak<velk::SceneObject> high = highObj;
  meshMat = resources->AsyncLoadAsset(
      kMaterialPath, ResManager::LoadCallback::Closure(this, [this, lower](velk::Object* asset) {
        OnMaterialLoaded(asset, lower.Get(), _texture2D.Get(), bLowerLoad);
      }));
  meshMat2 = resources->AsyncLoadAsset(
      kMaterialPath, ResManager::LoadCallback::Closure(this, [this, high](velk::Object* asset) {
        OnMaterialLoaded(asset, high.Get(), _texture2D2.Get(), bHighLoad);
      }));
}

// Serves both areas: `loaded` refers to `bLowerLoad` or `bHighLoad`. A failed load leaves its flag
// false, which keeps the whole overlay inactive, the other area included.
void ResLevelEffectManager::OnMaterialLoaded(velk::Object* asset, velk::SceneObject* area,
                                             velk::Texture2D* texture, bool& loaded) {
  velk::Material* material = MaterialOf(asset);
  if (!material) {
    Logger::LogError(std::string("ResLevelEffectManager: the material ") + kMaterialPath +
                     " did not load");
    return;
  }
  if (!area) return;
  auto* renderer = area->GetComponent<velk::MeshRenderer>();
  renderer->SetSharedMaterial(material);
  // The texture has to follow the material assignment, because it is set on the material that the
  // renderer returns.
  renderer->GetMaterial()->SetTexture("_BaseMap", texture);
  loaded = true;
  CheckShow();
}

void ResLevelEffectManager::Destroy() {
  if (meshMat) meshMat->Release();
  if (meshMat2) meshMat2->Release();
  meshMat.Reset();
  meshMat2.Reset();
  // Both areas are children of the root, so they go with it and just need their handles cleared.
  if (velk::SceneObject* root = obj.Get()) root->Destroy();
  obj.Reset();
  lowerObj.Reset();
  highObj.Reset();
  init = false;
  // With both flags cleared, a rebuilt overlay waits for its two materials again before it is
  // activated.
  bLowerLoad = false;
  bHighLoad = false;
  _texture2D.Reset();
  _texture2D2.Reset();
  colors = {};
  colors2 = {};
  if (EventManager* events = EventManager::TryInstance()) {
    // Built from the same object and method as in `Start`, which is how the registered listener is
    // identified.
    events->RemoveListener(EEventType::LodChange,
                           MessageListener(this, &ResLevelEffectManager::OnLodMessage));
  }
}
