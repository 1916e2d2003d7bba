// The constants of the shooting game (the game-wide ones are in core's `GameDefine`). Every value
// but the layer name may be changed by the scripts, which read the same names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"

namespace Velk::ShootingGame {

class VELK_REFLECT GameDefine {
 public:
  GameDefine() = default;

  /// The number of a layer of the shooting game ("ShootScene", "MazeLayer"): the layer of that
  /// name, or else the first unnamed one from 17 up, which takes the name. -1 when none is free.
  VELK_NATIVE static int LayerOf(std::string_view name);

  inline static float LOGIC_STEP = 0.03f;
  inline static velk::Vector2 TILE_SIZE{0.5f, 0.5f};
  /// The layer that no scene camera draws.
  static constexpr const char* INVISIBLE_LAYER = "InVisableLayer";
  /// The layer of the skill aiming previews.
  inline static std::string DEFAULT = "Default";
  /// The engine's time scale during bullet time.
  inline static float SHOOT_TIMESCALE = 0.025f;
  /// The cell length of the placement grid.
  inline static float UNIT_LENGTH = 1.0f;
  /// The global darkness during bullet time.
  inline static float GLOBAL_DARKNESS = 0.85f;
  /// The darkness switch of a model that bullet time leaves lit (1 for the others).
  inline static float SINGLE_DARKNESS = 0.0f;
  /// The most power points.
  inline static int32_t SHOOT_MAXPOINT = 100;
  inline static int32_t SHOOT_ONEPOINT = 1;
  /// A pickup reaching the main player.
  inline static std::string SHOOT_POWER_AUDIO = "Audio/shoot_pickup";
  /// The bind point of a weapon model on a character, and of the second gun of a pair.
  inline static std::string BindPointNameGUN = "Gun";
  inline static std::string BindPointNameGUN_01 = "Gun_01";
  /// The suffixes of the local save's keys.
  inline static std::string SHOOT_SAVEPOSITION = "SHOOT_POSITION";
  inline static std::string SHOOT_SAVEEVENT = "SHOOT_FINISHEVENT";
  inline static std::string SHOOT_SVAETASK = "SHOOT_FINISHTASK";
};

}  // namespace Velk::ShootingGame
