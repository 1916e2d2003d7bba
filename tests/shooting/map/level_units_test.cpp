// The map objects inside a running level: waves on the ring around the main player, the level
// lost with its protected unit group, and trigger colliders stepped by the main player.
#include <gtest/gtest.h>

#include "../fixture/level_fixture.h"
#include "engine/scene/transform.h"
#include "shooting/map/dynamic_collider_manager.h"
#include "shooting/map/dynamic_unit_manager.h"
#include "shooting/map/map_dynamic_area.h"
#include "shooting/map/map_dynamic_object.h"

namespace shooting_test {
namespace {

using Velk::ShootingGame::DynamicColliderManager;
using Velk::ShootingGame::DynamicUnitManager;
using Velk::ShootingGame::EMapColliderState;
using Velk::ShootingGame::MapDynamicCollider;
using Velk::ShootingGame::MapDynamicUnit;

class LevelUnitsTest : public LevelWorld {
 protected:
  void SetUp() override {
    LevelWorld::SetUp();
    DefineSides();
  }

  /// A spawner of monsters in unit group 3.
  MapDynamicUnit* AddSpawner(bool roguelike, std::vector<velk::Vector3> slots) {
    auto unit = velk::MakeRef<MapDynamicUnit>(nullptr, true, 5001, kMonster, 1, 3, std::move(slots),
                                              std::vector<float>{}, 0, 1.0f, 2.2f, 1.0f, 0, 100, 1,
                                              roguelike, 0.0f, 1000.0f, 3, 6, 1000.0f, 2, false);
    mapConfig->units.push_back(unit);
    return unit.Get();
  }

  /// The spawner of the running level (its private copy).
  static MapDynamicUnit& Spawner() { return *DynamicUnitManager::Instance()->GetDynamicUnits()[0]; }

  static int Living(const MapDynamicUnit& unit) {
    int living = 0;
    for (const auto& link : unit.chaStateList) {
      if (ChaState* character = link.Get(); character && !character->IsDead) ++living;
    }
    return living;
  }
};

TEST_F(LevelUnitsTest, WavesComeBelowTheirMinimumAndReusedBodiesAreNotCountedTwice) {
  AddSpawner(true, {{0, 0, 0}, {1, 0, 0}});
  ASSERT_TRUE(Load(Record()));
  Frame();
  EXPECT_EQ(Living(Spawner()), 2);
  Frame();
  EXPECT_EQ(Living(Spawner()), 4) << "still below the minimum of 3: a second wave";
  Frame(3);
  EXPECT_EQ(Living(Spawner()), 4) << "at or above the minimum the interval rules";
  // Every unit dies and goes back to the pool; the next waves take the same bodies.
  for (const auto& link : Spawner().chaStateList) {
    ChaState* unit = link.Get();
    unit->IsDead = true;
    registry->PoolClose(unit);
  }
  Frame();
  EXPECT_EQ(Living(Spawner()), 2);
  // The reused bodies live in their new slots only: the count is 2, below the minimum again.
  Frame();
  EXPECT_EQ(Living(Spawner()), 4);
  EXPECT_EQ(Spawner().chaStateList.size(), 8u);
}

TEST_F(LevelUnitsTest, TheLevelIsLostWhenItsProtectedUnitGroupIsDead) {
  AddSpawner(false, {{3, 0, 3}});
  mapConfig->levelInfo.protectUnitGroupId = 3;
  ASSERT_TRUE(Load(Record()));
  Frame(2);
  ChaState* unit = DynamicUnitManager::Instance()->GetUnitById(5001);
  ASSERT_NE(unit, nullptr);
  EXPECT_NEAR(unit->Position().x, 3.0f, 1e-4f);
  EXPECT_TRUE(Notices(9).empty());
  unit->IsDead = true;
  Frame(2);
  ASSERT_EQ(Notices(9).size(), 1u);
  EXPECT_EQ(Notices(9)[0], "10001 9.0 2.0 2.0");
}

TEST_F(LevelUnitsTest, TriggerCollidersStepWithTheMainPlayerAndHoldWhileSwitchedOff) {
  auto trigger =
      velk::MakeRef<MapDynamicCollider>(nullptr, true, 4001, Velk::ShootingGame::Shape(1.0f));
  trigger->position = {4, 0, 0};
  mapConfig->collider.push_back(trigger);
  ASSERT_TRUE(Load(Record()));
  DynamicColliderManager* colliders = DynamicColliderManager::Instance();
  MapDynamicCollider* collider = colliders->GetColliderById(4001);
  ASSERT_NE(collider, nullptr);
  velk::Transform* body = level->GetMainPlayer()->transform.Get();
  auto stepAt = [&](float x) {
    body->SetPosition({x, 0, 0});
    Frame();
    return collider->colliderState;
  };
  EXPECT_EQ(stepAt(0.0f), EMapColliderState::None);
  EXPECT_EQ(stepAt(4.0f), EMapColliderState::Enter);
  EXPECT_EQ(stepAt(4.5f), EMapColliderState::Stay);
  // Switched off with the player inside, it keeps its state; back on with the player gone, it
  // leaves once and then rests.
  colliders->SetColliderEnable(4001, false);
  EXPECT_EQ(stepAt(0.0f), EMapColliderState::Stay);
  colliders->SetColliderEnable(4001, true);
  EXPECT_EQ(stepAt(0.0f), EMapColliderState::Exit);
  EXPECT_EQ(stepAt(0.0f), EMapColliderState::None);
  // In and out again within two frames.
  EXPECT_EQ(stepAt(4.0f), EMapColliderState::Enter);
  EXPECT_EQ(stepAt(0.0f), EMapColliderState::Exit);
}

}  // namespace
}  // namespace shooting_test
