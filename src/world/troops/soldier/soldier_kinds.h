// The six kinds of soldier. They differ in how a figure fights: whether and how it turns to its
// target, which clip its attack plays, whether its upper part turns on its own, and how a flier
// starts and stops. The soldier manager picks the kind from the soldier type of the troop data.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "world/troops/soldier/soldier.h"

/// A whole figure that turns to face its target and plays attack clips.
class VELK_REFLECT BodySoldier : public Soldier {
 public:
  void PlayAnim(AnimType type) override;
  void FightLogicTick() override;
  void UpdateMoveDir(velk::Vector3 dir) override;
  bool IsFightTurn() const;

  VELK_NATIVE AnimType LastPlay() const { return lastPlay; }

 protected:
  AnimType lastPlay = AnimType::Idle;
};

/// A flier with start and stop clips.
class VELK_REFLECT FlySoldier : public Soldier {
 public:
  ~FlySoldier() override;

  void PlayIdle();
  void PlayWalk();
  void PlayAnim(AnimType type) override;
  void FightLogicTick() override;
  void SetToAttack(int64_t targetUid, int32_t targetGroup) override;
  void SetToEndAttack() override;
  void UpdateMoveDir(velk::Vector3 dir) override;
  void ClearRef() override;
  void Disable() override;
  bool IsFightTurn() const;

  VELK_NATIVE AnimType LastPlay() const { return lastPlay; }

 private:
  /// Plays `next` once the clip `after` has run, if it is still the current one then.
  void PlayAfter(AnimType after, AnimType next);
  /// Follow attack when fighting on the move and the body has it, else the run.
  AnimType MoveClip() const;
  void CancelPending();

  class PendingPlay;

  AnimType lastPlay = AnimType::None;
  int32_t _pendingTimer = -1;
};

/// A lower part that keeps the troop heading and an upper part that turns to the target and
/// attacks on its own.
class VELK_REFLECT HalfBodySoldier : public Soldier {
 public:
  void Enable() override;
  void LoadEndPlayAnim() override;
  void PlayAnim(AnimType type) override;
  void Tick(float deltaTime) override;
  void FightLogicTick() override;
  bool SetFrightDir() override;
  void SetToAttack(int64_t targetUid, int32_t targetGroup) override;
  /// Moves the upper part's facing by `rat` of the way to `dir`; true when it aims at `dir`.
  bool SetChildToEndDir(velk::Vector3 dir, float rat);
  void SetToEndAttack() override;
  void ClearRef() override;
  void Disable() override;

  VELK_NATIVE velk::Vector3 ChildStartDir() const {
    return _turn ? _turn->childStartDir : velk::Vector3::Forward();
  }
  VELK_NATIVE AnimType ChildAnim() const {
    return _turn ? AnimType(_turn->childAnim) : AnimType::None;
  }
  VELK_NATIVE bool TurnToNormal() const { return _turn && _turn->turnToNormal; }

 protected:
  /// Whether the group's walk must tick the figure in every frame: while it fights or turns its
  /// upper part back.
  void RefreshOwnTick();

  /// The upper part's turn, in a record of its own: made by the first fight or turn, and kept
  /// while the figure lives, so that a turn goes on from where the last one left it. A figure
  /// that never fought carries none of it, and the common kinds' block holds the rest.
  struct Turn {
    /// The upper part's facing.
    velk::Vector3 childStartDir = velk::Vector3::Forward();
    /// The horizontal direction to the target, last worked out, which the upper part turns to.
    velk::Vector3 sldierEndDir;
    /// The upper part's attack clip, chosen while no body was bound.
    ByteEnum<AnimType> childAnim = AnimType::None;
    /// The upper part turns back to the troop heading after a fight.
    bool turnToNormal = false;
  };
  VELK_NATIVE Turn& MakeTurn();
  std::unique_ptr<Turn> _turn;
};

/// A vehicle: the same two-part behaviour as `HalfBodySoldier`.
class VELK_REFLECT EnginSoldier : public HalfBodySoldier {};

/// A figure that never turns in a fight; only the movement direction turns it.
class VELK_REFLECT FortSoldier : public Soldier {
 public:
  void FightLogicTick() override;
  void UpdateDir(velk::Vector3 dir) override {}
};

/// The common behaviour only: its attack effects aim where the attack started.
class VELK_REFLECT EffectSoldier : public Soldier {};
