/*
 * Drives LuaManager and LuaEventManager through a full script life: start, calls in both
 * directions, restart, shutdown, and the loader in resource and bundle mode. Most tests use an
 * entry chunk that writes a line into the global list `calls` for the entry calls it receives, and
 * then compare that list with what C++ sent. The managers are process-wide singletons, so a test
 * that uses the event manager, the action sequences, the clock or the debug overlay has to put it
 * back itself; the script fixture ends the LuaManager.
 */
#include "script/lua_manager.h"

#include <gtest/gtest.h>

#include "core/build_settings.h"
#include "core/crypto/crypt.h"
#include "core/sequence/action_sequence_manager.h"
#include "core/text/u_string.h"
#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dev_overlay.h"
#include "engine/ui/text_label.h"
#include "net/net_package.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "script_fixture.h"

namespace {

// Records every entry call in `calls`, one line each, with the argument kinds.
constexpr const char* kMain = R"(
calls = {}
local function note(text) calls[#calls + 1] = text end
local function kinds(...)
  local out = {}
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    out[#out + 1] = math.type(v) or type(v)
  end
  return table.concat(out, ",")
end
local M = {}
function M.Start() note("start") end
function M.End(hot) note("end " .. tostring(hot)) end
function M.Update(dt) note("update " .. dt) end
function M.GetLanguage(key) return "text of " .. key end
function M.GetGameLanguage() return "th" end
function M.HandleMsg(num, body) note("msg " .. num .. " " .. #body) end
function M.HandleEvent(id, ...)
  if id == 1 then error("refused by the script") end
  note(id .. " " .. kinds(...))
end
function M.GetLuaValue(name, args)
  if name == "count" then return 5 + args.n end
  if name == "size" then return {x = 3, y = 4} end
end
return M
)";

// Prepares the chunks but does not start the state, because several tests check behaviour before
// the start or swap main.lua first.
class LuaManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scripts.Add("main.lua", kMain);
    scripts.Add("framework/Release.lua", "released = true");
  }

  // Start runs the chunks as they stand at that moment, so changes to `scripts` must come before
  // this call. After DestoryLua the manager is no longer the current instance, and a test that
  // goes on with scripts has to call this again.
  LuaManager& Started() {
    LuaManager* lua = LuaManager::Instance();
    lua->Start();
    return *lua;
  }

  // Copies the list out of the running state, so it needs a live state whose entry chunk defines
  // `calls`. The list grows through a test, which is why expectations begin with "start".
  std::vector<std::string> Calls(LuaManager& lua) {
    return lua.GetLuaGlobalTable<std::vector<std::string>>("calls");
  }

  ScriptsInMemory scripts;
};

TEST_F(LuaManagerTest, StartsTheEntryAndRunsTheReleaseChunk) {
  LuaManager& lua = Started();
  EXPECT_TRUE(lua.LuaEnvExist());
  EXPECT_EQ(Calls(lua), std::vector<std::string>{"start"});
  EXPECT_TRUE(lua.GetLuaGlobalTable<bool>("released"));
  EXPECT_TRUE(lua.GetLuaGlobalTable<bool>("HotFixEnable"));
  // The expression yields a function that reads the constant inside Lua, so the number scripts see
  // is compared with the C++ one.
  EXPECT_EQ(lua.CallLuaFunc<int32_t>("function() return Native.LuaEventKey.OnZEBPushMsg end", {}),
            LuaEventKey::OnZEBPushMsg);
  EXPECT_EQ(lua.GetLuaLanguage("k"), "text of k");
  EXPECT_EQ(lua.GetGameLanguage(), "th");
}

TEST_F(LuaManagerTest, EveryEventShapeReachesTheOneScriptFunction) {
  LuaManager& lua = Started();
  LuaEventManager& events = *LuaEventManager::Instance();
  // The recorded line is the event id followed by the kinds of its arguments. Integers and floats
  // arrive as separate arguments of their own kind, a string vector or a value list arrives as one
  // table, and a byte vector arrives as one Lua string. An event without arguments leaves the
  // kinds empty, hence the trailing space in "9150 ".
  events.SendEventToLua(LuaEventKey::DownloadFilesState, 10, 20, 1, 2);
  events.SendEventToLua(LuaEventKey::DownloadFilesProgress, 1.0f, 0.5f);
  events.SendEventToLua(LuaEventKey::OnLoginSucceed);
  events.SendEventToLua(LuaEventKey::OnSDKPaySuccess, std::vector<std::string>{"a", "b"});
  events.SendEventToLua(LuaEventKey::OnZEBPushMsg, std::vector<uint8_t>{1, 2, 3});
  events.SendEventToLua(LuaEventKey::OnRecWebRequest, velk::LuaValueList{7, true, "x"});
  // Network packages go to HandleMsg, not HandleEvent. Number 42 with an empty body is noted as
  // "msg 42 0", the last figure being the body length.
  events.SendNetBytes(NetReceivePackage{42, {}});
  EXPECT_EQ(Calls(lua), (std::vector<std::string>{"start", "9505 integer,integer,integer,integer",
                                                  "9506 float,float", "9150 ", "9154 table",
                                                  "9165 string", "9156 table", "msg 42 0"}));
  // The script raises for id 1 before it notes anything, and the error travels through the sending
  // call instead of being swallowed.
  EXPECT_THROW(events.SendEventToLua(1), velk::ScriptError) << "errors reach the sender";
  // The script fixture ends LuaManager but not the event manager, so the test ends it here to keep
  // its bindings out of later tests.
  events.End();
}

TEST_F(LuaManagerTest, VectorsCrossInArgumentListsOnceAStateRuns) {
  // Without a running state a vector has no script form and becomes nil. After the start the same
  // conversion gives a value with x, y and z fields, and 1 + 2 + 3 reads back as 6.
  EXPECT_EQ(LuaEventManager::ScriptValue(velk::Vector2(1, 2)).GetKind(), velk::LuaValue::Kind::Nil);
  LuaManager& lua = Started();
  lua.Env()->SetGlobal("v2", LuaEventManager::ScriptValue(velk::Vector2(1, 2)));
  lua.Env()->SetGlobal("v3", LuaEventManager::ScriptValue(velk::Vector3(1, 2, 3)));
  EXPECT_EQ(lua.CallLuaFunc<float>("function() return v2.x + v2.y + v3.z end", {}), 6.0f);
}

TEST_F(LuaManagerTest, EventsBeforeTheEntryIsBoundAreLost) {
  // This event is dropped, not queued: after the start the list shows a single 9150, from the
  // second send.
  LuaEventManager::Instance()->SendEventToLua(LuaEventKey::OnLoginSucceed);
  LuaManager& lua = Started();
  LuaEventManager::Instance()->SendEventToLua(LuaEventKey::OnLoginSucceed);
  EXPECT_EQ(Calls(lua), (std::vector<std::string>{"start", "9150 "}));
  LuaEventManager::Instance()->End();
}

TEST_F(LuaManagerTest, CallsByNameAndTypedGetters) {
  LuaManager* fresh = LuaManager::Instance();
  // The typed getters are usable before any start and answer with the zero value of their type.
  EXPECT_EQ(fresh->CallLuaIntFunc("count", {}), 0) << "before main";
  EXPECT_EQ(fresh->CallLuaStringFunc("x", {}), "");
  LuaManager& lua = Started();
  lua.LoadString("Sys = {Add = function(a, b) return a + b, 'two' end}");
  velk::LogCapture log;
  // The untyped call keeps every result, here 5 and "two", inside an optional that is empty when
  // there was nothing to call.
  auto sum = lua.CallLuaFunc("Sys.Add", {2, 3});
  ASSERT_TRUE(sum);
  EXPECT_EQ(sum->size(), 2u);
  EXPECT_EQ((*sum)[0].AsInteger(), 5);
  // Sys exists and its field is nil, which gives an empty answer without a log line. Nowhere is
  // itself nil, so indexing it is a script error and logs once.
  EXPECT_FALSE(lua.CallLuaFunc("Sys.Missing", {}));
  EXPECT_EQ(log.Count(velk::LogLevel::Error), 0u) << "nil is no error";
  EXPECT_FALSE(lua.CallLuaFunc("Nowhere.Missing", {}));
  EXPECT_EQ(log.Count(velk::LogLevel::Error), 1u);
  // The typed call converts the first result and ignores the second, "two".
  EXPECT_EQ(lua.CallLuaFunc<int32_t>("Sys.Add", {4, 5}), 9);
  // Lazy holds no keys. Its __index makes a function for whatever name is asked, so a raw table
  // lookup would find nothing under Made.
  lua.LoadString(
      "Lazy = setmetatable({}, {__index = function(_, k) return function() return k end end})");
  auto made = lua.CallLuaFunc("Lazy.Made", {});
  ASSERT_TRUE(made) << "a path reads through metamethods, as the expression does";
  EXPECT_EQ((*made)[0].AsString(), "Made");
  EXPECT_EQ(lua.CallLuaFunc<int32_t>("(Sys.Add)", {1, 1}), 2) << "any other expression";
  // Where the untyped call treats a nil function as a quiet empty answer, the typed one logs a
  // failure and gives zero.
  EXPECT_EQ(lua.CallLuaFunc<int32_t>("Sys.Missing", {}), 0);
  EXPECT_TRUE(log.Contains("LuaManager.CallLuaFunc<Sys.Missing> failed", velk::LogLevel::Error));
  EXPECT_THROW(lua.CallLuaFunc<std::string>("Sys.Add", {4, 5}), velk::CastError)
      << "a result of another type is a cast failure for the caller";
  lua.LoadString("Sys.Big = function() return 1 << 40 end");
  // 1 << 40 is 1099511627776, far beyond int32_t. The conversion throws instead of cutting off the
  // high bits.
  EXPECT_THROW(lua.CallLuaFunc<int32_t>("Sys.Big", {}), velk::CastError);
  // GetLuaValue receives the arguments packed in a table with their count in n, so two arguments
  // give 5 + 2 = 7.
  EXPECT_EQ(lua.CallLuaIntFunc("count", {1, 2}), 7);
  velk::Vector2 size = lua.CallLuaVector2Func("size", {});
  EXPECT_EQ(size.y, 4.0f);

  // The elements move from zero-based to Lua's one-based positions: 7 lands at 1 and 8 at 2. An
  // empty vector still gives a table, of length 0.
  velk::LuaTable table = lua.ConvertArrayToLuaTable(std::vector<int32_t>{7, 8});
  EXPECT_EQ(table.Length(), 2);
  EXPECT_EQ(table.Get(int64_t{1}).AsInteger(), 7);
  EXPECT_EQ(table.Get(int64_t{2}).AsInteger(), 8);
  EXPECT_EQ(lua.ConvertArrayToLuaTable(std::vector<float>{}).Length(), 0);
}

TEST_F(LuaManagerTest, UpdateGetsTheUnscaledFrameTime) {
  LuaManager& lua = Started();
  velk::Time::Reset();
  // A time scale of 0 turns any scaled delta into 0, so a note of 0.25 can come only from the
  // unscaled step. The step and scale must be set before BeginFrame, which computes the frame's
  // times from them.
  velk::Time::SetFixedStep(0.25f);
  velk::Time::SetTimeScale(0.0f);
  velk::Time::BeginFrame();
  lua.Tick(velk::Time::DeltaTime());
  // The clock is static and outlives the test, so the fixed step is cleared again for the tests
  // that follow.
  velk::Time::SetFixedStep(0.0f);
  velk::Time::Reset();
  EXPECT_EQ(Calls(lua).back(), "update 0.25");
}

TEST_F(LuaManagerTest, EndingTheScriptsClearsEveryEntry) {
  LuaManager& lua = Started();
  // The table is held across the shutdown on purpose, to check that a C++ reference outliving its
  // state turns invalid instead of reaching into a closed one.
  velk::LuaTable calls = lua.GetLuaGlobalTable<velk::LuaTable>("calls");
  lua.DestoryLua(true);
  EXPECT_EQ(calls.IsValid(), false) << "references into the closed state are inert";
  EXPECT_FALSE(lua.LuaEnvExist());
  EXPECT_EQ(lua.CallLuaIntFunc("count", {}), 0);
  EXPECT_FALSE(lua.GetGameLanguage());
  // With the entries cleared, sending finds nothing to call and returns without an error.
  LuaEventManager::Instance()->SendEventToLua(LuaEventKey::OnLoginSucceed);
  LuaEventManager::Instance()->End();
}

TEST_F(LuaManagerTest, StartingAgainEndsTheOldScriptsAndKeepsTheModule) {
  LuaManager& lua = Started();
  velk::LuaTable oldCalls = lua.GetLuaGlobalTable<velk::LuaTable>("calls");
  velk::LogCapture log;
  // A second Start without an end in between logs an error, closes the old state and opens a new
  // one in the same manager.
  lua.Start();
  EXPECT_TRUE(log.Contains("lua旧状态机没有销毁", velk::LogLevel::Error));
  EXPECT_FALSE(oldCalls.IsValid()) << "the old state is closed";
  EXPECT_EQ(LuaManager::TryInstance(), &lua);
  EXPECT_TRUE(lua.LuaEnvExist());
  // One "start" and not two: main.lua ran again in the new state and made a new list.
  EXPECT_EQ(Calls(lua), std::vector<std::string>{"start"});
  lua.End();
}

TEST_F(LuaManagerTest, EndPassesHotUpdateToTheScripts) {
  scripts.Add("main.lua", "return {End = function(hot) report(hot) end}");
  LuaManager& lua = Started();
  std::vector<bool> reported;
  // The global can be set after main.lua has run, because End looks up `report` when it is called
  // and not when the chunk loads.
  lua.Env()->SetGlobal(
      "report", velk::LuaValue(velk::LuaNativeFunction([&](std::span<const velk::LuaValue> args) {
        reported.push_back(args[0].AsBool());
        return velk::LuaValueList{};
      })));
  lua.DestoryLua(true);
  EXPECT_EQ(reported, std::vector<bool>{true});
  EXPECT_NE(LuaManager::TryInstance(), &lua) << "the module ends with its scripts";
  LuaManager& fresh = Started();
  EXPECT_NE(&fresh, &lua);
  // The new state shares no globals with the old one, so `report` has to be installed again.
  fresh.Env()->SetGlobal(
      "report", velk::LuaValue(velk::LuaNativeFunction([&](std::span<const velk::LuaValue> args) {
        reported.push_back(args[0].AsBool());
        return velk::LuaValueList{};
      })));
  // End reports false where DestoryLua(true) reported true. Ending here and not in the fixture's
  // destructor also keeps `reported` alive while the script calls back into it.
  fresh.End();
  EXPECT_EQ(reported, (std::vector<bool>{true, false}));
}

TEST_F(LuaManagerTest, LoaderFindsChunksByModeAndDeciphersBundles) {
  scripts.bundleMode = true;
  const auto key = Crypt::FromHex(Velk::BuildSettings::kScriptKeyHex);
  // Encrypts with the key from the build settings, the one the loader must use for the bundle
  // chunks to come out as Lua text again.
  auto cipher = [&](const std::string& text) {
    return Crypt::AESEncrypt(std::vector<uint8_t>(text.begin(), text.end()), key);
  };
  scripts.chunks["luabyte/main"] = cipher("return {Start = function() started = true end}");
  scripts.chunks["luabyte/framework/release"] = cipher("released = 'from the bundle'");
  // A chunk of zero bytes is a found chunk, unlike a name that is not in the map.
  scripts.chunks["luabyte/empty"] = {};
  const std::string lang = "return {hello = 'hi'}";
  // The built-in text is stored unencrypted. The loader falls back to it for language_en, which
  // has no bundle chunk.
  scripts.builtin["language_en"] = std::vector<uint8_t>(lang.begin(), lang.end());

  LuaManager& lua = Started();
  EXPECT_TRUE(lua.GetLuaGlobalTable<bool>("started"));
  EXPECT_EQ(lua.GetLuaGlobalTable<std::string>("released"), "from the bundle");
  // The second request shows both names the loader passes: a lower-case path under luabyte for the
  // bundle, and the module name with its case kept for the asset.
  EXPECT_EQ(scripts.asked[1], "luabyte/framework/release|framework/Release");
  lua.LoadString("lang = require('language_en'); empty = require('empty')");
  EXPECT_EQ(lua.CallLuaFunc<std::string>("function() return lang.hello end", {}), "hi");
  EXPECT_EQ(lua.CustomLoaderMethod("empty"), std::vector<uint8_t>{}) << "not deciphered";
  // The capital F makes no difference in bundle mode, since the path is lower-cased before the
  // lookup.
  lua.LoadString("x = require('Framework/Release')");

  // The mode is asked for on each load, so switching it affects the running state. In resource
  // mode both names are the module name plus ".lua" with its case kept, and a miss gives an empty
  // optional after one request.
  scripts.bundleMode = false;
  scripts.asked.clear();
  EXPECT_FALSE(lua.CustomLoaderMethod("Framework/Missing"));
  EXPECT_EQ(scripts.asked, std::vector<std::string>{"Framework/Missing.lua|Framework/Missing.lua"});
}

TEST_F(LuaManagerTest, AnEntryChunkThatIsNoTableBindsNothing) {
  // The first result decides: 1 is no table, so Start throws before any entry function is bound.
  scripts.Add("main.lua", "return 1, 2");
  LuaManager* lua = LuaManager::Instance();
  EXPECT_THROW(lua->Start(), velk::ScriptError);
  EXPECT_FALSE(lua->FunHandleMsg().IsBound());
  // With no chunks at all the next start succeeds. A missing main.lua is accepted, while one that
  // returns the wrong thing is an error.
  scripts.chunks.clear();
  lua->DestoryLua(false);
  lua = LuaManager::Instance();
  lua->Start();
  EXPECT_TRUE(lua->LuaEnvExist()) << "no main: a state with nothing bound";
  EXPECT_FALSE(lua->FunHandleEvent().IsBound());
}

TEST_F(LuaManagerTest, AnUnknownWrappedClassEndsTheStart) {
  scripts.Add("main.lua", R"(
    blackWrapTypeStrs = {"No.Such.Class"}
    return {Start = function() started = true end}
  )");
  LuaManager* lua = LuaManager::Instance();
  // The unknown class name stops the start before the entry's Start function runs. `started` is
  // therefore never set, and an unset global reads as false.
  EXPECT_THROW(lua->Start(), velk::KeyError);
  EXPECT_FALSE(lua->GetLuaGlobalTable<bool>("started"));
}

TEST_F(LuaManagerTest, ActionSequenceCountsComeFromTheScriptsQualityConfig) {
  LuaManager& lua = Started();
  // Runs the queued callbacks of one uid for one frame and says how many ran.
  auto runOneFrame = [](ActionSeqEnum category) {
    ActionSequenceManager* sequences = ActionSequenceManager::Instance();
    int ran = 0;
    // Eight is more than the counts of 3 and 5 expected below, so the per-frame limit decides how
    // many run and not the length of the queue.
    for (int i = 0; i < 8; ++i)
      sequences->AppendAction(category, 7,
                              ActionSequenceManager::Action::Closure(nullptr, [&ran] { ++ran; }));
    sequences->Tick(0);
    // Drops the actions the frame did not reach, so the next measurement begins with an empty
    // queue and no late callback touches the dead counter `ran`.
    sequences->RemoveAction(category, 7);
    return ran;
  };
  // Gives a newly started manager, so that its counts come from QualityConfig as it stands now. It
  // must follow every change to that table.
  auto restart = [] {
    if (ActionSequenceManager* old = ActionSequenceManager::TryInstance()) old->End();
    ActionSequenceManager::Instance()->Start();
  };

  restart();
  EXPECT_EQ(runOneFrame(ActionSeqEnum::RCastle), ActionSequenceManager::DefaultProcessCount)
      << "no table: the default count";

  lua.LoadString("QualityConfig = { GetActionMaxCount = function(c) return c + 2 end }");
  restart();
  // The script adds 2 to the category it is given, so 3 means GFXPlayer arrived as 1 and 5 means
  // RCastle arrived as 3.
  EXPECT_EQ(runOneFrame(ActionSeqEnum::GFXPlayer), 3);
  EXPECT_EQ(runOneFrame(ActionSeqEnum::RCastle), 5);

  lua.LoadString("QualityConfig = {}");
  restart();
  EXPECT_EQ(runOneFrame(ActionSeqEnum::RCastle), 0) << "a table without the function: no counts";
  ActionSequenceManager::Instance()->End();
}

TEST_F(LuaManagerTest, TheDebugPassShowsTheScriptMemoryOnlyWhileTheOverlayIsOn) {
  LuaManager& lua = Started();
  velk::DevOverlay& overlay = velk::DevOverlay::Instance();
  overlay.SetVisible(true);
  // The closure refers to the local manager reference, so it must be cleared from the shared
  // overlay before the test returns.
  overlay.OnGui() += velk::Delegate<void()>::Closure(nullptr, [&] { lua.DebugGUI(); });
  // Runs one overlay pass and collects the labels it left that carry the memory prefix, so each
  // call reports the current pass.
  auto lines = [&] {
    overlay.RunGuiPass();
    std::vector<std::string> texts;
    for (auto* label :
         overlay.GetCanvas()->GetSceneObject()->GetComponentsInChildren<velk::TextLabel>()) {
      if (label->GetText().starts_with("Lua memory : ")) texts.push_back(label->GetText());
    }
    return texts;
  };
  bool on = false;
  LuaManager::isDebugOverlayOn = [&] { return on; };
  EXPECT_TRUE(lines().empty());
  on = true;
  const auto shown = lines();
  ASSERT_EQ(shown.size(), 1u);
  // The size is in kilobytes and shown in megabytes with two decimals: 2048 would read "2.00MB".
  const std::string expected =
      "Lua memory : " + UString::Format("{0:N2}", lua.GetLuaUsedMemorySize() / 1024.0) + "MB";
  EXPECT_EQ(shown[0], expected);
  EXPECT_TRUE(shown[0].ends_with("MB"));
  overlay.OnGui().Clear();
  overlay.SetVisible(false);
  // The static hook refers to the local `on`, so it is removed before that variable goes away.
  LuaManager::isDebugOverlayOn = nullptr;
}

}  // namespace
