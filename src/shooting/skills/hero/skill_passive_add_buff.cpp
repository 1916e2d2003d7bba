// The generic passive and tower classes, and the registration of every hero skill class.
#include "engine/math/random.h"
#include "shooting/presentation/shoot_audio_manager.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/skills/base_buff_obj.h"
#include "shooting/skills/hero/hero_skills.h"
#include "shooting/skills/shoot_buff_manager.h"
#include "shooting/skills/shoot_class_tables.h"

namespace Velk::ShootingGame {

// Does all its work at the start: each buff of the row is created once and offered to the
// characters of both sides, then the skill finishes.
void SkillPassiveAddBuff::DoStart() {
  // No base start: a passive has no voice of its own, only a button row's.
  isRunning = true;
  const auto& clips = info->heroVoicePath;
  // The empty test is needed before the index is drawn, since without clips there is nothing to
  // index.
  if (info->skillType == int32_t(ESkillType::Active) && !clips.empty()) {
    const int32_t index = velk::Random::Range(0, int32_t(clips.size()) - 1);
    hero::PlayOnce(clips[size_t(index)]);
  }
  ShootBuffManager* buffs = ShootBuffManager::Instance();
  CharacterManager* characters = CharacterManager::TryInstance();
  ChaState* caster = GetCaster();
  for (int32_t buffId : {info->buffId1, info->buffId2, info->buffId3}) {
    // An id of 0 marks an unused slot; the slots after it are still handled.
    if (buffId == 0) continue;
    const BuffInfo row = buffs->GetBuffConfigById(buffId);
    // Created without an owner, unlike a buff made for one character, because the same object is
    // offered to many. The releaser is set before the buff is cached or offered.
    velk::Ref<BaseBuffObj> buff = buffs->CreateBuffObj(buffId);
    buff->SetReleaser(caster);
    // A duration of zero or less counts as lasting. A row with duration 0 aimed at neither Self
    // nor MainPlayer is cached; the same row with duration 5 is only offered to those present now.
    const bool lasting = row.duration <= 0.0f;
    const bool forOthers = row.targetType != int32_t(EBuffTargetType::Self) &&
                           row.targetType != int32_t(EBuffTargetType::MainPlayer);
    if (lasting && forOthers) buffs->CachePassiveSkillBuff(buff.Get());
    // Comes after the caching, so a lasting buff is kept even when there is no character manager
    // to offer it to.
    if (!characters) continue;
    // Copies: a buff given may spawn, kill or move characters between the lists.
    for (const auto* side : {&characters->ourChars, &characters->enemysChars}) {
      const std::vector<velk::Ref<ChaState>> members = *side;
      for (const velk::Ref<ChaState>& member : members)
        buffs->JudgeAddPassiveBuff(member.Get(), buff.Get());
    }
  }
  isFinish = true;
}

// Puts a tower character at the release position. isFinish is set first, so the skill ends on the
// early returns too, and the tower remains as a character of its own.
void SkillTower::DoStart() {
  BaseSkillObj::DoStart();
  isFinish = true;
  ChaState* caster = GetCaster();
  if (caster) caster->StopSkill();
  CharacterManager* characters = CharacterManager::TryInstance();
  if (!characters) return;
  ChaState* tower = characters->CreateCharacter(info->param1, 1, releasePos, kTowerYaw, 1.0f, 2.2f,
                                                1.0f, true, {});
  if (!tower) return;
  // The row holds the size as decimals and the fraction is cut off, so 2.9 becomes 2.
  tower->characterInfo.towerWidth = velk::TruncToInt(info->releaseParam1);
  tower->characterInfo.towerHeight = velk::TruncToInt(info->releaseParam2);
  _tower = ChaLink(tower);
}

// Ties each skill class type to the class that runs it. A new hero skill needs its own line here,
// and its class type must match the one its skill row uses.
void RegisterHeroSkills(ShootClassTables& tables) {
  tables.AddSkill<SkillPassiveAddBuff>(ESkillClassType::PassiveSkill);
  tables.AddSkill<SkillTower>(ESkillClassType::Tower);
  tables.AddSkill<SkillVeronicaActive>(ESkillClassType::VeronicaActiveSkill);
  tables.AddSkill<SkillVeronicaAI>(ESkillClassType::VeronicaAISkill);
  tables.AddSkill<SkillCarlActive>(ESkillClassType::CarlActiveSkill);
  tables.AddSkill<SkillEmilialActive>(ESkillClassType::EmiliaActiveSkill);
  tables.AddSkill<SkillEmiliaAI>(ESkillClassType::EmiliaAISkill);
  tables.AddSkill<SkillSaclayActive>(ESkillClassType::SaclayActiveSkill);
  tables.AddSkill<SkillRosalindActive>(ESkillClassType::RosalindActiveSkill);
  tables.AddSkill<SkillLiYuanyuanActive>(ESkillClassType::LiYuanyuanActiveSkill);
  tables.AddSkill<SkillLiYuanyuanAI>(ESkillClassType::LiYuanyuanAISkill);
  tables.AddSkill<SkillGretelActive>(ESkillClassType::GretelActiveSkill);
  tables.AddSkill<SkillGretelPassive>(ESkillClassType::GretelPassiveSkill);
  tables.AddSkill<SkillLeiaActive>(ESkillClassType::LeiaActiveSkill);
  tables.AddSkill<SkillXavierActive>(ESkillClassType::XavierActiveSkill);
  tables.AddSkill<SkillTissifActive>(ESkillClassType::TissifActiveSkill);
  tables.AddSkill<SkillThomasActive>(ESkillClassType::ThomasActiveSkill);
  tables.AddSkill<SkillEagleActive>(ESkillClassType::EagleActiveSkill);
  tables.AddSkill<SkillEagleAI>(ESkillClassType::EagleAISkill);
  tables.AddSkill<SkillHonusActive>(ESkillClassType::HonusActiveSkill);
}

// Hands the function to the class package macro; no other code here calls it.
VELK_SHOOT_CLASS_PACKAGE(RegisterHeroSkills)

}  // namespace Velk::ShootingGame
