/*
 * Keeps the one shared table from node kind to handler and sends the level's notices to the
 * scripts. The table is built on the first call of functions, script handlers first and world
 * handlers second, and is handed out read-only. MapEventManager copies it when constructed, so a
 * handler replaced there leaves this table as it was. The notifiers hold no state: one call is one
 * script event.
 */
#include "shooting/events/map_event_funs.h"

#include "engine/lua/lua_value.h"
#include "script/lua_event_manager.h"
#include "shooting/events/map_event_handlers.h"
#include "shooting/runtime/level/map_event_show.h"

namespace Velk::ShootingGame {

const std::array<MapEventFun, kMapEventDoTypeCount>& MapEventFuns::functions() {
  static const MapEventHandlerTable functions = [] {
    MapEventHandlerTable table;
    AddScriptHandlers(table);
    AddWorldHandlers(table);
    return table;
  }();
  return functions;
}

void MapEventFuns::ShootInitFinish() {
  LuaEventManager::Instance()->SendEventToLua(ShootingScriptEvent::LevelReady);
}

void MapEventFuns::ShootExitFinish() {
  LuaEventManager::Instance()->SendEventToLua(ShootingScriptEvent::LevelOver);
}

void MapEventFuns::SetShootBulletTime(bool open) {
  LuaEventManager::Instance()->SendEventToLua(ShootingScriptEvent::BulletTime,
                                              velk::LuaValueList{velk::LuaValue(open)});
}

void MapEventFuns::ShootUpdateAutoBattle() {
  LuaEventManager::Instance()->SendEventToLua(ShootingGameEventKey::EventId,
                                              ShootingGameEventKey::ShootUpdateAutoBattle);
}

void MapEventFuns::ClickShootMelee() {
  LuaEventManager::Instance()->SendEventToLua(ShootingGameEventKey::EventId,
                                              ShootingGameEventKey::ClickShootMelee);
}

}  // namespace Velk::ShootingGame
