/*
 * Starts the memory and battery monitors on entry, feeds the battery monitor the frame time on
 * Execute, and shuts both down on exit.
 */
#include "shell/fsm/states/fsm_game.h"

#include "engine/base/clock.h"
#include "script/lua_manager.h"
#include "shell/monitor/game_battery.h"
#include "shell/monitor/game_fps.h"
#include "shell/monitor/game_memory.h"

namespace Velk::Fsm {

void FsmGame::Enter() {
  RegisterModules();
  // Without a script manager the notice is skipped and the monitors still start.
  if (LuaManager* lua = LuaManager::TryInstance()) {
    lua->CallLuaFunc("Game.ChangeFsmState", velk::LuaValueList{velk::LuaValue(int64_t{2})});
  }
  GameMemory::Init();
  GameBattery::Instance()->Init();
}

void FsmGame::Execute() { GameBattery::Instance()->Tick(velk::Time::DeltaTime()); }

void FsmGame::Exit() {
  if (GameFPS* fps = GameFPS::Instance()) fps->ExistAnalysis();
  GameMemory::Fini();
  GameBattery::Instance()->Destroy();
}

}  // namespace Velk::Fsm
