/*
 * Gives monster skills a clock, ways to end and a narrow set of calls into the level. A skill's
 * frame first makes sure of a living caster, then advances the clock, and after that tests its
 * moments against the interval between prevTime and timeElapsed. Damage figures are copied from
 * the configuration once and read by the hit methods, so the copy has to come first. Where a
 * manager is fetched with TryInstance, its absence gives an empty or negative result instead of a
 * failure. The table at the end ties the skill class types to their classes.
 */
#include "shooting/skills/monster/monster_skill_obj.h"

#include <cmath>

#include "engine/math/mathf.h"
#include "engine/scene/transform.h"
#include "shooting/map/map_info.h"
#include "shooting/presentation/shoot_audio_manager.h"
#include "shooting/presentation/shoot_effect_manager.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/runtime/character/shape.h"
#include "shooting/runtime/combat/damage_manager.h"
#include "shooting/runtime/level/shoot_game_manager.h"
#include "shooting/skills/base_buff_obj.h"
#include "shooting/skills/monster/skill_alfabi_ai.h"
#include "shooting/skills/monster/skill_big_bug_ai.h"
#include "shooting/skills/monster/skill_explosions.h"
#include "shooting/skills/monster/skill_giant_armor_worm_ai.h"
#include "shooting/skills/monster/skill_hard_beetle_active.h"
#include "shooting/skills/monster/skill_manhei_mecha_active.h"
#include "shooting/skills/monster/skill_mayfly_touch_ai.h"
#include "shooting/skills/monster/skill_tyrant_ai.h"
#include "shooting/skills/shoot_buff_manager.h"
#include "shooting/skills/shoot_class_tables.h"
#include "shooting/skills/shoot_skill_manager.h"

namespace Velk::ShootingGame {
MonsterSkillObj::MonsterSkillObj() = default;

MonsterSkillObj::~MonsterSkillObj() = default;

// The height is kept and the ground length does not change. For example (0, 0, 1) turned by 90 has
// c = 0 and s = 1 and becomes (1, 0, 0).
velk::Vector3 MonsterSkillObj::TurnByYaw(velk::Vector3 direction, float yaw) {
  const float radians = yaw * velk::kDeg2Rad;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  return {direction.x * c + direction.z * s, direction.y, -direction.x * s + direction.z * c};
}

float MonsterSkillObj::YawOf(velk::Vector3 direction) {
  if (direction.x == 0.0f && direction.z == 0.0f) return 0.0f;
  // x comes first so that +z is yaw 0 and +x is 90. The direction (-1, 0, 0) gives -90, which
  // becomes 270.
  float yaw = std::atan2(direction.x, direction.z) * velk::kRad2Deg;
  if (yaw < 0.0f) yaw += 360.0f;
  // A tiny negative angle plus 360 can round to exactly 360 in a float; it is folded to 0 to keep
  // the range half open.
  return yaw >= 360.0f ? 0.0f : yaw;
}

float MonsterSkillObj::YawOf(velk::Quaternion rotation) { return rotation.EulerAngles().y; }

// The old value must be saved before the addition, since At looks at the interval between the two.
// A step from 0.48 to 0.52 reaches 0.5, and the next step, starting at 0.52, does not reach it
// again. A moment of 0 is never reached, because the interval leaves out its start.
void MonsterSkillObj::AdvanceClock(float deltaTime) {
  prevTime = timeElapsed;
  timeElapsed += deltaTime;
}

// With both values at 0 no moment can be reached for the rest of this frame, so a phase entered
// now starts its timing in the next one. Time past the old moment is dropped: a phase of 1.0 left
// at 1.03 does not pass on the 0.03.
void MonsterSkillObj::RestartClock() {
  prevTime = 0.0f;
  timeElapsed = 0.0f;
}

// Call it in DoStart, after info is set; until then both figures are 0 and hits carry no damage of
// their own.
void MonsterSkillObj::CopyDamage() {
  configFixedDamage = info->fixedDamage;
  configDamagePer = info->damagePer;
}

ChaState* MonsterSkillObj::BeginAnimatedFrame(int32_t animation, float deltaTime) {
  // Tested before the clock advances, so it holds in the opening frame. It holds again after
  // RestartClock: a skill that restarts its clock and keeps calling this method would start the
  // animation anew.
  if (timeElapsed == 0.0f) {
    if (ChaState* caster = GetCaster(); caster && !caster->IsDead) caster->PlaySkillAnim(animation);
  }
  ChaState* caster = LivingCasterOrFinish();
  if (caster) AdvanceClock(deltaTime);
  return caster;
}

// A caller that gets null must leave its update, since there is no caster left to work with.
ChaState* MonsterSkillObj::LivingCasterOrFinish() {
  ChaState* caster = GetCaster();
  if (caster && !caster->IsDead) return caster;
  if (caster) caster->StopSkill();
  isFinish = true;
  return nullptr;
}

// Only marks the skill as finished; the rest of the caller's update still runs.
void MonsterSkillObj::StopAndFinish() {
  if (ChaState* caster = GetCaster()) caster->StopSkill();
  isFinish = true;
}

std::vector<velk::Ref<ChaState>> MonsterSkillObj::OurSideIn(const Shape& shape, velk::Vector3 pivot,
                                                            float yaw) {
  CharacterManager* registry = CharacterManager::TryInstance();
  if (!registry) return {};
  return registry->SearchTargetByPos(shape, pivot, yaw, int32_t(ECamp::Our), 0, false);
}

// Passes the caster's own id and true where OurSideIn passes 0 and false: here the caster must be
// left out and the order matters.
std::vector<velk::Ref<ChaState>> MonsterSkillObj::MonstersAround(float radius) const {
  CharacterManager* registry = CharacterManager::TryInstance();
  const ChaState* caster = GetCaster();
  if (!registry || !caster) return {};
  return registry->SearchTargetByPos(Shape(radius), caster->Position(), 0.0f, int32_t(ECamp::Enemy),
                                     caster->chaId, true);
}

void MonsterSkillObj::Hit(ChaState* target) {
  ChaState* caster = GetCaster();
  if (!caster || !target) return;
  DamageManager::Instance()->DoDamage(caster, caster->GetProperty(), target, configFixedDamage,
                                      configDamagePer, EDamageType::Attack, false);
}

// The caster is still required, because the hit takes its attributes from it.
void MonsterSkillObj::HitWithoutAttacker(ChaState* target) {
  ChaState* caster = GetCaster();
  if (!caster || !target) return;
  DamageManager::Instance()->DoDamage(nullptr, caster->GetProperty(), target, configFixedDamage,
                                      configDamagePer, EDamageType::Attack, false);
}

void MonsterSkillObj::GiveBuff(ChaState* target, int32_t buffId, ChaState* releaser) {
  if (!target || buffId <= 0) return;
  velk::Ref<BaseBuffObj> buff = ShootBuffManager::Instance()->CreateBuffObj(target, buffId);
  // The releaser is set before the buff is added, so the target receives a buff that already knows
  // whom to credit.
  if (releaser) buff->SetReleaser(releaser);
  target->AddBuff(buff.Get());
}

void MonsterSkillObj::PlaySound(const std::string& path) {
  if (path.empty()) return;
  ShootAudioManager::Instance()->PlaySound(path, nullptr, true);
}

EffectHandle MonsterSkillObj::EffectOn(ChaState* character, const std::string& path,
                                       const std::string& bindPoint, float lifeTime, bool single,
                                       velk::Quaternion rotation) {
  if (!character) return {};
  return ShootEffectManager::Instance()->CreateEffect(EffectInfo(path, bindPoint, lifeTime, single),
                                                      character, rotation, false);
}

EffectHandle MonsterSkillObj::EffectAt(velk::Vector3 position, const std::string& path,
                                       float lifeTime, bool single, velk::Quaternion rotation) {
  return ShootEffectManager::Instance()->CreateEffect(EffectInfo(path, "", lifeTime, single),
                                                      position, rotation, false, 0);
}

// The range is checked only when the base conditions hold, and without a skill manager the skill
// cannot be released.
bool MonsterSkillObj::MeetRangeConditions() {
  if (!BaseSkillObj::MeetConditions()) return false;
  const ShootSkillManager* skills = ShootSkillManager::TryInstance();
  return skills && skills->CheckSkillReleaseDistance(this);
}

velk::Vector3 MonsterSkillObj::WalkableEnd(velk::Vector3 pivot, velk::Vector3 target) {
  // Preset so that a level without a map still gives an answer: a target of (3, 1.5, 4) ends at
  // (3, 0, 4).
  velk::Vector3 end{target.x, 0.0f, target.z};
  const ShootGameManager* level = ShootGameManager::TryInstance();
  if (MapInfo* map = level ? level->mapInfo.Get() : nullptr) map->GetPosByRay(pivot, target, end);
  return end;
}

velk::Vector3 MonsterSkillObj::BindPointPosition(const ChaState& character,
                                                 const std::string& name) {
  const velk::Transform* point = character.GetBindPointTRS(name);
  // A model that lacks the bind point falls back to the character's own position, so effects and
  // projectiles still have a place to start.
  return point ? point->GetPosition() : character.Position();
}

velk::Quaternion MonsterSkillObj::RotationOf(const ChaState& character) {
  const velk::Transform* root = character.transform.Get();
  return root ? root->GetRotation() : velk::Quaternion::Identity();
}

void MonsterSkillObj::PlaceAt(ChaState& character, velk::Vector3 position) {
  if (velk::Transform* root = character.transform.Get()) root->SetPosition(position);
}

// A new monster skill needs its header included above and a row here that pairs its class type
// with its class.
void RegisterMonsterSkills(ShootClassTables& tables) {
  tables.AddSkill<SkillBigBugAI>(ESkillClassType::BigBugAISkill);
  tables.AddSkill<SkillAlfabiAI1>(ESkillClassType::AlfabiAISkill1);
  tables.AddSkill<SkillAlfabiAI2>(ESkillClassType::AlfabiAISkill2);
  tables.AddSkill<SkillAlfabiAI3>(ESkillClassType::AlfabiAISkill3);
  tables.AddSkill<SkillMayflyTouchAI1>(ESkillClassType::MayflyTouchAISkill1);
  tables.AddSkill<SkillMayflyTouchAI2>(ESkillClassType::MayflyTouchAISkill2);
  tables.AddSkill<SkillGiantArmorWormAI1>(ESkillClassType::GiantArmorWormAISkill1);
  tables.AddSkill<SkillGiantArmorWormAI2>(ESkillClassType::GiantArmorWormAISkill2);
  tables.AddSkill<SkillManheiMechaActive>(ESkillClassType::ManheiMechaAISkill);
  tables.AddSkill<SkillHardBeetleActive>(ESkillClassType::HardBeetleAISkill);
  tables.AddSkill<SkillTyrantAI1>(ESkillClassType::TyrantAISkill1);
  tables.AddSkill<SkillTyrantAI2>(ESkillClassType::TyrantAISkill2);
  tables.AddSkill<SkillDeathExplosion>(ESkillClassType::DeathExplosionSkill);
  tables.AddSkill<SkillSuicideExplosion>(ESkillClassType::SuicideExplosionSkill);
}
VELK_SHOOT_CLASS_PACKAGE(RegisterMonsterSkills)

}  // namespace Velk::ShootingGame
