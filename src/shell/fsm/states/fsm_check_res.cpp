#include "shell/fsm/states/fsm_check_res.h"

#include "assets/system/asset_system.h"
#include "core/events/event_manager.h"
#include "engine/base/error.h"
#include "shell/boot/game_starter.h"
#include "shell/fsm/fsm_manager.h"
#include "shell/fsm/states/message_fields.h"

namespace Velk::Fsm {

namespace {

int32_t ParseInt(const std::string& text) {
  size_t used = 0;
  const int value = std::stoi(text, &used);
  if (used != text.size()) throw velk::FormatError("not a number: " + text);
  return value;
}

}  // namespace

void FsmCheckRes::Enter() {
  EventManager::Instance()->AddListener(
      EEventType::PatchOperationEvent,
      MessageListener(this, &FsmCheckRes::OnPatchOperationEventChange));
}

void FsmCheckRes::Exit() {
  if (EventManager* events = EventManager::TryInstance()) {
    events->RemoveListener(EEventType::PatchOperationEvent,
                           MessageListener(this, &FsmCheckRes::OnPatchOperationEventChange));
  }
}

void FsmCheckRes::Execute() {
  if (!nextToDownloadGameversion) return;
  nextToDownloadGameversion = false;
  PrepareToDownloadVersionInfo();
}

void FsmCheckRes::ReceiveMsg(const std::string& msg) {
  if (msg.starts_with("1-")) {
    const std::vector<std::string> fields = SplitFields(msg, '-');
    if (fields.size() < 4) throw velk::ArgumentError("version check message needs four fields");
    const std::vector<std::string> version = SplitFields(fields[1], '.');
    if (version.size() != 3) throw velk::ArgumentError("server version needs three parts");
    ParseInt(version[2]);
    _serverVer = fields[1];
    _enterSeason = "s" + fields[2];
    _warmupNext = fields[3] == "true";
    nextToDownloadGameversion = true;
  } else if (msg.starts_with("2-")) {
    FsmManager* fsm = FsmManager::Instance();
    fsm->ChangeState(EFsmStateType::UpdateRes);
    fsm->SendMesg(_cdnInfo);
  }
}

void FsmCheckRes::PrepareToDownloadVersionInfo() {
  // TODO(assets): read ResManager::SkipCDN in place of the boot object's switch
  const GameStarter* starter = GameStarter::Instance();
  const bool skip = !starter || starter->SkipCDN ||
                    Res::AssetSystem::LoadMode() != Res::EAssetLoadMode::BundleMode;
  if (skip) {
    FsmManager::Instance()->ChangeState(EFsmStateType::Game);
    return;
  }
  CheckGameVersion();
}

void FsmCheckRes::OnPatchOperationEventChange(IMessage* msg) {
  // TODO(assets): run CheckGameVersion() when msg is an OperationEvent with TryRequestGameVersion
}

void FsmCheckRes::CheckGameVersion() {
  // TODO(assets): fetch PatchManager::GetWebDownloadURL(root + "/ver", big + "_GameVersion.txt"),
  // compare with PatchManager::CompareResVersion and store BuildCdnInfo on a difference
}

std::string FsmCheckRes::VersionRoot(const std::string& cdnUrl, const std::string& serverVer) {
  const std::vector<std::string> version = SplitFields(serverVer, '.');
  if (version.size() != 3) throw velk::ArgumentError("server version needs three parts");
  return cdnUrl + "/Android/" + version[0] + "/" + version[1];
}

std::string FsmCheckRes::BuildCdnInfo(const std::string& root, int32_t bigVersion,
                                      const std::vector<std::string>& versionList,
                                      const std::string& enterSeason, bool warmupNext) {
  std::string info = root + "&" + std::to_string(bigVersion);
  for (const std::string& entry : versionList)
    info += "," + entry;
  info += "&" + enterSeason + "&" + (warmupNext ? "True" : "False");
  return info;
}

}  // namespace Velk::Fsm
