// The handlers of the map event engine: for every node kind that the engine does not perform
// itself, the function that does the node's work. Script handlers hand dialogues, panels and cards
// to the scripts with event 10000 and leave the node for them to complete; world handlers act on
// map objects, characters, the camera, audio and the battle and complete the node at once or when
// the work they started reports its end. Also the level-wide notifiers that other parts of the
// level use to tell the scripts about changes. Static; main thread only.
#pragma once

#include <array>

#include "engine/reflect/macros.h"
#include "shooting/events/map_event_types.h"

namespace Velk::ShootingGame {

class VELK_REFLECT MapEventFuns {
 public:
  MapEventFuns() = default;

  /// The handler of every node kind that has one, by kind; empty for the kinds that the engine
  /// performs itself and for those that nothing performs. Filled on first use.
  VELK_NATIVE static const std::array<MapEventFun, kMapEventDoTypeCount>& functions();

  /// Script event 10002: the level has finished loading.
  static void ShootInitFinish();
  /// Script event 10003: the level has ended.
  static void ShootExitFinish();
  /// Script event 10004 with `open`: bullet time began or ended.
  static void SetShootBulletTime(bool open);
  /// Script event 10000 with sub-code 20 alone: the auto-battle mode changed.
  static void ShootUpdateAutoBattle();
  /// Script event 10000 with sub-code 25 alone: the melee attack was used.
  static void ClickShootMelee();
};

}  // namespace Velk::ShootingGame
