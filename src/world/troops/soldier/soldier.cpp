#include "world/troops/soldier/soldier.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

#include "assets/system/asset_reference.h"
#include "battle/skills/skill_config_manager.h"
#include "core/defines/game_define.h"
#include "core/pool/pool_base.h"
#include "core/utility/game_utility.h"
#include "engine/base/log.h"
#include "engine/math/quaternion.h"
#include "engine/reflect/class_info.h"
#include "engine/reflect/patch.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/actors/castle/castle_manager.h"
#include "world/actors/castle/l_castle.h"
#include "world/actors/castle/r_castle.h"
#include "world/actors/fight/fight_manager.h"
#include "world/troops/arm/arm_manager.h"
#include "world/troops/arm/r_arm.h"
#include "world/troops/bake/anim_queue_manager.h"
#include "world/troops/bake/bake_role_controller.h"
#include "world/troops/soldier/soldier_manager.h"
#include "world/troops/track/track_manager.h"

namespace {

constexpr float kFacedAngle = 3.0f;
constexpr float kTurnStep = 0.15f;
constexpr float kMinLengthProduct = 1e-15f;
constexpr float kOriginSqrDistance = 1e-10f;
constexpr float kTrackRaise = 0.1f;
constexpr float kSpeedToAnim = 1.5f;
constexpr float kPlayableClip = 0.1f;
/// Room for the move listeners after the first when a second one comes.
constexpr uint32_t kFirstMoreRoom = 3;
/// Room for the disable listeners when the first one comes: most soldiers in a fight have one
/// attacker, and the room doubles for more.
constexpr uint32_t kFirstDisableRoom = 1;

/// Equal to the bit, so that a place told again is the very same value.
bool SameBits(velk::Vector3 a, velk::Vector3 b) {
  return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
         std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
         std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

using ArmRState = GameDefine::ArmRState;

/// The callers registered when the walk starts (`snapshot`, since a call may change the list), in
/// registration order, each while it lives.
template <class List, class Call>
void TellEach(const List& snapshot, Call&& call) {
  for (const auto& entry : snapshot) {
    if (entry.life.Get()) call(*entry.listener);
  }
}

}  // namespace

void SoldierMoveListeners::push_back(const Entry& entry) {
  if (empty()) {
    _first = entry;
    return;
  }
  _more.push_back(entry, kFirstMoreRoom);
}

bool SoldierMoveListeners::EraseFirst(const ITargetPosChange* listener) {
  if (empty()) return false;
  if (_first.listener == listener) {
    if (_more.empty()) {
      _first = {};
    } else {
      _first = _more[0];
      _more.erase_at(0);
    }
    return true;
  }
  return _more.erase_first([listener](const Entry& entry) { return entry.listener == listener; });
}

void SoldierMoveListeners::clear() {
  _first = {};
  _more.clear();
}

std::vector<SoldierMoveListeners::Entry> SoldierMoveListeners::Copy() const {
  std::vector<Entry> copy;
  copy.reserve(size());
  ForEach([&copy](const Entry& entry) { copy.push_back(entry); });
  return copy;
}

struct Soldier::Aside : ExtraState {
  /// Set exactly while `_walk` points into it.
  std::optional<SoldierWalkState> _ownWalk;
  /// Told once, when the next body is bound.
  Callback __OnResLoadedHandler;
  velk::Weak<SoldierLoader> loader;
  /// The move listeners as a walk over them began, kept while that walk saw the list change.
  std::unique_ptr<std::vector<MoveListener>> _moveWalk;
  /// The role actor's own load record, which only a script's call makes for a soldier.
  std::unique_ptr<OwnLoad> _ownLoad;
  /// The role object of a body that carries no controller; one that does is the controller's.
  velk::Weak<velk::Transform> role;
  /// The detail level handed to the soldier manager's detail-level hook; only scripts set it.
  int32_t LOD = 0;

  bool Idle() const override {
    return ExtraState::Idle() && !_ownWalk && !__OnResLoadedHandler && !loader.Get() &&
           !_moveWalk && !_ownLoad && !role.Get() && LOD == 0;
  }
};

Soldier::Soldier() : RoleActor(NoRoleObject{}) {
  _walk = &MakeAside()._ownWalk.emplace();
  BodyUID = NewUID();
  holdTarget = true;
}

// The held controller must not keep its state in memory that goes now, nor the group a soldier
// that goes.
Soldier::~Soldier() {
  LeaveWalk();
  HoldController(nullptr);
}

// A soldier's record is its aside record: the role actor makes none for it (`Load` comes here).
std::unique_ptr<Actor::Record> Soldier::NewRecord() const { return std::make_unique<Aside>(); }

Soldier::Aside& Soldier::MakeAside() { return static_cast<Aside&>(MakeRecord()); }

Soldier::Aside* Soldier::AsideIfAny() const { return static_cast<Aside*>(RecordIfAny()); }

void Soldier::DropIdleAside() { DropIdleRecord(); }

velk::Transform* Soldier::RoleTransform() const {
  if (const BakeRoleController* controller = roleController.Get())
    return controller->GetTransform();
  const Aside* aside = AsideIfAny();
  return aside ? aside->role.Get() : nullptr;
}

void Soldier::KeepRole(velk::Transform* role, BakeRoleController* controller) {
  if (role && !controller) {
    MakeAside().role = role;
  } else if (Aside* aside = AsideIfAny()) {
    aside->role.Reset();
    DropIdleAside();
  }
}

void Soldier::OnControllerHeld() { _aimController = roleController.Raw(); }

int32_t Soldier::LOD() const {
  const Aside* aside = AsideIfAny();
  return aside ? aside->LOD : 0;
}

void Soldier::LOD(int32_t value) {
  if (value != 0) {
    MakeAside().LOD = value;
  } else if (Aside* aside = AsideIfAny()) {
    aside->LOD = 0;
    DropIdleAside();
  }
}

RoleActor::OwnLoad& Soldier::Load() {
  Aside& aside = MakeAside();
  if (!aside._ownLoad) aside._ownLoad = std::make_unique<OwnLoad>();
  return *aside._ownLoad;
}

RoleActor::OwnLoad* Soldier::LoadIfAny() const {
  const Aside* aside = AsideIfAny();
  return aside ? aside->_ownLoad.get() : nullptr;
}

bool Soldier::HoldsOwnWalk() const {
  const Aside* aside = AsideIfAny();
  return aside && aside->_ownWalk;
}

Soldier::Callback Soldier::TakeResLoadedHandler() {
  Aside* aside = AsideIfAny();
  if (!aside) return nullptr;
  Callback notice = std::move(aside->__OnResLoadedHandler);
  aside->__OnResLoadedHandler = nullptr;
  DropIdleAside();
  return notice;
}

void Soldier::FollowWalked() {
  if (BakeRoleController* controller = roleController.Raw()) controller->LendTickState(LentTick());
}

void Soldier::JoinWalk(SoldierWalkState* into) {
  if (!into || into == _walk) return;
  LeaveWalk();
  Aside& aside = *AsideIfAny();
  *into = *aside._ownWalk;
  into->inGroup = true;
  _walk = into;
  FollowWalked();
  aside._ownWalk.reset();
  DropIdleAside();
}

void Soldier::MoveWalk(SoldierWalkState* to) {
  if (!to || HoldsOwnWalk()) return;
  _walk = to;
  FollowWalked();
}

void Soldier::LeaveWalk() {
  if (HoldsOwnWalk()) return;
  SoldierWalkState* left = _walk;
  SoldierWalkState& own = MakeAside()._ownWalk.emplace(*left);
  own.inGroup = false;
  _walk = &own;
  FollowWalked();
  left->inGroup = false;
}

SoldierLoader* Soldier::Loader() const {
  const Aside* aside = AsideIfAny();
  return aside ? aside->loader.Get() : nullptr;
}

void Soldier::Loader(SoldierLoader* value) {
  if (value) {
    MakeAside().loader = value;
  } else if (Aside* aside = AsideIfAny()) {
    aside->loader.Reset();
    DropIdleAside();
  }
}

Actor* Soldier::EnmyObj() const { return enmyObj.Get(); }

bool Soldier::IsResReady() const { return bool(target); }

bool Soldier::NeedLoadRes() const { return IsInUse() && !isDestroyed && !IsResReady(); }

void Soldier::LoadRes(bool) {
  if (GetID() < 0 || isDestroyed || !isEnable) return;
  SoldierManager::Instance()->LoadModel(this);
}

bool Soldier::BindModel(velk::Transform* model, bool ok, SoldierCounter* counter, bool immediate) {
  if (immediate && counter) ++counter->useCount;
  Loader(nullptr);
  if (!ok || !model) {
    if (Callback notice = TakeResLoadedHandler()) notice();
    return false;
  }
  if (roleController) {
    SetPosition(transAgent.GetPosition(), false);
    SoldierManager::Instance()->DeleteSoldierBodyOnly(GetID(), model);
    velk::LogError("重复加载 [{0}]  {1}", modelUID, GetID());
    return false;
  }
  velk::Transform* role = model;
  const bool freshHolder = model->GetSceneObject()->GetComponent<BakeRoleController>() != nullptr;
  if (!freshHolder) {
    target = velk::Ref<velk::Transform>(model);
    role = model->ChildCount() > 0 ? model->GetChild(0) : nullptr;
  }
  BakeRoleController* controller = SetBody(role, freshHolder, false);
  if (counter) {
    modelUID = counter->baseModelLoaderID++;
    (isMyself ? counter->_selfDict : counter->_hideDict).Set(modelUID, {velk::Weak<Soldier>(this)});
  }
  if (controller) controller->SetModelUid(modelUID);
  if (isEnable) {
    if (controller) Velk::Anim::AnimQueueManager::Instance()->Release(QueueUid(controller));
    // A copy: the notice may set another, which the binding drops all the same.
    const Aside* aside = AsideIfAny();
    Callback notice = aside ? aside->__OnResLoadedHandler : nullptr;
    if (notice) notice();
    LoadEndPlayAnim();
    SetPosition(transAgent.GetPosition(), false);
  }
  TakeResLoadedHandler();
  __OnAfterInstance();
  return true;
}

BakeRoleController* Soldier::SetBody(velk::Transform* role, bool resetparent,
                                     bool resetRenderQueue) {
  SoldierManager* soldiers = SoldierManager::Instance();
  if (resetparent) {
    target = velk::Ref<velk::Transform>(
        velk::SceneObject::Create("Soldier", soldiers->Get_cachedSoldierBody())->GetTransform());
  }
  velk::Transform* drawn = target.Get();
  if (!drawn) return nullptr;
  drawn->SetParent(soldiers->Get_cachedSoldierBody());
  drawn->SetPosition(transAgent.GetPosition());
  drawn->SetRotation(transAgent.GetRotation());
  drawn->SetLocalScale(transAgent.GetLocalScale());
  BakeRoleController* controller = RoleActor::SetBody(role, resetparent, true);
  if (controller) controller->SetMySelf(isMyself);
  SetLocalScale(transAgent.GetLocalScale());
  return controller;
}

void Soldier::UnBindModel(bool) {
  SoldierManager* soldiers = SoldierManager::TryInstance();
  if (soldiers) {
    soldiers->CancelSpwanSoldier(this);
    soldiers->CancelLoadModel(this, true);
  }
  BakeRoleController* controller = roleController.Get();
  velk::Transform* drawn = target.Get();
  if (drawn || controller) {
    if (controller) {
      controller->Disable();
      controller->SetLayer(GameDefine::INT_INVISIBLE_LAYER());
    }
    if (soldiers && drawn) {
      soldiers->RemoveSoldierRefrence(modelUID);
      soldiers->DeleteSoldierBody(GetID(), modelUID, drawn);
    }
  }
  ClearRef();
}

void Soldier::ClearRef() {
  RoleActor::ClearRef();
  target.Reset();
}

void Soldier::__OnAfterInstance() {
  if (!isEnable) UnBindModel(true);
}

void Soldier::__SetResLoadedHandler(Callback callBack) {
  if (!callBack) {
    TakeResLoadedHandler();
    return;
  }
  MakeAside().__OnResLoadedHandler = std::move(callBack);
  if (!target) return;
  // A copy: the notice may set another, or let the record go.
  Callback notice = AsideIfAny()->__OnResLoadedHandler;
  notice();
}

void Soldier::LoadEndPlayAnim() {
  if (isInFrighting) SetEnumPos();
  if (isPlayTimesIdle) {
    if (BakeRoleController* controller = roleController.Get()) controller->SetPlayTimeIdle(true);
    PlayAnim(AnimType::IdleA);
  } else {
    PlayAnim(_lastPlayType == AnimType::None ? AnimType::Idle : _lastPlayType);
  }
  SetAnimSpeed(runSpeed);
}

void Soldier::Enable() {
  RoleActor::Enable();
  // A held controller's object is the role object.
  BakeRoleController* controller = roleController.Get();
  if (controller) {
    controller->InitRoleAnim(&transAgent);
    controller->RoleAnimEffectUid(parentUid);
    controller->SetLayer(_currLayer);
  }
  if (target) SetLayer(_currLayer);
}

void Soldier::Disable() {
  UnBindModel(true);
  RoleActor::Disable();
  UnResignAction();
  isHaveEnmyObj = false;
  turnToAttack = false;
  isInFrighting = false;
  TellDisableListeners();
  KeepMoveWalk();
  _targetPosChanges.clear();
  _otherMoveListeners = 0;
  _walk->moveListeners = false;
  isPlayFollow = false;
  enmyPos = velk::Vector3::Zero();
}

void Soldier::Destroy() {
  if (isEnable) Disable();
  LeaveWalk();
  RoleActor::Destroy();
  enmyObj.Reset();
  isHaveEnmyObj = false;
  _targetDisAble.clear();
  KeepMoveWalk();
  _targetPosChanges.clear();
  _otherMoveListeners = 0;
  _walk->moveListeners = false;
}

void Soldier::AutoRecovery() {
  if (BakeRoleController* controller = roleController.Get()) controller->OnCollect();
  Disable();
}

void Soldier::Tick(float deltaTime) {
  // Past RoleActor's tick, which would tick the controller every frame.
  Actor::Tick(deltaTime);  // NOLINT(bugprone-parent-virtual-call)
  _walk->acting = !curActionIsNULL;
  // The controller's tick only runs its idle timer, which the soldier keeps for it (a script's
  // patch of the tick runs every frame).
  if (!roleController.Raw() || !(_walk->tick.TimerRunning() || BakeRoleTickPatched())) return;
  if (BakeRoleController* controller = roleController.Get()) controller->Tick(deltaTime);
}

void Soldier::PlayAction(GameAction::ActionBase* action, float delayStart) {
  RoleActor::PlayAction(action, delayStart);
  _walk->acting = !curActionIsNULL;
}

void Soldier::Update() {
  if (!HoldsLiveController() || !transAgent.IsChange()) return;
  if (velk::Transform* drawn = target.Get()) transAgent.SyncTRS(drawn, false);
}

void Soldier::SetPosition(velk::Vector3 pos, bool isLocal) {
  OnlyRActor::SetPosition(pos, isLocal);
  TellMoved(pos, isLocal);
}

namespace {

/// Whether a script has patched the actor base's `SetLayer`, which soldiers ran before they had
/// their own: the patch still reaches them.
bool ActorSetLayerPatched() {
  static const velk::PatchSlot* const slot = [] {
    std::span<const velk::MethodInfo> methods = velk::ClassOf<OnlyRActor>().FindMethods("SetLayer");
    return methods.empty() ? nullptr : methods.front().slot;
  }();
  return slot && slot->patch;
}

}  // namespace

void Soldier::SetLayer(int layer) {
  if (ActorSetLayerPatched()) {
    OnlyRActor::SetLayer(layer);
    return;
  }
  if (velk::Transform* drawn = target.Get())
    GameUtility::SetAllLayer(drawn->GetSceneObject(), layer);
}

void Soldier::WalkTo(const velk::Vector3& pos, ParentSpace& space, const SoldierWalkState& walked,
                     MoveTells* tells) {
  SetWorldPositionIn(space, pos);
  if (!walked.moveListeners) return;
  if (tells && _otherMoveListeners == 0 && !_walkingMoves) {
    HoldTellsMoved(pos, *tells);
    return;
  }
  // Told now, after what the walk holds, so that every listener hears in the order of the moves.
  if (tells) tells->Give();
  TellMoved(pos, false);
}

void Soldier::HoldTellsMoved(const velk::Vector3& pos, MoveTells& tells) {
  if (_moveTold && !_toldLocal && SameBits(pos, _toldPos)) return;
  _moveTold = true;
  _toldPos = pos;
  _toldLocal = false;
  if (!_targetPosChanges.empty()) tells._held.push_back({this, pos});
}

void MoveTells::Give() {
  // What is held goes even when an answer throws.
  try {
    Soldier::GiveHeld(*this);
  } catch (...) {
    _held.clear();
    throw;
  }
  _held.clear();
}

void Soldier::GiveHeld(MoveTells& tells) {
  // Every listener of a held move was a soldier when the move was held, and still is: nothing
  // but other moves came in between, and the answers below only store aims.
  std::vector<MoveTells::Heard>& heard = tells._heard;
  heard.clear();
  for (const MoveTells::Move& move : tells._held) {
    move.moved->_targetPosChanges.ForEach([&heard, &move](const MoveListener& entry) {
      if (entry.life.Get())
        heard.push_back({static_cast<Soldier*>(entry.listener), nullptr, move.pos});
    });
  }
  // Each listener answers as `TargetPosChange` and `SetEnumPos` do, in the order of the moves,
  // one step for all of them before the next: the listeners lie all over memory, and a step whose
  // reads do not wait on one another waits on them side by side.
  for (MoveTells::Heard& tell : heard) {
    Soldier& listener = *tell.listener;
    listener.enmyPos = tell.pos;
    listener.isHaveEnmyPos = true;
    tell.controller = listener._aimController;
  }
  for (const MoveTells::Heard& tell : heard) {
    // `roleController.Get()`, read where the aim lies: the controller's first line stays cold.
    if (!tell.controller || !tell.controller->TakesAims()) continue;
    const Soldier& listener = *tell.listener;
    const int32_t enemyKind = listener.fightTargetIsArm ? listener.soldierType : -1;
    tell.controller->SetEnmyPos(listener.targetUid, listener.fightTargetIsArm, tell.pos, enemyKind,
                                listener.boxSize);
  }
  heard.clear();
}

void Soldier::TellMoved(velk::Vector3 pos, bool isLocal) {
  if (!_walk->moveListeners) return;
  // A listener that moves this soldier again from inside the walk gets a walk of its own.
  if (_walkingMoves) {
    _moveTold = false;
    TellEach(_targetPosChanges.Copy(), [pos](ITargetPosChange& l) { l.TargetPosChange(pos); });
    return;
  }
  // A soldier that stands in a fight is put at the same place every frame, and its attackers
  // have heard of that place already: only a new place, or a listener that came since, is told.
  if (_moveTold && isLocal == _toldLocal && SameBits(pos, _toldPos)) return;
  _moveTold = true;
  _toldPos = pos;
  _toldLocal = isLocal;
  TellListeners(pos);
}

void Soldier::TellListeners(const velk::Vector3& pos) {
  // Moves are told every frame, and listeners seldom come or go meanwhile: the walk reads the
  // list itself, and a change during the walk first keeps the list as it began (KeepMoveWalk).
  // A listener that throws ends the walk as one that returns does.
  struct Walking {
    Soldier* self;
    ~Walking() {
      if (self->_moveWalkKept) {
        self->AsideIfAny()->_moveWalk.reset();
        self->DropIdleAside();
      }
      self->_moveWalkKept = false;
      self->_walkingMoves = false;
    }
  };
  _walkingMoves = true;
  const Walking walking{this};
  const size_t count = _targetPosChanges.size();
  for (size_t i = 0; i < count; ++i) {
    const MoveListener entry = _moveWalkKept ? (*AsideIfAny()->_moveWalk)[i] : _targetPosChanges[i];
    if (entry.life.Get()) entry.listener->TargetPosChange(pos);
  }
}

void Soldier::KeepMoveWalk() {
  if (!_walkingMoves || _moveWalkKept) return;
  MakeAside()._moveWalk = std::make_unique<std::vector<MoveListener>>(_targetPosChanges.Copy());
  _moveWalkKept = true;
}

void Soldier::UpdateTrack(float deltaTime) {
  if (!roleController.Raw() || !_walk->TrackDue(deltaTime)) return;
  SpawnTrack();
}

void Soldier::SpawnTrack() {
  velk::Vector3 at = transAgent.GetPosition();
  at.y += kTrackRaise;
  const velk::Vector3 back = -GetDir();
  const velk::Quaternion facing = back.SqrMagnitude() > 0.0f ? velk::Quaternion::LookRotation(back)
                                                             : velk::Quaternion::Identity();
  TrackManager::Instance()->SpwanTrack(_walk->trackType, at, facing);
}

void Soldier::RecomputeAnimPlaySpeed() {
  const bool moving = rStage == ArmRState::WALK || rStage == ArmRState::FightMove;
  _walk->animPlaySpeed = moving ? moveSpeed : 1.0f;
}

void Soldier::SetLocalScale(velk::Vector3 scale) {
  transAgent.SetLocalScale(scale);
  if (BakeRoleController* controller = roleController.Get()) {
    if (velk::Transform* drawn = target.Get()) drawn->SetLocalScale(scale);
    controller->SetSoldierScale(scale.x);
    RecomputeAnimPlaySpeed();
  }
}

void Soldier::SetNormalScaleNoInit(velk::Vector3 scale) { SetLocalScale(scale * initScale); }

void Soldier::SetMoveSpeed(float speed) {
  moveSpeed = speed / kSpeedToAnim;
  if (roleController) RecomputeAnimPlaySpeed();
}

void Soldier::SetSoldierStage(GameDefine::ArmRState state) {
  rStage = state;
  RecomputeAnimPlaySpeed();
}

void Soldier::SetToAttack(int64_t uid, int32_t group) {
  UnResignAction();
  targetUid = uid;
  targetGroup = group;
  isHaveEnmyObj = false;
  isHaveEnmyPos = false;
  FightManager* fights = FightManager::Instance();
  fightTargetIsArm = fights->GetEnemyIsArm(parentUid, targetUid);
  enmyPos = fights->GetUidPos(targetUid, fightTargetIsArm);
  isInFrighting = true;
  SetEnumPos();
  _targetsSoldiers =
      SkillConfigManager::Instance()->GetTargetType(GetID()) == AttackTarget::Soldier;
}

void Soldier::ChangeAttackTarget(int64_t uid, int32_t gropId) {
  targetUid = uid;
  targetGroup = gropId;
  UnResignAction();
  FightManager* fights = FightManager::Instance();
  fightTargetIsArm = fights->GetEnemyIsArm(parentUid, targetUid);
  ChangeEnemy();
  const velk::Vector3 pos = fights->GetUidPos(targetUid, fightTargetIsArm);
  if (pos.SqrMagnitude() >= kOriginSqrDistance) enmyPos = pos;
  SetEnumPos();
}

void Soldier::SetToEndAttack() {
  isInFrighting = false;
  UnResignAction();
  fightTargetIsArm = false;
  turnToAttack = false;
  isPlayFollow = false;
}

void Soldier::UnResignAction() {
  if (Actor* enemy = enmyObj.Get()) {
    if (auto* soldier = dynamic_cast<Soldier*>(enemy)) {
      soldier->UnResignDisAbleAndChangeAction(this, this);
    } else if (auto* castle = dynamic_cast<RCastle*>(enemy)) {
      castle->UnResignDiableTarget(this);
    }
  }
  enmyObj.Reset();
  isHaveEnmyObj = false;
}

void Soldier::ChangeEnemy() {
  ChangeEnemyLose();
  PlayAnim(AnimType::Attack);
}

void Soldier::ChangeEnemyLose() {
  enmyObj.Reset();
  isHaveEnmyObj = false;
  isHaveEnmyPos = false;
  if (BakeRoleController* controller = roleController.Get()) controller->SetRoleAnimEndLock();
  if (rStage == ArmRState::IN_FIGHT) {
    PlayAnim(AnimType::Idle);
    turnToAttack = true;
  }
}

void Soldier::TargetDisAble() { ChangeEnemyLose(); }

void Soldier::TargetPosChange(velk::Vector3 pos) {
  enmyPos = pos;
  SetEnumPos();
}

void Soldier::SetEnumPos() {
  isHaveEnmyPos = true;
  BakeRoleController* controller = roleController.Get();
  if (!controller) return;
  const int32_t enemyKind = fightTargetIsArm ? soldierType : -1;
  controller->SetEnmyPos(targetUid, fightTargetIsArm, enmyPos, enemyKind, boxSize);
}

void Soldier::FindEnmySolider() {
  if (enmyObj) return;
  if (fightTargetIsArm) {
    boxSize = 0.0f;
    RArm* arm = ArmManager::Instance()->GetRArmy(targetUid);
    if (!arm) {
      enmyPos = velk::Vector3::Zero();
      return;
    }
    if (_targetsSoldiers) {
      if (Soldier* enemy = arm->IsCanMakeEnmy(targetGroup)) {
        enmyObj = enemy;
        enmyIsSoldier = true;
        isHaveEnmyObj = true;
        enmyPos = enemy->GetPosition();
        enemy->ResignDisAbleAndChangeAction(this, this);
        soldierType = enemy->Type;
        SetEnumPos();
        return;
      }
    }
    soldierType = -1;
    enmyPos = arm->GetPosition();
  } else {
    CastleManager* castles = CastleManager::TryInstance();
    RCastle* castle = castles ? castles->GetRCastle(targetUid) : nullptr;
    if (!castle) return;
    enmyObj = castle;
    enmyIsSoldier = false;
    isHaveEnmyObj = true;
    enmyPos = castle->transAgent().GetPosition();
    boxSize = FightManager::Instance()->GetCityAttackDis(targetUid);
    castle->ResignDiableTarget(this);
  }
  SetEnumPos();
}

bool Soldier::SetFrightDir() {
  if (!isInFrighting || !isHaveEnmyPos) return false;
  const velk::Vector3 at = transAgent.GetPosition();
  const velk::Vector3 toTarget{enmyPos.x - at.x, 0.0f, enmyPos.z - at.z};
  const velk::Vector3 forward = transAgent.GetForward();
  if (forward.Magnitude() * toTarget.Magnitude() < kMinLengthProduct) return true;
  if (velk::Vector3::Angle(forward, toTarget) <= kFacedAngle) return true;
  UpdateDir(velk::Vector3::Slerp(forward, toTarget, kTurnStep));
  return false;
}

bool Soldier::IsPlayUP() const {
  // A two-part figure asks every tick while it aims: what is tracked is known without a cast.
  if (!fightTargetIsArm || !enmyIsSoldier) return false;
  const auto* enemy = static_cast<const Soldier*>(enmyObj.Get());
  return enemy && enemy->Type == static_cast<int32_t>(SoldierType::Aircraft);
}

bool Soldier::IsHaveAnim(AnimType anim) const {
  const BakeRoleController* controller = roleController.Get();
  return controller && controller->GetPlayTime(anim) > kPlayableClip;
}

void Soldier::ResignDisAbleAndChangeAction(ITargetDisAble* a, ITargetPosChange* b) {
  if (a) {
    _targetDisAble.push_back({a, velk::Weak<velk::Object>(dynamic_cast<velk::Object*>(a))},
                             kFirstDisableRoom);
  }
  if (b) {
    KeepMoveWalk();
    _moveTold = false;
    _targetPosChanges.push_back({b, velk::Weak<velk::Object>(dynamic_cast<velk::Object*>(b))});
    if (!dynamic_cast<const Soldier*>(b)) ++_otherMoveListeners;
    _walk->moveListeners = true;
  }
}

void Soldier::UnResignDisAbleAndChangeAction(ITargetDisAble* a, ITargetPosChange* b) {
  _targetDisAble.erase_first([a](const DisableListener& e) { return e.listener == a; });
  if (!b) return;
  // A walk under way keeps the list as it began.
  KeepMoveWalk();
  if (_targetPosChanges.EraseFirst(b)) {
    if (!dynamic_cast<const Soldier*>(b)) --_otherMoveListeners;
    _walk->moveListeners = !_targetPosChanges.empty();
  }
}

void Soldier::TellDisableListeners() {
  const PackedList<DisableListener> told = std::move(_targetDisAble);
  TellEach(told, [](ITargetDisAble& l) { l.TargetDisAble(); });
}

void Soldier::PlayMoveAttack() { PlayAnim(AnimType::Run); }

void Soldier::PlayDeath(Callback back) {
  _lastPlayType = AnimType::Death;
  if (BakeRoleController* controller = roleController.Get()) {
    Velk::Anim::AnimQueueManager::Instance()->AddPlayDeath(QueueUid(controller), controller,
                                                           std::move(back));
  } else if (back) {
    back();
  }
  TellDisableListeners();
}

void Soldier::FadeIn(float start, float end, float time, Callback back) {
  BakeRoleController* controller = roleController.Get();
  if (!controller) {
    if (back) back();
    return;
  }
  velk::Weak<Soldier> self(this);
  Callback unload = Callback::Closure(this, [self] {
    if (Soldier* soldier = self.Get()) soldier->Disable();
  });
  Velk::Anim::AnimQueueManager::Instance()->AddPlayFadeIn(QueueUid(controller), GetID(),
                                                          target.Get(), controller, start, end,
                                                          time, std::move(back), std::move(unload));
}

void Soldier::HandBodyToFadeOut(float time, bool death) {
  if (BakeRoleController* controller = roleController.Get()) {
    controller->TryClearEffect();
    Velk::Anim::AnimQueueManager* queue = Velk::Anim::AnimQueueManager::Instance();
    if (death) {
      queue->PlayDeathFadeOut(QueueUid(controller), GetID(), controller, target.Get(), controller,
                              1.0f, 0.0f, time);
    } else {
      queue->PlayDeleteFadeOut(QueueUid(controller), GetID(), controller, target.Get(), controller,
                               1.0f, 0.0f, time);
    }
    ClearRef();
  }
  DeleteSoldier();
}

void Soldier::PlayDeathFadeOut(float time) { HandBodyToFadeOut(time, true); }

void Soldier::DeleteSoldierFadeOut(float time) { HandBodyToFadeOut(time, false); }
