/*
 * Shields the hero skills and buffs from the level's managers and from incomplete rows. The
 * search, damage, effect and sound helpers fetch their manager at each call and give an empty
 * result or do nothing when it is absent, so callers need no test of their own. `ArgAt` and
 * `EffectIdAt` read a buff's row with bounds checks, and the id 0 they may yield is refused by the
 * config effect helpers. `WalkUpAndAdvance` and `DeadCheck` drive a skill's clock and its early
 * end.
 */
#include "shooting/skills/hero/hero_skill_support.h"

#include <cmath>

#include "engine/base/convert.h"
#include "engine/base/log.h"
#include "engine/scene/transform.h"
#include "shooting/presentation/shoot_audio_manager.h"
#include "shooting/presentation/shoot_effect_manager.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/character/shape.h"
#include "shooting/runtime/combat/damage_manager.h"
#include "shooting/skills/base_buff_obj.h"
#include "shooting/skills/base_skill_obj.h"
#include "shooting/skills/shoot_buff_manager.h"

namespace Velk::ShootingGame::hero {
namespace {

constexpr float kTinyDistance = 0.00001f;
constexpr float kRadToDeg = 57.29577951308232f;

// Both public searches end here, which fixes the camp to enemies. Without a character manager the
// list is empty, so a caller's loop simply does not run.
std::vector<velk::Ref<ChaState>> Search(const Shape& shape, velk::Vector3 pivot, float yaw,
                                        int32_t excludeChaId) {
  CharacterManager* characters = CharacterManager::TryInstance();
  if (!characters) return {};
  return characters->SearchTargetByPos(shape, pivot, yaw, int32_t(ECamp::Enemy), excludeChaId,
                                       false);
}

float Wrap360(float degrees) {
  // `fmod` keeps the sign of its input, hence the correction: -450 leaves -90, which becomes 270.
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  return wrapped;
}

}  // namespace

ShootEffectManager* Effects() { return ShootEffectManager::TryInstance(); }

std::vector<velk::Ref<ChaState>> EnemiesWithin(float radius, velk::Vector3 pivot,
                                               int32_t excludeChaId) {
  // A circle looks the same from every side, so the yaw is 0.
  return Search(Shape(radius), pivot, 0.0f, excludeChaId);
}

std::vector<velk::Ref<ChaState>> EnemiesInBox(velk::Vector3 size, velk::Vector3 pivot, float yaw) {
  return Search(Shape(size.x, size.y, size.z), pivot, yaw, 0);
}

// The attributes are passed apart from the attacker, so a hit can carry a releaser's attributes
// with no attacker, as damage over time does. Only the target is required here.
void Damage(ChaState* attacker, PropertyInfo* attackProp, ChaState* target, int32_t fixedDamage,
            float damagePer, EDamageType type) {
  if (!target) return;
  DamageManager* damage = DamageManager::TryInstance();
  if (!damage) return;
  damage->DoDamage(attacker, attackProp, target, fixedDamage, damagePer, type, false);
}

velk::Ref<BaseBuffObj> GiveBuff(int32_t buffId, ChaState* holder, ChaState* releaser) {
  if (!holder || buffId == 0) return {};
  velk::Ref<BaseBuffObj> buff = ShootBuffManager::Instance()->CreateBuffObj(holder, buffId);
  if (!buff) return {};
  // The releaser is set before `AddBuff`, so it is already known when the holder takes the buff.
  if (releaser) buff->SetReleaser(releaser);
  holder->AddBuff(buff.Get());
  return buff;
}

float YawOf(velk::Quaternion rotation) { return Wrap360(rotation.EulerAngles().y); }

float YawTowards(velk::Vector3 from, velk::Vector3 to) {
  // The x difference goes first, so 0 degrees looks along +z and 90 along +x. Height is ignored,
  // and two equal points give 0.
  return Wrap360(std::atan2(to.x - from.x, to.z - from.z) * kRadToDeg);
}

velk::Vector3 DirectionOrZero(velk::Vector3 from, velk::Vector3 to) {
  const velk::Vector3 delta = to - from;
  const float length = delta.Magnitude();
  // Keeps the division below from a length of 0 or nearly 0.
  if (length < kTinyDistance) return velk::Vector3::Zero();
  return delta / length;
}

EffectHandle EffectAt(const std::string& path, const std::string& bindPoint, float lifeTime,
                      bool single, velk::Vector3 position, velk::Quaternion rotation,
                      bool playDirect) {
  ShootEffectManager* effects = Effects();
  if (path.empty() || !effects) return {};
  return effects->CreateEffect(EffectInfo(path, bindPoint, lifeTime, single), position, rotation,
                               playDirect);
}

EffectHandle EffectOn(const std::string& path, const std::string& bindPoint, float lifeTime,
                      bool single, ChaState* holder, velk::Quaternion rotation, bool playDirect) {
  ShootEffectManager* effects = Effects();
  // A character without a transform has nothing to attach to, so the caller gets an empty handle,
  // which tests false.
  if (path.empty() || !effects || !holder || !holder->transform) return {};
  return effects->CreateEffect(EffectInfo(path, bindPoint, lifeTime, single), holder, rotation,
                               playDirect);
}

EffectHandle ConfigEffectOn(int32_t effectId, ChaState* holder, velk::Quaternion rotation) {
  ShootEffectManager* effects = Effects();
  if (effectId <= 0 || !effects || !holder || !holder->transform) return {};
  return effects->CreateEffect(effectId, holder, rotation, false);
}

EffectHandle ConfigEffectAt(int32_t effectId, velk::Vector3 position, velk::Quaternion rotation) {
  ShootEffectManager* effects = Effects();
  if (effectId <= 0 || !effects) return {};
  return effects->CreateEffect(effectId, position, rotation, false);
}

velk::Quaternion RotationOf(const ChaState* character) {
  const velk::Transform* root = character ? character->transform.Get() : nullptr;
  return root ? root->GetRotation() : velk::Quaternion::Identity();
}

void PlayOnce(const std::string& audioPath) {
  if (audioPath.empty()) return;
  if (ShootAudioManager* audio = ShootAudioManager::TryInstance())
    audio->PlaySound(audioPath, nullptr, true);
}

void LoopSound::Start(const std::string& audioPath) {
  // Runs before the checks, so the old sound ends even when the new one cannot start.
  Stop();
  ShootAudioManager* audio = ShootAudioManager::TryInstance();
  if (!audio || audioPath.empty()) return;
  velk::Ref<ShootAudioManager::ShootAudioSourceObj> source = audio->PlayLoopSound(audioPath);
  if (!source) return;
  // Remembers which use of the pooled source is ours; `Stop` compares it later.
  _stamp = source->UseStamp();
  _source = velk::Ref<velk::Object>(source.Get());
}

void LoopSound::Stop() {
  if (!_source) return;
  auto* source = velk::Cast<ShootAudioManager::ShootAudioSourceObj>(_source.Get());
  ShootAudioManager* audio = ShootAudioManager::TryInstance();
  // A source taken with stamp 4 that now reports 5 serves someone else and is left playing. Our
  // reference is dropped in either case.
  if (audio && source && source->UseStamp() == _stamp) audio->StopLoopSound(source);
  _source.Reset();
}

std::optional<float> WalkUpAndAdvance(BaseSkillObj& skill, ChaState* caster, float deltaTime,
                                      bool casting, int32_t anim) {
  // Until the caster is in range the clock stays at 0, so each update comes back into this block.
  if (skill.timeElapsed == 0.0f) {
    if (!caster) return std::nullopt;
    if (casting) caster->SetIsSkilling(true);
    if (!skill.MoveToReleasePos()) return std::nullopt;
  }
  const float previous = skill.timeElapsed;
  skill.timeElapsed += deltaTime;
  // `caster` needs no test here: a previous clock of 0 means the block above ran and has already
  // returned for a null caster.
  if (previous == 0.0f) caster->PlaySkillAnim(anim);
  // Returns the clock before the step, so the caller can test marks between it and `timeElapsed`.
  // With steps of 0.02, the first update in range returns 0 and the next 0.02.
  return previous;
}

bool DeadCheck(BaseSkillObj& skill) {
  ChaState* caster = skill.GetCaster();
  // A missing caster counts as dead: the skill still finishes, and only `StopSkill` is left out.
  if (caster && !caster->IsDead) return false;
  if (caster) caster->StopSkill();
  skill.isFinish = true;
  return true;
}

std::optional<int32_t> ArgAt(const BaseBuffObj& buff, size_t index) {
  const std::vector<double>& args = buff.buffInfo.args;
  if (index >= args.size()) {
    velk::LogError("shooting buff {} reads argument {} of {}; the step is skipped",
                   buff.buffInfo.id, index + 1, args.size());
    return std::nullopt;
  }
  // Arguments are stored as doubles; halves round to the even neighbour, so 2.5 gives 2 and 3.5
  // gives 4. Values beyond the 32-bit range stop at its ends.
  return velk::SaturateToInt<int32_t>(velk::RoundHalfEven(args[index]));
}

// Unlike `ArgAt`, a short row is not logged here: a row may have fewer effects.
int32_t EffectIdAt(const BaseBuffObj& buff, size_t index) {
  const std::vector<int32_t>& ids = buff.buffInfo.effectId;
  return index < ids.size() ? ids[index] : 0;
}

}  // namespace Velk::ShootingGame::hero
