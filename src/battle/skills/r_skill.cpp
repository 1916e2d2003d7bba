/*
 * Turns a skill's configured steps into running show items and plays its sounds. SetLSkill
 * supplies the logic half, Enable runs ShowSkill once to filter and place the steps, and Tick then
 * drives the items until showList is empty and the manager is asked to take the skill back.
 * attackPos and releaserPos hold the last known place of each side; the start positions are
 * computed from them, and the follow methods refresh them. Disable returns the items to the pool,
 * while Destroy destroys them.
 */
#include "battle/skills/r_skill.h"

#include "battle/audio/effect_audio_manager.h"
#include "battle/skills/l_skill.h"
#include "battle/skills/skill_config_manager.h"
#include "battle/skills/skill_data.h"
#include "battle/skills/skill_manager.h"
#include "battle/skills/skill_show_item.h"
#include "common/camera/camera_manager.h"
#include "engine/base/log.h"
#include "world/actors/castle/castle_manager.h"
#include "world/actors/castle/l_castle.h"
#include "world/actors/fight/fight_manager.h"
#include "world/troops/arm/arm_manager.h"
#include "world/troops/arm/l_arm.h"

namespace {

/// The kinds of show step.
enum class ShowKind : int32_t {
  Empty = 0,
  Effect = 1,
  Area = 2,
  AreaAlt = 3,
  CameraShake = 4,
  Nothing = 5,
  Sound = 6,
};

/// Where a step sits.
enum class ApplyObj : int32_t { Attacker = 0, Releaser = 1, Area = 2 };

/// Steps that show this briefly or less are refused.
constexpr float kMinApplyTime = 0.1f;
/// Area steps float this far above their side.
constexpr float kAreaLift = 0.2f;

// Kinds placed by the step's applyObj; the kinds in OnArea ignore it and use the area's anchor.
bool AtSide(int32_t eventId) {
  return eventId == int32_t(ShowKind::Effect) || eventId == int32_t(ShowKind::CameraShake) ||
         eventId == int32_t(ShowKind::Sound);
}

bool OnArea(int32_t eventId) {
  return eventId == int32_t(ShowKind::Area) || eventId == int32_t(ShowKind::AreaAlt);
}

/// Whether the side is the player's: an arm of the player or the player's castle.
bool IsPlayers(int64_t uid, bool isArm) {
  // A missing manager, arm or castle counts as not the player's, so a step limited to the player
  // stays hidden.
  if (isArm) {
    ArmManager* arms = ArmManager::TryInstance();
    LArm* arm = arms ? arms->GetArmy(uid) : nullptr;
    return arm && arm->IsMyself;
  }
  CastleManager* castles = CastleManager::TryInstance();
  LCastle* castle = castles ? castles->GetLCastle(uid) : nullptr;
  return castle && castle->GetIsSelf();
}

}  // namespace

RSkill::RSkill() { showList.reserve(8); }
RSkill::~RSkill() = default;

void RSkill::SetLSkill(LSkill* skill) { lSkill = velk::Ref<LSkill>(skill); }

// SetLSkill has to come first: without a logic skill nothing is shown, and the next Tick hands
// this object back.
void RSkill::Enable() { ShowSkill(); }

// Each early return leaves the list as it was. For a fresh skill that is empty, so the next Tick
// gives the skill back to the manager.
void RSkill::ShowSkill() {
  LSkill* logic = lSkill.Get();
  if (!logic) return;
  const auto* entries = SkillConfigManager::Instance()->GetShowList(logic->GetskillID());
  if (!entries) return;
  FightManager* fights = FightManager::TryInstance();
  LFight* fight = nullptr;
  if (!fights || !fights->GetFight(logic->GetattackUid(), fight)) {
    velk::LogError("释放技能没有找到战斗");
    return;
  }
  // Both places are read before the loop because GetShowPos computes from them, and the view test
  // below depends on its result.
  attackPos = fights->GetUidPos(logic->GetattackUid(), logic->GetattackIsArm());
  releaserPos = fights->GetUidPos(logic->GetreleaserUid(), logic->GetreleaserIsArm());
  SkillManager* manager = SkillManager::Instance();
  ArmManager* arms = ArmManager::TryInstance();
  CameraManager* cameras = CameraManager::TryInstance();
  // The configuration may be ended by a callback below; the steps stay alive through this copy.
  const std::vector<velk::Ref<SkillDataItem>> steps = *entries;
  for (const auto& held : steps) {
    SkillDataItem* entry = held.Get();
    if (!entry) continue;
    if (entry->eventId == int32_t(ShowKind::Empty)) {
      velk::LogWarning("skillId ={} 存在配置为空的技能", logic->GetskillID());
      continue;
    }
    if (entry->applyTime <= kMinApplyTime) {
      velk::LogWarning("skillId ={} 存在显示时间极小的特效", logic->GetskillID());
      continue;
    }
    if (!CheckSpicalApply(entry)) continue;
    const velk::Vector3 position = GetShowPos(entry);
    // Visibility is decided once, at release: a step outside the view gets no item later, even if
    // the camera moves to it. Without a camera manager nothing is shown.
    if (!cameras || !cameras->IsInViewRect(position)) continue;
    if (arms && arms->IsBuildStage()) continue;
    // A sound step with a path ends here whether or not audio is on, and it makes no item. A skill
    // with only such steps is therefore given back on the next Tick.
    if (entry->eventId == int32_t(ShowKind::Sound) && !entry->soundPath.empty()) {
      if (arms && arms->IsShowAudio()) {
        if (EffectAudioManager* effects = EffectAudioManager::TryInstance()) {
          effects->SpwanEffectAudio(AudioGroup::Skill, entry->soundPath, false, entry->delayTime,
                                    position);
        }
      }
      continue;
    }
    SkillShowItem* item = manager->GetSkillShowItem(entry->objPath);
    if (!item) continue;
    // The list holds the item strongly, so the item points back weakly; two strong references
    // would keep each other alive.
    item->skill = velk::Weak<RSkill>(this);
    item->ResetData(logic->GetattackUid(), entry, logic->GetareaType(), logic->AreaValues());
    showList.emplace_back(item);
  }
}

// Case 1 limits the step to the player's own attacking side, case 2 to the player's own releaser
// side; other values show it to everyone.
bool RSkill::CheckSpicalApply(const SkillDataItem* entry) const {
  const LSkill* logic = lSkill.Get();
  if (!logic) return false;
  switch (entry->showCheck) {
    case 1:
      return IsPlayers(logic->GetattackUid(), logic->GetattackIsArm());
    case 2:
      return IsPlayers(logic->GetreleaserUid(), logic->GetreleaserIsArm());
    default:
      return true;
  }
}

velk::Vector3 RSkill::GetShowPos(const SkillDataItem* entry) {
  if (!entry) return velk::Vector3::Zero();
  if (AtSide(entry->eventId)) return GetShowEffectPos(entry);
  if (OnArea(entry->eventId) && lSkill) {
    const velk::Vector3 area = lSkill->GetAreaShowPos();
    // Area values carry only x and z, so the height comes from the attacker: with attackPos.y at
    // 1.0 the step sits at 1.2.
    return {area.x, attackPos.y + kAreaLift, area.z};
  }
  return velk::Vector3::Zero();
}

// The two sides return their stored positions; only Area goes on to read the area values, which
// needs the logic skill.
velk::Vector3 RSkill::GetShowEffectPos(const SkillDataItem* entry) const {
  const LSkill* logic = lSkill.Get();
  switch (ApplyObj(entry->applyObj)) {
    case ApplyObj::Attacker:
      return attackPos;
    case ApplyObj::Releaser:
      return releaserPos;
    case ApplyObj::Area:
      break;
    default:
      return velk::Vector3::Zero();
  }
  if (!logic) return velk::Vector3::Zero();
  const int32_t type = logic->GetareaType();
  if (type < 0) {
    velk::LogWarning("没有攻击区域位置 skillid{}", logic->GetskillID());
    return velk::Vector3::Zero();
  }
  if (type != int32_t(SkillAreaType::Circle) && type != int32_t(SkillAreaType::Sector))
    return velk::Vector3::Zero();
  const auto& values = logic->AreaValues();
  // A circle needs its centre's two values; a sector also needs its target point, which is values
  // 2 and 3.
  const size_t needed = type == int32_t(SkillAreaType::Circle) ? 2 : 4;
  if (!values || values->size() < needed) {
    velk::LogWarning("攻击区域位置错误 skillid{}", logic->GetskillID());
    return velk::Vector3::Zero();
  }
  const std::vector<float>& a = *values;
  const float y = releaserPos.y + kAreaLift;
  if (type == int32_t(SkillAreaType::Circle)) return {a[0], y, a[1]};
  // For values {3, 4, 8, 9} and releaserPos.y of 1.0, a sector gives (8, 1.2, 9).
  return {a[2], y, a[3]};
}

// Unlike GetShowPos, this asks the managers where a side is now and, through FollowSide, updates
// attackPos or releaserPos as a side effect.
velk::Vector3 RSkill::GetFollowPos(const SkillDataItem* entry) {
  LSkill* logic = lSkill.Get();
  if (!entry || !logic) return velk::Vector3::Zero();
  if (OnArea(entry->eventId)) return GetShowPos(entry);
  if (!AtSide(entry->eventId)) return velk::Vector3::Zero();
  switch (ApplyObj(entry->applyObj)) {
    case ApplyObj::Attacker:
      return GetAttackFollowPos(logic->GetattackUid(), logic->GetattackIsArm());
    case ApplyObj::Releaser:
      return GetDefineFollowPos(logic->GetreleaserUid(), logic->GetreleaserIsArm());
    case ApplyObj::Area: {
      const velk::Vector3 area = logic->GetApplyAreaShowPos();
      return {area.x, attackPos.y + kAreaLift, area.z};
    }
    default:
      return velk::Vector3::Zero();
  }
}

// Can be const although it changes a position, because the caller passes its own member in by
// reference.
velk::Vector3 RSkill::FollowSide(int64_t uid, bool isArm, velk::Vector3& stored) const {
  if (isArm) {
    ArmManager* arms = ArmManager::TryInstance();
    LArm* arm = arms ? arms->GetArmy(uid) : nullptr;
    // A dead or missing arm leaves the last living position in place, so an effect following it
    // stays there instead of jumping to zero.
    if (arm && !arm->isDeath) stored = arm->GetCurPosition();
  } else if (CastleManager* castles = CastleManager::TryInstance()) {
    stored = castles->GetCastleWorldPos(uid);
  }
  return stored;
}

velk::Vector3 RSkill::GetAttackFollowPos(int64_t uid, bool isArm) {
  return FollowSide(uid, isArm, attackPos);
}

velk::Vector3 RSkill::GetDefineFollowPos(int64_t uid, bool isArm) {
  return FollowSide(uid, isArm, releaserPos);
}

int32_t RSkill::GetRelationColor() const {
  const LSkill* logic = lSkill.Get();
  if (!logic) return 0;
  return SkillManager::Instance()->GetRelation(logic->GetattackUid(), logic->GetreleaserUid());
}

void RSkill::Tick(float deltaTime) {
  if (showList.empty()) {
    // Return straight after this call: the manager takes the skill back, so its state must not be
    // used further here.
    if (SkillManager* manager = SkillManager::TryInstance()) manager->DeleteSkill(this);
    return;
  }
  SkillManager* manager = SkillManager::TryInstance();
  // Going backwards means that erasing entry i shifts only entries already visited.
  for (size_t i = showList.size(); i-- > 0;) {
    // An item's Tick can call back and shorten the list, so the index is checked again on each
    // round.
    if (i >= showList.size()) continue;
    // This copy keeps the item alive after its list entry is erased, or if a callback empties the
    // list.
    velk::Ref<SkillShowItem> item = showList[i];
    if (!item) {
      showList.erase(showList.begin() + ptrdiff_t(i));
      continue;
    }
    // An item is collected on the Tick after it ends. When the last one goes, the skill itself
    // waits for one more Tick.
    if (item->IsEndStage()) {
      item->Disable();
      if (manager) manager->ReceiveSkillShowItem(item.Get());
      showList.erase(showList.begin() + ptrdiff_t(i));
      continue;
    }
    item->Tick(deltaTime);
  }
}

void RSkill::ReturnItems() {
  // The list is emptied before any item is disabled, so a call back into this object finds no
  // items and cannot return one twice.
  auto items = std::move(showList);
  showList.clear();
  SkillManager* manager = SkillManager::TryInstance();
  for (auto& item : items) {
    if (!item) continue;
    item->Disable();
    if (manager) manager->ReceiveSkillShowItem(item.Get());
  }
}

void RSkill::Disable() {
  Actor::Disable();
  // Items go back while lSkill is still set, so position queries made during their Disable still
  // have the logic skill.
  ReturnItems();
  lSkill.Reset();
}

void RSkill::Destroy() {
  // A second call does nothing. Items are destroyed here rather than pooled, so they must not also
  // pass through ReturnItems.
  if (isDestroyed) return;
  auto items = std::move(showList);
  showList.clear();
  lSkill.Reset();
  for (auto& item : items)
    if (item) item->Destroy();
  Actor::Destroy();
}
