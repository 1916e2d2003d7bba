// The logic half of a world skill: the skill id, the area values the scripts reported and the two
// sides of the fight that released it. The skill manager owns it while its render skill shows and
// pools it afterwards; it sends no messages of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/actor.h"

class LFight;

/// The kinds of target area of a world skill.
enum class VELK_REFLECT SkillAreaType : int32_t { None = 0, Circle = 1, Sector = 2 };

class VELK_REFLECT LSkill : public Actor {
 public:
  using MessageHandler = velk::Delegate<void(int32_t id, const std::vector<velk::Object*>& args)>;
  /// The area values as the scripts sent them; shared with the show items, never copied.
  using AreaData = std::shared_ptr<const std::vector<float>>;

  void UpdataSkillData(int32_t skillId, int32_t type, std::vector<float> args);
  void UpdataFightData(LFight* fight);
  void SendMessage(int32_t id, const std::vector<velk::Object*>& args);
  void SetMessageHandler(MessageHandler handler) { messageHandler = std::move(handler); }
  /// The point an effect that follows the area sits on: the circle's centre or the sector's
  /// target point on the ground; zero without area values.
  velk::Vector3 GetApplyAreaShowPos() const;
  /// The area's anchor (circle centre, sector apex) on the ground; zero, with a warning, without
  /// area values.
  velk::Vector3 GetAreaShowPos() const;
  void Disable() override;

  VELK_PROPERTY VELK_NAME("index") int16_t Getindex() const { return _index; }
  VELK_PROPERTY VELK_NAME("index") void Setindex(int16_t value) { _index = value; }
  VELK_NATIVE int16_t index() const { return _index; }
  VELK_NATIVE void index(int16_t value) { _index = value; }
  VELK_PROPERTY VELK_NAME("attackUid") int64_t GetattackUid() const { return attackUid; }
  VELK_PROPERTY VELK_NAME("attackIsArm") bool GetattackIsArm() const { return attackIsArm; }
  VELK_PROPERTY VELK_NAME("releaserUid") int64_t GetreleaserUid() const { return releaserUid; }
  VELK_PROPERTY VELK_NAME("releaserIsArm") bool GetreleaserIsArm() const { return releaserIsArm; }
  VELK_PROPERTY VELK_NAME("skillID") int32_t GetskillID() const { return skillID; }
  VELK_PROPERTY VELK_NAME("areaType") int32_t GetareaType() const { return areaType; }
  /// A copy of the area values (empty when there are none).
  VELK_PROPERTY VELK_NAME("skillAreaData") std::vector<float> GetskillAreaData() const;
  /// Replaces the area values; show items already made keep the ones they were given.
  VELK_PROPERTY VELK_NAME("skillAreaData") void SetskillAreaData(std::vector<float> values);
  VELK_NATIVE const AreaData& AreaValues() const { return skillAreaData; }

 private:
  int16_t _index = -1;
  int64_t attackUid = 0;
  bool attackIsArm = false;
  int64_t releaserUid = 0;
  bool releaserIsArm = false;
  int32_t skillID = 0;
  int32_t areaType = 0;
  AreaData skillAreaData;
  MessageHandler messageHandler;
};
