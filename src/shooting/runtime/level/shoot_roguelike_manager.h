// The roguelike (maze) progression of a shooting level: the main player's experience and level,
// whose level-ups wait for the scripts to settle them, the items that pickups hand over, the damage
// totals per source and the special drops. A per-level singleton component, woken and destroyed by
// the level runtime; its caches live for one level.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/framework/mono_singleton.h"
#include "engine/reflect/macros.h"
#include "shooting/runtime/bullet/weapon_info.h"

namespace Velk::ShootingGame {

/// One roguelike level from the scripts.
struct VELK_REFLECT RoguelikeLevel {
  /// The level number.
  int32_t id = 0;
  /// Experience that completes this level.
  int32_t exp = 0;
};

/// An item record from the scripts, carried by pickups.
struct VELK_REFLECT ShootItem {
  int32_t id = 0;
  /// The pickup's model.
  std::string model;
  int32_t type = 0;
  int32_t buffId = 0;
  std::string itemAudio;
  int32_t getEffect = 0;
  /// The item's amount, e.g. experience.
  int32_t paras = 0;
  /// Model scale.
  float scale = 1.0f;
};

class VELK_REFLECT ShootRoguelikeManager : public MonoSingleton<ShootRoguelikeManager> {
 public:
  /// `shootMazeEventList`: a level-up is ready.
  static constexpr int32_t kMazeEventLevelUp = 1;
  /// `shootMazeEventList`: item 11 was picked up.
  static constexpr int32_t kMazeEventItem11 = 2;

  ShootRoguelikeManager();
  ~ShootRoguelikeManager() override;

  /// Nothing unless the scripts patch it.
  void DoAwake();
  void DoUpdate();
  /// Sets level and experience without testing the threshold, then notifies.
  void SetLevelExp(int32_t level, int32_t exp);
  void AddExp(int32_t addExp);
  void LevelUp();
  VELK_PROPERTY int32_t GetCurrExp() const { return _currExp; }
  VELK_PROPERTY int32_t GetCurrLevel() const { return _currLevel; }
  VELK_PROPERTY float GetCurrExpProgress();
  /// Entry levelId - 1 of the level table; the last entry past its end, nothing without one.
  std::optional<RoguelikeLevel> GetLevelInfo(int32_t levelId);
  void MazeGetItem(const ShootItem& item);
  void GetBloodPackage();
  void AddBuff(int32_t buffId);
  void AddBuff(int32_t buffId, int32_t stack);
  void AddDamageStatistics(int32_t id, int32_t damage);
  const std::map<int32_t, int32_t>& GetDamageStatistics() const { return damageStatistics; }
  float GetInitalAbsorbItemRange();
  /// The next special drop; nothing when there is none left.
  std::optional<std::vector<DropInfo>> GetSpecialDrop();

  /// Maze events waiting for the scripts: 1 a level-up is ready, 2 item 11 was picked up.
  std::deque<int32_t> shootMazeEventList;

 private:
  /// The current level's threshold; nothing without a level table entry.
  std::optional<int32_t> CurrentThreshold();
  void SendInfoToLua();
  void GiveMainPlayerBuff(int32_t buffId, std::optional<int32_t> stack);

  int32_t _currLevel = 1;
  int32_t _currExp = 0;
  float _absorbItemRange = 0.0f;
  bool _pauseLevel = false;
  std::optional<std::vector<RoguelikeLevel>> _levelConfig;
  std::map<int32_t, int32_t> damageStatistics;
  std::optional<std::vector<std::vector<DropInfo>>> dropList;
  int32_t currDropIdx = 0;
};

}  // namespace Velk::ShootingGame
