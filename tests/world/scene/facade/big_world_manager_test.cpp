/*
 * Checks what the world facade answers when there is little or nothing behind it: no troops, no
 * navigation mesh, no colliders. The queries then give fixed defaults, which callers must tell
 * from real results by the separate yes or no answers. Two tests cover state kept elsewhere: a
 * road bake setting asked for before the world exists, and a user interface input that is switched
 * off. Calling World() creates the facade, so the moment of the first call matters.
 */
#include "world/scene/facade/big_world_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/object.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/event_system.h"
#include "shell/quality/game_quality.h"
#include "shell/world_hooks.h"
#include "world/actors/building/bake_city_road_render.h"

namespace {

class BigWorldFacadeTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (auto* world = BigWorldManager::TryInstance()) world->OnDestroy();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
  }
  static BigWorldManager* World() { return BigWorldManager::Instance(); }
};

TEST_F(BigWorldFacadeTest, ACityRoadBakeAskedBeforeTheWorldReachesItOnceTheWorldIsMade) {
  // Hooks left by an earlier world would apply the setting at once, so they are emptied first.
  WorldHooks() = {};
  GameQuality::Instance()->OpenBakeRoad(1, 512, 1);
  EXPECT_EQ(BakeCityRoadRender::size, 1024) << "no world yet: kept for it";
  // Called only for its effect: making the world applies the setting that was kept.
  World();
  EXPECT_EQ(BakeCityRoadRender::size, 512);
  EXPECT_TRUE(BakeCityRoadRender::isBakeShadow);
  GameQuality::Instance()->OpenBakeRoad(0, 256, 0);
  EXPECT_EQ(BakeCityRoadRender::size, 256) << "with a world: at once";
  EXPECT_FALSE(BakeCityRoadRender::Enable);
  // The bake configuration is static and outlives the test, so the size of 1024 expected at the
  // top is put back.
  BakeCityRoadRender::ChangeConfig(true, false, 1024);
  GameQuality::Instance()->OnDestroy();
}

TEST_F(BigWorldFacadeTest, KindCodesAndMapPositions) {
  // The kind sits in the ten bits from bit 30 up. For 5 * 2^30 + 7 the low 7 drops out and 5
  // remains; 1024 needs an eleventh bit, which is cut off and leaves 0. A 64-bit type is needed
  // because 5 * 2^30 does not fit in 32 bits.
  const int64_t kind = int64_t(1) << 30;
  EXPECT_EQ(BigWorldManager::GetType(5 * kind + 7), 5);
  EXPECT_EQ(BigWorldManager::GetType(1024 * kind), 0) << "ten bits only";
  // The map's second coordinate becomes the world's z, with a height of 0.
  EXPECT_EQ(World()->CovertToWorldPos({5, 9}), velk::Vector3(5, 0, 9));
  EXPECT_EQ(World()->GetCurrLodId(), -1) << "before the first band";
}

TEST_F(BigWorldFacadeTest, MissingTroopsAndUnreachablePathsAnswerTheirDefaults) {
  // The default here is 1 in both directions, while the missing troop's position is zero.
  EXPECT_EQ(World()->GetArmBloodPresent(42), velk::Vector2(1, 1));
  EXPECT_EQ(World()->GetArmyPos(42), velk::Vector2::Zero());
  EXPECT_FALSE(World()->IsExistArmy(42));
  World()->PlayArmyAnmi(42, 6);  // no troop, no state: nothing happens

  // Without a navigation mesh no path is complete: the two points stand for it.
  const std::vector<velk::Vector2> path = World()->GetNavigationPath({0, 0}, {3, 4});
  EXPECT_EQ(path, (std::vector<velk::Vector2>{{0, 0}, {3, 4}}));
  // The distance is that of the substitute path, a straight line of length 5, so a plausible
  // figure does not mean the point can be reached.
  EXPECT_FLOAT_EQ(World()->GetNavigationDistance({0, 0}, {3, 4}), 5.0f);
  EXPECT_FALSE(World()->IsPosCanReach({0, 0}, {3, 4}));
}

TEST_F(BigWorldFacadeTest, CastsWithoutHitsLeaveTheirStatedDefaults) {
  // Both outputs start with stale values to show that a miss overwrites them.
  velk::Vector3 pos{9, 9, 9};
  velk::SceneObject* go = velk::SceneObject::Create("stale");
  EXPECT_FALSE(World()->LaunchOneRay({0, 10, 0}, {0, -1, 0}, 100, pos, go));
  EXPECT_EQ(pos, velk::Vector3::Zero());
  EXPECT_EQ(go, nullptr);
  EXPECT_FALSE(World()->BoxCastAll({0, 10, 0}, {1, 1, 1}, {0, -1, 0}, {}, pos));
  // A missed box cast leaves one in each coordinate where a missed ray leaves zero, so callers
  // should go by the returned flag and not by the point.
  EXPECT_EQ(pos, velk::Vector3::One());
}

TEST_F(BigWorldFacadeTest, TheUiInputSwitchedOffCanBeSwitchedOnAgain) {
  auto* events = velk::SceneObject::Create("EventSystem")->AddComponent<velk::EventSystem>();
  World()->ControlUITap(false);
  EXPECT_FALSE(events->IsEnabled());
  // The switched-off input can't be found through Current, so the facade has to reach it another
  // way to switch it on again.
  ASSERT_EQ(velk::EventSystem::Current(), nullptr) << "a switched-off input is not current";
  World()->ControlUITap(true);
  EXPECT_TRUE(events->IsEnabled());
  EXPECT_EQ(velk::EventSystem::Current(), events);
}

}  // namespace
