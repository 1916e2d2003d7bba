// One block of soldiers inside a render arm: the soldiers of one formation id standing on one
// anchor of the arm's stand group, or the arm's weapon, which trails behind it. The group makes its
// soldiers from the formation at the arm's detail level, moves and turns them with the arm, passes
// animation and fight commands to them and ticks them. Groups are pooled by the arm manager; the
// soldiers are lent by the soldier manager's pools.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/pool/pool_base.h"
#include "engine/math/bounds.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/anim_type.h"
#include "world/troops/arm/arm_config.h"
#include "world/troops/arm/arm_type.h"
#include "world/troops/soldier/soldier.h"
#include "world/troops/soldier/walk_order_heap.h"

class IMessage;
class RArm;

class VELK_REFLECT RArmGroup : public IPoolElement {
 public:
  RArmGroup();
  ~RArmGroup() override;

  /// Groups come from the walk-order heap, so that the groups made one after another lie in the
  /// order that the arms' walks visit them.
  VELK_FROM_WALK_ORDER_HEAP;

  void Init(RArm* rarm, FormationNewData* formatData, int32_t grtoupId);
  void SetInitPos(velk::Vector3 pos, velk::Vector2 offect);
  void InitFollowPos(velk::Vector3 pos);
  void SetDir(velk::Vector3 dir) { moveDir = dir; }
  void SetMoveParentPos(velk::Vector3 pos);
  void SetFollowPos(velk::Vector3 pos, bool force);
  velk::Vector3 GetCurrPos() const { return currPos; }
  /// Where the group should stand, seen from where it stands.
  velk::Vector3 GetMidDir() const;

  void ChangeSoldierShow(bool ischange) { isDynamicGroup = ischange; }
  void SpwanSoldiers(int64_t armid, Format foramt, int32_t layer, bool isMySelf,
                     VELK_REF float& height);
  /// Widens `bounds` with the stand of every soldier of the formation at that level.
  void CalculateBound(Format foramt, VELK_REF velk::Bounds& bounds) const;
  float GetFormatRadius() const;

  void PlayAnimByStage();
  void PlayArmyAnimation(AnimType aType);
  void PlayAllSoldierDeath();
  void SetArmPlayTimesIdle();
  void SetArmyAnimSpeed();

  void SetFightEnemyUid(int64_t uid, bool changeSoldier);
  int64_t GetTargetEnemyUid() const { return fightTargetUId; }
  void SetToAttack(bool isAttack);
  void SetToFollow(bool isFollow);
  void SetFightTick() { needTickFight = true; }

  void Tick(float deltaTime);
  void TickSoldier(float deltaTime);
  void Update() {}
  void OnChangeSoldierLod(int32_t lod, int32_t roleID) {}

  /// The soldiers still in the group, in the order they were made; one that went back to its pool
  /// has left it.
  std::vector<Soldier*> GetSoldier() const;
  /// The group's slots in walk order, each with its soldier's walked state, including those whose
  /// soldier has left since the last walk.
  VELK_NATIVE std::span<const SoldierSlot> GetSoldierSlots() const { return _soldier; }
  bool CheckHaveSoldierType(int32_t type) const;

  void DeleteSoldierTime(float time);
  /// Deletes the soldiers (fading over `time` when above 0) and goes back to the group pool.
  void Disable(float time);
  void Destroy() override;

  void OnGameQualityChange(IMessage* msg);

  VELK_NATIVE RArm* GetArm() const;
  VELK_NATIVE FormationNewData* GetFormatData() const { return formatData.Get(); }
  VELK_NATIVE int32_t GetGroupId() const { return groupId; }
  VELK_NATIVE bool IsDynamicGroup() const { return isDynamicGroup; }
  VELK_NATIVE bool NeedTickFight() const { return needTickFight; }

 private:
  /// Held, not observed, while the group is lent to it: every tick of the group reads it, and a
  /// weak handle's lookup cost a miss each. A destroyed arm reads as null; `Disable` and
  /// `Destroy` let go of it, so the group in its pool keeps no arm alive.
  velk::Ref<RArm> rarm;

 public:
  velk::Vector3 currPos;
  velk::Vector3 moveDir;
  velk::Vector3 offectPos;
  bool isUpdatePos = false;
  bool isFollow = false;

 private:
  bool needTickFight = false;

 public:
  /// Distance along the arm's direction at which a following group stands; negative is behind.
  int32_t delay = -3;

 private:
  // Lent by the soldier manager, which owns them; their walked states lie in the slots.
  SoldierSlots _soldier;
  velk::Ref<FormationNewData> formatData;
  int32_t groupId = 0;
  bool isDynamicGroup = false;
  /// Where the group stands among the groups that hear quality changes, plus one; 0 when it does
  /// not listen.
  uint32_t _qualityPlace = 0;
  int64_t fightTargetUId = -1;

  /// Calls `each` for every soldier of the group, dropping those that left it.
  template <class F>
  void ForEachSoldier(F&& each);
  /// Calls `visit` with the index of every slot whose soldier is still in the group, in order;
  /// drops the slots of those that left.
  template <class F>
  void WalkSlots(F&& visit);
  struct WalkFrame;
  /// One soldier's steps of the walk, for the slot at `index`.
  VELK_NATIVE void TickSlot(size_t index, const WalkFrame& frame);
  /// Appends a soldier lent to the group, whose walked state moves into its slot.
  VELK_NATIVE void AddSoldier(Soldier* soldier);
  /// Makes room for `capacity` slots; the soldiers follow their states to the new storage.
  VELK_NATIVE void ReserveSoldiers(size_t capacity);
  /// Drops the slots whose soldier left, keeping the order of the others.
  VELK_NATIVE void DropLeftSoldiers();
  /// Takes every slot out of the group, for a walk that removes the soldiers.
  VELK_NATIVE SoldierSlots TakeSoldiers();
  /// Gives the soldiers still lent in `slots` their walked states back, before the slots go.
  VELK_NATIVE static void ReleaseSlots(SoldierSlots& slots);
  /// Joins the groups that hear quality changes, once; `Destroy` leaves them.
  void ListenToQuality();
  void StopListeningToQuality();
  /// The bus's one listener for all groups: tells each listening group, in the order they
  /// joined. A listener of each group's own cost it three blocks.
  static void TellQualityChange(IMessage* msg);
};
