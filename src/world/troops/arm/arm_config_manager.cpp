/*
 * Loads the two arm assets side by side, turns them into lookup tables and answers queries from
 * those tables. Init resets the progress flags and requests both loads; each load handler sets its
 * flag, indexes its asset and calls CheckLoadFinish, which runs the callback when both have
 * reported. Formations are filed by id and group count, stand groups by id, death formations by
 * key, and animation variants by role and replaced animation, with the sum of their weights stored
 * alongside. The lookups read only these tables, so they give nothing useful before the callback
 * has run.
 */
#include "world/troops/arm/arm_config_manager.h"

#include <algorithm>
#include <numeric>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "engine/base/log.h"
#include "engine/content/data_asset.h"
#include "engine/math/random.h"

namespace {

/// The configuration object of a loaded data asset (or the object itself).
template <class T>
T* LoadedValue(velk::Object* loaded) {
  if (auto* asset = velk::Cast<velk::DataAsset>(loaded)) return asset->ValueAs<T>();
  return velk::Cast<T>(loaded);
}

}  // namespace

ArmConfigManager::ArmConfigManager() = default;
ArmConfigManager::~ArmConfigManager() = default;

void ArmConfigManager::Init(LoadedCallback callBack) {
  _loadedCallBack = std::move(callBack);
  // Both flags are cleared before either load is requested; clearing them afterwards would wipe
  // out a completion that had already been reported.
  _formationDone = false;
  _roleDone = false;
  if (lodRef) lodRef->Release();
  if (roleRef) roleRef->Release();
  ResManager* resources = ResManager::Instance();
  lodRef = resources->AsyncLoadAsset(
      FormConfigPath, ResManager::LoadCallback(this, &ArmConfigManager::OnFormationLoaded));
  roleRef = resources->AsyncLoadAsset(
      RoleConfigPath, ResManager::LoadCallback(this, &ArmConfigManager::OnRoleLoaded));
}

void ArmConfigManager::OnFormationLoaded(velk::Object* loaded) {
  // The flag is set even when nothing usable arrived, so a failed load cannot hold the callback
  // back. Indexing comes before the finish check, because the callback may query the tables
  // straight away.
  _formationDone = true;
  IndexFormationConfig(LoadedValue<FormationNewConfig>(loaded));
  CheckLoadFinish();
}

void ArmConfigManager::OnRoleLoaded(velk::Object* loaded) {
  _roleDone = true;
  IndexRoleGameDatas(LoadedValue<RoleGameDatas>(loaded));
  CheckLoadFinish();
}

void ArmConfigManager::CheckLoadFinish() {
  if (!_formationDone || !_roleDone) return;
  // Taken out first, so that a callback that starts a new load keeps its own.
  LoadedCallback callBack = std::move(_loadedCallBack);
  _loadedCallBack = nullptr;
  if (callBack) callBack();
}

void ArmConfigManager::IndexFormationConfig(FormationNewConfig* config) {
  if (!config) {
    velk::LogError("解析不成功Asset/FormationNewConfig");
    return;
  }
  for (const auto& data : config->GetFormationDatas()) {
    if (!data) continue;
    auto& byCount = _formationData[data->ID];
    auto& list = byCount[data->groupCount];
    if (list.empty()) list.reserve(4);
    // Formations that share id and group count are all kept in asset order; GetFormatData reads
    // the front one.
    list.push_back(data);
  }
  for (const auto& group : config->GetFormationGroupDatas()) {
    if (!group) continue;
    // The first group of a death key wins. A death formation is also filed under its id below, so
    // GetStandGroup can find it too.
    if (group->formatType == 2 && !_deathFormationData.Contains(group->formatRoleType))
      _deathFormationData.Add(group->formatRoleType, group);
    _formationGroupData.try_emplace(group->ID, group);
  }
}

void ArmConfigManager::IndexRoleGameDatas(RoleGameDatas* datas) {
  _roleGameDatas = velk::Ref<RoleGameDatas>(datas);
  if (!datas) {
    velk::LogError("解析不成功：Asset/RoleGameData");
    return;
  }
  for (const auto& rat : datas->roleAnimRat) {
    if (rat.animType.empty()) {
      velk::LogError("AnimRat of role {} lists no animation", rat.roleId);
      continue;
    }
    const int32_t replaced = rat.animType.front();
    auto& byType = roleAnimRat[rat.roleId];
    // The first record for a role and animation wins. Skipping the rest of the loop keeps the
    // stored sum that of the stored record.
    if (!byType.try_emplace(replaced, rat).second) continue;
    roleAnimRatAll[rat.roleId][replaced] =
        std::accumulate(rat.animRat.begin(), rat.animRat.end(), int32_t(0));
  }
}

FormationNewData* ArmConfigManager::GetFormatData(int32_t id, int32_t groupCount) {
  auto formations = _formationData.find(id);
  if (formations == _formationData.end()) {
    velk::LogError("阵型数据没有 formatid ={}", id);
    return nullptr;
  }
  auto& byCount = formations->second;
  auto list = byCount.find(groupCount);
  // The formation for group count 0 serves every count that has no entry of its own.
  if (list == byCount.end()) list = byCount.find(0);
  if (list == byCount.end() || list->second.empty()) {
    velk::LogError("出现错误 roleId={}  队列数量={}", id, groupCount);
    return nullptr;
  }
  return list->second.front().Get();
}

FormationGroupData* ArmConfigManager::GetStandGroup(int32_t id) {
  if (auto found = _formationGroupData.find(id); found != _formationGroupData.end())
    return found->second.Get();
  velk::LogError("缺少阵型id {}", id);
  // With id 7 missing and 5 and 4 present, the search passes 6 and returns 5. It stops at 1, so a
  // missing id of 1 or less gives null.
  for (int32_t lower = id - 1; lower >= 1; --lower) {
    if (auto found = _formationGroupData.find(lower); found != _formationGroupData.end())
      return found->second.Get();
  }
  return nullptr;
}

FormationGroupData* ArmConfigManager::GetDeathStandGroup(const std::string& gatherid) {
  if (auto* found = _deathFormationData.Find(gatherid)) return found->Get();
  for (auto& entry : _deathFormationData)
    return entry.value.Get();
  return nullptr;
}

const AnimRat* ArmConfigManager::FindRat(int32_t roleID, AnimType animType) const {
  auto role = roleAnimRat.find(roleID);
  if (role == roleAnimRat.end()) return nullptr;
  auto rat = role->second.find(int32_t(animType));
  return rat == role->second.end() ? nullptr : &rat->second;
}

AnimType ArmConfigManager::GetAnimByRole(int32_t roleID, AnimType animType) {
  const AnimRat* rat = FindRat(roleID, animType);
  if (!rat) return animType;
  // IndexRoleGameDatas writes the sum together with the record, so a record that was found has its
  // sum and these lookups add no entries.
  const int32_t total = roleAnimRatAll[roleID][int32_t(animType)];
  if (total <= 0) return animType;
  const int32_t pick = velk::Random::Range(0, total);
  // Weights beyond the list of animations have nothing to pick.
  const size_t count = std::min(rat->animType.size(), rat->animRat.size());
  int32_t runningSum = 0;
  for (size_t i = 0; i < count; ++i) {
    runningSum += rat->animRat[i];
    // With weights 50, 30 and 20 and a pick of 60, the running sum goes 50, 80 and the second
    // animation is returned. An entry of weight 0 leaves the sum as it was and is not chosen.
    if (runningSum > pick) return AnimType(rat->animType[i]);
  }
  return animType;
}

bool ArmConfigManager::IsHaveRatAnim(int32_t roleID, AnimType animType) const {
  return FindRat(roleID, animType) != nullptr;
}

void ArmConfigManager::ReleaseAll() {
  if (lodRef) lodRef->Release();
  if (roleRef) roleRef->Release();
  lodRef.Reset();
  roleRef.Reset();
  _formationData.clear();
  _formationGroupData.clear();
  _deathFormationData.Clear();
  roleAnimRat.clear();
  roleAnimRatAll.clear();
  _roleGameDatas.Reset();
  _loadedCallBack = nullptr;
}

void ArmConfigManager::Destroy() {
  ReleaseAll();
  // Ending the singleton runs this teardown once more, which finds nothing left.
  OnDestroy();
}
