// Start-up state Login: once the asset system is ready it registers the network and script modules
// (which starts the scripts), runs the signed client configuration script and hands control to the
// scripts. Every return to Login runs this again.
#pragma once

#include <cstdint>
#include <string>

#include "shell/fsm/fsm_state.h"

namespace Velk::Fsm {

class FsmLogin : public FsmState {
 public:
  /// Below the persistent data folder.
  static constexpr const char* kCachePath = "/files/ex_cache.dat.g";
  static constexpr int32_t kCheckEvery = 5;
  static constexpr int32_t kMaxFailures = 2;
  /// The request code of the client configuration's download (event 9156 names it).
  static constexpr int32_t kClientParamRequest = 12;

  FsmLogin() : FsmState(EFsmStateType::Login) {}

  void Enter() override;
  void Execute() override;
  void Exit() override { bInit = false; }

  void RegisterLuaModules();
  /// Runs the cached configuration script, then asks for the current one.
  void LoadClientParam();
  /// The answer to the configuration request: the text on success.
  void OnClientParamAnswer(bool succeeded, const std::string& text);

  bool IsInit() const { return bInit; }
  int32_t FailNum() const { return _failNum; }

 private:
  /// Runs a verified script; false (logged) when it does not verify or fails.
  static bool RunVerified(const std::string& text);
  static std::string CacheFile();

  bool bInit = false;
  int32_t _tickNum = 0;
  int32_t _failNum = 0;
  std::string _lastScript;
};

}  // namespace Velk::Fsm
