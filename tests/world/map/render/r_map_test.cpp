#include "world/map/render/r_map.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/threading/loom.h"
#include "engine/base/log.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/map/block/l_map.h"
#include "world/map/config/map_config_manager.h"
#include "world/map/streaming/map_manager.h"
#include "world/map/trees/map_quad_tree.h"

namespace {

// A block whose protected steps a test can drive.
class TestMap : public RMap {
 public:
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
  const GameDefine::EmptyActorData* data = _map->GetEmptyActorData("9000000007");
  ASSERT_NE(data, nullptr);
  // Block 12 of a ten-column world starts at (80, 40).
  EXPECT_EQ(data->Position, velk::Vector3(81, 0, 42));
  EXPECT_TRUE(_map->DelayLoadMapActor(slot.Get()));
  EXPECT_EQ(_map->GetEmptyActorData("9000000007"), data) << "announced once";

  auto decoration = velk::MakeRef<MapSTreeBody>();
  EXPECT_FALSE(_map->DelayLoadMapActor(decoration.Get())) << "the base handles slots only";
  auto pooled = Slot("5", {});
  pooled->isUnUse = true;
  EXPECT_FALSE(_map->DelayLoadMapActor(pooled.Get()));

  _map->DeleteMapActor(Slot("never", {}).Get());  // never announced: nothing happens
  _map->DeleteMapActor(slot.Get());
  EXPECT_EQ(_map->GetEmptyActorData("9000000007"), nullptr);
  _map->DeleteMapActor(nullptr);
}

TEST_F(RMapTest, DelaysFollowTheLoadPriorityAndAMissingTreeIsLogged) {
  _map->LoadPriority = 0.5f;
  EXPECT_FLOAT_EQ(_map->GetPriorityDelay(), 0.1f);
  velk::LogCapture log;
  _map->LoadQuadTree(nullptr);
  EXPECT_TRUE(log.Contains("12not find QuadTree", velk::LogLevel::Error));
  _map->Disable();
  EXPECT_EQ(_map->LoadPriority, 0.0f);
  EXPECT_FALSE(_map->GetIsIgnoreVTTerrain());
}

}  // namespace
