// What the camera registry, the rendering and the HUD ask of the world map's configuration and its
// detail levels, which build on them. The map installs the answers from the files that own them,
// so that they are in place wherever the map is part of the program; a question on an entry left
// empty answers the default stated here. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

class MapLod;

struct WorldMapHooks {
  /// The map's detail bands; null without a map configuration.
  std::function<const MapLod*()> mapLod;
  /// The widest vertical field of view of the map's camera, in degrees; 0 without a map
  /// configuration.
  std::function<float()> maxCameraFov;
  /// The id of the small world's map; 0 without a map configuration.
  std::function<int32_t()> smallWorldMapId;
  /// The id of the current detail band, or the last band id the detail levels took without one;
  /// -1 without detail levels.
  std::function<int32_t()> currentLodLevel;

  const MapLod* MapLodBands() const { return mapLod ? mapLod() : nullptr; }
  float MaxCameraFov() const { return maxCameraFov ? maxCameraFov() : 0.0f; }
  int32_t SmallWorldMapId() const { return smallWorldMapId ? smallWorldMapId() : 0; }
  int32_t CurrentLodLevel() const { return currentLodLevel ? currentLodLevel() : -1; }
};

WorldMapHooks& WorldMap();
