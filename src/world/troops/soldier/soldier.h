// One figure of a marching troop: a pooled role actor that borrows a body (an instantiated baked
// model) from the soldier manager while it is shown, plays its animations through the body's
// controller, leaves footprints while walking, and in a fight picks a target, follows it through
// callbacks, turns to it and attacks. Attackers and attack effects register with a soldier to hear
// when it moves or goes away. The kinds of soldier refine the fight tick and the animation
// choices. Owned by the soldier manager's actor pool; render groups keep weak references.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/defines/game_define.h"
#include "engine/base/delegate.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/soldier_type.h"
#include "world/actors/base/target_disable.h"
#include "world/troops/bake/anim_interfaces.h"
#include "world/troops/soldier/byte_enum.h"
#include "world/troops/soldier/packed_list.h"
#include "world/troops/soldier/role_actor.h"
#include "world/troops/soldier/soldier_walk.h"
#include "world/troops/soldier/walk_order_heap.h"

class Actor;
class MoveTells;
class ParentSpace;
class SoldierCounter;
class SoldierLoader;

namespace velk {
class Transform;
}  // namespace velk

/// A soldier's move listeners, in the order they came, each guarded by the life of the object
/// behind it. The first lies in the soldier itself, so that telling a single listener reads no
/// list; the others lie in one block, made when a second listener comes and let go when the last
/// of them goes.
class SoldierMoveListeners {
 public:
  struct Entry {
    ITargetPosChange* listener = nullptr;
    velk::Weak<velk::Object> life;
  };

  bool empty() const { return !_first.listener; }
  size_t size() const { return empty() ? 0 : 1 + _more.size(); }
  const Entry& operator[](size_t i) const { return i == 0 ? _first : _more[i - 1]; }
  /// Calls `each` with every entry, in order; nothing may change the list meanwhile.
  template <class F>
  void ForEach(F&& each) const {
    if (empty()) return;
    each(_first);
    if (_more.empty()) return;
    for (const Entry& entry : _more)
      each(entry);
  }
  /// `entry` must name a listener.
  void push_back(const Entry& entry);
  /// Removes the first entry of `listener`; false when there is none.
  bool EraseFirst(const ITargetPosChange* listener);
  void clear();
  std::vector<Entry> Copy() const;

 private:
  Entry _first;
  PackedList<Entry> _more;
};

class VELK_REFLECT Soldier : public RoleActor,
                             public IModelRecovery,
                             public ITargetDisAble,
                             public ITargetPosChange {
 public:
  Soldier();
  ~Soldier() override;

  /// Soldiers come from the walk-order heap, so that the soldiers of a group, made one after
  /// another, lie in the order that the group's walk visits them.
  VELK_FROM_WALK_ORDER_HEAP;

  bool IsResReady() const override;
  /// The held controller's object; a body without a controller keeps its own.
  VELK_NATIVE velk::Transform* RoleTransform() const override;
  bool CheckReady() const { return IsResReady(); }
  /// In use in its pool, not destroyed and holding no body.
  bool NeedLoadRes() const;
  void LoadRes(bool force) override;
  /// Takes a body; false (and the body given back) when one is held already.
  bool BindModel(velk::Transform* model, bool ok, SoldierCounter* counter, bool immediate);
  void UnBindModel(bool all);
  VELK_NATIVE BakeRoleController* SetBody(velk::Transform* role, bool resetparent,
                                          bool resetRenderQueue) override;
  /// Told once, when the next body is bound; at once when a drawn object exists already.
  void __SetResLoadedHandler(Callback callBack);

  virtual void SetToAttack(int64_t targetUid, int32_t targetGroup);
  void ChangeAttackTarget(int64_t uid, int32_t gropId);
  virtual void SetToEndAttack();
  void SetFollow(bool isFollow) { isPlayFollow = isFollow; }
  void FindEnmySolider();
  void ChangeEnemy();
  void ChangeEnemyLose();
  virtual bool SetFrightDir();
  bool IsPlayUP() const;
  bool IsHaveAnim(AnimType anim) const;
  virtual void FightLogicTick() {}
  virtual void PlayMoveAttack();

  /// Listeners are kept while the objects behind them live; either may be null.
  void ResignDisAbleAndChangeAction(ITargetDisAble* targetDisAble,
                                    ITargetPosChange* targetPosChange);
  void UnResignDisAbleAndChangeAction(ITargetDisAble* targetDisAble,
                                      ITargetPosChange* targetPosChange);
  void TargetDisAble() override;
  /// Final: the walk's held tells answer as this does (`GiveHeld`).
  void TargetPosChange(velk::Vector3 pos) final;
  void AutoRecovery() override;
  int32_t GetModelUID() override { return modelUID; }

  void SetPosition(velk::Vector3 pos, bool isLocal) override;
  /// Gives the layer to the drawn object and to everything under it.
  void SetLayer(int layer) override;
  void SetLocalScale(velk::Vector3 scale) override;
  void SetTargetName(const std::string& name) override {}
  void PlayDeath(Callback back) override;
  void ToSetToTransparent(float start, float end, float time, Callback back) override {}
  void FadeIn(float start, float end, float time, Callback back);
  void PlayDeathFadeOut(float time);
  void DeleteSoldierFadeOut(float time);
  void UpdateTrack(float deltaTime);
  void SetSoldierStage(GameDefine::ArmRState state);
  void SetMoveSpeed(float speed);
  void SetNormalScaleNoInit(velk::Vector3 scale);

  void Enable() override;
  void Disable() override;
  void Destroy() override;
  void Tick(float deltaTime) override;
  void Update() override;
  void __OnAfterInstance() override;
  void ClearRef() override;
  void LoadEndPlayAnim() override;

  VELK_NATIVE bool IsInFrighting() const { return isInFrighting; }
  VELK_NATIVE bool TurnToAttack() const { return turnToAttack; }
  VELK_NATIVE velk::Vector3 EnmyPos() const { return enmyPos; }
  VELK_NATIVE bool HaveEnmyPos() const { return isHaveEnmyPos; }
  VELK_NATIVE Actor* EnmyObj() const;
  VELK_NATIVE float AnimPlaySpeed() const { return _walk->animPlaySpeed; }
  VELK_NATIVE GameDefine::ArmRState Stage() const { return rStage; }
  VELK_NATIVE size_t DisableListenerCount() const { return _targetDisAble.size(); }
  /// The walked state as it lies now: the group's slot, or the soldier's own.
  VELK_NATIVE const SoldierWalkState& Walked() const { return *_walk; }
  /// The pending load request, if any.
  VELK_PROPERTY VELK_NAME("loader") SoldierLoader* Loader() const;
  VELK_PROPERTY VELK_NAME("loader") void Loader(SoldierLoader* value);
  /// The detail level handed to the soldier manager's detail-level hook; 0 unless set.
  VELK_PROPERTY VELK_NAME("LOD") int32_t LOD() const;
  VELK_PROPERTY VELK_NAME("LOD") void LOD(int32_t value);

  VELK_PROPERTY VELK_NAME("CurTrackType") TrackType CurTrackType() const {
    return _walk->trackType;
  }
  VELK_PROPERTY VELK_NAME("CurTrackType") void CurTrackType(TrackType value) {
    _walk->trackType = value;
  }
  VELK_PROPERTY VELK_NAME("TrackSpwanDelay") float TrackSpwanDelay() const {
    return _walk->trackDelay;
  }
  VELK_PROPERTY VELK_NAME("TrackSpwanDelay") void TrackSpwanDelay(float value) {
    _walk->trackDelay = value;
  }
  void PlayAction(GameAction::ActionBase* action, float delayStart) override;

  /// Moves the soldier's walked state into `into`, which its group keeps from now on.
  VELK_NATIVE void JoinWalk(SoldierWalkState* into);
  /// Follows its walked state, which the group moved to `to`.
  VELK_NATIVE void MoveWalk(SoldierWalkState* to);
  /// Takes its walked state back from its group; nothing when it is in none.
  VELK_NATIVE void LeaveWalk();
  /// Spawns a footprint where the soldier stands, looking back along its heading.
  VELK_NATIVE void SpawnTrack();
  /// `SetPosition(pos, false)` for a walk that moves many soldiers in a row: `space` keeps what
  /// the move looks up of the parent that their drawn objects share, and `walked` is the
  /// soldier's walked state where the walk reads it (`Walked()`). With `tells`, the tells to
  /// listeners that are soldiers wait there, in order, until the walk gives them.
  VELK_NATIVE void WalkTo(const velk::Vector3& pos, ParentSpace& space,
                          const SoldierWalkState& walked, MoveTells* tells = nullptr);

  inline static int32_t baseBodyUID = 0;

 protected:
  using MoveListener = SoldierMoveListeners::Entry;
  struct DisableListener {
    ITargetDisAble* listener = nullptr;
    velk::Weak<velk::Object> life;
  };
  /// Whether a live controller is held: a destroyed controller took its state back.
  bool HoldsLiveController() const { return roleController.Raw() && _walk->tick.bound; }
  /// The held controller's latest play; `None` without one.
  AnimType CurrentPlay() const {
    return HoldsLiveController() ? AnimType(_walk->tick.currPlayType) : AnimType::None;
  }
  /// Reads its place from where the walked state now lies, and lends the held controller the
  /// tick state there.
  void FollowWalked();
  BakeRoleTickState* LentTick() override { return &_walk->tick; }
  /// Tells the move listeners of a move to `pos`, given as local or world.
  void TellMoved(velk::Vector3 pos, bool isLocal);
  /// `TellMoved(pos, false)` with the tells left in `tells`; every listener is a soldier.
  void HoldTellsMoved(const velk::Vector3& pos, MoveTells& tells);
  /// Tells every move listener, as its walk began, each while it lives.
  void TellListeners(const velk::Vector3& pos);
  friend class MoveTells;
  /// Gives the tells of the moves held in `tells`, as `TargetPosChange` to every listener.
  static void GiveHeld(MoveTells& tells);
  /// Drops the tracked enemy after telling it to forget this soldier.
  void UnResignAction();
  /// Hands the aim point to the body's controller.
  void SetEnumPos();
  void RecomputeAnimPlaySpeed();
  void TellDisableListeners();
  /// Before the move listeners change during their walk: keeps the list that the walk began with.
  void KeepMoveWalk();
  /// Gives the body to the animation queue's fade-out (the death or the delete kind).
  void HandBodyToFadeOut(float time, bool death);

  FigurePlace& Place() const override { return _walk->place; }
  OwnLoad& Load() override;
  OwnLoad* LoadIfAny() const override;
  /// A soldier keeps no list of its body's transforms: a crowd would keep one for every soldier,
  /// and `SetLayer` walks the body instead.
  void ListBody(velk::Transform* drawn) override {}

  // The fields lie by who reads them, and most flags are bits, so that the common kinds fit six
  // lines. A tell to an attacker reads its aim and the controller it hands it to, one line; a
  // soldier that tells reads what it told last and its listeners, the next line.

  /// The walked state: the group's slot while the soldier is in a group, else the soldier's own,
  /// which lies in the aside record meanwhile. Beside the controller, which the tick reads too.
  SoldierWalkState* _walk = nullptr;
  PackedList<DisableListener> _targetDisAble;

  int64_t targetUid = -1;
  velk::Vector3 enmyPos;
  int32_t soldierType = -1;
  float boxSize = 0.0f;
  // Whole bytes for what every tell writes and reads; bits for the rest.
  bool isHaveEnmyPos = false;
  bool fightTargetIsArm = false;
  bool turnToAttack : 1 = false;
  bool isInFrighting : 1 = false;
  bool isPlayFollow : 1 = false;
  bool isHaveEnmyObj : 1 = false;
  /// What `enmyObj` was when it was tracked: an enemy soldier, or a castle.
  bool enmyIsSoldier : 1 = false;
  /// The role aims at single enemy soldiers (`AttackTarget::Soldier`), not at the troop's place:
  /// the one value of `targetType` that the fight asks for.
  bool _targetsSoldiers : 1 = true;
  /// Read by the kinds' turns, which the walk calls.
  ByteEnum<GameDefine::ArmRState> rStage = GameDefine::ArmRState::NONE;
  /// The held controller (`roleController`) again, in the aim's line: the role actor's fields
  /// end a line before it.
  BakeRoleController* _aimController = nullptr;
  velk::Weak<Actor> enmyObj;
  int32_t targetGroup = 0;
  float moveSpeed = 1.0f;

 public:
  int32_t Type = 0;
  float initScale = 1.0f;

 protected:
  velk::Vector3 _toldPos;
  /// Every move listener has heard of `_toldPos` (given as local or world), and none came since.
  bool _moveTold : 1 = false;
  bool _toldLocal : 1 = false;
  /// A walk over the move listeners is under way; it kept the list as it began in the aside
  /// record.
  bool _walkingMoves : 1 = false;
  bool _moveWalkKept : 1 = false;

 public:
  bool isMyself = false;

 protected:
  /// How many move listeners are not soldiers: while there is one, no tell is held back.
  uint16_t _otherMoveListeners = 0;
  SoldierMoveListeners _targetPosChanges;
  int32_t modelUID = 0;

 public:
  int32_t BodyUID = 0;
  int32_t lod = 0;
  int32_t loaderID = 0;
  VELK_PROPERTY VELK_NAME("modelUID") int32_t GetmodelUID() const { return modelUID; }

 private:
  /// Its own walked state out of a group, the loaded notice (`__OnResLoadedHandler`), the
  /// pending load request (`loader`), the move listeners kept by a walk that saw them change and
  /// the detail level (`LOD`): none of them is in use while the soldier is shown in a group and
  /// its listeners stay, so they live in the actor's record, made on first use and let go when
  /// nothing in it is in use.
  struct Aside;
  VELK_NATIVE std::unique_ptr<Record> NewRecord() const override;
  void OnControllerHeld() override;
  VELK_NATIVE void KeepRole(velk::Transform* role, BakeRoleController* controller) override;
  /// The aside record, made when first needed.
  VELK_NATIVE Aside& MakeAside();
  VELK_NATIVE Aside* AsideIfAny() const;
  /// Lets the aside record go once nothing in it is in use.
  void DropIdleAside();
  /// Takes the loaded notice out, leaving none.
  Callback TakeResLoadedHandler();
  bool HoldsOwnWalk() const;

  static int32_t NewUID() { return baseBodyUID++; }
};

/// A soldier lent to a group, with its walked state, in the group's walk order: null once it went
/// back to its pool. The slot holds the soldier rather than observing it: a group walks its slots
/// every frame and visits a soldier only when it has work, and the state tells whether the
/// soldier is still lent; a destroyed one reads as null. Moved, never copied: the soldier follows
/// its state (`Soldier::MoveWalk`).
struct SoldierSlot {
  velk::Ref<Soldier> soldier;
  SoldierWalkState walked;

  SoldierSlot() = default;
  explicit SoldierSlot(Soldier* lent) : soldier(lent) {}
  SoldierSlot(SoldierSlot&&) noexcept = default;
  SoldierSlot& operator=(SoldierSlot&&) noexcept = default;
  SoldierSlot(const SoldierSlot&) = delete;
  SoldierSlot& operator=(const SoldierSlot&) = delete;

  Soldier* Get() const { return walked.inGroup ? soldier.Get() : nullptr; }
};

/// A group's slots. The lists of groups made one after another lie side by side, so that the
/// arms' walks go through them as through one list.
using SoldierSlots = std::vector<SoldierSlot, WalkOrderAllocator<SoldierSlot>>;

/// The move tells of a group's walk, held while it moves a run of soldiers and given together, in
/// the order they were made: the listeners lie all over memory, and tells given together wait on
/// it side by side instead of one after another. Only tells to soldiers are held, whose answer
/// writes their own aim and nothing that the moves in between read; the walk gives what it holds
/// before anything else it calls on a soldier. What is held is the moved soldier and its place:
/// its listeners cannot change before the walk gives its tells. Kept by the walk from one frame
/// to the next.
class MoveTells {
 public:
  bool Empty() const { return _held.empty(); }
  /// Tells every listener of every move held, in the order of the moves, and holds nothing more.
  void Give();

 private:
  friend class Soldier;
  struct Move {
    Soldier* moved = nullptr;
    velk::Vector3 pos;
  };
  /// A listener that hears of a move, with the controller that its answer reaches.
  struct Heard {
    Soldier* listener = nullptr;
    BakeRoleController* controller = nullptr;
    velk::Vector3 pos;
  };
  std::vector<Move> _held;
  std::vector<Heard> _heard;
};
