// City buildings: the builder's layout and progress, the building manager's pairs and pools, the
// logic building's messages and load bookkeeping, and the render building's message table.
#include <gtest/gtest.h>

#include "../castle/castle_fixture.h"
#include "engine/base/log.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "world/actors/building/building_manager.h"
#include "world/actors/building/city_building_builder.h"
#include "world/actors/building/l_city_building.h"
#include "world/actors/building/r_building_view.h"
#include "world/actors/building/r_city_building.h"
#include "world/actors/castle/l_castle.h"

namespace {

using castle_test::CastleWorld;
using Msg = GameDefine::CityBuildingMsg;

// The fixture gives each test an empty city, builder 9001 under a plain root, and a script table
// of model records. Tests pick a record by its model id to get a load that succeeds, a load that
// fails or a record that can't be used.
class CityBuildingTest : public CastleWorld {
 protected:
  void SetUp() override {
    CastleWorld::SetUp();
    AddPrefab("models/prefabs/citybuild", {"model"});
    AddPrefab("models/prefabs/house");
    AddPrefab("models/prefabs/tower");
    // Records 1 and 2 name served templates. Record 3 names a template that is not served, so its
    // load fails, and record 5 has a number where the skin path belongs, which makes the record
    // itself invalid.
    Run(R"(models = {
      [1] = {skin = "models/prefabs/house", scale = 1, rotate = 0, inCityScale = 1},
      [2] = {skin = "models/prefabs/tower", scale = 1, rotate = 90, inCityScale = 1},
      [3] = {skin = "models/prefabs/missing", scale = 1},
      [4] = {skin = "", scale = 1},
      [5] = {skin = 17},
    })");
    root = velk::SceneObject::Create("city")->GetTransform();
    builder = velk::MakeRef<CityBuildingBuilder>(9001, 1, root, true);
  }
  velk::Transform* root = nullptr;
  velk::Ref<CityBuildingBuilder> builder;
};

TEST_F(CityBuildingTest, RemapsExpandTheCityFromItsCorner) {
  // The first argument is a progress from 0 to 100: the scale starts at 0.16 and ends at 1.
  EXPECT_FLOAT_EQ(builder->ScaleRemap(100.0f, 7.0f), 1.0f);
  EXPECT_FLOAT_EQ(builder->ScaleRemap(0.0f, 10.0f), 0.16f);
  const velk::Vector3 p{0.5f, 0.2f, 1.0f};
  EXPECT_EQ(builder->LocalPositionRemap(0.0f, p, 0.5f), p);
  // Progress beyond 100 is treated as 100, so an overshooting caller does not push buildings past
  // their end position.
  EXPECT_EQ(builder->LocalPositionRemap(200.0f, p, 0.5f),
            builder->LocalPositionRemap(100.0f, p, 0.5f));
  // While there is no main building the expansion ends at the origin. Once one is spawned with a
  // city space of 50, the same call ends six half cells along x and z, so the result depends on
  // when it is asked for.
  EXPECT_EQ(builder->LocalPositionRemap(100.0f, p, 1.0f), velk::Vector3::Zero());
  builder->SpawnMainBuilding(50, 1, 10, 1, {63, 63}, false, false, false);
  const float a = 6.0f * GameDefine::CITY_PER_GRIDE_HALF_LENGTH;
  EXPECT_EQ(builder->LocalPositionRemap(100.0f, p, 1.0f), velk::Vector3(a, 0.0f, a));
}

TEST_F(CityBuildingTest, TheMainBuildingExpandsTheCityOnceAndKeepsItsSpace) {
  LCityBuilding* main = builder->SpawnMainBuilding(55, 1, 10, 1, {63, 63}, true, false, false);
  ASSERT_TRUE(main);
  EXPECT_TRUE(main->isMainBuilding);
  EXPECT_EQ(main->cityUid, 9001);
  // A size of 63 cells gives scale 1; the scale is the size divided by 63.
  EXPECT_FLOAT_EQ(main->GetCurScale(), 1.0f);
  // A second spawn returns the existing building and ignores the new space of 40, so the city
  // keeps 55.
  EXPECT_EQ(builder->SpawnMainBuilding(40, 1, 10, 1, {63, 63}, true, false, false), main);
  EXPECT_EQ(builder->citySpace(), 55);
  EXPECT_EQ(builder->GetmainBuilding(), main);
}

TEST_F(CityBuildingTest, BuildingsStandOnTheirCellsAndReportProgressCountingFailures) {
  builder->SpawnMainBuilding(55, 1, 10, 1, {4, 4}, false, false, false);
  LCityBuilding* second = builder->SpawnBuilding(2, 10, 2, {2, 3}, 56, 3, false, false, false);
  // Model 3 can't be loaded; the building still exists and takes part in the progress.
  builder->SpawnBuilding(3, 10, 3, {1, 1}, 0, 3, false, false, false);
  velk::LogCapture log;
  builder->SpawnBuilding(4, 10, 4, {1, 1}, 0, 3, false, false, false);
  EXPECT_EQ(second->GetbuildingIndex(), 56);
  RCityBuilding* render = BuildingManager::Instance()->GetRBuilding(2);
  const velk::Vector2 cell = GameUtility::ConvertBuildIndexToCityPosition(56);
  // The local position is the corner of the building's cell at height 0, not the middle of the
  // building.
  EXPECT_EQ(second->buildingLocalPos, velk::Vector3(cell.x, 0.0f, cell.y));
  EXPECT_EQ(render->GetTarget()->GetParent(), root);
  // A castle scales and turns its city: the positions follow the drawn node.
  root->SetPosition({100.0f, 0.0f, 50.0f});
  root->SetRotation(velk::Quaternion::AngleAxis(90.0f, velk::Vector3::Up()));
  root->SetLocalScale({4.0f, 4.0f, 4.0f});
  // The root has been moved, turned and scaled directly, so the manager's update runs before the
  // logic positions are compared with the drawn node.
  BuildingManager::Instance()->Update();
  const float half = GameDefine::CITY_PER_GRIDE_HALF_LENGTH;
  // The building covers 2 by 3 cells, so its centre lies 2 half cells along x and 3 along z from
  // its corner. The offset is added in the city's local space and then transformed, which lets the
  // root's turn and its scale of 4 apply to it too.
  const velk::Vector3 centre =
      root->TransformPoint(second->buildingLocalPos + velk::Vector3(2 * half, 0.0f, 3 * half));
  EXPECT_LT(velk::Vector3::Distance(second->GetCurPosition(), render->GetTarget()->GetPosition()),
            1e-4f);
  EXPECT_LT(velk::Vector3::Distance(second->GetCenterWorldPosition(), centre), 1e-4f);
  std::vector<float> progress;
  builder->AddModelListener(CityBuildingBuilder::LoadListener::Closure(
      nullptr, [&](float value) { progress.push_back(value); }));
  // A new listener is told the current progress at once, here 0 because no load has been delivered
  // yet.
  EXPECT_EQ(progress, std::vector<float>{0.0f});
  Pump();
  ASSERT_FALSE(progress.empty());
  // Four buildings were spawned, so 0.75 means three are counted as finished. Just two of them, 1
  // and 2, have a served skin, so a building that got no model is counted as well. Without that,
  // one bad model would hold the progress back.
  EXPECT_FLOAT_EQ(progress.back(), 0.75f);
  EXPECT_TRUE(render->GetCurrBuild()->ModelLoaded());
  EXPECT_FALSE(BuildingManager::Instance()->GetRBuilding(3)->GetCurrBuild()->ModelLoaded());
}

TEST_F(CityBuildingTest, ALateListenerHearsTheTrueResultOfEachLoad) {
  LCityBuilding* good = builder->SpawnBuilding(1, 10, 1, {1, 1}, 0, 3, false, false, false);
  LCityBuilding* bad = builder->SpawnBuilding(3, 10, 3, {1, 1}, 0, 3, false, false, false);
  // Both loads finish before anybody listens, so what the listeners hear next has to come from
  // results the buildings remembered.
  Pump();
  std::vector<std::pair<bool, bool>> heard;
  auto listener = LCityBuilding::ModelLoadResult::Closure(
      nullptr, [&](bool hd, bool ok) { heard.emplace_back(hd, ok); });
  good->AddModelLoadListener(listener);
  bad->AddModelLoadListener(listener);
  // The first value tells whether the result is for the HD model, the second whether the load
  // succeeded. The failed building reports false instead of a plain "finished".
  EXPECT_EQ(heard, (std::vector<std::pair<bool, bool>>{{false, true}, {false, false}}));
  heard.clear();
  // The listener stayed registered after its first call because the HD load was still open, so it
  // now hears that result too.
  good->SetModelLoadFinish(true, true);
  EXPECT_EQ(heard, (std::vector<std::pair<bool, bool>>{{true, true}}));
  int late = 0;
  good->AddModelLoadListener(LCityBuilding::ModelLoadResult::Closure(
      nullptr, [&](bool hd, bool ok) { ++late; }));  // both loads done: told once, not kept
  // The late listener was dropped after its one call, so a repeated finish leaves its count at 1.
  good->SetModelLoadFinish(true, true);
  EXPECT_EQ(late, 1);
}

TEST_F(CityBuildingTest, IdsMoveAndDeletedPairsGoBackToThePools) {
  BuildingManager* manager = BuildingManager::Instance();
  builder->SpawnBuilding(1, 10, 1, {1, 1}, 0, 3, false, false, false);
  RCityBuilding* render = manager->GetRBuilding(1);
  // The pair is kept and filed under the new id; the old id finds nothing, so callers holding it
  // must switch to 11.
  manager->ChangeBuildingUniquieId(1, 11);
  EXPECT_FALSE(manager->GetRBuilding(1));
  EXPECT_EQ(manager->GetRBuilding(11), render);
  manager->DeleteCityBuilding(11);
  EXPECT_EQ(manager->AliveCount(), 0);
  // A deleted building's node is not destroyed: it is hung under the pool's node and renamed,
  // ready for reuse.
  EXPECT_EQ(render->GetTarget()->GetParent(), manager->CacheUnUserPool());
  EXPECT_EQ(render->GetTarget()->GetSceneObject()->GetName(), "UnUsed cityBuilding");
  // Model 1 has the same skin path as the deleted building, and the pool is searched by that path,
  // not by id.
  LCityBuilding* again = builder->SpawnBuilding(5, 10, 1, {1, 1}, 0, 3, false, false, false);
  EXPECT_EQ(manager->GetRBuilding(5), render);  // the pool of the same path hands it back
  EXPECT_EQ(again->GetbuildingIndex(), 0);
}

TEST_F(CityBuildingTest, ClearingTheCityForgetsItsMainBuilding) {
  builder->SpawnMainBuilding(55, 1, 10, 1, {4, 4}, false, false, false);
  builder->ClearAllBuilding();
  // The builder must drop its pointer here, since the building it refers to has gone back to the
  // manager.
  EXPECT_EQ(builder->GetmainBuilding(), nullptr);
  EXPECT_EQ(BuildingManager::Instance()->AliveCount(), 0);
  // The second city shares the root but has its own uid. Its main building must not turn up in the
  // first builder, which was cleared and stays without one.
  auto otherCity = velk::MakeRef<CityBuildingBuilder>(9002, 1, root, false);
  LCityBuilding* other = otherCity->SpawnMainBuilding(55, 7, 10, 1, {4, 4}, false, false, false);
  EXPECT_EQ(builder->GetmainBuilding(), nullptr);
  EXPECT_NE(other, nullptr);
}

TEST_F(CityBuildingTest, ALevelUpKeepingThePathStaysInItsPool) {
  BuildingManager* manager = BuildingManager::Instance();
  LCityBuilding* building = builder->SpawnBuilding(1, 10, 1, {1, 1}, 0, 3, false, false, false);
  Pump();
  RCityBuilding* render = manager->GetRBuilding(1);
  velk::SceneObject* model = render->GetCurrBuild()->GetRoot();
  ASSERT_TRUE(model);
  // The level up changes the configuration id and leaves the model alone; the model is switched by
  // its own call.
  building->BuildingLevelUP(12, 0);
  EXPECT_EQ(building->confId, 12);
  // Asking for the model already shown keeps the very same scene object, so nothing is loaded
  // again.
  building->ChangeBuildingModel(1);
  EXPECT_EQ(render->GetCurrBuild()->GetRoot(), model);
  building->ChangeBuildingModel(2);
  // The wanted skin changes with the call, while the new model arrives with the next delivered
  // load.
  EXPECT_EQ(render->GetCurrBuild()->WantedSkin(), "models/prefabs/tower");
  Pump();
  EXPECT_TRUE(render->GetCurrBuild()->GetRoot());
  EXPECT_NE(render->GetCurrBuild()->GetRoot(), model);
  manager->DeleteCityBuilding(1);
  // The render building follows its current skin: after the switch it is found under the tower's
  // path, not under the path it was first spawned with.
  LCityBuilding* tower = builder->SpawnBuilding(6, 10, 2, {1, 1}, 0, 3, false, false, false);
  EXPECT_EQ(manager->GetRBuilding(6), render);  // pooled under the tower's path now
  EXPECT_EQ(tower->modelId, 2);
}

TEST_F(CityBuildingTest, RenderMessagesCheckTheirArguments) {
  LCityBuilding* building = builder->SpawnBuilding(1, 10, 1, {2, 2}, 0, 3, false, false, false);
  RCityBuilding* render = BuildingManager::Instance()->GetRBuilding(1);
  EXPECT_TRUE(render->RootCollider()->IsEnabled());
  velk::LogCapture log;
  // The four messages have, in turn, no argument, a plain integer for the space, too few
  // arguments, and text where the hit's duration belongs. Each is logged once and skipped, so the
  // collider keeps its state.
  building->SendMessage(int(Msg::BOXCOLLIDERVISIBLE), {});
  building->SendMessage(int(Msg::CHANGEBUILDINGSPACE), {int64_t(3)});
  building->SendMessage(int(Msg::BEGINBUILDUPDATE), {std::string("a"), std::string("b"), 1.0});
  building->SendMessage(int(Msg::ONBUILDINGHIT), {true, std::string("long")});
  EXPECT_EQ(log.Count(velk::LogLevel::Error), 4u);
  EXPECT_TRUE(render->RootCollider()->IsEnabled());
  // The two zeros are not treated alike: {5, 0} gives a depth of 0, but {0, 5} still leaves a
  // width of five cells. Keep this in mind before simplifying the size calculation.
  building->SetBuildSpace({5, 0});
  EXPECT_FLOAT_EQ(render->RootCollider()->GetSize().z, 0.0f);
  building->SetBuildSpace({0, 5});
  EXPECT_FLOAT_EQ(render->RootCollider()->GetSize().x, 5.0f * GameDefine::CITY_PER_GRIDE_LENGTH);
  building->SetBoxColliderVisible(false);
  EXPECT_FALSE(render->RootCollider()->IsEnabled());
  // This message needs no arguments; afterwards the node carries the building's id as its name.
  building->SendMessage(int(Msg::RECHANGEUID), {});
  EXPECT_EQ(render->GetTarget()->GetSceneObject()->GetName(), "1");
}

TEST_F(CityBuildingTest, AModelRecordThatIsNoRecordIsLoggedAndLeftUncached) {
  velk::LogCapture log;
  // Caching the record logs an error and stores nothing, so the path lookup reports failure.
  BuildingManager::Instance()->CacheModelConf(5);
  EXPECT_FALSE(BuildingManager::Instance()->GetModelPath(5, true));
  EXPECT_GE(log.Count(velk::LogLevel::Error), 1u);
  BuildingManager::Instance()->CacheModelConf(2);
  // After the cache is marked dirty, the skin and rotation still match the script's record, but
  // inCityScale reads 0 although the script says 1.
  BuildingManager::Instance()->SetCacheModelConfDirty();
  const ModelConfInfo conf = BuildingManager::Instance()->GetModelConf(2);
  EXPECT_EQ(conf.skin, "models/prefabs/tower");
  EXPECT_EQ(conf.rotate, 90.0f);
  EXPECT_EQ(conf.inCityScale, 0.0f);
}

// This test needs no world: the building is made directly and its handler stands in for the render
// building, so it shows exactly what the logic side sends.
TEST(LogicCityBuildingTest, MessagesCarryExactlyTheirArguments) {
  auto building = velk::MakeRef<LCityBuilding>();
  std::vector<std::pair<int, size_t>> sent;
  building->MessageHandler = velk::Delegate<bool(int, const ActorMsgParams&)>::Closure(
      nullptr, [&](int message, const ActorMsgParams& ps) {
        // Recording the argument count matters because stopping and playing an effect use the same
        // message and differ in having 2 or 4 arguments.
        sent.emplace_back(message, ps.size());
        return true;
      });
  building->uniqueId = 42;
  building->BuildingLevelUP(3, 0);
  EXPECT_TRUE(sent.empty());
  building->StopBuildingEffect("fx");
  building->PlayBuildingEffect("fx", velk::Vector3::One());
  building->ResetBuildingUpdate();
  EXPECT_EQ(sent, (std::vector<std::pair<int, size_t>>{{int(Msg::CONTROLBUILDEFFECT), 2},
                                                       {int(Msg::CONTROLBUILDEFFECT), 4},
                                                       {int(Msg::RESETBUILDINGUPDATE), 0}}));
  EXPECT_EQ(building->ToString(), "LCityBuilding42");
}

}  // namespace
