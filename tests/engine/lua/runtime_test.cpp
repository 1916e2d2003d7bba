/*
 * Exercises `LuaRuntime` from native code: loading modules, running chunks, calling functions,
 * converting values and closing. Most tests first define globals with `Execute` and then reach
 * them through `Call`, `Get` or `Find`, which take dotted paths. Native functions and delegates
 * travel the other way, so errors and callbacks are checked across both boundaries. The runtime is
 * reference counted and its state goes away at a frame-end flush, which is why teardown and the
 * closing test flush the object heap explicitly.
 */
#include "engine/lua/lua_runtime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/lua/lua_delegate.h"

namespace velk {
namespace {

using testing::HasSubstr;

class LuaRuntimeTest : public testing::Test {
 protected:
  // The reference has to go before the flush, because the flush finishes off what has been
  // released. In the other order this test's state would linger into the next one.
  void TearDown() override {
    runtime.Reset();
    ObjectHeap::FlushFrameEnd();
  }

  Ref<LuaRuntime> runtime = LuaRuntime::Create();
};

// Three `require` calls for two modules leave two entries in `asked`. The second spelling differs
// only in case and must hit the cache, so the loader is not asked again and `loads` stays at 1.
// The name "second" shows the order: the first loader records it and declines, then the second one
// answers.
TEST_F(LuaRuntimeTest, RequireAsksTheLoadersInOrderAndCachesTheModule) {
  std::vector<std::string> asked;
  runtime->AddLoader([&](std::string_view name) -> std::optional<std::string> {
    asked.emplace_back(name);
    // The chunk counts its own runs in a global, which reveals a module that is loaded twice.
    if (name == "Framework/Util")
      return "loads = (loads or 0) + 1; return {twice = function(x) return 2 * x end}";
    return std::nullopt;
  });
  runtime->AddLoader([](std::string_view name) -> std::optional<std::string> {
    if (name == "second") return "return 'from the second loader'";
    return std::nullopt;
  });
  auto results = runtime->Execute(
      "local u = require('Framework/Util'); assert(require('framework/UTIL') == u)\n"
      "return u.twice(21), require('second'), loads",
      "main");
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].AsInteger(), 42);
  EXPECT_EQ(results[1].AsString(), "from the second loader");
  EXPECT_EQ(results[2].AsInteger(), 1);
  EXPECT_EQ(asked, (std::vector<std::string>{"Framework/Util", "second"}));

  // An unknown module fails inside the script with the searchers' messages.
  try {
    runtime->Execute("require('missing')", "main");
    FAIL() << "no error";
  } catch (const ScriptError& error) {
    EXPECT_THAT(error.what(), HasSubstr("module 'missing' not found"));
    EXPECT_THAT(error.what(), HasSubstr("no native loader knows 'missing'"));
  }
}

TEST_F(LuaRuntimeTest, ContentReachesOnlyTheSafeLibrariesAndNothingOnDisk) {
  // A module beside the process that only the file system's searchers would find.
  const std::filesystem::path module = std::filesystem::current_path() / "velk_disk_module.lua";
  // The stream is a temporary, so the file is flushed and closed by the end of this statement,
  // before a script looks for it.
  std::ofstream(module) << "return 'from disk'";
  // Gives nine results, indexed 0 to 8 below. The "!" asks for UTC, as time 0 would fall in 1969
  // in zones west of Greenwich. The last result shows that `load` still accepts source text.
  const char* reachable = R"(
    return type(os.time()), type(os.clock()), os.date("!%Y", 0), type(coroutine.wrap),
           type(utf8.char), type(table.concat), type(string.format), type(math.floor),
           load("return 41 + 1")()
  )";
  const LuaValueList found = runtime->Execute(reachable, "main");
  EXPECT_EQ(found[0].AsString(), "number");
  EXPECT_EQ(found[2].AsString(), "1970");
  EXPECT_EQ(found[8].AsInteger(), 42);
  // `Find` gives nil only for a missing last name and throws when a parent table is missing, so
  // the dotted names also require `os` and `package` to exist.
  for (const char* absent : {"io", "debug", "os.execute", "os.getenv", "os.remove", "os.exit",
                             "package.loadlib", "package.searchpath", "dofile", "loadfile"}) {
    EXPECT_TRUE(runtime->Find(absent).IsNil()) << absent;
  }
  // `string.dump` produces a binary chunk. It is tried with the default mode and with 'b', which
  // asks for binary chunks outright.
  const char* refused[] = {
      "return load(string.dump(function() return 1 end))",
      "return load(string.dump(function() return 1 end), 'x', 'b')",
      "return require('velk_disk_module')",
  };
  for (const char* code : refused) {
    // `pcall` turns a raised error into a false first result, so `Execute` itself does not throw
    // and both kinds of refusal can be judged alike.
    const LuaValueList results =
        runtime->Execute("return pcall(function() " + std::string(code) + " end)", "main");
    // Either an error or load's nil with its message: never a chunk that runs.
    const bool ran =
        results[0].AsBool() && results.size() > 1 && results[1].GetKind() != LuaValue::Kind::Nil;
    EXPECT_FALSE(ran) << code;
  }

  // A tool's own state has all of it.
  Ref<LuaRuntime> tool = LuaRuntime::Create(LuaRuntime::Libraries::Tool);
  // Points the search at the current directory, where the module file was written. The same
  // `require` that failed above must now succeed.
  tool->Execute("package.path = './?.lua'", "main");
  EXPECT_EQ(tool->Execute("return require('velk_disk_module')", "main")[0].AsString(), "from disk");
  // The library is handed to native code as a table, while scripts in the same runtime still
  // cannot name it.
  EXPECT_EQ(runtime->OpenToolLibrary("debug").AsTable().Get("traceback").GetKind(),
            LuaValue::Kind::Function);
  EXPECT_TRUE(runtime->Find("debug").IsNil()) << "a tool library is not made a global";
  std::filesystem::remove(module);
}

TEST_F(LuaRuntimeTest, LoadersRefuseBinaryChunksAndReportSyntaxErrorsWithTheName) {
  // These four bytes are the signature that opens every precompiled Lua chunk.
  std::string bytecode = "\x1bLua";
  runtime->AddLoader([&](std::string_view name) -> std::optional<std::string> {
    if (name == "binary") return bytecode;
    if (name == "broken") return "return {";
    return std::nullopt;
  });
  EXPECT_THROW(runtime->Execute("require('binary')", "main"), ScriptError);
  try {
    runtime->Execute("require('broken')", "main");
    FAIL() << "no error";
  } catch (const ScriptError& error) {
    EXPECT_THAT(error.what(), HasSubstr("broken:1:"));
  }
}

TEST_F(LuaRuntimeTest, NativeModulesArePreloaded) {
  auto results = runtime->Execute(
      "local json = require('rapidjson'); local pb = require('pb')\n"
      "return type(json.decode), type(pb.encode), package.loaded.rapidjson == json",
      "main");
  EXPECT_EQ(results[0].AsString(), "function");
  EXPECT_EQ(results[1].AsString(), "function");
  EXPECT_TRUE(results[2].AsBool());
}

// The values are picked to expose lossy paths. `math.maxinteger` would change if it passed through
// a double, the key 2^40 does not fit 32 bits, and the byte vector has zeros at both ends that C
// string handling would lose.
TEST_F(LuaRuntimeTest, CallsGlobalAndDottedFunctionsWithTypedResults) {
  runtime->Execute(
      "function Add(a, b) return a + b end\n"
      "NetSystem = {Inner = {Echo = function(...) return ... end}}\n"
      "function Big() return math.maxinteger end",
      "defs");
  EXPECT_EQ(runtime->Call<int>("Add", 2, 3), 5);
  EXPECT_DOUBLE_EQ(runtime->Call<double>("Add", 0.5, 1), 1.5);
  EXPECT_EQ(runtime->Call<int64_t>("Big"), INT64_MAX);
  EXPECT_EQ(runtime->Call<std::string>("NetSystem.Inner.Echo", std::string("hi")), "hi");
  // Bytes cross as binary-safe strings.
  std::vector<uint8_t> bytes = {0, 1, 255, 0};
  EXPECT_EQ(runtime->Call<std::vector<uint8_t>>("NetSystem.Inner.Echo", bytes), bytes);
  // Lists are 1-based tables, maps come back with their keys.
  EXPECT_EQ(runtime->Call<std::vector<int>>("NetSystem.Inner.Echo", std::vector<int>{7, 8}),
            (std::vector<int>{7, 8}));
  auto map = runtime->Call<std::map<int64_t, int>>("NetSystem.Inner.Echo",
                                                   std::map<int64_t, int>{{1LL << 40, 3}});
  EXPECT_EQ(map.at(1LL << 40), 3);

  // The nil in the middle must keep its place: three values go in and three come out.
  auto results = runtime->CallList("NetSystem.Inner.Echo", LuaValueList{1, nullptr, "x"});
  ASSERT_EQ(results.size(), 3u);
  EXPECT_TRUE(results[1].IsNil());

  // A missing last name is nil, a missing table on the way is an error, and so is calling a value
  // that is a table.
  EXPECT_TRUE(runtime->Find("NetSystem.Missing").IsNil());
  EXPECT_THROW(runtime->Find("Missing.Table.Function"), ScriptError);
  EXPECT_THROW(runtime->Call("NetSystem"), ScriptError);
}

TEST_F(LuaRuntimeTest, GlobalsAndFieldsReadAsTypedValues) {
  runtime->Execute("Config = {speed = 3, ids = {4, 5}, Twice = function(x) return 2 * x end}",
                   "defs");
  EXPECT_EQ(runtime->Get<int>("Config.speed"), 3);
  EXPECT_EQ(runtime->Get<std::vector<int>>("Config.ids"), (std::vector<int>{4, 5}));
  // An optional turns nil into an empty result.
  EXPECT_FALSE(runtime->Get<std::optional<int>>("Config.missing"));
  auto twice = runtime->Get<Delegate<int(int)>>("Config.Twice");
  EXPECT_EQ(twice(21), 42);
  auto config = runtime->Get<LuaTable>("Config");
  EXPECT_EQ(config.GetAs<int>("speed"), 3);
  // The vector counts from 0 and the Lua table below from 1, so index 1 here and index 2 there
  // both mean the value 5.
  EXPECT_EQ(config.GetAs<std::vector<int>>("ids").at(1), 5);
  EXPECT_EQ(runtime->Get<LuaTable>("Config.ids").GetAs<int>(2), 5);
  // Lua itself would coerce 3 to a string, but typed reads refuse to.
  EXPECT_THROW(config.GetAs<std::string>("speed"), ArgumentError);
  EXPECT_THROW(runtime->Get<int>("Missing.speed"), ScriptError);
}

// Each case redefines `Get` to return one value and asks for an `int32_t`. A fraction, a string
// and nil are the wrong kind, while `math.maxinteger` is an integer that is too large. The float
// 3.0 is accepted at the end because its value is whole.
TEST_F(LuaRuntimeTest, TypedResultsConvertStrictly) {
  runtime->Execute("function Get(x) return x end", "defs");
  struct Case {
    const char* script;
    const char* expected;
  };
  // Each result asked for as a 32-bit integer.
  const Case cases[] = {
      {"return 1.5", "integer expected, got the number 1.5"},
      {"return 'text'", "integer expected, got string"},
      {"return nil", "integer expected, got nil"},
      {"return math.maxinteger", "does not fit"},
  };
  for (const Case& c : cases) {
    runtime->Execute(std::string("function Get() ") + c.script + " end", "defs");
    try {
      runtime->Call<int32_t>("Get");
      // `ADD_FAILURE` records the failure and goes on, so the remaining cases still run; `FAIL`
      // would leave the test here.
      ADD_FAILURE() << c.script;
    } catch (const Error& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.expected)) << c.script;
    }
  }
  runtime->Execute("function Get() return 3.0 end", "defs");
  EXPECT_EQ(runtime->Call<int32_t>("Get"), 3);
}

// Lua's `#` is not dependable on a table with a nil inside, so the count travels in the field `n`.
// `Shape` returns `args.n` first, and that is the result converted to `int`. On the way back `n =
// 3` restores the nil at index 1.
TEST_F(LuaRuntimeTest, ArgumentArraysCarryTheirCountAndKeepNils) {
  runtime->Execute("function Shape(args) return args.n, #args, args[3] end", "defs");
  auto function = runtime->FindFunction("Shape");
  EXPECT_EQ(function.Call<int>(LuaValueList{1, nullptr, "c"}), 3);
  runtime->Execute("function Back() return {n = 3, 1, nil, 'c'} end", "defs");
  auto back = runtime->Call<LuaValueList>("Back");
  ASSERT_EQ(back.size(), 3u);
  EXPECT_TRUE(back[1].IsNil());
  EXPECT_EQ(back[2].AsString(), "c");
}

TEST_F(LuaRuntimeTest, ErrorsCrossBothWaysWithTheirTraceback) {
  runtime->SetGlobal("Fail",
                     LuaValue(LuaNativeFunction([](std::span<const LuaValue> args) -> LuaValueList {
                       throw IndexError("index 9 is outside 0..2");
                     })));
  // `Inner` calls `Fail()` without `return`, so it is no tail call and its frame stays in the
  // traceback checked below.
  runtime->Execute(
      "function Inner() Fail() end\n"
      "function Outer() Inner() end\n"
      "function Caught() local ok, message = pcall(Fail); return ok, message end",
      "chunk");
  try {
    runtime->Call("Outer");
    FAIL() << "no error";
  } catch (const ScriptError& error) {
    EXPECT_THAT(error.what(), HasSubstr("index 9 is outside 0..2"));
    EXPECT_THAT(error.what(), HasSubstr("stack traceback"));
    EXPECT_THAT(error.what(), HasSubstr("in function 'Inner'"));
  }
  // A native failure is an ordinary script error that the script can catch; the state goes on.
  auto results = runtime->CallList("Caught", {});
  EXPECT_FALSE(results[0].AsBool());
  EXPECT_THAT(results[1].AsString(), HasSubstr("index 9"));
  EXPECT_EQ(runtime->Execute("return 1 + 1", "chunk")[0].AsInteger(), 2);
}

TEST_F(LuaRuntimeTest, ErrorsInsideNativeCallbacksUnwindNativeFrames) {
  // Its destructor is the probe: an error that jumped over the native frame without unwinding it
  // would leave the count at 0.
  struct Guard {
    int* count;
    ~Guard() { ++*count; }
  };
  int unwound = 0;
  runtime->SetGlobal(
      "Nested", LuaValue(LuaNativeFunction([&](std::span<const LuaValue> args) -> LuaValueList {
        Guard guard{&unwound};
        args[0].AsFunction().Call();  // raises inside the script
        return {};
      })));
  EXPECT_THROW(runtime->Execute("Nested(function() error('deep') end)", "chunk"), ScriptError);
  EXPECT_EQ(unwound, 1);
}

// `OnHit` and `Alias` name one function with one counter, so 2 and then 3 add up to 5. Delegates
// compare by the script function behind them, which lets a listener be removed with a delegate
// made separately from the one added.
TEST_F(LuaRuntimeTest, ScriptFunctionsAsDelegates) {
  runtime->Execute(
      "calls = 0\n"
      "function OnHit(amount) calls = calls + amount; return calls end\n"
      "Alias = OnHit",
      "defs");
  auto hit = MakeLuaDelegate<int(int)>(runtime->FindFunction("OnHit"));
  auto alias = MakeLuaDelegate<int(int)>(runtime->FindFunction("Alias"));
  EXPECT_EQ(hit(2), 2);
  EXPECT_EQ(alias(3), 5);
  EXPECT_TRUE(hit == alias);  // the same script function
  MulticastDelegate<void(int)> list;
  list += MakeLuaDelegate<void(int)>(runtime->FindFunction("OnHit"));
  EXPECT_TRUE(list.Remove(MakeLuaDelegate<void(int)>(runtime->FindFunction("Alias"))));

  // A delegate handed to a script comes back as the same script function.
  runtime->Execute("function Same(f) return f == OnHit end", "defs");
  EXPECT_TRUE(runtime->Call<bool>("Same", hit));

  // Native delegates become script functions.
  Delegate<int(int, int)> multiply = +[](int a, int b) { return a * b; };
  runtime->Execute("function Apply(f) return f(6, 7) end", "defs");
  EXPECT_EQ(runtime->Call<int>("Apply", multiply), 42);
  runtime->Execute("function ApplyBad(f) return f(6, 'x') end", "defs");
  // The script passes 'x' as the second argument, and the message must name that position as
  // scripts count it, from 1.
  try {
    runtime->Call<int>("ApplyBad", multiply);
    FAIL() << "no error";
  } catch (const ScriptError& error) {
    EXPECT_THAT(error.what(), HasSubstr("argument 2: integer expected, got string"));
  }

  // Closing unbinds the delegates made from script functions. Calling one then gives the default
  // value of its result type, 0 for `int`.
  runtime->Close();
  EXPECT_FALSE(hit.IsBound());
  EXPECT_EQ(hit(1), 0);  // inert
}

TEST_F(LuaRuntimeTest, ClosingInsideAScriptCallIsSafeAndReferencesTurnInert) {
  // Declared outside the native function so that it outlives the state and can be checked after
  // the runtime is released.
  LuaTable kept;
  runtime->SetGlobal("CloseNow",
                     LuaValue(LuaNativeFunction([&](std::span<const LuaValue>) -> LuaValueList {
                       runtime->Close();
                       // The frame's end may come early; the state must stay whole while the call
                       // runs.
                       ObjectHeap::FlushFrameEnd();
                       return {};
                     })));
  runtime->Execute("Config = {speed = 3}", "defs");
  kept = runtime->Find("Config").AsTable();
  auto function = runtime->FindFunction("CloseNow");
  // The reference tests as null once the runtime is closed, so the later checks go through this
  // raw pointer. It is used only up to the `Reset` below.
  LuaRuntime* raw = runtime.Get();
  // The loop allocates 100 tables after `CloseNow`, so the state must still work although the
  // runtime already counts as closed. `before` is 3 and the length is 100, which shows that the
  // running chunk finishes normally.
  auto results = runtime->Execute(
      "local before = Config.speed; CloseNow(); local t = {}; for i = 1, 100 do t[i] = {i} end\n"
      "return before, #t",
      "chunk");
  EXPECT_EQ(results[0].AsInteger(), 3);
  EXPECT_EQ(results[1].AsInteger(), 100);
  // Owners see a closed runtime as a null reference.
  EXPECT_FALSE(runtime);
  EXPECT_FALSE(raw->IsOpen());
  EXPECT_EQ(raw->State(), nullptr);

  // After closing, reads fall back to nil or a length of 0, whereas writes, calls and new chunks
  // throw `StateError`. `NewTable` does not throw but gives an invalid table.
  EXPECT_FALSE(kept.IsValid());
  EXPECT_TRUE(kept.Get("speed").IsNil());
  EXPECT_EQ(kept.Length(), 0);
  EXPECT_THROW(kept.Set("speed", 1), StateError);
  EXPECT_THROW(function.Call(), StateError);
  EXPECT_THROW(raw->Execute("return 1", "chunk"), StateError);
  EXPECT_THROW(raw->Find("Config"), StateError);
  EXPECT_FALSE(raw->NewTable().IsValid());
  runtime.Reset();
  ObjectHeap::FlushFrameEnd();  // the state closes here
  // References outlive the state without touching it.
  LuaTable copy = kept;
  EXPECT_FALSE(copy.IsValid());
}

// The bounds are loose because exact sizes depend on the allocator. 20000 small tables must add
// more than 16 bytes each, 320000 in all, and collecting them must at least halve the figure.
TEST_F(LuaRuntimeTest, MemoryFigureAndCollection) {
  int64_t before = runtime->MemoryBytes();
  EXPECT_GT(before, 0);
  runtime->Execute("garbage = {} for i = 1, 20000 do garbage[i] = {i} end", "chunk");
  int64_t full = runtime->MemoryBytes();
  EXPECT_GT(full, before + 20000 * 16);
  EXPECT_EQ(runtime->MemoryKilobytes(), full / 1024);
  // The tables are reachable through this global, so a collection could free none of them while it
  // is set.
  runtime->Execute("garbage = nil", "chunk");
  runtime->Collect();
  EXPECT_LT(runtime->MemoryBytes(), full / 2);
  runtime->Tick();
}

}  // namespace
}  // namespace velk
