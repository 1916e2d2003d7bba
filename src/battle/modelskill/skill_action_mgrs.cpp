/*
 * Maps the calls of several model kinds onto BaseSkillActionMgr::PlayModelSkill, which takes a
 * skill type, a finish callback, a prepare callback and a flag for returning to idle. Heroes
 * repeat their idle by starting the next pass from the finish callback, while motion and home
 * models play it with the flag set and come back through PlayIdle.
 */
#include "battle/modelskill/skill_action_mgrs.h"

#include "engine/math/random.h"
#include "engine/scene/scene_object.h"

namespace {

// Valid for hero models only; type 1 is skillA in MotionSkillType and Exit in ParticleSkillType.
constexpr int32_t kIdle = 0;
constexpr int32_t kSpecialIdle = 1;
constexpr int32_t kHeroShow = 2;
constexpr int32_t kHeroUE = 3;

}  // namespace

// Counts idle passes and plays the special idle once the count exceeds randomRunTime. From the
// defaults 1 and 4, passes 1 to 4 are plain; the fifth finds 5 > 4, draws a new limit, plays the
// special idle and sets the index back to 1. A limit of 2 then gives two plain passes before the
// next special one.
void HeroModelSkillActionMgr::PlayIdle(Callback preparePlayCb) {
  int32_t i = randomSkillIndex;
  if (i > randomRunTime) {
    randomRunTime = velk::Random::Range(playRandomSkillMinLimit, playRandomSkillMaxLimit);
    i = 0;
  }
  randomSkillIndex = i + 1;
  // The pass may finish after the manager is gone, so the callback holds it weakly.
  velk::Weak<HeroModelSkillActionMgr> self(this);
  PlayModelSkill(i == 0 ? kSpecialIdle : kIdle,
                 Callback::Closure(this,
                                   [self] {
                                     if (HeroModelSkillActionMgr* hero = self.Get())
                                       hero->PlayIdle(nullptr);
                                   }),
                 std::move(preparePlayCb), false, nullptr);
}

// Leaves randomSkillIndex untouched, so a later PlayIdle continues its count where it stopped.
void HeroModelSkillActionMgr::PlayPureIdle(Callback preparePlayCb) {
  velk::Weak<HeroModelSkillActionMgr> self(this);
  PlayModelSkill(kIdle,
                 Callback::Closure(this,
                                   [self] {
                                     if (HeroModelSkillActionMgr* hero = self.Get())
                                       hero->PlayPureIdle(nullptr);
                                   }),
                 std::move(preparePlayCb), false, nullptr);
}

void HeroModelSkillActionMgr::PlayShow(Callback allFinishCb) {
  PlayModelSkill(kHeroShow, std::move(allFinishCb), nullptr, true, nullptr);
}

void HeroModelSkillActionMgr::PlayHeroUE(Callback allFinishCb) {
  PlayModelSkill(kHeroUE, std::move(allFinishCb), nullptr, true, nullptr);
}

// Here cb is the prepare callback, so it does not signal the end of the expression.
// PlayHeroActionAnim passes its cb as the finish callback instead.
void HeroModelSkillActionMgr::PlayHeroExpression(int32_t index, Callback cb) {
  PlayModelSkill(index, nullptr, std::move(cb), false, nullptr);
}

void HeroModelSkillActionMgr::PlayHeroActionAnim(int32_t index, Callback cb) {
  PlayModelSkill(index, std::move(cb), nullptr, false, nullptr);
}

void MotionActorSkillActonMgr::OnEnable() {
  if (bAwakeIdle) PlayShow(nullptr);
}

void MotionActorSkillActonMgr::PlayShow(Callback finishCb) {
  PlayModelSkill(int32_t(MotionSkillType::idle), nullptr, nullptr, true, nullptr);
}

void MotionActorSkillActonMgr::PlayIdle(Callback preparePlayCb) {
  // An inactive model plays nothing, and preparePlayCb is dropped without being called.
  if (!IsModelActive()) return;
  BaseSkillActionMgr::PlayIdle(std::move(preparePlayCb));
  PlayShow(nullptr);
}

void MotionActorSkillActonMgr::PlayIdleA() {
  PlayModelSkill(int32_t(MotionSkillType::idleA), nullptr, nullptr, true, nullptr);
}

void MotionActorSkillActonMgr::PlaySkillIndex(int32_t index, Callback allPlayFinshCb,
                                              bool finishPlayIdle) {
  // Accepts skillA to skillC, so death (4) or run (5) cannot be started this way.
  if (index < int32_t(MotionSkillType::skillA) || index > int32_t(MotionSkillType::skillC)) return;
  PlayModelSkill(index, std::move(allPlayFinshCb), nullptr, finishPlayIdle, nullptr);
}

// Enter and exit are single passes: the flag is always false, so neither asks for an idle
// afterwards.
void ParticleSkillActionMgr::PlayEnter(Callback allPlayFinshCb, bool finishPlayIdle) {
  PlayModelSkill(int32_t(ParticleSkillType::Enter), std::move(allPlayFinshCb), nullptr, false,
                 nullptr);
}

void ParticleSkillActionMgr::PlayExit(Callback allPlayFinshCb, bool finishPlayIdle) {
  PlayModelSkill(int32_t(ParticleSkillType::Exit), std::move(allPlayFinshCb), nullptr, false,
                 nullptr);
}

void HomePreAniActionMgr::Awake() {
  BaseSkillActionMgr::Awake();
  // Also when called again: the scripts start the idle of a home model this way.
  if (bAwakeIdle) PlayShow(nullptr);
}

void HomePreAniActionMgr::PlayShow(Callback finishCb) {
  PlayModelSkill(int32_t(HomePreAniType::Idle), nullptr, nullptr, true, nullptr);
}

void HomePreAniActionMgr::PlayIdle(Callback preparePlayCb) {
  if (!IsModelActive()) return;
  BaseSkillActionMgr::PlayIdle(std::move(preparePlayCb));
  PlayShow(nullptr);
}

// Unlike the motion actor's version, this one passes any index on without a range check.
void HomePreAniActionMgr::PlaySkillIndex(int32_t index, Callback allPlayFinshCb,
                                         bool finishPlayIdle) {
  PlayModelSkill(index, std::move(allPlayFinshCb), nullptr, finishPlayIdle, nullptr);
}

// Lets callers name the skill; Chop, for example, becomes index 7.
void HomePreAniActionMgr::PlaySkillIndex(HomePreAniType index, Callback allPlayFinshCb,
                                         bool finishPlayIdle) {
  PlaySkillIndex(int32_t(index), std::move(allPlayFinshCb), finishPlayIdle);
}
