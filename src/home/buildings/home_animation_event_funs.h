// Receives the animation events of home models' clips. Carried by the models.
#pragma once

#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "script/lua_event_key.h"

class VELK_REFLECT HomeAnimationEventFuns : public velk::Component {
 public:
  /// The script event of the main player's move.
  static constexpr int kMoveEvent = LuaEventKey::HomeAudioMainPlayerMove;

  /// Tells the scripts, without arguments.
  void MainPlayerMoveEvent();
};
