/*
 * Runs the registered modules through their life: registration puts them in a slot list and calls
 * `Start`, the frame calls go through `Walk`, and removal calls `End` before the slot is given up.
 * A module's own `index` tells whether it is registered, negative meaning that it is not. `Walk`
 * logs a module's exception and goes on to the next, while `DebugGUI` lets it through to the
 * caller.
 */
#include "core/framework/game.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <string>

#include "core/logging/logger.h"

namespace {

std::string ExceptionText(const std::exception& error) {
  int status = 0;
  // The demangled name is allocated with malloc, hence the `free`. On failure it is null, which
  // `free` accepts, and the mangled name is used.
  char* name = abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status);
  std::string text = status == 0 && name ? name : typeid(error).name();
  std::free(name);
  return text + ": " + error.what();
}

// Call it only inside a catch block: the bare `throw` raises the current exception again to sort
// it by type, and without one it would terminate the process.
void LogModuleFailure() {
  try {
    throw;
  } catch (const std::exception& error) {
    Logger::LogError(ExceptionText(error));
  } catch (...) {
    Logger::LogError("a module threw something that is not an exception");
  }
}

}  // namespace

void Game::Add(IModuel* module, bool forceAdd) {
  if (module->index() >= 0) return;
  _moduleManager.Add(module, forceAdd);
}

void Game::Remove(IModuel* module) { _moduleManager.Remove(module); }

void Game::RegisterModuleAndRun(IModuel* module) {
  if (!module) return;
  Add(module, false);
  module->Start();
}

void Game::RegisterModuleInsert(IModuel* moduel, IModuel* beInsertModule) {
  if (!moduel || !beInsertModule) return;
  // Keeps the moved module alive while it is out of the list.
  velk::Ref<IModuel> keep(beInsertModule);
  // Taken out first, because `Add` ignores a module whose index is not negative.
  if (beInsertModule->index() >= 0) Remove(beInsertModule);
  Add(moduel, false);
  Add(beInsertModule, true);
  moduel->Start();
}

void Game::UnRegisterModule(IModuel* moduel) {
  if (!moduel || moduel->index() < 0 || _moduleManager[moduel->index()] != moduel) return;
  moduel->End();
  // `End` may itself have unregistered the module; a negative index then stops a second removal.
  if (moduel->index() < 0) return;
  Remove(moduel);
  _moduleManager.Tight();
}

bool Game::IsRegisterModule(const std::type_info& type) const {
  for (int i = _moduleManager.ArrayCount() - 1; i >= 0; --i) {
    IModuel* module = _moduleManager[i];
    if (module && module->IsAlive() && typeid(*module) == type) return true;
  }
  return false;
}

template <class Call>
void Game::Walk(Call&& call) {
  // The slot count is read again before every step: modules may register or leave meanwhile.
  for (int i = 0; i < _moduleManager.ArrayCount(); ++i) {
    IModuel* module = _moduleManager[i];
    // A slot can be empty, or hold a module that is no longer alive but still listed.
    if (!module || !module->IsAlive()) continue;
    try {
      call(*module);
    } catch (...) {
      LogModuleFailure();
    }
  }
}

void Game::Tick(float deltaTime) {
  Walk([deltaTime](IModuel& module) { module.Tick(deltaTime); });
}

void Game::Update() {
  Walk([](IModuel& module) { module.Update(); });
}

void Game::LateUpdate(float deltaTime) {
  Walk([deltaTime](IModuel& module) { module.LateUpdate(deltaTime); });
}

void Game::DebugGUI() {
  for (int i = 0; i < _moduleManager.ArrayCount(); ++i) {
    IModuel* module = _moduleManager[i];
    if (module && module->IsAlive()) module->DebugGUI();
  }
}

void Game::Destroy() {
  try {
    for (int i = _moduleManager.ArrayCount() - 1; i >= 0; --i) {
      IModuel* module = _moduleManager[i];
      if (!module) continue;
      module->End();
      if (module->index() >= 0) Remove(module);
    }
    _moduleManager.Clear();
    ManagerBase<Game>::Destroy();
  } catch (...) {
    LogModuleFailure();
  }
}
