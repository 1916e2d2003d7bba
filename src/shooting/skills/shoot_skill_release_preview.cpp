// The aiming previews of `ShootSkillReleaseManager`: their loading once per level, showing and
// hiding, colours, the line from the caster and the tower placement area.
#include <algorithm>
#include <cmath>
#include <utility>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "battle/effects/effect_mngr.h"
#include "common/effects/n_art_gfx_player.h"
#include "engine/base/convert.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/gfx/content_bridge.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"
#include "engine/math/quaternion.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_manager.h"
#include "shooting/events/shoot_script_functions.h"
#include "shooting/presentation/shoot_camera_manager.h"
#include "shooting/presentation/utils.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_info.h"
#include "shooting/runtime/level/game_define.h"
#include "shooting/skills/base_skill_obj.h"
#include "shooting/skills/shoot_skill_manager.h"
#include "shooting/skills/shoot_skill_release_manager.h"
#include "ui/kit/ui_helper.h"
#include "world/actors/base/actor_asset_loads.h"
#include "world/troops/arm/process_line.h"

namespace Velk::ShootingGame {
namespace {

// Preloading counts its loads and hands each finished asset to one handler, which instantiates it,
// hides it and keeps a weak handle. An aim then only switches layers, recolours and moves objects
// that already exist, so a preview that failed to load is skipped and the aim goes on. The colour
// methods also store the aim's validity, so they carry state as well as looks. The placement area
// is built apart from the preload, at its first showing, from the camera's view of the ground.
// Asynchronous answers are checked against a level stamp that teardown raises, which makes late
// ones harmless to the next level.
constexpr const char* kTowerGridPath = "Models/Prefabs/shoot_selected";
constexpr const char* kAoeCirclePath = "Models/Prefabs/gfx_xadorn_yq_01";
constexpr const char* kLinePath = "Models/Prefabs/shootSkillLine";
constexpr const char* kHeadPath = "Models/Prefabs/gfx_xadorn_yq_02";
constexpr const char* kShaftPath = "Models/Prefabs/gfx_xadorn_yq_03";
constexpr const char* kGridShader = "Unlit/GPU_Transparent_color";
constexpr const char* kGridTexture = "models/textures/buildingruler";
constexpr const char* kLoadFailed = "技能显示加载失败! ";
constexpr float kTowerModelYaw = -135.0f;
constexpr int kGridRenderQueue = 2780;
constexpr float kGridAlpha = 0.6f;
/// The side of the square that a placement cell tests against the towers.
constexpr float kCellTestSize = 0.9f;
/// The ground circle's colour while its aim is not valid.
constexpr const char* kInvalidAoeColor = "ff7365";

/// What a loaded preview asset becomes.
enum PreviewKind : int32_t { kTowerModel, kTowerGrid, kAoeCircle, kLine, kHead, kShaft };

velk::Quaternion Yaw(float degrees) { return velk::Quaternion::Euler(0.0f, degrees, 0.0f); }

/// The model path of a tower's character configuration; empty when the scripts give none.
std::string TowerModelPath(int32_t towerConfigId) {
  // Three outcomes end in an empty path: no result, a result that is not a table, and a table that
  // does not convert. The conversion error is caught here so that one bad record costs a single
  // tower model and the rest of the preload continues.
  std::optional<velk::LuaValue> row = ShootScriptFunctions::FirstResult(
      ShootScriptFunctions::kGetRoleBaseHeroCSharpInfo, {towerConfigId});
  if (!row || row->GetKind() != velk::LuaValue::Kind::Table) return {};
  try {
    return LuaManager::Instance()->ToNative<CharacterInfo>(*row).modelPath;
  } catch (const std::exception& error) {
    velk::LogError("{}({}) gave a table that is no character record: {}",
                   ShootScriptFunctions::kGetRoleBaseHeroCSharpInfo, towerConfigId, error.what());
    return {};
  }
}

// The handle is cleared whether or not the object was still alive, so a second call on the same
// handle does nothing.
void DestroyObject(velk::Weak<velk::SceneObject>& object) {
  if (velk::SceneObject* alive = object.Get()) alive->Destroy();
  object.Reset();
}

}  // namespace

velk::Mesh* ShootSkillReleaseManager::GetGridMesh() const { return mesh.Get(); }

velk::SceneObject* ShootSkillReleaseManager::GetGridObject() const { return obj.Get(); }

// Two types own more than one object and only the main one is returned: the circle without its
// line for `Aoe`, the head without its shaft for `Direction`. Types without a preview object give
// null, as does a preview that is not loaded.
velk::SceneObject* ShootSkillReleaseManager::GetPreviewObject(int32_t releaseType) const {
  switch (SkillReleaseType(releaseType)) {
    case SkillReleaseType::PutTower:
      return _towerBottomGrid.Get();
    case SkillReleaseType::Aoe:
      return _aoeSkillObj.Get();
    case SkillReleaseType::Direction:
      return _directSkillObjHead.Get();
    case SkillReleaseType::Select:
      return _skillLineObj.Get();
    default:
      return nullptr;
  }
}

// The index is that of the skill button, not a running number of towers. Null covers an index out
// of range, a button that places no tower and a model that has not arrived.
velk::SceneObject* ShootSkillReleaseManager::GetTowerModel(int32_t index) const {
  if (index < 0 || size_t(index) >= _towerObjList.size()) return nullptr;
  return _towerObjList[size_t(index)].Get();
}

velk::MaterialPropertyBlock* ShootSkillReleaseManager::GetAoePropertyBlock() const {
  return _skillMPB.Get();
}

velk::MaterialPropertyBlock* ShootSkillReleaseManager::GetTowerPropertyBlock() const {
  return _towerMPB.Get();
}

ProcessLine* ShootSkillReleaseManager::GetLineControl() const { return _lineControl.Get(); }

// Loading.

void ShootSkillReleaseManager::PreLoadResByType() {
  PreLoadFinish = false;
  _skillObjLoadNum = 0;
  // Without a skill manager the count is 0, no load starts, and the preload finishes at once
  // through the closing `FinishOneLoad`.
  ShootSkillManager* skills = ShootSkillManager::TryInstance();
  const size_t count = skills ? skills->activeSkillList.size() : 0;
  // A tower model slot for every button, so that a tower placement on any button has its model.
  _towerObjList.assign(count, {});
  // Loads that answer at once must not finish the preload before the others have started.
  _skillObjLoadNum = 1;
  for (size_t i = 0; i < count; ++i) {
    const BaseSkillObj* skill = skills->activeSkillList[i].Get();
    if (!skill) continue;
    const SkillInfo& info = *skill->info;
    switch (SkillReleaseType(info.releaseType)) {
      case SkillReleaseType::PutTower: {
        const std::string model = TowerModelPath(info.param1);
        if (!model.empty()) LoadPreview(model, kTowerModel, int32_t(i));
        // This test sees only a grid that has already arrived. Two tower buttons can therefore
        // both request it; each request is counted, and the later arrival replaces the earlier
        // object in `OnPreviewLoaded`.
        if (!_towerBottomGrid) LoadPreview(kTowerGridPath, kTowerGrid, int32_t(i));
        break;
      }
      case SkillReleaseType::Aoe:
        if (!_aoeSkillObj) LoadPreview(kAoeCirclePath, kAoeCircle, int32_t(i));
        // The line is shared by `Aoe` and `Select`, so whichever button comes first may bring it
        // in for both.
        if (!_skillLineObj) LoadPreview(kLinePath, kLine, int32_t(i));
        break;
      case SkillReleaseType::Select:
        if (!_skillLineObj) LoadPreview(kLinePath, kLine, int32_t(i));
        break;
      case SkillReleaseType::Direction:
        if (!_directSkillObjHead) LoadPreview(kHeadPath, kHead, int32_t(i));
        if (!_directSkillObjLine) LoadPreview(kShaftPath, kShaft, int32_t(i));
        break;
      default:
        break;
    }
  }
  // Gives back the count held since before the loop. With two slow loads the counter goes 1, 2, 3,
  // drops to 2 here, and the two answers take it to 1 and then 0, which sets `PreLoadFinish`.
  FinishOneLoad();
}

void ShootSkillReleaseManager::LoadPreview(const std::string& path, int32_t kind, int32_t index) {
  // Counted before the request is made, because the callback may run inside `AsyncLoad` and would
  // otherwise count down a load that was never counted up.
  ++_skillObjLoadNum;
  velk::Weak<ShootSkillReleaseManager> self(this);
  // The stamp is captured by value at the request. `DestroySkill` raises the member, so an answer
  // from an earlier level no longer matches and returns without touching the new level's counter
  // or objects.
  const uint32_t stamp = _levelStamp;
  auto reference = ResManager::Instance()->AsyncLoad(
      path, ResManager::LoadCallback::Closure(
                this, [self, stamp, kind, index, path](velk::Object* asset) {
                  ShootSkillReleaseManager* manager = self.Get();
                  if (!manager || manager->_levelStamp != stamp) return;
                  if (!asset) velk::LogError("{}{}", kLoadFailed, path);
                  manager->OnPreviewLoaded(asset, kind, index, path);
                }));
  // The references are collected for the whole level and released together in `DestroySkill`,
  // after the objects made from them have been destroyed.
  if (reference) _skillRefList.push_back(std::move(reference));
}

void ShootSkillReleaseManager::FinishOneLoad() {
  if (--_skillObjLoadNum <= 0) {
    _skillObjLoadNum = 0;
    PreLoadFinish = true;
  }
}

void ShootSkillReleaseManager::OnPreviewLoaded(velk::Object* asset, int32_t kind, int32_t index,
                                               const std::string& path) {
  // A failed preview is left out; the level goes on without it.
  velk::SceneObject* made = asset ? actor_assets::Instantiate(asset, nullptr, path) : nullptr;
  // Covers both a failed load and a failed instantiation. The load must still be counted, or
  // `PreLoadFinish` would stay false for the rest of the level.
  if (!made) {
    FinishOneLoad();
    return;
  }
  ExemptFromDarkness(made);
  switch (kind) {
    case kTowerModel: {
      made->GetTransform()->SetRotation(Yaw(kTowerModelYaw));
      SetLayer(made, false);
      // The slot list is sized by the preload. A model whose index has no slot is destroyed at
      // once, since no handle would remain through which teardown could remove it from the scene.
      if (index >= 0 && size_t(index) < _towerObjList.size()) {
        DestroyObject(_towerObjList[size_t(index)]);
        _towerObjList[size_t(index)] = made;
      } else {
        made->Destroy();
      }
      break;
    }
    case kTowerGrid: {
      DestroyObject(_towerBottomGrid);
      _towerBottomGrid = made;
      // The footprint is drawn by the child `ruler`. Without that child there is no filter or
      // renderer to use, and `SkillPutTowerChangeColor` then skips the mesh and the colour but
      // still records the validity.
      if (velk::Transform* ruler = Velk::UI::UIHelper::FindChild("ruler", made->GetTransform())) {
        _towerBottomFilter = ruler->GetSceneObject()->GetComponent<velk::MeshFilter>();
        _towerBottomRender = ruler->GetSceneObject()->GetComponent<velk::MeshRenderer>();
      }
      // Hiding by release type reaches further than this object: it also hides the current tower
      // model and, outside click mode, the placement area.
      SetSkillEffectVisible(int32_t(SkillReleaseType::PutTower), false);
      break;
    }
    case kLine: {
      DestroyObject(_skillLineObj);
      _skillLineObj = made;
      ProcessLine* control = made->GetComponentInChildren<ProcessLine>(true);
      // A line made as a plain model gets its progress line on the part that draws it, so that
      // it still stretches to each aim's length.
      if (!control) {
        if (auto* drawn = made->GetComponentInChildren<velk::MeshRenderer>(true))
          control = drawn->GetSceneObject()->AddComponent<ProcessLine>();
      }
      // May still be null when the asset has no mesh renderer either. `DrawSkillLine` then places
      // and turns the line but cannot stretch it.
      _lineControl = control;
      SetLayer(made, false);
      break;
    }
    case kAoeCircle: {
      DestroyObject(_aoeSkillObj);
      _aoeSkillObj = made;
      _aoeRenderer = made->GetComponentInChildren<velk::MeshRenderer>(true);
      NArtToolkit::NArtGFXPlayer* player = made->GetComponent<NArtToolkit::NArtGFXPlayer>();
      _aoePlayer = player;
      if (player) {
        player->Init();
        const EffectMngr* effects = EffectMngr::TryInstance();
        // The player is initialised before it plays. Without an effect manager there is no quality
        // setting to read, so medium is used.
        player->Play(effects ? effects->GetNArtEffectQuality() : NArtToolkit::GFXQuality::Medium,
                     false);
      }
      SetLayer(made, false);
      break;
    }
    case kHead:
      DestroyObject(_directSkillObjHead);
      _directSkillObjHead = made;
      SetLayer(made, false);
      break;
    case kShaft:
      DestroyObject(_directSkillObjLine);
      _directSkillObjLine = made;
      SetLayer(made, false);
      break;
  }
  FinishOneLoad();
}

// Keeps the previews out of the darkening that covers the world during an aim. The search includes
// inactive children, and the cast relies on the `"Renderer"` filter returning only renderers.
// Empty material slots are skipped.
void ShootSkillReleaseManager::ExemptFromDarkness(velk::SceneObject* object) const {
  for (velk::Component* component : object->GetComponentsInChildren("Renderer", true)) {
    auto* renderer = static_cast<velk::Renderer*>(component);
    for (velk::Material* material : renderer->GetMaterials()) {
      if (material) material->SetFloat("_GlobalDarknessEnabled", GameDefine::SINGLE_DARKNESS);
    }
  }
}

// Previews are shown and hidden by layer, so they stay active in the scene. A null object is
// accepted, which lets callers pass the handle of a preview that never loaded.
void ShootSkillReleaseManager::SetLayer(velk::SceneObject* object, bool visible) const {
  if (!object) return;
  Velk::UI::UIHelper::SetLayer(velk::Layers::NameToLayer(visible ? GameDefine::DEFAULT.c_str()
                                                                 : GameDefine::INVISIBLE_LAYER),
                               object);
}

// Showing.

void ShootSkillReleaseManager::CreateSkillReleasePreview() {
  // An unknown type throws here, before `_bSkillObjInit` is set or any colour is changed. `Click`
  // is accepted although it has nothing to show; the later visibility call ignores it.
  switch (SkillReleaseType(_curReleaseType)) {
    case SkillReleaseType::PutTower:
      SetGridMeshVisible(true);
      _towerObj = GetTowerModel(_skillIndex);
      break;
    case SkillReleaseType::Aoe:
    case SkillReleaseType::Direction:
    case SkillReleaseType::Select:
    case SkillReleaseType::Click:
      break;
    default:
      throw velk::ArgumentError(
          fmt::format("release type {} has no aiming preview", _curReleaseType));
  }
  // Must come before the colour calls, because `SkillPutTowerChangeColor` returns early while this
  // is false.
  _bSkillObjInit = true;
  // The colour methods do nothing when the validity is unchanged. Setting true here and false
  // inside `SetSkillEffectVisible` guarantees at least one real change, so the footprint is
  // rebuilt at the new skill's size even if the last aim ended invalid. The aim leaves this method
  // as not valid.
  if (_curReleaseType == int32_t(SkillReleaseType::Aoe)) SkillAoeChangeColor(true);
  if (_curReleaseType == int32_t(SkillReleaseType::PutTower)) SkillPutTowerChangeColor(true);
  // In click mode the tower model and footprint start hidden, and the next call returns before
  // showing them. The placement area, shown above, stays visible because hiding skips it in click
  // mode.
  if (_bClickSkill) SetSkillEffectVisible(int32_t(SkillReleaseType::PutTower), false);
  SetSkillEffectVisible(_curReleaseType, true);
}

void ShootSkillReleaseManager::SetSkillEffectVisible(int32_t type, bool visible) {
  switch (SkillReleaseType(type)) {
    case SkillReleaseType::PutTower:
      // The aim is marked not valid on showing as well as on hiding, so a release position counts
      // as valid only after a later call with true.
      SkillPutTowerChangeColor(false);
      if (visible && _bClickSkill) return;
      SetLayer(_towerObj.Get(), visible);
      SetLayer(_towerBottomGrid.Get(), visible);
      if (!_bClickSkill) SetGridMeshVisible(visible);
      return;
    case SkillReleaseType::Aoe:
      SetLayer(_aoeSkillObj.Get(), visible);
      SkillAoeChangeColor(false);
      SetLayer(_skillLineObj.Get(), visible);
      return;
    case SkillReleaseType::Select:
      SetLayer(_skillLineObj.Get(), visible);
      return;
    case SkillReleaseType::Direction:
      SetLayer(_directSkillObjHead.Get(), visible);
      SetLayer(_directSkillObjLine.Get(), visible);
      return;
    default:
      return;
  }
}

void ShootSkillReleaseManager::SkillPutTowerChangeColor(bool valid) {
  // The validity is the aimed skill's: hiding the tower's previews for another type's aim must not
  // change it, or that type's own colour would no longer follow it.
  if (!_bSkillObjInit || !_curSkillData) return;
  if (_curReleaseType != int32_t(SkillReleaseType::PutTower)) return;
  // Skips rebuilding the mesh when nothing changed. The size is read only past this point, so a
  // new skill's footprint depends on the validity changing at least once, which
  // `CreateSkillReleasePreview` arranges.
  if (valid == _bPutValid) return;
  // The aim's validity is kept even when the footprint failed to load; only its look is missing.
  _bPutValid = valid;
  if (!_towerBottomGrid) return;
  // The parameters are cut to whole cells, so 2.9 becomes 2. Negative sizes are raised to 0 for
  // the mesh.
  const int32_t w = velk::TruncToInt(_curSkillData->info->releaseParam1);
  const int32_t h = velk::TruncToInt(_curSkillData->info->releaseParam2);
  if (velk::MeshFilter* filter = _towerBottomFilter.Get()) {
    _towerGridMesh = Utils::CreateNormalGrid(std::max(w, 0), std::max(h, 0));
    filter->SetMesh(_towerGridMesh.Get());
  }
  // The footprint follows the map's yaw so that its cells run parallel to the map grid.
  _towerBottomGrid->GetTransform()->SetRotation(Yaw(_offsetAngle));
  velk::MeshRenderer* renderer = _towerBottomRender.Get();
  if (!renderer) return;
  if (velk::Material* material = renderer->GetMaterial()) {
    material->SetTextureScale("_MainTex", {float(w), float(h)});
    material->DisableKeyword("_FADEALPHA");
    material->SetInt("_gridTest", 4);
  }
  _towerMPB->SetColor("_Color", valid ? greenColor : redColor);
  renderer->SetPropertyBlock(_towerMPB.Get());
}

void ShootSkillReleaseManager::SkillAoeChangeColor(bool valid) {
  if (_curReleaseType != int32_t(SkillReleaseType::Aoe)) return;
  // The validity is shared with the tower aim. The type check above keeps a call meant for the
  // circle from changing it during another type's aim.
  if (valid == _bPutValid) return;
  // As for the tower: a circle that failed to load leaves the aim usable, only unseen.
  _bPutValid = valid;
  velk::MeshRenderer* renderer = _aoeRenderer.Get();
  if (!renderer) return;
  static const velk::Color invalidColor = Velk::UI::UIHelper::HexToColor(kInvalidAoeColor);
  _skillMPB->SetColor("_BaseColor", valid ? _validColor : invalidColor);
  renderer->SetPropertyBlock(_skillMPB.Get());
}

void ShootSkillReleaseManager::DrawSkillLine(float validLength, velk::Vector3 start,
                                             velk::Vector3 end) {
  velk::SceneObject* line = _skillLineObj.Get();
  if (!line) return;
  const velk::Vector3 along{end.x - start.x, 0.0f, end.z - start.z};
  // `Angle` has no sign, so the side is taken from z. The line's model runs along its local x
  // axis: an end straight ahead in +z gives 90, negated to -90, and that yaw turns +x onto +z.
  float yaw = velk::Vector3::Angle(along, velk::Vector3::Right());
  if (end.z > start.z) yaw = -yaw;
  velk::Transform* node = line->GetTransform();
  node->SetRotation(Yaw(yaw));
  node->SetPosition({start.x, _fixedY, start.z});
  const float length = velk::Vector3::Distance(start, end);
  ProcessLine* control = _lineControl.Get();
  if (!_bSkillObjInit || !control) return;
  // A line of no length shows nothing of its valid part.
  const float progress = length > 0.0f ? 1.0f - validLength / length : 0.0f;
  control->SetLineData(length, progress);
}

// The placement area.

void ShootSkillReleaseManager::SetGridMeshVisible(bool show) {
  if (!show) {
    SetLayer(obj.Get(), false);
    return;
  }
  ShootCameraManager* camera = ShootCameraManager::TryInstance();
  if (!camera) return;
  // The corners arrive in world space. Turning them back by the map's yaw below lets the extents
  // be measured along the map's own axes, where the cells are straight. A corner that is not
  // finite ends the call and leaves the area as it was.
  std::vector<velk::Vector3> corners = camera->GetCameraViewPos();
  for (velk::Vector3& corner : corners) {
    // The camera clamps its corner rays to the far plane; anything else is refused here.
    if (!std::isfinite(corner.x) || !std::isfinite(corner.z)) {
      velk::LogError("the tower placement area has a corner that is not on the ground");
      return;
    }
    corner = RotateAngle(-_offsetAngle, corner, _offsetPos);
  }
  float b = 0.0f;
  float a = 0.0f;
  float cx = 0.0f;
  float cz = 0.0f;
  // Finds the widest pair along x and, separately, along z, with the midpoint of each. Corners
  // with x from -6 to 8 give `b` = 14 and `cx` = 1. Without corners both extents stay 0 and the
  // size check below returns.
  for (size_t i = 0; i < corners.size(); ++i) {
    for (size_t j = 0; j < corners.size(); ++j) {
      const float dx = std::fabs(corners[i].x - corners[j].x);
      const float dz = std::fabs(corners[i].z - corners[j].z);
      if (dx > b) {
        b = dx;
        cx = (corners[i].x + corners[j].x) * 0.5f;
      }
      if (dz > a) {
        a = dz;
        cz = (corners[i].z + corners[j].z) * 0.5f;
      }
    }
  }
  // The centre goes back to world space, then the rectangle's low corner is turned about it. With
  // no yaw, a centre of (1, 0) and extents 14 by 10 give the corner (-6, -5).
  const velk::Vector3 v = RotateAngle(_offsetAngle, {cx, _fixedY, cz}, _offsetPos);
  const velk::Vector3 corner = RotateAngle(_offsetAngle, {v.x - b / 2, 0.0f, v.z - a / 2}, v);
  // Snapping works only in the map frame, so the corner is turned back, snapped and turned out
  // again. This lines up the drawn cells with the map grid.
  const velk::Vector3 snapped = AdjustPos(RotateAngle(-_offsetAngle, corner, _offsetPos));
  const velk::Vector3 origin = RotateAngle(_offsetAngle, snapped, _offsetPos);
  // Partly covered cells count as whole ones: an extent of 13.2 gives 14 cells.
  xSize = velk::CeilToInt(b);
  ySize = velk::CeilToInt(a);
  // No ground in view: nothing to show.
  if (xSize <= 0 || ySize <= 0) return;
  if (!obj) {
    velk::SceneObject* root = velk::SceneObject::Create("ShootGridMeshRoot");
    // The root stays inactive until its texture has arrived, so the area is never drawn half
    // finished. `OnGridTextureLoaded` activates it.
    root->SetActive(false);
    root->SetLayer(velk::Layers::NameToLayer(GameDefine::DEFAULT));
    root->AddComponent<velk::MeshFilter>();
    gridMeshRenderer = root->AddComponent<velk::MeshRenderer>();
    root->GetTransform()->SetLocalScale(velk::Vector3::One());
    // The handle, the position and the sizes must be set before the shader is requested:
    // `OnGridShaderLoaded` gives up without `obj`, and `BuildGridMesh` reads the root's position
    // to test the cells.
    obj = root;
    root->GetTransform()->SetPosition(origin);
    root->GetTransform()->SetRotation(Yaw(_offsetAngle));
    velk::Weak<ShootSkillReleaseManager> self(this);
    const uint32_t stamp = _levelStamp;
    ResManager::Instance()->AsynLoadShader(
        kGridShader, ResManager::LoadCallback::Closure(this, [self, stamp](velk::Object* asset) {
          ShootSkillReleaseManager* manager = self.Get();
          // A shader that answers after the level was quit does nothing.
          if (manager && manager->_levelStamp == stamp) manager->OnGridShaderLoaded(asset);
        }));
  } else {
    obj->GetTransform()->SetPosition(origin);
    obj->GetTransform()->SetRotation(Yaw(_offsetAngle));
    // The material is still missing while the first shader load is running. That load's callback
    // applies the sizes current at the time it answers.
    if (gridMaterial) {
      gridMaterial->SetTextureScale("_MainTex", {float(xSize), float(ySize)});
      gridMaterial->SetRenderQueue(kGridRenderQueue);
    }
    BuildGridMesh();
  }
  SetLayer(obj.Get(), true);
}

void ShootSkillReleaseManager::OnGridShaderLoaded(velk::Object* asset) {
  auto* shader = velk::Cast<velk::Shader>(asset);
  velk::MeshRenderer* renderer = gridMeshRenderer.Get();
  // A null `obj` or renderer means the root was destroyed while the shader was loading, which is
  // no error; only a missing shader is logged.
  if (!shader || !renderer || !obj) {
    if (!shader) velk::LogError("{}{}", kLoadFailed, kGridShader);
    return;
  }
  gridMaterial = velk::MakeRef<velk::Material>(shader);
  gridMaterial->SetTextureScale("_MainTex", {float(xSize), float(ySize)});
  gridMaterial->SetRenderQueue(kGridRenderQueue);
  gridMaterial->SetFloat("_Alpha", std::clamp(kGridAlpha, 0.0f, 1.0f));
  renderer->SetSharedMaterial(gridMaterial.Get());
  // The first showing builds no mesh itself, so it is built here, once there is a material to draw
  // it with.
  BuildGridMesh();
  velk::Weak<ShootSkillReleaseManager> self(this);
  const uint32_t stamp = _levelStamp;
  // Kept apart from the preview references, since `DestroyMeshGrid` releases it together with the
  // area.
  meshMatRef = ResManager::Instance()->AsyncLoad(
      kGridTexture, ResManager::LoadCallback::Closure(this, [self, stamp](velk::Object* loaded) {
        ShootSkillReleaseManager* manager = self.Get();
        if (manager && manager->_levelStamp == stamp) manager->OnGridTextureLoaded(loaded);
      }));
}

void ShootSkillReleaseManager::OnGridTextureLoaded(velk::Object* asset) {
  // A bundle's picture arrives as its asset; the texture is made from it.
  velk::Texture* texture = velk::TextureOf(asset);
  if (!texture) {
    velk::LogError("{}{}", kLoadFailed, kGridTexture);
    return;
  }
  if (gridMaterial) gridMaterial->SetMainTexture(texture);
  // Activation comes last. If the texture fails, the root stays inactive, and the area remains
  // unseen until the root is destroyed and built again.
  if (velk::SceneObject* root = obj.Get()) root->SetActive(true);
}

bool ShootSkillReleaseManager::CellFree(velk::Vector3 centre,
                                        const std::vector<BoxRect>& towers) const {
  // The walkability test runs first, so cells off the navigation mesh skip the comparison with the
  // towers.
  return CheckPointInArea(centre) && !OverlapsTower(centre, kCellTestSize, kCellTestSize, towers);
}

void ShootSkillReleaseManager::BuildGridMesh() {
  velk::SceneObject* root = obj.Get();
  if (!root) return;
  if (!mesh) mesh = velk::MakeRef<velk::Mesh>();
  const int32_t columns = std::max(xSize, 0);
  const int32_t rows = std::max(ySize, 0);
  vertices.clear();
  std::vector<velk::Vector2> uvs;
  vertices.reserve(size_t(columns + 1) * size_t(rows + 1));
  uvs.reserve(vertices.capacity());
  for (int32_t i = 0; i <= rows; ++i) {
    for (int32_t j = 0; j <= columns; ++j) {
      vertices.push_back({float(j), 0.0f, float(i)});
      // The coordinates run from 0 to 1 over the whole area, and the material's texture scale
      // multiplies them by the cell counts, so one repeat of the texture covers one cell. Zero
      // counts give 0 to avoid a division by zero.
      uvs.push_back(
          {columns ? float(j) / float(columns) : 0.0f, rows ? float(i) / float(rows) : 0.0f});
    }
  }
  const velk::Vector3 position = root->GetTransform()->GetPosition();
  const std::vector<BoxRect> towers = TowerRects();
  std::vector<int> triangles;
  triangles.reserve(size_t(columns) * size_t(rows) * 6);
  const int X = columns;
  for (int32_t i = 0; i < rows; ++i) {
    for (int32_t k = 0; k < columns; ++k) {
      // Vertices are stored row by row with one more per row than there are cells. With 3 columns,
      // the cell in row 1, column 2 starts at 1 * 4 + 2 = 6, and its corners are 6, 7, 10 and 11.
      const int c = i * (X + 1) + k;
      // The centre of the cell, offset from the root as if there were no yaw. It is turned about
      // the root below, which matches how the root's own rotation places the mesh in the world.
      const velk::Vector3 local{position.x + float(k) + 0.5f * GameDefine::UNIT_LENGTH, position.y,
                                position.z + float(i) + 0.5f * GameDefine::UNIT_LENGTH};
      if (CellFree(RotateAngle(_offsetAngle, local, position), towers)) {
        triangles.insert(triangles.end(), {c, c + X + 1, c + 1, c + 1, c + X + 1, c + X + 2});
      } else {
        // Wound the other way: faces downward, not drawn from above.
        triangles.insert(triangles.end(), {c, c + 1, c + X + 1, c + 1, c + X + 2, c + X + 1});
      }
    }
  }
  // The mesh is reused between showings, so it is emptied first; otherwise triangles of a larger
  // earlier area could refer to vertices that the new one lacks.
  mesh->Clear();
  mesh->SetVertices(vertices);
  mesh->SetUVs(0, uvs);
  mesh->SetTriangles(triangles);
  mesh->RecalculateNormals();
  if (velk::MeshFilter* filter = root->GetComponent<velk::MeshFilter>())
    filter->SetMesh(mesh.Get());
}

// Teardown.

void ShootSkillReleaseManager::DestroyMeshGrid() {
  // With the root gone, the next `SetGridMeshVisible(true)` starts over, creating the root and
  // requesting the shader and texture again. The texture reference is empty if the shader never
  // arrived.
  mesh.Reset();
  gridMaterial.Reset();
  if (meshMatRef) actor_assets::Release(meshMatRef);
  DestroyObject(obj);
  gridMeshRenderer.Reset();
}

void ShootSkillReleaseManager::DestroySkill() {
  // Loads still in flight for this level do nothing when they answer.
  ++_levelStamp;
  for (velk::Weak<velk::SceneObject>& tower : _towerObjList)
    DestroyObject(tower);
  // Clearing the list drops the slots themselves; the next preload sizes it anew for that level's
  // buttons.
  _towerObjList.clear();
  _towerObj.Reset();
  DestroyObject(_towerBottomGrid);
  DestroyObject(_aoeSkillObj);
  DestroyObject(_directSkillObjHead);
  DestroyObject(_directSkillObjLine);
  DestroyObject(_skillLineObj);
  _towerBottomFilter.Reset();
  _towerBottomRender.Reset();
  _aoeRenderer.Reset();
  _aoePlayer.Reset();
  _lineControl.Reset();
  // Released only after the objects above have been destroyed, so that no preview in the scene
  // outlives the hold on its asset.
  for (velk::Ref<Velk::Res::AssetReference>& reference : _skillRefList)
    actor_assets::Release(reference);
  _skillRefList.clear();
  _skillObjLoadNum = 0;
  // The flags below are set in addition to the shared reset. A ban on releases therefore does not
  // carry over into the next level, and the preload counts as unfinished until it is run again.
  ResetReleaseState();
  _bPutValid = false;
  banRelease = false;
  PreLoadFinish = false;
}

}  // namespace Velk::ShootingGame
