/*
 * Runs LuaHelper on real files in a temporary folder, checking how configuration modules turn into
 * C++ maps and how a single script file is run by path. The helper is static and keeps one script
 * state between calls, so each test points its module search at the folder when it needs modules,
 * and teardown disposes the helper before the folder goes.
 */
#include "script/lua_helper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/base/log.h"

namespace {

using Rows = std::map<int64_t, std::map<std::string, std::string>>;

class LuaHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The seed does not change between tests of one pass, so they share a folder name. Removing
    // the folder in TearDown is what gives the next test a fresh one.
    _root =
        std::filesystem::temp_directory_path() /
        ("velk-lua-helper-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    Write("Framework/Functions.lua", "return {}");
    Write("Config/Resources.lua", "return {}");
    // A configuration that names its columns, and one that hands out whole rows.
    Write("Config/Hero.lua", R"(
HeroConfig_Keys = {"id", "name"}
HeroConfig = {[1] = {id = "1", name = "ann", hp = "10"}, [2] = {id = "2", name = "bo", hp = "20"}}
return ReadOnly.readOnly({GetAll = function() return HeroConfig end}))");
    Write("Config/Item.lua", R"(
local rows = {[7] = {name = "gem", price = "3"}}
return ReadOnly.readOnly({GetAll = function() return rows end}))");
    Write("tune.lua", "tuned = ReadOnly.readOnly({speed = 4}).speed");
  }
  void TearDown() override {
    LuaHelper::Dispose();
    std::filesystem::remove_all(_root);
  }

  void Write(const std::string& name, const std::string& text) const {
    const std::filesystem::path file = _root / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

  /// The private state, finding modules in the test's folder.
  void FindModulesHere() const {
    // Replaces package.path instead of extending it, so the module Config/Hero is looked up as
    // Config/Hero.lua under the test's folder and a stray Lua file elsewhere cannot answer.
    LuaHelper::Env().Execute("package.path = '" + _root.string() + "/?.lua'", "chunk");
  }

  std::filesystem::path _root;
};

TEST_F(LuaHelperTest, ConfigurationsBecomeRowsOfTheirListedColumnsOrWholeCopies) {
  // The search path is set again before every load, so no load depends on the state an earlier one
  // left behind.
  FindModulesHere();
  // HeroConfig_Keys lists id and name, so hp is dropped from both rows. Item has no such list, so
  // its row arrives whole, price included.
  EXPECT_EQ(LuaHelper::GetLuaConfigTable<Rows>("Hero"),
            (Rows{{1, {{"id", "1"}, {"name", "ann"}}}, {2, {{"id", "2"}, {"name", "bo"}}}}));
  FindModulesHere();
  EXPECT_EQ(LuaHelper::GetLuaConfigTable<Rows>("Item"),
            (Rows{{7, {{"name", "gem"}, {"price", "3"}}}}));

  velk::LogCapture log;
  FindModulesHere();
  EXPECT_TRUE(LuaHelper::GetLuaConfigTable<Rows>("Missing").empty());
  EXPECT_TRUE(log.Contains("Config/Missing")) << "the failure is logged";
}

TEST_F(LuaHelperTest, RequireRunsAFileFromDiskAndLogsWhatFails) {
  // tune.lua uses the global ReadOnly without loading it, so reading back 4 also shows that the
  // helper's state supplies it.
  LuaHelper::Require((_root / "tune.lua").string());
  EXPECT_EQ(LuaHelper::Env().Find("tuned").AsInteger(), 4);
  velk::LogCapture log;
  LuaHelper::Require((_root / "absent.lua").string());
  EXPECT_TRUE(log.Contains("absent.lua"));
  EXPECT_EQ(LuaHelper::Env().Find("tuned").AsInteger(), 4) << "the state stays";
}

}  // namespace
