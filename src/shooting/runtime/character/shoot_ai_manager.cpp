/*
 * Sends each AI character to its behaviour and keeps the hero's battle mode. `ExcuteAI` finds the
 * function by the character's AI type, while `DoUpdate` runs the clocks that end a temporary
 * manual spell and page through dialogues. Mode changes pass through `SetGameAutoBattleType`,
 * which also switches the hero's AI and raises the map event, so the three stay in step.
 */
#include "shooting/runtime/character/shoot_ai_manager.h"

#include <map>

#include "shooting/events/map_event_funs.h"
#include "shooting/events/shoot_script_functions.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/shoot_ai_behaviours.h"
#include "shooting/runtime/level/map_event_show.h"
#include "shooting/runtime/level/shoot_game_manager.h"

namespace Velk::ShootingGame {

namespace {

const std::map<int32_t, ShootAIManager::AIFun>& AIFuns() {
  static const std::map<int32_t, ShootAIManager::AIFun> table = {
      {int32_t(EAIType::MainPLayerAutoBattle), &ShootAIMainPLayerAutoBattle::DoUpdate},
      {int32_t(EAIType::TeammateCommon), &ShootAITeammateCommon::DoUpdate},
      {int32_t(EAIType::TowerCommon), &ShootAITowerCommon::DoUpdate},
      {int32_t(EAIType::MonsterCommon), &ShootAIMonsterCommon::DoUpdate},
      {int32_t(EAIType::TeammateUAV1), &ShootAITeammateUAV1::DoUpdate},
      {int32_t(EAIType::TeammateUAV2), &ShootAITeammateUAV2::DoUpdate},
      {int32_t(EAIType::MonsterOnlySkill), &ShootAIMonsterOnlySkill::DoUpdate},
  };
  return table;
}

ChaState* Hero() {
  ShootGameManager* level = ShootGameManager::TryInstance();
  return level ? level->GetMainPlayer() : nullptr;
}

}  // namespace

ShootAIManager::AIFun ShootAIManager::FindAIFun(int32_t aiType) {
  const auto& table = AIFuns();
  const auto found = table.find(aiType);
  return found == table.end() ? nullptr : found->second;
}

void ShootAIManager::ExcuteAI(ChaState* chaState, float deltaTime) {
  if (!chaState || !chaState->AIEnabled || !chaState->IsSetViewed) return;
  if (AIFun behaviour = FindAIFun(chaState->GetAIType())) behaviour(chaState, deltaTime);
}

bool ShootAIManager::CheckHasSomeAIState(const ChaState& chaState, int32_t bits) {
  // Comparing with `bits` demands all of them: state 8 tested against 24 gives 8, hence false.
  return (chaState.aiState & bits) == bits;
}

void ShootAIManager::DoUpdate(float deltaTime) {
  // True only in the frame in which the clock crosses zero, for example 0.01 left and a frame of
  // 0.02. Afterwards the clock is negative, so the switch happens once per spell.
  if (_temporaryManualDuration > 0.0f && _temporaryManualDuration - deltaTime <= 0.0f) {
    SetGameAutoBattleType(GameAutoBattleType::Automatic);
  }
  _temporaryManualDuration -= deltaTime;
  if (_gameAutoType != GameAutoBattleType::Automatic) return;
  if (!ShootScriptFunctions::Test(luaFunNameCheckIsShowDialog, {})) return;
  dialogTime += deltaTime;
  if (dialogTime < kDialogPageTime) return;
  dialogTime = 0.0f;
  ShootScriptFunctions::Call(luaFunNameGotoNextDialog, {});
}

void ShootAIManager::SetGameAutoBattleType(GameAutoBattleType value) {
  _gameAutoType = value;
  // Each call refills the clock, so automatic battle resumes only 0.5 s after the last manual
  // input.
  if (value == GameAutoBattleType::TemporaryManual) _temporaryManualDuration = kTemporaryManualTime;
  if (ChaState* hero = Hero()) hero->SetAIEnable(value == GameAutoBattleType::Automatic);
  MapEventFuns::ShootUpdateAutoBattle();
}

void ShootAIManager::ChangeAutoBattle() {
  // Temporary manual counts as not manual, so the toggle turns it into lasting manual.
  ChangeAutoBattle(_gameAutoType == GameAutoBattleType::Manual);
}

void ShootAIManager::ChangeAutoBattle(bool autoBattle) {
  if (autoBattle) {
    SetGameAutoBattleType(GameAutoBattleType::Automatic);
    return;
  }
  SetGameAutoBattleType(GameAutoBattleType::Manual);
  // Without this, a clock still running from a temporary spell would switch the mode back to
  // automatic.
  _temporaryManualDuration = 0.0f;
  if (ChaState* hero = Hero(); hero && hero->IsAttacking()) hero->CancelAttack(false);
}

void ShootAIManager::ChangeTemporaryManual() {
  if (_gameAutoType == GameAutoBattleType::Manual) return;
  // Only the change from automatic cancels the attack; later calls in the same spell just refill
  // the clock and leave the player's own attack running.
  if (_gameAutoType == GameAutoBattleType::Automatic) {
    if (ChaState* hero = Hero()) hero->CancelAttack(false);
  }
  SetGameAutoBattleType(GameAutoBattleType::TemporaryManual);
}

}  // namespace Velk::ShootingGame
