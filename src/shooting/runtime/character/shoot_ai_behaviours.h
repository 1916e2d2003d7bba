// The behaviours of the AI kinds: stateless, one operation each, run once a frame for one
// character by `ShootAIManager::ExcuteAI`.
#pragma once

namespace Velk::ShootingGame {

class ChaState;

struct ShootAIMainPLayerAutoBattle {
  static void DoUpdate(ChaState* chaState, float deltaTime);
};
struct ShootAITeammateCommon {
  static void DoUpdate(ChaState* chaState, float deltaTime);
};
struct ShootAITowerCommon {
  static void DoUpdate(ChaState* chaState, float deltaTime);
};
struct ShootAIMonsterCommon {
  static void DoUpdate(ChaState* chaState, float deltaTime);
};
struct ShootAIMonsterOnlySkill {
  static void DoUpdate(ChaState* chaState, float deltaTime);
};
struct ShootAITeammateUAV1 {
  static void DoUpdate(ChaState* chaState, float deltaTime);
};
struct ShootAITeammateUAV2 {
  static void DoUpdate(ChaState* chaState, float deltaTime);
};

}  // namespace Velk::ShootingGame
