/*
 * Sets the target frame rate, pauses the land bake while the world camera moves, and hands screen,
 * frame-rate and shadow calls to the lower layers. SetFrameRate remembers a rate and
 * InnerSetGameFrameRate puts it into effect; a lock uses only the second, so the remembered rate
 * survives it. Requests and camera moves stamp the game time, and the two per-frame checks compare
 * against those stamps to end the high rate and to let the bake resume.
 */
#include "shell/settings/game_settings.h"

#include "core/defines/game_define.h"
#include "core/prefs/u_player_prefs.h"
#include "core/utility/game_utility.h"
#include "engine/base/clock.h"
#include "engine/gfx/device.h"
#include "engine/input/window_events.h"
#include "engine/scene/frame_loop.h"
#include "render/land/k_big_world_land_bake_render_feature.h"
#include "render/shadow/shadow_mananger.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "shell/world_hooks.h"

int32_t GameSettings::GetScreenWidth() {
  const velk::GraphicsDevice* device = velk::GraphicsDevice::Current();
  return device ? device->Width() : 0;
}

int32_t GameSettings::GetScreenHeight() {
  const velk::GraphicsDevice* device = velk::GraphicsDevice::Current();
  return device ? device->Height() : 0;
}

// Leaves frameCount alone, which is what lets CancelLock find the rate to return to.
void GameSettings::InnerSetGameFrameRate(int32_t rate) {
  velk::FrameLoop::SetVSyncCount(0);
  velk::FrameLoop::SetTargetFrameRate(rate);
  UPlayerPrefs::SetInt(kFrameRateKey, rate);
  if (LuaEventManager* lua = LuaEventManager::TryInstance()) {
    lua->SendEventToLua(LuaEventKey::ChangeFrameRate, rate);
  }
}

void GameSettings::SetFrameRate(int32_t rate) {
  // A repeated rate causes no preference write and no Lua event. frameCount starts at 0, so the
  // first real rate gets through.
  if (rate == frameCount) return;
  frameCount = rate;
  InnerSetGameFrameRate(rate);
}

void GameSettings::SetDefualtFrameRate(int32_t normal, int32_t high) {
  normalFrameRate = normal;
  highFrameRate = high;
  SetFrameRate(normalFrameRate);
}

void GameSettings::UseHighFrameRate(bool enable, bool isForce) {
  // An unforced request to leave the high rate is dropped; CheckHighFrameRate ends it when its
  // time is up.
  if (!enable && !isForce) return;
  if (_isLockFrame) return;
  // Each accepted request restarts the wait: with 2 seconds, requests at 10.0 and 11.5 end the
  // high rate at 13.5, not 12.0.
  _lastUseHighTime = velk::Time::GameTime();
  SetFrameRate(enable ? highFrameRate : normalFrameRate);
  _bUseHighFrameRate = enable;
}

void GameSettings::BigWorldHighFrameRate(bool enable, bool isForce) {
  UseHighFrameRate(enable, isForce);
  // Runs even when the rate request was ignored, so a camera move stops the bake under a lock too.
  OnWorldCameraMove();
}

void GameSettings::LockFrameRate(int32_t rate) {
  // With 60 remembered, locking at 45 applies 45 and leaves frameCount at 60, which CancelLock
  // then applies again.
  InnerSetGameFrameRate(rate);
  _isLockFrame = true;
}

void GameSettings::CancelLock() {
  InnerSetGameFrameRate(frameCount);
  _isLockFrame = false;
}

void GameSettings::CheckHighFrameRate() {
  // A high rate whose time runs out during a lock falls back at the first check after the lock
  // ends.
  if (_isLockFrame || !_bUseHighFrameRate || !b_EnableDynamicFrameRate) return;
  if (velk::Time::GameTime() < _lastUseHighTime + HighFrameRateTimeDuration) return;
  SetFrameRate(normalFrameRate);
  _bUseHighFrameRate = false;
}

void GameSettings::OnWorldCameraMove() {
  SetBigWorldLandBakeEnable(false);
  _isCameraMove = true;
  _dragCameraTime = velk::Time::GameTime();
}

void GameSettings::CheckDragIdle() {
  const float now = velk::Time::GameTime();
  // A missing hook counts as no drag. While a finger drags, the stamp keeps moving, so the rest is
  // measured from the drag's end.
  if (WorldHooks().isDraggingCamera && WorldHooks().isDraggingCamera()) _dragCameraTime = now;
  // With an idle time of 1 second and a drag ending at 7.0, the camera counts as resting at the
  // first check after 8.0.
  if (_isCameraMove && now - _dragCameraTime > _dragCameraIdleTime) {
    OnCameraIdle();
    _isCameraMove = false;
  }
}

void GameSettings::OnCameraIdle() {
  // In the home the bake stays off, and CheckDragIdle ends the move all the same.
  if (WorldHooks().isInHome && WorldHooks().isInHome()) return;
  SetBigWorldLandBakeEnable(true);
}

void GameSettings::SetBigWorldLandBakeEnable(bool enable) {
  KBigWorldLandBakeRenderFeature::Enable(enable);
}

void GameSettings::RebakeBigWorldLand() { KBigWorldLandBakeRenderFeature::Bake(); }

void GameSettings::InitDevice() {
  velk::WindowEvents::KeepScreenOn(true);
  SetRotation();
}

void GameSettings::InitApplication() {
  // Loading has one priority here; running in the background is the window's part.
  velk::WindowEvents::SetRunInBackground(true);
  InstallFoundationHooks();
}

void GameSettings::InstallFoundationHooks() {
  GameDefine::SetScreenSizeSource(
      [] { return velk::Vector2Int(GetScreenWidth(), GetScreenHeight()); });
  GameUtility::SetForwardingHooks({
      .useHighFrameRate = [](bool enable, bool isForce) { UseHighFrameRate(enable, isForce); },
      .enableShadowLowFrequency =
          [](bool enable) { ShadowMananger::Instance()->EnableShadowLowFrequency(enable); },
      .forceUpdateShadowProxy =
          [](bool refresh) { ShadowMananger::Instance()->ForceUpdateShadowProxy(refresh); },
  });
}
