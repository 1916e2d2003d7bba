// The configuration record of a shooting buff, as the scripts deliver it per buff id, with the
// enumerations of buff classes (`EBuffClassType`) and of the receivers of passive buffs
// (`EBuffTargetType`).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/reflect/macros.h"

namespace Velk::ShootingGame {

/// Who receives a passive buff (`BuffInfo::targetType`); any other value is a character config id.
enum class VELK_REFLECT EBuffTargetType : int32_t {
  Self = 2,
  MainPlayer = 3,
  Our = 4,
  OurTower = 5,
  MainPlayerAndTeam = 6,
  Teammate = 7,
  AllEnemy = 8,
};

/// The kinds of buff (`BuffInfo::buffType`) that the framework gives a meaning.
namespace BuffType {
inline constexpr int32_t kAttribute = 1;
inline constexpr int32_t kShield = 2;
inline constexpr int32_t kDeathExplosion = 3;
inline constexpr int32_t kRidicule = 4;
inline constexpr int32_t kNoSearchTarget = 5;
inline constexpr int32_t kSustainedDamage = 6;
inline constexpr int32_t kRestoreHP = 7;
inline constexpr int32_t kStun = 9;
}  // namespace BuffType

/// The class key of a buff: its family (id / 100 x 100), or one of the small keys of the
/// `buffType` fallback.
enum class VELK_REFLECT EBuffClassType : int32_t {
  FillingBullets = 0,
  DeathExplosion = 1,
  Ridicule = 2,
  RestoreHP = 3,
  SustainedDamage = 4,
  CarlActiveBuff = 2200,
  SaclayBuff = 2400,
  GretelBuff = 3200,
  GiantArmorWormBuff = 9900,
  ThomasBuff = 4100,
  HonusBuff = 3900,
  TissifBuff = 3700,
  MazeBuff100100 = 100100,
  MazeBuff100200 = 100200,
  MazeBuff100300 = 100300,
  MazeBuff100400 = 100400,
  MazeBuff100500 = 100500,
  MazeBuff100600 = 100600,
  MazeBuff100800 = 100800,
  MazeBuff100900 = 100900,
  MazeBuff101000 = 101000,
  MazeBuff101100 = 101100,
  MazeBuff101200 = 101200,
  MazeBuff101300 = 101300,
  MazeBuff101400 = 101400,
  MazeBuff101500 = 101500,
  MazeBuff101600 = 101600,
  MazeBuff101700 = 101700,
  MazeBuff101800 = 101800,
  MazeBuff101900 = 101900,
  MazeBuff102000 = 102000,
  MazeBuff102100 = 102100,
  MazeBuff102200 = 102200,
  MazeBuff102300 = 102300,
  MazeBuff102400 = 102400,
  MazeBuff102500 = 102500,
  MazeBuff102600 = 102600,
  MazeBuff102700 = 102700,
  MazeBuff102800 = 102800,
  MazeBuff102900 = 102900,
  MazeBuff103000 = 103000,
  MazeBuff103100 = 103100,
  MazeBuff103200 = 103200,
  MazeBuff103300 = 103300,
  MazeBuff103400 = 103400,
  MazeBuff103500 = 103500,
  MazeBuff103600 = 103600,
  MazeBuff103700 = 103700,
  MazeBuff103800 = 103800,
  MazeBuff103900 = 103900,
  MazeBuff104000 = 104000,
  MazeBuff104100 = 104100,
  MazeBuff104200 = 104200,
  MazeBuff104400 = 104400,
  MazeBuff104500 = 104500,
  MazeBuff104600 = 104600,
  MazeBuff104700 = 104700,
  MazeBuff104800 = 104800,
  MazeBuff104900 = 104900,
  MazeBuff105000 = 105000,
  MazeBuff105100 = 105100,
  MazeBuff105200 = 105200,
  RogueBuff300101 = 300100,
  RogueBuff300201 = 300200,
  RogueBuff300301 = 300300,
  RogueBuff300401 = 300400,
  RogueBuff300501 = 300500,
  RogueBuff300601 = 300600,
  RogueBuff300701 = 300700,
  RogueBuff300801 = 300800,
  RogueBuff300901 = 300900,
  RogueBuff301001 = 301000,
  RogueBuff301101 = 301100,
  RogueBuff301201 = 301200,
  RogueBuff301301 = 301300,
  RogueBuff301401 = 301400,
  RogueBuff301501 = 301500,
  RogueBuff301601 = 301600,
  RogueBuff301701 = 301700,
  RogueBuff301801 = 301800,
  RogueBuff301901 = 301900,
  RogueBuff302001 = 302000,
  RogueBuff302101 = 302100,
  RogueBuff302201 = 302200,
  RogueBuff302301 = 302300,
  RogueBuff302401 = 302400,
  RogueBuff302501 = 302500,
  RogueBuff302601 = 302600,
  RogueBuff302701 = 302700,
  RogueItem4 = 400400,
  RogueItem5 = 400500,
  RogueItem6 = 400600,
};

/// One buff's configuration; copied into each buff object. Times in seconds.
struct VELK_REFLECT BuffInfo {
  /// id / 100 x 100 is the family, the last two digits the level.
  int32_t id = 0;
  /// For a passive buff, an `EBuffTargetType` value or a character config id.
  int32_t targetType = 0;
  int32_t buffType = 0;
  /// Effects shown on the character while a plain `BaseBuffObj` is on it.
  std::vector<int32_t> effectId;
  /// A sound looped while the buff runs; empty for none.
  std::string audioPath;
  /// 0 or less: until finished or until the character dies.
  float duration = 0.0f;
  int32_t maxStack = 0;
  /// Period of `DoUpdate`; 0 means every frame with `firestTick`, otherwise never.
  float tickTime = 0.0f;
  bool firestTick = false;
  /// Parameters; every buff reads the first two as integers, attribute buffs read pairs.
  std::vector<double> args;
};

}  // namespace Velk::ShootingGame
