/*
 * Shows a built-in prefab for each of two start-up states. The video state creates its screen in
 * Enter, polls it in Execute and destroys it in Exit; when the screen cannot be had, it goes
 * straight to Login. The device tip is shown once and reported, with no step that leads on.
 */
#include "shell/fsm/states/screen_states.h"

#include "core/logging/logger.h"
#include "core/prefs/u_player_prefs.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/prefab_asset.h"
#include "engine/scene/scene_object.h"
#include "sdk/crash_report_ins.h"
#include "shell/boot/ui_game_start_video.h"
#include "shell/fsm/fsm_manager.h"

namespace Velk::Fsm {

// A missing entry reads as 0, so a first run shows the video.
bool FsmCGVideo::NeedShowPlayVideo() { return UPlayerPrefs::GetInt(kShownKey, 0) == 0; }

void FsmCGVideo::VideoIsShow() { UPlayerPrefs::SetInt(kShownKey, 1); }

void FsmCGVideo::Enter() {
  if (!velk::BuiltinResources::Contains(PATH)) {
    // Without its screen there is no video to wait for.
    Logger::LogErrorf("Start screen {0} is missing", PATH);
    FsmManager::Instance()->ChangeState(EFsmStateType::Login);
    return;
  }
  auto prefab = velk::BuiltinResources::Load<velk::PrefabAsset>(PATH);
  velk::SceneObject* screen = prefab ? prefab->Instantiate() : nullptr;
  _UIGameStartVideo = screen ? screen->GetComponent<UIGameStartVideo>() : nullptr;
  if (!_UIGameStartVideo) {
    Logger::LogErrorf("Start screen {0} has no start video", PATH);
    // Must be destroyed here: Exit finds the screen through _UIGameStartVideo, which is null in
    // this case.
    if (screen) screen->Destroy();
    FsmManager::Instance()->ChangeState(EFsmStateType::Login);
  }
}

UIGameStartVideo* FsmCGVideo::Screen() const { return _UIGameStartVideo.Get(); }

void FsmCGVideo::Execute() {
  UIGameStartVideo* screen = _UIGameStartVideo.Get();
  if (!screen || !screen->VideoEnd) return;
  AnalyticsManager::ReportStartStep(AnalyticsManager::EVENT_KEY_START_CG_END);
  FsmManager::Instance()->ChangeState(EFsmStateType::Login);
}

void FsmCGVideo::Exit() {
  if (UIGameStartVideo* screen = _UIGameStartVideo.Get()) {
    // Destroys the whole scene object, not just the video component on it.
    if (velk::SceneObject* object = screen->GetSceneObject()) object->Destroy();
  }
  _UIGameStartVideo.Reset();
}

void FsmInvalidDevice::Enter() {
  if (auto tip = velk::BuiltinResources::Load<velk::PrefabAsset>(PATH)) {
    tip->Instantiate();
  } else {
    Logger::LogErrorf("Start screen {0} is missing", PATH);
  }
  // Reported whether or not the tip could be loaded.
  AnalyticsManager::ReportStartStep(AnalyticsManager::EVENT_KEY_START_DEVICE_NOT_PASS);
}

}  // namespace Velk::Fsm
