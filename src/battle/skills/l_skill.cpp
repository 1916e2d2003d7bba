/*
 * Stores what a released skill needs to be shown: its id and area values, and the two sides of its
 * fight. The two Updata methods fill it, the position getters turn the flat area values into
 * ground points, and Disable clears the handler and the area before the object is used again.
 */
#include "battle/skills/l_skill.h"

#include "engine/base/log.h"
#include "world/actors/fight/l_fight.h"

void LSkill::UpdataSkillData(int32_t skillId, int32_t type, std::vector<float> args) {
  skillID = skillId;
  areaType = type;
  // A new vector is made instead of changing the old one, so holders of the earlier values are
  // unaffected.
  skillAreaData = std::make_shared<const std::vector<float>>(std::move(args));
}

void LSkill::UpdataFightData(LFight* fight) {
  if (!fight) return;
  attackUid = fight->GetUid();
  attackIsArm = fight->GetisArm();
  releaserUid = fight->GetmainEnemyUid();
  releaserIsArm = fight->GetmainEnemyIsArm();
}

void LSkill::SendMessage(int32_t id, const std::vector<velk::Object*>& args) {
  if (messageHandler) messageHandler(id, args);
}

velk::Vector3 LSkill::GetAreaShowPos() const {
  // An area needs at least its anchor's two coordinates.
  if (areaType > 0 && skillAreaData && skillAreaData->size() >= 2) {
    const std::vector<float>& a = *skillAreaData;
    return {a[0], 0.0f, a[1]};
  }
  velk::LogWarning("编辑器存在攻击区域，数据没有 skillId= {}", skillID);
  return velk::Vector3::Zero();
}

velk::Vector3 LSkill::GetApplyAreaShowPos() const {
  if (areaType <= 0 || !skillAreaData || skillAreaData->empty()) {
    velk::LogWarning("skillID={}特效跟随区域位置显示 没有攻击区域数据", skillID);
    return velk::Vector3::Zero();
  }
  const std::vector<float>& a = *skillAreaData;
  if (areaType == int32_t(SkillAreaType::Circle) && a.size() >= 2) return {a[0], 0.0f, a[1]};
  // A sector's values start with its apex: {1, 2, 5, 6} gives (5, 0, 6) here, while GetAreaShowPos
  // gives (1, 0, 2).
  if (areaType == int32_t(SkillAreaType::Sector) && a.size() >= 4) return {a[2], 0.0f, a[3]};
  return velk::Vector3::Zero();
}

std::vector<float> LSkill::GetskillAreaData() const {
  return skillAreaData ? *skillAreaData : std::vector<float>();
}

void LSkill::SetskillAreaData(std::vector<float> values) {
  skillAreaData = std::make_shared<const std::vector<float>>(std::move(values));
}

void LSkill::Disable() {
  Actor::Disable();
  messageHandler = nullptr;
  // Below 0 means no area was set; RSkill warns about that, but not about 0.
  areaType = -1;
  skillAreaData.reset();
}
