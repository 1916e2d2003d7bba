// The shooting game's notices to the scripts, which draw its screens: each operation sends script
// event 10001 with its sub-code first and its arguments after, at once and in call order. Script
// events are synchronous, so a handler may end the level or delete what is being updated; callers
// read their state again after a notice. Also the named sub-codes of events 10001 and 10000.
#pragma once

#include <cstdint>

#include "engine/reflect/macros.h"

namespace Velk::ShootingGame {

/// The sub-codes of script event 10001.
class VELK_REFLECT ShootingShowEventKey {
 public:
  ShootingShowEventKey() = default;

  static constexpr int32_t EventId = 10001;
  static constexpr int32_t ShootWeaponChange = 1;
  static constexpr int32_t ShootBulletChange = 2;
  static constexpr int32_t ShootTaskChange = 3;
  static constexpr int32_t ShootStopAddBullet = 4;
  static constexpr int32_t ShootAddBullet = 5;
  static constexpr int32_t ShootHPChange = 6;
  static constexpr int32_t BreakEvent = 7;
  static constexpr int32_t ShowWeaponTitle = 8;
  static constexpr int32_t GameFail = 9;
  static constexpr int32_t ShootHPRecover = 10;
  static constexpr int32_t TeamPlayerDie = 11;
  static constexpr int32_t PowerPointChange = 12;
  static constexpr int32_t ClickActiveEvent = 13;
  static constexpr int32_t GamePauseChange = 14;
  static constexpr int32_t EventStart = 15;
  static constexpr int32_t powerStorageProcess = 16;
  static constexpr int32_t closePowerStorage = 17;
  static constexpr int32_t ExpUpdate = 18;
  static constexpr int32_t LevelUp = 19;
  static constexpr int32_t PlayerResurrection = 20;
  static constexpr int32_t GetChest = 21;
  static constexpr int32_t UpdateKillCount = 22;
};

/// The sub-codes of script event 10000, sent by the map events.
class VELK_REFLECT ShootingGameEventKey {
 public:
  ShootingGameEventKey() = default;

  static constexpr int32_t EventId = 10000;
  static constexpr int32_t Talk = 1;
  static constexpr int32_t Bubble = 2;
  static constexpr int32_t OpenPanel = 3;
  static constexpr int32_t ShowProgressBar = 4;
  static constexpr int32_t StartNewTask = 5;
  static constexpr int32_t UpdateTaskProgress = 6;
  static constexpr int32_t PrepareActiveTrigger = 7;
  static constexpr int32_t GetPartner = 8;
  static constexpr int32_t ClosePanel = 9;
  static constexpr int32_t HeadState = 10;
  static constexpr int32_t GetWeapon = 11;
  static constexpr int32_t GameSuccess = 12;
  static constexpr int32_t DeleteObj = 13;
  static constexpr int32_t MapTips = 14;
  static constexpr int32_t ChangePanelShow = 15;
  static constexpr int32_t ShowClickArea = 16;
  static constexpr int32_t GetItem = 17;
  static constexpr int32_t ShowWeaponInfo = 18;
  static constexpr int32_t ShowMonsterInfo = 19;
  static constexpr int32_t ShootUpdateAutoBattle = 20;
  static constexpr int32_t ShowBossInfo = 21;
  static constexpr int32_t CloseBossInfo = 22;
  static constexpr int32_t ChangeMainPanel = 23;
  static constexpr int32_t EffectFly = 24;
  static constexpr int32_t ClickShootMelee = 25;
  static constexpr int32_t EnterCollider = 26;
  static constexpr int32_t ReportEventPoint = 27;
};

/// The other numbered script events of the shooting game.
class VELK_REFLECT ShootingScriptEvent {
 public:
  ShootingScriptEvent() = default;

  /// The level is ready.
  static constexpr int32_t LevelReady = 10002;
  /// The level is over.
  static constexpr int32_t LevelOver = 10003;
  /// Bullet time on or off.
  static constexpr int32_t BulletTime = 10004;
};

class VELK_REFLECT MapEventShow {
 public:
  MapEventShow() = default;

  static void WeaponInfoChange();
  static void WeaponBulletChange(bool isCur);
  static void TaskInfoChange();
  static void StopAddBullet();
  static void AddBullet(float timer);
  static void HpChange(int32_t id, int32_t chaType, int32_t hp, int32_t maxhp, float hpheigth,
                       float hpwidth, int32_t shield, bool notween);
  static void NotifyBreakEvent();
  static void ShowWeaponTitle(int32_t type, int32_t weaponid, int32_t viewid);
  /// Cancels the skill being aimed first.
  static void NotifyGameFail(int32_t failType, float waitTime);
  static void HpRecover(int32_t id);
  static void NotifyTeamPlayerDie(int32_t heroID);
  static void NotifyPowerPoint(int32_t level, float levelProgress);
  static void ClickActiveEvent();
  static void GamePauseChange();
  static void EventStart(int32_t eventid);
  static void PowerStorageProcess(float value);
  static void ClosePowerStorage();
  static void NotifyExpUpdate(int32_t level, float levelProgress);
  static void NotifyLevelUp(int32_t level, float levelProgress);
  static void NotifyPlayerResurrection();
  static void NotifyGetChest();
  static void UpdateKillCount(int32_t count);
};

}  // namespace Velk::ShootingGame
