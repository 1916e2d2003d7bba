// The behaviours of the characters that the player does not steer (teammates, towers, monsters,
// drones) and the hero's automatic battle. Each behaviour is a stateless function run once a frame
// for one character, right before its own update; everything a behaviour remembers lives in the
// character. A singleton component that outlives the levels, so the battle mode carries over.
#pragma once

#include <cstdint>

#include "core/framework/mono_singleton.h"
#include "engine/reflect/macros.h"

namespace Velk::ShootingGame {

class ChaState;

/// The behaviour kinds, read from a character's `AIType`.
enum class VELK_REFLECT EAIType : int32_t {
  TeammateCommon = 1,
  TowerCommon = 2,
  MonsterCommon = 3,
  MonsterOnlySkill = 4,
  TeammateUAV1 = 5,
  TeammateUAV2 = 6,
  MainPLayerAutoBattle = 999,
};

/// Bits of a teammate's `aiState`.
enum class VELK_REFLECT EAIState : int32_t {
  Attacking = 2,
  Following = 8,
  AttackFollowing = 16,
};

/// The hero's battle mode.
enum class VELK_REFLECT GameAutoBattleType : int32_t {
  Manual = 0,
  Automatic = 1,
  TemporaryManual = 2,
};

class VELK_REFLECT ShootAIManager : public MonoSingleton<ShootAIManager> {
 public:
  using AIFun = void (*)(ChaState* chaState, float deltaTime);

  static constexpr const char* luaFunNameCheckIsShowDialog = "CheckIsShowDialog";
  static constexpr const char* luaFunNameGotoNextDialog = "GotoNextDialog";
  /// Seconds of hand steering after which the automatic battle resumes.
  static constexpr float kTemporaryManualTime = 0.5f;
  /// Seconds the automatic battle waits on an open dialogue before paging on.
  static constexpr float kDialogPageTime = 2.0f;

  /// Runs the character's behaviour when it is driven and its model is attached.
  static void ExcuteAI(ChaState* chaState, float deltaTime);
  /// The behaviour of a kind; null for a kind without one.
  VELK_NATIVE static AIFun FindAIFun(int32_t aiType);
  /// True when every bit of `bits` is set in the character's `aiState`.
  static bool CheckHasSomeAIState(const ChaState& chaState, int32_t bits);

  /// The mode clock, every frame, also while the battle is paused.
  void DoUpdate(float deltaTime);

  VELK_PROPERTY GameAutoBattleType GetGameAutoBattleType() const { return _gameAutoType; }
  VELK_PROPERTY void SetGameAutoBattleType(GameAutoBattleType value);
  /// The scripts' toggle: automatic when manual, manual otherwise.
  void ChangeAutoBattle();
  void ChangeAutoBattle(bool autoBattle);
  /// The player steered or attacked by hand.
  void ChangeTemporaryManual();

  VELK_NATIVE float TemporaryManualDuration() const { return _temporaryManualDuration; }
  VELK_NATIVE float DialogTime() const { return dialogTime; }

 private:
  GameAutoBattleType _gameAutoType = GameAutoBattleType::Manual;
  float _temporaryManualDuration = 0.0f;
  float dialogTime = 0.0f;
};

}  // namespace Velk::ShootingGame
