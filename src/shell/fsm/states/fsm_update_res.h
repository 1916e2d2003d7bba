// Start-up state UpdateRes: takes the cdnInfo text of the version check, downloads the changed
// seasons' manifests and files, saves the new versions and returns to Login. Leaving it after an
// update restarts the script runtime so that the new content is used.
#pragma once

#include <cstdint>
#include <string>

#include "shell/fsm/fsm_state.h"

class IMessage;

namespace Velk::Fsm {

class FsmUpdateRes : public FsmState {
 public:
  FsmUpdateRes() : FsmState(EFsmStateType::UpdateRes) {}

  /// A season warm-up has been done in this run.
  static inline bool _hasWarmuped = false;

  void Enter() override;
  void Execute() override;
  void Exit() override;
  /// The cdnInfo text, delivered in the call that entered the state.
  void ReceiveMsg(const std::string& msg) override;

  void OnAppQuitOrPaused(IMessage* msg);
  void OnAppResume(IMessage* msg);
  void OnAppFix(IMessage* msg);
  void BackToLogin();

  const std::string& RemoteCdnUrl() const { return remoteCdnUrl; }
  const std::string& RemoteResVersion() const { return remoteResVersion; }
  int32_t EnterSeason() const { return enterSeason; }
  bool WarmupNext() const { return _warmupNext; }
  bool UpdateRes() const { return bUpdateRes; }

 private:
  std::string remoteCdnUrl;
  std::string remoteResVersion;
  int32_t enterSeason = 0;
  bool _warmupNext = false;
  bool nextToDownloadPatchManifest = false;
  bool bUpdateRes = false;
};

}  // namespace Velk::Fsm
