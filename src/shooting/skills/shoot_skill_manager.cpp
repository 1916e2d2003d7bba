#include "shooting/skills/shoot_skill_manager.h"

#include <utility>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "script/lua_manager.h"
#include "shooting/events/shoot_script_functions.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/skills/base_skill_obj.h"

namespace Velk::ShootingGame {
namespace {

/// The class key of a skill: passive and tower skills share one class each, whatever their id.
int32_t ClassKeyOf(const SkillInfo& info, int32_t skillId) {
  if (info.skillType == int32_t(ESkillType::Passive)) return int32_t(ESkillClassType::PassiveSkill);
  if (info.skillType == int32_t(ESkillType::Tower)) return int32_t(ESkillClassType::Tower);
  return skillId / 100 * 100;
}

/// The scripts' record of a skill, or none when they give no table or one that does not fit.
std::shared_ptr<const SkillInfo> FetchSkillInfo(int32_t skillId) {
  std::optional<velk::LuaValue> row =
      ShootScriptFunctions::FirstResult(ShootScriptFunctions::kGetSkillCSharpInfo, {skillId});
  if (!row || row->GetKind() != velk::LuaValue::Kind::Table) return nullptr;
  try {
    return std::make_shared<const SkillInfo>(LuaManager::Instance()->ToNative<SkillInfo>(*row));
  } catch (const std::exception& error) {
    velk::LogError("{}({}) gave a table that is no skill record: {}",
                   ShootScriptFunctions::kGetSkillCSharpInfo, skillId, error.what());
    return nullptr;
  }
}

const std::shared_ptr<const SkillInfo>& EmptySkillInfo() {
  static const auto empty = std::make_shared<const SkillInfo>();
  return empty;
}

}  // namespace

ShootSkillManager::ShootSkillManager() : skillTypeDict(ShootClassTables::Get().Skills()) {}

ShootSkillManager::~ShootSkillManager() = default;

std::shared_ptr<const SkillInfo> ShootSkillManager::GetSharedSkillConfig(int32_t skillId) {
  if (const auto* cached = skillInfoCache.Find(skillId)) return *cached;
  auto fetched = FetchSkillInfo(skillId);
  if (!fetched) return EmptySkillInfo();
  skillInfoCache.Set(skillId, fetched);
  return fetched;
}

const SkillInfo& ShootSkillManager::GetSkillConfigById(int32_t skillId) {
  // The shared record outlives the call: the cache or the empty record holds it.
  return *GetSharedSkillConfig(skillId);
}

velk::Ref<BaseSkillObj> ShootSkillManager::MakeSkillObject(int32_t key) const {
  auto found = skillTypeDict.find(key);
  if (found == skillTypeDict.end())
    throw velk::KeyError(fmt::format("no shooting skill class for the class key {}", key));
  return found->second();
}

velk::Ref<BaseSkillObj> ShootSkillManager::CreateSkillObjById(ChaState* caster, int32_t skillId,
                                                              bool initial) {
  std::shared_ptr<const SkillInfo> info = GetSharedSkillConfig(skillId);
  const int32_t key = ClassKeyOf(*info, skillId);
  velk::Ref<BaseSkillObj> skill = MakeSkillObject(key);
  skill->Init(caster, std::move(info), key, initial);
  return skill;
}

velk::Ref<BaseSkillObj> ShootSkillManager::FreshCopy(BaseSkillObj* skill) const {
  velk::Ref<BaseSkillObj> fresh = MakeSkillObject(skill->skillClassType);
  fresh->CopyData(*skill);
  return fresh;
}

void ShootSkillManager::AddActiveSkill(ChaState* caster, int32_t skillId) {
  if (skillId < 1) return;
  activeSkillList.push_back(CreateSkillObjById(caster, skillId, true));
}

BaseSkillObj* ShootSkillManager::GetActiveSkillDataByIndex(int32_t index) const {
  if (index < 0 || size_t(index) >= activeSkillList.size()) return nullptr;
  return activeSkillList[size_t(index)].Get();
}

void ShootSkillManager::PlayActiveSkill(int32_t index, ChaState* lockTarget, velk::Vector3 position,
                                        velk::Quaternion rotation) {
  if (index < 0 || size_t(index) >= activeSkillList.size())
    throw velk::IndexError(
        fmt::format("no skill button {} (the level has {})", index, activeSkillList.size()));
  // The released object stays owned here while its start runs, whatever the start does to the
  // button list.
  velk::Ref<BaseSkillObj> skill = activeSkillList[size_t(index)];
  skill->SetReleaseData(lockTarget, position, rotation);
  skill->DoStart();
  runningSkillList.push_back(skill);
  velk::Ref<BaseSkillObj> fresh = FreshCopy(skill.Get());
  if (size_t(index) < activeSkillList.size() && activeSkillList[size_t(index)] == skill)
    activeSkillList[size_t(index)] = std::move(fresh);
}

void ShootSkillManager::PlaySkill(ChaState* caster, const std::vector<int32_t>& skillIds) {
  for (int32_t skillId : skillIds) {
    if (skillId != 0) PlaySkill(caster, skillId);
  }
}

velk::Ref<BaseSkillObj> ShootSkillManager::PlaySkill(ChaState* caster, int32_t skillId) {
  velk::Ref<BaseSkillObj> skill = CreateSkillObjById(caster, skillId, false);
  PlaySkill(skill.Get());
  return skill;
}

void ShootSkillManager::PlaySkill(BaseSkillObj* skillObj) {
  if (!skillObj || !skillObj->IsAlive()) throw velk::NullReferenceError("PlaySkill: no skill");
  // Shared ownership for the whole call: the start may replace the map entry that owned it.
  const velk::Ref<BaseSkillObj> skill(skillObj);
  switch (ESkillType(skill->info->skillType)) {
    case ESkillType::None:
    case ESkillType::Passive:
    case ESkillType::PassiveCondition:
      skill->DoStart();
      runningSkillList.push_back(skill);
      return;
    case ESkillType::AIActive: {
      skill->DoStart();
      runningSkillList.push_back(skill);
      velk::Ref<BaseSkillObj> fresh = FreshCopy(skill.Get());
      // Replaced in place, so that an AI walking the map meets the fresh copy in the same slot.
      if (ChaState* caster = skill->GetCaster()) caster->skills.Set(skill->info->id, fresh);
      return;
    }
    default:
      return;
  }
}

bool ShootSkillManager::CheckSkillReleaseDistance(BaseSkillObj* skill) const {
  if (!skill) return false;
  const ChaState* caster = skill->GetCaster();
  if (!caster) return false;
  const ChaState* target = caster->GetAttackTarget();
  if (!target || skill->info->releaseDistance <= 0.0f) return false;
  const float gap = velk::Vector3::Distance(caster->Position(), target->Position()) -
                    target->characterInfo.bodyRadius;
  return gap < skill->info->releaseDistance;
}

void ShootSkillManager::DoUpdate(float deltaTime) {
  for (const velk::Ref<BaseSkillObj>& skill : activeSkillList)
    skill->CD -= deltaTime;
  // By index with the length read afresh: skills started during the walk run in this frame too.
  for (size_t i = 0; i < runningSkillList.size();) {
    const velk::Ref<BaseSkillObj> skill = runningSkillList[i];
    skill->DoUpdate(deltaTime);
    if (!skill->isFinish) {
      ++i;
      continue;
    }
    skill->isRunning = false;
    skill->DoDestroy();
    // The skill's own steps may have moved it in the list; take it out where it now is and go on
    // with the element that took its place.
    for (size_t j = 0; j < runningSkillList.size(); ++j) {
      if (runningSkillList[j] != skill) continue;
      runningSkillList.erase(runningSkillList.begin() + std::ptrdiff_t(j));
      i = j;
      break;
    }
  }
}

void ShootSkillManager::Dispose() {
  if (_disposed) return;
  _disposed = true;
  // Casters and effects may have been destroyed before this manager at the level's end: the
  // skills reach them through checked references, and a failing clean-up must not stop the rest.
  const std::vector<velk::Ref<BaseSkillObj>> running = runningSkillList;
  for (const velk::Ref<BaseSkillObj>& skill : running) {
    try {
      skill->DoDestroy();
    } catch (const std::exception& error) {
      velk::LogError("a shooting skill ({}) failed its clean-up at the level's end: {}",
                     skill->info->id, error.what());
    }
  }
}

}  // namespace Velk::ShootingGame
