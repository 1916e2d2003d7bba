/*
 * Keeps one fight per uid as a pair, a logic fight and a render fight, both drawn from pools and
 * listed in two maps under the same uid. SpawnFight creates the pair and links it to its enemy;
 * when that enemy has no fight yet, the attacker is parked in `waitFight` and handed over once the
 * enemy's own fight starts. DeleteFight undoes the links before the pair returns to its pools. The
 * queries look up the logic fight and then ask the army or castle manager, depending on whether
 * the side is an army.
 */
#include "world/actors/fight/fight_manager.h"

#include <cmath>

#include "common/camera/camera_manager.h"
#include "core/utility/game_utility.h"
#include "engine/base/log.h"
#include "engine/gfx/camera.h"
#include "engine/lua/lua_delegate.h"
#include "engine/lua/lua_value.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_manager.h"
#include "world/actors/castle/castle_manager.h"
#include "world/actors/castle/l_castle.h"
#include "world/actors/castle/r_castle.h"
#include "world/actors/fight/l_fight.h"
#include "world/actors/fight/r_fight.h"
#include "world/troops/arm/arm_manager.h"
#include "world/troops/arm/l_arm.h"
#include "world/troops/arm/r_arm.h"

namespace {

constexpr int kIdleFights = 20;
// Vectors no longer than this count as having no direction and give zero instead of being
// normalized.
constexpr float kSamePoint = 1e-5f;

}  // namespace

// The order of the colours is part of the contract, because GetColor uses the FightColor value as
// an index into them.
FightManager::FightManager()
    : _fightLPool(std::make_unique<ObjectPoolManager<LFight>>(kIdleFights)),
      _fightRPool(std::make_unique<ObjectPoolManager<RFight>>(kIdleFights)),
      _fightRCityPool(std::make_unique<ObjectPoolManager<RFightCity>>(kIdleFights)),
      fightColor{velk::Color(0.5058f, 0.9764f, 0.0117f, 1.0f),
                 velk::Color(1.0f, 0.2431f, 0.3686f, 1.0f), velk::Color(1.0f, 1.0f, 1.0f, 1.0f),
                 velk::Color(0.3372f, 0.7411f, 1.0f, 1.0f)} {}

// Can be called repeatedly: it returns once the root exists. SpawnFight relies on that and calls
// it before parenting each new fight.
void FightManager::Start() {
  if (_fightRoot) return;
  velk::SceneObject* root = velk::SceneObject::Create("FightRoot");
  root->KeepAcrossSceneLoads();
  _fightRoot = root->GetTransform();
}

velk::Transform* FightManager::FightRoot() const { return _fightRoot.Get(); }

// The const_cast only makes the map's lookup callable from a const method; nothing is changed.
// Returns null when the uid has no fight.
LFight* FightManager::Find(int64_t uid) const {
  auto* found = const_cast<decltype(_aliveLFight)&>(_aliveLFight).Find(uid);
  return found ? found->Get() : nullptr;
}

RFight* FightManager::GetRFight(int64_t uid) const {
  auto* found = const_cast<decltype(_aliveRFight)&>(_aliveRFight).Find(uid);
  return found ? found->Get() : nullptr;
}

// The pointer leads into `waitFight`, and SpawnFight erases that entry when the awaited fight
// starts, so callers must not keep it.
const velk::OrderedMap<int64_t, bool>* FightManager::Waiting(int64_t enemyUid) const {
  auto it = waitFight.find(enemyUid);
  return it == waitFight.end() ? nullptr : &it->second;
}

// Returns true only for a new pair. For a uid that already fights it returns false with `lFight`
// set and `rFight` null, so the caller must not touch the render fight then.
bool FightManager::SpwanFight(int64_t uid, bool isCity, LFight*& lFight, RFight*& rFight) {
  rFight = nullptr;
  if ((lFight = Find(uid))) return false;
  velk::Ref<LFight> logic;
  const bool madeLogic = _fightLPool->Spwan(logic);
  logic->SetFightData(uid, !isCity);
  velk::Ref<RFight> render;
  if (isCity) {
    velk::Ref<RFightCity> city;
    _fightRCityPool->Spwan(city);
    render = city;
  } else {
    _fightRPool->Spwan(render);
  }
  render->SetLogicActor(logic.Get());
  // A logic fight that the pool has just made needs Start, a reused one needs Enable. Its data and
  // render fight are bound before either call.
  if (madeLogic) {
    logic->Start();
  } else {
    logic->Enable();
  }
  // Both maps are filled together, and only after the logic fight has started, so Find does not
  // return it during Start or Enable.
  _aliveLFight.Set(uid, logic);
  _aliveRFight.Set(uid, render);
  lFight = logic.Get();
  rFight = render.Get();
  return true;
}

// Example: army 1 attacks 2, which has no fight, so `waitFight[2]` gets 1 with true. When
// SpawnFight later runs for 2, its logic fight receives that list as enemies and the entry is
// erased.
void FightManager::SpawnFight(int64_t uid, bool isArm, int64_t enemyUid, bool isEArm) {
  LFight* logic = nullptr;
  RFight* render = nullptr;
  if (!SpwanFight(uid, !isArm, logic, render)) {
    // Must be read before ChangeMainEnmy replaces it, or the former enemy could not be told that
    // this uid has left it.
    const int64_t oldEnemy = logic->GetMainEnmyUid();
    logic->ChangeMainEnmy(enemyUid, isEArm);
    Unlink(uid, oldEnemy);
    return;
  }
  logic->SetMainEnmy(enemyUid, isEArm);
  logic->StartFight();
  Start();
  render->SetParent(_fightRoot.Get());
  // Starting the logic fight enabled the render fight, which made its object before it had a
  // parent.
  if (velk::Transform* object = render->GetTarget()) object->SetParent(_fightRoot.Get(), false);
  render->Start();
  if (auto waiting = waitFight.find(uid); waiting != waitFight.end()) {
    // The list is moved out before the erase, which would otherwise destroy it before it is handed
    // over.
    velk::OrderedMap<int64_t, bool> attackers = std::move(waiting->second);
    waitFight.erase(waiting);
    logic->AddEnmyGroupList(attackers);
  }
  if (LFight* enemy = Find(enemyUid)) {
    enemy->AddEnmyGroupByEnemy(uid, isArm);
    return;
  }
  // Creates the list for the first attacker. One that is already waiting keeps its first entry.
  velk::OrderedMap<int64_t, bool>& entry = waitFight[enemyUid];
  if (!entry.Find(uid)) entry.Set(uid, isArm);
}

// An attacker is noted either in the other side's live fight or, before that fight exists, in its
// waiting list, so the live fight is tried first. A waiting list that becomes empty stays in the
// map, so Waiting may return an empty list instead of null.
void FightManager::Unlink(int64_t deleteUid, int64_t otherUid) {
  if (LFight* other = Find(otherUid)) {
    other->DeleteOtherEnemy(deleteUid, true);
    return;
  }
  if (auto waiting = waitFight.find(otherUid); waiting != waitFight.end())
    waiting->second.Remove(deleteUid);
}

void FightManager::DeleteFight(int64_t uid) {
  // The strong references here and for the render fight keep both objects alive after the maps let
  // go of them, until they are back in their pools.
  velk::Ref<LFight> logic(Find(uid));
  if (logic) {
    velk::Ref<RFight> render(GetRFight(uid));
    if (render) {
      render->ClearHandlers();
      render->Disable();
    }
    // Removed before the enemies are told, so anything that looks up this uid from there on finds
    // no fight.
    _aliveLFight.Remove(uid);
    _aliveRFight.Remove(uid);
    for (int64_t enemy : logic->GetEnemyList().Keys())
      Unlink(uid, enemy);
    // The main enemy is stored apart from the enemy list and needs its own unlink. If it has no
    // fight yet, this takes the uid off its waiting list, so a later fight does not inherit a
    // finished attacker.
    Unlink(uid, logic->GetMainEnmyUid());
    logic->Disable();
    _fightLPool->Close(logic.Get());
    // City and army renders come from different pools, and the cast decides which one takes this
    // object back.
    if (auto* city = velk::Cast<RFightCity>(render.Get())) {
      _fightRCityPool->Close(city);
    } else if (render) {
      _fightRPool->Close(render.Get());
    }
  }
  // Done even without a fight, since GetCityAttackDis caches sizes for uids that have none. The
  // next query asks the scripts again.
  cityFightSize.erase(uid);
}

bool FightManager::GetFight(int64_t uid, LFight*& f) const {
  f = Find(uid);
  return f != nullptr;
}

bool FightManager::IsInFight(int64_t uid) const { return Find(uid) != nullptr; }

int64_t FightManager::GetEnemyUid(int64_t uid) const {
  LFight* fight = Find(uid);
  return fight ? fight->GetMainEnmyUid() : -1;
}

// The main enemy is checked first because it is stored separately from the list. False can mean a
// castle, no fight or an unknown enemy; only the last is logged.
bool FightManager::GetEnemyIsArm(int64_t uid, int64_t enemyId) const {
  LFight* fight = Find(uid);
  if (!fight) return false;
  if (fight->GetMainEnmyUid() == enemyId) return fight->GetMainEnmyIsArm();
  if (const bool* isArm =
          const_cast<velk::OrderedMap<int64_t, bool>&>(fight->GetEnemyList()).Find(enemyId))
    return *isArm;
  velk::LogError("战斗 uid={} 不含有目标 {}", uid, enemyId);
  return false;
}

// Gives the zero vector when the manager is absent, so callers cannot tell that from a real
// position at the origin.
velk::Vector3 FightManager::GetUidPos(int64_t uid, bool isArm) const {
  if (isArm) {
    ArmManager* arms = ArmManager::TryInstance();
    return arms ? arms->GetArmPos(uid) : velk::Vector3::Zero();
  }
  CastleManager* castles = CastleManager::TryInstance();
  return castles ? castles->GetCastleWorldPos(uid) : velk::Vector3::Zero();
}

velk::Vector3 FightManager::GetFightPos(int64_t uid) const {
  LFight* fight = Find(uid);
  if (!fight) {
    velk::LogError("--->no have fight");
    return velk::Vector3::Zero();
  }
  return GetUidPos(uid, fight->GetisArm());
}

velk::Vector3 FightManager::GetEnmyPos(int64_t uid) const {
  LFight* fight = Find(uid);
  if (!fight) {
    velk::LogError("--->no have fight");
    return velk::Vector3::Zero();
  }
  return GetUidPos(fight->GetMainEnmyUid(), fight->GetMainEnmyIsArm());
}

// Points from the fighter to its main enemy, flattened to the ground. From (0, 0, 0) to (3, 5, 4)
// the difference becomes (3, 0, 4) with length 5, which gives (0.6, 0, 0.8). Without a fight the
// result is forward; for two equal ground positions it is zero.
velk::Vector3 FightManager::GetFrightDir(int64_t id) const {
  LFight* fight = Find(id);
  if (!fight) return velk::Vector3::Forward();
  velk::Vector3 d = GetUidPos(fight->GetMainEnmyUid(), fight->GetMainEnmyIsArm()) -
                    GetUidPos(id, fight->GetisArm());
  d.y = 0.0f;
  if (d.Magnitude() <= kSamePoint) return velk::Vector3::Zero();
  return d.Normalized();
}

// Unlike GetFrightDir this points from the enemy to the fighter, in screen space. With the fighter
// at (100, 200) and the enemy at (400, 600) the result is (-0.6, -0.8). False means no fight; a
// missing camera still returns true, with a zero direction.
bool FightManager::GetFrightSceneDir(int64_t id, velk::Vector2& dir) const {
  LFight* fight = Find(id);
  if (!fight) {
    dir = {0.0f, 1.0f};
    return false;
  }
  const CameraManager* cameras = CameraManager::TryInstance();
  velk::Camera* camera = cameras ? cameras->GetCurCamera() : nullptr;
  if (!camera) {
    dir = {0.0f, 0.0f};
    return true;
  }
  const velk::Vector3 owner = camera->WorldToScreenPoint(GetUidPos(id, fight->GetisArm()));
  const velk::Vector3 enemy =
      camera->WorldToScreenPoint(GetUidPos(fight->GetMainEnmyUid(), fight->GetMainEnmyIsArm()));
  const velk::Vector2 d{owner.x - enemy.x, owner.y - enemy.y};
  dir = d.Magnitude() <= kSamePoint ? velk::Vector2{0.0f, 0.0f} : d.Normalized();
  return true;
}

Actor* FightManager::ActorOf(int64_t uid, bool isArm) const {
  if (isArm) {
    ArmManager* arms = ArmManager::TryInstance();
    if (!arms) return nullptr;
    return arms->GetRArmy(uid);
  }
  CastleManager* castles = CastleManager::TryInstance();
  return castles ? castles->GetRCastle(uid) : nullptr;
}

Actor* FightManager::GetFightObj(int64_t uid) const {
  LFight* fight = Find(uid);
  return fight ? ActorOf(uid, fight->GetisArm()) : nullptr;
}

Actor* FightManager::GetEnmyObj(int64_t uid) const {
  LFight* fight = Find(uid);
  return fight ? ActorOf(fight->GetMainEnmyUid(), fight->GetMainEnmyIsArm()) : nullptr;
}

// Armies and castles record ownership differently, so the side's kind selects the lookup. An
// unknown uid counts as not mine.
bool FightManager::IsMine(int64_t uid, bool isArm) const {
  if (isArm) {
    ArmManager* arms = ArmManager::TryInstance();
    LArm* arm = arms ? arms->GetArmy(uid) : nullptr;
    return arm && arm->IsMyself;
  }
  CastleManager* castles = CastleManager::TryInstance();
  LCastle* castle = castles ? castles->GetLCastle(uid) : nullptr;
  return castle && castle->GetIsSelf();
}

bool FightManager::IsFightMySelf(int64_t uid) const {
  LFight* fight = Find(uid);
  return fight && IsMine(uid, fight->GetisArm());
}

bool FightManager::IsFightEnmyMySelf(int64_t uid) const {
  LFight* fight = Find(uid);
  return fight && IsMine(fight->GetMainEnmyUid(), fight->GetMainEnmyIsArm());
}

// Only a fight against a castle is ruled out here. Without a fight the target army is still asked,
// whereas GetTargetGroupIDRandom returns 0 in that case.
int32_t FightManager::GetTargetGroupID(int64_t armid, int64_t targetUid, velk::Vector3 pos) const {
  LFight* fight = Find(armid);
  if (fight && !fight->GetMainEnmyIsArm()) return 0;
  ArmManager* arms = ArmManager::TryInstance();
  RArm* target = arms ? arms->GetRArmy(targetUid) : nullptr;
  return target ? target->GetTargetGroupId(pos) : 0;
}

int32_t FightManager::GetTargetGroupIDRandom(int64_t armid, int64_t targetUid) const {
  LFight* fight = Find(armid);
  if (!fight || !fight->GetMainEnmyIsArm()) return 0;
  ArmManager* arms = ArmManager::TryInstance();
  RArm* target = arms ? arms->GetRArmy(targetUid) : nullptr;
  return target ? target->GetTargetRandomGroupId() : 0;
}

// A value outside the table is logged and gets the first colour, so the array is not read out of
// bounds.
velk::Color FightManager::GetColor(FightColor co) const {
  const int index = static_cast<int>(co);
  if (index < 0 || index >= int(fightColor.size())) {
    velk::LogError("FightManager.GetColor: {} is no fight colour", index);
    return fightColor[0];
  }
  return fightColor[size_t(index)];
}

void FightManager::PlayCityEffect(int64_t uid, bool isShow, int32_t type, int64_t castleUid) {
  if (LFight* fight = Find(uid))
    fight->SendMessage(int(LFight::Message::CityEffect), {isShow, int64_t(type), castleUid});
}

void FightManager::SetCityEffectData(int64_t uid, const std::vector<BuildFightData>& buildData) {
  if (LFight* fight = Find(uid)) fight->SetBuildData(buildData);
}

// Asks the scripts once per uid and then answers from the cache until DeleteFight drops the entry.
// Failures return 0 without being cached, so a later call tries again.
float FightManager::GetCityAttackDis(int64_t uid) {
  if (auto cached = cityFightSize.find(uid); cached != cityFightSize.end()) return cached->second;
  if (!FunHandleAttackSizeEvent) {
    LuaManager* lua = LuaManager::TryInstance();
    if (!lua || !lua->LuaEnvExist()) return 0.0f;
    velk::LuaValue function = lua->Env()->Find("GetAttackSize");
    if (function.GetKind() != velk::LuaValue::Kind::Function) {
      velk::LogError("FightManager: the scripts have no function \"GetAttackSize\"");
      return 0.0f;
    }
    // The script function is looked up once and kept, so later calls skip the search by name.
    FunHandleAttackSizeEvent = velk::MakeLuaDelegate<float(int64_t)>(function.AsFunction());
  }
  float size = 0.0f;
  // An error thrown by the script stops here and does not reach the caller.
  try {
    size = FunHandleAttackSizeEvent(uid);
  } catch (const std::exception& error) {
    velk::LogError("GetAttackSize({}) failed: {}", uid, error.what());
    return 0.0f;
  }
  cityFightSize[uid] = size;
  return size;
}

void FightManager::Tick(float deltaTime) {
  ModuleManager<FightManager>::Tick(deltaTime);
  // Counts calls and lets through only every `kCityTickFrames`-th one. Army renders are not ticked
  // from here.
  if (++tickTime < kCityTickFrames) return;
  tickTime = 0;
  // The map's own walk stays safe while a fight ends, and copies nothing.
  for (const auto& entry : _aliveRFight)
    if (auto* city = velk::Cast<RFightCity>(entry.value.Get())) city->Tick(deltaTime);
}

// Runs for city fights on each call, without the frame counter that thins out Tick.
void FightManager::Update() {
  ModuleManager<FightManager>::Update();
  for (const auto& entry : _aliveRFight)
    if (auto* city = velk::Cast<RFightCity>(entry.value.Get())) city->Update();
}

void FightManager::Destroy() {
  // Live fights are dropped directly, without the unlinking that DeleteFight does. The maps let go
  // of them before the pools are destroyed, and the base class is torn down last.
  _aliveLFight.Clear();
  _aliveRFight.Clear();
  _fightLPool->Destroy();
  _fightRPool->Destroy();
  _fightRCityPool->Destroy();
  if (velk::Transform* root = _fightRoot.Get()) root->GetSceneObject()->Destroy();
  ModuleManager<FightManager>::Destroy();
}
