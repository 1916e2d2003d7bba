// The loading steps that the big and the small world share: their module tables, the steps after
// the configuration has loaded, the readiness check and the per-scene singletons dropped on exit.
#pragma once

#include <functional>
#include <string>

#include "engine/lua/lua_value.h"
#include "engine/math/vector2.h"

class WorldSceneManagerBase;

namespace world_load {

/// The modules of the world in their order up to the scene's own; the big world adds its
/// environment, home buildings and map areas.
void RegisterFirstModules(WorldSceneManagerBase& manager, bool bigWorld);
/// From the player's position to the decoration preload: the object pool, the map modules, the
/// camera jump, the detail and download modules, the world's managers and the shader values;
/// `preloaded` runs when the decorations that must exist at start are loaded.
void LoadWorld(WorldSceneManagerBase& manager, bool bigWorld,
               const std::function<void()>& preloaded);
/// Ends the singleton when one exists; never makes one to end it.
template <class M>
void DropIfMade() {
  if (M* instance = M::TryInstance()) instance->OnDestroy();
}
/// The managers of one stay that the next entry makes afresh; never makes one to end it.
void DropSceneSingletons();
/// Sends the world-ready event when all three completions are in.
void CheckReady(bool initalMapLoaded, bool armConfigLoaded, bool mapConfigLoaded);
/// The text form of a message argument.
std::string TextOf(const velk::LuaValue& value);
/// The first argument of a message; `ArgumentError` when there is none.
const velk::LuaValue& FirstArg(const velk::LuaValueList& ps, int32_t message);

}  // namespace world_load
