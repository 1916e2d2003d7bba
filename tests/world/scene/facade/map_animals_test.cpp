// The world facade ties the map's animals to the troops' baked role controller.
#include <gtest/gtest.h>

#include "../../troops/bake/bake_fixture.h"
#include "world/actors/base/trans_agent.h"
#include "world/map/decoration/map_animal_hooks.h"
#include "world/scene/facade/big_world_manager.h"

namespace {

// The world is destroyed ahead of the bake fixture's own tear-down.
class MapAnimalsTest : public bake_test::BakeTest {
 protected:
  void TearDown() override {
    if (auto* world = BigWorldManager::TryInstance()) world->OnDestroy();
    BakeTest::TearDown();
  }
};

TEST_F(MapAnimalsTest, OnceTheWorldIsMadeAnAnimalStartsItsModelsControllerAndPlaysThroughIt) {
  // Empty hooks stand for the time before a world, whatever an earlier test left behind.
  MapAnimals() = {};
  // The role id of 7 differs from the -101 passed in later, so the change made by binding can be
  // seen.
  bake_test::Model model =
      MakeModel(SharedMaterial("Deer"), bake_test::Clips(AnimType::Run), /*roleId=*/7);
  velk::Transform* root = model.controller->GetTransform();
  TransAgent agent;
  EXPECT_EQ(MapAnimals().BindController(root, -101, &agent), nullptr) << "no world: no hooks";

  // Making the world is what installs the hooks; its result is not needed.
  BigWorldManager::Instance();
  velk::Component* controller = MapAnimals().BindController(root, -101, &agent);
  ASSERT_EQ(controller, model.controller);
  // Binding returns the controller found at the model's root and starts it under the given id.
  EXPECT_EQ(model.controller->GetRoleId(), -101);
  MapAnimals().Play(controller, AnimType::Run);
  EXPECT_EQ(model.controller->GetCurrAnimType(), AnimType::Run);
  MapAnimals().Play(controller, AnimType::Idle);
  EXPECT_EQ(model.controller->GetCurrAnimType(), AnimType::Idle);

  // An object without a controller gives null even though the hooks are in place.
  velk::SceneObject* rock = velk::SceneObject::Create("Rock");
  EXPECT_EQ(MapAnimals().BindController(rock->GetTransform(), -101, &agent), nullptr);
}

}  // namespace
