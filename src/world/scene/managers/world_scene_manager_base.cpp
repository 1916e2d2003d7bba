#include "world/scene/managers/world_scene_manager_base.h"

#include <algorithm>
#include <exception>

#include "core/framework/game.h"
#include "core/logging/logger.h"

namespace {

bool Listed(const std::vector<velk::Ref<IModuel>>& list, IModuel* model) {
  return std::any_of(list.begin(), list.end(),
                     [model](const velk::Ref<IModuel>& m) { return m.Raw() == model; });
}

}  // namespace

void WorldSceneManagerBase::RegisterModule(IModuel* model) {
  Game::Instance()->RegisterModuleAndRun(model);
  if (model && !Listed(_list, model)) _list.emplace_back(model);
}

void WorldSceneManagerBase::RegisterModuleInsert(IModuel* model, IModuel* beInsertModule) {
  Game::Instance()->RegisterModuleInsert(model, beInsertModule);
  if (model && !Listed(_list, model)) _list.emplace_back(model);
}

void WorldSceneManagerBase::UnRegisterModule(IModuel* model) {
  Game::Instance()->UnRegisterModule(model);
  std::erase_if(_list, [model](const velk::Ref<IModuel>& m) { return m.Raw() == model; });
}

void WorldSceneManagerBase::UnRegisterAllModule() {
  // The walk works on its own copy: an ending module may reach back into this manager.
  std::vector<velk::Ref<IModuel>> list;
  list.swap(_list);
  Game* game = Game::Instance();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    // A module that was ended elsewhere is still taken out of the host; the list's reference
    // keeps its memory until the frame's end.
    IModuel* module = it->Raw();
    if (!module) continue;
    try {
      game->UnRegisterModule(module);
    } catch (const std::exception& e) {
      Logger::LogError(e.what());
    }
  }
}
