// The "rapidjson" script module: JSON text to Lua values and back.
#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/lua/modules/modules.h"

namespace velk {
namespace {

// Deeper nesting than this is refused: it guards the C stack against cyclic or hostile input.
constexpr int kMaxDepth = 200;

// Registry keys: their addresses are unique.
char kArrayMark;
char kObjectMark;
// Unlike the two marks, this is no registry key: its address itself, pushed as a light userdata,
// is the value that stands for JSON null.
char kNullValue;

void PushMark(lua_State* L, char* mark) { lua_rawgetp(L, LUA_REGISTRYINDEX, mark); }

bool IsNull(lua_State* L, int index) {
  return lua_islightuserdata(L, index) && lua_touserdata(L, index) == &kNullValue;
}

enum class TableKind { Array, Object };

// A table is an array when marked so, or when unmarked and its keys are exactly 1..n with n > 0.
TableKind KindOf(lua_State* L, int index) {
  // A mark is recognised by the identity of the metatable, not by its fields, so a table with some
  // other metatable falls through to the key check below.
  if (lua_getmetatable(L, index)) {
    PushMark(L, &kArrayMark);
    bool array = lua_rawequal(L, -1, -2);
    PushMark(L, &kObjectMark);
    bool object = lua_rawequal(L, -1, -3);
    lua_pop(L, 3);
    if (array) return TableKind::Array;
    if (object) return TableKind::Object;
  }
  // For {10, 20, 30} length and count are both 3, so it is an array. {10, 20, [7] = 1} has three
  // keys while its length is 2 or 7, so it is an object.
  lua_Integer length = static_cast<lua_Integer>(lua_rawlen(L, index));
  if (length == 0) return TableKind::Object;
  lua_Integer count = 0;
  lua_pushnil(L);
  while (lua_next(L, index)) {
    lua_pop(L, 1);
    ++count;
    if (!lua_isinteger(L, -1)) {
      // Leaving the loop early must drop the key that the next lua_next call would have consumed.
      lua_pop(L, 1);
      return TableKind::Object;
    }
  }
  return count == length ? TableKind::Array : TableKind::Object;
}

// Walks a Lua value recursively and sends the matching events to the writer. Value picks the case
// by type, and Table calls Value again for its contents with a depth one higher. What cannot be
// encoded raises a Lua error.
template <class Writer>
class Encoder {
 public:
  Encoder(lua_State* L, Writer& writer, bool sortKeys)
      : L(L), _writer(writer), _sortKeys(sortKeys) {}

  void Value(int index, int depth) {
    // Table pushes keys and values while it works, so a relative index such as -1 would soon point
    // at something else.
    index = lua_absindex(L, index);
    // The root has depth 0 and 200 still passes: a number inside 200 nested arrays encodes, one
    // inside 201 raises.
    if (depth > kMaxDepth) luaL_error(L, "rapidjson.encode: nesting deeper than %d", kMaxDepth);
    switch (lua_type(L, index)) {
      case LUA_TNIL:
        _writer.Null();
        return;
      case LUA_TBOOLEAN:
        _writer.Bool(lua_toboolean(L, index));
        return;
      case LUA_TNUMBER:
        Number(index);
        return;
      case LUA_TSTRING: {
        size_t size;
        const char* text = lua_tolstring(L, index, &size);
        _writer.String(text, static_cast<rapidjson::SizeType>(size));
        return;
      }
      case LUA_TLIGHTUSERDATA:
        if (IsNull(L, index)) {
          _writer.Null();
          return;
        }
        break;
      case LUA_TTABLE:
        Table(index, depth);
        return;
      default:
        break;
    }
    luaL_error(L, "rapidjson.encode: cannot encode a %s", luaL_typename(L, index));
  }

 private:
  void Number(int index) {
    // The integer subtype is tested first so that 64-bit integers stay exact instead of passing
    // through a double.
    if (lua_isinteger(L, index)) {
      _writer.Int64(lua_tointeger(L, index));
      return;
    }
    double value = lua_tonumber(L, index);
    if (!std::isfinite(value)) luaL_error(L, "rapidjson.encode: %f has no JSON form", value);
    _writer.Double(value);
  }

  void Table(int index, int depth) {
    luaL_checkstack(L, 8, "rapidjson.encode");
    if (KindOf(L, index) == TableKind::Array) {
      _writer.StartArray();
      // For a marked array the raw length alone decides what is written: a hole inside it becomes
      // null, and keys outside 1..length are left out.
      lua_Integer length = static_cast<lua_Integer>(lua_rawlen(L, index));
      for (lua_Integer i = 1; i <= length; ++i) {
        lua_rawgeti(L, index, i);
        Value(-1, depth + 1);
        lua_pop(L, 1);
      }
      _writer.EndArray();
      return;
    }
    // The keys are copied as text before anything is written, which lets them be sorted and keeps
    // them valid once popped. Sorting compares bytes, so "10" comes before "2".
    std::vector<std::string> keys;
    lua_pushnil(L);
    while (lua_next(L, index)) {
      lua_pop(L, 1);
      keys.push_back(KeyText(-1));
    }
    if (_sortKeys) std::sort(keys.begin(), keys.end());
    _writer.StartObject();
    for (const std::string& key : keys) {
      _writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
      lua_pushlstring(L, key.data(), key.size());
      if (lua_rawget(L, index) == LUA_TNIL) {
        // The key was a number: look it up as one.
        lua_pop(L, 1);
        // With {[5] = "a"} the lookup of "5" as a string gives nil, so the text is turned back
        // into the integer 5 and looked up again. KeyText lets only integers through besides
        // strings, so the conversion gives back the same key.
        lua_stringtonumber(L, key.c_str());
        lua_rawget(L, index);
      }
      Value(-1, depth + 1);
      lua_pop(L, 1);
    }
    _writer.EndObject();
  }

  std::string KeyText(int index) {
    // The type is tested before lua_tolstring because that call turns a number into a string in
    // place, which would confuse the lua_next loop in Table.
    if (lua_type(L, index) == LUA_TSTRING) {
      size_t size;
      const char* text = lua_tolstring(L, index, &size);
      return std::string(text, size);
    }
    if (lua_isinteger(L, index)) return std::to_string(lua_tointeger(L, index));
    luaL_error(L, "rapidjson.encode: a %s cannot be an object key", luaL_typename(L, index));
    return {};
  }

  lua_State* L;
  Writer& _writer;
  bool _sortKeys;
};

// Builds Lua values from reader events on the Lua stack.
class Decoder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Decoder> {
 public:
  explicit Decoder(lua_State* L) : L(L) {}

  bool Null() {
    // A Lua nil cannot be stored in a table, so null is kept as a distinct value that IsNull
    // recognises when encoding.
    lua_pushlightuserdata(L, &kNullValue);
    return Added();
  }
  bool Bool(bool value) {
    lua_pushboolean(L, value);
    return Added();
  }
  bool Int(int value) { return Integer(value); }
  bool Uint(unsigned value) { return Integer(value); }
  bool Int64(int64_t value) { return Integer(value); }
  bool Uint64(uint64_t value) {
    // Lua integers end at 9223372036854775807; 9223372036854775808 and above become floats and may
    // lose their low digits.
    if (value > static_cast<uint64_t>(INT64_MAX)) {
      lua_pushnumber(L, static_cast<lua_Number>(value));
      return Added();
    }
    return Integer(static_cast<int64_t>(value));
  }
  bool Double(double value) {
    lua_pushnumber(L, value);
    return Added();
  }
  bool String(const char* text, rapidjson::SizeType size, bool) {
    lua_pushlstring(L, text, size);
    return Added();
  }
  bool StartObject() { return Open(&kObjectMark); }
  // The key stays on the stack, directly above its table, until Added stores the value that
  // follows it.
  bool Key(const char* text, rapidjson::SizeType size, bool) {
    lua_pushlstring(L, text, size);
    return true;
  }
  bool EndObject(rapidjson::SizeType) { return Close(); }
  bool StartArray() { return Open(&kArrayMark); }
  bool EndArray(rapidjson::SizeType) { return Close(); }

 private:
  struct Frame {
    bool array;
    // The next index to fill, starting at 1; objects do not use it.
    lua_Integer next;
  };

  bool Integer(int64_t value) {
    lua_pushinteger(L, value);
    return Added();
  }

  bool Open(char* mark) {
    // Returning false makes the reader stop with an error, which Decode reports. At most 200
    // containers can be open, so the deepest value sits at depth 200, which the encoder still
    // accepts.
    if (_frames.size() >= kMaxDepth) return false;
    // Each open container keeps its table, and in an object also a pending key, on the stack, so
    // room is reserved level by level.
    if (!lua_checkstack(L, 4)) return false;
    lua_newtable(L);
    PushMark(L, mark);
    lua_setmetatable(L, -2);
    _frames.push_back({mark == &kArrayMark, 1});
    return true;
  }

  bool Close() {
    // The frame goes first, so that Added stores the finished table into its parent and not into
    // itself.
    _frames.pop_back();
    return Added();
  }

  // Stores the value on top of the stack into the enclosing container, if there is one.
  bool Added() {
    // With no container open, the value is the root and stays on the stack as the result of
    // Decode.
    if (_frames.empty()) return true;
    Frame& frame = _frames.back();
    if (frame.array) {
      lua_rawseti(L, -2, frame.next++);
    } else {
      // The stack holds table, key, value here. When a key repeats, the later value replaces the
      // earlier one.
      lua_rawset(L, -3);
    }
    return true;
  }

  lua_State* L;
  std::vector<Frame> _frames;
};

int Encode(lua_State* L) {
  luaL_checkany(L, 1);
  bool pretty = false;
  bool sortKeys = false;
  if (lua_istable(L, 2)) {
    pretty = lua_getfield(L, 2, "pretty") != LUA_TNIL && lua_toboolean(L, -1);
    sortKeys = lua_getfield(L, 2, "sort_keys") != LUA_TNIL && lua_toboolean(L, -1);
    lua_pop(L, 2);
  }
  // Drops the options, so that the value to encode is alone at index 1.
  lua_settop(L, 1);
  rapidjson::StringBuffer buffer;
  if (pretty) {
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 2);
    Encoder(L, writer, sortKeys).Value(1, 0);
  } else {
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    Encoder(L, writer, sortKeys).Value(1, 0);
  }
  lua_pushlstring(L, buffer.GetString(), buffer.GetSize());
  return 1;
}

int Decode(lua_State* L) {
  size_t size;
  const char* text = luaL_checklstring(L, 1, &size);
  // Remembered so that a failed parse can drop the half-built containers it left on the stack.
  int top = lua_gettop(L);
  Decoder decoder(L);
  rapidjson::MemoryStream stream(text, size);
  rapidjson::Reader reader;
  rapidjson::ParseResult result =
      reader.Parse<rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseFullPrecisionFlag>(stream,
                                                                                           decoder);
  if (result && stream.Tell() < size) {
    // Only whitespace may follow the value.
    for (size_t i = stream.Tell(); i < size; ++i) {
      // The reader stops right after the root value, so the rest is checked by hand: "1 x" parses
      // 1, skips the space and fails at offset 2.
      if (!std::isspace(static_cast<unsigned char>(text[i]))) {
        result = rapidjson::ParseResult(rapidjson::kParseErrorDocumentRootNotSingular, i);
        break;
      }
    }
  }
  if (!result) {
    lua_settop(L, top);
    lua_pushnil(L);
    lua_pushfstring(L, "rapidjson.decode: %s at offset %d",
                    rapidjson::GetParseError_En(result.Code()), static_cast<int>(result.Offset()));
    return 2;
  }
  return 1;
}

int Mark(lua_State* L, char* mark) {
  if (lua_isnoneornil(L, 1)) {
    // Clears an explicit nil, so that the new table lands at index 1 like a table passed in.
    lua_settop(L, 0);
    lua_newtable(L);
  }
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  PushMark(L, mark);
  // The table passed in is marked and returned itself, not copied; a metatable it had before is
  // replaced.
  lua_setmetatable(L, 1);
  return 1;
}

int MarkArray(lua_State* L) { return Mark(L, &kArrayMark); }
int MarkObject(lua_State* L) { return Mark(L, &kObjectMark); }

void EnsureMark(lua_State* L, char* mark, const char* name) {
  // An existing mark is kept when the module is opened again: tables already marked hold that very
  // metatable, and KindOf would not recognise them by a new one.
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, mark) == LUA_TTABLE) {
    lua_pop(L, 1);
    return;
  }
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushstring(L, name);
  lua_setfield(L, -2, "__jsontype");
  lua_rawsetp(L, LUA_REGISTRYINDEX, mark);
}

}  // namespace

int OpenJsonModule(lua_State* L) {
  // Both marks must be in the registry before a script can call the functions, since PushMark only
  // reads them.
  EnsureMark(L, &kArrayMark, "array");
  EnsureMark(L, &kObjectMark, "object");
  const luaL_Reg functions[] = {{"encode", Encode},
                                {"decode", Decode},
                                {"array", MarkArray},
                                {"object", MarkObject},
                                {nullptr, nullptr}};
  luaL_newlib(L, functions);
  lua_pushlightuserdata(L, &kNullValue);
  lua_setfield(L, -2, "null");
  return 1;
}

}  // namespace velk
