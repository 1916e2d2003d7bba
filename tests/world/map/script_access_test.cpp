// What the scripts reach of the world map's configuration, streaming, terrain switch and render
// blocks, looked up from Lua by the names the scripts use.
#include <gtest/gtest.h>

#include <string>

#include "core/threading/loom.h"
#include "engine/lua/lua_runtime.h"
#include "engine/lua/lua_value.h"
#include "map_fixture.h"
#include "world/map/streaming/map_manager.h"
#include "world/map/vt/map_vt_terrain_manager.h"

namespace {

using world_map_test::MapFixture;

// Returns true, or the names that `object` lacks (a lookup that raises counts as missing).
constexpr const char* kMissing = R"lua(
  function Missing(object, names)
    local missing = {}
    for _, name in ipairs(names) do
      local ok, value = pcall(function() return object[name] end)
      if not ok or value == nil then missing[#missing + 1] = name end
    end
    return #missing == 0 or table.concat(missing, " ")
  end
)lua";

// Runs Lua chunks against the bound classes and turns the answer into text. Scripts has to run
// first, because the chunks call the helper function it installs.
class MapScriptAccessTest : public world_map_test::StreamingFixture {
 protected:
  /// Runs `chunk`; its first result, as text ("true" when it is the boolean true).
  static std::string Lua(const std::string& chunk) {
    // Declared outside the macro so that it outlives the checked statement. If the chunk raises,
    // the list stays empty and the text below becomes "<nothing>", which fails the caller's
    // comparison as well.
    velk::LuaValueList results;
    EXPECT_NO_THROW(results = LuaManager::Instance()->Env()->Execute(chunk, "access")) << chunk;
    if (results.empty()) return "<nothing>";
    // Booleans become text so that one string comparison serves both outcomes: success reads
    // "true", and a failure shows the names that were not found instead of a bare false.
    if (results[0].GetKind() == velk::LuaValue::Kind::Boolean)
      return results[0].AsBool() ? "true" : "false";
    // A number, a table or nil gives "?", which matches no expected text in this test.
    return results[0].GetKind() == velk::LuaValue::Kind::String ? results[0].AsString() : "?";
  }
};

TEST_F(MapScriptAccessTest, TheMapsManagersAndRecordsAnswerByTheirScriptNames) {
  // The order matters: the helper goes in with the script globals, then the configuration is set
  // up from the scripts, then streaming starts on it. The later chunks share this environment, so
  // Missing is defined once.
  Scripts(BigWorld(-1), kMissing);
  MapConfigManager::Instance()->Init(nullptr, WorldEnum::BigWorld, -1);
  MapManager::Instance()->Start();
  // Ten blocks of 40 units along each axis give 400.
  EXPECT_EQ(Lua(R"lua(
    local size = Native.MapConfigManager.Instance.WorldRealSize
    return size.x == 400 and size.y == 400
  )lua"),
            "true");
  // The names are a contract with the scripts, so odd spellings such as "SetMapRectVisble" have to
  // stay. A lookup is compared with nil and nothing is called, so methods and properties are
  // checked alike, and a property that holds nil would count as missing.
  EXPECT_EQ(Lua(R"lua(
    return Missing(Native.MapManager.Instance, {
      "index", "Start", "LoadMap", "UnLoadMap", "WillMoveTo", "SetBlockMeshVisible",
      "SetMapTerrainsVisible", "SetMapTerrainVisible", "GetAllRenderMaps", "Tick",
      "LoadPreviewMap", "CancelPreviewMap", "Destroy", "SetMapRectVisble", "SetMapBlockVisible",
      "IsMapBlockVisible", "SetSmallWorld", "SetBigWorldMode", "AppendEmptyEvent",
      "SetManualEmptyActor", "DelManualEmptyActor", "FindEmptyActorData",
      "GetMapRectEmptyMapActor", "FillAllUnExploreActorIds", "RemoveFindExploreActor",
      "IsUnExploreActor", "IsExistExploreActor", "SetActorBlockFlag", "IsTileOccupied",
      "IsPosInBlock", "IsOverLayBlock", "IsInBlock"})
  )lua"),
            "true");
  EXPECT_EQ(Lua(R"lua(
    return Missing(Native.MapVTTerrainManager.Instance, {
      "Init", "SetBlockLayerVisible", "LoadMapVTTable", "DestroyVTTable", "IsActive", "Tick",
      "UpdateLodVTTables", "CheckValidateDirect", "ForceValidate", "UpdateMapsViewVTTables",
      "ReleaseAllPageTexs", "SetVTTerrainValidate", "SetWholeWorldTerrainVisible", "Destroy",
      "IsLoadMapAllPageMode", "OnMapVtTerrainChange", "OnLastVTTableBlitDone"})
  )lua"),
            "true");
  // The scripts listen to the terrain's events and leave them.
  EXPECT_EQ(Lua(R"lua(
    local terrain = Native.MapVTTerrainManager.Instance
    local listener = function() end
    terrain.OnMapVtTerrainChange:Add(listener)
    terrain.OnLastVTTableBlitDone:Add(listener)
    return terrain.OnMapVtTerrainChange:Remove(listener) and
           terrain.OnLastVTTableBlitDone:Remove(listener)
  )lua"),
            "true");

  // A block loaded by the scripts, and its terrain records.
  EXPECT_EQ(Lua(R"lua(
    local map = Native.MapManager.Instance
    map:LoadMap(12, false)
    local block = map:GetAllRenderMaps()[12]
    local missing = Missing(block, {
      "Start", "RegisterLoadedHandler", "RegisterTerrainLoadedHandler", "GetEmptyActorData",
      "Disable", "IsValidMap", "IsIgnoreVTTerrain", "ViewCenterDistance", "LoadPriority"})
    if missing ~= true then return missing end
    block.LoadPriority = 0.5
    block.IsIgnoreVTTerrain = true
    local ok = block.LoadPriority == 0.5 and block.IsIgnoreVTTerrain and map:IsMapBlockVisible()
    return ok and block:GetEmptyActorData("7") == nil and map:FindEmptyActorData("7") == nil
  )lua"),
            "true");
  // Both records are created from Lua itself, which also checks their constructors. The first list
  // returns early when it has gaps, so the failure text names the gaps of one record at a time.
  EXPECT_EQ(Lua(R"lua(
    local record = Native.MapVTTable()
    local missing = Missing(record, {
      "UpdateVtTable", "Destroy", "SetStaticQuadMode", "ClearTerrain", "MapId", "VTTables"})
    if missing ~= true then return missing end
    local level = Native.VTTable()
    return Missing(level, {
      "LoadTable", "LoadAllPages", "Destroy", "Clear", "IsClear", "IsLoaded", "MapId",
      "IsTexAllLoaded", "MipMapLevel", "TableSize", "LodId", "PageResolution"})
  )lua"),
            "true");
}

}  // namespace
