/*
 * Reads node parameters with type checks and hands nodes to the scripts. A read through NodeArgs
 * does not stop on a fault: it gives a zero or empty default, and the first fault is remembered in
 * the object. Skipped has to be asked after the last read, because it judges only the faults
 * recorded so far.
 */
#include "shooting/events/map_event_handlers.h"

#include <fmt/format.h>

#include <type_traits>
#include <utility>

#include "core/logging/logger.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/level/map_event_show.h"

namespace Velk::ShootingGame {

const MapEventParam* NodeArgs::At(size_t index) {
  // A null node and an index past the end count as the same fault, so the callers need only the
  // null check.
  if (!_node || index >= _node->eveParams.size()) {
    Fail(index, "a parameter");
    return nullptr;
  }
  return &_node->eveParams[index];
}

void NodeArgs::Fail(size_t index, const char* wanted) {
  // The first fault wins, so the warning names the parameter where reading first went wrong.
  if (!_fault.empty()) return;
  _fault = fmt::format("parameter {} is not {}", index, wanted);
}

int32_t NodeArgs::Int(size_t index) {
  if (!At(index)) return 0;
  // At has already reported a missing parameter, so a failure here means one of another type.
  if (std::optional<int32_t> value = _node->IntParam(index)) return *value;
  Fail(index, "an integer");
  return 0;
}

float NodeArgs::Float(size_t index) {
  const MapEventParam* param = At(index);
  if (!param) return 0.0f;
  if (const auto* value = std::get_if<float>(param)) return *value;
  // Whole numbers pass as floats: an authored 2 reads as 2.0.
  if (const auto* value = std::get_if<int32_t>(param)) return static_cast<float>(*value);
  Fail(index, "a number");
  return 0.0f;
}

bool NodeArgs::Bool(size_t index) {
  const MapEventParam* param = At(index);
  if (!param) return false;
  if (const auto* value = std::get_if<bool>(param)) return *value;
  // An integer works as a switch: 0 is off, any other value is on.
  if (const auto* value = std::get_if<int32_t>(param)) return *value != 0;
  Fail(index, "a switch");
  return false;
}

velk::Vector3 NodeArgs::Vector3(size_t index) {
  const MapEventParam* param = At(index);
  if (!param) return {};
  if (const auto* value = std::get_if<velk::Vector3>(param)) return *value;
  Fail(index, "a 3-vector");
  return {};
}

std::string NodeArgs::String(size_t index) {
  const MapEventParam* param = At(index);
  if (!param) return {};
  if (const auto* value = std::get_if<std::string>(param)) return *value;
  Fail(index, "a text");
  return {};
}

velk::LuaValue NodeArgs::Script(size_t index) {
  const MapEventParam* param = At(index);
  if (!param) return {};
  return std::visit(
      [](const auto& held) -> velk::LuaValue {
        using T = std::decay_t<decltype(held)>;
        if constexpr (std::is_enum_v<T>) {
          return velk::LuaValue(static_cast<int32_t>(held));
        } else if constexpr (std::is_same_v<T, velk::Vector3> || std::is_same_v<T, velk::Vector2>) {
          return LuaEventManager::ScriptValue(held);
        } else if constexpr (std::is_same_v<T, std::vector<int32_t>>) {
          // Without a Lua manager the list becomes an empty value and no fault is recorded, so
          // Skipped does not react to it.
          LuaManager* lua = LuaManager::TryInstance();
          return lua ? velk::LuaValue(lua->ConvertArrayToLuaTable(held)) : velk::LuaValue();
        } else {
          return velk::LuaValue(held);
        }
      },
      *param);
}

int32_t NodeArgs::EventId() const { return _eventObj ? _eventObj->eventId : 0; }

bool NodeArgs::Skipped() {
  if (_fault.empty()) return false;
  const int32_t kind = _node ? static_cast<int32_t>(_node->doEvent) : -1;
  // A warning: the rest of the event runs on, and a level authored with the slip stays playable.
  Logger::LogWarning(
      fmt::format("map event {}: node kind {} skipped: {}", EventId(), kind, _fault));
  if (_node) _node->isComplete = true;
  return true;
}

ChaState* NodeCharacter(int32_t objectId) {
  CharacterManager* characters = CharacterManager::TryInstance();
  return characters ? characters->GetChaStateByDialogId(objectId) : nullptr;
}

// The order is fixed: SendToScripts(7, node, {a, b}) sends 7, node, a, b. The scripts get the node
// object itself, so they can work on it later.
void SendToScripts(int32_t subCode, MapEventNode* node, velk::LuaValueList values) {
  velk::LuaValueList list;
  list.reserve(values.size() + 2);
  list.emplace_back(subCode);
  list.emplace_back(velk::Ref<velk::Object>(node));
  for (velk::LuaValue& value : values)
    list.push_back(std::move(value));
  LuaEventManager::Instance()->SendEventToLua(ShootingGameEventKey::EventId, list);
}

}  // namespace Velk::ShootingGame
