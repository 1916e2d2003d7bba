// The start-up state of the running game: tells the scripts that the game state is entered; the
// scripts leave it through `ChangeState`.
#pragma once

#include "shell/fsm/fsm_state.h"

namespace Velk::Fsm {

class FsmGame : public FsmState {
 public:
  FsmGame() : FsmState(EFsmStateType::Game) {}

  /// A hook for modules that live only while the game runs; none so far.
  void RegisterModules() {}

  void Enter() override;
  void Execute() override;
  void Exit() override;
};

}  // namespace Velk::Fsm
