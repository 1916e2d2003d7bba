/*
 * Keeps the states by strong reference and the current one by weak reference, and passes the
 * host's calls on to that current state. Choosing a state with SetDefaultState only points at it;
 * Run or ChangeState is what enters it. States have to be added before they can be chosen, because
 * both look them up in the held list.
 */
#include "shell/fsm/fsm_manager.h"

#include <algorithm>

#include "core/logging/logger.h"
#include "engine/base/error.h"

namespace Velk::Fsm {

void FsmManager::AddState(FsmState* state) {
  if (!state) throw velk::ArgumentError("state");
  // Held means the same object, not the same type; of two states with one type, GetState finds the
  // one added first.
  const bool held = std::any_of(_states.begin(), _states.end(),
                                [state](const velk::Ref<FsmState>& s) { return s.Get() == state; });
  if (held) return;
  _states.emplace_back(state);
}

FsmState* FsmManager::GetState(EFsmStateType stateType) const {
  for (const auto& state : _states) {
    if (state && state->Type() == stateType) return state.Get();
  }
  return nullptr;
}

void FsmManager::SetDefaultState(EFsmStateType runStateType) {
  _runState = velk::Weak<FsmState>(GetState(runStateType));
}

void FsmManager::ChangeState(int32_t stateType) {
  FsmState* next = GetState(static_cast<EFsmStateType>(stateType));
  if (!next) {
    Logger::LogErrorf("Can not found state {0}", stateType);
    return;
  }
  // Without a current state there is nothing to leave; the new one is entered all the same.
  if (FsmState* current = _runState.Get()) current->Exit();
  // The new state is made current before it is entered, so a SendMesg or ChangeState from within
  // its Enter already acts on it.
  _runState = velk::Weak<FsmState>(next);
  next->Enter();
}

EFsmStateType FsmManager::GetRunStateType() const {
  const FsmState* current = _runState.Get();
  return current ? current->Type() : EFsmStateType::Start;
}

void FsmManager::Run() {
  FsmState* current = _runState.Get();
  if (!current) {
    Logger::LogError("Fsm system must set run state");
    return;
  }
  current->Enter();
}

void FsmManager::SendMesg(const std::string& msg) {
  if (FsmState* current = _runState.Get()) current->ReceiveMsg(msg);
}

void FsmManager::Tick(float deltaTime) {
  ModuleManager<FsmManager>::Tick(deltaTime);
  Update();
}

void FsmManager::Update() {
  if (FsmState* current = _runState.Get()) current->Execute();
}

void FsmManager::End() {
  // Kept for the exit below: ending the module lets go of the states.
  velk::Ref<FsmState> current(_runState.Get());
  ModuleManager<FsmManager>::End();
  if (current) current->Exit();
}

void FsmManager::DebugGUI() {
  if (FsmState* current = _runState.Get()) current->DebugGUI();
}

}  // namespace Velk::Fsm
