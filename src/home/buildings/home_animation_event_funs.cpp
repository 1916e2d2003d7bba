/*
 * Forwards the move event to Lua, or drops it without an event manager.
 */
#include "home/buildings/home_animation_event_funs.h"

#include "script/lua_event_manager.h"

void HomeAnimationEventFuns::MainPlayerMoveEvent() {
  if (LuaEventManager* events = LuaEventManager::TryInstance()) events->SendEventToLua(kMoveEvent);
}
