/*
 * Runs two skills in which a monster walks to another one of its own side and seizes it, then
 * either devours it for a buff or throws it along an arc. Both keep the seized monster as the
 * locked skill target and move through step: choose, approach, then the timed part. The clock
 * stands still while the caster walks, so the configured durations count from the seizure. While
 * holding is set, the prey carries changed state that Release must undo, either in the normal
 * course or from DoDestroy.
 */
#include "shooting/skills/monster/skill_mayfly_touch_ai.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/convert.h"
#include "shooting/presentation/utils.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/runtime/character/shape.h"

namespace Velk::ShootingGame {
namespace {

/// The caster stays out of harm's way while it holds its prey.
constexpr float kHoldImmuneTime = 9999.0f;
/// The caster takes its prey from this close.
constexpr float kGrabDistance = 0.5f;
/// When the devouring caster's mouth effect shows.
constexpr float kBiteTime = 0.7f;
/// A skill that devours needs its caster below this share of its hit points.
constexpr float kDevourHealthShare = 0.5f;
/// The throw's arc: its height and the points of its curve.
constexpr float kThrowHeight = 10.0f;
constexpr int32_t kThrowPoints = 10;
/// Seconds the landing splash shows when its configured life is endless: the skill ends as the
/// monster lands, so nobody would be left to end it and it would stay for the rest of the level.
constexpr float kLandingSplashLife = 2.0f;

// The conditions for starting a skill do not test this, so Choose may still find nobody suitable
// and finish the skill at once.
bool IsSmallMonster(const ChaState& character) {
  const int32_t type = character.characterInfo.chaType;
  return type == int32_t(EChaType::NormalEnemy) || type == int32_t(EChaType::EliteEnemy);
}

/// How the walk to the seized monster stands this frame.
enum class Reach { Lost, Walking, Within };

/// Walks the caster towards `prey` while it is out of reach; a dead or gone monster is lost.
Reach WalkTo(ChaState& caster, const ChaState* prey, float moveSpeedPer) {
  // Lost sends the caller back to step 0, which picks another monster on the next frame.
  if (!prey || prey->IsDead) return Reach::Lost;
  if (velk::Vector3::Distance(caster.Position(), prey->Position()) <= kGrabDistance)
    return Reach::Within;
  // The order is renewed on each frame out of reach, so the caster follows a prey that moves.
  caster.OrderSkillMoveTo(prey->Position(),
                          caster.GetProperty()->GetMoveSpeed(0.0f) * moveSpeedPer);
  return Reach::Walking;
}

bool HasSelectable(const std::vector<velk::Ref<ChaState>>& found) {
  return std::any_of(found.begin(), found.end(), [](const velk::Ref<ChaState>& character) {
    return character && !character->IsCannotBeSelected();
  });
}

}  // namespace

SkillMayflyTouchAI1::SkillMayflyTouchAI1() = default;
SkillMayflyTouchAI1::~SkillMayflyTouchAI1() = default;

void SkillMayflyTouchAI1::DoStart() {
  BaseSkillObj::DoStart();
  configEffect1 = info->resPath1;
  configEffect2 = info->resPath2;
  if (ChaState* caster = GetCaster()) caster->SetIsSkilling(true);
}

bool SkillMayflyTouchAI1::MeetConditions() {
  if (!MeetRangeConditions()) return false;
  const ChaState* caster = GetCaster();
  const int32_t limit = caster->GetProperty()->GetHPLimit();
  const int32_t hp = caster->resource ? caster->resource->hp : 0;
  // The limit is tested before the division, and the casts keep the fraction: 49 of 100 hit points
  // gives 0.49 and passes, 50 of 100 gives 0.5 and fails. A caster without a resource counts as
  // having 0 hit points.
  if (limit <= 0 || float(hp) / float(limit) >= kDevourHealthShare) return false;
  return HasSelectable(MonstersAround(configDistance2));
}

void SkillMayflyTouchAI1::DoUpdate(float deltaTime) {
  ChaState* caster = LivingCasterOrFinish();
  if (!caster) return;
  // These are separate tests, not else branches, so a caster already next to its prey can choose,
  // approach and begin to devour in one frame. AdvanceClock comes after them, which makes
  // FirstFrame in Devour mean the first frame of the hold, not of the walk.
  if (step == 0) Choose();
  if (step == 1) Approach(*caster);
  if (step != 2) return;
  AdvanceClock(deltaTime);
  Devour(*caster);
}

void SkillMayflyTouchAI1::Choose() {
  const std::vector<velk::Ref<ChaState>> found = MonstersAround(configDistance2);
  // Clearing the lock first keeps a lost prey from staying locked when no replacement is found.
  SetLockSkillTarget(nullptr);
  for (const velk::Ref<ChaState>& character : found) {
    if (!character || character->IsCannotBeSelected() || !IsSmallMonster(*character)) continue;
    SetLockSkillTarget(character.Get());
    step = 1;
    // Immunity begins with the walk, before the prey is seized, and lasts until DoDestroy sets it
    // back to zero.
    GetCaster()->SetImmuneTime(kHoldImmuneTime);
    return;
  }
  StopAndFinish();
}

void SkillMayflyTouchAI1::Approach(ChaState& caster) {
  const Reach reach = WalkTo(caster, GetLockSkillTarget(), moveSpeedPer);
  if (reach == Reach::Lost) step = 0;
  if (reach != Reach::Within) return;
  caster.ClearSkillMoveTo();
  step = 2;
}

// Plays the hold by the clock: the bite effect at 0.7 seconds and, by default, the kill at 1.5 and
// the end with its buff at 1.867. The prey is looked up anew each frame and may be gone; the rest
// of the sequence then still runs, buff included.
void SkillMayflyTouchAI1::Devour(ChaState& caster) {
  ChaState* prey = GetLockSkillTarget();
  if (FirstFrame()) {
    PlaySound(audioPath1);
    caster.PlaySkillAnim(1);
    if (prey) {
      prey->SetImmuneTime(kHoldImmuneTime);
      prey->timelineControlState = ChaControlState::stun;
      holding = true;
    }
    EffectOn(&caster, configEffect1, configEffectBindPointName1, configEffectDuration1, false,
             RotationOf(caster));
  }
  if (At(kBiteTime)) {
    EffectOn(&caster, configEffect2, configEffectBindPointName2, configEffectDuration2, false,
             RotationOf(caster));
  }
  if (At(configDuration2) && prey) {
    // Release comes before Kill, so the prey is no longer immune when it is killed, and holding is
    // already false when DoDestroy looks at it.
    Release(*prey);
    prey->Kill(false, false);
  }
  if (At(configDuration1)) {
    PlaySound(audioPath2);
    caster.StopSkill();
    isFinish = true;
    GiveBuff(&caster, buffId);
  }
}

void SkillMayflyTouchAI1::Release(ChaState& prey) {
  prey.SetImmuneTime(0.0f);
  prey.timelineControlState = ChaControlState::origin;
  holding = false;
}

void SkillMayflyTouchAI1::DoDestroy() {
  if (ChaState* caster = GetCaster()) caster->SetImmuneTime(0.0f);
  // A caster that died while holding its prey lets it go, so that its group can still be beaten.
  if (ChaState* prey = GetLockSkillTarget(); prey && holding) Release(*prey);
}

SkillMayflyTouchAI2::SkillMayflyTouchAI2() = default;
SkillMayflyTouchAI2::~SkillMayflyTouchAI2() = default;

void SkillMayflyTouchAI2::DoStart() {
  BaseSkillObj::DoStart();
  configEffect1 = info->resPath1;
  configEffect2 = info->resPath2;
  configEffect3 = info->resPath3;
  CopyDamage();
}

// Needs an attack target and a selectable monster more than configDistance3 from that target.
// Choose applies its own distance test from the caster's position, so passing here does not
// guarantee a prey.
bool SkillMayflyTouchAI2::MeetConditions() {
  if (!MeetRangeConditions()) return false;
  const ChaState* aim = GetCaster()->GetAttackTarget();
  if (!aim) return false;
  for (const velk::Ref<ChaState>& character : MonstersAround(configDistance2)) {
    if (!character || character->IsCannotBeSelected()) continue;
    if (velk::Vector3::Distance(character->Position(), aim->Position()) > configDistance3)
      return true;
  }
  return false;
}

void SkillMayflyTouchAI2::DoUpdate(float deltaTime) {
  ChaState* caster = LivingCasterOrFinish();
  if (!caster) return;
  ChaState* aim = caster->GetAttackTarget();
  // The aim is refreshed while the target exists, even in mid-flight, so the throw follows a
  // moving target and falls back to its last position once it is gone.
  if (aim) aimPoint = aim->Position();
  if (step == 0) Choose(*caster);
  if (step == 1) Approach(*caster, aim);
  if (step == 2) {
    AdvanceClock(deltaTime);
    WindUp(*caster);
    // Returning here keeps the clock at its restart when WindUp has just moved on to step 3;
    // falling through would advance it a second time in the same frame.
    return;
  }
  if (step == 3) {
    AdvanceClock(deltaTime);
    Throw(*caster);
  }
}

void SkillMayflyTouchAI2::Choose(ChaState& caster) {
  caster.SetIsSkilling(true);
  const std::vector<velk::Ref<ChaState>> found = MonstersAround(configDistance2);
  if (found.empty()) {
    StopAndFinish();
    return;
  }
  SetLockSkillTarget(nullptr);
  for (const velk::Ref<ChaState>& character : found) {
    if (!character || character->IsCannotBeSelected() || !IsSmallMonster(*character)) continue;
    if (velk::Vector3::Distance(character->Position(), caster.Position()) < configDistance3)
      continue;
    // The loop goes on after a match, so a later match replaces an earlier one unless a
    // prioritySearch monster ends the search. Of A, B and C, all suitable, C is taken; if B has
    // priority, B is.
    SetLockSkillTarget(character.Get());
    if (character->characterInfo.prioritySearch) break;
  }
  if (!GetLockSkillTarget()) {
    StopAndFinish();
    return;
  }
  step = 1;
  caster.SetImmuneTime(kHoldImmuneTime);
}

void SkillMayflyTouchAI2::Approach(ChaState& caster, ChaState* aim) {
  ChaState* prey = GetLockSkillTarget();
  const Reach reach = WalkTo(caster, prey, moveSpeedPer);
  if (reach == Reach::Lost) step = 0;
  if (reach != Reach::Within) return;
  // Nobody to throw at any more: the monster is left where it stands.
  if (!aim) {
    // Nothing has been done to the prey yet and holding is still false, so DoDestroy leaves it
    // alone.
    StopAndFinish();
    return;
  }
  // This is a count, not a flag: adding one keeps other reasons for being unselectable intact, and
  // Release takes one off again.
  prey->GetProperty()->cannotBeSelected += 1;
  prey->timelineControlState = ChaControlState::stun;
  holding = true;
  caster.OrderSkillRotateTo(YawOf(aim->Position() - caster.Position()));
  step = 2;
  PlaySound(audioPath1);
}

void SkillMayflyTouchAI2::WindUp(ChaState& caster) {
  ChaState* prey = GetLockSkillTarget();
  if (!prey) {
    StopAndFinish();
    return;
  }
  if (!FirstFrame()) {
    caster.ClearSkillRotateTo();
    caster.PlaySkillAnim(2);
  }
  // Lets through the frame in which the clock passes configDuration2, for example from 0.54 to
  // 0.56 with the default 0.55.
  if (timeElapsed <= configDuration2 || prevTime > configDuration2) return;
  EffectOn(&caster, configEffect1, configEffectBindPointName1, configEffectDuration1, false,
           RotationOf(caster));
  EffectOn(prey, configEffect2, configEffectBindPointName2, configEffectDuration2, false,
           RotationOf(*prey));
  step = 3;
  // The flight is timed from zero and from a fixed start, so both must be set before the first
  // call of Throw.
  RestartClock();
  startPos = prey->Position();
}

void SkillMayflyTouchAI2::Throw(ChaState& caster) {
  if (At(configDuration1)) caster.StopSkill();
  ChaState* thrown = GetLockSkillTarget();
  if (!thrown) {
    StopAndFinish();
    return;
  }
  const velk::Vector3 end = aimPoint;
  const velk::Vector3 start = startPos;
  // The control points lie a tenth of the way in from each end and are raised by kThrowHeight. For
  // a throw from 0 to 10 along one axis they stand at 1 and 9, both 10 up.
  const velk::Vector3 lead = (end - start) / float(kThrowPoints);
  const velk::Vector3 lift{0.0f, kThrowHeight, 0.0f};
  const float flightTime = (end - start).Magnitude() / configSpeed;
  // The flight time is worked out again each frame because the end can move. A throw of no length
  // has a flight time of zero and lands here, which keeps zero out of the divisions below.
  if (flightTime <= timeElapsed) {
    Land(caster, *thrown, end);
    return;
  }
  const std::vector<velk::Vector3> path =
      Utils::Bezier3Path(start, start + lead + lift, end - lead + lift, end, kThrowPoints);
  const float segmentTime = flightTime / float(kThrowPoints);
  // Finds the curve segment and the share of it already flown. In a 2-second flight of ten
  // 0.2-second segments, 0.5 seconds gives segment 2 and share 0.5: halfway from path[1] to
  // path[2]. Segment 0 runs from the start to path[0].
  const int32_t segment =
      std::clamp(velk::TruncToInt(timeElapsed / flightTime * float(kThrowPoints)), 0,
                 int32_t(path.size()) - 1);
  const float share = std::clamp(std::fmod(timeElapsed, segmentTime) / segmentTime, 0.0f, 1.0f);
  const velk::Vector3 from = segment == 0 ? start : path[size_t(segment - 1)];
  const velk::Vector3 to = path[size_t(segment)];
  PlaceAt(*thrown, from + (to - from) * share);
}

void SkillMayflyTouchAI2::Land(ChaState& caster, ChaState& thrown, velk::Vector3 point) {
  PlaySound(audioPath2);
  const float splashLife =
      configEffectDuration3 > 0.0f ? configEffectDuration3 : kLandingSplashLife;
  EffectAt(point, configEffect3, splashLife, false, velk::Quaternion::Identity());
  PlaceAt(thrown, point);
  Release(thrown);
  isFinish = true;
  // Covers a landing before the throw animation is over, as with 8 units at speed 8, which take 1
  // second of the 1.833. On a longer flight Throw has stopped it already.
  if (timeElapsed < configDuration1) caster.StopSkill();
  // The blast is as wide as the thrown monster's body, so a bigger monster hits a larger circle.
  for (const velk::Ref<ChaState>& target : OurSideIn(Shape(thrown.characterInfo.bodyRadius), point))
    Hit(target.Get());
}

void SkillMayflyTouchAI2::Release(ChaState& thrown) {
  // An attribute rebuild since the lift has dropped the extra count already.
  int32_t& count = thrown.GetProperty()->cannotBeSelected;
  if (count > 0) count -= 1;
  thrown.timelineControlState = ChaControlState::origin;
  holding = false;
}

void SkillMayflyTouchAI2::DoDestroy() {
  if (ChaState* caster = GetCaster()) caster->SetImmuneTime(0.0f);
  ChaState* thrown = GetLockSkillTarget();
  // After a landing holding is false, so the monster is not dropped and released a second time.
  if (!thrown || !holding) return;
  // Let go in mid-air: the monster drops to the ground where it is and fights on.
  const velk::Vector3 position = thrown->Position();
  PlaceAt(*thrown, {position.x, 0.0f, position.z});
  Release(*thrown);
}

}  // namespace Velk::ShootingGame
