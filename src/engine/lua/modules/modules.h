// The native modules that every script state can `require`. Each opener has the shape of a Lua C
// function: it pushes the module table and returns 1, so it can sit in `package.preload`.
#pragma once

struct lua_State;

namespace velk {

/// "pb": protocol buffers through a loaded descriptor set.
///   pb.load(bytes)             -> true | nil, message   (a serialised FileDescriptorSet)
///   pb.encode(typeName, table) -> bytes                 (raises on a table that does not fit)
///   pb.decode(typeName, bytes) -> table | nil, message
///   pb.has(typeName)           -> boolean
/// Decoded messages hold every scalar field (defaults included), every repeated field as a list and
/// every map as a table; sub-messages appear only when present. Enumerations are integers; encode
/// also takes their names. 64-bit integers are exact.
int OpenPbModule(lua_State* state);

/// "rapidjson": JSON text.
///   rapidjson.encode(value [, {pretty = bool, sort_keys = bool}]) -> text  (raises on what JSON
///   can't hold) rapidjson.decode(text) -> value | nil, message rapidjson.null the value of JSON
///   null rapidjson.array([t]), rapidjson.object([t])   mark a table's JSON kind (an empty table is
///   an object)
/// Decoded arrays and objects carry that mark, so they encode back as they came.
int OpenJsonModule(lua_State* state);

}  // namespace velk
