/*
 * Represents one city building in the scene: it owns the node and its collider, places them from
 * the logic actor's data, and passes numbered messages on to an RBuildingView that draws the
 * model. CreateCityNode has to run before Enable, which binds the logic actor, creates the view on
 * first use and places the node. Disable parks the node under the building manager's pool and lets
 * go of the logic actor, while the view is kept for the next Enable. Destroy ends the view as
 * well. The logic actor and scene objects are held weakly, so methods test them before use.
 */
#include "world/actors/building/r_city_building.h"

#include <string>

#include "core/defines/game_define.h"
#include "core/utility/game_utility.h"
#include "core/utility/hierarchy_helper.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/actors/base/actor_asset_loads.h"
#include "world/actors/base/msg_args.h"
#include "world/actors/building/building_manager.h"
#include "world/actors/building/l_city_building.h"
#include "world/actors/building/r_building_view.h"

using Msg = GameDefine::CityBuildingMsg;

namespace {
// Passed to msg_args::Read together with the message id for each argument.
constexpr const char* kReceiver = "RCityBuilding";
constexpr float kCell = GameDefine::CITY_PER_GRIDE_LENGTH;
constexpr float kHalfCell = GameDefine::CITY_PER_GRIDE_HALF_LENGTH;
}  // namespace

RCityBuilding::RCityBuilding() = default;
RCityBuilding::~RCityBuilding() = default;

// Gives 0 while no logic actor is bound, as before Enable or after Disable.
int32_t RCityBuilding::modelId() const {
  LCityBuilding* logic = _lCityBuilding.Get();
  return logic ? logic->modelId : 0;
}

RBuildingView* RCityBuilding::GetCurrBuild() const { return worldLodBuilding.Get(); }

velk::BoxCollider* RCityBuilding::RootCollider() const { return _rootCollider.Get(); }

// Builds the node, its collider and the link to the "model" child. Enable hands that child to the
// view only when the view is first created, so it must have been looked up by then.
void RCityBuilding::CreateCityNode(velk::Object* cityNode) {
  velk::SceneObject* node =
      actor_assets::Instantiate(cityNode, nullptr, "models/prefabs/citybuild");
  // A bare node stands in when the prefab cannot be instantiated, so a target always exists. It is
  // created without a "model" child, which is why users of _modelTrans test it for null.
  if (!node) node = velk::SceneObject::Create("citybuild");
  SetTarget(node->GetTransform());
  auto* collider = node->GetComponent<velk::BoxCollider>();
  if (!collider) collider = node->AddComponent<velk::BoxCollider>();
  if (collider) {
    // A tiny box serves until UpdateBuildSize fits it to the footprint.
    collider->SetCenter(velk::Vector3::Zero());
    collider->SetSize({0.1f, 0.02f, 0.1f});
  }
  _rootCollider = collider;
  _modelTrans = HierarchyHelper::FindChild("model", node->GetTransform());
}

// Order matters: the logic actor is bound first, since the parent, the view's data and PlacePos
// all depend on it. If the cast or the lookup gives null, the method stops before the node is
// moved or a view is made.
void RCityBuilding::Enable() {
  RActor::Enable();
  _lCityBuilding = velk::Cast<LCityBuilding>(GetLogicActor());
  LCityBuilding* logic = _lCityBuilding.Get();
  if (!logic) return;
  logic->OnShowStateHandler = LCityBuilding::ShowStateHandler(this, &RCityBuilding::OnShowBuilding);
  if (velk::Transform* node = target.Get()) node->SetParent(logic->worldCityTrans.Get(), false);
  _modelViewState = BuildingModelState::WORLD_LOD;
  // One view serves this actor through its disable and enable cycles; only the data set below
  // changes with the logic actor.
  if (!worldLodBuilding) worldLodBuilding = velk::MakeRef<RBuildingView>(false, _modelTrans.Get());
  worldLodBuilding->SetRootData(logic, &transAgent());
  // UpdateBuildingState is handed over as the view's load callback and puts the model node back at
  // the local origin.
  worldLodBuilding->OnEnable(RBuildingView::Callback(this, &RCityBuilding::UpdateBuildingState));
  OnShowBuilding(true);
  PlacePos();
}

// bShow acts on the "model" node alone. The view is told true either way, so hiding is done by
// deactivating the node above the drawn model.
void RCityBuilding::OnShowBuilding(bool bShow) {
  _modelViewState = BuildingModelState::WORLD_LOD;
  if (worldLodBuilding) worldLodBuilding->OnShowBuilding(true);
  if (velk::Transform* model = _modelTrans.Get()) model->GetSceneObject()->SetActive(bShow);
}

// Turns the building's grid index into a local position and stores it in the logic actor too. The
// 2D result lies on the ground plane: (6, 4) becomes x 6, y 0, z 4. Rotation and scale are reset
// because a pooled node may carry values from its last use.
void RCityBuilding::PlacePos() {
  LCityBuilding* logic = _lCityBuilding.Get();
  if (!logic) return;
  const velk::Vector2 v = GameUtility::ConvertBuildIndexToCityPosition(logic->GetbuildingIndex());
  const velk::Vector3 local{v.x, 0.0f, v.y};
  transAgent().SetLocalPosition(local);
  transAgent().SetLocalRotation(velk::Quaternion::Identity());
  transAgent().SetLocalScale(velk::Vector3::One());
  logic->buildingLocalPos = local;
  UpdateBuildSize(logic->buildingSize);
}

// Centre of the footprint relative to the node, which sits at its corner: a 3 by 2 building gives
// 3 half cells in x and 2 in z. The height of 0.01 is half the collider's 0.02, so the box rests
// on the ground.
velk::Vector3 RCityBuilding::GetBuildingPos() const {
  LCityBuilding* logic = _lCityBuilding.Get();
  const velk::Vector2Int size = logic ? logic->buildingSize : velk::Vector2Int{};
  return {float(size.x) * kHalfCell, 0.01f, float(size.y) * kHalfCell};
}

void RCityBuilding::UpdateBuildSize(velk::Vector2Int size) {
  // A zero width means there is no footprint to apply, so collider, bounds and view keep what they
  // had.
  if (size.x == 0) return;
  if (velk::BoxCollider* collider = _rootCollider.Get()) {
    collider->SetCenter(GetBuildingPos());
    collider->SetSize({float(size.x) * kCell, 0.02f, float(size.y) * kCell});
  }
  // Extents are half sizes, hence the division: a width of 3 cells gives 1.5 cells to each side.
  if (LCityBuilding* logic = _lCityBuilding.Get())
    logic->BuildingBounds.extents = {float(size.x) * kCell / 2.0f, 0.005f,
                                     float(size.y) * kCell / 2.0f};
  if (worldLodBuilding) worldLodBuilding->UpdateBuildingSize();
}

void RCityBuilding::UpdateBuildingState() {
  if (velk::Transform* model = _modelTrans.Get()) model->SetLocalPosition(velk::Vector3::Zero());
}

// Moves the node only; unlike PlacePos it leaves the logic actor's buildingLocalPos as it was.
void RCityBuilding::WorldTransformPositionChange(velk::Vector3 postion) {
  transAgent().SetLocalPosition(postion);
}

void RCityBuilding::WorldTransformScaleChange(float value) {
  transAgent().SetLocalScale({value, value, value});
}

// The view gets its frame time from here, after the base actor's tick.
void RCityBuilding::Tick(float deltaTime) {
  RActor::Tick(deltaTime);
  if (worldLodBuilding) worldLodBuilding->TickBuilding(deltaTime);
}

// Returns the node to the pool with a neutral pose and drops the logic actor last, because the
// test for the main building still needs it.
void RCityBuilding::Disable() {
  LCityBuilding* logic = _lCityBuilding.Get();
  RActor::Disable();
  if (velk::Transform* node = target.Get()) {
    // The manager may already be gone, so it is asked for with TryInstance; the node then ends up
    // without a parent.
    BuildingManager* manager = BuildingManager::TryInstance();
    node->SetParent(manager ? manager->CacheUnUserPool() : nullptr, false);
    node->SetLocalPosition(velk::Vector3::Zero());
    node->SetLocalScale(velk::Vector3::One());
    transAgent().Init();
  }
  if (logic && logic->isMainBuilding && worldLodBuilding) worldLodBuilding->OnDisable();
  _modelViewState = BuildingModelState::None;
  // Keeps a parked building from being hit by physics queries. BOXCOLLIDERVISIBLE is the message
  // that sets this state again.
  if (velk::BoxCollider* collider = _rootCollider.Get()) collider->SetEnabled(false);
  buildFight = nullptr;
  _lCityBuilding.Reset();
}

// An enabled building goes through Disable first, so the node and logic actor are released in the
// usual way before the view and the base actor are torn down.
void RCityBuilding::Destroy() {
  if (GetIsEnable()) Disable();
  if (worldLodBuilding) worldLodBuilding->Destory();
  _modelTrans.Reset();
  RActor::Destroy();
}

// Unpacks each message's arguments by position and calls the matching method. The && chains stop
// at the first argument that cannot be read, so a view call is made with a full set of arguments
// or not at all. Messages that need the view or the logic actor are ignored while it is null.
void RCityBuilding::OnReceiveMsg(int32_t message, const ActorMsgParams& ps) {
  RActor::OnReceiveMsg(message, ps);
  LCityBuilding* logic = _lCityBuilding.Get();
  RBuildingView* view = worldLodBuilding.Get();
  // Binds the parameters, receiver name and message id once, so each case gives only the index and
  // the typed variable to fill.
  auto read = [&](size_t index, auto& out) {
    return msg_args::Read(ps, index, out, kReceiver, message);
  };
  bool flag = false;
  using Callback = RBuildingView::Callback;
  switch (static_cast<Msg>(message)) {
    case Msg::RECHANGEUID:
      if (logic && target) target->GetSceneObject()->SetName(std::to_string(logic->uniqueId));
      break;
    case Msg::BOXCOLLIDERVISIBLE:
      if (read(0, flag))
        if (velk::BoxCollider* collider = _rootCollider.Get()) collider->SetEnabled(flag);
      break;
    // The message carries the previous model id, while the logic actor already holds the new one.
    // Both are turned into asset paths, and a missing path counts as empty.
    case Msg::BUILDLEVELUP:
    case Msg::BUILDCONNECTCHANGE: {
      int32_t previous = 0;
      if (!read(0, previous) || !logic || !view) break;
      BuildingManager* manager = BuildingManager::Instance();
      const std::string oldPath = manager->GetModelPath(previous, true).value_or(std::string());
      const std::string newPath =
          manager->GetModelPath(logic->modelId, true).value_or(std::string());
      // The manager's pool is keyed by model path, so the building has to change its entry when
      // the path changes. Two levels that share a model need no move.
      if (oldPath != newPath) manager->MoveRCityBuildingPool(oldPath, this, newPath);
      view->OnModelIdChanged(logic->modelId);
      view->ChangeModelSkin(newPath);
      break;
    }
    case Msg::CONTROLBUILDEFFECT: {
      std::string path;
      if (!view || !read(0, flag) || !read(1, path)) break;
      // Stopping needs the path only; scale and offset are read just for a start, so a stop
      // message may leave them out.
      if (!flag) {
        view->StopPlayEffect(path);
        break;
      }
      velk::Vector3 scale;
      velk::Vector3 offset;
      if (read(2, scale) && read(3, offset)) view->PlayBuildingEffect(path, scale, offset);
      break;
    }
    case Msg::PLAYBUILDSKILL: {
      int32_t index = 0;
      Callback done;
      if (view && read(0, index) && read(1, done)) view->PlayBuildSkillAction(index, done);
      break;
    }
    case Msg::BEGINBUILDUPDATE: {
      std::string src;
      std::string shader;
      float left = 0.0f;
      float total = 0.0f;
      bool show = false;
      bool forward = false;
      // All six arguments are required, in this order: source shader, new shader, time left, total
      // time, show flag, direction.
      if (view && read(0, src) && read(1, shader) && read(2, left) && read(3, total) &&
          read(4, show) && read(5, forward))
        view->ChangeBuildingUpAction(src, shader, left, total, show, forward);
      break;
    }
    case Msg::RESETBUILDINGUPDATE:
      if (view) view->ResetBuildingUpState();
      break;
    case Msg::BEGINBUILDUPDATECOLOR: {
      velk::Color colour;
      if (view && read(0, colour)) view->BeginBuildUpColor(colour);
      break;
    }
    case Msg::RESETBUILDINGUPDATECOLOR:
      if (view) view->ResetBuildUpColor();
      break;
    case Msg::BUILDCASTSHADOW:
      if (view && read(0, flag)) view->HideBuildingShadow(flag);
      break;
    case Msg::CHANGEBUILDINGSCALE: {
      float value = 0.0f;
      if (view && read(0, value)) view->SetScale(value);
      break;
    }
    case Msg::CHANGEBUILDINGRORATE: {
      float value = 0.0f;
      if (view && read(0, value)) view->SetRotate(value);
      break;
    }
    case Msg::CHANGEBUILDINGSPACE: {
      velk::Vector2Int size;
      if (read(0, size)) UpdateBuildSize(size);
      break;
    }
    case Msg::ONBUILDINGHIT: {
      if (!view || !read(0, flag)) break;
      // The end of a hit asks for the soft reset, so the flash fades out over the following ticks
      // and is not cut off.
      if (!flag) {
        view->ResetFromHit(false);
        break;
      }
      float life = 0.0f;
      bool closeEmission = false;
      if (read(1, life) && read(2, closeEmission)) view->OnHitEffect(life, closeEmission);
      break;
    }
    case Msg::GUIDEPLAYBUILDINGSKILL: {
      int32_t index = 0;
      Callback done;
      // The flag must be readable and also true; with false the skill index and callback are not
      // even read.
      if (view && read(0, flag) && flag && read(1, index) && read(2, done))
        view->GuidePlayBuildingSkillAction(index, done);
      break;
    }
    case Msg::PRELOADHDMAINBUILDING:
      PreLoadHDBuilding();
      break;
    case Msg::VISIABLETRANS: {
      std::string name;
      if (view && read(0, name) && read(1, flag)) view->SetTransVisiable(name, flag);
      break;
    }
    case Msg::SETSHADERVALUE: {
      std::string name;
      int32_t value = 0;
      if (view && read(0, name) && read(1, value)) view->SetShaderValue(name, value);
      break;
    }
    case Msg::CHANGERENDERQUEUE:
      if (view && read(0, flag)) view->ChangeRenderQueue(flag);
      break;
    case Msg::STOPBUILDSKILLACTION:
      if (view) view->StopBuildSkillAction();
      break;
    case Msg::BAKEPLAYANIMATION: {
      int32_t type = 0;
      // Only the animation type comes from the message; the three switches are fixed to true here.
      if (view && read(0, type)) view->PlayAnimation(type, true, true, true);
      break;
    }
    case Msg::SETANIMSPEED: {
      float speed = 0.0f;
      if (view && read(0, speed)) view->SetAnimSpeed(speed);
      break;
    }
    case Msg::SETENDANIMCALLBACK: {
      int32_t count = 0;
      Callback done;
      if (view && read(0, count) && read(1, done)) view->SetPlayEndAnimCallBack(count, done);
      break;
    }
    case Msg::SETIDLEFLAG:
      if (view && read(0, flag)) view->SetPlayIdleFlag(flag);
      break;
    // Unlisted messages need nothing here, as RActor::OnReceiveMsg has already received them
    // above.
    default:
      break;
  }
}
