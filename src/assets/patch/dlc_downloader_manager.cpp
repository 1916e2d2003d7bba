/*
 * Fetches content by label and turns each outcome into a script event. DownloadDLC creates one
 * DLCPatchDownloader per label, which asks the patch manager for the list and wraps a
 * PatchDownloader. Run starts that downloader and waits for its end, but the transfer advances
 * only through the manager's Tick. Failure and progress come back through callbacks during Tick,
 * success through Run. SetCdnInfo must have supplied a URL first, or DownloadDLC refuses.
 */
#include "assets/patch/dlc_downloader_manager.h"

#include "assets/patch/patch_downloader.h"
#include "assets/patch/patch_manager.h"
#include "core/logging/logger.h"
#include "core/utility/task_manager.h"
#include "engine/base/format.h"
#include "engine/lua/lua_value.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"

namespace Velk::Res::Patch {

namespace {

// Used as a factor on a byte count: 3145728 bytes times this is 3.
constexpr float kBytesPerMebibyte = 1.0f / 1048576.0f;

}  // namespace

DLCPatchDownloader::DLCPatchDownloader(std::string url, std::string label)
    : dlcLabel(std::move(label)), remoteCdnUrl(std::move(url)) {}

// Run holds its own reference to the patch downloader, so releasing the member alone would not end
// it. Dispose makes it count as done and lets the waiting routine finish.
DLCPatchDownloader::~DLCPatchDownloader() {
  if (dlcDownloader) dlcDownloader->Dispose();
}

bool DLCPatchDownloader::CreateDownloadDLCLoader(LabelCallback failAction,
                                                 LabelCallback finidhAction,
                                                 ProcessCallback processAction) {
  if (remoteCdnUrl.empty()) return false;
  downloadFail = std::move(failAction);
  downloadFinish = std::move(finidhAction);
  downloadProcess = std::move(processAction);
  std::vector<PatchElement> list = PatchManager::Instance()->GetDLCPatchDownloadList(dlcLabel);
  if (list.empty()) {
    Logger::LogError(velk::Format("Found update web files : {0}", 0));
    return false;
  }
  // The key "DLC" becomes the front of the group names, such as "DLC_3", from which the patch
  // downloader later takes the season part of the address.
  dlcDownloader =
      velk::MakeRef<PatchDownloader>(remoteCdnUrl, PatchDownloader::PatchList{{"DLC", list}}, true);
  // Run copies dlcDownloader first, so the member must be set before the task exists.
  TaskManager::CreateTask(Run());
  return true;
}

velk::Routine DLCPatchDownloader::Run() {
  // The local reference keeps the patch downloader alive across the wait even if this object is
  // destroyed meanwhile.
  velk::Ref<PatchDownloader> downloader = dlcDownloader;
  downloader->OnPatchFileCheckFailedCallback =
      PatchDownloader::OnPatchFileCheckFailed(this, &DLCPatchDownloader::CheckDLCFailed);
  downloader->OnPatchFileDownloadFailedCallback =
      PatchDownloader::OnPatchFileDownloadFailed(this, &DLCPatchDownloader::DownloadDLCFailed);
  downloader->OnPatchFileDownloadSucceedCallback = PatchDownloader::OnPatchFileDownloadSucceed(
      this, &DLCPatchDownloader::OnPatchFileDownloadProgress);
  downloader->BeginDownload();
  // The manager may end meanwhile and this downloader with it; its patch downloader is then
  // disposed, which ends the wait.
  velk::Weak<DLCPatchDownloader> self(this);
  co_yield downloader;
  if (!self) co_return;
  // Only success is reported here; a failed download has already called downloadFail through
  // DownloadDLCFailed.
  if (downloader->DownloadStates() == EDownloaderStates::Succeed && downloadFinish) {
    downloadFinish(dlcLabel);
  }
}

void DLCPatchDownloader::Tick() {
  if (dlcDownloader) dlcDownloader->Update();
}

void DLCPatchDownloader::CheckDLCFailed(const std::string& name) {
  Logger::LogError("效验DLC 文件失败，" + dlcLabel + " " + name);
  if (downloadFail) downloadFail(dlcLabel);
}

void DLCPatchDownloader::DownloadDLCFailed(const std::string& name) {
  Logger::LogError("下载DLC 文件失败，" + dlcLabel + " " + name);
  if (downloadFail) downloadFail(dlcLabel);
}

// The progress is that of the current element file, not of the whole label: with two files it
// climbs to 1 twice.
void DLCPatchDownloader::OnPatchFileDownloadProgress(float curProgress, int64_t, int64_t,
                                                     bool isUnzipping, int32_t, int32_t) {
  if (downloadProcess) downloadProcess(dlcLabel, curProgress, isUnzipping);
}

void DLCDownloaderManager::SetCdnInfo(const std::string& url) { remoteCDNURL = url; }

// Adds up the elements on the label's download list: 1048576 and 524288 bytes give 1.5, an empty
// list 0.
float DLCDownloaderManager::GetDLCSize(const std::string& dlcLabel) const {
  float size = 0.0f;
  for (const PatchElement& element : PatchManager::Instance()->GetDLCPatchDownloadList(dlcLabel))
    size += static_cast<float>(element.size);
  return size * kBytesPerMebibyte;
}

// A label given twice is counted twice.
float DLCDownloaderManager::GetDLCesSize(const std::vector<std::string>& dlcLabel) const {
  float size = 0.0f;
  for (const std::string& label : dlcLabel)
    size += GetDLCSize(label);
  return size;
}

bool DLCDownloaderManager::DownloadDLC(const std::string& dlcLabel) {
  if (remoteCDNURL.empty()) return false;
  // One loader per label at a time, because RemoveLoader finds it by label. A label that ended is
  // off the list and can be requested again.
  for (const auto& loader : dlcLoaderLists) {
    if (loader->dlcLabel == dlcLabel) return false;
  }
  auto loader = velk::MakeRef<DLCPatchDownloader>(remoteCDNURL, dlcLabel);
  const bool started = loader->CreateDownloadDLCLoader(
      DLCPatchDownloader::LabelCallback(this, &DLCDownloaderManager::DownLoadDLCFail),
      DLCPatchDownloader::LabelCallback(this, &DLCDownloaderManager::DownloadSuccess),
      DLCPatchDownloader::ProcessCallback(this, &DLCDownloaderManager::DownloadDLCProcess));
  if (!started) return false;
  // Listed only after a successful start, so a refused label leaves nothing behind to tick.
  dlcLoaderLists.push_back(std::move(loader));
  return true;
}

// A refused label does not stop the ones after it.
bool DLCDownloaderManager::DownLoadDLCS(const std::vector<std::string>& dlcLabels) {
  for (const std::string& label : dlcLabels)
    DownloadDLC(label);
  return true;
}

void DLCDownloaderManager::Tick(float) {
  // A failure inside Tick erases the loader from this list, hence the index loop and the local
  // reference that keeps the loader alive until its Tick returns. If A of A, B, C fails, B moves
  // to index 0, C is ticked next and B waits for the next frame.
  for (size_t i = 0; i < dlcLoaderLists.size(); ++i) {
    velk::Ref<DLCPatchDownloader> loader = dlcLoaderLists[i];
    loader->Tick();
  }
}

void DLCDownloaderManager::DownLoadDLCFail(const std::string& label) {
  LuaEventManager::Instance()->SendEventToLua(LuaEventKey::DownloadDLCFail,
                                              std::vector<std::string>{label});
  RemoveLoader(label);
}

void DLCDownloaderManager::DownloadSuccess(const std::string& label) {
  // The event goes out before the removal, since label may refer to the loader's own dlcLabel and
  // die with it.
  LuaEventManager::Instance()->SendEventToLua(LuaEventKey::DownloadDLCSuccess,
                                              std::vector<std::string>{label});
  RemoveLoader(label);
}

// The unpacking flag is not passed on; scripts get the label and the fraction.
void DLCDownloaderManager::DownloadDLCProcess(const std::string& label, float value, bool) {
  LuaEventManager::Instance()->SendEventToLua(
      LuaEventKey::DownloadDLCProcess,
      velk::LuaValueList{velk::LuaValue(label), velk::LuaValue(value)});
}

void DLCDownloaderManager::RemoveLoader(const std::string& label) {
  for (size_t i = dlcLoaderLists.size(); i-- > 0;) {
    if (dlcLoaderLists[i]->dlcLabel != label) continue;
    // label may belong to the loader erased here, so it must not be read afterwards.
    dlcLoaderLists.erase(dlcLoaderLists.begin() + static_cast<ptrdiff_t>(i));
    return;
  }
}

}  // namespace Velk::Res::Patch
