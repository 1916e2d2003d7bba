// The data of the sample's side modes, written beside the world's: the level map of level 1 (its
// map data and its decoration tree, whose bodies are kinds of the world's catalogue and whose empty
// actors hold the level's chests) and the door mode's walkable court. Each asset is a bundle
// folder of its own, loaded as "Asset/" + its name.
#pragma once

#include <string>
#include <vector>

#include "engine/base/object.h"
#include "world/map/data/actor_data.h"

class MapQuadTree;

struct SampleSideModes {
  /// The level map's edge on x and z; the scripts' configuration gives the same.
  static constexpr float kLevelSize = 64.0f;
  static constexpr int32_t kLevelId = 1;
  /// The door mode's court is this many units square, centred on its origin.
  static constexpr float kCourtSize = 24.0f;
  /// The height of the court's walkable top, on its plinth; the court's art has the same.
  static constexpr float kCourtTop = 1.0f;

  /// The level's decorations and chests, relative to the level's centre.
  static std::vector<ActorData> LevelPlacements();
  /// The level's tree: one node over the whole level for the decorations, one for the chests.
  static velk::Ref<MapQuadTree> LevelTree();
  /// Writes every asset below `outDir`; returns the asset names written. Throws
  /// `velk::IoError` when a file cannot be written.
  static std::vector<std::string> Write(const std::string& outDir);
};
