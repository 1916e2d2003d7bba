// Start-up state UpdateRes: takes the cdnInfo text of the version check, downloads the changed
// seasons' manifests and files, saves the new versions and returns to Login. Leaving it after an
// update restarts the script runtime so that the new content is used.
#pragma once

#include <cstdint>
#include <string>

#include "assets/patch/patch_manager.h"
#include "core/events/event_type.h"
#include "engine/base/routine.h"
#include "shell/fsm/fsm_state.h"

namespace Velk::Res::Patch {
class PatchDownloader;
}

namespace Velk::Fsm {

/// The update's progress as a bus message; the update itself reports through script events.
class UpdateResMessage : public IMessage {
 public:
  float curProcess = 0;
};

class FsmUpdateRes : public FsmState {
 public:
  FsmUpdateRes();
  ~FsmUpdateRes() override;

  /// A season warm-up has been done in this run.
  static inline bool _hasWarmuped = false;

  void Enter() override;
  void Execute() override;
  void Exit() override;
  /// The cdnInfo text, delivered in the call that entered the state.
  void ReceiveMsg(const std::string& msg) override;

  void OnPatchOperationEventChange(IMessage* msg);
  void OnAppQuitOrPaused(IMessage* msg);
  void OnAppResume(IMessage* msg);
  void OnAppFix(IMessage* msg);
  void BackToLogin();

  /// Fetches the manifests of season 0 and the entered season that are behind the server's.
  velk::Routine DownloadPatchManifest();
  /// Builds the download list and a new downloader (or finishes when nothing is to fetch).
  void GetDownloadFileList();
  /// Per season, the downloaded manifest's elements that are newer than the device's.
  static Res::Patch::PatchManager::DownloadList GetDownloadList();
  /// Runs the downloader to its end.
  velk::Routine DownloadFile();

  const std::string& RemoteCdnUrl() const { return remoteCdnUrl; }
  const std::string& RemoteResVersion() const { return remoteResVersion; }
  int32_t EnterSeason() const { return enterSeason; }
  bool WarmupNext() const { return _warmupNext; }
  bool UpdateRes() const { return bUpdateRes; }
  int32_t ResourceVersion() const { return _resourceVersion; }
  Res::Patch::PatchDownloader* InternalDownloader() const;

 private:
  /// Takes over the downloaded manifests, saves the versions, then returns or warms up.
  void Finish(bool fromDownload);
  void ReloadContent();

  std::string remoteCdnUrl;
  std::string remoteResVersion;
  int32_t enterSeason = 0;
  bool _warmupNext = false;
  int32_t _resourceVersion = 0;
  velk::Ref<Res::Patch::PatchDownloader> _downloader;
  bool bUpdateRes = false;
  bool nextToDownloadPatchManifest = false;
  bool nextGetDownloadFile = false;
  bool nextToDownloadFile = false;
};

}  // namespace Velk::Fsm
