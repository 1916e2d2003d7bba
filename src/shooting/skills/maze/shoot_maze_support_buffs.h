// The maze perks that give power points or keep the holder alive: power when skills cool down, on
// being hurt or at once; hit points paid now and healed back, a last stand, a heal when the perk
// ends, a heal for the weakest ally, a shield while charged, and one saving heal from a deadly hit.
#pragma once

#include <cstdint>

#include "engine/reflect/macros.h"
#include "shooting/skills/maze/shoot_maze_buff.h"

namespace Velk::ShootingGame {

/// Power points, once, when exactly one skill button is cooling down.
class VELK_REFLECT ShootMazeBuff100400 : public ShootMazeBuffBase {
 public:
  ShootMazeBuff100400() : ShootMazeBuffBase(1) {}
  VELK_FIELD int32_t data1 = 0;
  VELK_FIELD bool flag = true;

 protected:
  void Start() override;
  void Update() override;
};

/// A chance of power points on every hit taken.
class VELK_REFLECT ShootMazeBuff101300 : public ShootMazeBuffBase {
 public:
  ShootMazeBuff101300() : ShootMazeBuffBase(2) {}
  VELK_FIELD int32_t data1 = 0;
  VELK_FIELD int32_t data2 = 0;

 protected:
  void Start() override;
  void BeHurtAfter(DamageInfo& damageInfo, int32_t& value) override;
};

/// Power points at once.
class VELK_REFLECT ShootMazeBuff101700 : public ShootMazeBuffBase {
 public:
  ShootMazeBuff101700() : ShootMazeBuffBase(1) {}
  VELK_FIELD int32_t data1 = 0;

 protected:
  void Start() override;
};

/// The holder pays a share of its hit points at the start and is healed it back in `data2` parts,
/// one a second.
class VELK_REFLECT ShootMazeBuff101200 : public ShootMazeBuffBase {
 public:
  ShootMazeBuff101200() : ShootMazeBuffBase(2) {}
  VELK_FIELD float data1 = 0.0f;
  /// Whole seconds.
  VELK_FIELD float data2 = 0.0f;
  VELK_FIELD float lastTimeElapsed = 0.0f;
  /// The hit points paid.
  VELK_FIELD int32_t f = 0;

 protected:
  void Start() override;
  void Update() override;
};

/// Once the holder's health falls below a threshold, it heals every second for a while.
class VELK_REFLECT ShootMazeBuff101400 : public ShootMazeBuffBase {
 public:
  ShootMazeBuff101400() : ShootMazeBuffBase(3) {}
  /// In 1/100 of the limit.
  VELK_FIELD float data1 = 0.0f;
  /// Whole seconds.
  VELK_FIELD float data2 = 0.0f;
  VELK_FIELD float data3 = 0.0f;
  VELK_FIELD bool flag = true;
  /// 0 waiting, 1 healing.
  VELK_FIELD int32_t step = 0;
  VELK_FIELD float beginTime = 0.0f;
  VELK_FIELD float lastTime = 0.0f;
  VELK_FIELD int32_t effectId = 368;

 protected:
  void Start() override;
  void Update() override;
  void Destroy() override;

 private:
  EffectHandle effect;
};

/// Heals the holder when the perk ends, up to its limit, unless it is at 0.
class VELK_REFLECT ShootMazeBuff101500 : public ShootMazeBuffBase {
 public:
  ShootMazeBuff101500() : ShootMazeBuffBase(1) {}
  VELK_FIELD float data1 = 0.0f;

 protected:
  void Start() override;
  void Destroy() override;
};

/// Heals the ally of lowest health at the start.
class VELK_REFLECT ShootMazeBuff101600 : public ShootMazeBuffBase {
 public:
  ShootMazeBuff101600() : ShootMazeBuffBase(1) {}
  VELK_FIELD float data1 = 0.0f;
  /// Never read.
  VELK_FIELD bool flag = true;

 protected:
  void Start() override;
};

/// A shield at the first update when the power points reach a threshold; the perk ends once the
/// shield is spent.
class VELK_REFLECT ShootMazeBuff101900 : public ShootMazeBuffBase {
 public:
  ShootMazeBuff101900() : ShootMazeBuffBase(2) {}
  VELK_FIELD int32_t data1 = 0;
  VELK_FIELD float data2 = 0.0f;
  VELK_FIELD int32_t effectId = 367;
  VELK_FIELD bool flag = true;

 protected:
  void Start() override;
  void Update() override;
  void Destroy() override;

 private:
  EffectHandle effect;
};

/// Once per level, a hit that would kill the holder is cancelled, healed over and followed by a
/// time of protection.
class VELK_REFLECT ShootMazeBuff102700 : public ShootMazeBuffBase {
 public:
  ShootMazeBuff102700() : ShootMazeBuffBase(2) {}
  VELK_FIELD float data1 = 0.0f;
  /// Milliseconds of protection.
  VELK_FIELD float data2 = 0.0f;
  VELK_FIELD bool flag = true;
  VELK_FIELD int32_t effectId = 366;

 protected:
  void Start() override;
  void BeHurtAfter(DamageInfo& damageInfo, int32_t& value) override;
};

}  // namespace Velk::ShootingGame
