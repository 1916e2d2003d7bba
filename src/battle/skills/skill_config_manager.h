// The skill configuration: loads the world skill, role effect and hit effect assets when a world
// scene is first entered, indexes them and answers the lookups of world skills, baked animation,
// soldiers, render arms and the effects. A singleton that the world scene ends when it is left;
// the records stay alive as long as a show item or an effect holds them.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/framework/manager_base.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

class AttachObj;
class RoleAction;
class RoleAnimShow;
class RoleItem;
class RoleAnimAttach;
class SkillData;
class SkillDataItem;
class SkillIdAndData;
enum class AttackTarget : int32_t;

class VELK_REFLECT SkillConfigManager : public ManagerBase<SkillConfigManager> {
 public:
  using ShowList = std::vector<velk::Ref<SkillDataItem>>;

  VELK_NATIVE static constexpr const char* SkillConfigPath = "Asset/skillConfig";
  VELK_NATIVE static constexpr const char* RoleEffectConfigPath = "Asset/roleSkillConfig";
  VELK_NATIVE static constexpr const char* SkillEffectConfigPath = "Asset/roleSkillAttachConfig";

  /// Starts the three loads; each builds its tables when it arrives.
  VELK_NATIVE void Init();
  /// The show steps of a skill; null (logged) for an unknown id.
  VELK_NATIVE const ShowList* GetShowList(int32_t skillId) const;
  /// The role's fight ambience; empty before the asset arrives and (logged) for an unlisted role.
  VELK_NATIVE std::string GetRoleAttackSound(int32_t roleID) const;
  /// The role's march sound, under the same rules.
  VELK_NATIVE std::string GetRoleRunSound(int32_t roleID) const;
  /// The effects of one animation of a role; null when the role or the animation has none.
  VELK_NATIVE RoleAction* GetRoleAnim(int32_t roleId, int32_t anim) const;
  /// The hit effect of an `attachId` text for a target kind, else for kind 0, else null. The map
  /// of each text is built once and kept.
  VELK_NATIVE AttachObj* GetAttachTargetAnim(const std::string& attach, int32_t target);
  /// The role's aim; `Soldier` for an unlisted role.
  VELK_NATIVE AttackTarget GetTargetType(int32_t roleID) const;
  /// False before the role asset arrives, true for an unlisted role, else the role's flag.
  VELK_NATIVE bool IsRoleAnimRandom(int32_t roleID) const;
  /// Releases the assets and forgets every table.
  VELK_NATIVE void Destroy() override;

  /// Indexes an arrived world skill asset (null: nothing, and lookups find nothing).
  VELK_NATIVE void IndexSkillData(SkillData* data);
  /// Indexes an arrived role effect asset (null: nothing).
  VELK_NATIVE void IndexRoleEffects(RoleAnimShow* data);
  /// Indexes an arrived hit effect asset (null: nothing).
  VELK_NATIVE void IndexAttachEffects(RoleAnimAttach* data);

 private:
  friend class ManagerBase<SkillConfigManager>;
  SkillConfigManager();
  ~SkillConfigManager() override;

  void OnSkillDataLoaded(velk::Object* loaded);
  void OnRoleEffectsLoaded(velk::Object* loaded);
  void OnAttachEffectsLoaded(velk::Object* loaded);
  void ReleaseRefs();
  std::string RoleSound(int32_t roleID, bool attack) const;

  using ActionsByAnim = std::unordered_map<int32_t, velk::Ref<RoleAction>>;
  using AttachByTarget = std::unordered_map<int32_t, velk::Ref<AttachObj>>;

  velk::Ref<SkillData> _skillConfigData;
  std::unordered_map<int32_t, velk::Ref<SkillIdAndData>> _skillConfigDic;
  std::unordered_map<int32_t, velk::Ref<RoleItem>> _roleEffectDic;
  std::unordered_map<int32_t, ActionsByAnim> _roleEffectConfigDic;
  std::unordered_map<int32_t, std::string> _roleEffectAttackSoundPath;
  std::unordered_map<int32_t, std::string> _roleEffectRunSoundPath;
  std::unordered_map<int32_t, velk::Ref<AttachObj>> _roleEffectAttachConfigDic;
  velk::Ref<Velk::Res::AssetReference> skillRef;
  velk::Ref<Velk::Res::AssetReference> roleSkillRef;
  velk::Ref<Velk::Res::AssetReference> roleSkillAttachRef;
  std::unordered_map<std::string, AttachByTarget> targetId;
  bool _roleEffectsArrived = false;
};
