// The sample's home scripts place their buildings through the home's classes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../home_fixture.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "home/buildings/home_building_manager.h"
#include "home/buildings/home_nav_mesh_helper.h"
#include "home/buildings/l_home_building.h"
#include "home/buildings/r_home_building.h"

namespace home_test {
namespace {

// A file that cannot be opened gives an empty string and no error, so the caller has to check for
// that.
std::string SampleScript(const std::string& name) {
  std::ifstream in(std::string(VELK_SAMPLE_DIR) + "/scripts/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SampleHomeTest : public HomeWorld {
 protected:
  void SetUp() override {
    HomeWorld::SetUp();
    // The templates are served before the script places anything, since its buildings load their
    // models from these paths.
    for (const char* kind : {"house", "farm", "barracks", "tower"})
      velk::test::ServeTemplate(std::string("home/") + kind);
    const std::string home = SampleScript("Game/Home.lua");
    ASSERT_FALSE(home.empty());
    // The script file returns its table. The first returned value becomes the global Home, which
    // the two functions defined next look up when they are called.
    LuaManager::Instance()->Env()->SetGlobal(
        "Home", LuaManager::Instance()->Env()->Execute(home, "Game/Home").front());
    // Model records now come from the sample script itself, so the sizes checked below are the
    // sample's own.
    Run("function GetModelCSharpInfo(id) return Home.Model(id) end");
    Run("onEvent = function(id, ...) Home.HandleEvent(id, {...}) end");
    root = velk::SceneObject::Create("HomeRoot")->GetTransform();
    Give("root", root);
  }
  velk::Transform* root = nullptr;
};

TEST_F(SampleHomeTest, TheLayoutStandsOnItsFootprintsAndATapReachesTheScripts) {
  // The layout is placed twice to show that the second call adds nothing: the count stays at 4 and
  // no id is refused as live.
  Run("Home.PlaceBuildings(root)\nHome.PlaceBuildings(root)");
  HomeBuildingManager* homes = HomeBuildingManager::Instance();
  EXPECT_EQ(homes->AliveCount(), 4) << "placed once";
  Pump();
  RHomeBuilding* farm = homes->GetRBuilding(2);
  ASSERT_NE(farm, nullptr);
  ASSERT_NE(farm->Model(), nullptr);
  EXPECT_EQ(farm->Collider()->GetSize().x, 8.0f);
  EXPECT_EQ(farm->Collider()->GetSize().z, 4.0f);
  const velk::NavMeshObstacle* carved = HomeNavMeshHelper::Instance()->BuildObstacle(2);
  ASSERT_NE(carved, nullptr);
  // The carved obstacle has the same 8 by 4 footprint as the pick box, so what can be tapped and
  // what blocks the way agree.
  EXPECT_EQ(carved->GetSize(), velk::Vector3(8, 1, 4));

  LHomeBuilding* barracks = homes->GetLBuilding(3);
  barracks->OnTouchBegin();
  barracks->OnTouchEnd(WorldRayTarget::WorldActor, barracks, velk::Vector3());
  // The tap travels from the logic half through onEvent to Home.HandleEvent, which leaves the
  // building's id in this list.
  EXPECT_EQ(Global<std::vector<int64_t>>("Home.tapped"), (std::vector<int64_t>{3}));

  Run("Home.RemoveBuildings()");
  EXPECT_EQ(homes->AliveCount(), 0);
  EXPECT_EQ(HomeNavMeshHelper::Instance()->BuildObstacle(2), nullptr);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace home_test
