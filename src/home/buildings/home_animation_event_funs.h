// Receives the animation events of home models' clips. Carried by the models.
#pragma once

#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

class VELK_REFLECT HomeAnimationEventFuns : public velk::Component {
 public:
  /// The script event of the main player's move.
  static constexpr int kMoveEvent = 10310;

  /// Tells the scripts, without arguments.
  void MainPlayerMoveEvent();
};
