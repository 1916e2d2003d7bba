/*
 * Reads the finished flag and the out-area's index and size from the scripts once, at
 * construction; afterwards the setters change the flags and ids, and CheckShowQuad tests cells
 * against the square.
 */
#include "home/guide/guide_manager.h"

#include "core/utility/game_utility.h"
#include "engine/math/vector_int.h"
#include "script/lua_manager.h"

GuideManager::GuideManager() {
  LuaManager* lua = LuaManager::TryInstance();
  // Without a script manager the header's defaults stand: guide unfinished, index and size 0.
  if (!lua) return;
  _finishNewGuide = lua->CallLuaBoolFunc("CheckNewGuideFinish", {});
  _OutAreaIndex = lua->CallLuaIntFunc("GlobalConfig.GetBuilderOutAreaIndex", {});
  _OutAreaSize = lua->CallLuaIntFunc("GlobalConfig.GetBuilderOutAreaSize", {});
}

bool GuideManager::IsNewGuideAnimation() { return false; }

void GuideManager::SetServerGuideId(int32_t guideid) { _serverGuideId = guideid; }

void GuideManager::SetCurGuideId(int32_t guideid) { _curGuideId = guideid; }

void GuideManager::SetShowBuilderOutArea(bool show) { _bShowBuilderOutArea = show; }

bool GuideManager::CheckShowQuad(int32_t x, int32_t y) const {
  if (!_bShowBuilderOutArea) return true;
  const velk::Vector2Int corner = GameUtility::ConverBuildIndexToBuildPos(_OutAreaIndex);
  // Both bounds are inclusive: with corner (10, 20) and size 4, cells x 15 to 19 and y 25 to 29
  // are hidden.
  const int32_t left = corner.x + kOutAreaInset;
  const int32_t bottom = corner.y + kOutAreaInset;
  const bool inside =
      x >= left && x <= left + _OutAreaSize && y >= bottom && y <= bottom + _OutAreaSize;
  return !inside;
}

void GuideManager::Start() {}

void GuideManager::Destroy() {}
