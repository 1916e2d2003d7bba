// The maze perks that raise attributes: at their start from what the level holds (allies, wins,
// other perks, the gun in hand), or while a condition lasts (level time, health, power, kills,
// fallen allies). Each keeps its bonus in its own attribute record.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/reflect/macros.h"
#include "shooting/skills/maze/shoot_maze_buff.h"

namespace Velk::ShootingGame {

/// Leech for each ally of gender 2.
class VELK_REFLECT ShootMazeBuff100600 : public ShootMazeBuffBase {
 public:
  ShootMazeBuff100600() : ShootMazeBuffBase(1) {}
  VELK_FIELD float data1 = 0.0f;
  VELK_FIELD int32_t effectId = 364;

 protected:
  void Start() override;
};

/// Final damage for each win of the level, up to a cap.
class VELK_REFLECT ShootMazeBuff100800 : public ShootMazeBuffBase {
 public:
  ShootMazeBuff100800() : ShootMazeBuffBase(2) {}
  VELK_FIELD float data1 = 0.0f;
  VELK_FIELD int32_t data2 = 0;

 protected:
  void Start() override;
};

/// Damage reduction for each win of the level, up to a cap.
class VELK_REFLECT ShootMazeBuff100900 : public ShootMazeBuffBase {
 public:
  ShootMazeBuff100900() : ShootMazeBuffBase(2) {}
  VELK_FIELD float data1 = 0.0f;
  VELK_FIELD float data2 = 0.0f;

 protected:
  void Start() override;
};

/// Attack and hit points for each perk of two kinds the scripts count, up to a cap.
class VELK_REFLECT ShootMazeBuff101000 : public ShootMazeBuffBase {
 public:
  ShootMazeBuff101000() : ShootMazeBuffBase(3) {}
  VELK_FIELD float data1 = 0.0f;
  VELK_FIELD float data2 = 0.0f;
  VELK_FIELD int32_t data3 = 0;

 protected:
  void Start() override;
};

/// Damage reduction while every ally is of gender 1.
class VELK_REFLECT ShootMazeBuff102600 : public ShootMazeBuffBase {
 public:
  ShootMazeBuff102600() : ShootMazeBuffBase(1) {}
  VELK_FIELD float data1 = 0.0f;

 protected:
  void Start() override;
};

/// Rifle damage and scattering.
class VELK_REFLECT ShootMazeBuff103700 : public ShootMazeBuffBase {
 public:
  ShootMazeBuff103700() : ShootMazeBuffBase(1) {}
  VELK_FIELD int32_t data1 = 0;

 protected:
  void Start() override;
};

/// Laser damage, charge effect and the buff a full charge gives.
class VELK_REFLECT ShootMazeBuff104000 : public ShootMazeBuffBase {
 public:
  ShootMazeBuff104000() : ShootMazeBuffBase(3) {}
  VELK_FIELD int32_t data1 = 0;
  VELK_FIELD int32_t data2 = 0;
  VELK_FIELD int32_t data3 = 0;

 protected:
  void Start() override;
};

/// Bullets that bounce off walls.
class VELK_REFLECT ShootMazeBuff104100 : public ShootMazeBuffBase {
 public:
  ShootMazeBuff104100() : ShootMazeBuffBase(1) {}
  VELK_FIELD int32_t data1 = 0;

 protected:
  void Start() override;
};

/// Shotgun damage and knock-back; every hit the holder deals puts buff `data3` on the one hit.
class VELK_REFLECT ShootMazeBuff104200 : public ShootMazeBuffBase {
 public:
  ShootMazeBuff104200() : ShootMazeBuffBase(3) {}
  VELK_FIELD int32_t data1 = 0;
  VELK_FIELD int32_t data2 = 0;
  VELK_FIELD int32_t data3 = 0;

 protected:
  void Start() override;
  void HitAfter(DamageInfo& damageInfo, int32_t& value) override;
};

/// Hit points, counted from the holder's next attribute rebuild.
class VELK_REFLECT ShootMazeBuff104400 : public ShootMazeBuffBase {
 public:
  ShootMazeBuff104400() : ShootMazeBuffBase(1) {}
  VELK_FIELD int32_t data1 = 0;

 protected:
  void Start() override;
};

/// Movement speed once the level has run for `data1` milliseconds.
class VELK_REFLECT ShootMazeBuff100500 : public ShootMazeBuffBase {
 public:
  ShootMazeBuff100500() : ShootMazeBuffBase(2) {}
  VELK_FIELD float data1 = 0.0f;
  VELK_FIELD float data2 = 0.0f;
  VELK_FIELD bool flag = true;

 protected:
  void Start() override;
  void Update() override;
};

/// Final damage that grows as the holder's health falls.
class VELK_REFLECT ShootMazeBuff101800 : public ShootMazeBuffBase {
 public:
  ShootMazeBuff101800() : ShootMazeBuffBase(1) {}
  VELK_FIELD float data1 = 0.0f;
  /// The last value worked out.
  VELK_FIELD int32_t finalDamagePer = 0;

 protected:
  void Start() override;
  void Update() override;
};

/// Attack while the power points reach a threshold.
class VELK_REFLECT ShootMazeBuff102000 : public ShootMazeBuffBase {
 public:
  ShootMazeBuff102000() : ShootMazeBuffBase(2) {}
  VELK_FIELD int32_t data1 = 0;
  VELK_FIELD float data2 = 0.0f;
  /// The last value applied.
  VELK_FIELD float attackPer = 0.0f;

 protected:
  void Start() override;
  void Update() override;
};

/// Attack for each enemy the holder hit that has died since, up to a cap.
class VELK_REFLECT ShootMazeBuff102300 : public ShootMazeBuffBase {
 public:
  ShootMazeBuff102300() : ShootMazeBuffBase(2) {}
  VELK_FIELD float data1 = 0.0f;
  VELK_FIELD float data2 = 0.0f;
  /// Enemies hit, by runtime id, until they die.
  VELK_FIELD std::vector<int32_t> chaIdList;
  VELK_FIELD int32_t num = 0;

 protected:
  void Start() override;
  void Update() override;
  void HitAfter(DamageInfo& damageInfo, int32_t& value) override;
};

/// Attack for each of the level's first allies that has fallen.
class VELK_REFLECT ShootMazeBuff102400 : public ShootMazeBuffBase {
 public:
  ShootMazeBuff102400() : ShootMazeBuffBase(1) {}
  VELK_FIELD float data1 = 0.0f;
  VELK_FIELD int32_t cacheCount = 0;

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace Velk::ShootingGame
