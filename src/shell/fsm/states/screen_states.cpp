#include "shell/fsm/states/screen_states.h"

#include "core/logging/logger.h"
#include "core/prefs/u_player_prefs.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/prefab_asset.h"
#include "sdk/crash_report_ins.h"
#include "shell/fsm/fsm_manager.h"

namespace Velk::Fsm {

bool FsmCGVideo::NeedShowPlayVideo() { return UPlayerPrefs::GetInt(kShownKey, 0) == 0; }

void FsmCGVideo::VideoIsShow() { UPlayerPrefs::SetInt(kShownKey, 1); }

void FsmCGVideo::Enter() {
  if (!velk::BuiltinResources::Contains(PATH)) {
    // Without its screen there is no video to wait for.
    Logger::LogErrorf("Start screen {0} is missing", PATH);
    FsmManager::Instance()->ChangeState(EFsmStateType::Login);
    return;
  }
  // TODO(engine/video): instantiate PATH and keep its UIGameStartVideo, which plays the list
}

void FsmCGVideo::Execute() {
  // TODO(engine/video): when the screen's VideoEnd is set, report "#1start_cg_end" and go to Login
}

void FsmCGVideo::Exit() {
  // TODO(engine/video): destroy the screen object of this visit
}

void FsmInvalidDevice::Enter() {
  if (auto tip = velk::BuiltinResources::Load<velk::PrefabAsset>(PATH)) {
    tip->Instantiate();
  } else {
    Logger::LogErrorf("Start screen {0} is missing", PATH);
  }
  AnalyticsManager::ReportStartStep(AnalyticsManager::EVENT_KEY_START_DEVICE_NOT_PASS);
}

}  // namespace Velk::Fsm
