/*
 * Checks one render block through a subclass that opens its protected steps: callbacks for
 * finished loads, empty slots, load delay and terrain model. RMapTest drives a single block with
 * id 12, while RMapTerrainTest makes several over the built-in resources. Both fixtures hand
 * GameUtility the address of a metrics struct they own, so teardown has to clear it again.
 * Handlers that are waiting arrive on a later loom update, so a test has to pump before it expects
 * them.
 */
#include "world/map/render/r_map.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/threading/loom.h"
#include "engine/base/log.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/prefab_asset.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "map_fixture.h"
#include "world/map/block/l_map.h"
#include "world/map/config/map_config_manager.h"
#include "world/map/streaming/map_manager.h"
#include "world/map/trees/map_quad_tree.h"

namespace {

// A block whose protected steps a test can drive.
class TestMap : public RMap {
 public:
  using RMap::CreateGo;
  using RMap::DelayLoadMapActor;
  using RMap::DeleteMapActor;
  using RMap::GetPriorityDelay;
  using RMap::LoadQuadTree;
  using RMap::OnMapLoaded;
  velk::Rect& MapRect() { return _mapRect; }
};

velk::Ref<MapSTreeBody> Slot(const std::string& userData, velk::Vector3 local) {
  auto body = velk::MakeRef<MapSTreeBody>();
  body->AData.IsEmpty = true;
  body->AData.UserData = userData;
  body->AData.Position = local;
  return body;
}

class RMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Loom::Initialize();
    _metrics.MapSize = {40, 40};
    _metrics.MapCellCount = {10, 10};
    GameUtility::SetWorldMapMetrics(&_metrics);
    _logic = velk::MakeRef<LMap>(12);
    _map = velk::MakeRef<TestMap>();
    _map->SetLogicActor(_logic.Get());
    _map->Start();
  }
  // The block is disabled while the loom still exists, because disabling posts the calls to
  // handlers still waiting. The null checks leave alone a manager that has no instance at this
  // point.
  void TearDown() override {
    _map->Disable();
    Loom::DestroyCurrent();
    GameUtility::SetWorldMapMetrics(nullptr);
    if (auto* manager = MapManager::TryInstance()) manager->OnDestroy();
    if (auto* config = MapConfigManager::TryInstance()) config->OnDestroy();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
  }

  WorldMapMetrics _metrics;
  velk::Ref<LMap> _logic;
  velk::Ref<TestMap> _map;
};

TEST_F(RMapTest, LoadedWaitersAreCalledOnceEvenWhenTheBlockGoesFirst) {
  std::vector<int> calls;
  _map->RegisterLoadedHandler(
      RMap::MapCallback::Closure(nullptr, [&](int id) { calls.push_back(id); }));
  EXPECT_TRUE(calls.empty());
  _map->Disable();
  EXPECT_TRUE(calls.empty()) << "called back one main-thread pass later";
  Loom::Current()->Update(0.0f);
  EXPECT_EQ(calls, std::vector<int>({12}));
  Loom::Current()->Update(0.0f);
  EXPECT_EQ(calls.size(), 1u);

  // Once the ground object exists, a waiter is called at once.
  _map->Start();
  // Setting a ground object by hand is enough to count as loaded. The negated id tells this call
  // from the earlier one.
  _map->SetTarget(velk::SceneObject::Create("ground")->GetTransform());
  _map->RegisterLoadedHandler(
      RMap::MapCallback::Closure(nullptr, [&](int id) { calls.push_back(-id); }));
  EXPECT_EQ(calls.back(), -12);
  std::vector<int> terrain;
  _map->RegisterTerrainLoadedHandler(
      RMap::MapCallback::Closure(nullptr, [&](int id) { terrain.push_back(id); }));
  EXPECT_TRUE(terrain.empty()) << "no terrain model has loaded";
}

TEST_F(RMapTest, EmptySlotsAreAnnouncedOnceAndForgottenWhenDeleted) {
  auto slot = Slot("9000000007", {1, 0, 2});
  EXPECT_TRUE(_map->DelayLoadMapActor(slot.Get()));
  const std::optional<GameDefine::EmptyActorData> data = _map->GetEmptyActorData("9000000007");
  ASSERT_TRUE(data.has_value());
  // Block 12 of a ten-column world starts at (80, 40).
  EXPECT_EQ(data->Position, velk::Vector3(81, 0, 42));
  EXPECT_EQ(data->UserData, "9000000007");
  EXPECT_TRUE(_map->DelayLoadMapActor(slot.Get()));
  const auto again = _map->GetEmptyActorData("9000000007");
  ASSERT_TRUE(again.has_value()) << "announced once";
  EXPECT_EQ(again->Position, data->Position);

  auto decoration = velk::MakeRef<MapSTreeBody>();
  EXPECT_FALSE(_map->DelayLoadMapActor(decoration.Get())) << "the base handles slots only";
  auto pooled = Slot("5", {});
  // The flag outranks IsEmpty: the body is otherwise a slot like the first, yet it is turned down.
  pooled->isUnUse = true;
  EXPECT_FALSE(_map->DelayLoadMapActor(pooled.Get()));

  _map->DeleteMapActor(Slot("never", {}).Get());  // never announced: nothing happens
  _map->DeleteMapActor(slot.Get());
  EXPECT_FALSE(_map->GetEmptyActorData("9000000007").has_value());
  _map->DeleteMapActor(nullptr);
}

TEST_F(RMapTest, DelaysFollowTheLoadPriorityAndAMissingTreeIsLogged) {
  _map->LoadPriority = 0.5f;
  EXPECT_FLOAT_EQ(_map->GetPriorityDelay(), 0.1f);
  velk::LogCapture log;
  _map->LoadQuadTree(nullptr);
  // The block id is joined to the text without a space, so the expected string has to start with
  // "12not".
  EXPECT_TRUE(log.Contains("12not find QuadTree", velk::LogLevel::Error));
  _map->Disable();
  EXPECT_EQ(_map->LoadPriority, 0.0f);
  EXPECT_FALSE(_map->GetIsIgnoreVTTerrain());
}

// Blocks that load their own terrain model, over the built-in resources.
class RMapTerrainTest : public world_map_test::MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    Loom::Initialize();
    _metrics.MapSize = {40, 40};
    _metrics.MapCellCount = {10, 10};
    GameUtility::SetWorldMapMetrics(&_metrics);
  }
  void TearDown() override {
    for (auto& map : _maps)
      map->Disable();
    _maps.clear();
    Loom::DestroyCurrent();
    GameUtility::SetWorldMapMetrics(nullptr);
    velk::SceneManager::Reset();
    MapFixture::TearDown();
  }

  // The raw pointer stays valid until TearDown because _maps holds the reference. Growth of the
  // vector moves the references, not the blocks.
  TestMap* Block(int id) {
    _logics.push_back(velk::MakeRef<LMap>(id));
    _maps.push_back(velk::MakeRef<TestMap>());
    _maps.back()->SetLogicActor(_logics.back().Get());
    _maps.back()->Start();
    return _maps.back().Get();
  }

  static void AddTerrain(const std::string& name) { ServeEmptyModel(name); }

  WorldMapMetrics _metrics;
  std::vector<velk::Ref<LMap>> _logics;
  std::vector<velk::Ref<TestMap>> _maps;
};

TEST_F(RMapTerrainTest, TheTerrainComesWithoutWaitingForTheFacadesPacedDeliveries) {
  // A move to a far place waits for its blocks' terrain; the instantiations queued for the
  // facade's paced deliveries must not hold it up.
  AddTerrain("MapTerrain");
  // With a quota of zero the paced deliveries hand out nothing, so a terrain that arrives must
  // have come by another way.
  ResManager::Instance()->SpwanCountEveryFrame = 0;
  TestMap* near = Block(12);
  near->CreateGo("MapTerrain", {});
  Poll();
  ASSERT_TRUE(near->IsResReady());
  EXPECT_TRUE(near->GetIsValidMap());
  TestMap* next = Block(13);
  next->CreateGo("MapTerrain", {});
  EXPECT_TRUE(next->IsResReady()) << "a model loaded already comes at once";

  // A model that the content lacks leaves an empty ground object and no reference behind, also
  // when it is known to be missing before the load starts.
  const int32_t held = Velk::Res::AssetSystem::GetReferenceCount();
  velk::LogCapture log;
  TestMap* first = Block(14);
  first->CreateGo("NoTerrain", {});
  // The poll between the two blocks makes the difference: block 14 learns of the missing model
  // during its load, block 15 asks when that is already known.
  Poll();
  TestMap* second = Block(15);
  second->CreateGo("NoTerrain", {});
  // Ready means that the load has ended, not that a model was found.
  EXPECT_TRUE(first->IsResReady());
  EXPECT_TRUE(second->IsResReady());
  EXPECT_TRUE(
      log.Contains("the terrain model models/prefabs/NoTerrain is missing", velk::LogLevel::Error));
  // Objects waiting for the end of the frame could still hold references, so they are flushed
  // before the count.
  velk::ObjectHeap::FlushFrameEnd();
  EXPECT_EQ(Velk::Res::AssetSystem::GetReferenceCount(), held);
}

}  // namespace
