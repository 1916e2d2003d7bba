/*
 * Drives the `pb` and `rapidjson` Lua modules from small scripts in a fresh Lua state per test.
 * Native code builds protobuf descriptors with the protobuf library, hands them to the script as a
 * global byte string, and the script loads them before it encodes or decodes. Checks inside a
 * chunk use Lua's `assert`, so a failed one surfaces as the text that `Run` returns, and an empty
 * string means the whole chunk passed. Round trips are tested apart from bad input, where encoding
 * raises an error while loading and decoding return nil and a message.
 */
#include "engine/lua/modules/modules.h"

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <string>

namespace velk {
namespace {

// A bare script state with both modules preloaded. Chunks report failures through `error`.
class ScriptState : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture for each test, so globals and loaded descriptors never leak
  // from one test to the next.
  void SetUp() override {
    L = luaL_newstate();
    luaL_openlibs(L);
    // Entries in the preload table are openers, not modules: each runs at the first `require` of
    // its name. `lua_setfield` pops the function it stores, so only the table itself is left to
    // pop at the end.
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
    lua_pushcfunction(L, OpenPbModule);
    lua_setfield(L, -2, "pb");
    lua_pushcfunction(L, OpenJsonModule);
    lua_setfield(L, -2, "rapidjson");
    lua_pop(L, 1);
  }
  void TearDown() override { lua_close(L); }

  // Runs a chunk; returns "" or the error text.
  std::string Run(const std::string& code) {
    if (luaL_dostring(L, code.c_str()) == LUA_OK) return "";
    // The text has to be copied before the pop, because the pointer belongs to a Lua string that
    // may be collected once it leaves the stack.
    std::string message = lua_tostring(L, -1);
    lua_pop(L, 1);
    return message;
  }

  // Passes the length explicitly, since serialized descriptors may hold zero bytes that would cut
  // a C string short.
  void SetGlobalBytes(const char* name, const std::string& bytes) {
    lua_pushlstring(L, bytes.data(), bytes.size());
    lua_setglobal(L, name);
  }

  lua_State* L = nullptr;
};

// Two files, given out of order, the second importing the first.
constexpr char kDescriptors[] = R"pb(
  file {
    name: "world.proto"
    package: "demo"
    dependency: "common.proto"
    syntax: "proto3"
    message_type {
      name: "Castle"
      field { name: "id" number: 1 label: LABEL_OPTIONAL type: TYPE_INT64 }
      field { name: "name" number: 2 label: LABEL_OPTIONAL type: TYPE_STRING }
      field {
        name: "pos"
        number: 3
        label: LABEL_OPTIONAL
        type: TYPE_MESSAGE
        type_name: ".demo.Point"
      }
      field { name: "troops" number: 4 label: LABEL_REPEATED type: TYPE_INT32 }
      field { name: "kind" number: 5 label: LABEL_OPTIONAL type: TYPE_ENUM type_name: ".demo.Kind" }
      field { name: "blob" number: 6 label: LABEL_OPTIONAL type: TYPE_BYTES }
      field {
        name: "tags"
        number: 7
        label: LABEL_REPEATED
        type: TYPE_MESSAGE
        type_name: ".demo.Castle.TagsEntry"
      }
      field { name: "ready" number: 8 label: LABEL_OPTIONAL type: TYPE_BOOL }
      nested_type {
        name: "TagsEntry"
        field { name: "key" number: 1 label: LABEL_OPTIONAL type: TYPE_STRING }
        field { name: "value" number: 2 label: LABEL_OPTIONAL type: TYPE_UINT32 }
        options { map_entry: true }
      }
    }
  }
  file {
    name: "common.proto"
    package: "demo"
    syntax: "proto3"
    message_type {
      name: "Point"
      field { name: "x" number: 1 label: LABEL_OPTIONAL type: TYPE_FLOAT }
      field { name: "y" number: 2 label: LABEL_OPTIONAL type: TYPE_FLOAT }
    }
    enum_type {
      name: "Kind"
      value { name: "NONE" number: 0 }
      value { name: "CITY" number: 3 }
    }
  }
)pb";

// Turns the readable text form into the binary `FileDescriptorSet` that `pb.load` takes.
// `world.proto` stays ahead of the file it imports, so loading has to resolve the dependency
// whatever the order.
std::string DescriptorBytes() {
  google::protobuf::FileDescriptorSet set;
  EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(kDescriptors, &set));
  return set.SerializeAsString();
}

// The values sit at the edges of their types. The id 9007199254740993 is 2^53 + 1, which a double
// would round to ...992, and 4000000000 fits `uint32` but not `int32`. An enum goes in by name and
// comes back as its number, so "CITY" reads as 3. Decoding empty bytes fills scalars and lists
// with defaults but leaves the absent message field nil.
TEST_F(ScriptState, PbRoundTripsEveryFieldShape) {
  SetGlobalBytes("descriptors", DescriptorBytes());
  EXPECT_EQ(Run(R"lua(
    local pb = require("pb")
    assert(pb.load(descriptors))
    assert(pb.has("demo.Castle") and not pb.has("demo.Missing"))
    local bytes = pb.encode("demo.Castle", {
      id = 9007199254740993, name = "Keep", pos = {x = 1.5, y = -2},
      troops = {3, 1, 2}, kind = "CITY", blob = "\0\1\2", tags = {a = 1, b = 4000000000}, ready = true})
    local c = assert(pb.decode("demo.Castle", bytes))
    assert(c.id == 9007199254740993 and math.type(c.id) == "integer", "64-bit ids stay exact")
    assert(c.name == "Keep" and c.pos.x == 1.5 and c.pos.y == -2)
    assert(#c.troops == 3 and c.troops[1] == 3 and c.troops[3] == 2)
    assert(c.kind == 3 and c.blob == "\0\1\2" and c.ready == true)
    assert(c.tags.a == 1 and c.tags.b == 4000000000)
    local empty = pb.decode("demo.Castle", "")
    assert(empty.id == 0 and empty.name == "" and #empty.troops == 0 and empty.pos == nil)
  )lua"),
            "");
}

TEST_F(ScriptState, PbReportsBadInputClearly) {
  SetGlobalBytes("descriptors", DescriptorBytes());
  // `pb` is a global here because every case below runs as a chunk of its own, where a local would
  // be gone.
  ASSERT_EQ(Run("pb = require('pb'); assert(pb.load(descriptors))"), "");
  struct Case {
    const char* code;
    const char* error;
  };
  // 1.5 fails for its fraction, whereas 2^40 is a whole number and gets as far as the range check.
  // In the last case the cyclic table meets a float field, so it is refused by type before the
  // cycle matters.
  const Case cases[] = {
      {"pb.encode('demo.Castle', {nope = 1})", "has no field 'nope'"},
      {"pb.encode('demo.Castle', {troops = 5})", "wants a list"},
      {"pb.encode('demo.Castle', {troops = {1.5}})", "wants an integer"},
      {"pb.encode('demo.Castle', {troops = {2^40}})", "out of range"},
      {"pb.encode('demo.Castle', {kind = 'TOWN'})", "has no value 'TOWN'"},
      {"pb.encode('demo.Nope', {})", "unknown message type"},
      {"local t = {}; t.pos = t; pb.encode('demo.Point', {x = t})", "wants a number"},
  };
  for (const Case& c : cases) {
    std::string error = Run(c.code);
    // A case that raises nothing gives an empty string, which does not contain the expected text
    // either, so it fails too.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.code << " gave: " << error;
  }
  // These two calls return nil and a message instead of raising. Each of the three bytes has its
  // continuation bit set, so the first field tag never ends.
  EXPECT_EQ(Run(R"lua(
    local ok, err = pb.decode('demo.Castle', '\255\255\255')
    assert(ok == nil and err:find('not a demo.Castle'))
    local ok2, err2 = pb.load('garbage')
    assert(ok2 == nil and err2:find('not a descriptor set'))
  )lua"),
            "");
}

TEST_F(ScriptState, PbRefusesCyclicTables) {
  SetGlobalBytes("descriptors", DescriptorBytes());
  // A message type that contains itself lets a cyclic table recurse until the depth limit.
  google::protobuf::FileDescriptorSet set;
  // The file has no package, so the full type name is just `.Node`.
  ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(R"pb(
                                                              file {
                                                                name: "tree.proto"
                                                                syntax: "proto3"
                                                                message_type {
                                                                  name: "Node"
                                                                  field {
                                                                    name: "child"
                                                                    number: 1
                                                                    label: LABEL_OPTIONAL
                                                                    type: TYPE_MESSAGE
                                                                    type_name: ".Node"
                                                                  }
                                                                }
                                                              })pb",
                                                            &set));
  SetGlobalBytes("tree", set.SerializeAsString());
  // The table is its own child, so every level has the right type and only the nesting limit can
  // end the encoding.
  std::string error = Run(R"lua(
    local pb = require('pb'); assert(pb.load(tree))
    local t = {}; t.child = t
    pb.encode('Node', t)
  )lua");
  EXPECT_NE(error.find("nesting deeper"), std::string::npos) << error;
}

// Lua tables cannot store nil, so a JSON null must come back as `json.null` to keep its place in
// the array. Empty objects and empty arrays must also stay distinct after decoding. `sort_keys`
// makes the text comparable, as Lua promises no table order: "big" sorts between "b" and "c". A
// table with keys 1 and 3 must not become `[1,3]`, which would move the second value.
TEST_F(ScriptState, JsonRoundTripsAndKeepsKinds) {
  EXPECT_EQ(Run(R"lua(
    local json = require("rapidjson")
    local v = assert(json.decode('{"a":[1,2.5,"x",null,true],"b":{},"c":[],"big":9007199254740993}'))
    assert(v.a[1] == 1 and math.type(v.a[1]) == "integer" and v.a[2] == 2.5)
    assert(v.a[4] == json.null and v.a[5] == true)
    assert(v.big == 9007199254740993)
    local text = json.encode(v, {sort_keys = true})
    assert(text == '{"a":[1,2.5,"x",null,true],"b":{},"big":9007199254740993,"c":[]}', text)
    assert(json.encode({}) == '{}' and json.encode(json.array()) == '[]')
    assert(json.encode({3, 4}) == '[3,4]' and json.encode({[1] = 1, [3] = 3}) ~= '[1,3]')
    assert(json.encode("a\"b\n") == '"a\\"b\\n"')
    assert(json.encode({x = 1}, {pretty = true}):find('\n'))
  )lua"),
            "");
}

// Decoding returns nil and a message, so the first loop checks results, while encoding raises and
// needs `pcall`. The bad values are NaN, infinity, a function and a table used as a key. The 1000
// open brackets and the table that holds itself probe deep nesting in both directions.
TEST_F(ScriptState, JsonReportsBadInputClearly) {
  EXPECT_EQ(Run(R"lua(
    local json = require("rapidjson")
    for _, text in ipairs({'{"a":', '[1,]', '{"a" 1}', 'nul', '[1] [2]', '', string.rep('[', 1000)}) do
      local v, err = json.decode(text)
      assert(v == nil and type(err) == "string" and err:find("rapidjson.decode"), text)
    end
    for _, bad in ipairs({0/0, 1/0, print, {[{}] = 1}}) do
      assert(not pcall(json.encode, bad))
    end
    local t = {}; t[1] = t
    local ok, err = pcall(json.encode, t)
    assert(not ok and err:find("nesting deeper"))
  )lua"),
            "");
}

}  // namespace
}  // namespace velk
