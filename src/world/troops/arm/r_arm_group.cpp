#include "world/troops/arm/r_arm_group.h"
#include "world/actors/fight/fight_manager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>

#include "common/hooks/home_hooks.h"
#include "core/events/event_manager.h"
#include "core/threading/thread_task_master.h"
#include "engine/base/log.h"
#include "engine/reflect/class_info.h"
#include "engine/reflect/patch.h"
#include "engine/scene/transform.h"
#include "shell/quality/game_quality.h"
#include "world/actors/base/parent_space.h"
#include "world/troops/arm/arm_manager.h"
#include "world/troops/arm/l_arm.h"
#include "world/troops/arm/r_arm.h"
#include "world/troops/bake/bake_role_controller.h"
#include "world/troops/soldier/soldier.h"
#include "world/troops/soldier/soldier_kinds.h"
#include "world/troops/soldier/soldier_manager.h"
#include "world/troops/track/track_manager.h"

namespace {

constexpr float kFollowStopSqrDistance = 0.2f;
constexpr float kFollowMaxAngle = 100.0f;
constexpr float kFollowStep = 0.01f;
constexpr float kMinSelectSize = 0.1f;
constexpr float kDefaultSelectSize = 1.2f;
constexpr float kMinSoldierScale = 0.01f;
constexpr float kGuideTurn = 0.04f;
constexpr float kMoveTurn = 0.1f;
constexpr float kFollowTurn = 0.04f;
constexpr float kDeathFade = 0.5f;
constexpr int32_t kDetailTiers = 3;
/// Slots a group makes room for when it first takes a soldier outside a spawn.
constexpr size_t kFirstSlots = 8;

/// Squared cosine below which two headings still differ: about 0.006 degrees.
constexpr float kAlignedSqrCos = 1.0f - 1e-8f;

/// True when a soldier facing `dir` already faces along `target`: turning it further would not
/// show, and a marching crowd is mostly aligned. The sums are `Dot`'s and `SqrMagnitude`'s, read
/// where the vectors lie: copies of them through the stack cost a stalled reload each.
bool FacesAlong(const velk::Vector3& dir, const velk::Vector3& target) {
  const float dot = dir.x * target.x + dir.y * target.y + dir.z * target.z;
  const float dirSqr = dir.x * dir.x + dir.y * dir.y + dir.z * dir.z;
  const float targetSqr = target.x * target.x + target.y * target.y + target.z * target.z;
  return dot > 0.0f && dot * dot >= kAlignedSqrCos * dirSqr * targetSqr;
}

/// `a + b`, lane by lane as `Vector3`'s sum, written as its readers load a vector: x and y in one
/// go, then z. Built one lane at a time, the sum would hold up the first wide load of it.
velk::Vector3 SumAsLoaded(const velk::Vector3& a, const velk::Vector3& b) {
  using Pair = float __attribute__((vector_size(8)));
  static_assert(offsetof(velk::Vector3, y) == offsetof(velk::Vector3, x) + sizeof(float));
  Pair xyA;
  Pair xyB;
  std::memcpy(&xyA, &a.x, sizeof(Pair));
  std::memcpy(&xyB, &b.x, sizeof(Pair));
  const Pair xy = xyA + xyB;
  velk::Vector3 sum;
  std::memcpy(&sum.x, &xy, sizeof(Pair));
  sum.z = a.z + b.z;
  return sum;
}

const char* FormatName(Format format) {
  switch (format) {
    case Format::None:
      return "None";
    case Format::Lodest:
      return "Lodest";
    case Format::Lod:
      return "Lod";
    case Format::Normal:
      return "Normal";
    case Format::Simple:
      return "Simple";
    case Format::Disable:
      return "Disable";
  }
  return "?";
}

/// The patch slot of a method of a soldier class that the walk passes over when it would do
/// nothing: a patched one is called as it would be without the shortcut. Found once; null for
/// none.
template <class T = Soldier>
const velk::PatchSlot* SoldierPatchSlot(std::string_view name) {
  const std::span<const velk::MethodInfo> methods = velk::ClassOf<T>().FindMethods(name);
  return methods.empty() ? nullptr : methods.front().slot;
}

/// The same for a class of a layer above the troops, found by its full name.
const velk::PatchSlot* PatchSlotOf(std::string_view className, std::string_view name) {
  const velk::ClassInfo* info = velk::FindClass(className);
  if (!info) return nullptr;
  const std::span<const velk::MethodInfo> methods = info->FindMethods(name);
  return methods.empty() ? nullptr : methods.front().slot;
}

bool IsPatched(const velk::PatchSlot* slot) { return slot && slot->patch; }

/// The methods that the soldier walk may pass over or go round, and whether scripts patched them.
struct WalkPatches {
  bool tick = false;
  bool controllerTick = false;
  bool track = false;
  bool update = false;
  /// Any call that a soldier's move to its group makes on the way to its drawn object.
  bool move = false;
  /// Any call that a move's tell to a soldier makes: then the walk holds back no tell.
  bool tell = false;

  static WalkPatches Now() {
    // Looked up once, together: the walk reads them for every group.
    static const Slots slots;
    return {IsPatched(slots.tick) || IsPatched(slots.halfTick),
            BakeRoleTickPatched(),
            IsPatched(slots.track),
            IsPatched(slots.update),
            std::any_of(slots.move.begin(), slots.move.end(), IsPatched),
            std::any_of(slots.tell.begin(), slots.tell.end(), IsPatched)};
  }

 private:
  struct Slots {
    const velk::PatchSlot* tick = SoldierPatchSlot("Tick");
    // The two-part figures tick on their own only while they fight or turn back.
    const velk::PatchSlot* halfTick = SoldierPatchSlot<HalfBodySoldier>("Tick");
    const velk::PatchSlot* track = SoldierPatchSlot("UpdateTrack");
    const velk::PatchSlot* update = SoldierPatchSlot("Update");
    // Every call that the walk's own move of a soldier makes; with none of them patched, a move
    // of a soldier that nobody listens to runs no script.
    std::array<const velk::PatchSlot*, 8> move = {
        SoldierPatchSlot<RoleActor>("SetRootPos"),
        SoldierPatchSlot("SetPosition"),
        SoldierPatchSlot<OnlyRActor>("SetPosition"),
        SoldierPatchSlot<velk::Transform>("SetPosition"),
        SoldierPatchSlot<velk::Transform>("SetLocalPosition"),
        SoldierPatchSlot<velk::Transform>("InverseTransformPoint"),
        SoldierPatchSlot<velk::Transform>("TransformPoint"),
        SoldierPatchSlot<velk::Transform>("GetLocalToWorldMatrix"),
    };
    std::array<const velk::PatchSlot*, 3> tell = {
        SoldierPatchSlot("TargetPosChange"),
        SoldierPatchSlot<BakeRoleController>("SetEnmyPos"),
        // The effect hub that a soldier's controller hands the aim on to.
        PatchSlotOf("Parallal.PEffectHub", "OnEnmyChange"),
    };
  };
};

/// Kept from one group's walk to the next: every move checks that it still holds.
ParentSpace& WalkSpace() {
  static ParentSpace space;
  return space;
}

/// The tells a group's walk holds back, kept from one walk to the next so that a steady walk
/// allocates nothing. A walk inside a walk (from a script) holds none.
struct HeldTells {
  MoveTells tells;
  bool inUse = false;
};

HeldTells& WalkTells() {
  static HeldTells held;
  return held;
}

/// The groups that hear quality changes, in the order they joined. One that leaves leaves a hole,
/// closed up when no call walks the list and the holes outnumber the groups. A group leaves in its
/// destructor at the latest, so no entry outlives its group.
struct QualityListeners {
  std::vector<RArmGroup*> groups;
  size_t holes = 0;
  int walks = 0;
};

QualityListeners& Quality() {
  // Never destroyed: groups may be freed during static destruction.
  static auto* const listeners = new QualityListeners;
  return *listeners;
}

}  // namespace

template <class F>
void RArmGroup::WalkSlots(F&& visit) {
  bool left = false;
  // Index walk: a soldier may leave, and the list change, while it is being told something.
  for (size_t i = 0; i < _soldier.size(); ++i) {
    if (!_soldier[i].walked.inGroup) {
      left = true;
      continue;
    }
    visit(i);
  }
  if (left) DropLeftSoldiers();
}

template <class F>
void RArmGroup::ForEachSoldier(F&& each) {
  WalkSlots([this, &each](size_t i) { each(*_soldier[i].soldier.Raw()); });
}

void RArmGroup::AddSoldier(Soldier* soldier) {
  if (_soldier.size() == _soldier.capacity())
    ReserveSoldiers(std::max<size_t>(_soldier.capacity() * 2, kFirstSlots));
  SoldierSlot& slot = _soldier.emplace_back(soldier);
  soldier->JoinWalk(&slot.walked);
}

void RArmGroup::ReserveSoldiers(size_t capacity) {
  if (capacity <= _soldier.capacity()) return;
  SoldierSlots moved;
  moved.reserve(capacity);
  for (SoldierSlot& slot : _soldier)
    moved.push_back(std::move(slot));
  // The old slots are still there, so that each soldier's controller takes its tick state from
  // where it was.
  for (SoldierSlot& slot : moved) {
    if (slot.walked.inGroup) slot.soldier.Raw()->MoveWalk(&slot.walked);
  }
  _soldier.swap(moved);
}

void RArmGroup::DropLeftSoldiers() {
  // In place and in order: a slot moves only onto one before it, and its soldier follows at once,
  // while the slot it left still holds the state.
  size_t kept = 0;
  for (size_t i = 0; i < _soldier.size(); ++i) {
    if (!_soldier[i].walked.inGroup) continue;
    if (kept != i) {
      _soldier[kept] = std::move(_soldier[i]);
      _soldier[kept].soldier.Raw()->MoveWalk(&_soldier[kept].walked);
    }
    ++kept;
  }
  _soldier.resize(kept);
}

SoldierSlots RArmGroup::TakeSoldiers() {
  // The storage moves along, so the soldiers' states stay where they are.
  SoldierSlots taken = std::move(_soldier);
  _soldier.clear();
  return taken;
}

void RArmGroup::ReleaseSlots(SoldierSlots& slots) {
  for (SoldierSlot& slot : slots) {
    if (slot.walked.inGroup) slot.soldier.Raw()->LeaveWalk();
  }
  slots.clear();
}

RArmGroup::RArmGroup() = default;

RArmGroup::~RArmGroup() {
  StopListeningToQuality();
  ReleaseSlots(_soldier);
}

RArm* RArmGroup::GetArm() const { return rarm.Get(); }

void RArmGroup::Init(RArm* arm, FormationNewData* data, int32_t grtoupId) {
  rarm = velk::Ref<RArm>(arm);
  formatData = velk::Ref<FormationNewData>(data);
  groupId = grtoupId;
  ListenToQuality();
}

void RArmGroup::ListenToQuality() {
  // Added every time, so that a bus made again hears it; the bus keeps one.
  EventManager::Instance()->AddListener(EEventType::GameQualityChangeEvent,
                                        MessageListener(&RArmGroup::TellQualityChange));
  if (_qualityPlace != 0) return;
  QualityListeners& quality = Quality();
  quality.groups.push_back(this);
  _qualityPlace = uint32_t(quality.groups.size());
}

void RArmGroup::StopListeningToQuality() {
  if (_qualityPlace == 0) return;
  QualityListeners& quality = Quality();
  quality.groups[_qualityPlace - 1] = nullptr;
  _qualityPlace = 0;
  ++quality.holes;
  if (quality.walks > 0) return;
  if (quality.holes == quality.groups.size()) {
    quality.groups.clear();
    quality.holes = 0;
    if (auto* events = EventManager::TryInstance())
      events->RemoveListener(EEventType::GameQualityChangeEvent,
                             MessageListener(&RArmGroup::TellQualityChange));
    return;
  }
  if (quality.holes * 2 <= quality.groups.size()) return;
  size_t kept = 0;
  for (RArmGroup* group : quality.groups) {
    if (!group) continue;
    quality.groups[kept] = group;
    group->_qualityPlace = uint32_t(++kept);
  }
  quality.groups.resize(kept);
  quality.holes = 0;
}

void RArmGroup::TellQualityChange(IMessage* msg) {
  QualityListeners& quality = Quality();
  struct WalkGuard {
    QualityListeners& quality;
    ~WalkGuard() { --quality.walks; }
  } guard{quality};
  ++quality.walks;
  // By index: a group that joins during the walk is told too, one that leaves is not.
  for (size_t i = 0; i < quality.groups.size(); ++i) {
    RArmGroup* group = quality.groups[i];
    if (!group || !group->IsAlive()) continue;
    const velk::Ref<RArmGroup> keep(group);
    group->OnGameQualityChange(msg);
  }
}

void RArmGroup::SetInitPos(velk::Vector3 pos, velk::Vector2 offect) {
  offectPos = {offect.x, 0.0f, offect.y};
  currPos = pos + offectPos;
  if (RArm* arm = rarm.Get()) moveDir = arm->GetDir();
  isUpdatePos = false;
  isFollow = false;
}

void RArmGroup::InitFollowPos(velk::Vector3 pos) {
  const velk::Vector3 dir = rarm ? rarm->GetDir() : velk::Vector3::Forward();
  moveDir = dir;
  currPos = pos + dir * float(delay);
  isUpdatePos = false;
  isFollow = true;
}

void RArmGroup::SetMoveParentPos(velk::Vector3 pos) {
  if (isFollow) {
    SetFollowPos(pos, false);
  } else {
    currPos = pos + offectPos;
  }
  isUpdatePos = true;
}

void RArmGroup::SetFollowPos(velk::Vector3 pos, bool force) {
  RArm* arm = rarm.Get();
  if (!arm || arm->Get_curRState() == GameDefine::ArmRState::IN_FIGHT) return;
  const velk::Vector3 dir = arm->GetDir();
  velk::Vector3 target = pos + dir * float(delay);
  if ((target - currPos).SqrMagnitude() < kFollowStopSqrDistance) return;
  const velk::Vector3 diff = target - currPos;
  if (!force) {
    if (velk::Vector3::Angle(diff, dir) > kFollowMaxAngle) return;
    target = velk::Vector3::Slerp(currPos, target, kFollowStep);
  }
  currPos = target;
  moveDir = diff;
}

velk::Vector3 RArmGroup::GetMidDir() const {
  const RArm* arm = rarm.Get();
  const velk::Vector3 armPos = arm ? arm->GetSeverPos() : velk::Vector3::Zero();
  return armPos + offectPos - currPos;
}

void RArmGroup::SpwanSoldiers(int64_t armid, Format foramt, int32_t layer, bool isMySelf,
                              float& height) {
  height = 0.0f;
  RArm* arm = rarm.Get();
  if (!formatData || !arm) return;
  const std::vector<PositionNewParam>* stands = formatData->GetPosList(foramt);
  if (!stands) return;
  if (stands->empty()) {
    if (foramt != Format::Lodest)
      velk::LogWarning("阵型 id {} lod等级 {} 阵型点数量为0", formatData->ID, FormatName(foramt));
    return;
  }
  ReserveSoldiers(_soldier.size() + stands->size());
  int32_t made = 0;
  for (size_t index = 0; index < stands->size(); ++index) {
    const PositionData& data = (*stands)[index].soldierData;
    int32_t roleId = data.RoleId;
    if (isDynamicGroup) {
      roleId = arm->GetHeroId(int32_t(index));
      if (roleId < 1) continue;
    } else if (roleId < 0) {
      velk::LogError("士兵modelId配置不对");
      continue;
    }
    Soldier* soldier = nullptr;
    SoldierManager::Instance()->SpwanSoldier(roleId, data.TypeId, armid, isMySelf, soldier, true);
    AddSoldier(soldier);
    soldier->isMyself = isMySelf;
    soldier->SetUid(armid);
    const velk::Vector3 offset = ArmManager::Instance()->GetPosWithId((*stands)[index].StandId);
    soldier->UpdatePositionHeight(data.FlyHeight);
    height = std::max(height, data.FlyHeight);
    soldier->initScale = data.Scale < kMinSoldierScale ? 1.0f : data.Scale;
    soldier->lod = made % kDetailTiers;
    soldier->SetOffectPos(offset);
    soldier->SetRootPos(currPos);
    soldier->InitDir(moveDir);
    soldier->_currLayer = layer;
    soldier->Type = data.TypeId;
    TrackManager* tracks = TrackManager::Instance();
    soldier->CurTrackType(tracks->GetTrackTypeBySoldierType(data.TypeId));
    soldier->TrackSpwanDelay(tracks->GetSpwanTrackDelay(data.TypeId));
    soldier->SetNormalScaleNoInit(velk::Vector3::One() * arm->GetSoldierScale());
    velk::Weak<Soldier> shown(soldier);
    const uint32_t life = soldier->LifeStamp();
    soldier->__SetResLoadedHandler(Soldier::Callback::Closure(soldier, [shown, life] {
      Soldier* ready = shown.Get();
      if (!ready || ready->LifeStamp() != life) return;
      ready->SetVisible(true);
      const float showTime = ArmManager::Instance()->GetSoliderShowTime();
      ready->FadeIn(0.0f, 1.0f, showTime, Soldier::Callback::Closure(ready, [shown, life] {
                      Soldier* faded = shown.Get();
                      if (faded && faded->LifeStamp() == life) faded->ResetAlpha();
                    }));
    }));
    ++made;
  }
  PlayAnimByStage();
  if (arm->GetArmIsFighting()) SetToAttack(true);
  SetArmPlayTimesIdle();
  SetArmyAnimSpeed();
}

void RArmGroup::CalculateBound(Format foramt, velk::Bounds& bounds) const {
  if (!formatData) return;
  const std::vector<PositionNewParam>* stands = formatData->GetPosList(foramt);
  if (!stands) return;
  ArmManager* manager = ArmManager::Instance();
  for (const PositionNewParam& stand : *stands)
    bounds.Encapsulate(currPos + manager->GetPosWithId(stand.StandId));
}

float RArmGroup::GetFormatRadius() const {
  if (!formatData) return 0.0f;
  return std::fabs(formatData->selectOutSize) < kMinSelectSize ? kDefaultSelectSize
                                                               : formatData->selectOutSize;
}

void RArmGroup::PlayAnimByStage() {
  RArm* arm = rarm.Get();
  if (!arm) return;
  const GameDefine::ArmRState state = arm->Get_curRState();
  const bool monster = arm->GetArmType() == ArmType::MONSTER;
  const float speed = arm->GetSpeed();
  ForEachSoldier([&](Soldier& soldier) {
    switch (state) {
      case GameDefine::ArmRState::WALK:
        soldier.PlayAnim(monster ? AnimType::Walk : AnimType::Run);
        soldier.SetMoveSpeed(speed);
        break;
      case GameDefine::ArmRState::IN_FIGHT:
        soldier.PlayAnim(AnimType::Attack);
        break;
      case GameDefine::ArmRState::FightMove:
        soldier.PlayMoveAttack();
        break;
      case GameDefine::ArmRState::IDLEALERT:
        soldier.PlayAnim(AnimType::Alert);
        break;
      default:
        soldier.PlayAnim(AnimType::Idle);
        break;
    }
    soldier.SetSoldierStage(state);
  });
}

void RArmGroup::PlayArmyAnimation(AnimType aType) {
  RArm* arm = rarm.Get();
  const float speed = arm ? arm->GetSpeed() : 0.0f;
  ForEachSoldier([&](Soldier& soldier) {
    soldier.PlayAnim(aType);
    if (aType == AnimType::Run) soldier.SetMoveSpeed(speed);
  });
}

void RArmGroup::PlayAllSoldierDeath() {
  if (isFollow) return;
  SoldierSlots dying = TakeSoldiers();
  for (auto it = dying.rbegin(); it != dying.rend(); ++it) {
    if (Soldier* soldier = it->Get()) soldier->PlayDeathFadeOut(kDeathFade);
  }
  ReleaseSlots(dying);
}

void RArmGroup::SetArmPlayTimesIdle() {
  RArm* arm = rarm.Get();
  if (!arm || !arm->isPlayTimesIdle) return;
  ForEachSoldier([](Soldier& soldier) { soldier.SetArmPlayTimesIdle(true); });
}

void RArmGroup::SetArmyAnimSpeed() {
  RArm* arm = rarm.Get();
  if (!arm) return;
  const float speed = arm->runSpeed;
  ForEachSoldier([speed](Soldier& soldier) { soldier.SetAnimSpeed(speed); });
}

void RArmGroup::SetFightEnemyUid(int64_t uid, bool changeSoldier) {
  fightTargetUId = uid;
  RArm* arm = rarm.Get();
  if (!changeSoldier || !arm) return;
  const int32_t group = FightManager::Instance()->GetTargetGroupID(arm->GetArmId(), uid, currPos);
  ForEachSoldier([uid, group](Soldier& soldier) { soldier.ChangeAttackTarget(uid, group); });
}

void RArmGroup::SetToAttack(bool isAttack) {
  if (isAttack) {
    RArm* arm = rarm.Get();
    if (!arm) return;
    FightManager* fights = FightManager::Instance();
    const int64_t armId = arm->GetArmId();
    const int64_t enemy = fightTargetUId;
    ForEachSoldier([&](Soldier& soldier) {
      soldier.SetToAttack(enemy, fights->GetTargetGroupIDRandom(armId, enemy));
    });
    return;
  }
  if (_soldier.empty()) return;
  ForEachSoldier([](Soldier& soldier) { soldier.SetToEndAttack(); });
  fightTargetUId = -1;
  needTickFight = false;
}

void RArmGroup::SetToFollow(bool follow) {
  RArm* arm = rarm.Get();
  if (!arm) return;
  FightManager* fights = FightManager::Instance();
  const int64_t enemy = fights->GetEnemyUid(arm->GetArmId());
  const bool retarget = follow && enemy != fightTargetUId;
  int32_t group = -1;
  if (retarget) {
    fightTargetUId = enemy;
    group = fights->GetTargetGroupID(arm->GetArmId(), enemy, currPos);
  }
  const int64_t target = fightTargetUId;
  ForEachSoldier([&](Soldier& soldier) {
    soldier.SetFollow(follow);
    if (group > 0) soldier.ChangeAttackTarget(target, group);
  });
}

void RArmGroup::Tick(float deltaTime) {
  // The stress tool's worker mode ticks the soldiers elsewhere.
  if (ThreadTaskMaster::isUSE_SLAVE) return;
  TickSoldier(deltaTime);
}

/// What every soldier of one walk is told, worked out once for the group.
struct RArmGroup::WalkFrame {
  float deltaTime = 0.0f;
  bool scaleChanged = false;
  velk::Vector3 scale;
  bool walking = false;
  /// How far a soldier turns towards the group's direction; 0 for no turn.
  float turnRate = 0.0f;
  WalkPatches patched;
  /// Where the walk holds its move tells; null when it tells as it moves.
  MoveTells* tells = nullptr;
  /// Gives the tells held so far, before the walk calls on a soldier for anything but a move.
  void GiveTells() const {
    if (tells && !tells->Empty()) tells->Give();
  }
};

// In the walk's loop: a call of its own per soldier cost more than most of its steps.
[[gnu::always_inline]] inline void RArmGroup::TickSlot(size_t index, const WalkFrame& frame) {
  SoldierWalkState* walked = &_soldier[index].walked;
  Soldier& soldier = *_soldier[index].soldier.Raw();
  // After each call into the soldier: its state, unless it has left the group meanwhile.
  const auto still = [this, index, &soldier]() -> SoldierWalkState* {
    if (index >= _soldier.size()) return nullptr;
    SoldierSlot& slot = _soldier[index];
    return slot.walked.inGroup && slot.soldier.Raw() == &soldier ? &slot.walked : nullptr;
  };
  const WalkPatches& patched = frame.patched;
  const bool controllerTicks =
      walked->tick.bound && (walked->tick.timeChangeAnim > 0.0f || patched.controllerTick);
  if (walked->acting || walked->ownTick || controllerTicks || patched.tick) {
    frame.GiveTells();
    soldier.Tick(frame.deltaTime);
    if (!(walked = still())) return;
  }
  // The update writes what changed of the soldier's pose; a soldier that the walk did not visit
  // has nothing new from it.
  bool acted = false;
  bool visited = false;
  if (needTickFight) {
    frame.GiveTells();
    soldier.FightLogicTick();
    acted = visited = true;
    if (!(walked = still())) return;
  }
  if (frame.scaleChanged) {
    frame.GiveTells();
    soldier.SetNormalScaleNoInit(frame.scale);
    acted = visited = true;
    if (!(walked = still())) return;
  }
  if (frame.walking) {
    acted = true;
    if (patched.track) {
      frame.GiveTells();
      soldier.UpdateTrack(frame.deltaTime);
      visited = true;
    } else if (walked->TrackDue(frame.deltaTime)) {
      frame.GiveTells();
      soldier.SpawnTrack();
      visited = true;
    }
    if (visited && !(walked = still())) return;
  }
  if (isUpdatePos) {
    // Without a listener and without a patch on the way, the move calls nothing that could
    // change the group: the slot stays where it is.
    bool quiet = false;
    if (patched.move) {
      frame.GiveTells();
      soldier.SetRootPos(currPos);
    } else {
      quiet = !walked->moveListeners;
      const velk::Vector3 to = SumAsLoaded(currPos, walked->place.offset);
      soldier.WalkTo(to, WalkSpace(), *walked, frame.tells);
    }
    acted = visited = true;
    if (!quiet && !(walked = still())) return;
  }
  // The heading as the slot holds it: `GetDir` reads it there.
  if (frame.turnRate > 0.0f && !FacesAlong(walked->place.heading, moveDir)) {
    frame.GiveTells();
    soldier.UpdateMoveDir(velk::Vector3::Slerp(walked->place.heading, moveDir, frame.turnRate));
    acted = visited = true;
    if (!still()) return;
  }
  if (!acted) return;
  // An update finds nothing to write while the agent holds no change (its moves went to the
  // drawn object at once); a patched one is called all the same.
  if (patched.update || (visited && soldier.Agent().IsChange())) {
    frame.GiveTells();
    soldier.Update();
  }
}

void RArmGroup::TickSoldier(float deltaTime) {
  RArm* arm = rarm.Get();
  if (!arm) return;
  const GameDefine::ArmRState state = arm->Get_curRState();
  WalkFrame frame;
  frame.deltaTime = deltaTime;
  frame.scaleChanged = arm->IsChangeSoldierScale();
  frame.scale = velk::Vector3::One() * arm->GetSoldierScale();
  frame.walking = state == GameDefine::ArmRState::WALK;
  const bool turning = frame.walking || state == GameDefine::ArmRState::FightMove ||
                       state == GameDefine::ArmRState::IDLETrun;
  const float turnRate = HomeHooks().IsNewGuideAnimation() ? kGuideTurn : kMoveTurn;
  frame.turnRate = isFollow && isUpdatePos ? kFollowTurn : turning ? turnRate : 0.0f;
  frame.patched = WalkPatches::Now();
  HeldTells& held = WalkTells();
  const bool holds = !held.inUse && !frame.patched.tell && !frame.patched.move;
  struct InUse {
    HeldTells* held;
    ~InUse() {
      if (held) held->inUse = false;
    }
  } inUse{holds ? &held : nullptr};
  if (holds) {
    held.inUse = true;
    frame.tells = &held.tells;
  }
  // The walk reads the walked states in order and visits a soldier only for work.
  try {
    WalkSlots([this, &frame](size_t i) { TickSlot(i, frame); });
  } catch (...) {
    frame.GiveTells();
    throw;
  }
  frame.GiveTells();
  needTickFight = false;
  isUpdatePos = false;
}

std::vector<Soldier*> RArmGroup::GetSoldier() const {
  std::vector<Soldier*> soldiers;
  soldiers.reserve(_soldier.size());
  for (const SoldierSlot& slot : _soldier) {
    if (Soldier* soldier = slot.Get()) soldiers.push_back(soldier);
  }
  return soldiers;
}

bool RArmGroup::CheckHaveSoldierType(int32_t type) const {
  for (const SoldierSlot& slot : _soldier) {
    if (const Soldier* soldier = slot.Get(); soldier && soldier->Type == type) return true;
  }
  return false;
}

void RArmGroup::DeleteSoldierTime(float time) {
  SoldierSlots leaving = TakeSoldiers();
  for (const SoldierSlot& slot : leaving) {
    Soldier* soldier = slot.Get();
    if (!soldier) continue;
    if (time > 0.0f) {
      soldier->DeleteSoldierFadeOut(time);
    } else {
      soldier->DeleteSoldier();
    }
  }
  ReleaseSlots(leaving);
}

void RArmGroup::Disable(float time) {
  fightTargetUId = -1;
  DeleteSoldierTime(time);
  ArmManager::Instance()->ReceiveRarmGroup(this);
  needTickFight = false;
  rarm.Reset();
}

void RArmGroup::Destroy() {
  StopListeningToQuality();
  ReleaseSlots(_soldier);
  rarm.Reset();
  velk::Object::Destroy();
}

void RArmGroup::OnGameQualityChange(IMessage* msg) {
  TrackManager* tracks = TrackManager::Instance();
  tracks->OnGameQualityChange();
  const GameQuality* quality = GameQuality::TryInstance();
  if (!quality || !quality->GetIsTrackAvailable()) return;
  ForEachSoldier([tracks](Soldier& soldier) {
    soldier.TrackSpwanDelay(tracks->GetSpwanTrackDelay(soldier.Type));
    soldier.CurTrackType(tracks->GetTrackTypeBySoldierType(soldier.Type));
  });
}
