/*
 * Connects the world to lower layers through hook tables, and switches the play scene and the
 * camera mode. Constructing the manager fills the tables; the hooks look up their managers when
 * they are called, and those that use `TryInstance` do nothing or give a neutral answer when there
 * is none. The scene type and the scene manager are separate state: leaving a scene clears the
 * type but keeps the manager, so a check on one can differ from a check on the other. Camera
 * switches load the next camera first, delete the old mode's camera after that, and refresh the
 * input's camera controller last.
 */
#include "world/scene/facade/big_world_manager.h"

#include <utility>

#include "assets/system/asset_scene.h"
#include "common/camera/camera_manager.h"
#include "common/hooks/home_hooks.h"
#include "common/hooks/world_facade_hooks.h"
#include "common/lod/map_lod.h"
#include "core/utility/game_utility.h"
#include "engine/gfx/material.h"
#include "engine/gfx/shader.h"
#include "engine/math/vector4.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "render/camera/over_mask_ui_camera.h"
#include "render/land/k_big_world_land_bake_render_feature.h"
#include "render/pipeline/change_render_pipline.h"
#include "render/pipeline/render_pipe_line_manager.h"
#include "render/shadow/shadow_mananger.h"
#include "shell/world_hooks.h"
#include "ui/kit/u_input.h"
#include "world/actors/building/bake_city_road_render.h"
#include "world/map/decoration/map_animal_hooks.h"
#include "world/map/decoration/map_tree_manager.h"
#include "world/map/detail/lod_manager.h"
#include "world/scene/input/big_world_input_manager.h"
#include "world/scene/managers/big_world_scene_manager.h"
#include "world/scene/managers/card_scene_manager.h"
#include "world/scene/managers/shoot_scene_manager.h"
#include "world/scene/managers/small_world_scene_manager.h"
#include "world/troops/bake/bake_role_controller.h"

namespace {

void InstallShellHooks() {
  ShellWorldHooks& hooks = WorldHooks();
  hooks.setShakeCamera = [](bool enable) {
    if (BigWorldManager* world = BigWorldManager::TryInstance()) world->SetBigWorldShakeCam(enable);
  };
  hooks.refreshShadowPass = [] {
    if (CameraManager* cameras = CameraManager::TryInstance()) cameras->RefreshShadowPass();
  };
  // Answers -1 both without a detail manager and before it has a current band, so a caller must
  // check for it before using the result as a band id.
  hooks.currentLodId = []() -> int32_t {
    const LodManager* lod = LodManager::TryInstance();
    const LodData* band = lod ? lod->GetCurLod() : nullptr;
    return band ? band->Id : -1;
  };
  hooks.applicationPause = [](bool paused) {
    if (BigWorldInputManager* input = BigWorldInputManager::TryInstance())
      input->OnApplicationPause(paused);
  };
  hooks.isDraggingCamera = [] {
    const UInput* input = UInput::TryInstance();
    return input && input->isDrag();
  };
  hooks.isInHome = [] {
    const BigWorldManager* world = BigWorldManager::TryInstance();
    return world && world->GetIsInHome();
  };
  hooks.endCameras = [] {
    if (CameraManager* cameras = CameraManager::TryInstance()) cameras->End();
  };
  hooks.closeUnusedDecorations = [] {
    if (MapTreeManager* decorations = MapTreeManager::TryInstance()) decorations->CloseAllUnused();
  };
  hooks.changeCityRoadBake = [](bool enable, bool bakeShadow, int32_t size) {
    BakeCityRoadRender::ChangeConfig(enable, bakeShadow, size);
  };
  // A bake setting stored before this hook was installed is applied here once; the exchange
  // empties the slot, so the same setting cannot be applied a second time.
  if (const auto pending = std::exchange(hooks.pendingCityRoadBake, std::nullopt)) {
    BakeCityRoadRender::ChangeConfig(pending->enable, pending->bakeShadow, pending->size);
  }
  ChangeRenderPipline::refreshAfterSwitch = [] { BakeCityRoadRender::Instance()->RefreshAll(); };
  Velk::Res::AssetScene::SetBaseCameraRemoval([](velk::Camera* camera) {
    if (CameraManager* cameras = CameraManager::TryInstance()) cameras->RemoveBaseCamera(camera);
  });
}

void InstallFacadeHooks() {
  WorldFacadeHooks& hooks = WorldFacade();
  hooks.exists = [] { return BigWorldManager::TryInstance() != nullptr; };
  hooks.isInHome = [] {
    const BigWorldManager* world = BigWorldManager::TryInstance();
    return world && world->GetIsInHome();
  };
  hooks.isInShootModel = [] {
    const BigWorldManager* world = BigWorldManager::TryInstance();
    return world && world->IsInShootModel();
  };
  hooks.currentCamera = []() -> velk::Camera* {
    const BigWorldManager* world = BigWorldManager::TryInstance();
    return world ? world->GetCurMainCamera() : nullptr;
  };
  hooks.sendMsgToSceneMgr = [](int32_t message, const velk::LuaValueList& ps) {
    if (BigWorldManager* world = BigWorldManager::TryInstance())
      world->SendMsgToSceneMgr(message, ps);
  };
  // Zero also stands for a missing facade here and in the position hooks below, so the result
  // alone cannot be told from a real position at the origin; `exists` answers that question.
  hooks.armyClientWorldPos = [](int64_t uid) {
    const BigWorldManager* world = BigWorldManager::TryInstance();
    return world ? world->GetArmyClientWorldPos(uid) : velk::Vector3::Zero();
  };
  hooks.castleWorldPos = [](int64_t castleId) {
    const BigWorldManager* world = BigWorldManager::TryInstance();
    return world ? world->GetCastleWoldPos(castleId) : velk::Vector3::Zero();
  };
  hooks.markBandPos = [](int64_t markUid) {
    const BigWorldManager* world = BigWorldManager::TryInstance();
    return world ? world->GetMarkBandPos(markUid) : velk::Vector3::Zero();
  };
  hooks.touchWorldPos = [] {
    const BigWorldManager* world = BigWorldManager::TryInstance();
    return world ? world->GetTouchWorldPos() : velk::Vector3::Zero();
  };
}

// The map's animals play their baked idle and walk through the troops' role controller.
void InstallMapAnimalHooks() {
  MapAnimalHooks& hooks = MapAnimals();
  hooks.bindController = [](velk::Transform* root, int32_t roleId,
                            TransAgent* agent) -> velk::Component* {
    auto* controller = root->GetSceneObject()->GetComponentInChildren<BakeRoleController>(true);
    // Null tells the caller that the model has no baked role; the agent is then left without a
    // role animation.
    if (!controller) return nullptr;
    controller->Init(roleId, 0);
    controller->InitRoleAnim(agent);
    return controller;
  };
  // Takes the component that `bindController` returned; one of another type fails the cast and is
  // ignored.
  hooks.play = [](velk::Component* controller, AnimType anim) {
    if (auto* baked = velk::Cast<BakeRoleController>(controller))
      baked->PlayAnim(anim, 0, AnimLayer::Layer0, true);
  };
  hooks.disable = [](velk::Component* controller) {
    if (auto* baked = velk::Cast<BakeRoleController>(controller)) baked->Disable();
  };
}

// Each height lies just above the y that `EnterScenceSetShader` writes into the named vector at
// the same time: -999.999 against -1000 on entering, 0.01 against 0 on leaving. A change to one
// side needs the matching change to the other.
constexpr float kGroundHeightEntered = -999.999f;
constexpr float kGroundHeightLeft = 0.01f;

// A type without a case, `None` included, gives null, which is why the users of the result test it
// first.
velk::Ref<WorldSceneManagerBase> MakeSceneManager(ESceneType sceneType) {
  switch (sceneType) {
    case ESceneType::BigWorld:
      return velk::MakeRef<BigWorldSceneManager>();
    case ESceneType::SmallWorld:
      return velk::MakeRef<SmallWorldSceneManager>();
    case ESceneType::Shoot:
      return velk::MakeRef<ShootSceneManager>();
    case ESceneType::CardGame:
      return velk::MakeRef<CardSceneManager>();
    default:
      return nullptr;
  }
}

}  // namespace

BigWorldManager::BigWorldManager() {
  InstallShellHooks();
  InstallFacadeHooks();
  InstallMapAnimalHooks();
  // Takes over the switch as the shell holds it, replacing the default of true; from then on
  // changes arrive through `setShakeCamera`, which has nothing to set while no facade exists.
  _bigWorldShakeCam = WorldHooks().shakeCamera;
  GameUtility::SetWorldTeardown([] {
    if (BigWorldManager* world = BigWorldManager::TryInstance()) world->OnDestroy();
  });
  GameUtility::SetCurrentCameraQuery([]() -> velk::Camera* {
    CameraManager* cameras = CameraManager::TryInstance();
    return cameras ? cameras->GetCurCamera() : nullptr;
  });
}

BigWorldManager::~BigWorldManager() = default;

// The type and the manager are both replaced before `OnEnter`, so code that runs during the entry
// and asks the facade already sees the new scene. Going straight from `BigWorld` to `Shoot` drops
// the facade's reference to the old manager without calling its `OnExit`; call `ExitSceneManager`
// first when the old scene has to be left.
void BigWorldManager::ChangeSceneManager(ESceneType sceneType) {
  if (sceneType == _curSceneType) return;
  _curSceneType = sceneType;
  _curSceneMgr = MakeSceneManager(sceneType);
  if (WorldSceneManagerBase* manager = _curSceneMgr.Get()) manager->OnEnter();
}

void BigWorldManager::ExitSceneManager() {
  // With the type back at `None`, the same scene can be entered again: `BigWorld`, exit,
  // `BigWorld` makes a second manager instead of returning early. The old manager still receives
  // messages until then.
  _curSceneType = ESceneType::None;
  if (WorldSceneManagerBase* manager = _curSceneMgr.Get()) manager->OnExit();
}

void BigWorldManager::SendMsgToSceneMgr(int32_t message, const velk::LuaValueList& ps) {
  if (WorldSceneManagerBase* manager = _curSceneMgr.Get()) manager->ReceiveMsg(message, ps);
}

MapMode BigWorldManager::CurWorldMode() const {
  WorldSceneManagerBase* manager = _curSceneMgr.Get();
  // Compares the exact class, so a class derived from `BigWorldSceneManager` would answer `None`.
  // It goes by the manager and not by the type, and therefore still answers `Bigworld` after
  // `ExitSceneManager`.
  return manager && typeid(*manager) == typeid(BigWorldSceneManager) ? MapMode::Bigworld
                                                                     : MapMode::None;
}

bool BigWorldManager::IsInShootModel() const {
  WorldSceneManagerBase* manager = _curSceneMgr.Get();
  return manager && typeid(*manager) == typeid(ShootSceneManager);
}

bool BigWorldManager::GetIsInHome() const {
  // A scene change does not reset the flag, so the mode check hides one left over from the big
  // world while another scene is current.
  return _isInHome && CurWorldMode() == MapMode::Bigworld;
}

void BigWorldManager::OnRecevieWaitAoiData() {
  // Goes by the type, so an answer that arrives after `ExitSceneManager` is dropped although the
  // manager is still held.
  if (_curSceneType != ESceneType::BigWorld && _curSceneType != ESceneType::SmallWorld) return;
  BigWorldInputManager::Instance()->OnRecevieWaitAoiData();
}

void BigWorldManager::OnCancelWaitAoi() {
  if (_curSceneType != ESceneType::BigWorld && _curSceneType != ESceneType::SmallWorld) return;
  BigWorldInputManager::Instance()->OnCancelWaitAoi();
}

void BigWorldManager::EnterScenceSetShader(bool isEnter, const std::string& name) {
  if (isEnter) {
    velk::Shader::SetGlobalVector(name, velk::Vector4(0, -1000, 0, 0));
    velk::Shader::SetGlobalFloat("_GroundHeight", kGroundHeightEntered);
  } else {
    velk::Shader::SetGlobalVector(name, velk::Vector4(0, 0, 0, 0));
    velk::Shader::SetGlobalFloat("_GroundHeight", kGroundHeightLeft);
  }
}

bool BigWorldManager::CheckInLevelMap() const {
  CameraManager* cameras = CameraManager::TryInstance();
  return cameras && cameras->GetCurCameraEnum() == CamEnum::ENDLESSLAND;
}

// Leaving returns to whatever camera the camera manager holds as the last one, so enter and leave
// calls should come in pairs. That camera is loaded before the side camera is deleted, which keeps
// the deletion from hitting the camera in use.
void BigWorldManager::SwitchSideCamera(CamEnum camEnum, bool enter) {
  CameraManager* cameras = CameraManager::Instance();
  if (enter) {
    cameras->LoadCamera(camEnum);
  } else {
    cameras->LoadLastCamera();
    cameras->DeleteCamera(camEnum);
  }
  BigWorldInputManager::Instance()->UpdateCameraController();
}

void BigWorldManager::ChangePVEModel(bool enter) { SwitchSideCamera(CamEnum::PVEBATTLE, enter); }

void BigWorldManager::ChangeGuideCamera(bool enter) {
  SwitchSideCamera(CamEnum::GUIDEWORLD, enter);
}

void BigWorldManager::ChangeCardCamera(bool enter) { SwitchSideCamera(CamEnum::Card, enter); }

// Works on the current camera, so the mode's camera must be loaded before this call. A camera
// without the over-mask component is skipped, but the UI camera's render type is still changed.
void BigWorldManager::SetUpUICamera(bool bRenderUI) {
  bool overlay = !bRenderUI;
  velk::Camera* camera = CameraManager::Instance()->GetCurCamera();
  if (auto* overMask = camera ? camera->GetComponent<OverMaskUICamera>() : nullptr)
    overMask->SetEnabled(overlay);
  CameraManager::ChangeCameraRenderType(CameraManager::Instance()->GetUICamera(), overlay);
}

void BigWorldManager::ChangeEndlessModel(bool enter, bool bRenderUI) {
  CameraManager* cameras = CameraManager::Instance();
  if (enter) {
    // Entering again while the mode is current skips the load but still applies `bRenderUI`, so a
    // repeated call can change just the UI setup.
    if (cameras->GetCurCameraEnum() != CamEnum::ENDLESSLAND)
      cameras->LoadCamera(CamEnum::ENDLESSLAND);
    SetUpUICamera(bRenderUI);
  } else {
    cameras->LoadLastCamera();
    cameras->DeleteCamera(CamEnum::ENDLESSLAND);
  }
  BigWorldInputManager::Instance()->UpdateCameraController();
}

void BigWorldManager::ChangeEditorModel(bool enter, bool bRenderUI) {
  CameraManager* cameras = CameraManager::Instance();
  if (enter) {
    if (cameras->GetCurCameraEnum() != CamEnum::EDITORCITYBUILDING) {
      cameras->LoadCamera(CamEnum::EDITORCITYBUILDING);
    }
    SetUpUICamera(bRenderUI);
    KBigWorldLandBakeRenderFeature::Enable(false);
  } else {
    // Returns to the big-world camera by name and not to the last one, so the result does not
    // depend on which mode was current before the editor.
    cameras->LoadCamera(CamEnum::BIGWORLD);
    cameras->DeleteCamera(CamEnum::EDITORCITYBUILDING);
    KBigWorldLandBakeRenderFeature::Enable(true);
  }
  BigWorldInputManager::Instance()->UpdateCameraController();
}

void BigWorldManager::ChangeHomeModel(bool enter) {
  // Set before the cameras switch, so that code asking for the home state during the load already
  // gets the new one.
  _isInHome = enter;
  CameraManager* cameras = CameraManager::Instance();
  if (enter) {
    cameras->LoadCamera(CamEnum::Home);
    // The hook is optional and may be empty. It runs after the load because it needs the home
    // camera, which is the current one only from then on.
    if (const auto& init = HomeHooks().initHomeShadows) init(cameras->GetCurCamera());
    KBigWorldLandBakeRenderFeature::Enable(false);
  } else {
    cameras->LoadCamera(CamEnum::BIGWORLD);
    cameras->DeleteCamera(CamEnum::Home);
    ShadowMananger::Instance()->EnterHome(false);
  }
  RenderPipeLineManager::Instance()->SetDepth(enter);
  BigWorldInputManager::Instance()->UpdateCameraController();
}

// Gives the current scene its `OnExit` on teardown; without a manager only the type is reset.
void BigWorldManager::Destroy() { ExitSceneManager(); }
