// The first start-up state: clears the season warm-up flags and sends the device on to Login, or to
// InvalidDevice when it lacks a graphics feature the renderer needs.
#pragma once

#include "shell/fsm/fsm_state.h"

namespace Velk::Fsm {

class FsmStart : public FsmState {
 public:
  FsmStart() : FsmState(EFsmStateType::Start) {}

  void Enter() override;
  void Execute() override;
  void Exit() override {}
};

}  // namespace Velk::Fsm
