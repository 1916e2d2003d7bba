#include "shell/fsm/states/fsm_start.h"

#include "shell/device/device_verify.h"
#include "shell/fsm/fsm_manager.h"
#include "shell/fsm/states/fsm_check_res.h"
#include "shell/fsm/states/fsm_update_res.h"

namespace Velk::Fsm {

void FsmStart::Enter() {
  // Every start from the beginning may warm up one season again.
  FsmCheckRes::_hasWarmuped = false;
  FsmUpdateRes::_hasWarmuped = false;
}

void FsmStart::Execute() {
  const bool passes = DeviceVerify::Demand();
  FsmManager::Instance()->ChangeState(passes ? EFsmStateType::Login : EFsmStateType::InvalidDevice);
}

}  // namespace Velk::Fsm
