/*
 * Runs the content update as steps that hand over through three flags, which Execute turns into
 * work. Enter subscribes to the bus and raises the manifest flag; the manifest routine raises the
 * list flag; building the list creates a downloader and posts an event whose handler raises the
 * file flag. A finished download, or an empty list, ends in Finish, which saves the versions and
 * then returns to Login or starts one more pass for the next season. Failures leave the state
 * waiting for a retry event from the bus, and Exit unsubscribes, drops the download and reloads
 * the content.
 */
#include "shell/fsm/states/fsm_update_res.h"

#include <cstdlib>
#include <map>
#include <vector>

#include "assets/bundles/asset_bundle_manager.h"
#include "assets/download/web_request.h"
#include "assets/facade/res_manager.h"
#include "assets/patch/patch_downloader.h"
#include "assets/patch/patch_event_dispatcher.h"
#include "assets/patch/patch_events.h"
#include "assets/patch/patch_manager.h"
#include "assets/system/asset_system.h"
#include "core/compression/compression.h"
#include "core/defines/res_define.h"
#include "core/events/event_manager.h"
#include "core/logging/logger.h"
#include "core/utility/task_manager.h"
#include "engine/base/error.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"
#include "sdk/crash_report_ins.h"
#include "shell/fsm/fsm_manager.h"
#include "shell/fsm/states/fsm_check_res.h"
#include "shell/fsm/states/message_fields.h"
#include "shell/world_hooks.h"

namespace Velk::Fsm {

using Res::AssetBundleManager;
using Res::Patch::PatchDownloader;
using Res::Patch::PatchManager;

namespace {

struct Listener {
  EEventType id;
  void (FsmUpdateRes::*method)(IMessage*);
};

// Enter and Exit both walk this table, so an entry added here is subscribed and unsubscribed
// alike.
constexpr Listener kListeners[] = {
    {EEventType::PatchOperationEvent, &FsmUpdateRes::OnPatchOperationEventChange},
    {EEventType::OnAppQuit, &FsmUpdateRes::OnAppQuitOrPaused},
    {EEventType::OnAppPaused, &FsmUpdateRes::OnAppQuitOrPaused},
    {EEventType::OnAppResume, &FsmUpdateRes::OnAppResume},
    {EEventType::OnFixApp, &FsmUpdateRes::OnAppFix},
};

// Strips the letter s from both ends: "s3" gives "3". A text of nothing but s, or an empty one,
// gives an empty string, which ParseInt then rejects by throwing.
std::string TrimSeasonMark(const std::string& text) {
  const size_t first = text.find_first_not_of('s');
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of('s');
  return text.substr(first, last - first + 1);
}

// Throws on anything but a whole number in range. std::stoi stops at the first foreign character,
// so for "12a" it returns 12 with `used` 2; comparing that with the length 3 catches the rest.
int32_t ParseInt(const std::string& text) {
  size_t used = 0;
  const int value = std::stoi(text, &used);
  if (used != text.size()) throw velk::FormatError("not a number: " + text);
  return value;
}

/// The system's language setting, as the desktop environment names it.
std::string SystemLanguage() {
  const char* language = std::getenv("LANG");
  return language ? language : "";
}

void SendPatchState(EPatchStates state) {
  LuaEventManager::Instance()->SendEventToLua(LuaEventKey::PatchStatesChange,
                                              static_cast<int64_t>(state));
}

}  // namespace

FsmUpdateRes::FsmUpdateRes() : FsmState(EFsmStateType::UpdateRes) {}

FsmUpdateRes::~FsmUpdateRes() {
  if (_downloader) _downloader->Dispose();
}

PatchDownloader* FsmUpdateRes::InternalDownloader() const { return _downloader.Get(); }

// Raises a flag instead of starting the routine, because ReceiveMsg delivers the address and
// versions after this method; the next Execute then finds them in place.
void FsmUpdateRes::Enter() {
  EventManager* events = EventManager::Instance();
  for (const Listener& listener : kListeners) {
    events->AddListener(listener.id, MessageListener(this, listener.method));
  }
  nextToDownloadPatchManifest = true;
}

// Splits the text into address, version list, season and warm-up mark: "cdn&105,7,4&s1&True" gives
// the versions "105,7,4", season 1 and a warm-up. The season is parsed before the first member is
// assigned, so a malformed text leaves the previous values whole.
void FsmUpdateRes::ReceiveMsg(const std::string& msg) {
  try {
    const std::vector<std::string> fields = SplitFields(msg, '&');
    if (msg.empty() || fields.size() < 4) throw velk::FormatError("cdnInfo needs four fields");
    const int number = ParseInt(TrimSeasonMark(fields[2]));
    remoteCdnUrl = fields[0];
    remoteResVersion = fields[1];
    enterSeason = number;
    // The comparison is exact: "true" or "1" means no warm-up.
    _warmupNext = fields[3] == "True";
  } catch (const std::exception& error) {
    Logger::LogErrorf("热更解析CDN地址失败 {0} \n {1}", msg, std::string(error.what()));
    // Takes back the request made in Enter, so that no manifest fetch starts with the values of an
    // earlier visit.
    nextToDownloadPatchManifest = false;
    BackToLogin();
  }
}

// Each flag is cleared before its step starts, so a request raised during the step survives and is
// served later.
void FsmUpdateRes::Execute() {
  if (nextToDownloadPatchManifest) {
    nextToDownloadPatchManifest = false;
    TaskManager::CreateTask(DownloadPatchManifest());
  }
  if (nextGetDownloadFile) {
    AnalyticsManager::ReportStartStep(AnalyticsManager::EVENT_KEY_START_DOWNLOAD_FILEPATCH_SUCESS);
    nextGetDownloadFile = false;
    GetDownloadFileList();
  }
  if (nextToDownloadFile) {
    nextToDownloadFile = false;
    TaskManager::CreateTask(DownloadFile());
  }
  if (_downloader) _downloader->Update();
}

// Raises flags and does no work itself; Execute picks them up. The two Try operations for files
// and manifests are the retries: files restart from a freshly built list, manifests from the
// version text.
void FsmUpdateRes::OnPatchOperationEventChange(IMessage* msg) {
  const auto* event = dynamic_cast<const PatchEventMessageDefine::OperationEvent*>(msg);
  if (!event) return;
  switch (event->operation) {
    case EPatchOperation::BeginingDownloadWebFiles:
      nextToDownloadFile = true;
      break;
    case EPatchOperation::TryDownloadWebFiles:
      nextGetDownloadFile = true;
      break;
    case EPatchOperation::TryDownloadWebPatchManifest:
      nextToDownloadPatchManifest = true;
      break;
    case EPatchOperation::TryRequestGameVersion:
      break;
  }
}

velk::Routine FsmUpdateRes::DownloadPatchManifest() {
  // Holds the state alive across the waits below, since the routine uses its members after each
  // one.
  velk::Ref<FsmUpdateRes> keep(this);
  SendPatchState(EPatchStates::GetWebPatchManifest);
  std::map<int32_t, int32_t> remoteVersions;
  try {
    // The first number is the overall resource version, the others are the seasons' versions from
    // season 0 on: "105,7,4" gives _resourceVersion 105, season 0 at 7 and season 1 at 4.
    const std::vector<std::string> fields = SplitFields(remoteResVersion, ',');
    _resourceVersion = ParseInt(fields.at(0));
    for (size_t k = 1; k < fields.size(); ++k)
      remoteVersions[static_cast<int32_t>(k - 1)] = ParseInt(fields[k]);
  } catch (const std::exception& error) {
    Logger::LogErrorf("热更解析CDN地址失败 {0} \n {1}", remoteResVersion,
                      std::string(error.what()));
    PatchEventDispatcher::SendManifestFailedMsg();
    co_return;
  }
  // Season 0 is checked on every pass; the entered season joins it unless it is 0 itself, which
  // would fetch the same manifest twice.
  std::vector<int32_t> seasons{0};
  if (enterSeason != 0) seasons.push_back(enterSeason);
  const std::vector<int32_t> local = PatchManager::LocalSeasonVersions();
  AssetBundleManager* bundles = AssetBundleManager::Instance();
  for (const int32_t season : seasons) {
    const auto remote = remoteVersions.find(season);
    // A season unknown to the device or to the server is logged and skipped, not treated as a
    // failure. A warm-up beyond the last season therefore still reaches Finish.
    if (season < 0 || static_cast<size_t>(season) >= local.size() ||
        remote == remoteVersions.end()) {
      Logger::LogErrorf("赛季热更严重错误，预热不存在的赛季: s{0}", std::to_string(season));
      continue;
    }
    // Local 7 against remote 7, or a newer local version, needs no manifest. When this holds for
    // each season, the routine runs through without waiting.
    if (local[static_cast<size_t>(season)] >= remote->second) continue;
    const std::string key = AssetBundleManager::SeasonKey(season);
    const std::string url = PatchManager::GetWebDownloadURL(
        remoteCdnUrl, key, std::to_string(remote->second),
        ResDefine::GetPatchManifestFileName(Res::AssetSystem::ResQuality(), false));
    auto request = velk::MakeRef<Download::WebGetRequest>(url);
    request->DownLoad();
    co_yield velk::WaitUntil{[request] { return request->IsDone(); }};
    // Ends the pass without raising nextGetDownloadFile, so no list is built from a partial set of
    // manifests. A TryDownloadWebPatchManifest event starts the pass over.
    if (request->HasError()) {
      Logger::LogError("[Season] DownloadPatchManifest Failed: " + url + " " +
                       request->ErrorText());
      request->Dispose();
      PatchEventDispatcher::SendManifestFailedMsg();
      co_return;
    }
    try {
      const std::vector<uint8_t> archive = request->GetData();
      const std::optional<Compression::Bytes> json =
          Compression::UnzipBytes(archive, ResDefine::ZipPwd(), nullptr);
      if (!json) throw velk::FormatError("the archive holds no file");
      auto manifest = Res::Patch::PatchManifest::Deserialize(std::span<const uint8_t>(*json), true);
      // A manifest already held under this key stays; a repeated pass does not replace it.
      if (!bundles->remotePatchManifest.Contains(key))
        bundles->remotePatchManifest.Set(key, manifest);
    } catch (const std::exception& error) {
      // A manifest that cannot be read is a failed fetch: nothing of this pass is saved, and the
      // scripts are handed a retry.
      Logger::LogErrorf("[Season] manifest 解压失败 {0} {1}", SystemLanguage(),
                        std::string(error.what()));
      request->Dispose();
      PatchEventDispatcher::SendManifestFailedMsg();
      co_return;
    }
    request->Dispose();
  }
  // Reached when no season failed, also when there was nothing to fetch; the list step then
  // decides whether files are needed.
  nextGetDownloadFile = true;
}

PatchManager::DownloadList FsmUpdateRes::GetDownloadList() {
  return PatchManager::Instance()->GetAutoPatchDownloadList();
}

// Counts elements, not seasons, because a season may be listed with no elements.
void FsmUpdateRes::GetDownloadFileList() {
  const PatchManager::DownloadList list = GetDownloadList();
  PatchDownloader::PatchList pairs;
  size_t count = 0;
  for (const auto& [key, elements] : list) {
    pairs.emplace_back(key, elements);
    count += elements.size();
  }
  // Dropping the old downloader also retires a DownloadFile routine still waiting on it, which
  // compares its own reference with this member.
  if (_downloader) _downloader->Dispose();
  _downloader = nullptr;
  // Set before Finish, which may leave the state, as Exit reads it to decide on the reload. It
  // holds for an empty list too, since Finish takes over the manifests in that case as well.
  bUpdateRes = true;
  if (count == 0) {
    Finish(false);
    return;
  }
  _downloader = velk::MakeRef<PatchDownloader>(remoteCdnUrl, pairs, false);
  PatchEventMessageDefine::Post(EPatchOperation::BeginingDownloadWebFiles);
}

velk::Routine FsmUpdateRes::DownloadFile() {
  velk::Ref<FsmUpdateRes> keep(this);
  // Keeps this routine's downloader apart from the member, which a retry may replace during the
  // wait.
  velk::Ref<PatchDownloader> downloader = _downloader;
  if (!downloader) co_return;
  SendPatchState(EPatchStates::DownloadWebFiles);
  // The callbacks are set before BeginDownload so that no early result goes unreported.
  downloader->OnPatchFileCheckFailedCallback =
      PatchDownloader::OnPatchFileCheckFailed(&PatchEventDispatcher::SendWebFileCheckFailedMsg);
  downloader->OnPatchFileDownloadFailedCallback = PatchDownloader::OnPatchFileDownloadFailed(
      &PatchEventDispatcher::SendWebFileDownloadFailedMsg);
  downloader->OnPatchFileDownloadSucceedCallback = PatchDownloader::OnPatchFileDownloadSucceed(
      &PatchEventDispatcher::SendDownloadFilesProgressMsg);
  downloader->BeginDownload();
  AnalyticsManager::ReportStartStep(AnalyticsManager::EVENT_KEY_START_DOWNLOAD_RES_START);
  co_yield velk::WaitUntil{[downloader] { return downloader->IsDone(); }};
  // A retry has put another downloader in place, or OnAppFix has cleared it; finishing here would
  // save versions for a download that is no longer current.
  if (_downloader != downloader) co_return;
  if (downloader->DownloadStates() != EDownloaderStates::Succeed) co_return;
  Finish(true);
}

// Saves the versions, then picks the way on. With a warm-up wanted and season 1 entered, the first
// call raises enterSeason to 2 and requests another manifest pass; the second call finds
// _hasWarmuped set and returns to Login. The flag is static, so later visits skip the warm-up
// until FsmStart clears it.
void FsmUpdateRes::Finish(bool fromDownload) {
  AssetBundleManager::Instance()->UpdateLocalPatchManifest();
  try {
    PatchManager::Instance()->SaveRemotePatchManifest(_resourceVersion);
  } catch (const std::exception& error) {
    // The content is in place but not recorded: the scripts' retry builds the (now empty) list
    // again and saves once more.
    Logger::LogError(std::string("[Season] saving the manifests failed: ") + error.what());
    PatchEventDispatcher::SendWebFileDownloadFailedMsg("");
    return;
  }
  if (!_warmupNext) {
    BackToLogin();
    if (fromDownload) {
      AnalyticsManager::ReportStartStep(AnalyticsManager::EVENT_KEY_START_DOWNLOAD_RES_END);
    }
    return;
  }
  if (_hasWarmuped) {
    BackToLogin();
    FsmCheckRes::_hasWarmuped = true;
    AnalyticsManager::ReportStartStep(AnalyticsManager::EVENT_KEY_START_RES_SAME_VERSION);
    return;
  }
  _hasWarmuped = true;
  // Starts the next pass at the manifests; the other two flags are cleared so that no leftover
  // request runs ahead of them.
  nextToDownloadPatchManifest = true;
  nextToDownloadFile = false;
  nextGetDownloadFile = false;
  ++enterSeason;
  Logger::Logf("[Season] 开始预热赛季: s{0}", std::to_string(enterSeason));
}

void FsmUpdateRes::OnAppQuitOrPaused(IMessage*) {
  if (_downloader) _downloader->Pause();
}

// Does not continue a paused download: going to Login runs Exit, which disposes the downloader.
void FsmUpdateRes::OnAppResume(IMessage*) { BackToLogin(); }

// Clearing bUpdateRes keeps Exit from reloading the content, and the null downloader makes a
// waiting DownloadFile stop before Finish.
void FsmUpdateRes::OnAppFix(IMessage*) {
  bUpdateRes = false;
  if (_downloader) _downloader->Dispose();
  _downloader = nullptr;
}

void FsmUpdateRes::BackToLogin() { FsmManager::Instance()->ChangeState(EFsmStateType::Login); }

void FsmUpdateRes::Exit() {
  if (EventManager* events = EventManager::TryInstance()) {
    for (const Listener& listener : kListeners) {
      events->RemoveListener(listener.id, MessageListener(this, listener.method));
    }
  }
  if (_downloader) _downloader->Dispose();
  if (bUpdateRes) ReloadContent();
}

// The order matters: the scripts, cameras, materials and text settings that use the content go
// first, then the loaded resources and the asset system. Shaders, text settings and the pipeline
// asset are loaded last, so they come from the new content.
void FsmUpdateRes::ReloadContent() {
  if (LuaManager* lua = LuaManager::TryInstance()) lua->DestoryLua(true);
  if (WorldHooks().endCameras) WorldHooks().endCameras();
  if (WorldHooks().unloadBuiltinUiMaterials) WorldHooks().unloadBuiltinUiMaterials();
  TextSettingsLoader::Destroy();
  ResManager* resources = ResManager::Instance();
  resources->ClearRes();
  Res::AssetSystem::Release();
  Res::AssetSystem::ForceReleaseForHotUpdate();
  resources->loadAllShader();
  TextSettingsLoader::LoadAsset();
  resources->LoadPipelineAsset(ResDefine::PipelineAssetPath);
}

}  // namespace Velk::Fsm
