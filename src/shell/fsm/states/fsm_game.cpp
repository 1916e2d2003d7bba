#include "shell/fsm/states/fsm_game.h"

#include "script/lua_manager.h"

namespace Velk::Fsm {

void FsmGame::Enter() {
  RegisterModules();
  if (LuaManager* lua = LuaManager::TryInstance()) {
    lua->CallLuaFunc("Game.ChangeFsmState", velk::LuaValueList{velk::LuaValue(int64_t{2})});
  }
  // TODO(shell): GameMemory::Init() and GameBattery::Init()
}

void FsmGame::Execute() {
  // TODO(shell): GameBattery::Tick(frame time)
}

void FsmGame::Exit() {
  // TODO(shell): GameFPS::ExistAnalysis(), GameMemory::Fini(), GameBattery::Destroy()
}

}  // namespace Velk::Fsm
