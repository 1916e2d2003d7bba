// The logic half of a fight on the world map. A fight belongs to one attacker, a castle or a
// marching troop, known by the attacker's uid; it names the main enemy and keeps the other
// attackers of the owner. Pooled and paired with a render fight by the fight manager; the scripts
// hold it through the manager's queries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/ordered_map.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/build_fight_data.h"
#include "world/actors/base/l_actor.h"

class VELK_REFLECT LFight : public LActor {
 public:
  /// The messages to the render fight.
  enum class Message : int32_t { BuildData = 0, CityEffect = 1, MainEnemyChanged = 2 };
  /// Attackers passed on to a troop owner at most.
  VELK_NATIVE static constexpr size_t kForwardedEnemies = 3;

  LFight() = default;

  VELK_PROPERTY int64_t GetUid() const { return _uid; }
  VELK_PROPERTY void SetUid(int64_t value) { _uid = value; }
  VELK_PROPERTY VELK_NAME("isArm") bool GetisArm() const { return _isArm; }
  VELK_PROPERTY VELK_NAME("isArm") void SetisArm(bool value) { _isArm = value; }
  VELK_PROPERTY VELK_NAME("mainEnemyUid") int64_t GetmainEnemyUid() const { return _mainEnemyUid; }
  VELK_PROPERTY VELK_NAME("mainEnemyUid") void SetmainEnemyUid(int64_t value) {
    _mainEnemyUid = value;
  }
  VELK_PROPERTY VELK_NAME("mainEnemyIsArm") bool GetmainEnemyIsArm() const {
    return _mainEnemyIsArm;
  }
  VELK_PROPERTY VELK_NAME("mainEnemyIsArm") void SetmainEnemyIsArm(bool value) {
    _mainEnemyIsArm = value;
  }

  void SetFightData(int64_t uid, bool isArm);
  void SetMainEnmy(int64_t uid, bool isArm);
  int64_t GetMainEnmyUid() const { return _mainEnemyUid; }
  bool GetMainEnmyIsArm() const { return _mainEnemyIsArm; }
  /// The other attackers of the owner, by uid (true: a troop); never the main enemy.
  const velk::OrderedMap<int64_t, bool>& GetEnemyList() const { return enemyList; }
  void StartFight();
  VELK_NATIVE void EndFight();
  void AddEnmyGroupByEnemy(int64_t uid, bool isArmE);
  void AddEnmyGroupList(const velk::OrderedMap<int64_t, bool>& list);
  void AddEnmyGroupToArm();
  void DeleteOtherEnemy(int64_t uid, bool changdir);
  void ChangeMainEnmy(int64_t uid, bool isArm);
  void SetBuildData(const std::vector<BuildFightData>& data);
  VELK_NATIVE const std::vector<BuildFightData>& BuildData() const { return buildFightData; }

  VELK_NATIVE void Disable() override;

 private:
  /// The owner's logic troop, when the owner is a troop that exists.
  LActor* OwnerTroop() const;

  int64_t _uid = -1;
  bool _isArm = false;
  int64_t _mainEnemyUid = 0;
  bool _mainEnemyIsArm = false;
  std::vector<BuildFightData> buildFightData;
  velk::OrderedMap<int64_t, bool> enemyList;
};
