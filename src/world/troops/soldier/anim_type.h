// The animation states of baked models and the lanes of a model split into an upper and a lower
// part. An animation state's value is also the index of its clip in the model's clip list.
#pragma once

#include <cstdint>

#include "engine/reflect/macros.h"

enum class VELK_REFLECT AnimType : int32_t {
  Idle = 0,
  Run = 1,
  Attack = 2,
  Death = 3,
  FollowAttack = 4,
  RunEnd = 5,
  RunStart = 6,
  AttackUp = 7,
  FollowAttackUp = 8,
  DownAttack = 9,
  DownDeath = 10,
  BendAttack = 11,
  BendDeath = 12,
  IdleA = 13,
  IdleB = 14,
  Alert = 15,
  Win = 16,
  DeathPose = 17,
  Born = 18,
  Skill = 19,
  Walk = 20,
  DeathA = 21,
  DeathAPose = 22,
  training = 23,
  Hit = 24,
  HitA = 25,
  TrainingA = 26,
  BornA = 27,
  IdleC = 28,
  AttackA = 29,
  Downldle = 30,
  Water = 31,
  Sow = 32,
  Reap = 33,
  Chop = 34,
  Process = 35,
  Mine = 36,
  Power = 37,
  Fire = 38,
  Sleep = 39,
  Jump = 40,
  AnimEnd = 41,
  None = 100,
};

/// `Layer0` is the whole model; `Layer1` and `Layer2` are the upper and lower lanes of a split one.
enum class VELK_REFLECT AnimLayer : int32_t {
  Layer0 = 0,
  Layer1 = 1,
  Layer2 = 2,
};
