/*
 * Supplies shared values that are worked out at run time: folder paths, the script key, a layer
 * number and sizes taken from the screen. Screen values come through an installed function
 * pointer, and reading one that must be computed throws until it is set. Two of them are cached in
 * file-level variables without locking and ignore a resize until ResetScreenValues.
 */
#include "core/defines/game_define.h"

#include <optional>

#include "core/build_settings.h"
#include "core/crypto/crypt.h"
#include "engine/base/convert.h"
#include "engine/base/error.h"
#include "engine/io/stores.h"
#include "engine/scene/layers.h"

namespace {

// The stored computed values start as the zero vector, which reads as "not computed yet".
constexpr float kZeroTolerance = 1e-10f;

GameDefine::ScreenSizeSource gScreenSize = nullptr;
velk::Vector2 gDragLegionEdgeLimit;
velk::Vector2 gScreenCenter;
std::optional<std::string> gCacheImgPath;

velk::Vector2 ScreenSize() {
  if (!gScreenSize) throw velk::StateError("no screen size source is installed");
  return velk::Vector2(gScreenSize());
}

// A screen size that reads as zero is therefore not kept, and the next call computes the value
// again.
bool IsZero(velk::Vector2 value) { return value.SqrMagnitude() < kZeroTolerance; }

}  // namespace

int GameDefine::INT_INVISIBLE_LAYER() {
  static const int layer = velk::Layers::NameToLayer(INVISIBLE_LAYER);
  return layer;
}

std::string GameDefine::BattleRecordPath() {
  return velk::Stores::PersistentFolder() + "/BattleRecord/";
}

std::string GameDefine::GuideBattleRecordPath() {
  return velk::Stores::PackagedFolder() + "/CG/GuideBattleLog/";
}

const std::string& GameDefine::GetCacheImgPath() {
  // Once a path is set, even an empty one, the default is no longer built.
  if (!gCacheImgPath) gCacheImgPath = velk::Stores::PersistentFolder() + "/CacheImg/";
  return *gCacheImgPath;
}

void GameDefine::SetCacheImgPath(const std::string& path) { gCacheImgPath = path; }

const std::vector<uint8_t>& GameDefine::luaKey() {
  // If FromHex throws, the static stays uninitialised and the next call tries again.
  static const std::vector<uint8_t> key = Crypt::FromHex(Velk::BuildSettings::kScriptKeyHex);
  return key;
}

// Not cached: a width of 1080 gives about 6.48.
float GameDefine::ClickCityBias() { return _clickCityBias * ScreenSize().x; }

velk::Vector2 GameDefine::DragLegionEdgeLimit() {
  if (IsZero(gDragLegionEdgeLimit)) gDragLegionEdgeLimit = ScreenSize() * edgeRatio;
  return gDragLegionEdgeLimit;
}

velk::Vector2 GameDefine::ScreenCenter() {
  if (IsZero(gScreenCenter)) gScreenCenter = ScreenSize() * 0.5f;
  return gScreenCenter;
}

int GameDefine::CITY_BUILD_INGORE() {
  return velk::RoundToInt(float(CITY_BUILD_SET_LENGTH * _CITY_BUILD_INGORE) /
                          float(CITY_BUILD_MAX_LENGTH));
}

velk::Vector3 GameDefine::CITY_ROOT_OFFSET() {
  return CITY_OFFSET_View + velk::Vector3(-2.0f, City_Build_Y, -2.0f);
}

bool GameDefine::ContainEdges(const velk::RectInt& rect, velk::Vector2Int position) {
  const auto within = [](int value, int start, int size) {
    const int end = start + size;
    // A negative size puts the end before the start, so the bounds swap: start 5 and size -3 cover
    // 2 to 5.
    return size >= 0 ? value >= start && value <= end : value >= end && value <= start;
  };
  return within(position.x, rect.x, rect.width) && within(position.y, rect.y, rect.height);
}

void GameDefine::SetScreenSizeSource(ScreenSizeSource source) { gScreenSize = source; }

// Zero marks a value as not computed; the installed source and the picture path stay.
void GameDefine::ResetScreenValues() {
  gDragLegionEdgeLimit = velk::Vector2();
  gScreenCenter = velk::Vector2();
}
