// The animation states of baked models and the lanes of a model split into an upper and a lower
// part. An animation state's value is also the index of its clip in the model's clip list.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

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

/// The names of the animation states from `Idle` to `AnimEnd`, by value, as content names them.
inline constexpr std::array<std::string_view, 42> kAnimTypeNames = {
    "Idle",      "Run",        "Attack",     "Death",          "FollowAttack",
    "RunEnd",    "RunStart",   "AttackUp",   "FollowAttackUp", "DownAttack",
    "DownDeath", "BendAttack", "BendDeath",  "IdleA",          "IdleB",
    "Alert",     "Win",        "DeathPose",  "Born",           "Skill",
    "Walk",      "DeathA",     "DeathAPose", "training",       "Hit",
    "HitA",      "TrainingA",  "BornA",      "IdleC",          "AttackA",
    "Downldle",  "Water",      "Sow",        "Reap",           "Chop",
    "Process",   "Mine",       "Power",      "Fire",           "Sleep",
    "Jump",      "AnimEnd",
};

/// The animation state of that name (case as written), or none.
constexpr std::optional<AnimType> AnimTypeFromName(std::string_view name) {
  for (size_t i = 0; i < kAnimTypeNames.size(); ++i) {
    if (kAnimTypeNames[i] == name) return static_cast<AnimType>(i);
  }
  if (name == "None") return AnimType::None;
  return std::nullopt;
}

/// `Layer0` is the whole model; `Layer1` and `Layer2` are the upper and lower lanes of a split one.
enum class VELK_REFLECT AnimLayer : int32_t {
  Layer0 = 0,
  Layer1 = 1,
  Layer2 = 2,
};
