// What the test scripts record in their global list "events", and a frame pump that waits for it.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "script/lua_manager.h"

inline std::vector<std::string> ScriptEvents() {
  return LuaManager::Instance()->GetLuaGlobalTable<std::vector<std::string>>("events");
}

inline bool SawScriptEvent(const std::string& event) {
  auto events = ScriptEvents();
  return std::find(events.begin(), events.end(), event) != events.end();
}

/// Runs `frame` until `done` holds; false when it never did within `limit` frames. The pause
/// between frames lets the network threads work.
inline bool FramesUntil(const std::function<void()>& frame, const std::function<bool()>& done,
                        int limit = 30000) {
  for (int i = 0; i < limit; ++i) {
    frame();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}
