/*
 * Drives a list of patch elements through download, integrity check and final report, one poll at
 * a time. The constructor sorts the elements into groups, BeginDownload only switches the state to
 * Loading, and Update does the rest: poll the request, report progress, start the next transfer or
 * finish. Elements leave _downloadList when their transfer starts and end in _succeedList or
 * _loadFailedList. A null _loader means that no transfer is running, which is what lets Update
 * start another or call Finish.
 */
#include "assets/patch/patch_downloader.h"

#include "assets/download/resume_file_downloader.h"
#include "assets/download/web_request.h"
#include "assets/patch/patch_helper.h"
#include "assets/patch/patch_manager.h"
#include "core/logging/logger.h"
#include "engine/base/clock.h"
#include "engine/base/format.h"

namespace Velk::Res::Patch {

namespace {

// "DLC" with version 3 gives "DLC_3"; StartSingleFile splits the name again at the first
// underscore.
std::string GroupKey(const std::string& key, int32_t version) {
  return key + "_" + std::to_string(version);
}

void Append(PatchDownloader::Groups& groups, const std::string& key, const PatchElement& element) {
  groups[key].push_back(element);
}

// The group is created even for an empty element list, so a failed group without elements still
// makes _loadFailedList non-empty.
void AppendAll(PatchDownloader::Groups& groups, const std::string& key,
               const std::vector<PatchElement>& elements) {
  auto& list = groups[key];
  list.insert(list.end(), elements.begin(), elements.end());
}

}  // namespace

PatchDownloader::PatchDownloader(std::string cdnUrl, const PatchList& patchList, bool bDlc)
    : _cdnUrl(std::move(cdnUrl)), _bDLC(bDlc) {
  for (const auto& [key, elements] : patchList) {
    for (const PatchElement& element : elements) {
      // Version 0 is only logged; the element is queued like the others.
      if (element.ver == 0) {
        Logger::LogError(velk::Format("[PatchDownloader] asset:{0} ver:{1}", element.path, 0));
      }
      Append(_downloadList, GroupKey(key, element.ver), element);
      // Single files know their total from the element sizes; for packages PollPackages asks the
      // running downloader.
      if (_bDLC) _totalDownloadBytes += element.size;
    }
  }
  // For packages this counts groups, not pairs: one pair with elements of versions 1, 1 and 2
  // makes two groups.
  _totalDownloadCount =
      _bDLC ? static_cast<int32_t>(patchList.size()) : static_cast<int32_t>(_downloadList.Count());
}

PatchDownloader::~PatchDownloader() {
  if (_loader) _loader->Dispose();
}

void PatchDownloader::BeginDownload() {
  if (_states == EDownloaderStates::Failed) {
    ReportFailure();
    return;
  }
  // A disposed downloader has let go of its request; its owner builds a new one to retry.
  if (_states == EDownloaderStates::Forbid) {
    Logger::LogWarning("PatchDownloader is disposed and does not start again.");
    return;
  }
  if (_states != EDownloaderStates::None) Logger::LogError("PatchDownloader is already running.");
  _states = EDownloaderStates::Loading;
}

// Forbid counts as done so that a routine waiting on a disposed downloader wakes up. None does
// not, so a wait goes on through a pause.
bool PatchDownloader::IsDone() const {
  return _states == EDownloaderStates::Failed || _states == EDownloaderStates::Succeed ||
         _states == EDownloaderStates::Forbid;
}

void PatchDownloader::Pause() {
  if (_states == EDownloaderStates::None) return;
  _states = EDownloaderStates::None;
  // The package downloader is stopped, whereas a single-file request is disposed.
  if (auto* packages = velk::Cast<Download::ResumeFileDownloader>(_loader.Get())) {
    packages->Stop();
  } else if (_loader) {
    _loader->Dispose();
  }
  _loader = nullptr;
}

void PatchDownloader::Dispose() {
  if (_states == EDownloaderStates::Forbid) return;
  // Forbid makes later Update calls return at once.
  _states = EDownloaderStates::Forbid;
  if (_loader) _loader->Dispose();
}

void PatchDownloader::DropRequest() {
  if (_loader) _loader->Dispose();
  _loader = nullptr;
}

void PatchDownloader::Update() {
  if (_states != EDownloaderStates::Loading) return;
  const float now = velk::Time::RealtimeSinceStartup();
  // Both fields start at 0, so the first Update passes. With a step of 0.5 and the last poll at
  // 10.0, a call at 10.3 returns and one at 10.5 polls.
  if (now - _tickTime < _tickStep) return;
  _tickTime = now;

  // The callbacks reach the scripts, which may pause or dispose this downloader meanwhile.
  PollRequest();
  if (_states != EDownloaderStates::Loading) return;
  if (_loader && _totalDownloadBytes > 0) ReportProgress();
  if (_states != EDownloaderStates::Loading) return;

  // After the first failure nothing more is started; what is left in _downloadList stays there and
  // the pass goes on to Finish.
  if (!_downloadList.Empty() && _loadFailedList.Empty()) {
    if (_loader) return;
    if (_bDLC) {
      StartSingleFile();
    } else {
      StartPackages();
    }
  }
  // Still null when StartSingleFile refused an address, in which case the failure is reported in
  // this same pass. An empty list also gets here and ends as Succeed.
  if (_loader) return;
  Finish();
}

void PatchDownloader::PollRequest() {
  if (!_loader) return;
  if (velk::Cast<Download::ResumeFileDownloader>(_loader.Get())) {
    PollPackages();
  } else if (velk::Cast<Download::WebFileRequest>(_loader.Get())) {
    PollSingleFile();
  }
}

void PatchDownloader::PollSingleFile() {
  if (!_loader->IsDone()) return;
  // Result groups of single files are keyed by version alone, "3" rather than "DLC_3", and that
  // key is what the failure callback receives.
  const std::string group = std::to_string(_current.ver);
  if (_loader->HasError()) {
    Logger::LogError("[PatchDownloader] " + _loader->URL() + " " + _loader->ErrorText());
    _loader->ReportError();
    DropRequest();
    Append(_loadFailedList, group, _current);
    return;
  }
  // The request is dropped before the callback, so Update skips ReportProgress in this pass and
  // can start the next file. The content is not checked here; Finish does that for all files.
  DropRequest();
  Append(_succeedList, group, _current);
  _totalDownloadedSizeBytes += _current.size;
  if (OnPatchFileDownloadSucceedCallback) {
    OnPatchFileDownloadSucceedCallback(1.0f, _totalDownloadedSizeBytes, _totalDownloadBytes, false,
                                       static_cast<int32_t>(_succeedList.Count()),
                                       _totalDownloadCount);
  }
}

void PatchDownloader::PollPackages() {
  auto* packages = static_cast<Download::ResumeFileDownloader*>(_loader.Get());
  // Read before the done check, because Update reports progress only once the total is above 0.
  _totalDownloadBytes = packages->TotalByte();
  if (!packages->IsDone()) return;
  if (packages->HasError()) {
    Logger::LogError("[Season] 下载失败: " + packages->URL());
    for (const auto& [key, elements] : packages->GetFailedElements())
      AppendAll(_loadFailedList, key, elements);
  } else {
    const PatchManager& manager = *PatchManager::Instance();
    for (const auto& [key, elements] : packages->GetSucceedElements()) {
      // One damaged element fails its whole group, since whole groups are moved to either list.
      bool intact = true;
      for (const PatchElement& element : elements) {
        if (manager.CheckContentIntegrity(element)) continue;
        Logger::LogError("[Season] 文件完整性不正确: " + element.path + " md5:" + element.md5);
        intact = false;
        break;
      }
      AppendAll(intact ? _succeedList : _loadFailedList, key, elements);
    }
  }
  // packages points into _loader and must not be used after DropRequest, so the total is read
  // first.
  const int64_t total = packages->TotalByte();
  DropRequest();
  _totalDownloadedSizeBytes = total;
}

void PatchDownloader::ReportProgress() {
  float fraction = 0.0f;
  int64_t received = 0;
  bool unzipping = _loader->IsUnzipping();
  if (auto* packages = velk::Cast<Download::ResumeFileDownloader>(_loader.Get())) {
    received = packages->CurDownloadedBytes();
    if (unzipping) {
      // Unpacking is polled every 0.01 s instead of 0.5 s; the long step returns when the next
      // transfer starts.
      _tickStep = _tickStepShort;
      fraction = packages->UnzipProgress();
    } else {
      const int64_t total = packages->TotalByte();
      fraction = static_cast<float>(received) / static_cast<float>(total > 0 ? total : 1);
    }
  } else if (velk::Cast<Download::WebFileRequest>(_loader.Get())) {
    received = static_cast<int64_t>(_loader->DownloadedBytes());
    // A size of 0 is replaced by 1 to avoid dividing by zero.
    const int64_t size = _current.size > 0 ? _current.size : 1;
    fraction = static_cast<float>(received) / static_cast<float>(size);
  }
  if (OnPatchFileDownloadSucceedCallback) {
    // The byte count spans the whole list while the fraction covers the current transfer. With
    // single files of 100 and 300 bytes, 150 bytes into the second gives 0.5 and 250 of 400.
    OnPatchFileDownloadSucceedCallback(fraction, _totalDownloadedSizeBytes + received,
                                       _totalDownloadBytes, unzipping, _loader->CurDownloadedNum,
                                       _totalDownloadCount);
  }
}

void PatchDownloader::StartSingleFile() {
  auto group = _downloadList.begin();
  // The key is copied because Remove below destroys the group that holds it.
  const std::string key = group->key;
  std::vector<PatchElement>& elements = group->value;
  _current = elements.front();
  elements.erase(elements.begin());
  // Empty groups must go: front() above needs at least one element, and Update takes a non-empty
  // list as work left to do.
  if (elements.empty()) _downloadList.Remove(key);

  // "DLC_3" gives "DLC".
  const std::string season = key.substr(0, key.find('_'));
  _tickStep = _tickStepLong;
  const std::string url = PatchManager::GetWebDownloadURL(
      _cdnUrl, season, std::to_string(_current.ver), "DLC/" + _current.addr);
  const std::string target = PatchHelper::MakeSandboxCacheFilePath(_current.addr);
  if (target.empty()) {
    // An address that would leave the cache folder cannot be stored: the element fails.
    Logger::LogError("[PatchDownloader] refused address " + _current.addr);
    Append(_loadFailedList, std::to_string(_current.ver), _current);
    return;
  }
  auto request = velk::MakeRef<Download::WebFileRequest>(url, target);
  request->NeedUnzip = false;
  request->DownLoad();
  _loader = request;
}

// Hands over all groups in one request, so unlike single files there is just one start per list.
void PatchDownloader::StartPackages() {
  _tickStep = _tickStepLong;
  auto packages = velk::MakeRef<Download::ResumeFileDownloader>(
      _cdnUrl, PatchHelper::MakeSandboxCacheFilePath("downloadCache"));
  Download::ResumeFileDownloader::ElementGroups groups;
  for (const auto& [key, elements] : _downloadList)
    groups.Set(key, elements);
  packages->SetElementGroups(std::move(groups));
  packages->NeedUnzip = true;
  packages->DownLoad();
  _loader = packages;
  // The downloader has its own copy of the groups by now. With the list empty, Update goes on to
  // Finish once this request is dropped.
  _downloadList.Clear();
}

void PatchDownloader::Finish() {
  // The succeeded groups are verified once more, but only if nothing has failed yet, as one
  // failure already decides the outcome.
  if (_loadFailedList.Empty()) {
    const PatchManager& manager = *PatchManager::Instance();
    for (const auto& [key, elements] : _succeedList) {
      if (!manager.CheckContentIntegrity(elements)) AppendAll(_loadFailedList, key, elements);
    }
  }
  if (_loadFailedList.Empty()) {
    if (OnPatchFileDownloadSucceedCallback) {
      OnPatchFileDownloadSucceedCallback(1.0f, _totalDownloadBytes, _totalDownloadBytes, true, 0,
                                         0);
    }
    _states = EDownloaderStates::Succeed;
    return;
  }
  // Groups that failed the check above are still in _succeedList, because that loop could not
  // remove them from the map it was walking.
  for (const auto& [key, elements] : _loadFailedList)
    _succeedList.Remove(key);
  // Set before the callback, so that code it reaches already finds the downloader done.
  _states = EDownloaderStates::Failed;
  ReportFailure();
}

// Only the first failed group's key is reported, however many failed; with no failed group the
// call is silent.
void PatchDownloader::ReportFailure() {
  if (!OnPatchFileDownloadFailedCallback || _loadFailedList.Empty()) return;
  OnPatchFileDownloadFailedCallback(_loadFailedList.begin()->key);
}

}  // namespace Velk::Res::Patch
