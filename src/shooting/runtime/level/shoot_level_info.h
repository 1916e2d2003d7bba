// The level record of a shooting level, which the scripts hand to the level runtime as a table
// keyed by the field names, and the heroes' state carried between the levels of a maze run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/reflect/macros.h"

/// One hero's state between the levels of a maze run.
struct VELK_REFLECT ShootMazeHeroStatus {
  int32_t heroid = 0;
  /// The roguelike level.
  int32_t hero_lv = 0;
  /// Hit points in 1/10,000 of the hero's maximum.
  int32_t hp = 0;
  /// The roguelike experience.
  int32_t exp = 0;
};

/// The key "auto" of the scripts' table, which names no C++ field, arrives in `isAuto`.
struct VELK_REFLECT ShootLevelInfo {
  int32_t id = 0;
  /// The level allows automatic battle (the table's "auto").
  bool isAuto = false;
  /// The map object.
  std::string scenePath;
  /// Time limit in seconds.
  int32_t maxTime = 0;
  /// Initial power points; handed to the power manager when at least 0.
  int32_t power = 0;
  std::string mapInfoConfigPath;
  std::string mapEventConfigPath;
  std::string navmeshDataPath;
  /// The collider object; empty for none.
  std::string boxcolliderPath;
  /// Ambient sound.
  std::string secenVoicePath;
  std::string sceneMusicPath;
  float difficultyParam = 0.0f;
  float worldPowerHpPer = 0.0f;
  float worldPowerAtkPer = 0.0f;
  std::vector<int32_t> addPropertyIdList;
  /// Weapons of the main player.
  std::vector<int32_t> useWeaponsIdList;
  /// Entry 0 is the main player, the others are teammates.
  std::vector<int32_t> heroIdList;
  std::vector<int32_t> heroLevelList;
  std::vector<std::vector<int32_t>> heroSkillIdList;
  std::vector<int32_t> heroSkillEvolveLevel;
  std::vector<int32_t> worldBuffList;
  /// Maze buffs of the main player: buff family x 100 + stack count.
  std::vector<int32_t> shootMazeBuffList;
  /// In the order of `heroIdList`; absent outside a maze run.
  std::optional<std::vector<ShootMazeHeroStatus>> shootMazeHeroStatuses;
  int32_t shootWinTimes = 0;
  bool enablePhysics = false;
  /// Attribute sets added to the main player.
  std::optional<std::vector<int32_t>> propertyIdList;
  /// When above 0, a passive buff kept for enemies.
  int32_t enemyId = 0;
  /// Attribute sets of the main player's weapon unlocks.
  std::optional<std::vector<int32_t>> unlockWeaponPropertyIdList;
};
