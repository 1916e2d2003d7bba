// One player of a model's skill timelines: it maps skill types to skill names of its
// configuration asset, builds each named skill once, and plays one skill at a time on the model,
// advancing the timeline once a frame on unscaled time times its run speed. Owned by the model's
// skill manager component; its values are set on the model by content.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/base/routine.h"
#include "engine/reflect/macros.h"

namespace velk {
class Animation;
}  // namespace velk

class BaseSkillActionMgr;
class RoleSkill;
class RoleSkillConfig;
class RoleSkillData;

class VELK_REFLECT ModelSkillPlayer : public velk::Object {
 public:
  using PlayFinishCallback = velk::Delegate<void(ModelSkillPlayer* player)>;
  using PrepareCallback = velk::Delegate<void()>;
  using UpdateCallback = velk::Delegate<void(float elapsed)>;

  /// Entries of a new `skillValueNames`, none of them named.
  VELK_NATIVE static constexpr int kDefaultSkillTypes = 20;

  ModelSkillPlayer();
  ~ModelSkillPlayer() override;

  VELK_NATIVE void Initilize(BaseSkillActionMgr* manager);
  VELK_NATIVE void InitSkillData() {}
  /// The first skill of exactly that name in the configuration, or null.
  VELK_NATIVE RoleSkillData* FindSkillDataByName(const std::string& skillName) const;
  /// The skill name of a type; empty for a type without a name. An empty name in the table
  /// makes the type fall back to the idle; a type outside it, or an entry without a name, has no
  /// skill at all.
  VELK_NATIVE std::string GetSkillTypeValueName(int32_t skillType) const;
  /// The built skill of that name, building and keeping it on first use.
  VELK_NATIVE bool TryGetRoleSkill(const std::string& skillName, RoleSkill*& roleSkill);
  /// Cancels the running play.
  VELK_NATIVE void ClearPlaySkillCTS();
  /// Plays the skill of a type; see the manager for the callbacks. Returns the play's routine on
  /// the manager, or no id when nothing was started.
  VELK_NATIVE velk::RoutineId PlaySkillByEnum(int32_t type, PlayFinishCallback playFinishCb,
                                              PrepareCallback preparePlayCb,
                                              UpdateCallback updatePlayCb);
  /// The timeline of one play; ends silently once `token` is cancelled.
  VELK_NATIVE velk::Routine PlaySkillAsync(velk::Ref<RoleSkill> roleSkill,
                                           PlayFinishCallback finishCb,
                                           PrepareCallback preparePlayCb,
                                           UpdateCallback updatePlayCb,
                                           velk::CancellationToken token);
  /// Stops the current skill's actions; the running play goes on counting.
  VELK_NATIVE void StopSkill();
  VELK_NATIVE bool IsHaveSkill(int32_t type);
  /// Cancels the play and releases every built skill's resources; `DestroyAll` forgets them too.
  VELK_NATIVE void Destory(bool DestroyAll);
  VELK_NATIVE void SetRunSpeed(float speed);
  VELK_NATIVE void PreLoadRes();
  VELK_NATIVE bool CheckPreLoadResOk() const;

  VELK_NATIVE RoleSkill* CurPlayingSkill() const { return curPlayingSkill.Get(); }
  VELK_NATIVE float ElapsedTime() const { return animationEscapleTime; }
  VELK_NATIVE size_t BuiltCount() const { return roleSkillDic.Count(); }

  /// The model's clip player that animation actions drive; may be empty.
  VELK_FIELD velk::Weak<velk::Animation> animation;
  VELK_FIELD velk::Ref<RoleSkillConfig> config;
  VELK_FIELD float runSpeed = 1.0f;
  /// Skill names by type. Content sets names or empty strings; an entry left null (as the
  /// constructor leaves all of them) has no name, which is not the same as the empty one.
  VELK_FIELD std::vector<std::optional<std::string>> skillValueNames;

 private:
  /// The name of a type; none for a type outside the table or an entry without a name.
  std::optional<std::string> NameOf(int32_t skillType) const;
  /// Adds the unscaled time since the last stamp, times the run speed, to the elapsed time.
  void Advance(double& stamp);

  velk::Weak<BaseSkillActionMgr> InstanceObj;
  velk::OrderedMap<std::string, velk::Ref<RoleSkill>> roleSkillDic;
  velk::Ref<RoleSkill> curPlayingSkill;
  std::optional<velk::CancellationSource> playSkillCTS;
  velk::RoutineId _playRoutine;
  float animationEscapleTime = 0.0f;
};
