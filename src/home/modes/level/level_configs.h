// The record types of a level's content: the empty actors and plants of a level map, the levels
// with their property values, the property definitions and the editor's table of actor
// templates. Configuration assets that the content carries; the client makes them when it loads
// them and reads none of their fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "world/map/data/map_actor.h"

namespace velk {
class PrefabAsset;
}  // namespace velk

class VELK_REFLECT LevelActorConfig : public velk::Object {
 public:
  /// The level's empty actors, of the world map's empty-actor kind.
  VELK_FIELD std::vector<velk::Ref<MapEmptyActor>> LevelEmptyActors;
  VELK_FIELD std::vector<int32_t> AlreadyPlant;

 private:
  VELK_FIELD std::vector<std::string> EmptyActorNames;

 public:
  VELK_FIELD int32_t MapNum = 0;

 private:
  // Stored with the record; the client itself never reads it.
  [[maybe_unused]] VELK_FIELD bool _isInit = false;
};

struct VELK_REFLECT LevelProperty {
  VELK_FIELD std::vector<std::string> ElementValues;
};

struct VELK_REFLECT Level {
  VELK_FIELD LevelProperty LvProperty;
  VELK_FIELD int32_t Id = 0;
};

class VELK_REFLECT LevelConfig : public velk::Object {
 public:
  VELK_FIELD std::vector<Level> Levels;
};

/// Which side reads a level property.
enum class VELK_REFLECT ElementType : int32_t { All = 0, Client = 1, Server = 2 };

struct VELK_REFLECT LevelPropertyDefine {
  VELK_FIELD std::string Name;
  VELK_FIELD ElementType EType = ElementType::All;
};

class VELK_REFLECT LevelPropertyDefineConfig : public velk::Object {
 public:
  VELK_FIELD std::vector<LevelPropertyDefine> Defines;
};

class VELK_REFLECT LevelEditorConfig : public velk::Object {
 public:
  VELK_FIELD std::vector<int32_t> ActorId;
  /// Parallel to `ActorId`.
  VELK_FIELD std::vector<velk::Weak<velk::PrefabAsset>> ActorPrefab;
};
