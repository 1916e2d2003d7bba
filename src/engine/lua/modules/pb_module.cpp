// The "pb" script module: protocol-buffer messages described by a descriptor set that the scripts
// load at run time, encoded and decoded through dynamic messages.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>
#include <lauxlib.h>
#include <lua.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "engine/lua/modules/modules.h"

namespace velk {
namespace {

namespace gpb = google::protobuf;

// Deeper nesting than this is refused, so that a cyclic table cannot overflow the C stack.
constexpr int kMaxDepth = 100;
// Also lets luaL_checkudata in StateOf confirm that the registry entry really is this userdata.
constexpr char kStateName[] = "velk.pb.state";
// The registry key of the state userdata (the name above keys its metatable).
char kStateKey;

// The descriptors and message prototypes of one script state. Owned by a userdata in the registry,
// so it goes with the state.
struct PbState {
  // The factory keeps a pointer to the pool and its prototypes use the pool's descriptors.
  // Declared after the pool, it is destroyed before it; keep this order.
  gpb::DescriptorPool pool;
  std::unique_ptr<gpb::DynamicMessageFactory> factory =
      std::make_unique<gpb::DynamicMessageFactory>(&pool);
};

// The reference stays valid after the pop because the registry still holds the userdata.
// OpenPbModule must have run in this state, otherwise luaL_checkudata raises.
PbState& StateOf(lua_State* L) {
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kStateKey);
  auto* state = static_cast<PbState*>(luaL_checkudata(L, -1, kStateName));
  lua_pop(L, 1);
  return *state;
}

const gpb::Descriptor* FindType(lua_State* L, int index) {
  const char* name = luaL_checkstring(L, index);
  // Descriptors write fully qualified names with a leading dot, while the pool looks them up
  // without one: ".game.Item" is searched as "game.Item".
  if (*name == '.') ++name;
  const gpb::Descriptor* type = StateOf(L).pool.FindMessageTypeByName(name);
  if (!type) luaL_error(L, "pb: unknown message type '%s'", name);
  return type;
}

// Lua to message.

class Encoder {
 public:
  explicit Encoder(lua_State* L) : L(L) {}

  // Copies the fields of the Lua table at index into message through reflection. Each level goes
  // Message, Field, Element, and Element comes back here for sub-messages. Any mismatch raises a
  // Lua error, so a table is never partly accepted.
  void Message(int index, gpb::Message& message, int depth) {
    // The loop below pushes keys and values, which would shift a relative index.
    index = lua_absindex(L, index);
    if (depth > kMaxDepth) luaL_error(L, "pb.encode: nesting deeper than %d", kMaxDepth);
    const gpb::Descriptor* type = message.GetDescriptor();
    luaL_checkstack(L, 6, "pb.encode");
    lua_pushnil(L);
    while (lua_next(L, index)) {
      // The type is checked before lua_tostring, which would convert a number key in place and
      // break the running lua_next.
      if (lua_type(L, -2) != LUA_TSTRING) {
        luaL_error(L, "pb.encode: %s has a %s key; field names are strings",
                   type->full_name().c_str(), luaL_typename(L, -2));
      }
      const char* name = lua_tostring(L, -2);
      const gpb::FieldDescriptor* field = type->FindFieldByName(name);
      if (!field) luaL_error(L, "pb.encode: %s has no field '%s'", type->full_name().c_str(), name);
      if (!lua_isnil(L, -1)) Field(-1, message, field, depth);
      lua_pop(L, 1);
    }
  }

 private:
  // Chooses the shape of the field. Maps are tested first because protobuf also reports a map
  // field as repeated.
  void Field(int index, gpb::Message& message, const gpb::FieldDescriptor* field, int depth) {
    index = lua_absindex(L, index);
    if (field->is_map()) {
      Map(index, message, field, depth);
      return;
    }
    if (field->is_repeated()) {
      Expect(index, LUA_TTABLE, field, "a list");
      // Items 1..length are appended in order. A hole within that range reaches Element as nil,
      // which no field type takes, so it raises.
      lua_Integer length = static_cast<lua_Integer>(lua_rawlen(L, index));
      for (lua_Integer i = 1; i <= length; ++i) {
        lua_rawgeti(L, index, i);
        Element(-1, message, field, depth, /*add=*/true);
        lua_pop(L, 1);
      }
      return;
    }
    Element(index, message, field, depth, /*add=*/false);
  }

  // A map field is stored as repeated entry messages with a key and a value field, so each Lua
  // pair becomes one added entry. The entry counts as a level: a message held in a map lies two
  // levels below its owner, so 50 nested maps of messages reach depth 100 and a further one
  // raises.
  void Map(int index, gpb::Message& message, const gpb::FieldDescriptor* field, int depth) {
    Expect(index, LUA_TTABLE, field, "a table");
    const gpb::Descriptor* entryType = field->message_type();
    const gpb::FieldDescriptor* keyField = entryType->map_key();
    const gpb::FieldDescriptor* valueField = entryType->map_value();
    const gpb::Reflection* reflection = message.GetReflection();
    lua_pushnil(L);
    while (lua_next(L, index)) {
      gpb::Message* entry = reflection->AddMessage(&message, field);
      Element(-2, *entry, keyField, depth + 1, false);
      Element(-1, *entry, valueField, depth + 1, false);
      lua_pop(L, 1);
    }
  }

  // Converts one Lua value to the field's C++ type. With add it is appended to a repeated field,
  // otherwise it sets the singular one. The index may be relative, because nothing is pushed
  // before the value is read and Message makes it absolute itself.
  void Element(int index, gpb::Message& message, const gpb::FieldDescriptor* field, int depth,
               bool add) {
    const gpb::Reflection* r = message.GetReflection();
    using Cpp = gpb::FieldDescriptor::CppType;
    switch (field->cpp_type()) {
      case Cpp::CPPTYPE_INT32: {
        auto value = static_cast<int32_t>(Integer(index, field, INT32_MIN, INT32_MAX));
        add ? r->AddInt32(&message, field, value) : r->SetInt32(&message, field, value);
        return;
      }
      case Cpp::CPPTYPE_UINT32: {
        // The range is checked before the cast, so -1 or 4294967296 raises instead of wrapping.
        auto value = static_cast<uint32_t>(Integer(index, field, 0, UINT32_MAX));
        add ? r->AddUInt32(&message, field, value) : r->SetUInt32(&message, field, value);
        return;
      }
      case Cpp::CPPTYPE_INT64: {
        int64_t value = Integer(index, field, INT64_MIN, INT64_MAX);
        add ? r->AddInt64(&message, field, value) : r->SetInt64(&message, field, value);
        return;
      }
      case Cpp::CPPTYPE_UINT64: {
        // Lua integers are signed: a uint64 above INT64_MAX arrives as its two's complement.
        auto value = static_cast<uint64_t>(Integer(index, field, INT64_MIN, INT64_MAX));
        add ? r->AddUInt64(&message, field, value) : r->SetUInt64(&message, field, value);
        return;
      }
      case Cpp::CPPTYPE_DOUBLE: {
        double value = Number(index, field);
        add ? r->AddDouble(&message, field, value) : r->SetDouble(&message, field, value);
        return;
      }
      case Cpp::CPPTYPE_FLOAT: {
        // Narrowing rounds to the nearest float: 0.1 comes back from decode as about
        // 0.10000000149.
        auto value = static_cast<float>(Number(index, field));
        add ? r->AddFloat(&message, field, value) : r->SetFloat(&message, field, value);
        return;
      }
      case Cpp::CPPTYPE_BOOL: {
        Expect(index, LUA_TBOOLEAN, field, "a boolean");
        bool value = lua_toboolean(L, index);
        add ? r->AddBool(&message, field, value) : r->SetBool(&message, field, value);
        return;
      }
      case Cpp::CPPTYPE_ENUM: {
        int value = EnumValue(index, field);
        add ? r->AddEnumValue(&message, field, value) : r->SetEnumValue(&message, field, value);
        return;
      }
      case Cpp::CPPTYPE_STRING: {
        // A number is also taken and written the way Lua prints it, 5 as "5" and 5.0 as "5.0".
        if (lua_type(L, index) != LUA_TSTRING && lua_type(L, index) != LUA_TNUMBER) {
          Expect(index, LUA_TSTRING, field, "a string");
        }
        size_t size;
        const char* text = lua_tolstring(L, index, &size);
        // Covers both string and bytes fields; the explicit size keeps embedded zero bytes.
        std::string value(text, size);
        add ? r->AddString(&message, field, std::move(value))
            : r->SetString(&message, field, std::move(value));
        return;
      }
      case Cpp::CPPTYPE_MESSAGE: {
        Expect(index, LUA_TTABLE, field, "a table");
        // Creating the child already marks the field as present, so an empty table encodes as an
        // empty sub-message rather than a missing one. The child belongs to message.
        gpb::Message* child =
            add ? r->AddMessage(&message, field) : r->MutableMessage(&message, field);
        Message(index, *child, depth + 1);
        return;
      }
    }
  }

  // Compares the exact Lua type, without Lua's conversions between strings and numbers.
  void Expect(int index, int luaType, const gpb::FieldDescriptor* field, const char* what) {
    if (lua_type(L, index) != luaType) {
      luaL_error(L, "pb.encode: field '%s' wants %s, got a %s", field->full_name().c_str(), what,
                 luaL_typename(L, index));
    }
  }

  int64_t Integer(int index, const gpb::FieldDescriptor* field, int64_t low, int64_t high) {
    int ok = 0;
    // Accepts what Lua can convert without loss: 3, 3.0 and "3" all give 3, while 3.5 fails.
    lua_Integer value = lua_tointegerx(L, index, &ok);
    if (!ok) {
      // luaL_tolstring leaves its text on the stack, which does not matter as the error unwinds
      // it.
      luaL_error(L, "pb.encode: field '%s' wants an integer, got %s", field->full_name().c_str(),
                 luaL_tolstring(L, index, nullptr));
    }
    if (value < low || value > high) {
      luaL_error(L, "pb.encode: %I is out of range for field '%s'", value,
                 field->full_name().c_str());
    }
    return value;
  }

  double Number(int index, const gpb::FieldDescriptor* field) {
    // Stricter than Integer: a numeric string such as "1.5" is refused here.
    if (lua_type(L, index) != LUA_TNUMBER) Expect(index, LUA_TNUMBER, field, "a number");
    return lua_tonumber(L, index);
  }

  int EnumValue(int index, const gpb::FieldDescriptor* field) {
    const gpb::EnumDescriptor* type = field->enum_type();
    // A string is treated as a name even when it looks like a number, so "3" is searched among the
    // value names.
    if (lua_type(L, index) == LUA_TSTRING) {
      const gpb::EnumValueDescriptor* value = type->FindValueByName(lua_tostring(L, index));
      if (!value) {
        luaL_error(L, "pb.encode: %s has no value '%s'", type->full_name().c_str(),
                   lua_tostring(L, index));
      }
      return value->number();
    }
    // Numbers are held to the int32 range only; whether the enumeration names them is not checked
    // here.
    return static_cast<int>(Integer(index, field, INT32_MIN, INT32_MAX));
  }

  lua_State* L;
};

// Message to Lua.

void PushMessage(lua_State* L, const gpb::Message& message, int depth);

// Pushes exactly one Lua value. An item of 0 or more reads that element of a repeated field; -1
// reads the singular field, which gives its default when unset.
void PushElement(lua_State* L, const gpb::Message& message, const gpb::FieldDescriptor* field,
                 int item, int depth) {
  const gpb::Reflection* r = message.GetReflection();
  bool repeated = item >= 0;
  using Cpp = gpb::FieldDescriptor::CppType;
  switch (field->cpp_type()) {
    case Cpp::CPPTYPE_INT32:
      lua_pushinteger(
          L, repeated ? r->GetRepeatedInt32(message, field, item) : r->GetInt32(message, field));
      return;
    case Cpp::CPPTYPE_UINT32:
      lua_pushinteger(
          L, repeated ? r->GetRepeatedUInt32(message, field, item) : r->GetUInt32(message, field));
      return;
    case Cpp::CPPTYPE_INT64:
      lua_pushinteger(
          L, repeated ? r->GetRepeatedInt64(message, field, item) : r->GetInt64(message, field));
      return;
    case Cpp::CPPTYPE_UINT64:
      // The cast keeps the bits, mirroring the encoder: 18446744073709551615 arrives as -1, and
      // encoding -1 gives the same uint64 again.
      lua_pushinteger(L,
                      static_cast<lua_Integer>(repeated ? r->GetRepeatedUInt64(message, field, item)
                                                        : r->GetUInt64(message, field)));
      return;
    case Cpp::CPPTYPE_DOUBLE:
      lua_pushnumber(
          L, repeated ? r->GetRepeatedDouble(message, field, item) : r->GetDouble(message, field));
      return;
    case Cpp::CPPTYPE_FLOAT:
      lua_pushnumber(
          L, repeated ? r->GetRepeatedFloat(message, field, item) : r->GetFloat(message, field));
      return;
    case Cpp::CPPTYPE_BOOL:
      lua_pushboolean(
          L, repeated ? r->GetRepeatedBool(message, field, item) : r->GetBool(message, field));
      return;
    case Cpp::CPPTYPE_ENUM:
      lua_pushinteger(L, repeated ? r->GetRepeatedEnumValue(message, field, item)
                                  : r->GetEnumValue(message, field));
      return;
    case Cpp::CPPTYPE_STRING: {
      // Reflection may return a reference into the message or into scratch, so scratch has to live
      // until Lua has copied the text.
      std::string scratch;
      const std::string& text = repeated
                                    ? r->GetRepeatedStringReference(message, field, item, &scratch)
                                    : r->GetStringReference(message, field, &scratch);
      lua_pushlstring(L, text.data(), text.size());
      return;
    }
    case Cpp::CPPTYPE_MESSAGE:
      PushMessage(
          L, repeated ? r->GetRepeatedMessage(message, field, item) : r->GetMessage(message, field),
          depth + 1);
      return;
  }
}

// Leaves one new table on the stack. It goes through the fields of the descriptor rather than
// those set in the message, which is how unset scalars appear with their defaults.
void PushMessage(lua_State* L, const gpb::Message& message, int depth) {
  if (depth > kMaxDepth) luaL_error(L, "pb.decode: nesting deeper than %d", kMaxDepth);
  // One level needs room for its table, a nested table, a key and a value; deeper levels reserve
  // their own.
  luaL_checkstack(L, 6, "pb.decode");
  const gpb::Descriptor* type = message.GetDescriptor();
  const gpb::Reflection* r = message.GetReflection();
  lua_createtable(L, 0, type->field_count());
  for (int i = 0; i < type->field_count(); ++i) {
    const gpb::FieldDescriptor* field = type->field(i);
    if (field->is_map()) {
      const gpb::FieldDescriptor* keyField = field->message_type()->map_key();
      const gpb::FieldDescriptor* valueField = field->message_type()->map_value();
      // Map entries are read as a repeated field of entry messages, each giving one key and one
      // value for the new table.
      int count = r->FieldSize(message, field);
      lua_createtable(L, 0, count);
      for (int j = 0; j < count; ++j) {
        const gpb::Message& entry = r->GetRepeatedMessage(message, field, j);
        // The extra level for the entry matches the count in Encoder::Map, so both directions
        // reach the limit at the same nesting.
        PushElement(L, entry, keyField, -1, depth + 1);
        PushElement(L, entry, valueField, -1, depth + 1);
        lua_rawset(L, -3);
      }
    } else if (field->is_repeated()) {
      int count = r->FieldSize(message, field);
      lua_createtable(L, count, 0);
      for (int j = 0; j < count; ++j) {
        PushElement(L, message, field, j, depth);
        // Protobuf counts items from 0, Lua lists from 1.
        lua_rawseti(L, -2, j + 1);
      }
    } else if (field->cpp_type() == gpb::FieldDescriptor::CPPTYPE_MESSAGE ||
               field->real_containing_oneof()) {
      // An absent sub-message or oneof member gets no key at all, so scripts can test it against
      // nil. Nothing has been pushed for this field yet, so skipping keeps the stack balanced.
      if (!r->HasField(message, field)) continue;
      PushElement(L, message, field, -1, depth);
    } else {
      PushElement(L, message, field, -1, depth);
    }
    // Relies on every branch above having left exactly one value on top of the table.
    lua_setfield(L, -2, field->name().c_str());
  }
}

// Adds the files of a serialised descriptor set to the pool of this state. Failures return nil and
// a message; files built before the failure stay in the pool.
int Load(lua_State* L) {
  size_t size;
  const char* bytes = luaL_checklstring(L, 1, &size);
  gpb::FileDescriptorSet set;
  if (!set.ParseFromArray(bytes, static_cast<int>(size))) {
    lua_pushnil(L);
    lua_pushstring(L, "pb.load: not a descriptor set");
    return 2;
  }
  PbState& state = StateOf(L);
  // Files may come in any order: build those whose imports are known until no more can be built.
  std::vector<const gpb::FileDescriptorProto*> waiting;
  for (const auto& file : set.file()) {
    // A file whose name the pool already has is skipped, so loading the same set twice changes
    // nothing, and a changed file under an old name does not replace it. The pointers refer into
    // set, which must outlive waiting.
    if (!state.pool.FindFileByName(file.name())) waiting.push_back(&file);
  }
  while (!waiting.empty()) {
    size_t before = waiting.size();
    for (auto it = waiting.begin(); it != waiting.end();) {
      bool ready = true;
      for (const auto& import : (*it)->dependency())
        ready &= state.pool.FindFileByName(import) != nullptr;
      // If the set lists b, which imports a, before a itself, the first pass skips b and builds a,
      // and the second pass builds b.
      if (!ready) {
        ++it;
        continue;
      }
      if (!state.pool.BuildFile(**it)) {
        lua_pushnil(L);
        lua_pushfstring(L, "pb.load: '%s' does not build", (*it)->name().c_str());
        return 2;
      }
      it = waiting.erase(it);
    }
    // A pass that built nothing would repeat forever. This ends the loop for a missing import and
    // also for files that import each other.
    if (waiting.size() == before) {
      lua_pushnil(L);
      lua_pushfstring(L, "pb.load: '%s' imports a file that the set lacks",
                      waiting.front()->name().c_str());
      return 2;
    }
  }
  lua_pushboolean(L, 1);
  return 1;
}

int Encode(lua_State* L) {
  const gpb::Descriptor* type = FindType(L, 1);
  luaL_checktype(L, 2, LUA_TTABLE);
  // The prototype belongs to the factory; New gives a separate message that this function owns and
  // frees.
  std::unique_ptr<gpb::Message> message(StateOf(L).factory->GetPrototype(type)->New());
  Encoder(L).Message(2, *message, 0);
  std::string bytes;
  if (!message->SerializeToString(&bytes)) {
    return luaL_error(L, "pb.encode: %s lacks required fields", type->full_name().c_str());
  }
  lua_pushlstring(L, bytes.data(), bytes.size());
  return 1;
}

int Decode(lua_State* L) {
  const gpb::Descriptor* type = FindType(L, 1);
  size_t size;
  const char* bytes = luaL_checklstring(L, 2, &size);
  std::unique_ptr<gpb::Message> message(StateOf(L).factory->GetPrototype(type)->New());
  // The parser takes the length as an int, so larger inputs are refused before the cast. Partial
  // parsing accepts a message that lacks required fields; those then show up as unset.
  if (size > static_cast<size_t>(std::numeric_limits<int>::max()) ||
      !message->ParsePartialFromArray(bytes, static_cast<int>(size))) {
    lua_pushnil(L);
    lua_pushfstring(L, "pb.decode: the bytes are not a %s", type->full_name().c_str());
    return 2;
  }
  PushMessage(L, *message, 0);
  return 1;
}

int Has(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  if (*name == '.') ++name;
  // Answers false for an unknown name, where FindType would raise.
  lua_pushboolean(L, StateOf(L).pool.FindMessageTypeByName(name) != nullptr);
  return 1;
}

int CollectState(lua_State* L) {
  // Only the destructor runs here, because Lua itself frees the memory of the userdata.
  static_cast<PbState*>(lua_touserdata(L, 1))->~PbState();
  return 0;
}

}  // namespace

int OpenPbModule(lua_State* L) {
  // Opening the module again in the same state keeps the existing pool, and with it the
  // descriptors already loaded.
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kStateKey) == LUA_TNIL) {
    lua_pop(L, 1);
    void* memory = lua_newuserdatauv(L, sizeof(PbState), 0);
    // The object is built before the metatable is attached, so the finaliser cannot run on raw
    // memory.
    new (memory) PbState();
    luaL_newmetatable(L, kStateName);
    lua_pushcfunction(L, CollectState);
    // Lua registers an object for finalisation when its metatable is set, so __gc has to be in the
    // metatable by then.
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    // This registry entry is what keeps the userdata alive, until the state is closed.
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kStateKey);
  } else {
    lua_pop(L, 1);
  }
  const luaL_Reg functions[] = {
      {"load", Load}, {"encode", Encode}, {"decode", Decode}, {"has", Has}, {nullptr, nullptr}};
  luaL_newlib(L, functions);
  return 1;
}

}  // namespace velk
