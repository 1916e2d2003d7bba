/*
 * Calls Lua functions by name through LuaDataInterface and checks what reaches C++: a converted
 * value, a zero value in place of a bad or absent one, or an invalid table when the answer is not
 * a single table. The functions live in the global GlobalConfig, which the entry chunk creates
 * when LuaManager starts, so the in-memory chunks must be added before Start. The last test goes
 * the other way and lets a script replace a native method.
 */
#include "script/lua_data_interface.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "script/test_hot_fix_avalible.h"
#include "script_fixture.h"

namespace {

class LuaDataInterfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scripts.Add("main.lua", R"(
      GlobalConfig = {
        Nothing = function() end,
        Layers = function() return {3, 4} end,
        Ratio = function() return 0.5 end,
        Pair = function(id) return {id = id}, 2 end,
        Row = function(id) return {id = id} end,
      }
      return {}
    )");
    scripts.Add("framework/Release.lua", "");
    LuaManager::Instance()->Start();
  }
  ScriptsInMemory scripts;
};

TEST_F(LuaDataInterfaceTest, FirstResultsConvertOrGiveZero) {
  EXPECT_FALSE(LuaDataInterface::CallGlobalLuaFunction<velk::LuaTable>("Nothing", {}).IsValid());
  EXPECT_EQ(LuaDataInterface::CallGlobalLuaFunction<int32_t>("Nothing", {}), 0);
  EXPECT_EQ(LuaDataInterface::CallGlobalLuaFunction<std::vector<int32_t>>("Layers", {}),
            (std::vector<int32_t>{3, 4}));
  velk::LogCapture log;
  // 0.5 has no whole-number form, so the call logs one error and gives 0. The capture begins after
  // the earlier calls so that they cannot add to the count.
  EXPECT_EQ(LuaDataInterface::CallGlobalLuaFunction<int32_t>("Ratio", {}), 0);
  EXPECT_EQ(log.Count(velk::LogLevel::Error), 1u) << "a conversion failure is logged";
  EXPECT_EQ(LuaDataInterface::CallGlobalLuaFunction<int32_t>("Missing", {}), 0);
}

TEST_F(LuaDataInterfaceTest, ConfigTablesAreSingleTables) {
  velk::LuaTable row = LuaDataInterface::GetLuaConfigTable("GlobalConfig.Row", 12);
  ASSERT_TRUE(row.IsValid());
  EXPECT_EQ(row.Get("id").AsInteger(), 12);
  // Pair returns a table and the number 2. The extra result makes the whole answer invalid, just
  // as the plain number from Ratio does.
  EXPECT_FALSE(LuaDataInterface::GetLuaConfigTable("GlobalConfig.Pair", 1).IsValid());
  EXPECT_FALSE(LuaDataInterface::GetLuaConfigTable("GlobalConfig.Ratio", 1).IsValid());
}

TEST_F(LuaDataInterfaceTest, ScriptsCanPatchTheProbeMethod) {
  // The flag starts as false and is set by the Lua replacement alone, so a true value after the
  // C++ call shows that Test was routed into the script.
  LuaManager::Instance()->LoadString(R"(
    patched = false
    Native.patch(Native.TestHotFixAvalible, "Test", function(self) patched = true end)
  )");
  TestHotFixAvalible::Instance()->Test();
  EXPECT_TRUE(LuaManager::Instance()->GetLuaGlobalTable<bool>("patched"));
}

}  // namespace
