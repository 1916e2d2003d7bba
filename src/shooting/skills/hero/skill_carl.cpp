/*
 * Runs a short timed cast that grants shield buffs on the player's side. DoStart copies what it
 * needs from the skill row, DoUpdate advances timeElapsed and acts when it crosses a mark, and
 * Shield does the handing out at 0.3 s. Shield uses the caster without a null test, so its call
 * has to stay behind the DeadCheck in DoUpdate.
 */
#include <cmath>

#include "engine/base/convert.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/skills/base_buff_obj.h"
#include "shooting/skills/hero/hero_skills.h"
#include "shooting/skills/shoot_buff_manager.h"

namespace Velk::ShootingGame {
namespace {

/// The maze upgrade that shields every hero, asked by its first id.
constexpr int32_t kTeamShieldMazeBuffId = 104501;

bool IsHero(const ChaState& character) {
  const int32_t type = character.characterInfo.chaType;
  return type == int32_t(EChaType::MainPlayer) || type == int32_t(EChaType::TeamPlayer);
}

/// Health in 1/10,000 of the HP limit, truncated; 0 for an empty limit.
int32_t HpRatio(const ChaState& character) {
  const int32_t limit = character.GetProperty()->GetHPLimit();
  if (limit <= 0 || !character.resource) return 0;
  // Dividing in double keeps the fraction until the final truncation: 1 of 3 HP gives 3333.
  return int32_t(std::trunc(double(character.resource->hp) / limit * 10000.0));
}

}  // namespace

void SkillCarlActive::DoStart() {
  BaseSkillObj::DoStart();
  configBuffId = info->buffId1;
  configAnimDuration = info->skillAnimDuration;
  if (ChaState* caster = GetCaster()) caster->PlaySkillAnim(info->skillAnimName);
}

void SkillCarlActive::DoUpdate(float deltaTime) {
  const float previous = timeElapsed;
  timeElapsed += deltaTime;
  if (hero::ReachedInclusive(previous, timeElapsed, configLogicTime)) {
    if (hero::DeadCheck(*this)) return;
    hero::PlayOnce(audioPath1);
    Shield();
  }
  // Tested after the shield mark, so one long update that crosses both still hands out the shield
  // before the skill ends.
  if (hero::ReachedInclusive(previous, timeElapsed, configAnimDuration)) {
    if (ChaState* caster = GetCaster()) caster->StopSkill();
    isFinish = true;
  }
}

void SkillCarlActive::Shield() {
  ChaState* caster = GetCaster();
  CharacterManager* characters = CharacterManager::TryInstance();
  if (!characters) return;
  // A copy of the list, so the loops below stay valid even if giving a buff changes the manager's
  // own.
  const std::vector<velk::Ref<ChaState>> ours = characters->ourChars;
  const BaseBuffObj* maze = caster->GetBuffObj(kTeamShieldMazeBuffId);
  if (!maze) {
    // The weakest hero; on a tie the main player. The dead are passed over: a shield on a corpse
    // is lost with it at its next step.
    ChaState* chosen = nullptr;
    int32_t chosenRatio = 0;
    for (const velk::Ref<ChaState>& candidate : ours) {
      if (!IsHero(*candidate) || candidate->IsDead) continue;
      // Compares shares, not points: 450 of 500 HP gives 9000 and 3000 of 6000 gives 5000, so the
      // second hero is chosen despite having more health.
      const int32_t ratio = HpRatio(*candidate);
      const bool better = chosenRatio == 0 || ratio < chosenRatio ||
                          (ratio == chosenRatio && candidate->IsMainPlayer());
      if (!chosen || better) {
        chosen = candidate.Get();
        chosenRatio = ratio;
      }
    }
    hero::GiveBuff(configBuffId, chosen);
    return;
  }
  const auto scale = hero::ArgAt(*maze, 0);
  for (const velk::Ref<ChaState>& member : ours) {
    if (!IsHero(*member) || member->IsDead) continue;
    velk::Ref<BaseBuffObj> shield =
        ShootBuffManager::Instance()->CreateBuffObj(member.Get(), configBuffId);
    // The argument is a plain factor, applied before AddBuff so that the buff arrives already
    // scaled: a shield of 200 with argument 3 becomes 600. Without the argument the shield keeps
    // its value.
    if (PropertyInfo* prop = shield->GetPropInfo(); prop && scale)
      prop->shield = velk::SaturateToInt<int32_t>(double(prop->shield) * *scale);
    member->AddBuff(shield.Get());
  }
}

}  // namespace Velk::ShootingGame
