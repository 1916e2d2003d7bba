// The module host: every frame enters the native half through `Game`, which passes each call on to
// its modules in slot order, one guard per call, so that a failing module does not stop the others.
#pragma once

#include <typeinfo>

#include "core/containers/fast_list.h"
#include "core/framework/manager_base.h"
#include "engine/reflect/macros.h"

class VELK_REFLECT Game : public ManagerBase<Game> {
 public:
  /// Adds the module when it is not registered (reusing a freed slot first), then calls its
  /// `Start` in every case.
  VELK_NATIVE void RegisterModuleAndRun(IModuel* module);
  /// Puts `moduel` in front of `beInsertModule` in the walk order; `beInsertModule` moves behind
  /// every other module. Calls `Start` of `moduel` only.
  VELK_NATIVE void RegisterModuleInsert(IModuel* moduel, IModuel* beInsertModule);
  /// Calls the module's `End`, removes it and compacts the list. Null or unregistered: nothing.
  VELK_NATIVE void UnRegisterModule(IModuel* moduel);
  /// Whether a live module of exactly this run-time type is registered (subclasses do not match).
  VELK_NATIVE bool IsRegisterModule(const std::type_info& type) const;
  template <class M>
  VELK_NATIVE bool IsRegisterModule() const {
    return IsRegisterModule(typeid(M));
  }

  void Tick(float deltaTime) override;
  void Update() override;
  void LateUpdate(float deltaTime) override;
  /// Without guards.
  void DebugGUI();
  /// Ends every module, last slot first, and empties the list. The host itself stays.
  void Destroy() override;
  /// True when no module is registered.
  bool bInPIE() const { return _moduleManager.Count() == 0; }

  VELK_NATIVE int ModuleCount() const { return _moduleManager.Count(); }

 private:
  friend class ManagerBase<Game>;
  Game() = default;

  template <class Call>
  void Walk(Call&& call);
  void Add(IModuel* module, bool forceAdd);
  void Remove(IModuel* module);

  // Holds a reference to each registered module.
  com::VELK::FastGeneric::FastList<IModuel> _moduleManager{0};
};
