// The maze perks that fight: executions and instant kills on hit, periodic strikes on random
// enemies, a burning trail, orbiting blades, and the upgrade of the gun 1008.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/skills/maze/shoot_maze_buff.h"

namespace Velk::ShootingGame {

/// Every `data1` milliseconds strikes up to `data2` random enemies and gives each buff `data5`.
class VELK_REFLECT ShootMazeBuff100100 : public ShootMazeBuffBase {
 public:
  ShootMazeBuff100100() : ShootMazeBuffBase(5) {}
  VELK_FIELD float data1 = 0.0f;
  VELK_FIELD int32_t data2 = 0;
  VELK_FIELD int32_t data3 = 0;
  VELK_FIELD int32_t data4 = 0;
  VELK_FIELD int32_t data5 = 0;
  VELK_FIELD float lastTimeElapsed = 0.0f;

 protected:
  void Start() override;
  void Update() override;

 private:
  void DoDamage(const std::vector<ChaState*>& enemys);

  std::vector<ChaState*> targets1;
  std::vector<ChaState*> targets2;
};

/// Kills a normal enemy hit while its health is at or below a share.
class VELK_REFLECT ShootMazeBuff100200 : public ShootMazeBuffBase {
 public:
  ShootMazeBuff100200() : ShootMazeBuffBase(1) {}
  VELK_FIELD float data1 = 0.0f;

 protected:
  void Start() override;
  void HitAfter(DamageInfo& damageInfo, int32_t& value) override;
};

/// Fire left where the holder walks, hurting enemies in it by the second.
class VELK_REFLECT ShootMazeBuff100300 : public ShootMazeBuffBase {
 public:
  ShootMazeBuff100300() : ShootMazeBuffBase(2) {}
  VELK_FIELD int32_t data1 = 0;
  VELK_FIELD int32_t data2 = 0;
  VELK_FIELD velk::Vector3 lastPositon;
  VELK_FIELD float lastTime = 0.0f;
  VELK_FIELD float radius = 0.5f;
  VELK_NATIVE std::vector<velk::Vector3> posList;
  VELK_NATIVE std::vector<float> durationList;

 protected:
  void Start() override;
  void Update() override;

 private:
  /// Enemies hit in this update.
  std::vector<int32_t> cacheEnemys;
};

/// Orbs that appear every `_cd` milliseconds and circle the holder for `_duration`.
class VELK_REFLECT ShootMazeBuff102800 : public ShootMazeBuffBase {
 public:
  ShootMazeBuff102800() : ShootMazeBuffBase(4) {}
  VELK_FIELD float _cd = 0.0f;
  VELK_FIELD float _damagePer = 0.0f;
  VELK_FIELD int32_t _fixedDamage = 0;
  VELK_FIELD float _duration = 0.0f;
  VELK_FIELD float _num = 3.0f;
  VELK_FIELD float _radius = 2.0f;
  VELK_FIELD float _fireRadius = 0.6f;
  /// Seconds per turn.
  VELK_FIELD float _speed = 2.0f;
  VELK_FIELD float damageCD = 0.3f;
  VELK_FIELD int32_t effectId = 350;
  VELK_FIELD velk::Vector3 centerPoint;
  VELK_FIELD float currCD = 0.0f;
  VELK_FIELD float currDuration = 0.0f;
  VELK_FIELD float lastTimeElapsed = 0.0f;
  VELK_FIELD int32_t step = 0;
  /// The orbs: the perk's own, apart from the effects the holder releases with the buff.
  VELK_NATIVE std::vector<EffectHandle> orbEffectList;

 protected:
  void Start() override;
  void Update() override;
  void Destroy() override;

 private:
  velk::Vector3 OrbSlot(size_t index) const;

  std::vector<int32_t> cacheChas;
  std::vector<float> damageTimeList;
};

/// The gun 1008 gets new looks and wider shots; its shots may kill normal enemies outright.
class VELK_REFLECT ShootMazeBuff103900 : public ShootMazeBuffBase {
 public:
  ShootMazeBuff103900() : ShootMazeBuffBase(1) {}
  VELK_FIELD float data1 = 0.0f;

 protected:
  void Start() override;
  void HitAfter(DamageInfo& damageInfo, int32_t& value) override;
};

}  // namespace Velk::ShootingGame
