// The per-level manager of shooting skills: it fetches skill configurations from the scripts, makes
// skill objects by class key, keeps the player's skill buttons (the active list) and runs every
// started skill each frame (the running list). A singleton component made on first use in a level;
// the level runtime steps it and destroys it at the level's end.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/framework/mono_singleton.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/skills/shoot_class_tables.h"
#include "shooting/skills/skill_info.h"

namespace Velk::ShootingGame {

class BaseSkillObj;
class ChaState;

class VELK_REFLECT ShootSkillManager : public MonoSingleton<ShootSkillManager> {
 public:
  ShootSkillManager();
  ~ShootSkillManager() override;

  /// The skill buttons in the order they were added; the index is the button index. Each entry
  /// has not been started; a release replaces it by a fresh copy.
  std::vector<velk::Ref<BaseSkillObj>> activeSkillList;
  /// Every started skill that has not been retired, in start order.
  std::vector<velk::Ref<BaseSkillObj>> runningSkillList;
  /// Configurations fetched from the scripts.
  VELK_NATIVE velk::OrderedMap<int32_t, std::shared_ptr<const SkillInfo>> skillInfoCache;
  /// The skill classes by class key, copied from the class tables when the manager is made.
  VELK_NATIVE std::map<int32_t, ShootClassTables::SkillFactory> skillTypeDict;

  /// The configuration of an id; an empty record (not kept) when the scripts know none.
  const SkillInfo& GetSkillConfigById(int32_t skillId);
  /// The same record as shared by the skill objects made from it.
  VELK_NATIVE std::shared_ptr<const SkillInfo> GetSharedSkillConfig(int32_t skillId);
  /// A new, initialised skill object that has not started. Throws `KeyError` when the id's class
  /// key has no class.
  velk::Ref<BaseSkillObj> CreateSkillObjById(ChaState* caster, int32_t skillId, bool initial);
  /// Appends a skill button (initial cooldown); ids below 1 are ignored.
  void AddActiveSkill(ChaState* caster, int32_t skillId);
  /// The button skill at `index`; null when out of range.
  BaseSkillObj* GetActiveSkillDataByIndex(int32_t index) const;
  /// Releases the button skill at `index` and puts a fresh copy in its slot. Throws
  /// `IndexError` for an index outside the list.
  void PlayActiveSkill(int32_t index, ChaState* lockTarget, velk::Vector3 position,
                       velk::Quaternion rotation);
  /// Plays every non-zero id in order.
  void PlaySkill(ChaState* caster, const std::vector<int32_t>& skillIds);
  /// Makes the skill without the initial flag and plays it.
  velk::Ref<BaseSkillObj> PlaySkill(ChaState* caster, int32_t skillId);
  /// Starts a skill that is already made, according to its type.
  void PlaySkill(BaseSkillObj* skill);
  /// Whether the caster's attack target is within the skill's range.
  bool CheckSkillReleaseDistance(BaseSkillObj* skill) const;
  /// Counts the buttons' cooldowns down and runs the started skills.
  void DoUpdate(float deltaTime);
  /// The level-end clean-up: every running skill's `DoDestroy`, in order.
  void Dispose() override;

 private:
  /// A fresh object of the class that the table holds for `key`; throws `KeyError` when none.
  velk::Ref<BaseSkillObj> MakeSkillObject(int32_t key) const;
  /// A fresh copy of `skill` with the full cooldown.
  velk::Ref<BaseSkillObj> FreshCopy(BaseSkillObj* skill) const;

  bool _disposed = false;
};

}  // namespace Velk::ShootingGame
