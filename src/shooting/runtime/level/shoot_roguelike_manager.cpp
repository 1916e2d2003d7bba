/*
 * Turns pickups and script calls into experience, buffs and queued maze events for the main
 * player. Experience passes through AddExp, which queues one level-up when the threshold is
 * reached and holds back further ones until LevelUp settles it and tests the remainder again. The
 * level table, the absorb range and the drop lists are asked of the scripts on first use and kept
 * once a usable answer arrives. Changes of level or experience end with a notification to the
 * scripts.
 */
#include "shooting/runtime/level/shoot_roguelike_manager.h"

#include <algorithm>
#include <limits>

#include "core/logging/logger.h"
#include "engine/base/error.h"
#include "script/lua_manager.h"
#include "shooting/events/shoot_script_functions.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/level/map_event_show.h"
#include "shooting/runtime/level/shoot_game_manager.h"
#include "shooting/skills/base_buff_obj.h"
#include "shooting/skills/shoot_buff_manager.h"

namespace Velk::ShootingGame {
namespace {

constexpr int32_t kBuffItemA = 400401;
constexpr int32_t kBuffItemB = 400501;
constexpr int32_t kBloodPackage = 400601;

// Adds in 64 bits and clamps, because overflow of a signed 32-bit sum is undefined: 2147483647
// plus 5 stays 2147483647.
int32_t SaturatingAdd(int32_t a, int64_t b) {
  return static_cast<int32_t>(std::clamp<int64_t>(
      int64_t{a} + b, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

ShootRoguelikeManager::ShootRoguelikeManager() = default;
ShootRoguelikeManager::~ShootRoguelikeManager() = default;

void ShootRoguelikeManager::DoAwake() {}
void ShootRoguelikeManager::DoUpdate() {}

// An empty table or a failed conversion is not kept, so the next call asks the scripts again.
std::optional<RoguelikeLevel> ShootRoguelikeManager::GetLevelInfo(int32_t levelId) {
  if (!_levelConfig) {
    try {
      std::optional<velk::LuaValue> rows = ShootScriptFunctions::FirstResult(
          ShootScriptFunctions::kGetRoguelikeNewLevelCSharpInfo, {});
      auto table = rows ? LuaManager::Instance()->ToNative<std::vector<RoguelikeLevel>>(*rows)
                        : std::vector<RoguelikeLevel>{};
      if (!table.empty()) _levelConfig = std::move(table);
    } catch (const velk::Error& error) {
      Logger::LogError(std::string("GetRoguelikeNewLevelCSharpInfo: ") + error.what());
    }
  }
  if (!_levelConfig || _levelConfig->empty()) {
    Logger::LogError(fmt::format("找不到levelId：{}", levelId));
    return std::nullopt;
  }
  // Past the table's end the last level goes on.
  size_t index = levelId < 1 ? 0 : static_cast<size_t>(levelId - 1);
  // With three entries, level 2 reads index 1, level 9 reads index 2, and level 0 or below reads
  // index 0.
  return (*_levelConfig)[std::min(index, _levelConfig->size() - 1)];
}

std::optional<int32_t> ShootRoguelikeManager::CurrentThreshold() {
  std::optional<RoguelikeLevel> level = GetLevelInfo(_currLevel);
  if (!level) return std::nullopt;
  return level->exp;
}

// Not capped at 1: while a level-up waits, 150 experience against a threshold of 100 gives 1.5. A
// threshold of 0 or less gives 0 instead of a division by zero.
float ShootRoguelikeManager::GetCurrExpProgress() {
  std::optional<int32_t> threshold = CurrentThreshold();
  if (!threshold || *threshold <= 0) return 0.0f;
  return static_cast<float>(_currExp) / static_cast<float>(*threshold);
}

void ShootRoguelikeManager::SendInfoToLua() {
  MapEventShow::NotifyExpUpdate(_currLevel, GetCurrExpProgress());
}

// Leaves _pauseLevel as it is. Experience set at or above the threshold is noticed by the next
// AddExp, even one of 0.
void ShootRoguelikeManager::SetLevelExp(int32_t level, int32_t exp) {
  _currLevel = level;
  _currExp = exp;
  SendInfoToLua();
}

void ShootRoguelikeManager::AddExp(int32_t addExp) {
  _currExp = SaturatingAdd(_currExp, addExp);
  // Without a level table no level-up can be queued.
  std::optional<int32_t> threshold = CurrentThreshold();
  // _pauseLevel is the latch that limits the queue to one level-up at a time; without it, each
  // further pickup above the threshold would queue another.
  if (threshold && _currExp >= *threshold && !_pauseLevel) {
    _pauseLevel = true;
    shootMazeEventList.push_back(kMazeEventLevelUp);
  }
  SendInfoToLua();
}

// Meant as the answer to a queued level-up, since the threshold is subtracted without testing that
// it was reached. With 250 experience at level 1 and a threshold of 100, level 2 starts with 150;
// if level 2 needs 120, AddExp(0) queues the next level-up at once.
void ShootRoguelikeManager::LevelUp() {
  // Must be read before _currLevel rises, because the cost is that of the level being completed.
  std::optional<int32_t> threshold = CurrentThreshold();
  if (!threshold) return;
  // Cleared before AddExp(0) below, which could not queue a following level-up otherwise.
  _pauseLevel = false;
  _currLevel = SaturatingAdd(_currLevel, 1);
  _currExp = SaturatingAdd(_currExp, -int64_t{*threshold});
  AddExp(0);
}

// The item's id alone selects the effect; its type and buffId are not consulted. Ids 7 to 10
// differ in the amount they carry in paras, and unlisted ids do nothing.
void ShootRoguelikeManager::MazeGetItem(const ShootItem& item) {
  switch (item.id) {
    case 4:
      GiveMainPlayerBuff(kBuffItemA, std::nullopt);
      break;
    case 5:
      GiveMainPlayerBuff(kBuffItemB, std::nullopt);
      break;
    case 6:
      GetBloodPackage();
      break;
    case 7:
    case 8:
    case 9:
    case 10:
      AddExp(item.paras);
      break;
    case 11:
      shootMazeEventList.push_back(kMazeEventItem11);
      break;
    default:
      break;
  }
}

void ShootRoguelikeManager::GetBloodPackage() { GiveMainPlayerBuff(kBloodPackage, std::nullopt); }

// AddExp(0) tests the threshold again and notifies the scripts; the overload with a stack count
// does neither.
void ShootRoguelikeManager::AddBuff(int32_t buffId) {
  GiveMainPlayerBuff(buffId, std::nullopt);
  AddExp(0);
}

void ShootRoguelikeManager::AddBuff(int32_t buffId, int32_t stack) {
  GiveMainPlayerBuff(buffId, stack);
}

void ShootRoguelikeManager::GiveMainPlayerBuff(int32_t buffId, std::optional<int32_t> stack) {
  ShootGameManager* level = ShootGameManager::TryInstance();
  ChaState* player = level ? level->GetMainPlayer() : nullptr;
  if (!player) return;
  velk::Ref<BaseBuffObj> buff = ShootBuffManager::Instance()->CreateBuffObj(player, buffId);
  if (!buff) return;
  // Set before the hand-over, so that the player's AddBuff already sees the requested count.
  if (stack) buff->stack = *stack;
  player->AddBuff(buff.Get());
}

void ShootRoguelikeManager::AddDamageStatistics(int32_t id, int32_t damage) {
  // An id seen for the first time gets an entry that starts at 0.
  int32_t& total = damageStatistics[id];
  total = SaturatingAdd(total, damage);
}

float ShootRoguelikeManager::GetInitalAbsorbItemRange() {
  // 0 stands for "not asked yet", so an answer of 0 is asked for again on the next call.
  if (_absorbItemRange == 0.0f) {
    _absorbItemRange =
        ShootScriptFunctions::AskFloat(ShootScriptFunctions::kGetInitialAbsorbItemRange);
  }
  return _absorbItemRange;
}

std::optional<std::vector<DropInfo>> ShootRoguelikeManager::GetSpecialDrop() {
  if (!dropList) {
    try {
      // Nil is no list; it is asked again next time.
      std::optional<velk::LuaValue> lists =
          ShootScriptFunctions::FirstResult(ShootScriptFunctions::kCheckSpecialDrop, {});
      if (lists) {
        // An empty list counts as an answer and is kept, unlike an empty level table.
        dropList = LuaManager::Instance()->ToNative<std::vector<std::vector<DropInfo>>>(*lists);
      }
    } catch (const velk::Error& error) {
      Logger::LogError(std::string("CheckSpecialDrop: ") + error.what());
    }
  }
  if (!dropList || currDropIdx < 0 || static_cast<size_t>(currDropIdx) >= dropList->size()) {
    return std::nullopt;
  }
  // Each list is handed out once, in order. After the last one the index equals the size, and
  // later calls stop at the test above.
  return (*dropList)[static_cast<size_t>(currDropIdx++)];
}

}  // namespace Velk::ShootingGame
