#include "shell/fsm/states/fsm_update_res.h"

#include <vector>

#include "core/events/event_manager.h"
#include "core/logging/logger.h"
#include "engine/base/error.h"
#include "script/lua_manager.h"
#include "shell/fsm/fsm_manager.h"
#include "shell/fsm/states/message_fields.h"

namespace Velk::Fsm {

namespace {

struct Listener {
  EEventType id;
  void (FsmUpdateRes::*method)(IMessage*);
};

// TODO(assets): the fifth listener, OnPatchOperationEventChange on PatchOperationEvent
constexpr Listener kListeners[] = {
    {EEventType::OnAppQuit, &FsmUpdateRes::OnAppQuitOrPaused},
    {EEventType::OnAppPaused, &FsmUpdateRes::OnAppQuitOrPaused},
    {EEventType::OnAppResume, &FsmUpdateRes::OnAppResume},
    {EEventType::OnFixApp, &FsmUpdateRes::OnAppFix},
};

std::string TrimSeasonMark(const std::string& text) {
  const size_t first = text.find_first_not_of('s');
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of('s');
  return text.substr(first, last - first + 1);
}

}  // namespace

void FsmUpdateRes::Enter() {
  EventManager* events = EventManager::Instance();
  for (const Listener& listener : kListeners) {
    events->AddListener(listener.id, MessageListener(this, listener.method));
  }
  nextToDownloadPatchManifest = true;
}

void FsmUpdateRes::ReceiveMsg(const std::string& msg) {
  try {
    const std::vector<std::string> fields = SplitFields(msg, '&');
    if (msg.empty() || fields.size() < 4) throw velk::FormatError("cdnInfo needs four fields");
    const std::string season = TrimSeasonMark(fields[2]);
    size_t used = 0;
    const int number = std::stoi(season, &used);
    if (used != season.size()) throw velk::FormatError("season is not a number: " + fields[2]);
    remoteCdnUrl = fields[0];
    remoteResVersion = fields[1];
    enterSeason = number;
    _warmupNext = fields[3] == "True";
  } catch (const std::exception& error) {
    Logger::LogErrorf("热更解析CDN地址失败 {0} \n {1}", msg, std::string(error.what()));
    nextToDownloadPatchManifest = false;
    BackToLogin();
  }
}

void FsmUpdateRes::Execute() {
  if (nextToDownloadPatchManifest) {
    nextToDownloadPatchManifest = false;
    // TODO(assets): DownloadPatchManifest(), then the download list and the PatchDownloader pass
  }
}

void FsmUpdateRes::OnAppQuitOrPaused(IMessage*) {
  // TODO(assets): PatchDownloader::Pause() of the current downloader
}

void FsmUpdateRes::OnAppResume(IMessage*) { BackToLogin(); }

void FsmUpdateRes::OnAppFix(IMessage*) {
  bUpdateRes = false;
  // TODO(assets): dispose the current downloader and forget it
}

void FsmUpdateRes::BackToLogin() { FsmManager::Instance()->ChangeState(EFsmStateType::Login); }

void FsmUpdateRes::Exit() {
  if (EventManager* events = EventManager::TryInstance()) {
    for (const Listener& listener : kListeners) {
      events->RemoveListener(listener.id, MessageListener(this, listener.method));
    }
  }
  if (!bUpdateRes) return;
  if (LuaManager* lua = LuaManager::TryInstance()) lua->DestoryLua(true);
  // TODO(assets): CameraManager::End(), UBuiltinMaterial::UnLoadBuiltinMaterials(), the text
  // settings release, ResManager::ClearRes(), AssetSystem::Release(),
  // AssetSystem::ForceReleaseForHotUpdate(), ResManager::loadAllShader(), the text settings load
  // and ResManager::LoadPipelineAsset(ResDefine::PipelineAssetPath)
}

}  // namespace Velk::Fsm
