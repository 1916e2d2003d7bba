/*
 * Drives the arm manager from spawn to removal and reads the outcome from the pair it keeps for a
 * uid, a logic arm (LArm) and a render arm (RArm). Spawn() queues an arm's start and DeleteArm()
 * its removal, so a test calls Frame() before it looks at the render arm or at the effect of a
 * queued call. Scale, camera level and placement mode are set on the manager, which hands them on
 * to its arms. The later fixtures cover marching in formation, castle placement and the death
 * formation.
 */
#include <span>
#include <string>

#include "../../../script/script_fixture.h"
#include "arm_fixture.h"
#include "assets/facade/res_manager.h"
#include "assets/system/asset_system.h"
#include "common/camera/scene_camera_helper.h"
#include "engine/anim/model_asset.h"
#include "engine/base/log.h"
#include "engine/content/builtin_resources.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "one_node_model.h"
#include "world/troops/arm/r_arm_group.h"
#include "world/troops/arm/r_player_arm.h"

namespace {

class ArmManagerTest : public ArmFixture {
 protected:
  ArmManager* manager() { return ArmManager::Instance(); }
};

// The queue drains as 10, 6, 2, 0. With 6 left, uids 1 to 4 are created and the others are not,
// which the inner loop states as uid <= 10 - left. The logic arm can be found before its start, so
// a non-null GetArmy() does not mean that the arm has started.
TEST_F(ArmManagerTest, AtMostFourRenderArmsStartEachFrame) {
  for (int64_t uid = 1; uid <= 10; ++uid)
    Spawn(uid, uid % 2 == 0);
  EXPECT_NE(manager()->GetArmy(7), nullptr);
  EXPECT_EQ(manager()->DelaySpawnCount(), 10u);
  const size_t expected[] = {6, 2, 0};
  for (size_t left : expected) {
    Frame(0.1f);
    EXPECT_EQ(manager()->DelaySpawnCount(), left);
    // They start in the order they were queued.
    for (int64_t uid = 1; uid <= 10; ++uid)
      EXPECT_EQ(manager()->GetArmy(uid)->_isCreate, uid <= int64_t(10 - left)) << uid;
  }
  EXPECT_TRUE(manager()->GetArmy(10)->_isCreate);
  EXPECT_EQ(manager()->GetRArmy(10)->GetArmGroup().size(), 1u);
  EXPECT_NE(dynamic_cast<RPlayerArm*>(manager()->GetRArmy(1)), nullptr);
}

TEST_F(ArmManagerTest, DeletionsAreQueuedAndASpawnCancelsThem) {
  LArm* first = Spawn(1);
  Spawn(2);
  manager()->DeleteArm(1);
  manager()->DeleteArm(2);
  // Spawning a uid whose removal is still queued hands back the same logic arm and drops the
  // removal, so after the frame only uid 2 is gone.
  EXPECT_EQ(Spawn(1), first);
  Frame(0.1f);
  EXPECT_EQ(manager()->GetArmy(1), first);
  EXPECT_EQ(manager()->GetArmy(2), nullptr);
  EXPECT_EQ(manager()->GetRArmy(2), nullptr);
  // The arm deleted before its start left the start queue too.
  EXPECT_EQ(manager()->DelaySpawnCount(), 0u);
  // A uid without an arm is answered with zero and false, so a zero position does not prove that
  // an arm stands there.
  EXPECT_EQ(manager()->GetArmPos(2), velk::Vector3::Zero());
  EXPECT_FALSE(manager()->IsArmShowHud(2));
}

TEST_F(ArmManagerTest, AReusedLogicArmNoLongerReachesItsOldRenderArm) {
  // These references keep both objects alive past DeleteArmAtOnce(), so they can still be used
  // once the manager has let go of them.
  velk::Ref<LArm> logic(Spawn(1));
  Frame(0.1f);
  velk::Ref<RArm> render(manager()->GetRArmy(1));
  manager()->DeleteArmAtOnce(1);
  EXPECT_FALSE(render->GetIsEnable());
  // Cleared so that the last check sees just what Enable() and the message cause.
  events.clear();
  logic->Enable();
  logic->SendMessage(int(GameDefine::ArmMsg::SELECT_SELF), {});
  EXPECT_FALSE(render->GetIsEnable());
  EXPECT_TRUE(events.empty());
}

TEST_F(ArmManagerTest, RayHitsPreferTheOwnArm) {
  struct Case {
    int64_t own;
    int64_t foreign;
    std::vector<int64_t> listed;
  };
  // Both arms are hit in each case. The list runs by uid and ends with the own arm: own 5 gives
  // {3, 5}, while own 3 gives {3} and leaves foreign 5 out.
  const Case cases[] = {{5, 3, {3, 5}}, {3, 5, {3}}};
  for (const Case& test : cases) {
    LArm* own = Spawn(test.own, true);
    LArm* foreign = Spawn(test.foreign, false);
    Frame(0.1f);
    std::vector<velk::SceneObject*> hits{
        manager()->GetRArmy(test.own)->GetTarget()->GetSceneObject(),
        manager()->GetRArmy(test.foreign)->GetTarget()->GetSceneObject()};
    std::vector<LActor*> list;
    // 7 is no valid index for two hits, so reading 0 afterwards shows that the call wrote it.
    int index = 7;
    EXPECT_TRUE(manager()->OnCastArrar(hits, list, index, velk::Vector3::Zero(), false));
    std::vector<int64_t> listed;
    for (LActor* actor : list)
      listed.push_back(static_cast<LArm*>(actor)->ArmId);
    EXPECT_EQ(listed, test.listed);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(own->castIndex, 0);
    EXPECT_EQ(foreign->castIndex, 1);
    // Both go at once because the next case uses the same two uids with own and foreign swapped.
    manager()->DeleteArmAtOnce(test.own);
    manager()->DeleteArmAtOnce(test.foreign);
  }
  std::vector<LActor*> none;
  int index = 0;
  EXPECT_FALSE(manager()->OnCastArrar({}, none, index, velk::Vector3::Zero(), false));
  EXPECT_EQ(index, -1);
}

TEST_F(ArmManagerTest, SoldierScaleChangesOnlyBeyondItsTolerance) {
  LArm* arm = Spawn(1);
  Frame(0.1f);
  // A change of 0.005 is dropped and one of 0.5 is applied. The frame after each call gives the
  // arm its chance to take the new scale.
  manager()->SetArmScale(1.005f);
  Frame(0.1f);
  EXPECT_FLOAT_EQ(arm->GetCurScale(), 1.0f);
  manager()->SetArmScale(1.5f);
  Frame(0.1f);
  EXPECT_FLOAT_EQ(arm->GetCurScale(), 1.5f);
  EXPECT_FLOAT_EQ(manager()->GetRArmy(1)->GetSoldierScale(), 1.5f);
}

TEST_F(ArmManagerTest, FormationLevelsFollowTheCameraLevel) {
  manager()->SetConfiguration({5, 0, 8}, 2, 4);
  struct Step {
    int lod;
    Format player;
    Format monster;
    Format newPlayer;
  };
  // The camera levels lie around the values configured above: 1 and 3 on either side of 2, 4 on 4
  // itself, 6 beyond 5 and 9 beyond 8. The same level can therefore hide player arms and still
  // show monsters, as 6 does.
  const Step steps[] = {
      {1, Format::Lodest, Format::Lodest, Format::Lodest},
      {3, Format::Lod, Format::Lod, Format::Lod},
      {4, Format::Normal, Format::Normal, Format::Lod},
      {6, Format::Disable, Format::Normal, Format::Lod},
      {9, Format::Disable, Format::Disable, Format::Lod},
  };
  for (const Step& step : steps) {
    manager()->EnterLod(step.lod);
    EXPECT_EQ(manager()->GetArmCurrForamtLevel(ArmType::HUMEN), step.player) << step.lod;
    EXPECT_EQ(manager()->GetArmCurrForamtLevel(ArmType::Gather), step.player) << step.lod;
    EXPECT_EQ(manager()->GetArmCurrForamtLevel(ArmType::MONSTER), step.monster) << step.lod;
    EXPECT_EQ(manager()->GetArmCurrForamtLevel(ArmType::NEWHUMEN), step.newPlayer) << step.lod;
  }
  // The camera level is still 9 here. Disable outranks the simple mode, so monsters stay hidden,
  // while NEWHUMEN goes from Lod to Simple.
  manager()->SetToSimple(true);
  EXPECT_EQ(manager()->GetArmCurrForamtLevel(ArmType::MONSTER), Format::Disable);
  EXPECT_EQ(manager()->GetArmCurrForamtLevel(ArmType::NEWHUMEN), Format::Simple);
}

TEST_F(ArmManagerTest, TheCameraLevelEventSetsTheReplacementScale) {
  manager()->Init();
  LodChangeMessage message;
  message.CurFovVal = 0.35f;
  EventManager::Instance()->PostMessage(EEventType::OnCameraLodChange, &message);
  EXPECT_FLOAT_EQ(manager()->GetlodScale(), 2.7f);
  EXPECT_EQ(manager()->GetArmCurrForamtLevel(ArmType::MONSTER), Format::Normal);
}

TEST_F(ArmManagerTest, StandGridAndReplacementScale) {
  EXPECT_EQ(manager()->GetPosWithId(0), velk::Vector3(-5.5f, 0.0f, -5.5f));
  // Steps of 0.1 from -5.5 to 5.5 make 111 places a row, so id 112 is one row and one column on
  // from id 0.
  EXPECT_EQ(manager()->GetPosWithId(112), velk::Vector3(-5.4f, 0.0f, -5.4f));
  // The scale is no single straight line: it gains 2.0 over the first 0.42 of input and another
  // 2.0 over the next 1.05.
  EXPECT_FLOAT_EQ(manager()->CalReplaceScale(-0.07f), 0.7f);
  EXPECT_FLOAT_EQ(manager()->CalReplaceScale(0.35f), 2.7f);
  EXPECT_FLOAT_EQ(manager()->CalReplaceScale(1.4f), 4.7f);
}

TEST_F(ArmManagerTest, CastleFootprintTestsEveryArm) {
  LArm* near = Spawn(1, true, ArmType::HUMEN, 1, {1.0f, 0.0f, 0.0f});
  LArm* far = Spawn(2, false, ArmType::HUMEN, 1, {50.0f, 0.0f, 0.0f});
  Spawn(3, false);
  near->collisionSize = 2.0f;
  far->collisionSize = 2.0f;
  // False means that an arm is in the way. Half of each size counts: 1 + 1 = 2 is more than the
  // distance of 1 to the near arm, and the far arm being clear must not hide that. From x = 20 the
  // two are 19 and 30 away, so the place is free.
  EXPECT_FALSE(manager()->CheckIntersectWithCastle(velk::Vector3::Zero(), 2.0f));
  EXPECT_TRUE(manager()->CheckIntersectWithCastle({20.0f, 0.0f, 0.0f}, 2.0f));
}

}  // namespace

namespace {

class ArmFormationTest : public ArmFixture {};

TEST_F(ArmFormationTest, GroupsMarchOnTheirAnchorsAlongThePath) {
  LArm* arm = Spawn(1, true, ArmType::HUMEN, 2, {0.0f, 0.0f, 20.0f});
  Frame(0.1f);
  RArm* render = ArmManager::Instance()->GetRArmy(1);
  ASSERT_EQ(render->GetArmGroup().size(), 2u);
  serverMs = 1000.0;
  // The arm stands 20 from the path's start and is put onto the path. 30 units at 3 a second take
  // the 10000 ms given, so the 20 frames of 0.1 s below bring it to z = 6.
  ArmManager::Instance()->MoveArmy(1, {{0.0f, 0.0f}, {0.0f, 30.0f}}, 3.0f, 1000.0, 10000.0);
  for (int i = 0; i < 20; ++i) {
    Frame(0.1f);
    const velk::Vector3 at = arm->GetCurPosition();
    // The two groups keep 1 to the left and 1 to the right of the arm. This is compared exactly in
    // each frame, so a group that lags behind its anchor fails.
    EXPECT_EQ(render->GetArmGroup()[0]->GetCurrPos(), at + velk::Vector3(-1.0f, 0.0f, 0.0f));
    EXPECT_EQ(render->GetArmGroup()[1]->GetCurrPos(), at + velk::Vector3(1.0f, 0.0f, 0.0f));
  }
  EXPECT_NEAR(arm->GetCurPosition().z, 6.0f, 0.05f);
  EXPECT_EQ(render->GetDir(), velk::Vector3::Forward());
  EXPECT_EQ(render->Get_curRState(), GameDefine::ArmRState::WALK);
}

}  // namespace

namespace {

class ArmPlacementTest : public ArmFixture {};

TEST_F(ArmPlacementTest, CastlePlacementModeReachesArmsStartedLater) {
  Spawn(1);
  Frame(0.1f);
  RArm* first = ArmManager::Instance()->GetRArmy(1);
  ArmManager::Instance()->EnterArmyCollisionModel(true);
  EXPECT_TRUE(first->ShowCollisionArenaRequested());
  EXPECT_FALSE(first->BoxCollider()->IsEnabled());
  // This arm starts after the mode was switched on, so it has to pick the mode up at its start and
  // not from the call.
  Spawn(2);
  Frame(0.1f);
  EXPECT_TRUE(ArmManager::Instance()->GetRArmy(2)->ShowCollisionArenaRequested());
  ArmManager::Instance()->EnterArmyCollisionModel(false);
  EXPECT_TRUE(first->BoxCollider()->IsEnabled());
  EXPECT_FALSE(ArmManager::Instance()->GetRArmy(2)->ShowCollisionArenaRequested());
}

// The scripts give arms of kind 0 an arena of 3 steps (12 units across); its model is a model
// asset, as the sample's is.
class ArmArenaTest : public ArmFixture {
 protected:
  void SetUp() override {
    // Any GlobalConfig entry a script asks for is a function that returns nothing. The arena table
    // is the one real answer. The scripts are added before Start(), and the base fixture is set up
    // after it.
    scripts.Add(
        "main.lua",
        "GlobalConfig = setmetatable({}, { __index = function() return function() end end })\n"
        "function GetPlaceMonsterArenaConfig() return { { 0, 3 } } end\n"
        "return {}");
    scripts.Add("framework/Release.lua", "");
    LuaManager::Instance()->Start();
    ArmFixture::SetUp();
    Velk::Res::AssetSystem::ResetForTests();
    Velk::Res::AssetSystem::SetLoadMode(Velk::Res::EAssetLoadMode::ResourceMode);
    RegisterOneNodeModel("models/prefabs/castleArena", "arena");
  }
  void TearDown() override {
    // TryInstance() avoids creating a resource manager just to destroy it. It is torn down before
    // the asset system is reset.
    if (auto* resources = ResManager::TryInstance()) resources->OnDestroy();
    Velk::Res::AssetSystem::ResetForTests();
    ArmFixture::TearDown();
  }

  ScriptsInMemory scripts;
};

// Before, an arena that was no prefab did not load: the arms showed none in the placing mode and
// kept no castle off them.
TEST_F(ArmArenaTest, AModelAssetIsShownAsTheArenaAndKeepsCastlesOff) {
  Spawn(1);
  Frame(0.1f);
  ArmManager::Instance()->EnterArmyCollisionModel(true);
  // The resource manager gets a few updates to finish loading the arena, then the arm gets a frame
  // to take it on.
  for (int i = 0; i < 4; ++i)
    ResManager::Instance()->LateUpdate(0.0f);
  Frame(0.1f);
  LArm* arm = ArmManager::Instance()->GetArmy(1);
  ASSERT_NE(arm, nullptr);
  EXPECT_EQ(arm->collisionSize, 12.0f);
  // A castle arena of 24 across overlaps the arm's within 18 units of it.
  EXPECT_FALSE(ArmManager::Instance()->CheckIntersectWithCastle({17.0f, 0.0f, 0.0f}, 24.0f));
  EXPECT_TRUE(ArmManager::Instance()->CheckIntersectWithCastle({18.5f, 0.0f, 0.0f}, 24.0f));
}

TEST_F(ArmPlacementTest, DeathFormationOnce) {
  auto config = velk::MakeRef<FormationNewConfig>();
  auto death = velk::MakeRef<FormationGroupData>();
  death->ID = 9;
  death->formatType = 2;
  death->formatRoleType = "fallen";
  death->pointList = {{0.0f, 0.0f}, {0.0f, 1.0f}};
  // One entry for each point above. The two points are what turns the arm's formation into two
  // groups below.
  death->formatDataID = {100, 100};
  config->_formationGroupData.push_back(death);
  ArmConfigManager::Instance()->IndexFormationConfig(config.Get());

  LArm* arm = Spawn(1);
  Frame(0.1f);
  ArmManager::Instance()->ChangeToDeathStatue(1, "fallen", {});
  EXPECT_TRUE(arm->isDeath);
  EXPECT_EQ(arm->formatGroupId, 9);
  EXPECT_EQ(ArmManager::Instance()->GetRArmy(1)->GetArmGroup().size(), 2u);
  // The capture begins after the first call, so the warning can only come from the second one,
  // made on an arm that is already dead.
  velk::LogCapture log;
  ArmManager::Instance()->ChangeToDeathStatue(1, "fallen", {});
  EXPECT_TRUE(log.Contains("军团已经死亡 uid=1", velk::LogLevel::Warning));
}

}  // namespace
