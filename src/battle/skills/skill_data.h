// The records of the world skill asset ("Asset/skillConfig"): per skill id the list of show steps
// that a released skill plays on the map (effects at the two sides or on the target area, area
// indicators, camera shakes and sounds).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

/// One show step of a world skill.
class VELK_REFLECT SkillDataItem : public velk::Object {
 public:
  /// Seconds from the release to the step.
  VELK_FIELD float delayTime = 0.0f;
  /// The kind of step: 0 empty (refused), 1 effect at a side, 2 and 3 area indicator, 4 camera
  /// shake, 5 nothing, 6 sound.
  VELK_FIELD int32_t eventId = 0;
  /// The effect's asset path (loaded only when it holds a "/"); also the key of the item pool.
  VELK_FIELD std::string objPath;
  /// The step follows its side while showing.
  VELK_FIELD bool isFollowMove = true;
  /// Where the step shows: 0 the attack side, 1 the releasing side, 2 a point of the area.
  VELK_FIELD int32_t applyObj = 0;
  /// Kind 1: the effect's local offset; kind 4: the shake strength in x.
  VELK_FIELD velk::Vector3 offect;
  /// Seconds of showing (0.1 or less is refused); kind 4: the shake's duration.
  VELK_FIELD float applyTime = 0.0f;
  /// The sound of kind 6.
  VELK_FIELD std::string soundPath;
  /// 1: only when the attack side is the player's; 2: only when the releasing side is; else always.
  VELK_FIELD int32_t showCheck = 0;
};

/// One world skill: its id and its show steps in show order.
class VELK_REFLECT SkillIdAndData : public velk::Object {
 public:
  VELK_FIELD int32_t Id = 0;
  VELK_FIELD std::vector<velk::Ref<SkillDataItem>> itemList;
};

/// The world skill asset.
class VELK_REFLECT SkillData : public velk::Object {
 public:
  VELK_FIELD std::vector<velk::Ref<SkillIdAndData>> skillDataMap;
};
