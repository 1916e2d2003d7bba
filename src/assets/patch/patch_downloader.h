// Runs one download list to its end: the season update hands all season packages to one resumable
// downloader; downloadable content is fetched one element file at a time. The owner calls `Update`
// every frame; the downloader polls its request at a fixed step, checks what arrived against the
// manifest, reports progress and its end through three callbacks, and ends `Succeed` or `Failed`.
// A routine can wait on it (`IsDone`). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "assets/patch/patch_events.h"
#include "assets/patch/patch_manifest.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/base/routine.h"
#include "engine/reflect/macros.h"

namespace Velk::Download {
class WebRequestBase;
}

namespace Velk::Res::Patch {

class VELK_REFLECT PatchDownloader : public velk::Object, public velk::Pollable {
 public:
  using OnPatchFileDownloadSucceed =
      velk::Delegate<void(float curProgress, int64_t totalDownloadedSize, int64_t totalSize,
                          bool isUnzipping, int32_t curPkgNum, int32_t totalPkgNum)>;
  using OnPatchFileDownloadFailed = velk::Delegate<void(const std::string& fileName)>;
  using OnPatchFileCheckFailed = velk::Delegate<void(const std::string& fileName)>;
  /// Group key to its elements, in the order the groups were first met.
  using Groups = velk::OrderedMap<std::string, std::vector<PatchElement>>;
  using PatchList = std::vector<std::pair<std::string, std::vector<PatchElement>>>;

  /// Seconds between polls while a request runs, and while packages unpack.
  VELK_NATIVE static constexpr float _tickStepLong = 0.5f;
  VELK_NATIVE static constexpr float _tickStepShort = 0.01f;

  /// Every element goes into the group "{key}_{ver}" of its pair's key. `bDlc` fetches single
  /// element files (the pair's key is then "DLC") instead of season packages.
  VELK_NATIVE PatchDownloader(std::string cdnUrl, const PatchList& patchList, bool bDlc);
  ~PatchDownloader() override;

  /// Starts the list; in `Failed` repeats the failure callback instead.
  void BeginDownload();
  /// The poll; does nothing unless `Loading`.
  void Update();
  /// Stops the current transfer and forgets it; a paused downloader is not started again.
  void Pause();
  /// Ends the downloader (`Forbid`) and its current request. Harmless twice.
  void Dispose();
  bool IsDone() const override;

  VELK_PROPERTY EDownloaderStates DownloadStates() const { return _states; }
  VELK_PROPERTY int32_t TotalDownloadCount() const { return _totalDownloadCount; }
  VELK_PROPERTY int64_t TotalDownloadBytes() const { return _totalDownloadBytes; }
  VELK_PROPERTY int64_t TotalDownloadedSizeBytes() const { return _totalDownloadedSizeBytes; }

  VELK_FIELD OnPatchFileDownloadSucceed OnPatchFileDownloadSucceedCallback;
  VELK_FIELD OnPatchFileDownloadFailed OnPatchFileDownloadFailedCallback;
  /// Kept for the owner; integrity failures reach the failure callback.
  VELK_FIELD OnPatchFileCheckFailed OnPatchFileCheckFailedCallback;

  VELK_NATIVE const Groups& SucceedList() const { return _succeedList; }
  VELK_NATIVE const Groups& LoadFailedList() const { return _loadFailedList; }

 private:
  void PollRequest();
  void PollSingleFile();
  void PollPackages();
  void ReportProgress();
  void StartSingleFile();
  void StartPackages();
  void Finish();
  void ReportFailure();
  void DropRequest();

  std::string _cdnUrl;
  bool _bDLC = false;
  Groups _downloadList;
  Groups _succeedList;
  Groups _loadFailedList;
  velk::Ref<Download::WebRequestBase> _loader;
  /// The element the single-file request fetches.
  PatchElement _current;
  float _tickTime = 0.0f;
  float _tickStep = 0.0f;
  EDownloaderStates _states = EDownloaderStates::None;
  int32_t _totalDownloadCount = 0;
  int64_t _totalDownloadBytes = 0;
  int64_t _totalDownloadedSizeBytes = 0;
};

}  // namespace Velk::Res::Patch
