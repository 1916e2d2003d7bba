// The seasonal territory areas of the big world as the content describes them: one record per
// placed area mesh, the configuration asset that lists them, and the colour requests the scripts
// queue for them. Records are data, owned by the configuration asset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/rect.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

struct VELK_REFLECT MapAreaData {
  /// The scripts address areas by it; several records may share one.
  VELK_FIELD int32_t id = 0;
  VELK_FIELD velk::Vector3 worldPos;
  /// The detail-band ids between which the area shows, both included.
  VELK_FIELD int32_t lodVisibleMin = 0;
  VELK_FIELD int32_t lodVisibleMax = 0;
  /// Extent along world x and along world z.
  VELK_FIELD float areaWidth = 0.0f;
  VELK_FIELD float areaHeight = 0.0f;
  VELK_FIELD std::string assetPath;
  /// Degrees about the vertical axis; only the instanced drawing turns areas.
  VELK_FIELD float rotate = 0.0f;
  /// The record's place in the configuration list, written when the list is indexed.
  VELK_FIELD int32_t index = 0;

  /// (x min, z min, width, depth) on the ground.
  VELK_NATIVE velk::Rect Bounds() const {
    return {worldPos.x - areaWidth / 2, worldPos.z - areaHeight / 2, areaWidth, areaHeight};
  }
};

class VELK_REFLECT MapAreaConfig : public velk::Object {
 public:
  VELK_FIELD std::vector<MapAreaData> mapAreaDataList;

  /// The first record with that id, or null.
  VELK_NATIVE const MapAreaData* Find(int32_t id) const;
};

/// A queued colour request.
struct VELK_REFLECT MapAreaQueueData {
  VELK_FIELD int32_t id = 0;
  VELK_FIELD float r = 1.0f;
  VELK_FIELD float g = 1.0f;
  VELK_FIELD float b = 1.0f;
  VELK_FIELD float a = 1.0f;
  VELK_FIELD bool occupy = false;
};

namespace map_area {

/// Requests for ids up to this one also colour the id this much higher.
inline constexpr int32_t kPairedIdLimit = 999;
inline constexpr int32_t kPairedIdOffset = 1000;
/// Colours this close (summed squared differences) count as equal.
inline constexpr float kSameColour = 1e-10f;
/// The object that map decorations and season-0 areas hang under.
inline constexpr const char* kParentName = "MapTreeManagerRoot";

/// "Asset/" + the season prefix + `name`.
std::string ConfigPath(const char* name);
/// The scripts' season number; -1 without an answer.
int32_t SeasonNum();
/// The id of the detail band the world stands in now; 0 before the band manager has entered one.
int32_t CurrentBand();

}  // namespace map_area
