// The arm configuration: loads the formation and role-animation assets when a world scene begins,
// indexes them and answers the lookups of the arm manager, the arms, their soldier groups, the
// soldier manager and the baked animation. A singleton that the world scene manager ends when the
// scene is left.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/framework/manager_base.h"
#include "engine/base/delegate.h"
#include "engine/base/ordered_map.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/anim_type.h"
#include "world/troops/arm/arm_config.h"

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

class VELK_REFLECT ArmConfigManager : public ManagerBase<ArmConfigManager> {
 public:
  using LoadedCallback = velk::Delegate<void()>;

  VELK_NATIVE static constexpr const char* FormConfigPath = "Asset/FormationNewConfig";
  VELK_NATIVE static constexpr const char* RoleConfigPath = "Asset/RoleGameData";

  /// Loads both assets; `callBack` runs once, after the second load completed (also when a load
  /// failed).
  void Init(LoadedCallback callBack);
  /// The first formation of the id for that group count, else for group count 0; null (logged)
  /// when neither exists.
  FormationNewData* GetFormatData(int32_t id, int32_t groupCount);
  /// The stand group of the id; a missing one is logged and the nearest lower id stands in.
  FormationGroupData* GetStandGroup(int32_t id);
  /// The death formation of the key, else the first one configured, else null.
  FormationGroupData* GetDeathStandGroup(const std::string& gatherid);
  /// A weighted random variant of the animation for the model; the animation itself when the
  /// model has no variants for it.
  AnimType GetAnimByRole(int32_t roleID, AnimType animType);
  bool IsHaveRatAnim(int32_t roleID, AnimType animType) const;
  /// Releases both assets, forgets every index and ends the singleton (the next `Instance` is a
  /// fresh manager).
  void Destroy() override;

  /// Indexes a loaded formation asset (null: logged, nothing indexed).
  VELK_NATIVE void IndexFormationConfig(FormationNewConfig* config);
  /// Indexes a loaded role animation asset (null: logged, nothing indexed).
  VELK_NATIVE void IndexRoleGameDatas(RoleGameDatas* datas);

 private:
  friend class ManagerBase<ArmConfigManager>;
  ArmConfigManager();
  ~ArmConfigManager() override;

  void OnFormationLoaded(velk::Object* loaded);
  void OnRoleLoaded(velk::Object* loaded);
  void CheckLoadFinish();
  const AnimRat* FindRat(int32_t roleID, AnimType animType) const;
  void ReleaseAll();

  using FormationsByGroupCount =
      std::unordered_map<int32_t, std::vector<velk::Ref<FormationNewData>>>;

  std::unordered_map<int32_t, FormationsByGroupCount> _formationData;
  std::unordered_map<int32_t, velk::Ref<FormationGroupData>> _formationGroupData;
  // Keeps the order of the asset: a missing key falls back to the first death formation.
  velk::OrderedMap<std::string, velk::Ref<FormationGroupData>> _deathFormationData;
  velk::Ref<Velk::Res::AssetReference> lodRef;
  velk::Ref<Velk::Res::AssetReference> roleRef;
  velk::Ref<RoleGameDatas> _roleGameDatas;
  std::unordered_map<int32_t, std::unordered_map<int32_t, AnimRat>> roleAnimRat;
  std::unordered_map<int32_t, std::unordered_map<int32_t, int32_t>> roleAnimRatAll;
  LoadedCallback _loadedCallBack;
  bool _formationDone = false;
  bool _roleDone = false;
};
