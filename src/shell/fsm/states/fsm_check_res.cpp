/*
 * Checks the server's content version against the device and decides between entering the game and
 * preparing an update. A "1-" message stores the request and raises a flag, the next Execute picks
 * it up, and a routine fetches the version list and ends in Compare. A failed fetch or comparison
 * sends the scripts an action that posts TryRequestGameVersion, which comes back through the
 * listener set in Enter and repeats the fetch with the stored version. When an update is due,
 * _cdnInfo waits here until a "2-" message carries it to the update state.
 */
#include "shell/fsm/states/fsm_check_res.h"

#include "assets/bundles/asset_bundle_manager.h"
#include "assets/download/web_request.h"
#include "assets/facade/res_manager.h"
#include "assets/patch/dlc_downloader_manager.h"
#include "assets/patch/patch_event_dispatcher.h"
#include "assets/patch/patch_events.h"
#include "assets/patch/patch_manager.h"
#include "assets/system/asset_system.h"
#include "core/defines/res_define.h"
#include "core/events/event_manager.h"
#include "core/logging/logger.h"
#include "core/utility/task_manager.h"
#include "engine/base/error.h"
#include "engine/base/text.h"
#include "engine/lua/lua_value.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "sdk/crash_report_ins.h"
#include "sdk/sdk_manager.h"
#include "shell/fsm/fsm_manager.h"
#include "shell/fsm/states/message_fields.h"

namespace Velk::Fsm {

namespace {

int32_t ParseInt(const std::string& text) {
  size_t used = 0;
  // stoi stops at the first character that is no digit, so "27a" gives 27 with used at 2;
  // comparing with the length refuses such text. Text without a leading number, or one out of
  // range, makes stoi itself throw.
  const int value = std::stoi(text, &used);
  if (used != text.size()) throw velk::FormatError("not a number: " + text);
  return value;
}

// Where the text holds a byte sequence that is no UTF-8, or -1.
int64_t FirstBadUtf8(std::string_view text) {
  constexpr char32_t kReplacement = 0xFFFD;
  for (size_t i = 0; i < text.size();) {
    const size_t at = i;
    // A bad sequence reads as the replacement character one byte long; a real one takes three.
    if (velk::NextCodePoint(text, i) == kReplacement && i == at + 1) return int64_t(at);
  }
  return -1;
}

}  // namespace

void FsmCheckRes::Enter() {
  EventManager::Instance()->AddListener(
      EEventType::PatchOperationEvent,
      MessageListener(this, &FsmCheckRes::OnPatchOperationEventChange));
}

void FsmCheckRes::Exit() {
  if (EventManager* events = EventManager::TryInstance()) {
    // The listener is built anew from the same object and method as in Enter, which is what
    // identifies the one to remove.
    events->RemoveListener(EEventType::PatchOperationEvent,
                           MessageListener(this, &FsmCheckRes::OnPatchOperationEventChange));
  }
}

void FsmCheckRes::Execute() {
  if (!nextToDownloadGameversion) return;
  // Cleared before the check starts, so the second Execute of the frame does not start another,
  // and a check that throws is not repeated.
  nextToDownloadGameversion = false;
  PrepareToDownloadVersionInfo();
}

void FsmCheckRes::ReceiveMsg(const std::string& msg) {
  if (msg.starts_with("1-")) {
    const std::vector<std::string> fields = SplitFields(msg, '-');
    if (fields.size() < 4) throw velk::ArgumentError("version check message needs four fields");
    const std::vector<std::string> version = SplitFields(fields[1], '.');
    if (version.size() != 3) throw velk::ArgumentError("server version needs three parts");
    // The number is parsed for its check alone: a bad last part throws here, before a member has
    // changed.
    ParseInt(version[2]);
    // "1-1.4.27-12-true" gives version 1.4.27, season s12 and a warm-up; a fourth field other than
    // "true" means none.
    _serverVer = fields[1];
    _enterSeason = "s" + fields[2];
    _warmupNext = fields[3] == "true";
    nextToDownloadGameversion = true;
  } else if (msg.starts_with("2-")) {
    FsmManager* fsm = FsmManager::Instance();
    // The change comes first, so that SendMesg reaches the update state and not this one.
    fsm->ChangeState(EFsmStateType::UpdateRes);
    fsm->SendMesg(_cdnInfo);
  }
}

void FsmCheckRes::PrepareToDownloadVersionInfo() {
  const bool skip = ResManager::Instance()->SkipCDN ||
                    Res::AssetSystem::LoadMode() != Res::EAssetLoadMode::BundleMode;
  if (skip) {
    FsmManager::Instance()->ChangeState(EFsmStateType::Game);
    return;
  }
  CheckGameVersion();
}

void FsmCheckRes::OnPatchOperationEventChange(IMessage* msg) {
  const auto* event = dynamic_cast<const PatchEventMessageDefine::OperationEvent*>(msg);
  if (event && event->operation == EPatchOperation::TryRequestGameVersion) CheckGameVersion();
}

void FsmCheckRes::CheckGameVersion() {
  const std::vector<std::string> version = SplitFields(_serverVer, '.');
  if (version.size() != 3) throw velk::ArgumentError("server version needs three parts");
  const std::string root = VersionRoot(SDKManager::Instance()->GetCdnUrl(), _serverVer);
  // For 1.4.27 the list of big version 27 is fetched from below "/Android/1/4".
  TaskManager::CreateTask(DownloadSeasonVersion(root, ParseInt(version[2])));
}

velk::Routine FsmCheckRes::DownloadSeasonVersion(std::string cdnUrl, int32_t bigVersion) {
  // The states live as long as the machine; a fetch outlives a visit and still compares.
  velk::Ref<FsmCheckRes> keep(this);
  const std::string url = Res::Patch::PatchManager::GetWebDownloadURL(
      cdnUrl + "/ver",
      std::to_string(bigVersion) + "_" + std::string(ResDefine::webResGameVersionFileName));
  auto request = velk::MakeRef<Download::WebGetRequest>(url);
  request->DownLoad();
  co_yield velk::WaitUntil{[request] { return request->IsDone(); }};
  if (request->HasError()) {
    Logger::LogError("[Season] DownloadPatchManifest Failed: " + url + " " + request->ErrorText());
    request->Dispose();
    SendFetchFailed();
    co_return;
  }
  const std::vector<std::string> versionList = ReadVersionList(url, request->GetText());
  request->Dispose();
  // A list without a needed entry throws, and so ends in the same retry offer as a failed
  // download.
  try {
    Compare(cdnUrl, bigVersion, versionList);
  } catch (const std::exception& error) {
    Logger::LogErrorf("[Season] GameVersion Failed: 版本号[{0}] 不存在",
                      std::to_string(bigVersion));
    Logger::LogError(error.what());
    SendFetchFailed();
  }
}

void FsmCheckRes::SendFetchFailed() {
  LuaEventManager::Instance()->SendEventToLua(
      LuaEventKey::DownloadManifestFail,
      velk::LuaValueList{
          // The action captures nothing and posts an event, so it stays callable after this state
          // is gone.
          velk::LuaValue(velk::LuaNativeFunction([](std::span<const velk::LuaValue>) {
            PatchEventMessageDefine::Post(EPatchOperation::TryRequestGameVersion);
            return velk::LuaValueList();
          }))});
}

void FsmCheckRes::Compare(const std::string& cdnUrl, int32_t bigVersion,
                          const std::vector<std::string>& versionList) {
  using Res::Patch::PatchManager;
  const bool same = PatchManager::Instance()->CompareResVersion(versionList, _enterSeason);
  bool pass = same && !_warmupNext;
  if (same && !pass) {
    // A warm-up is due unless the next season is current already or one ran since start-up.
    const std::vector<int32_t> local = PatchManager::LocalSeasonVersions();
    // When SeasonNumber gives 12, next is 13: with local[13] at 5, the warm-up counts as done if
    // entry 13 of the list is "5". With 13 or fewer local entries the list is not read and
    // _hasWarmuped decides.
    const size_t next = static_cast<size_t>(PatchManager::SeasonNumber(_enterSeason)) + 1;
    // A list without the next season's entry fails the check like any other short list.
    pass = (next < local.size() && std::to_string(local[next]) == versionList.at(next)) ||
           _hasWarmuped;
  }
  if (pass) {
    FsmManager::Instance()->ChangeState(EFsmStateType::Game);
    AnalyticsManager::ReportStartStep(AnalyticsManager::EVENT_KEY_START_RES_SAME_VERSION);
    Res::Patch::DLCDownloaderManager::Instance()->SetCdnInfo(cdnUrl);
    return;
  }
  const int32_t localVersion = PatchManager::LocalResourceVersion();
  // A server version below the local one discards the local manifests and leaves the app's own, if
  // there is one, as "s0".
  if (bigVersion < localVersion) {
    Res::AssetBundleManager* bundles = Res::AssetBundleManager::Instance();
    bundles->localPatchManifest.Clear();
    if (bundles->appPatchManifest) bundles->localPatchManifest.Set("s0", bundles->appPatchManifest);
    Logger::LogErrorf("版本号降了， 本地版本号:{0} 当前版本号:{1}", std::to_string(localVersion),
                      std::to_string(bigVersion));
  }
  // Filled in before the event is sent, because the scripts may answer it at once with the "2-"
  // message that hands this text on.
  _cdnInfo = BuildCdnInfo(cdnUrl, bigVersion, versionList, _enterSeason, _warmupNext);
  LuaEventManager::Instance()->SendEventToLua(LuaEventKey::BeginUptResVer);
  AnalyticsManager::ReportStartStep(AnalyticsManager::EVENT_KEY_START_RES_DIFFERENT_VERSION);
  Res::Patch::DLCDownloaderManager::Instance()->SetCdnInfo(cdnUrl);
}

std::string FsmCheckRes::VersionRoot(const std::string& cdnUrl, const std::string& serverVer) {
  const std::vector<std::string> version = SplitFields(serverVer, '.');
  if (version.size() != 3) throw velk::ArgumentError("server version needs three parts");
  return cdnUrl + "/Android/" + version[0] + "/" + version[1];
}

std::vector<std::string> FsmCheckRes::ReadVersionList(const std::string& url,
                                                      const std::string& body) {
  // One bad byte anywhere discards the whole list, so no part of a damaged body is compared.
  const int64_t bad = FirstBadUtf8(body);
  if (bad < 0) return SplitFields(body, ',');
  Logger::LogErrorf("[Season] Json 解析失败 url:{0} exception:{1}", url,
                    "the version list is not UTF-8 text (byte " + std::to_string(bad) + ")");
  return {};
}

std::string FsmCheckRes::BuildCdnInfo(const std::string& root, int32_t bigVersion,
                                      const std::vector<std::string>& versionList,
                                      const std::string& enterSeason, bool warmupNext) {
  // Root R, version 27, entries 5 and 9, season s12 and a warm-up give "R&27,5,9&s12&True".
  std::string info = root + "&" + std::to_string(bigVersion);
  for (const std::string& entry : versionList)
    info += "," + entry;
  info += "&" + enterSeason + "&" + (warmupNext ? "True" : "False");
  return info;
}

}  // namespace Velk::Fsm
