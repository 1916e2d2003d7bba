/*
 * Loads one model of a city building, either the world or the HD one, and applies its look:
 * placement, visibility, render queue, shaders and shadows. SetRootData has to come before
 * OnEnable, which does nothing without a building. From there control runs through LoadRes,
 * CreateBuildingModel and InitBuildObject to RefreshBuildState, which replays waiting requests and
 * reports the result to the building. Requests that arrive before the model exists are held in
 * flags or in a list of delayed actions. OnDisable hides the model but keeps it for the next use,
 * while Destory removes it.
 */
#include "world/actors/building/r_building_view.h"
#include "common/effects/n_art_gfx_player.h"

#include <algorithm>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "common/camera/camera_manager.h"
#include "core/defines/game_define.h"
#include "core/utility/game_utility.h"
#include "engine/base/log.h"
#include "engine/gfx/material.h"
#include "engine/gfx/property_sheet.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/shader.h"
#include "engine/math/quaternion.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "render/shadow/shadow_mananger.h"
#include "world/actors/base/actor_asset_loads.h"
#include "world/actors/base/render_entity.h"
#include "world/actors/base/trans_agent.h"
#include "world/actors/building/build_manifest.h"
#include "world/actors/building/building_manager.h"
#include "world/actors/building/l_city_building.h"
#include "world/actors/castle/castle_manager.h"
#include "world/troops/arm/arm_manager.h"
#include "world/troops/bake/bake_role_controller.h"
#include "world/troops/soldier/soldier_manager.h"

// Property ids are looked up once here, so the writes made while a build-up ticks need no lookup
// by name.
RBuildingView::RBuildingView(bool bHdModel, velk::Transform* root)
    : buildMPB(velk::MakeRef<velk::MaterialPropertyBlock>()),
      bHDModel(bHdModel),
      modelRoot(root),
      _fresnelState(velk::PropertyToID("_Fresnel")),
      _fresnelColor(velk::PropertyToID("_FresnelColor")),
      _fresnelPower(velk::PropertyToID("_FresnelPower")),
      _modelHeight(velk::PropertyToID("_ModelHeight")),
      _progress(velk::PropertyToID("_Progress")),
      _vertexMotion(velk::PropertyToID("_VertexMotion")),
      _emissionColorId(velk::PropertyToID("_EmissionColor")) {}

RBuildingView::~RBuildingView() = default;

void RBuildingView::SetRootData(LCityBuilding* lcityBuilding, TransAgent* transAgent) {
  _lCityBuilding = lcityBuilding;
  _transAgent = transAgent;
}

velk::SceneObject* RBuildingView::GetRoot() const { return _curBuildModel.Get(); }

velk::Vector2Int RBuildingView::FootprintSize() const {
  LCityBuilding* building = _lCityBuilding.Get();
  return building ? building->buildingSize : velk::Vector2Int{};
}

// One block serves all renderers, so each renderer's own values are read into it before the change
// and written back after. Without that read, values of the previous renderer would spill into the
// next.
void RBuildingView::EachBuildingBlock(const BlockChange& change) {
  for (auto& entity : buildingMeshRender) {
    velk::Renderer* renderer = entity ? entity->GetRenderer() : nullptr;
    if (!renderer) continue;
    renderer->GetPropertyBlock(*buildMPB);
    change(*renderer, *buildMPB);
    renderer->SetPropertyBlock(buildMPB.Get());
  }
}

// bInit has to be set before LoadRes, because CreateBuildingModel turns down an asset while it is
// false. A model id without a path yields an empty skin, for which LoadRes starts nothing and
// reports nothing.
void RBuildingView::OnEnable(Callback loadModelCb) {
  LCityBuilding* building = _lCityBuilding.Get();
  if (!building) return;
  _loadModelCb = std::move(loadModelCb);
  BuildingManager* manager = BuildingManager::Instance();
  _confInfo = manager->GetModelConf(building->modelId);
  buildSkin = manager->GetModelPath(building->modelId, bHDModel).value_or(std::string());
  _bHaveRoleController = false;
  bInit = true;
  LoadRes();
}

void RBuildingView::LoadRes() {
  if (buildSkin.empty()) return;
  // A standing model with the same skin is reused and only refreshed. If "a" stands and "b" is
  // asked for, the asset of "a" is released, its model destroyed and "b" loaded.
  if (!_curBuildModel || _lastBuildSkin.empty() || buildSkin != _lastBuildSkin) {
    if (!_lastBuildSkin.empty()) actor_assets::Release(modelAssetRef);
    DestoryModel();
    _lastBuildSkin = buildSkin;
    // The load can outlive the view, so the callback holds it weakly and does nothing once it is
    // gone.
    velk::Weak<RBuildingView> self(this);
    modelAssetRef = actor_assets::AsyncLoad(
        buildSkin, actor_assets::LoadCallback::Closure(this, [self](velk::Object* asset) {
          if (RBuildingView* view = self.Get()) view->CreateBuildingModel(asset, view->buildSkin);
        }));
    return;
  }
  bModelLoaded = true;
  _bHaveRoleController = roleController.Get() != nullptr;
  RefreshBuildState();
}

void RBuildingView::CreateBuildingModel(velk::Object* go, const std::string& skin) {
  // The new model's entities start with an unraised queue, so a raise on the old model is turned
  // back into a waiting request. Were bChangeRenderQueue left true, the replay in InitBuilding
  // would look like no change and be skipped.
  const bool wasRaised = bChangeRenderQueue;
  bModelLoaded = false;
  if (wasRaised) needToAsyncAddQueue = true;
  bChangeRenderQueue = false;
  if (go && bInit && !buildSkin.empty() && buildSkin == skin) {
    DestoryModel();
    velk::SceneObject* model = actor_assets::Instantiate(go, modelRoot.Get(), skin);
    if (!model) {
      velk::LogError("RCityBuilding.CreateBuildingModel Instantiate go == null{}", skin);
      if (LCityBuilding* building = _lCityBuilding.Get())
        building->SetModelLoadFinish(bHDModel, false);
      return;
    }
    _curBuildModel = model;
    InitBuildObject(model);
    // Has to precede RefreshBuildState: the replayed requests test this flag and would otherwise
    // put themselves back in the waiting list.
    bModelLoaded = true;
    RefreshBuildState();
    return;
  }
  // Only a missing asset is logged; one that arrives after the view was disabled ends here
  // silently. The building is told of a failure in both cases.
  if (!go) velk::LogError("RCityBuilding.CreateBuildingModel: {} did not load", skin);
  actor_assets::Release(modelAssetRef);
  if (LCityBuilding* building = _lCityBuilding.Get()) building->SetModelLoadFinish(bHDModel, false);
}

void RBuildingView::InitBuildObject(velk::SceneObject* buildGo) {
  roleController = buildGo->GetComponent<BakeRoleController>();
  _bHaveRoleController = false;
  if (BakeRoleController* controller = roleController.Get()) {
    _bHaveRoleController = true;
    controller->Init(_confInfo.rolemodelid,
                     SoldierManager::Instance()->GetCurrSoldierRenderQueue(_confInfo.rolemodelid));
    controller->SetPlayTimeIdle(_confInfo.playidle);
    controller->InitRoleAnim(_transAgent);
    if (LCityBuilding* building = _lCityBuilding.Get()) {
      controller->RoleAnimEffectUid(building->cityUid);
    }
    if (const ArmManager* arms = ArmManager::TryInstance()) {
      controller->SetLayer(arms->defautArmLayer);
    }
  }
  auto* manifest = buildGo->GetComponent<BuildManifest>();
  _buildManifest = manifest;
  // The renderer list is already empty here, since CreateBuildingModel calls DestoryModel before
  // it creates the new object.
  if (!manifest) return;
  buildingMeshRender.clear();
  for (const velk::Weak<velk::Renderer>& renderer : manifest->_buldingsRenderes) {
    if (!renderer) continue;
    buildingMeshRender.push_back(std::make_unique<RenderEntity>(renderer.Get(), kRenderQueueStep));
  }
  if (buildingMeshRender.empty()) return;
  ChangeRenderesShadowPass(false);
  manifest->InitGfxPlayer();
}

// Shared end of a fresh load and a reuse. The model is placed and the waiting requests replayed
// before anyone is told, so listeners meet a finished model. _loadModelCb is kept after the call
// and runs again at each later refresh, such as a skin change.
void RBuildingView::RefreshBuildState() {
  UpdateBuildingSize();
  InitBuilding();
  SetAnimSpeed(m_runSpeed);
  if (_loadModelCb) _loadModelCb();
  LCityBuilding* building = _lCityBuilding.Get();
  if (!building) return;
  if (building->isMainBuilding) {
    ShadowMananger::Instance()->ForceUpdateShadowProxy(true);
  }
  building->SetModelLoadFinish(bHDModel, true);
}

void RBuildingView::UpdateBuildingSize() {
  if (!_curBuildModel) return;
  const CastleManager* castles = CastleManager::TryInstance();
  const float p = castles ? castles->cityExpandProcess : 100.0f;
  // Blends from inCityScale at progress 0 to 1 at progress 100: with inCityScale 0.6 and progress
  // 50 this is 0.6 + 50 * 0.4 * 0.01 = 0.8. Without a castle manager, progress counts as 100.
  SetScale(_confInfo.inCityScale + p * (1.0f - _confInfo.inCityScale) * 0.01f);
  const velk::Vector2Int size = FootprintSize();
  // Moves the model from the footprint's corner to its middle, the same offset that LCityBuilding
  // uses for its centre position.
  UpdateModelPosition(float(size.x) * GameDefine::CITY_PER_GRIDE_HALF_LENGTH,
                      float(size.y) * GameDefine::CITY_PER_GRIDE_HALF_LENGTH);
  SetRotate(_confInfo.rotate);
}

// The argument is multiplied by the configured scale. A main building is also sized by its
// footprint width against CITY_GRIDE_LENGTH, so half that width halves the model; the depth plays
// no part.
void RBuildingView::SetScale(float scale) {
  velk::SceneObject* model = _curBuildModel.Get();
  if (!model) return;
  const float s = _confInfo.scale * scale;
  LCityBuilding* building = _lCityBuilding.Get();
  if (building && building->isMainBuilding) {
    const float main = s * float(building->buildingSize.x) / float(GameDefine::CITY_GRIDE_LENGTH);
    model->GetTransform()->SetLocalScale({main, main, main});
  } else {
    model->GetTransform()->SetLocalScale({s, s, s});
  }
  if (BakeRoleController* controller = roleController.Get()) {
    // Read after the local scale is set, so the soldiers get the final world scale with that of
    // the parents included.
    controller->SetSoldierScale(model->GetTransform()->GetLossyScale().x);
  }
}

void RBuildingView::SetRotate(float rotate) {
  if (velk::SceneObject* model = _curBuildModel.Get())
    model->GetTransform()->SetLocalRotation(
        velk::Quaternion::AngleAxis(rotate, velk::Vector3::Up()));
}

void RBuildingView::UpdateModelPosition(float x, float z) {
  if (velk::SceneObject* model = _curBuildModel.Get())
    model->GetTransform()->SetLocalPosition({x, 0.0f, z});
}

void RBuildingView::InitBuilding() {
  OnShowBuilding(bActiveSelf);
  // With a waiting raise this passes true. On a reused model that is still raised and has no
  // request waiting it passes false, which lowers the queue.
  if (needToAsyncAddQueue || bChangeRenderQueue) ChangeRenderQueue(needToAsyncAddQueue);
  // Moved out before the walk, so a request that queues another one adds to a fresh list instead
  // of changing the one being walked.
  auto held = std::move(_delayModelLoadAction);
  _delayModelLoadAction.clear();
  for (auto& request : held)
    request->Excute();
  // -1 stands for no waiting skill, so index 0 is still played.
  if (needPlayBuildSkill != -1) PlayBuildSkillAction(needPlayBuildSkill, needPlayFinishCb);
  if (needHideShadow) OpBuildingShadow(true);
  if (BuildManifest* manifest = _buildManifest.Get()) {
    manifest->PlayGfxPlayer(int(NArtToolkit::NArtGFXPlayer::WorldQuality()));
  }
}

// The wish is remembered even while the model is loading, and InitBuilding applies it afterwards.
// Before OnEnable the call is dropped and not remembered.
void RBuildingView::OnShowBuilding(bool show) {
  if (!bInit) return;
  bActiveSelf = show;
  if (bModelLoaded) GameUtility::SetVisible(_curBuildModel.Get(), show);
}

void RBuildingView::ChangeRenderQueue(bool addFlag) {
  if (addFlag == bChangeRenderQueue) return;
  // The queue can't be lowered while the replacement shader is on, so that shader has to be reset
  // first.
  if (!addFlag && bReplaceShader) return;
  if (addFlag && !bModelLoaded) {
    needToAsyncAddQueue = true;
    return;
  }
  for (auto& entity : buildingMeshRender)
    entity->ChangeRenderQueue(addFlag);
  for (auto& entity : gfxMeshRender)
    entity->ChangeRenderQueue(addFlag);
  bChangeRenderQueue = addFlag;
  needToAsyncAddQueue = false;
}

// Before the model is there, the whole call is packed up and replayed by InitBuilding. Afterwards
// the shader is loaded asynchronously and the swap happens in OnShaderLoaded; both paths hold the
// view weakly.
void RBuildingView::ChangeRenderShader(const std::string& srcShaderName,
                                       const std::string& shaderName, Callback finishCb) {
  if (!bModelLoaded) {
    auto request = std::make_unique<ChangeShaderActionData>();
    request->srcShaderName = srcShaderName;
    request->desShaderName = shaderName;
    request->finishCb = std::move(finishCb);
    velk::Weak<RBuildingView> self(this);
    request->excuteActionMethod = [self](const std::string& src, const std::string& dest,
                                         Callback done) {
      if (RBuildingView* view = self.Get()) view->ChangeRenderShader(src, dest, std::move(done));
    };
    _delayModelLoadAction.push_back(std::move(request));
    return;
  }
  velk::Weak<RBuildingView> self(this);
  ResManager::Instance()->AsynLoadShader(
      shaderName, ResManager::LoadCallback::Closure(
                      this, [self, srcShaderName, finishCb](velk::Object* shader) {
                        if (RBuildingView* view = self.Get())
                          view->OnShaderLoaded(shader, srcShaderName, finishCb);
                      }));
}

// A missing shader ends the request without calling finishCb. The renderers are looked up now and
// not when the load began, so the swap lands on the model standing at this moment.
void RBuildingView::OnShaderLoaded(velk::Object* loaded, const std::string& srcShaderName,
                                   Callback finishCb) {
  auto* shader = velk::Cast<velk::Shader>(loaded);
  if (!shader) {
    velk::LogError("RBuildingView: the build-up shader for {} is missing", srcShaderName);
    return;
  }
  for (auto& entity : buildingMeshRender) {
    velk::Renderer* renderer = entity->GetRenderer();
    velk::Material* shared = renderer ? renderer->GetSharedMaterial() : nullptr;
    velk::Shader* current = shared ? shared->GetShader() : nullptr;
    // Matched by shader name, so renderers that use another shader keep it.
    if (current && current->GetName() == srcShaderName) entity->ChangeRenderShader(shader, true);
  }
  // Set before finishCb, so a callback that starts another build-up finds the shader in place and
  // doesn't load it again.
  bReplaceShader = true;
  if (finishCb) finishCb();
}

void RBuildingView::ResetDefaultShader() {
  if (!bReplaceShader) return;
  for (auto& entity : buildingMeshRender)
    entity->ChangeRenderShader(nullptr, false);
  bReplaceShader = false;
}

// Progress and motion are written separately, so the tick can move the progress without touching
// the direction set at the start. The height is in world units: a ModelSize.y of 4 under a world
// scale of 0.5 gives 2, and without a manifest the base height is 1.
void RBuildingView::WriteBuildUpValues(bool writeProgress, float progress, bool writeMotion,
                                       bool forward) {
  const float modelHeight = _buildManifest ? _buildManifest->ModelSize.y : 1.0f;
  EachBuildingBlock([&](velk::Renderer& renderer, velk::MaterialPropertyBlock& block) {
    if (writeProgress) {
      block.SetFloat(_modelHeight, modelHeight * renderer.GetTransform()->GetLossyScale().y);
      block.SetFloat(_progress, progress);
    }
    if (writeMotion) block.SetFloat(_vertexMotion, forward ? 0.0f : 1.0f);
  });
}

void RBuildingView::ChangeBuildingUpAction(const std::string& srcShaderName,
                                           const std::string& shaderName, float leftTime,
                                           float timeCd, bool bShowBuildingProcess, bool forward) {
  // Turns time left into time passed: 30 left of 100 gives 70, which ProgressNow reports as 0.7.
  escapleUpingTime = timeCd - leftTime;
  buildUpTime = timeCd;
  velk::Weak<RBuildingView> self(this);
  auto apply = [self, bShowBuildingProcess, forward](bool raise) {
    RBuildingView* view = self.Get();
    if (!view) return;
    view->bTickUpingShaderProcess = bShowBuildingProcess;
    // When the process is not to be shown, nothing ticks, so the progress is fixed at its end
    // value of 1 here.
    view->WriteBuildUpValues(!bShowBuildingProcess, 1.0f, true, forward);
    if (raise) view->ChangeRenderQueue(true);
  };
  // The first call has to swap the shader, and its values and queue raise wait for that load.
  // Later calls find the shader in place and only rewrite the values.
  if (!bReplaceShader) {
    ChangeRenderShader(srcShaderName, shaderName,
                       Callback::Closure(this, [apply] { apply(true); }));
    return;
  }
  apply(false);
}

// A zero or negative duration counts as finished, which also avoids dividing by zero. Clamping
// covers odd times: 120 left of 100 gives -20 passed and a progress of 0.
float RBuildingView::ProgressNow() const {
  if (buildUpTime <= 0.0f) return 1.0f;
  return std::clamp(escapleUpingTime / buildUpTime, 0.0f, 1.0f);
}

void RBuildingView::UpdateBuildingProcess(float deltaTime) {
  if (!bTickUpingShaderProcess) return;
  escapleUpingTime += deltaTime;
  WriteBuildUpValues(true, ProgressNow(), false, true);
  // Tested after the write, so the last tick still writes the full value: 99.9 plus 0.2 is clamped
  // to 1, and only then does ticking stop.
  if (escapleUpingTime >= buildUpTime) bTickUpingShaderProcess = false;
}

// The shader goes back first because ChangeRenderQueue refuses to lower the queue while
// bReplaceShader is set.
void RBuildingView::ResetBuildingUpState() {
  bTickUpingShaderProcess = false;
  ResetDefaultShader();
  ChangeRenderQueue(false);
}

void RBuildingView::TickBuilding(float deltaTime) {
  UpdateBuildingProcess(deltaTime);
  TickHitEffect();
  if (BakeRoleController* controller = roleController.Get()) controller->Tick(deltaTime);
}

void RBuildingView::OpBuildingShadow(bool hideCast) {
  for (auto& entity : buildingMeshRender) {
    if (velk::Renderer* renderer = entity->GetRenderer())
      renderer->SetShadowCastingMode(hideCast ? velk::ShadowCastingMode::Off
                                              : velk::ShadowCastingMode::On);
  }
}

void RBuildingView::HideBuildingShadow(bool hideCast) { OpBuildingShadow(hideCast); }

void RBuildingView::ResetBuildingShadow() {
  OpBuildingShadow(false);
  // Left set, this would make InitBuilding switch the shadows off again at the next refresh.
  needHideShadow = false;
}

// Gives all renderers the same pass first, then for a static request turns the manifest's listed
// ones dynamic again. With three renderers and the list {1}, renderers 0 and 2 end static and 1
// dynamic; an index outside the list of renderers is skipped.
void RBuildingView::ChangeRenderesShadowPass(bool bDynamic) {
  for (auto& entity : buildingMeshRender)
    entity->ChangeRenderShadowPass(bDynamic);
  BuildManifest* manifest = _buildManifest.Get();
  if (bDynamic || !manifest) return;
  for (int index : manifest->_dynamicRenderIndex) {
    if (index < 0 || index >= int(buildingMeshRender.size())) continue;
    RenderEntity& entity = *buildingMeshRender[size_t(index)];
    if (entity.IsNArtQualityFeature()) {
      entity.ForceUpdateNArtQualityFeature();
    } else {
      entity.ChangeRenderShadowPass(true);
    }
  }
}

// Spawned objects are destroyed before the references in _releaseRef are given up, so no object
// outlives what that list holds for it.
void RBuildingView::ReleaseProps() {
  for (auto& entry : _releaseGameObjs)
    if (velk::SceneObject* holder = entry.value.Get()) holder->Destroy();
  gfxMeshRender.clear();
  _releaseGameObjs.Clear();
  if (BuildManifest* manifest = _buildManifest.Get()) manifest->StopGfxPlayer();
  for (auto& entry : _releaseRef)
    if (entry.value) entry.value->Release();
  _releaseRef.Clear();
}

// A second call does nothing, as bInit is already false. The resets run while the renderers still
// exist, and the model stays so that LoadRes can reuse it for the same skin.
void RBuildingView::OnDisable() {
  if (!bInit) return;
  if (velk::SceneObject* model = _curBuildModel.Get()) {
    model->GetTransform()->SetLocalRotation(velk::Quaternion::Identity());
    model->GetTransform()->SetLocalScale(velk::Vector3::One());
  }
  ResetBuildingUpState();
  ResetBuildingShadow();
  ResetFromHit(true);
  needToAsyncState = false;
  bTickUpingShaderProcess = false;
  _bHaveRoleController = false;
  roleController = nullptr;
  m_runSpeed = 1.0f;
  ReleaseProps();
  // Gives up only a load that hasn't produced a model; a standing model keeps its asset for reuse.
  if (!bModelLoaded) actor_assets::Release(modelAssetRef);
  // Has to come before bInit is cleared, or it would be ignored. It also leaves bActiveSelf false,
  // so a reused model stays hidden until it is shown again.
  OnShowBuilding(false);
  ChangeRenderesShadowPass(false);
  if (CameraManager* cameras = CameraManager::TryInstance()) cameras->RefreshShadowPass();
  bInit = false;
}

void RBuildingView::Destory() {
  // An empty skin makes CreateBuildingModel turn down an asset that arrives after this.
  buildSkin.clear();
  DestoryModel();
  actor_assets::Release(modelAssetRef);
  ReleaseProps();
}

// bReplaceShader falls with the entities that carried the shader, so the next model gets its own
// swap. bChangeRenderQueue is left alone on purpose of order: CreateBuildingModel still has to
// read it to carry the raise over.
void RBuildingView::DestoryModel() {
  if (velk::SceneObject* model = _curBuildModel.Get()) model->Destroy();
  _curBuildModel.Reset();
  // The model's parts go with it: a later write must not reach renderers of a destroyed model.
  buildingMeshRender.clear();
  gfxMeshRender.clear();
  _buildManifest.Reset();
  bModelLoaded = false;
  bReplaceShader = false;
  skillMgr.Reset();
}

// Refreshes only the configuration and path; the standing model stays until LoadRes runs.
void RBuildingView::OnModelIdChanged(int32_t newmodelid) {
  BuildingManager* manager = BuildingManager::Instance();
  _confInfo = manager->GetModelConf(newmodelid);
  buildSkin = manager->GetModelPath(newmodelid, bHDModel).value_or(std::string());
}

// An empty skin leaves the present model standing. The skin already shown loads nothing, but still
// runs the refresh and reports success again.
void RBuildingView::ChangeModelSkin(const std::string& skin) {
  buildSkin = skin;
  LoadRes();
}
