// Downloadable content: content that the season update skips and the scripts fetch on demand by
// label. The manager keeps one downloader per label being fetched and reports to the scripts
// (9500 failed, 9501 done, 9502 progress). Each downloader runs a patch downloader in
// single-file mode. A module of the world scenes: its downloads advance only while one is active.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/framework/manager_base.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/base/routine.h"
#include "engine/reflect/macros.h"

namespace Velk::Res::Patch {

class PatchDownloader;

class VELK_REFLECT DLCPatchDownloader : public velk::Object {
 public:
  using LabelCallback = velk::Delegate<void(const std::string& label)>;
  using ProcessCallback =
      velk::Delegate<void(const std::string& label, float value, bool isUnzipping)>;

  DLCPatchDownloader(std::string url, std::string label);
  ~DLCPatchDownloader() override;

  /// Starts the label's download; false when there is no URL or nothing to fetch.
  bool CreateDownloadDLCLoader(LabelCallback failAction, LabelCallback finidhAction,
                               ProcessCallback processAction);
  void Tick();

  VELK_FIELD std::string dlcLabel;

 private:
  velk::Routine Run();
  void CheckDLCFailed(const std::string& name);
  void DownloadDLCFailed(const std::string& name);
  void OnPatchFileDownloadProgress(float curProgress, int64_t totalDownloadBytes,
                                   int64_t currentDownloadBytes, bool isUnzipping,
                                   int32_t curPkgNum, int32_t totalPkgNum);

  std::string remoteCdnUrl;
  LabelCallback downloadFail;
  LabelCallback downloadFinish;
  ProcessCallback downloadProcess;
  velk::Ref<PatchDownloader> dlcDownloader;
};

class VELK_REFLECT DLCDownloaderManager : public ModuleManager<DLCDownloaderManager> {
 public:
  void SetCdnInfo(const std::string& url);
  /// Mebibytes that the label still needs.
  float GetDLCSize(const std::string& dlcLabel) const;
  float GetDLCesSize(const std::vector<std::string>& dlcLabel) const;
  bool DownloadDLC(const std::string& dlcLabel);
  /// `DownloadDLC` of every label; always true.
  bool DownLoadDLCS(const std::vector<std::string>& dlcLabels);
  void Tick(float deltaTime) override;

  VELK_PROPERTY const std::string& RemoteCDNURL() const { return remoteCDNURL; }
  VELK_NATIVE size_t RunningCount() const { return dlcLoaderLists.size(); }

 private:
  friend class ManagerBase<DLCDownloaderManager>;
  DLCDownloaderManager() = default;

  void DownLoadDLCFail(const std::string& label);
  void DownloadSuccess(const std::string& label);
  void DownloadDLCProcess(const std::string& label, float value, bool isUnzipping);
  void RemoveLoader(const std::string& label);

  std::string remoteCDNURL;
  std::vector<velk::Ref<DLCPatchDownloader>> dlcLoaderLists;
};

}  // namespace Velk::Res::Patch
