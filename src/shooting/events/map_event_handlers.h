// What the handler files of the map events share: the table they fill, the checked reading of a
// node's parameters, the lookup of a named character and the hand-over to the scripts. Private to
// this folder.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/lua/lua_value.h"
#include "engine/math/vector3.h"
#include "shooting/events/map_event_types.h"

namespace Velk::ShootingGame {

class ChaState;

using MapEventHandlerTable = std::array<MapEventFun, kMapEventDoTypeCount>;

/// The handlers that hand their node to the scripts alone, and those that act on the level.
void AddScriptHandlers(MapEventHandlerTable& table);
void AddWorldHandlers(MapEventHandlerTable& table);

/// Reads a node's parameters by index. A missing parameter, or one of another type, makes the
/// read give a default and marks the node's step to be skipped: `Skipped` then logs the fault and
/// completes the node, so that an authoring slip neither crashes nor holds the event for ever.
class NodeArgs {
 public:
  NodeArgs(const MapEventObj* eventObj, MapEventNode* node) : _eventObj(eventObj), _node(node) {}

  int32_t Int(size_t index);
  float Float(size_t index);
  bool Bool(size_t index);
  velk::Vector3 Vector3(size_t index);
  std::string String(size_t index);
  /// The parameter as the scripts see it: numbers and strings as they are, enumerations as their
  /// int value, vectors as vector values.
  velk::LuaValue Script(size_t index);

  /// True, after logging and completing the node, when some read failed.
  bool Skipped();
  int32_t EventId() const;

 private:
  const MapEventParam* At(size_t index);
  void Fail(size_t index, const char* wanted);

  const MapEventObj* _eventObj;
  MapEventNode* _node;
  std::string _fault;
};

/// The character that a node names: the unit of a unit spawner for 5000 to 5999, else the
/// character of our side with that dialogue id; null when none.
ChaState* NodeCharacter(int32_t objectId);

/// Script event 10000: the sub-code, the node, then `values`.
void SendToScripts(int32_t subCode, MapEventNode* node, velk::LuaValueList values = {});

}  // namespace Velk::ShootingGame
