// Feeds arbitrary text to the reader of shooting level maps: it must either refuse the text with
// a clear error or give a map that passes its check, copies, and whose every object a level can
// take.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/base/error.h"
#include "engine/base/object.h"
#include "engine/content/data_asset.h"
#include "shooting/map/map_dynamic_area.h"
#include "shooting/map/map_dynamic_object.h"
#include "shooting/map/map_info.h"

namespace {

using namespace Velk::ShootingGame;

void Take(MapDynamicScriptObj& config) {
  std::string why;
  if (!config.Validate(why)) {
    if (why.empty()) abort();
    return;
  }
  auto map = velk::MakeRef<MapInfo>(&config);
  for (const auto& unit : map->unitList) {
    if (!unit || unit->id / 1000 != 5 || unit->posList.size() > MapDynamicScriptObj::kMaxSlots) {
      abort();
    }
  }
  for (const auto& obstacle : map->obstacleList) {
    if (!obstacle || obstacle->mapShape.shapeType == EShape::Sector) abort();
  }
  config.GetDependces();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  try {
    velk::Ref<velk::DataAsset> asset = velk::DataAsset::FromJson("map", text, error);
    if (!asset && error.empty()) abort();
    if (auto* config = asset ? asset->ValueAs<MapDynamicScriptObj>() : nullptr) {
      auto copy = velk::Cast<MapDynamicScriptObj>(asset->CloneValue());
      if (!copy) abort();
      Take(*copy);
    }
    if (asset) asset->Destroy();
  } catch (const velk::Error&) {
  }
  velk::ObjectHeap::FlushFrameEnd();
  return 0;
}
