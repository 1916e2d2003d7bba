/*
 * Holds what skills have in common: setup with a cooldown, the check whether a release is allowed,
 * the start with a voice clip and the walk into range. `Init` fixes configuration and cooldown,
 * `SetReleaseData` stores the aim, and `MoveToReleasePos` reads that aim on each call until it
 * reports arrival. Caster and target are weak references checked against a character id, so each
 * method copes with either being gone.
 */
#include "shooting/skills/base_skill_obj.h"

#include <utility>

#include "engine/math/random.h"
#include "shooting/presentation/shoot_audio_manager.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/runtime/power/shoot_power_manager.h"

namespace Velk::ShootingGame {
namespace {

/// Passive skills never start sooner than this after their character is set up.
constexpr float kPassiveInitialCooldownFloor = 0.5f;
/// Squared length below which a release position counts as none.
constexpr float kNoPositionSqr = 1e-10f;

// One shared default record stands in for a missing configuration. It keeps `info` non-null, which
// `GetConsume` and `GetSkillInfo` rely on when they dereference it unchecked.
const std::shared_ptr<const SkillInfo>& EmptyInfo() {
  static const auto empty = std::make_shared<const SkillInfo>();
  return empty;
}

// Null as well when the object still exists but now carries another id than the one stored with
// the reference.
ChaState* Resolve(const velk::Weak<ChaState>& ref, int32_t chaId) {
  ChaState* character = ref.Get();
  return character && character->chaId == chaId ? character : nullptr;
}

}  // namespace

BaseSkillObj::BaseSkillObj() : info(EmptyInfo()) {}

BaseSkillObj::~BaseSkillObj() = default;

ChaState* BaseSkillObj::GetCaster() const { return Resolve(_caster, _casterChaId); }

void BaseSkillObj::SetCaster(ChaState* caster) {
  _caster = caster;
  _casterChaId = caster ? caster->chaId : 0;
}

ChaState* BaseSkillObj::GetLockSkillTarget() const {
  return Resolve(_lockSkillTarget, _lockSkillTargetChaId);
}

void BaseSkillObj::SetLockSkillTarget(ChaState* target) {
  _lockSkillTarget = target;
  _lockSkillTargetChaId = target ? target->chaId : 0;
}

void BaseSkillObj::Init(ChaState* caster, std::shared_ptr<const SkillInfo> skillInfo,
                        int32_t classType, bool initial) {
  skillClassType = classType;
  info = std::move(skillInfo);
  if (!info) info = EmptyInfo();
  SetCaster(caster);
  // The factor is not clamped: a reduction beyond 100 % gives a negative cooldown.
  float factor = 1.0f;
  // The reduction is in ten-thousandths: 2500 gives a factor of 0.75, so a cooldown of 8 s becomes
  // 6 s.
  if (caster) factor = 1.0f - caster->GetProperty()->cdReductionPer / 10000.0f;
  float baseTime = info->cooldown;
  if (initial) {
    baseTime = info->initialCooldown;
    // The floor applies to the base time, before the factor: an initial cooldown of 0 is raised to
    // 0.5 s and, with a reduction of 2500, ends at 0.375 s.
    if (info->skillType == int32_t(ESkillType::Passive) && baseTime < kPassiveInitialCooldownFloor)
      baseTime = kPassiveInitialCooldownFloor;
  }
  CD = factor * baseTime;
}

void BaseSkillObj::Init(ChaState* caster, std::shared_ptr<const SkillInfo> skillInfo) {
  info = std::move(skillInfo);
  if (!info) info = EmptyInfo();
  SetCaster(caster);
}

void BaseSkillObj::CopyData(BaseSkillObj& other) {
  // Release data, elapsed time and the running and finished flags are not copied. If the other
  // skill's caster no longer resolves, the copy has none and takes the unreduced cooldown.
  Init(other.GetCaster(), other.info, other.skillClassType, false);
}

void BaseSkillObj::SetReleaseData(ChaState* lockTarget, velk::Vector3 position,
                                  velk::Quaternion rotation) {
  SetLockSkillTarget(lockTarget);
  releasePos = position;
  releaseRotate = rotation;
}

int32_t BaseSkillObj::GetConsume() const {
  const ChaState* caster = GetCaster();
  const int32_t reduction = caster ? caster->GetProperty()->powerConsumeReductionFixed : 0;
  return info->consume - reduction;
}

bool BaseSkillObj::GetCheckNoConsume() const {
  const ChaState* caster = GetCaster();
  if (!caster) return false;
  const int32_t chance = caster->GetProperty()->powerConsumeProbabilityReturn;
  if (chance < 1) return false;
  // A chance of 2500 succeeds about one time in four. Each call draws anew, so a release should
  // ask once and keep the answer.
  return velk::Random::Value() < float(chance) / 10000.0f;
}

bool BaseSkillObj::MeetConditions() {
  if (CD > 0.0f) return false;
  const ChaState* caster = GetCaster();
  if (!caster || caster->IsDead) return false;
  // Asked from the buttons too, between levels: no power manager is made for the question.
  const ShootPowerManager* power = ShootPowerManager::TryInstance();
  // Having exactly the cost is enough. Without a manager the power counts as 0, which still allows
  // a skill whose cost is reduced to 0 or below.
  if ((power ? power->GetPowerPoint() : 0) < GetConsume()) return false;
  return !caster->IsSkillIntervalCD();
}

void BaseSkillObj::DoStart() {
  // Set before the voice is chosen, since a skill without clips returns early and must still count
  // as running.
  isRunning = true;
  const auto& clips = info->heroVoicePath;
  if (clips.empty()) return;
  // The upper end is excluded and is n - 1, so the last of two or more clips never plays.
  const int32_t index = velk::Random::Range(0, int32_t(clips.size()) - 1);
  const std::string& clip = clips[size_t(index)];
  if (clip.empty()) return;
  if (ShootAudioManager* audio = ShootAudioManager::TryInstance())
    audio->PlaySound(clip, nullptr, true);
}

bool BaseSkillObj::MoveToReleasePos() {
  ChaState* caster = GetCaster();
  if (!caster) return false;
  velk::Vector3 target = releasePos;
  if (target.SqrMagnitude() < kNoPositionSqr) {
    const ChaState* locked = GetLockSkillTarget();
    // Read again on each call, so the walk follows a locked target that moves.
    target = locked ? locked->Position() : velk::Vector3::Zero();
  }
  // Strictly closer is required: with a release distance of 5, 4.9 arrives and 5.0 keeps walking.
  // On arrival a zero order replaces the last walking order.
  if (velk::Vector3::Distance(caster->Position(), target) < info->releaseDistance) {
    caster->OrderSkillMoveTo(velk::Vector3::Zero(), 0.0f);
    return true;
  }
  caster->OrderSkillMoveTo(target, caster->GetProperty()->GetMoveSpeed(0.0f));
  return false;
}

}  // namespace Velk::ShootingGame
