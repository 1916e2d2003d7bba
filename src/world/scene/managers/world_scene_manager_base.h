// The world's play scenes. Each kind of scene has a manager that composes it out of the modules
// of the host: it registers them in a fixed order on entry and ends them, last first, when the
// scene is left. The world facade makes a new manager for every entry.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/object.h"
#include "engine/lua/lua_value.h"
#include "engine/reflect/macros.h"

class IModuel;

/// The kinds of play scene, numbered for the scripts.
enum class VELK_REFLECT ESceneType : int32_t {
  None = 0,
  BigWorld = 1,
  SmallWorld = 2,
  Shoot = 3,
  CardGame = 4,
};

class VELK_REFLECT WorldSceneManagerBase : public velk::Object {
 public:
  /// Registers the module with the host and starts it, then lists it (once).
  VELK_NATIVE void RegisterModule(IModuel* model);
  /// Registers `model` so that the host walks it before `beInsertModule`, starts `model` only and
  /// lists `model` (once).
  VELK_NATIVE void RegisterModuleInsert(IModuel* model, IModuel* beInsertModule);
  /// Ends and removes the module in the host and forgets it.
  VELK_NATIVE void UnRegisterModule(IModuel* model);
  /// Ends every listed module, last first, each in its own guard, then empties the list. A module
  /// that was already ended elsewhere is only taken out of the host.
  VELK_NATIVE void UnRegisterAllModule();

  virtual void OnEnter() {}
  virtual void OnExit() {}
  /// A numbered message for the scene; `ps` holds its arguments.
  virtual void ReceiveMsg(int32_t message, const velk::LuaValueList& ps) {}

  /// The modules this manager registered, in registration order.
  VELK_NATIVE const std::vector<velk::Ref<IModuel>>& Modules() const { return _list; }

 protected:
  std::vector<velk::Ref<IModuel>> _list;
};
