#include <gtest/gtest.h>

#include <set>

#include "map_fixture.h"
#include "shooting/map/map_dynamic_area.h"
#include "shooting/map/map_dynamic_object.h"
#include "shooting/runtime/character/cha_state.h"

namespace map_test {
namespace {

/// A map of one group (1001) holding a unit spawner (5001, unit group 3, two slots), a gate
/// obstacle (3001) across the wall's gap that goes with the units, and a collider (4001); and a
/// second spawner (5002, unit group 4, one slot) outside any group.
class DynamicObjectsTest : public MapArena {
 protected:
  void SetUp() override {
    MapArena::SetUp();
    auto config = velk::MakeRef<MapDynamicScriptObj>();
    auto group = velk::MakeRef<MapDynamicObjectGroup>(1001, true, Vector3(0, 0, 6),
                                                      velk::Quaternion::Identity(), Vector3::One());
    config->group.push_back(group);
    config->units.push_back(Spawner(group.Get(), 5001, 3, {{-5, 0, -11}, {-4, 0, -11}}));
    config->obstacle.push_back(velk::MakeRef<MapDynamicObstacle>(
        group.Get(), true, 3001, Shape(1.0f, 2.0f, 9.0f), true, false));
    config->collider.push_back(
        velk::MakeRef<MapDynamicCollider>(group.Get(), true, 4001, Shape(1.0f)));
    auto loose = velk::MakeRef<MapDynamicObjectGroup>(1002, true, Vector3(5, 0, 5),
                                                      velk::Quaternion::Identity(), Vector3::One());
    config->units.push_back(Spawner(loose.Get(), 5002, 4, {{0, 0, 0}}));
    config->units.back()->groupId = 0;
    _map = velk::MakeRef<MapInfo>(config.Get());

    DynamicObstacleManager::Instance()->DoAwake(_map.Get());
    DynamicViewManager::Instance()->DoAwake(_map.Get());
    DynamicColliderManager::Instance()->DoAwake(_map.Get());
    DynamicUnitManager::Instance()->DoAwake(_map.Get());
    DynamicGroupManager::Instance()->DoAwake(_map.Get());
  }

  static velk::Ref<MapDynamicUnit> Spawner(MapDynamicObjectGroup* group, int32_t id,
                                           int32_t unitGroup, std::vector<Vector3> slots) {
    return velk::MakeRef<MapDynamicUnit>(group, true, id, 7, 1, unitGroup, std::move(slots),
                                         std::vector<float>{}, 0, 1.0f, 2.2f, 1.0f, 0, 100, 1,
                                         false, 0.0f, 0.0f, 0, 0, 0.0f, 0, false);
  }

  static DynamicUnitManager* Units() { return DynamicUnitManager::Instance(); }

  static bool GateShut() {
    auto path = velk::MakeRef<velk::NavMeshPath>();
    velk::NavMesh::CalculatePath({-5, 0, -5}, {5, 0, -5}, velk::NavMesh::kAllAreas, *path);
    return path->GetStatus() != velk::NavMeshPathStatus::PathComplete;
  }

  velk::Ref<MapInfo> _map;
};

TEST_F(DynamicObjectsTest, DeathsAreHandledOnceAndAReusedCharacterDoesNotLiveAgainInItsSlot) {
  // No model loads here: the preloads fail, and the level does not wait for them.
  EXPECT_TRUE(Units()->GetPreloadFinish());
  DynamicObstacleManager::Instance()->DoUpdate();
  EXPECT_TRUE(GateShut());

  Units()->DoUpdate(0.1f);
  MapDynamicUnit& spawner = *_map->unitList[0];
  ASSERT_TRUE(spawner.GetIsCreated());
  ChaState* first = spawner.chaStateList[0].Get();
  ChaState* second = spawner.chaStateList[1].Get();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->unitGroupId, 3);
  EXPECT_EQ(Units()->GetUnitById(5001), first);
  EXPECT_FALSE(Units()->IsUnitDead(5001));

  // The first dies; slot 0 no longer answers for the spawner even though slot 1 lives.
  first->IsDead = true;
  Units()->DoUpdate(0.1f);
  EXPECT_TRUE(spawner.isDeadList[0]);
  EXPECT_EQ(Units()->GetUnitById(5001), nullptr);
  EXPECT_FALSE(Units()->IsUnitGroupDead(3));

  // The second dies and goes back to the pool, and is taken for another life before the spawner
  // looks: its death still counts, and the new life is not the spawner's.
  second->IsDead = true;
  CharacterManager* characters = CharacterManager::Instance();
  characters->PoolClose(second);
  ChaState* reused = characters->CreateCharacter(7, 1, {3, 0, 3}, 0.0f, 1.0f, 2.2f, 1.0f, true, {});
  ASSERT_EQ(reused, second);
  ASSERT_FALSE(reused->IsDead);
  Units()->DoUpdate(0.1f);
  EXPECT_TRUE(spawner.isDeadList[1]);
  EXPECT_TRUE(Units()->IsUnitDead(5001));
  EXPECT_TRUE(Units()->IsUnitGroupDead(3));
  // A unit group whose spawner has not spawned yet is not dead.
  Units()->SetUnitEnable(5002, false);
  _map->unitList[1]->chaStateList.clear();
  EXPECT_FALSE(Units()->IsUnitGroupDead(4));

  // The gate went with its units: the way round the wall opens in the same frame.
  DynamicObstacleManager::Instance()->DoUpdate();
  EXPECT_FALSE(_map->obstacleList[0]->isEnable);
  EXPECT_FALSE(GateShut());
}

TEST_F(DynamicObjectsTest, FixedSlotsSpawnAtTheirTimesWhileTheSpawnerIsOn) {
  MapDynamicUnit& spawner = *_map->unitList[0];
  spawner.bornTimeList = {0.0f, 2.0f};
  Units()->SetUnitActive(5001, false);
  Units()->DoUpdate(5.0f);
  EXPECT_TRUE(spawner.chaStateList.empty());
  EXPECT_EQ(spawner.timeElapsed, 0.0f);
  // The boss's entrance switches it on and spawns slot 0 at once; slot 1 waits for its time.
  Units()->UnitBorn(1001);
  ASSERT_EQ(spawner.chaStateList.size(), 1u);
  Units()->DoUpdate(1.5f);
  EXPECT_EQ(spawner.chaStateList.size(), 1u);
  Units()->DoUpdate(0.5f);
  ASSERT_EQ(spawner.chaStateList.size(), 2u);
  EXPECT_EQ(spawner.chaStateList[1].Get()->Position().x, -4.0f);
  // A spawner without slots is named, not indexed.
  spawner.posList.clear();
  spawner.groupId = 1009;
  Units()->UnitBorn(1009);
  EXPECT_EQ(spawner.chaStateList.size(), 2u);
}

TEST_F(DynamicObjectsTest, TheRingUsesEachBearingOnceAFrameAndFallsBackToItsCentre) {
  DynamicUnitManager* units = Units();
  units->DoUpdate(0.0f);
  ASSERT_EQ(units->stepList.size(), 60u);
  const Vector3 centre(-5, 0, -5);
  for (int i = 0; i < 60; ++i) {
    const Vector3 at = units->GetBornPosAverage(centre, {0, 0, 3});
    EXPECT_NEAR(Vector3::Distance(at, centre), 3.0f, 1e-3f);
  }
  EXPECT_TRUE(units->stepList.empty());
  // The 61st spawn of a frame finds the ring refilled.
  units->GetBornPosAverage(centre, {0, 0, 3});
  EXPECT_EQ(units->stepList.size(), 59u);

  // Off the mesh nothing is ever reachable: the search ends, at the centre, with its slot free.
  const Vector3 lost(100, 0, 100);
  EXPECT_EQ(units->GetBornPosAverage(lost, {0, 0, 8}), lost);
  EXPECT_EQ(units->stepList.size(), 59u);
}

TEST_F(DynamicObjectsTest, ObjectsMadeInOneFrameTakeDistinctIdsAboveTheMaps) {
  DynamicColliderManager* colliders = DynamicColliderManager::Instance();
  const velk::Quaternion none = velk::Quaternion::Identity();
  MapDynamicCollider* a =
      colliders->CreateNewCollider(true, {1, 0, 1}, none, Vector3::One(), Shape(0.5f));
  MapDynamicCollider* b =
      colliders->CreateNewCollider(true, {2, 0, 2}, none, Vector3::One(), Shape(0.5f));
  EXPECT_EQ(a->id, 4002);
  EXPECT_EQ(b->id, 4003);
  EXPECT_EQ(a->groupId, 1002);
  EXPECT_EQ(b->groupId, 1003);
  EXPECT_EQ(a->position, Vector3(1, 0, 1));

  // Taking the first pickup switches off its group only.
  DynamicGroupManager::Instance()->SetGroupEnable(a->groupId, false);
  EXPECT_EQ(colliders->GetColliderById(a->id), nullptr);
  EXPECT_EQ(colliders->GetColliderById(b->id), b);

  DynamicViewManager* views = DynamicViewManager::Instance();
  MapDynamicView* first = views->CreateNewView(true, {1, 0, 1}, "");
  MapDynamicView* next = views->CreateNewView(true, {2, 0, 2}, none, Vector3::One(), "");
  EXPECT_EQ(first->id, 2001);
  EXPECT_EQ(next->id, 2002);
  EXPECT_TRUE(first->notUpdateRotationAndRotation);
  EXPECT_FALSE(next->notUpdateRotationAndRotation);
  // A view that fails to load stays uncreated and has no position.
  EXPECT_FALSE(first->isCreate);
  EXPECT_EQ(views->GetWorldPosById(2001), Vector3::Zero());
}

TEST_F(DynamicObjectsTest, SwitchingAGroupSwitchesItsMembersOnly) {
  DynamicGroupManager::Instance()->SetGroupEnable(1001, false);
  EXPECT_FALSE(_map->unitList[0]->isActivie);
  EXPECT_TRUE(_map->unitList[0]->isDirty);
  EXPECT_FALSE(_map->obstacleList[0]->isActivie);
  EXPECT_FALSE(_map->colliderList[0]->isActivie);
  EXPECT_TRUE(_map->unitList[1]->isActivie);
  // A member's own switch does not show it while its group is off.
  DynamicColliderManager::Instance()->SetColliderEnable(4001, true);
  EXPECT_EQ(DynamicColliderManager::Instance()->GetColliderById(4001), nullptr);
  // The switched-off gate stops carving at the next update.
  DynamicObstacleManager::Instance()->DoUpdate();
  EXPECT_FALSE(GateShut());
  DynamicGroupManager::Instance()->SetGroupEnable(1001, true);
  DynamicObstacleManager::Instance()->DoUpdate();
  EXPECT_TRUE(GateShut());
}

}  // namespace
}  // namespace map_test
