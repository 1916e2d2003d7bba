/*
 * Keeps the arms of the world map as pairs, a logic arm holding the state and a render arm showing
 * it, both taken from pools and filed by uid. Spawning registers the pair at once but queues the
 * render arm, and Tick starts a limited number of queued arms per call; ordinary deletion is
 * queued as well and carried out at the start of Tick. Scale, detail level and camera changes
 * mostly raise flags that the next Tick applies to the logic arms and then clears. The manager
 * also translates script configuration into detail thresholds and resolves clicks to arms.
 */
#include "world/troops/arm/arm_manager.h"
#include "world/actors/fight/fight_manager.h"

#include <algorithm>
#include <cmath>

#include "common/camera/camera_manager.h"
#include "common/camera/scene_camera_helper.h"
#include "common/hooks/home_hooks.h"
#include "common/ids/unique_id.h"
#include "common/input/world_input_hooks.h"
#include "core/events/event_manager.h"
#include "engine/base/log.h"
#include "engine/lua/lua_delegate.h"
#include "engine/lua/lua_value.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_manager.h"
#include "world/actors/building/building_manager.h"
#include "world/map/detail/lod_manager.h"
#include "world/troops/arm/actor_select_effect_manager.h"
#include "world/troops/arm/arm_config_manager.h"
#include "world/troops/arm/l_arm.h"
#include "world/troops/arm/r_arm.h"
#include "world/troops/arm/r_arm_group.h"
#include "world/troops/arm/r_endless_arm.h"
#include "world/troops/arm/r_monster_arm.h"
#include "world/troops/arm/r_new_player_arm.h"
#include "world/troops/arm/r_player_arm.h"
#include "world/troops/track/track_manager.h"

namespace {

using ArmMsg = GameDefine::ArmMsg;

constexpr int kLogicArmIdleCap = 20;
constexpr int kRenderArmIdleCap = 50;
constexpr int kGroupIdleCap = 20;
constexpr float kScaleTolerance = 0.01f;
constexpr float kTurnTimeFactor = 0.00001f;
constexpr float kReplaceFrom = 0.7f;
constexpr float kReplaceSpan = 0.7f;
constexpr float kReplaceGrowth = 4.0f;
constexpr int32_t kArenaScaleFactor = 4;
constexpr const char* kArenaModelPath = "models/prefabs/castleArena";
constexpr ArmType kAllKinds[] = {ArmType::NONE,     ArmType::HUMEN,        ArmType::NEWCITYHUMEN,
                                 ArmType::NEWHUMEN, ArmType::ENDLESSHUMEN, ArmType::MONSTER,
                                 ArmType::Gather};

/// The first result of a script function, or nothing (logged by the host) when it failed.
std::optional<velk::LuaValue> CallScript(const std::string& name) {
  auto results = LuaManager::Instance()->CallLuaFunc(name, {});
  // A call that returns no values counts as failed too, so callers have a single empty case to
  // handle.
  if (!results || results->empty()) return std::nullopt;
  return results->front();
}

/// The numbers of a script list; a value of another form is logged and gives none.
std::vector<double> NumberList(const std::optional<velk::LuaValue>& value, const char* name) {
  std::vector<double> numbers;
  if (!value || value->IsNil()) return numbers;
  try {
    const velk::LuaTable table = value->AsTable();
    const int64_t length = table.Length();
    // Script lists count from 1, hence the inclusive upper bound.
    for (int64_t i = 1; i <= length; ++i)
      numbers.push_back(table.Get(i).ToNumber());
  } catch (const std::exception& error) {
    velk::LogError("ArmManager: \"{}\" did not give a list of numbers: {}", name, error.what());
    // An error halfway through drops the numbers already read, so callers get the whole list or an
    // empty one.
    numbers.clear();
  }
  return numbers;
}

float ScriptNumber(const std::optional<velk::LuaValue>& value, const char* name) {
  // A missing or nil value becomes 0 without a message from here; only a value that cannot be
  // converted is logged.
  if (!value || value->IsNil()) return 0.0f;
  try {
    return float(value->ToNumber());
  } catch (const std::exception& error) {
    velk::LogError("ArmManager: \"{}\" did not give a number: {}", name, error.what());
    return 0.0f;
  }
}

// Converting a double outside the int32_t range is undefined in C++, so the value is clamped
// first. The fraction is cut off: 2.9 becomes 2.
int32_t ScriptInt(double value) { return int32_t(std::clamp(value, -2147483648.0, 2147483647.0)); }

}  // namespace

ArmManager::ArmManager()
    : _lArmPool(std::make_unique<ObjectPoolManager<LArm>>(kLogicArmIdleCap)),
      _armPool(std::make_unique<ActorPoolKeyManager<ArmType>>(kRenderArmIdleCap)),
      _armGroupPool(std::make_unique<ObjectPoolManager<RArmGroup>>(kGroupIdleCap)) {
  AliveArmsChanged();
  // A negative lookup result is raised to layer 0, so the stored value can be used as a layer
  // index.
  defautArmLayer = std::max(0, velk::Layers::NameToLayer(GameDefine::DEFAULT));
  for (ArmType kind : kAllKinds)
    typeFormat[kind] = Format::Normal;
}

ArmManager::~ArmManager() { AliveArmsChanged(); }

void ArmManager::Start() {
  // The root is made only once and survives scene loads, so a repeated Start keeps the parent of
  // the existing render arms. Destroy removes it.
  if (!_rArmRoot) {
    velk::SceneObject* root = velk::SceneObject::Create("RArm");
    root->KeepAcrossSceneLoads();
    _rArmRoot = root;
  }
  WorldInput().RegisterCastHandler(this, 2, 1);
  TrackManager::Instance()->Start();
  EventManager::Instance()->AddListener(EEventType::BEFOREUNLOADSCENE,
                                        MessageListener(this, &ArmManager::UnLoadSceneClearArmy));
}

void ArmManager::ReadScriptConfiguration(int32_t& scaleLevels) {
  // A result of another kind leaves the model path as it was.
  if (auto path = CallScript("GetArmLodChangeModel");
      path && path->GetKind() == velk::LuaValue::Kind::String)
    _lodModelPath = path->AsString();
  const std::vector<double> levels =
      NumberList(CallScript("GetArmLodChangeLevel"), "GetArmLodChangeLevel");
  // A short list replaces only the leading thresholds and the others keep their values; entries
  // beyond the size of the array are ignored.
  for (size_t i = 0; i < levels.size() && i < _lodArmId.size(); ++i)
    _lodArmId[i] = ScriptInt(levels[i]);
  const std::vector<double> formation =
      NumberList(CallScript("FormationLodLevel"), "FormationLodLevel");
  // The lowest-detail threshold comes first. CaculateCurrType tests it first, so with 2 and 4
  // levels 0 and 1 are Lodest and levels 2 and 3 are Lod; if the first were the larger, no level
  // would ever be Lod.
  if (formation.size() >= 2) {
    formationLodest = ScriptInt(formation[0]);
    formationLod = ScriptInt(formation[1]);
  } else if (!formation.empty()) {
    velk::LogError("ArmManager: \"FormationLodLevel\" gave {} entries, not 2", formation.size());
  }
  soldierShowTime =
      ScriptNumber(CallScript("GetArmTurnShowTime"), "GetArmTurnShowTime") * kTurnTimeFactor;
  soldierHideTime =
      ScriptNumber(CallScript("GetArmTurnHildTime"), "GetArmTurnHildTime") * kTurnTimeFactor;
  const auto scales = CallScript("CaculateArmScale");
  const bool isTable = scales && scales->GetKind() == velk::LuaValue::Kind::Table;
  const std::vector<double> pairs =
      isTable ? NumberList(scales, "CaculateArmScale") : std::vector<double>();
  // The list is flat, two numbers per level: four numbers make two levels, and an odd number at
  // the end is dropped. Init uses the same count to register the detail-level actions, so it is
  // set even when there is no LodManager.
  scaleLevels = int32_t(pairs.size() / 2);
  LodManager* lods = LodManager::TryInstance();
  for (int32_t i = 0; lods && i < scaleLevels; ++i) {
    const auto type = GameDefine::LodActorType::ArmScale;
    lods->InitScaleAction(i, type, float(pairs[size_t(2 * i)]), float(pairs[size_t(2 * i + 1)]));
    // The position in this list doubles as the level, because Destroy passes the index back as the
    // level when it unregisters.
    _lodRegisterScale.push_back(lods->RegisterActionActor(
        i, type, LodActionCallback::Closure(this, [this](LodChangeBehaviourEnum, ActionReslut ret) {
          RushScale(ret.Scale);
        })));
  }
}

void ArmManager::Init() {
  int32_t levels = 0;
  // This has to run first, since the number of scale levels it reports decides how many replace
  // actions are registered below.
  ReadScriptConfiguration(levels);
  for (ArmType kind : kAllKinds)
    typeFormat[kind] = Format::Normal;
  // With -1 the first level reported is accepted whatever its number, and EnterLod does not treat
  // it as a change of level.
  currLod = -1;
  LodManager* lods = LodManager::TryInstance();
  for (int32_t i = 0; lods && i < levels; ++i) {
    const auto type = GameDefine::LodActorType::Arm;
    // The level number serves as the replace name. OnLodChange only checks that the name is not
    // empty and asks the LodManager for the level itself.
    lods->InitReplaceAction(i, type, std::to_string(i));
    _lodRegisterLod.push_back(lods->RegisterActionActor(
        i, type, LodActionCallback::Closure(this, [this](LodChangeBehaviourEnum, ActionReslut ret) {
          OnLodChange(ret.ReplaceTargetName);
        })));
  }
  EventManager* events = EventManager::Instance();
  events->AddListener(EEventType::OnCameraLodChange,
                      MessageListener(this, &ArmManager::OnCameraLodChange));
  events->AddListener(EEventType::CameraViewChange,
                      MessageListener(this, &ArmManager::OnCameraViewChange));
  events->AddListener(EEventType::ControlAdditiveSceneCam,
                      MessageListener(this, &ArmManager::OnCameraViewChange));
  LuaManager* scripts = LuaManager::Instance();
  if (scripts->LuaEnvExist()) {
    velk::LuaValue quality = scripts->Env()->Find("QualityConfig.SimpleModeConfig");
    // If the entry is not a function, the delegate keeps its old value; SetToSimple skips the
    // script call when it is empty.
    if (quality.GetKind() == velk::LuaValue::Kind::Function)
      _simpleModeFun = velk::MakeLuaDelegate<void(bool)>(quality.AsFunction());
  }
}

// Only the thresholds change here. The formats of the arm kinds follow the next time EnterLod sees
// a different level and recalculates them.
void ArmManager::SetConfiguration(const std::array<int32_t, 3>& lodArmId,
                                  int32_t formationLodestLevel, int32_t formationLodLevel) {
  _lodArmId = lodArmId;
  formationLodest = formationLodestLevel;
  formationLod = formationLodLevel;
}

void ArmManager::Destroy() {
  _aliveMyLArm.Clear();
  _aliveLArm.Clear();
  _aliveRArm.Clear();
  AliveArmsChanged();
  _deleteHash.Clear();
  _lArmPool->Destroy();
  if (velk::SceneObject* root = _rArmRoot.Get()) root->Destroy();
  _rArmRoot.Reset();
  _armPool->Destroy();
  // The other managers may already be gone at teardown, so each one is fetched with TryInstance
  // and checked for null.
  if (TrackManager* tracks = TrackManager::TryInstance()) tracks->Destroy();
  if (LodManager* lods = LodManager::TryInstance()) {
    // The index is the level under which the action was registered, as both lists were filled in
    // level order.
    for (size_t i = 0; i < _lodRegisterScale.size(); ++i) {
      lods->UnregisterActionActor(int32_t(i), GameDefine::LodActorType::ArmScale,
                                  _lodRegisterScale[i]);
    }
    for (size_t i = 0; i < _lodRegisterLod.size(); ++i)
      lods->UnregisterActionActor(int32_t(i), GameDefine::LodActorType::Arm, _lodRegisterLod[i]);
  }
  if (auto* events = EventManager::TryInstance()) {
    events->RemoveListener(EEventType::BEFOREUNLOADSCENE,
                           MessageListener(this, &ArmManager::UnLoadSceneClearArmy));
    events->RemoveListener(EEventType::OnCameraLodChange,
                           MessageListener(this, &ArmManager::OnCameraLodChange));
    events->RemoveListener(EEventType::CameraViewChange,
                           MessageListener(this, &ArmManager::OnCameraViewChange));
    events->RemoveListener(EEventType::ControlAdditiveSceneCam,
                           MessageListener(this, &ArmManager::OnCameraViewChange));
  }
  _lodRegisterScale.clear();
  _lodRegisterLod.clear();
  _delayRArms.Clear();
  _placeScastleArenaConf.clear();
}

// Calling this for a uid that is already alive returns the existing arm and changes none of its
// data, neither position nor heroes nor weapon.
LArm* ArmManager::SpwanArm(int64_t uid, velk::Vector3 position, ArmType armType,
                           int32_t formatGroupId, bool isMySelf, velk::Vector2 dir, bool isStealth,
                           const std::vector<int32_t>& heroId, int32_t weaponID) {
  std::vector<int32_t> formations;
  if (FormationGroupData* group = ArmConfigManager::Instance()->GetStandGroup(formatGroupId))
    formations = group->formatDataID;
  velk::Ref<LArm> larm;
  velk::Ref<RArm> rarm;
  InnerSpwanArm(uid, armType, larm, rarm, formations, formatGroupId, isMySelf, &heroId);
  // The render arm is null when the uid was already alive and when the kind has no render arm. In
  // the second case the new logic arm stays registered and is returned, but is not placed or
  // queued.
  if (larm && rarm) {
    rarm->SetLogicActor(larm.Get());
    larm->InitArmPos(position);
    larm->SetWeaponID(weaponID);
    PlaceSpawned(larm.Get(), rarm.Get(), uid, position, dir, isStealth);
  }
  return larm.Get();
}

LArm* ArmManager::SpwanArmByForamt(int64_t uid, velk::Vector3 position, ArmType armType,
                                   int32_t formatGroupId, bool isMySelf, velk::Vector2 dir,
                                   bool isStealth) {
  std::vector<int32_t> formations;
  // Ids below 1 mean an arm without a stand group. Skipping the lookup leaves the formation list
  // empty and avoids the error that GetStandGroup logs for a missing id.
  if (formatGroupId >= 1)
    if (FormationGroupData* group = ArmConfigManager::Instance()->GetStandGroup(formatGroupId))
      formations = group->formatDataID;
  velk::Ref<LArm> larm;
  velk::Ref<RArm> rarm;
  // The null hero list turns into an empty list of soldier types.
  InnerSpwanArm(uid, armType, larm, rarm, formations, formatGroupId, isMySelf, nullptr);
  if (larm && rarm) {
    rarm->SetLogicActor(larm.Get());
    larm->InitArmPos(position);
    PlaceSpawned(larm.Get(), rarm.Get(), uid, position, dir, isStealth);
  }
  return larm.Get();
}

void ArmManager::PlaceSpawned(LArm* larm, RArm* rarm, int64_t uid, velk::Vector3 position,
                              velk::Vector2 dir, bool isStealth) {
  // The map direction is two-dimensional; its y becomes the world z and the height stays 0.
  larm->SetCurDir({dir.x, 0.0f, dir.y}, false);
  larm->SetStealth(isStealth);
  rarm->SetParent(GetArmRoot());
  rarm->InitData();
  // The data is initialised now, but starting the arm and creating its soldiers waits for
  // ProcessDelaySpawn, which spreads that work over several ticks. A uid that is already queued
  // keeps its place.
  if (!_delayRArms.Contains(uid)) _delayRArms.Set(uid, SpawnArmData{velk::Ref<RArm>(rarm)});
}

bool ArmManager::InnerSpwanArm(int64_t uid, ArmType armType, velk::Ref<LArm>& larm,
                               velk::Ref<RArm>& rarm, const std::vector<int32_t>& armFormationId,
                               int32_t formatGroupId, bool isMySelf,
                               const std::vector<int32_t>* hero) {
  // Spawning cancels a pending deletion. After DeleteArm(7) and a spawn of 7 before the next Tick,
  // the old arm is still found below and lives on.
  _deleteHash.Remove(uid);
  if (LArm* alive = GetArmy(uid)) {
    larm = velk::Ref<LArm>(alive);
    rarm = nullptr;
    return false;
  }
  // A logic arm made just now needs Start, while one reused from the pool is only enabled again.
  // Both then go through the same initialisation, which must overwrite what a previous use left
  // behind.
  const bool made = _lArmPool->Spwan(larm);
  if (made) {
    larm->Start();
  } else {
    larm->Enable();
  }
  larm->InitData();
  const int32_t luaType = UniqueIdKind(uid);
  larm->SetInitData(uid, isMySelf, armType, luaType);
  larm->SetArmData(armFormationId, formatGroupId);
  larm->SetSoldierTypeData(hero ? *hero : std::vector<int32_t>());
  // A new arm takes the current scale directly, because Tick hands the scale out only after a
  // change.
  larm->SetCurScale(soldierScale);
  rarm = GetNewArm(armType);
  // Own arms and those of others live in separate maps. A uid is put into one of them only, and
  // GetArmy looks in the own map first.
  if (isMySelf) {
    _aliveMyLArm.Set(uid, larm);
  } else {
    _aliveLArm.Set(uid, larm);
  }
  if (rarm) {
    _aliveRArm.Set(uid, rarm);
    // Called after each change to the set of render arms, here as well as in InnerDeleteArm and
    // Destroy.
    AliveArmsChanged();
  } else {
    velk::LogError("ArmManager: arm {} of kind {} has no render arm", uid, int32_t(armType));
  }
  return true;
}

// Each case declares a reference of the concrete class, which tells the pool what to make for that
// key. InnerDeleteArm returns the arm under the logic arm's AType, so the key used here has to
// match it.
velk::Ref<RArm> ArmManager::GetNewArm(ArmType armType) {
  switch (armType) {
    case ArmType::HUMEN: {
      velk::Ref<RPlayerArm> arm;
      _armPool->Spwan(armType, arm);
      return arm;
    }
    case ArmType::NEWCITYHUMEN: {
      velk::Ref<RCityNewPlayerArm> arm;
      _armPool->Spwan(armType, arm);
      return arm;
    }
    case ArmType::NEWHUMEN: {
      velk::Ref<RNewPlayerArm> arm;
      _armPool->Spwan(armType, arm);
      return arm;
    }
    case ArmType::ENDLESSHUMEN: {
      velk::Ref<REndlessArm> arm;
      _armPool->Spwan(armType, arm);
      return arm;
    }
    case ArmType::MONSTER: {
      velk::Ref<RMonsterArm> arm;
      _armPool->Spwan(armType, arm);
      return arm;
    }
    case ArmType::Gather: {
      velk::Ref<RGatherArm> arm;
      _armPool->Spwan(armType, arm);
      return arm;
    }
    default:
      // NONE and unknown kinds have no render arm; InnerSpwanArm logs this.
      return nullptr;
  }
}

void ArmManager::UpdateArm(int64_t uid, const std::vector<int32_t>& formatIds, int32_t formatID,
                           const std::vector<int32_t>& heroid, int32_t weaponID) {
  LArm* arm = GetArmy(uid);
  if (!arm) return;
  arm->SetSoldierTypeData(heroid);
  arm->SetArmData(formatIds, formatID);
  arm->SetWeaponID(weaponID);
  // Sent last, so that whoever handles the message reads the new heroes, formation and weapon.
  arm->SendMessage(int(ArmMsg::UPDATEARMDATA), {false});
}

// The fight ends immediately, but the arm stays alive and can still be looked up until
// ProcessDelayDelete runs, at the next Tick or before a scene unload.
void ArmManager::DeleteArm(int64_t uid) {
  _deleteHash.Add(uid);
  FightManager::Instance()->DeleteFight(uid);
}

void ArmManager::DeleteArmAtOnce(int64_t uid) {
  // Taken off the pending list so that a later arm with the same uid is not removed by the next
  // Tick.
  _deleteHash.Remove(uid);
  InnerDeleteArm(uid);
  FightManager* fights = FightManager::Instance();
  if (fights->IsInFight(uid)) fights->DeleteFight(uid);
}

void ArmManager::ProcessDelayDelete() {
  if (_deleteHash.Empty()) return;
  // InnerDeleteArm leaves the pending set alone, which keeps this iteration valid; the set is
  // emptied afterwards in one go.
  for (int64_t uid : _deleteHash.Items())
    InnerDeleteArm(uid);
  _deleteHash.Clear();
}

void ArmManager::InnerDeleteArm(int64_t uid) {
  // References are held here because the maps give up theirs a few lines below, while both arms
  // are still needed for the shutdown steps.
  velk::Ref<LArm> larm(GetArmy(uid));
  if (larm) {
    velk::Ref<RArm> rarm(GetRArmy(uid));
    _aliveMyLArm.Remove(uid);
    _aliveLArm.Remove(uid);
    _aliveRArm.Remove(uid);
    AliveArmsChanged();
    larm->ChangeState(-1);
    // Only an own arm closes its selection effect and sends the tap message here; HideByUID below
    // runs for both sorts.
    if (larm->IsMyself) {
      ActorSelectEffectManager::Instance()->CloseArmSlelectEffect(uid);
      larm->SendMessage(int(ArmMsg::Tap_SELF), {false});
    }
    // The handlers go before the pair is disabled: a logic arm taken from the pool again must not
    // reach this render arm.
    if (rarm) {
      rarm->ClearHandlers();
      rarm->Disable();
    }
    larm->Disable();
    if (rarm) _armPool->Close(larm->AType, rarm.Get());
    _lArmPool->Close(larm.Get());
    ActorSelectEffectManager::Instance()->HideByUID(uid);
  }
  // Outside the check on purpose: a queued start for the uid is dropped even when no logic arm was
  // found.
  _delayRArms.Remove(uid);
}

void ArmManager::DeletaAllArm() {
  std::vector<int64_t> uids;
  for (const auto& entry : _aliveMyLArm)
    uids.push_back(entry.key);
  for (const auto& entry : _aliveLArm)
    uids.push_back(entry.key);
  for (int64_t uid : uids)
    DeleteArm(uid);
}

void ArmManager::DestroyAllArm() {
  // GetAllLarm returns a separate map, so deleting arms inside the loop does not disturb the
  // iteration. The soldiers go first, as the render arm can no longer be found once the arm is
  // deleted.
  for (const auto& [uid, arm] : GetAllLarm()) {
    DeleteArmSoldier(uid);
    DeleteArmAtOnce(uid);
  }
  _lArmPool->Destroy();
  _armPool->Destroy();
  // Fresh pools with the same limits replace the destroyed ones, so arms can be spawned again
  // afterwards. The script delegate stays empty until Init looks it up once more.
  _lArmPool = std::make_unique<ObjectPoolManager<LArm>>(kLogicArmIdleCap);
  _armPool = std::make_unique<ActorPoolKeyManager<ArmType>>(kRenderArmIdleCap);
  _simpleModeFun = nullptr;
  _delayRArms.Clear();
}

void ArmManager::ProcessDelaySpawn() {
  if (_delayRArms.Empty()) return;
  // The first arms in the queue's order, taken before any starts: a start may queue or drop arms.
  std::array<int64_t, GameDefine::ProcessArmCountOneFrame> uids{};
  size_t count = 0;
  for (const auto& entry : _delayRArms) {
    if (count == uids.size()) break;
    uids[count++] = entry.key;
  }
  for (size_t i = 0; i < count; ++i) {
    const int64_t uid = uids[i];
    SpawnArmData* data = _delayRArms.Find(uid);
    // Starting an earlier arm of this batch may have removed this one from the queue.
    if (!data) continue;
    velk::Ref<RArm> rarm = data->SpawnRArm;
    // Removed before Start, so an entry that the start itself queues for this uid is not lost. The
    // local reference keeps the render arm.
    _delayRArms.Remove(uid);
    LArm* larm = GetArmy(uid);
    // An entry whose logic arm has gone is discarded without being started.
    if (!rarm || !larm) continue;
    rarm->Start();
    larm->SetCreate(true);
    rarm->InitSoldier();
    CreatCheckPlaceFort(larm);
  }
}

void ArmManager::Tick(float deltaTime) {
  // Deletions come before starts, so no arm due for removal is built first. Logic arms then tick
  // before render arms, which therefore see the state of this tick.
  ProcessDelayDelete();
  ProcessDelaySpawn();
  auto tickArms = [&](velk::SlotMap<int64_t, velk::Ref<LArm>>& arms) {
    for (auto& entry : arms) {
      LArm* arm = entry.value.Get();
      if (!arm) continue;
      arm->Tick(deltaTime);
      if (_isNeedToUpdateScale) arm->SetCurScale(soldierScale);
      if (isNeedChangeLod) arm->TransformLodChangeCallBack();
      if (isNeedChangeFog || isNeedChangeView) arm->CheckShowArmAndHud();
    }
  };
  tickArms(_aliveMyLArm);
  tickArms(_aliveLArm);
  for (auto& entry : _aliveRArm) {
    if (RArm* arm = entry.value.Get()) arm->Tick(deltaTime);
  }
  // Cleared after both maps have been visited; clearing a flag inside the loop would let the first
  // arm use it up for the others.
  _isNeedToUpdateScale = false;
  isNeedChangeLod = false;
  isNeedChangeFog = false;
  isNeedChangeView = false;
  TrackManager::Instance()->Tick(deltaTime);
}

void ArmManager::Update() {
  for (auto& entry : _aliveRArm) {
    if (RArm* arm = entry.value.Get()) arm->Update();
  }
  TrackManager::Instance()->Update();
}

void ArmManager::MoveArmy(int64_t uid, const std::vector<velk::Vector2>& points, float speed,
                          double beginTime, double totalTime) {
  if (LArm* arm = GetArmy(uid)) arm->Move(points, speed, beginTime, totalTime);
}

void ArmManager::StopArmy(int64_t uid, velk::Vector2 point, float speed) {
  // Stopping is a move along a path of one point with no begin or total time.
  if (LArm* arm = GetArmy(uid)) arm->Move({point}, speed, 0.0, 0.0);
}

void ArmManager::ArmyJumpToPos(int64_t uid, velk::Vector2 point) {
  if (LArm* arm = GetArmy(uid)) arm->ArmyJumpToPos(point);
}

void ArmManager::UpdateArmyBlood(int64_t uid, int32_t blood) {
  if (LArm* arm = GetArmy(uid)) arm->UpdateBlood(blood);
}

void ArmManager::SetArmScale(float scale) {
  // The comparison is with the last accepted scale, so small steps add up: from 1.0, a change to
  // 1.005 is ignored and one to 1.02 is taken. Tracks get the new scale at once, arms at the next
  // Tick.
  if (std::fabs(scale - soldierScale) <= kScaleTolerance) return;
  soldierScale = scale;
  _isNeedToUpdateScale = true;
  TrackManager::Instance()->ChangeGlobalScale(scale);
}

void ArmManager::RushScale(float scale) { SetArmScale(scale); }

void ArmManager::SetArmLayer(int64_t uid, int32_t layer) {
  if (RArm* arm = GetRArmy(uid)) arm->SetObjLayer(layer);
}

void ArmManager::DeleteArmSoldier(int64_t uid) {
  if (RArm* arm = GetRArmy(uid)) arm->DeleteSoldiers(-1.0f);
}

void ArmManager::ChangeToDeathStatue(int64_t uid, const std::string& formatID,
                                     const std::vector<int32_t>& heroid) {
  LArm* arm = GetArmy(uid);
  if (!arm) return;
  // The change to a statue happens once; a second request leaves the heroes and formation of the
  // dead arm alone.
  if (arm->isDeath) {
    velk::LogWarning("军团已经死亡 uid={}", uid);
    return;
  }
  arm->SetSoldierTypeData(heroid);
  // When no death formation is configured at all, the arm keeps its formation and is not marked as
  // dead.
  if (FormationGroupData* group = ArmConfigManager::Instance()->GetDeathStandGroup(formatID)) {
    arm->SetArmData(group->formatDataID, group->ID);
    arm->SetDeath();
  }
}

void ArmManager::PlayAllSoldierDeath(int64_t uid) {
  if (RArm* arm = GetRArmy(uid)) arm->PlayAllSoldierDeath();
}

void ArmManager::EnterArmyCollisionModel(bool enter) {
  // Remembered for arms that start later: CreatCheckPlaceFort sends them the same message once
  // their soldiers have been set up.
  bPlaceFortressModel = enter;
  for (auto& entry : _aliveMyLArm)
    if (entry.value) entry.value->SendMessage(int(ArmMsg::SHOWARENACOLLIDER), {enter});
  for (auto& entry : _aliveLArm)
    if (entry.value) entry.value->SendMessage(int(ArmMsg::SHOWARENACOLLIDER), {enter});
}

void ArmManager::CreatCheckPlaceFort(LArm* arm) {
  if (bPlaceFortressModel) arm->SendMessage(int(ArmMsg::SHOWARENACOLLIDER), {true});
}

// Returns true when the arm and the castle do not overlap, despite the name. An arm with collision
// size 0 never blocks and gets no message.
bool ArmManager::CheckArmIntersect(LArm* arm, velk::Vector3 castlePos, float castleSize) {
  if (arm->collisionSize == 0.0f) return true;
  // The sizes act as diameters, so half their sum is the least distance between centres. Sizes 4
  // and 6 give 5; an offset of (3, 0, 4) has the squared length 25 and just counts as clear.
  // Comparing squares saves the root.
  const float r = (arm->collisionSize + castleSize) * 0.5f;
  const velk::Vector3 offset = castlePos - arm->GetCurPosition();
  const bool clear = offset.SqrMagnitude() >= r * r;
  arm->SendMessage(int(ArmMsg::COLLISIONVAILD), {clear});
  return clear;
}

bool ArmManager::CheckIntersectWithCastle(velk::Vector3 castlePos, float castleSize) {
  bool clear = true;
  // The check stands to the left of the && so that it runs for every arm. The other way round, the
  // first overlap would stop the remaining arms from getting their COLLISIONVAILD message.
  for (auto& entry : _aliveMyLArm)
    if (entry.value) clear = CheckArmIntersect(entry.value.Get(), castlePos, castleSize) && clear;
  for (auto& entry : _aliveLArm)
    if (entry.value) clear = CheckArmIntersect(entry.value.Get(), castlePos, castleSize) && clear;
  return clear;
}

void ArmManager::CacheCastleArenaConf() {
  const auto rows = CallScript("GetPlaceMonsterArenaConfig");
  // The cache stays empty in this case, so the next GetPlaceArmArena asks the scripts again.
  if (!rows || rows->IsNil()) return;
  try {
    const velk::LuaTable table = rows->AsTable();
    const int64_t count = table.Length();
    for (int64_t i = 1; i <= count; ++i) {
      const std::vector<double> row = NumberList(table.Get(i), "GetPlaceMonsterArenaConfig");
      if (row.empty()) continue;
      std::vector<int32_t> values;
      for (double value : row)
        values.push_back(ScriptInt(value));
      // Rows are filed under their first number, and the first of several rows with the same
      // number wins.
      _placeScastleArenaConf.try_emplace(values.front(), std::move(values));
    }
  } catch (const std::exception& error) {
    velk::LogError("ArmManager: \"GetPlaceMonsterArenaConfig\" did not give rows: {}",
                   error.what());
  }
}

bool ArmManager::GetPlaceArmArena(int32_t castleType, int32_t tabId, int32_t& scale,
                                  std::string& path) {
  if (_placeScastleArenaConf.empty()) CacheCastleArenaConf();
  scale = 0;
  path.clear();
  auto found = _placeScastleArenaConf.find(castleType);
  // The second number of the row is the scale, so shorter rows count as not found. A row of 3 and
  // 2 gives castle type 3 the scale 8.
  if (found != _placeScastleArenaConf.end() && found->second.size() >= 2) {
    scale = found->second[1] * kArenaScaleFactor;
    path = kArenaModelPath;
  }
  // The result is true even without a matching row; callers recognise that case by the scale of 0
  // and the empty path.
  return true;
}

void ArmManager::SetToSimple(bool isSimp) {
  isSimple = isSimp;
  // Makes the next Tick run the detail-level callback on each logic arm, as the level reported by
  // GetArmCurrForamtLevel may now differ.
  isNeedChangeLod = true;
  if (_simpleModeFun) _simpleModeFun(isSimp);
}

LArm* ArmManager::GetArmy(int64_t uid) const {
  if (const velk::Ref<LArm>* own = _aliveMyLArm.Find(uid)) return own->Get();
  if (const velk::Ref<LArm>* other = _aliveLArm.Find(uid)) return other->Get();
  return nullptr;
}

RArm* ArmManager::GetRArmy(int64_t uid) const {
  const velk::Ref<RArm>* found = _aliveRArm.Find(uid);
  return found ? found->Get() : nullptr;
}

velk::Vector3 ArmManager::GetArmPos(int64_t uid) const {
  const LArm* arm = GetArmy(uid);
  // An unknown uid gives the origin, which looks the same as an arm standing there; use GetArmy to
  // tell the two apart.
  return arm ? arm->GetCurPosition() : velk::Vector3::Zero();
}

// The map is a copy in ascending uid order, but its pointers are borrowed and hold only as long as
// the arms stay alive.
std::map<int64_t, LArm*> ArmManager::GetAllLarm() const {
  std::map<int64_t, LArm*> arms;
  for (const auto& entry : _aliveMyLArm)
    arms.emplace(entry.key, entry.value.Get());
  for (const auto& entry : _aliveLArm)
    arms.emplace(entry.key, entry.value.Get());
  return arms;
}

bool ArmManager::IsArmShowHud(int64_t uid) const {
  const LArm* arm = GetArmy(uid);
  return arm && arm->isShowArmHUD;
}

bool ArmManager::IsArmInCamera(const velk::Rect& rect) const {
  return CameraManager::Instance()->IsRectInViewRect(rect);
}

Format ArmManager::GetArmCurrForamtLevel(ArmType armType) const {
  auto found = typeFormat.find(armType);
  const Format level = found == typeFormat.end() ? Format::Normal : found->second;
  // Simple mode replaces each visible level but lets Disable through, so hidden kinds stay hidden.
  if (isSimple && level != Format::Disable) return Format::Simple;
  return level;
}

void ArmManager::OnLodChange(const std::string& replaceTargetName) {
  if (replaceTargetName.empty()) return;
  const LodManager* lods = LodManager::TryInstance();
  if (const LodData* lod = lods ? lods->GetCurLod() : nullptr) EnterLod(lod->Id);
}

void ArmManager::EnterLod(int32_t lodId) {
  if (lodId == currLod) return;
  // The first level after Init raises no flag; later ones make the next Tick notify the arms.
  if (currLod >= 0) isNeedChangeLod = true;
  currLod = lodId;
  CaculateCurrType();
}

void ArmManager::CaculateCurrType() {
  // Lower levels mean less detail in formations. With formationLodest 2, formationLod 4 and a
  // first arm threshold of 6, level 1 is Lodest, 3 is Lod, 5 is Normal and 6 is Disable.
  if (currLod < formationLodest) {
    for (ArmType kind : kAllKinds)
      typeFormat[kind] = Format::Lodest;
  } else if (currLod < formationLod) {
    for (ArmType kind : kAllKinds)
      typeFormat[kind] = Format::Lod;
  } else {
    const Format players = currLod < _lodArmId[0] ? Format::Normal : Format::Disable;
    typeFormat[ArmType::HUMEN] = players;
    typeFormat[ArmType::Gather] = players;
    // Monsters have a threshold of their own, the third entry, so they can disappear at another
    // level than players and gatherers.
    typeFormat[ArmType::MONSTER] = currLod < _lodArmId[2] ? Format::Normal : Format::Disable;
  }
}

float ArmManager::CalReplaceScale(float curFovVal) const {
  const auto* buildings = BuildingManager::TryInstance();
  const float replaceModelLod = buildings ? buildings->replaceModelLOD : 0.0f;
  // With a replace level of 10, a view value of 10.35 gives t = 0.5 and a scale of 0.7 + 4 * 0.5 =
  // 2.7. Below 10 the result stays at 0.7, and from 10.7 upwards it stays at 4.7.
  const float t = (curFovVal - replaceModelLod) / kReplaceSpan;
  if (t < 0.0f) return kReplaceFrom;
  return kReplaceFrom + kReplaceGrowth * std::min(t, 1.0f);
}

void ArmManager::OnCameraLodChange(IMessage* message) {
  isNeedChangeView = true;
  // A message of another type keeps the last known view value, and the scale is worked out from
  // that.
  if (auto* lod = dynamic_cast<LodChangeMessage*>(message)) curCameraFov = lod->CurFovVal;
  lodScale = CalReplaceScale(curCameraFov);
}

void ArmManager::OnCameraViewChange(IMessage* message) { isNeedChangeView = true; }

// Carries out pending deletions before the scene goes instead of leaving them to the next Tick.
void ArmManager::UnLoadSceneClearArmy(IMessage* message) { ProcessDelayDelete(); }

velk::Vector3 ArmManager::GetPosWithId(int32_t idx) const {
  // The grid is centred on the origin and numbered row by row. With Size 5, Span 2 and PointSpan 1
  // it has 9 columns starting at -4, so index 10 is column 1 of row 1, at (-3, 0, -3).
  const int32_t columns = int32_t(std::ceil(float(Span * (Size - 1)) / PointSpan)) + 1;
  const float origin = float(1 - Size) * 0.5f * float(Span);
  return {origin + PointSpan * float(idx % columns), 0.0f,
          // NOLINTNEXTLINE(bugprone-integer-division): the point's row
          origin + PointSpan * float(idx / columns)};
}

velk::Ref<RArmGroup> ArmManager::GetRarmGroup() {
  velk::Ref<RArmGroup> group;
  _armGroupPool->Spwan(group);
  return group;
}

// Counterpart of GetRarmGroup: a group taken there goes back to the same pool here. Null is
// ignored.
void ArmManager::ReceiveRarmGroup(RArmGroup* group) {
  if (group) _armGroupPool->Close(group);
}

velk::Transform* ArmManager::GetArmRoot() const {
  velk::SceneObject* root = _rArmRoot.Get();
  // Null before Start and after Destroy, when there is no root.
  return root ? root->GetTransform() : nullptr;
}

bool ArmManager::GetIsCanDrag(int64_t uid, bool isArm) {
  // The script function is looked up at the first call and then kept. A failed lookup stores
  // nothing, so it is tried again next time, and until then dragging is refused.
  if (!FunHandleArmDragEvent) {
    LuaManager* scripts = LuaManager::Instance();
    if (!scripts->LuaEnvExist()) return false;
    velk::LuaValue function = scripts->Env()->Find("IsCanDrag");
    if (function.GetKind() != velk::LuaValue::Kind::Function) {
      velk::LogError("ArmManager: the scripts have no function \"IsCanDrag\"");
      return false;
    }
    FunHandleArmDragEvent = velk::MakeLuaDelegate<bool(int64_t, bool)>(function.AsFunction());
  }
  try {
    return FunHandleArmDragEvent(uid, isArm);
  } catch (const std::exception& error) {
    velk::LogError("ArmManager: \"IsCanDrag\" failed: {}", error.what());
    // A script error also counts as a refusal and does not reach the caller.
    return false;
  }
}

bool ArmManager::IsShowAudio() const { return isWorldStage && !HomeHooks().IsNewGuideAnimation(); }

bool ArmManager::OnCast(velk::SceneObject* go, LActor*& actor) const {
  actor = nullptr;
  if (!go) return false;
  for (const auto& entry : _aliveRArm) {
    RArm* arm = entry.value.Get();
    if (!arm || !arm->IsResReady()) continue;
    velk::Transform* target = arm->GetTarget();
    // Only the target object itself matches; a hit on one of its children does not find the arm.
    if (target && target->GetSceneObject() == go) {
      actor = arm->GetLogicActor();
      return true;
    }
  }
  return false;
}

bool ArmManager::OnCastByPos(velk::Vector3 pos, LActor*& actor) const {
  actor = nullptr;
  for (const auto& entry : _aliveRArm) {
    RArm* arm = entry.value.Get();
    // The first ready arm that accepts the position wins, in the order of the map.
    if (!arm || !arm->IsResReady() || !arm->OnCastByPos(pos)) continue;
    actor = arm->GetLogicActor();
    return true;
  }
  return false;
}

bool ArmManager::OnCastArrar(const std::vector<velk::SceneObject*>& gos, std::vector<LActor*>& list,
                             int& index, velk::Vector3 worldPos, bool bRayCastAll) const {
  index = -1;
  // Without hit objects the world position decides, and at most one arm is reported.
  if (gos.empty()) {
    LActor* hit = nullptr;
    if (!OnCastByPos(worldPos, hit)) return false;
    list.emplace_back(hit);
    if (LArm* arm = velk::Cast<LArm>(hit)) index = arm->castIndex;
    return true;
  }
  std::vector<LArm*> arms;
  for (size_t i = 0; i < gos.size(); ++i) {
    LActor* hit = nullptr;
    if (!gos[i] || !OnCast(gos[i], hit)) continue;
    if (LArm* arm = velk::Cast<LArm>(hit)) {
      // Stores the arm's position in the caller's object list, so the right index can still be
      // reported after the sort below.
      arm->castIndex = int32_t(i);
      arms.push_back(arm);
    }
  }
  if (arms.empty()) return false;
  // The lowest ArmId comes first, and arms with equal ids keep the order in which they were hit.
  std::stable_sort(arms.begin(), arms.end(),
                   [](const LArm* a, const LArm* b) { return a->ArmId < b->ArmId; });
  if (bRayCastAll) {
    for (LArm* arm : arms)
      list.emplace_back(arm);
    index = arms.front()->castIndex;
    return true;
  }
  // An own arm takes precedence over other arms. The loop goes on after the first foreign player,
  // because an own arm with a higher id may follow; the list then holds the foreign arm and after
  // it the own one, whose index is reported.
  bool foreignPlayer = false;
  for (LArm* arm : arms) {
    if (arm->IsMyself) {
      list.emplace_back(arm);
      index = arm->castIndex;
      return true;
    }
    if (!foreignPlayer && arm->AType == ArmType::HUMEN) {
      list.emplace_back(arm);
      foreignPlayer = true;
    }
  }
  if (foreignPlayer) return true;
  // Neither an own arm nor a foreign player was hit, so the arm with the lowest id is taken.
  list.emplace_back(arms.front());
  index = arms.front()->castIndex;
  return true;
}

void ArmManager::DebugShowArmyDetail(const std::string& uid) {
  char* end = nullptr;
  const long long value = std::strtoll(uid.c_str(), &end, 10);
  // The whole text must be a number: an empty string leaves end at the start, and "12a" leaves it
  // at the letter.
  if (end == uid.c_str() || *end != '\0') {
    velk::LogError("ArmManager: \"{}\" is not an arm uid", uid);
    return;
  }
  (void)GetRArmy(value);
}
