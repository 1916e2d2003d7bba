// The start-up state machine: holds the start-up states in the order they were added and runs the
// current one. A module of the host `Game`, which starts it (entering the default state) and walks
// it every frame; the scripts move it with `ChangeState` and talk to the current state with
// `SendMesg`. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/framework/manager_base.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "shell/fsm/fsm_state.h"

namespace Velk::Fsm {

class VELK_REFLECT FsmManager : public ModuleManager<FsmManager> {
 public:
  /// Appends the state; a state object already held is ignored. Null throws `ArgumentError`.
  VELK_NATIVE void AddState(FsmState* state);
  /// Makes the first state of the type current without entering it; none when no state has it.
  VELK_NATIVE void SetDefaultState(EFsmStateType runStateType);
  void ChangeState(EFsmStateType stateType) { ChangeState(static_cast<int32_t>(stateType)); }
  /// Exits the current state and enters the first state of the type (the same state again when it
  /// is the current one). An unknown type is logged and changes nothing.
  void ChangeState(int32_t stateType);
  VELK_NATIVE FsmState* GetState(EFsmStateType stateType) const;
  VELK_NATIVE bool IsContains(EFsmStateType stateType) const {
    return GetState(stateType) != nullptr;
  }
  /// The current state's type, or `Start` (0) when there is none.
  VELK_PROPERTY EFsmStateType GetRunStateType() const;
  /// Enters the current state; logs when there is none.
  VELK_NATIVE void Run();
  /// Passes the text to the current state; nothing without one.
  void SendMesg(const std::string& msg);

  // The module host's walk; the scripts move the machine only through ChangeState and SendMesg.
  VELK_NATIVE void Start() override { Run(); }
  VELK_NATIVE void Tick(float deltaTime) override;
  VELK_NATIVE void Update() override;
  /// Ends the machine (the next `Instance` is a fresh, empty one), then exits the current state.
  void End() override;
  VELK_NATIVE void DebugGUI() override;

 private:
  friend class ManagerBase<FsmManager>;
  FsmManager() = default;

  std::vector<velk::Ref<FsmState>> _states;
  velk::Weak<FsmState> _runState;
};

}  // namespace Velk::Fsm
