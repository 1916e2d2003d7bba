// The skill managers of the kinds of model, each giving the skill types its own meaning: heroes in
// screens (an idle that now and then plays a special idle), city buildings and home models (an
// idle that repeats, and a few numbered skills), and castles' skill-effect models (an enter and an
// exit). Each is the component on its model object.
#pragma once

#include <cstdint>

#include "battle/modelskill/base_skill_action_mgr.h"
#include "engine/reflect/macros.h"

/// The skill types of city buildings and other models in motion.
enum class VELK_REFLECT MotionSkillType : int32_t {
  idle = 0,
  skillA = 1,
  skillB = 2,
  skillC = 3,
  death = 4,
  run = 5,
  runStart = 6,
  runEnd = 7,
  idleA = 8,
  walk = 9,
  idleB = 10,
  MAX = 11,
};

/// The skill types of castles' skill-effect models.
enum class VELK_REFLECT ParticleSkillType : int32_t {
  Enter = 0,
  Exit = 1,
  Skill1 = 2,
  Skill2 = 3,
  Skill3 = 4,
  Skill4 = 5,
  Skill5 = 6,
  Skill6 = 7,
  Skill7 = 8,
  MAX = 9,
};

/// The skill types of the home base's models.
enum class VELK_REFLECT HomePreAniType : int32_t {
  Idle = 0,
  IdleA = 1,
  Walk = 2,
  Sow = 3,
  Water = 4,
  Reap = 5,
  Run = 6,
  Chop = 7,
  Process = 8,
  Mine = 9,
  Fire = 10,
  Power = 11,
  Sleep = 12,
  Jump = 13,
  Attack = 14,
  SkillA = 15,
  SkillB = 16,
  Eat = 17,
  SkillC = 18,
  SkillD = 19,
  MAX = 20,
};

class VELK_REFLECT HeroModelSkillActionMgr : public BaseSkillActionMgr {
 public:
  /// Plays type 0 and, every few passes, type 1, without end.
  void PlayIdle(Callback preparePlayCb) override;
  /// Plays type 0 without end.
  void PlayPureIdle(Callback preparePlayCb);
  void PlayShow(Callback allFinishCb);
  void PlayHeroUE(Callback allFinishCb);
  void PlayHeroExpression(int32_t index, Callback cb);
  void PlayHeroActionAnim(int32_t index, Callback cb);

  VELK_FIELD int32_t randomSkillIndex = 1;
  VELK_FIELD int32_t playRandomSkillMinLimit = 2;
  VELK_FIELD int32_t playRandomSkillMaxLimit = 4;
  VELK_FIELD int32_t randomRunTime = 4;
};

class VELK_REFLECT MotionActorSkillActonMgr : public BaseSkillActionMgr {
 public:
  /// Plays the idle, which comes back after each pass; `finishCb` is not used.
  void PlayShow(Callback finishCb);
  void PlayIdle(Callback preparePlayCb) override;
  void PlayIdleA();
  /// Plays skills 1 to 3; any other index does nothing and never calls back.
  void PlaySkillIndex(int32_t index, Callback allPlayFinshCb, bool finishPlayIdle);

  VELK_FIELD bool bAwakeIdle = true;

 protected:
  void OnEnable() override;
};

class VELK_REFLECT ParticleSkillActionMgr : public BaseSkillActionMgr {
 public:
  /// `finishPlayIdle` has no effect.
  void PlayEnter(Callback allPlayFinshCb, bool finishPlayIdle);
  /// `finishPlayIdle` has no effect.
  void PlayExit(Callback allPlayFinshCb, bool finishPlayIdle);
};

class VELK_REFLECT HomePreAniActionMgr : public BaseSkillActionMgr {
 public:
  /// Prepares the players once; then, on every call, plays the idle when `bAwakeIdle` is set.
  void Awake() override;
  /// Plays the idle, which comes back after each pass; `finishCb` is not used.
  void PlayShow(Callback finishCb);
  void PlayIdle(Callback preparePlayCb) override;
  void PlaySkillIndex(int32_t index, Callback allPlayFinshCb, bool finishPlayIdle);
  void PlaySkillIndex(HomePreAniType index, Callback allPlayFinshCb, bool finishPlayIdle);
  static int32_t GetAnimTypeInt(HomePreAniType type) { return int32_t(type); }

  VELK_FIELD bool bAwakeIdle = true;
};
