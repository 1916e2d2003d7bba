/*
 * Two delayed timers and the orientation event all lead to `Refresh`, which compares the
 * platform's area, the screen size and the orientation with the last applied ones and stops when
 * nothing differs. Otherwise it stores the new values, turns the area into panel anchors and
 * updates the scale factors and the notch flag. `Start` sets up the timers and the listener only
 * after it has found the panel, and `OnDestroy` takes both down.
 */
#include "ui/kit/safe_area.h"

#include <cmath>

#include "core/events/event_manager.h"
#include "core/events/event_type.h"
#include "core/time/timer_system.h"
#include "engine/base/log.h"
#include "engine/input/screen.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "sdk/sdk_manager.h"
#include "shell/settings/game_settings.h"

namespace Velk::UI {
namespace {

velk::Vector2Int ScreenSize() {
  return {GameSettings::GetScreenWidth(), GameSettings::GetScreenHeight()};
}

bool SameRect(const velk::Rect& a, const velk::Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

ScreenOrientation SafeArea::GetScreenOrientation() {
  const velk::Vector2Int size = ScreenSize();
  // Only these two values come back, so a turn from one landscape side to the other is not seen
  // here; a square screen counts as landscape.
  return size.x >= size.y ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}

void SafeArea::Start() {
  _instance = this;
  Panel = dynamic_cast<velk::RectTransform*>(GetTransform());
  if (!Panel) {
    velk::LogError("Cannot apply safe area - no RectTransform found on {}", GetName());
    GetSceneObject()->Destroy();
    return;
  }
  canvasPanel = dynamic_cast<velk::RectTransform*>(Panel->GetParent());
  TimerSystem& timers = TimerSystem::Instance();
  _refreshTimers[0] =
      timers.DelaySeconds(kFirstRefreshDelay, TimerCallback(this, &SafeArea::Refresh));
  _refreshTimers[1] =
      timers.DelaySeconds(kSecondRefreshDelay, TimerCallback(this, &SafeArea::Refresh));
  EventManager::Instance()->AddListener(EEventType::OnOrientationChange,
                                        MessageListener(this, &SafeArea::EventRefresh));
  _listening = true;
}

void SafeArea::OnDestroy() {
  // Stays false when `Start` gave up for want of a panel, so nothing is removed that was not
  // added.
  if (_listening) {
    if (auto* events = EventManager::TryInstance()) {
      events->RemoveListener(EEventType::OnOrientationChange,
                             MessageListener(this, &SafeArea::EventRefresh));
    }
    _listening = false;
  }
  for (int32_t& timer : _refreshTimers) {
    if (timer > 0) TimerSystem::Instance().DelTimer(timer);
    timer = -1;
  }
}

void SafeArea::EventRefresh(IMessage*) {
  // Runs before the scripts are told, so the stored area and factors are already up to date when
  // the event goes out.
  Refresh();
  if (auto* events = LuaEventManager::TryInstance()) {
    events->SendEventToLua(LuaEventKey::OnOrientationChange);
  }
}

velk::Rect SafeArea::GetSafeArea() const {
  velk::Rect area = velk::Screen::SafeArea();
  const float height = static_cast<float>(GameSettings::GetScreenHeight());
  // An area within one pixel of the full height means no vertical margin was reported, so the
  // SDK's value is taken off the height; y stays as it is.
  if (std::abs(height - area.height) <= 1.0f) {
    if (SDKManager* sdk = SDKManager::TryInstance()) {
      area.height -= static_cast<float>(sdk->GetDeviceSafeArea());
    }
  }
  return area;
}

void SafeArea::Refresh() {
  const velk::Rect area = GetSafeArea();
  const velk::Vector2Int screen = ScreenSize();
  const ScreenOrientation orientation = GetScreenOrientation();
  if (SameRect(area, LastSafeArea) && screen.x == LastScreenSize.x &&
      screen.y == LastScreenSize.y && orientation == LastOrientation) {
    return;
  }
  // Must be stored before `ApplySafeArea`, which takes the screen's width and height from
  // `LastScreenSize`.
  LastScreenSize = screen;
  LastOrientation = orientation;
  ApplySafeArea(area);
  if (const velk::RectTransform* canvas = canvasPanel.Get()) {
    const velk::Rect size = canvas->GetRect();
    scale_factory_x = size.width / static_cast<float>(screen.x);
    scale_factory_y = size.height / static_cast<float>(screen.y);
  }
  if (LastSafeArea.x > 0.0f || LastSafeArea.width < static_cast<float>(screen.x)) {
    bAlienScreen = true;
  }
}

void SafeArea::ApplySafeArea(velk::Rect area) {
  const float width = static_cast<float>(LastScreenSize.x);
  const float height = static_cast<float>(LastScreenSize.y);
  if (!ConformX) {
    area.x = 0.0f;
    area.width = width;
  }
  if (!ConformY) {
    area.y = 0.0f;
    area.height = height;
  }
  LastSafeArea = area;
  // The size check avoids dividing by zero. On a 2000 wide screen, x = 100 and width = 1800 give
  // horizontal anchors 0.05 and 0.95.
  if (velk::RectTransform* panel = Panel.Get(); panel && width > 0.0f && height > 0.0f) {
    panel->SetAnchorMin({area.x / width, area.y / height});
    panel->SetAnchorMax({(area.x + area.width) / width, (area.y + area.height) / height});
  }
  if (Logging) {
    velk::LogInfo("New safe area applied to {}: x={}, y={}, w={}, h={} on full extents w={}, h={}",
                  GetName(), area.x, area.y, area.width, area.height, width, height);
  }
}

}  // namespace Velk::UI
