/*
 * Loads three configuration assets and indexes them by id for lookups during battle. Init starts
 * the loads, each callback unwraps its object and rebuilds the matching dictionaries, and the
 * getters read only those dictionaries. The loads finish independently, so a getter may run before
 * its data is there and then gives its empty or default answer. _roleEffectsArrived tells "not
 * loaded yet" from "role not configured". Destroy empties everything and releases the asset
 * references.
 */
#include "battle/skills/skill_config_manager.h"

#include <charconv>
#include <string_view>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "battle/skills/role_anim_attach.h"
#include "battle/skills/role_anim_show.h"
#include "battle/skills/skill_data.h"
#include "engine/base/log.h"
#include "engine/content/data_asset.h"
#include "world/actors/base/soldier_type.h"

namespace {

/// The configuration object of a loaded data asset (or the object itself).
template <class T>
T* LoadedValue(velk::Object* loaded) {
  // A load may deliver a DataAsset wrapper or the configuration object itself; a result of another
  // type ends as null, which the Index methods accept.
  if (auto* asset = velk::Cast<velk::DataAsset>(loaded)) return asset->ValueAs<T>();
  return velk::Cast<T>(loaded);
}

std::string_view Trimmed(std::string_view text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

/// Calls `visit` with every piece of `text` between "|" that reads as an integer as a whole
/// (blanks around it allowed).
template <class Visit>
void ForEachId(std::string_view text, Visit&& visit) {
  // "1| 2|x|" visits 1 and 2: the blank is trimmed, while "x" and the empty last piece are
  // skipped. A number too large for int32_t is skipped as well, because from_chars reports an
  // error.
  while (true) {
    const size_t bar = text.find('|');
    const std::string_view piece = Trimmed(text.substr(0, bar));
    int32_t value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // The end check refuses pieces that only begin with a number, such as "12a".
    if (error == std::errc() && end == piece.data() + piece.size() && !piece.empty()) visit(value);
    if (bar == std::string_view::npos) return;
    text.remove_prefix(bar + 1);
  }
}

void ReleaseRef(velk::Ref<Velk::Res::AssetReference>& ref) {
  if (ref) ref->Release();
  ref.Reset();
}

}  // namespace

SkillConfigManager::SkillConfigManager() = default;
SkillConfigManager::~SkillConfigManager() = default;

void SkillConfigManager::Init() {
  // A second Init (a world entered again before the manager was ended) loads afresh.
  ReleaseRefs();
  ResManager* resources = ResManager::Instance();
  skillRef = resources->AsyncLoadAsset(
      SkillConfigPath, ResManager::LoadCallback(this, &SkillConfigManager::OnSkillDataLoaded));
  roleSkillRef = resources->AsyncLoadAsset(
      RoleEffectConfigPath,
      ResManager::LoadCallback(this, &SkillConfigManager::OnRoleEffectsLoaded));
  roleSkillAttachRef = resources->AsyncLoadAsset(
      SkillEffectConfigPath,
      ResManager::LoadCallback(this, &SkillConfigManager::OnAttachEffectsLoaded));
}

void SkillConfigManager::OnSkillDataLoaded(velk::Object* loaded) {
  IndexSkillData(LoadedValue<SkillData>(loaded));
}

void SkillConfigManager::OnRoleEffectsLoaded(velk::Object* loaded) {
  IndexRoleEffects(LoadedValue<RoleAnimShow>(loaded));
}

void SkillConfigManager::OnAttachEffectsLoaded(velk::Object* loaded) {
  IndexAttachEffects(LoadedValue<RoleAnimAttach>(loaded));
}

void SkillConfigManager::IndexSkillData(SkillData* data) {
  _skillConfigData = velk::Ref<SkillData>(data);
  _skillConfigDic.clear();
  if (!data) return;
  for (const auto& skill : data->skillDataMap) {
    // try_emplace keeps the first record when an id occurs twice; the other indexes here follow
    // the same rule.
    if (skill) _skillConfigDic.try_emplace(skill->Id, skill);
  }
}

void SkillConfigManager::IndexRoleEffects(RoleAnimShow* data) {
  // Set even when the asset came back null, so that later lookups treat a role as unconfigured
  // rather than still loading.
  _roleEffectsArrived = true;
  _roleEffectDic.clear();
  _roleEffectConfigDic.clear();
  _roleEffectAttackSoundPath.clear();
  _roleEffectRunSoundPath.clear();
  if (!data) return;
  for (const auto& role : data->roleItem) {
    if (!role) continue;
    ActionsByAnim actions;
    for (const auto& action : role->roleAnim) {
      if (action) actions.try_emplace(action->actionType, action);
    }
    // A repeated role id is dropped whole, so a role's actions and sounds all come from the same
    // record.
    if (!_roleEffectDic.try_emplace(role->roleId, role).second) continue;
    _roleEffectConfigDic.emplace(role->roleId, std::move(actions));
    _roleEffectAttackSoundPath.emplace(role->roleId, role->battleSound);
    _roleEffectRunSoundPath.emplace(role->roleId, role->runSound);
  }
}

void SkillConfigManager::IndexAttachEffects(RoleAnimAttach* data) {
  _roleEffectAttachConfigDic.clear();
  if (!data) return;
  for (const auto& attach : data->attachItem) {
    if (attach) _roleEffectAttachConfigDic.try_emplace(attach->id, attach);
  }
}

// The pointer leads into the record held by the dictionary, so it lasts only as long as that
// record. A caller that may trigger Destroy while reading has to copy the list first, as
// RSkill::ShowSkill does.
const SkillConfigManager::ShowList* SkillConfigManager::GetShowList(int32_t skillId) const {
  auto found = _skillConfigDic.find(skillId);
  if (found == _skillConfigDic.end()) {
    velk::LogError("dont have skill id{}", skillId);
    return nullptr;
  }
  return &found->second->itemList;
}

std::string SkillConfigManager::RoleSound(int32_t roleID, bool attack) const {
  // Before the role data arrives the answer is empty without a warning, as the role may still turn
  // out to have a sound.
  if (!_roleEffectsArrived) return {};
  const auto& paths = attack ? _roleEffectAttackSoundPath : _roleEffectRunSoundPath;
  auto found = paths.find(roleID);
  if (found != paths.end()) return found->second;
  velk::LogWarning("role id= {}没有环境音效", roleID);
  return {};
}

std::string SkillConfigManager::GetRoleAttackSound(int32_t roleID) const {
  return RoleSound(roleID, true);
}

std::string SkillConfigManager::GetRoleRunSound(int32_t roleID) const {
  return RoleSound(roleID, false);
}

// Null covers both an unknown role and a role without a record for this animation.
RoleAction* SkillConfigManager::GetRoleAnim(int32_t roleId, int32_t anim) const {
  auto role = _roleEffectConfigDic.find(roleId);
  if (role == _roleEffectConfigDic.end()) return nullptr;
  auto action = role->second.find(anim);
  return action == role->second.end() ? nullptr : action->second.Get();
}

// Resolves an id list and a target kind to one hit effect. Each distinct list is parsed once and
// its kind table kept in targetId. With "5|7", where 5 serves "1|2" and 7 serves "2|0", kind 2
// gives 5 because it comes first, and kind 3 gives 7 through the fallback kind 0.
AttachObj* SkillConfigManager::GetAttachTargetAnim(const std::string& attach, int32_t target) {
  if (attach.empty()) return nullptr;
  auto cached = targetId.find(attach);
  if (cached == targetId.end()) {
    AttachByTarget byTarget;
    ForEachId(attach, [&](int32_t id) {
      auto found = _roleEffectAttachConfigDic.find(id);
      if (found == _roleEffectAttachConfigDic.end()) {
        velk::LogWarning("受击特效id={}不存在", id);
        // Leaves only the lambda, so the remaining ids in the list are still read.
        return;
      }
      // Earlier ids keep the kinds they serve.
      ForEachId(found->second->targetType,
                [&](int32_t kind) { byTarget.try_emplace(kind, found->second); });
    });
    cached = targetId.emplace(attach, std::move(byTarget)).first;
  }
  const AttachByTarget& byTarget = cached->second;
  if (auto hit = byTarget.find(target); hit != byTarget.end()) return hit->second.Get();
  // Reached only when no listed effect names this kind; without a kind 0 entry the result is null.
  if (auto fallback = byTarget.find(0); fallback != byTarget.end()) return fallback->second.Get();
  return nullptr;
}

AttackTarget SkillConfigManager::GetTargetType(int32_t roleID) const {
  auto found = _roleEffectDic.find(roleID);
  // An unknown role, or one asked for before loading, aims at single soldiers.
  if (found == _roleEffectDic.end()) return AttackTarget::Soldier;
  return AttackTarget(found->second->attackArea);
}

bool SkillConfigManager::IsRoleAnimRandom(int32_t roleID) const {
  if (!_roleEffectsArrived) return false;
  auto found = _roleEffectDic.find(roleID);
  // Once the data is loaded, a role without a record counts as random; before that the answer is
  // false for every role.
  return found == _roleEffectDic.end() || found->second->animRandom;
}

void SkillConfigManager::ReleaseRefs() {
  ReleaseRef(skillRef);
  ReleaseRef(roleSkillRef);
  ReleaseRef(roleSkillAttachRef);
}

void SkillConfigManager::Destroy() {
  _skillConfigData.Reset();
  _skillConfigDic.clear();
  _roleEffectConfigDic.clear();
  _roleEffectDic.clear();
  _roleEffectAttackSoundPath.clear();
  _roleEffectRunSoundPath.clear();
  _roleEffectAttachConfigDic.clear();
  targetId.clear();
  // Back to the "not loaded" state, so sound lookups after this stay quiet instead of warning
  // about missing roles.
  _roleEffectsArrived = false;
  ReleaseRefs();
}
