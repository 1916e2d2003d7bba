// A world map test: the scripts' global configuration from memory, map content as built-in
// resources in resource mode, and a poll that delivers the loads.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_system.h"
#include "common/lod/map_lod.h"
#include "core/threading/loom.h"
#include "core/utility/game_utility.h"
#include "engine/base/object.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/data_asset.h"
#include "engine/content/prefab_asset.h"
#include "engine/scene/scene_object.h"
#include "script/lua_manager.h"
#include "script_fixture.h"
#include "world/map/config/map_config_manager.h"
#include "world/map/data/map_actor.h"
#include "world/map/data/map_quad_tree_index_config.h"
#include "world/map/streaming/map_manager.h"
#include "world/map/trees/map_quad_tree.h"
#include "world/map/vt/map_vt_config.h"
#include "world/map/vt/map_vt_terrain_manager.h"

namespace world_map_test {

class MapFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Velk::Res::AssetSystem::ResetForTests();
    Velk::Res::AssetSystem::SetLoadMode(Velk::Res::EAssetLoadMode::ResourceMode);
  }
  void TearDown() override {
    if (auto* config = MapConfigManager::TryInstance()) config->OnDestroy();
    if (auto* resources = ResManager::TryInstance()) resources->OnDestroy();
    if (_assetQueries) GameUtility::ClearAssetSystemHooks();
    Velk::Res::AssetSystem::ResetForTests();
    velk::ObjectHeap::FlushFrameEnd();
  }

  /// An empty model served as "models/prefabs/<name>".
  static void ServeEmptyModel(const std::string& name) {
    ServeModel(velk::SceneObject::Create(name));
  }

  /// `model`, written as a prefab and destroyed, served as "models/prefabs/<its name>".
  static void ServeModel(velk::SceneObject* model) {
    std::string json = velk::PrefabAsset::ToJson(*model);
    const std::string path = "models/prefabs/" + model->GetName();
    model->Destroy();
    velk::BuiltinResources::Register(path, [path, json]() -> velk::Ref<velk::Asset> {
      std::string error;
      return velk::PrefabAsset::FromJson(path, json, error);
    });
  }

  /// Starts the scripts with `GlobalConfig` holding `functions` (Lua table fields), the globals in
  /// `globals` and the entry table `entry`.
  void Scripts(const std::string& functions, const std::string& globals = "",
               const std::string& entry = "{}") {
    _scripts.Add("main.lua", globals + "\nGlobalConfig = {" + functions + "}\nreturn " + entry);
    _scripts.Add("framework/Release.lua", "");
    LuaManager::Instance()->Start();
  }

  /// The big world of the tests: tiles of 4, 100 x 100 tiles, blocks of 40 (10 x 10 blocks).
  static std::string BigWorld(int season) {
    return "GetLogicSize = function() return 4 end,"
           "GetWorldLogicSize = function() return {x = 100, y = 100} end,"
           "GetMapTileSize = function() return {x = 40, y = 40} end,"
           "GetClientMapCellCount = function() return {x = 10, y = 10} end,"
           "GetBigWorldCameraMaxHeight = function() return 300.5 end,"
           "GetExploreBuildPriorityTab = function() return {[9000000001] = 1} end,"
           "GetSeasonNum = function() return " +
           std::to_string(season) + " end,";
  }

  /// Starts the big world of `BigWorld(-1)` with these decoration kinds and bands, and waits
  /// until its configuration has loaded. `functions` are further `GlobalConfig` entries; the
  /// globals and the entry table go to `Scripts`.
  void LoadBigWorld(const MapActor& catalogue, const MapLod& lod, const std::string& functions = "",
                    const std::string& globals = "", const std::string& entry = "{}") {
    InstallAssetQueries();
    Scripts(BigWorld(-1) + functions, globals, entry);
    MapQuadTreeIndexConfig index;
    AddData("asset/mapquadtreeindexconfigs", index);
    for (int base : {0, 1, 10, 11}) {
      MapQuadTree tree;
      tree.MapNum = base;
      AddData("asset/basemapquadtree" + std::to_string(base), tree);
    }
    AddData("asset/mapactor", catalogue);
    AddData("asset/maplod", lod);
    AddData("asset/mapvtconfig", MapVTConfig());
    AddBytes("asset/mapglobal", std::string(1250, '\0'));
    MapConfigManager::Instance()->Init(MapConfigManager::InitCallback(), WorldEnum::BigWorld, -1);
    Poll();
  }

  /// The toolbox's asset queries over the built-in resources; `bundleMode` says what the loaders
  /// are told while the loads themselves stay in resource mode.
  void InstallAssetQueries() {
    _assetQueries = true;
    GameUtility::SetAssetSystemHooks({
        .isAllLoaderDone = [] { return true; },
        .isBundleMode = [this] { return bundleMode; },
        .checkAssetExist =
            [](const std::string& path) {
              const std::string_view suffix = ".prefab";
              std::string_view name = path;
              if (name.ends_with(suffix)) name.remove_suffix(suffix.size());
              return velk::BuiltinResources::Contains(name);
            },
        .resQuality = [] { return ResDefine::ResQuality::Low; },
        .clearSandbox = [] {},
        .setClearAbAndDirty = [] {},
        .destroyResManager = [] {},
    });
  }

  /// Registers a data asset under `path` (lower case, as the loaders ask).
  static void AddData(const std::string& path, const velk::Object& value) {
    std::string json = velk::DataAsset::ToJson(value);
    velk::BuiltinResources::Register(path, [path, json]() -> velk::Ref<velk::Asset> {
      std::string error;
      return velk::DataAsset::FromJson(path, json, error);
    });
  }
  static void AddBytes(const std::string& path, std::string bytes) {
    velk::BuiltinResources::RegisterText(path, velk::AssetKind::Bytes, std::move(bytes));
  }

  /// Delivers every finished load, as the resource facade's late-frame step does.
  static void Poll() {
    for (int i = 0; i < 4; ++i)
      ResManager::Instance()->LateUpdate(0.0f);
  }

  ScriptsInMemory _scripts;
  bool bundleMode = false;
  bool _assetQueries = false;
};

/// A map test with the main-thread hand-off running, whose streaming and virtual-texture
/// managers end with it.
class StreamingFixture : public MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    Loom::Initialize();
  }
  void TearDown() override {
    if (auto* map = MapManager::TryInstance()) map->End();
    if (auto* terrain = MapVTTerrainManager::TryInstance()) terrain->OnDestroy();
    Loom::DestroyCurrent();
    MapFixture::TearDown();
  }
};

}  // namespace world_map_test
