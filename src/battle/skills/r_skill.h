// The render half of a world skill: on release it places one pooled show item per show step of
// the skill's configuration at the fight's sides or on its area, refreshes the positions of items
// that follow a side, and gives ended items back to the pool. When no item is left the skill
// manager takes the pair back. Receives no numbered messages.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/actor.h"

class LSkill;
class SkillDataItem;
class SkillShowItem;

class VELK_REFLECT RSkill : public Actor {
 public:
  RSkill();
  ~RSkill() override;

  /// Shows the skill; the base enable is not run.
  void Enable() override;
  void Disable() override;
  void Destroy() override;
  void Tick(float deltaTime) override;

  void SetLSkill(LSkill* skill);
  LSkill* GetLSkill() const { return lSkill.Get(); }
  void OnReceiveMsg(int32_t id, const std::vector<velk::Object*>& args) {}
  void ShowSkill();
  velk::Vector3 GetShowPos(const SkillDataItem* entry);
  velk::Vector3 GetFollowPos(const SkillDataItem* entry);
  velk::Vector3 GetAttackFollowPos(int64_t uid, bool isArm);
  velk::Vector3 GetDefineFollowPos(int64_t uid, bool isArm);
  /// Whether the entry's show check lets the player see it.
  bool CheckSpicalApply(const SkillDataItem* entry) const;
  /// The relation colour of the two sides (a `FightManager::FightColor`).
  int32_t GetRelationColor() const;

  VELK_PROPERTY VELK_NAME("index") int16_t Getindex() const { return _index; }
  VELK_PROPERTY VELK_NAME("index") void Setindex(int16_t value) { _index = value; }
  VELK_NATIVE int16_t index() const { return _index; }
  VELK_NATIVE void index(int16_t value) { _index = value; }
  VELK_PROPERTY VELK_NAME("attackPos") velk::Vector3 GetattackPos() const { return attackPos; }
  VELK_PROPERTY VELK_NAME("releaserPos") velk::Vector3 GetreleaserPos() const {
    return releaserPos;
  }
  /// The live show items, in show order.
  VELK_NATIVE const std::vector<velk::Ref<SkillShowItem>>& ShowList() const { return showList; }

 private:
  velk::Vector3 GetShowEffectPos(const SkillDataItem* entry) const;
  /// Where the side stands now, stored into `stored`; unchanged when it is gone or dead.
  velk::Vector3 FollowSide(int64_t uid, bool isArm, velk::Vector3& stored) const;
  void ReturnItems();

  int16_t _index = -1;
  velk::Ref<LSkill> lSkill;
  std::vector<velk::Ref<SkillShowItem>> showList;
  velk::Vector3 attackPos;
  velk::Vector3 releaserPos;
};
