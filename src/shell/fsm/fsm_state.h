// The base of the start-up states: each state knows its type and is told when it becomes current,
// while it is current and when it stops being current. The states are made once by the boot object
// and live as long as the state machine that holds them.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace Velk::Fsm {

/// The start-up states, in the order the boot object adds them.
enum class VELK_REFLECT EFsmStateType : int32_t {
  Start = 0,
  CGVideo = 1,
  Login = 2,
  CheckResUpdate = 3,
  UpdateRes = 4,
  Game = 5,
  InvalidDevice = 6,
};

class FsmState : public velk::Object {
 public:
  EFsmStateType Type() const { return _type; }

  virtual void Enter() = 0;
  /// Runs twice a frame while the state is current (from the machine's tick and its update).
  virtual void Execute() {}
  virtual void Exit() = 0;
  /// A text message from the scripts, passed on by `FsmManager::SendMesg`.
  virtual void ReceiveMsg(const std::string& msg) {}
  virtual void DebugGUI() {}

 protected:
  explicit FsmState(EFsmStateType type) : _type(type) {}

 private:
  EFsmStateType _type;
};

}  // namespace Velk::Fsm
