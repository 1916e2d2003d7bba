// The node handlers of the map events on a loaded level: what each kind hands the scripts and
// when its node completes, the kinds that act on characters, audio and the camera, the checked
// reading of parameters, and the pickups with their item records.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../fixture/level_fixture.h"
#include "engine/base/log.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/tween/tween.h"
#include "shooting/events/map_event_funs.h"
#include "shooting/events/map_event_manager.h"
#include "shooting/map/dynamic_collider_manager.h"
#include "shooting/map/dynamic_unit_manager.h"
#include "shooting/map/dynamic_view_manager.h"
#include "shooting/map/map_dynamic_area.h"
#include "shooting/map/map_dynamic_object.h"
#include "shooting/presentation/shoot_camera_manager.h"
#include "shooting/runtime/bullet/weapon_info.h"
#include "shooting/runtime/character/cha_control_state.h"

namespace shooting_test {
namespace {

using namespace Velk::ShootingGame;
using Kind = EMapEventDoType;

/// Each 10000 event as "sub-code node values...", numbers in %g, vectors as (x,y[,z]); with
/// `completeNodes` the scripts complete every node they are handed.
constexpr const char* kRecorder = R"lua(
got = {}
completeNodes = false
local function show(v)
  if type(v) == "number" then return string.format("%g", v) end
  if type(v) == "userdata" then
    local ok, z = pcall(function() return v.z end)
    if ok and z then return string.format("(%g,%g,%g)", v.x, v.y, z) end
    local okx, x = pcall(function() return v.x end)
    if okx and x then return string.format("(%g,%g)", v.x, v.y) end
  end
  return tostring(v)
end
onEvent = function(id, list)
  if id ~= 10000 or type(list) ~= "table" then return end
  local parts = {}
  for i = 1, list.n do parts[i] = i == 2 and "node" or show(list[i]) end
  got[#got + 1] = table.concat(parts, " ")
  if completeNodes and list[2] then list[2].isComplete = true end
end
function GetStageIsPass() return stagePassed end
items = {}
function GetShootItemCSharpInfo(id) return items[id] end
function GetDropCSharpInfo(id) return dropTables and dropTables[id] end
)lua";

// Each test starts one node as an event of its own and compares what reaches the scripts. The
// recorder and weapon 2 are in place before the level loads, and the event engine starts after it.
class MapEventHandlersTest : public LevelWorld {
 protected:
  static constexpr int kTeammateDialog = 77;
  static constexpr int kBoss = 51;

  void SetUp() override {
    LevelWorld::SetUp();
    Run("ShootData = { DceShootClientReportLog = function() end }");
    Run(kRecorder);
    DefineWeapon(2, "gunType = 1, ballistic = {1}, modelPath = 'Models/test/gun1'");
    ASSERT_TRUE(Load(Record()));
    events = MapEventManager::Instance();
    events->StartEvent();
    player = level->GetMainPlayer();
    ASSERT_TRUE(player);
  }

  /// Runs one node as an event of its own, through a frame of the level.
  velk::Ref<MapEventNode> RunNode(Kind kind, MapEventParams params, int frames = 1) {
    // The node becomes the whole of a passive event that cannot repeat, behind a Wait trigger, so
    // it starts by id and not by itself in some other frame. The returned reference keeps the node
    // readable after its event has finished and left the engine.
    auto node = velk::MakeRef<MapEventNode>();
    node->SetData(kind, std::move(params));
    auto model = velk::MakeRef<MapEventModel>(std::vector<velk::Ref<MapEventNode>>{node}, 0,
                                              EMapEventRunType::passive, "", false, false, "");
    events->allTriggerList.push_back(
        velk::MakeRef<MapEventTrigger>(++nextEvent, EMapEventTriggerType::Wait, model));
    EXPECT_TRUE(events->TriggerWaitEvent(nextEvent));
    // Clearing after the start and before the first frame leaves in got just what this node's
    // passes send. Frames a test runs later add to the same list until the next RunNode.
    Run("got = {}");
    Frame(frames);
    return node;
  }
  std::vector<std::string> Got() {
    return LuaManager::Instance()->GetLuaGlobalTable<std::vector<std::string>>("got");
  }

  MapEventManager* events = nullptr;
  ChaState* player = nullptr;
  int nextEvent = 40;
};

TEST_F(MapEventHandlersTest, EveryKindWithAHandlerHasOneAndTheEngineKindsHaveNone) {
  const auto& table = MapEventFuns::functions();
  int handled = 0;
  // Handlers are looked up by the kind's number. The count guards the whole table: giving one more
  // kind a handler, or taking one away, fails here until 50 is changed with it.
  for (int kind = 0; kind < kMapEventDoTypeCount; ++kind)
    handled += table[size_t(kind)] ? 1 : 0;
  EXPECT_EQ(handled, 50);
  for (Kind kind : {Kind::WaitTime, Kind::WaitEventNodeComplete, Kind::GotoNode,
                    Kind::TriggerEventID, Kind::LoseThings, Kind::ChangeTaskList}) {
    EXPECT_FALSE(table[size_t(kind)]) << int(kind);
  }
}

TEST_F(MapEventHandlersTest, HandsItsWorkToTheScriptsAndCompletesAsTheKindSays) {
  // sent is the text the recorder builds: the sub-code, the word node in place of the second
  // value, then the parameters. complete is the node's flag after one frame.
  struct Case {
    Kind kind;
    MapEventParams params;
    const char* sent;
    bool complete;
  };
  // Enumerations reach the scripts as numbers: RightDown arrives as 3, so the bubble reads 2 node
  // 1 2 3 (1,2,3). A kind may send less than it holds: OpenPanel drops a second value of 0 but
  // passes on a 2, and SwitchAI sends the node alone.
  const Case cases[] = {
      {Kind::Talk, {31}, "1 node 31", false},
      {Kind::Bubble,
       {1, 2, EBubbleDirection::RightDown, velk::Vector3(1, 2, 3)},
       "2 node 1 2 3 (1,2,3)",
       false},
      {Kind::ShowProgressBar,
       {EProgressType::Collect, 4, 3, velk::Vector3()},
       "4 node 1 4 3 (0,0,0)",
       false},
      {Kind::OpenPanel, {std::string("UIBag"), 0}, "3 node UIBag", false},
      {Kind::OpenPanel, {std::string("UIBag"), 2}, "3 node UIBag 2", false},
      {Kind::ClosePanel, {std::string("UIBag")}, "9 node UIBag", true},
      {Kind::HeadState, {true, 4, 1, velk::Vector3(0, 2, 0)}, "10 node true 4 1 (0,2,0)", true},
      {Kind::MapTips, {std::string("go on")}, "14 node go on", false},
      {Kind::ChangePanelShow, {std::string("UIBag"), 1}, "15 node UIBag 1", false},
      {Kind::ShowClickArea,
       {2001, velk::Vector3(0, 0.5f, 0), velk::Vector2(150, 70), 7},
       "16 node 2001 (0,0.5,0) (150,70) 7",
       false},
      {Kind::ShowWeaponInfo,
       {2001, velk::Vector3(0, 3.2f, 0), velk::Vector3(), 7, 2},
       "18 node 2001 (0,3.2,0) (0,0,0) 7 2",
       false},
      {Kind::ShowMonsterInfo,
       {std::string("Bug"), std::string("icon"), std::string("bites")},
       "19 node Bug icon bites",
       false},
      {Kind::EffectFly,
       {std::string("UIShootMain"), std::string("Models/fx"), velk::Vector3(1, 0, 1), 1},
       "24 node UIShootMain Models/fx (1,0,1) 1",
       true},
      {Kind::EnterCollider, {1, 2}, "26 node 1 2", false},
      {Kind::ReportEventPoint, {std::string("door")}, "27 node door", false},
      {Kind::CollectWeapon, {1008}, "11 node 1008", true},
      {Kind::GameSuccess, {}, "12 node", true},
      {Kind::StartNewTask, {3}, "5 node 3", true},
      {Kind::UpdateTaskProgress, {3, 2}, "6 node 3 2", true},
      {Kind::SwitchAI, {5001, 1, static_cast<ECamp>(1)}, "8 node", true},
  };
  for (const Case& c : cases) {
    const velk::Ref<MapEventNode> node = RunNode(c.kind, c.params);
    EXPECT_EQ(Got(), std::vector<std::string>{c.sent}) << int(c.kind);
    EXPECT_EQ(node->isComplete, c.complete) << int(c.kind);
  }

  // Until here the recorder left the flag alone, so a completed node in the table above was
  // completed by its handler. From now on the recorder sets the flag, also for Talk, which stayed
  // open before.
  Run("completeNodes = true");
  const velk::Ref<MapEventNode> talk = RunNode(Kind::Talk, {32});
  EXPECT_TRUE(talk->isComplete) << "the scripts complete the node through its flag";
}

TEST_F(MapEventHandlersTest, SkipsANodeWhoseParametersAreMissingOrOfAnotherType) {
  struct Case {
    Kind kind;
    MapEventParams params;
  };
  // The weapon card as authors write it has four parameters, the fifth is missing.
  const Case cases[] = {
      {Kind::ShowWeaponInfo, {2001, velk::Vector3(), velk::Vector2(1, 1), 7}},
      {Kind::Talk, {}},
      {Kind::UpdateMapDynamicViewEnable, {std::string("2001"), true}},
      {Kind::SetCameraMove, {static_cast<ECameraOperation>(0), 1.0f}},
      {Kind::DeleteObj, {kTeammateDialog}},
  };
  // Bad parameters are met before anything is looked up or sent, and the node counts as complete
  // so that its event can finish. DeleteObj with a lone 77 lacks the fade time and ends here,
  // although nobody with that id has been spawned.
  for (const Case& c : cases) {
    velk::LogCapture log;
    const velk::Ref<MapEventNode> node = RunNode(c.kind, c.params);
    EXPECT_TRUE(Got().empty()) << int(c.kind);
    EXPECT_TRUE(node->isComplete) << int(c.kind) << ": the event is not held for ever";
    EXPECT_TRUE(log.Contains("skipped", velk::LogLevel::Warning)) << int(c.kind);
  }
}

// The opposite outcome to bad parameters: these lists are well formed but nothing has the id 999,
// and the node is left open, so its event goes on running.
TEST_F(MapEventHandlersTest, ANodeNamingNobodyLogsAndStaysOpen) {
  struct Case {
    Kind kind;
    MapEventParams params;
    std::string message;
  };
  // Worked out before the first RunNode raises nextEvent: 40 + 1 gives 41, which the DeleteObj
  // warning must contain. The number fits just the first case, so DeleteObj has to stay at the top
  // of the table.
  const std::string event = std::to_string(nextEvent + 1);
  const Case cases[] = {
      {Kind::DeleteObj, {999, 0.0f}, "DeleteObj找不到该对象" + event + " args0999"},
      {Kind::UpdateObjPosition, {999, velk::Vector3(1, 0, 0)}, "没有此对象id"},
      {Kind::UpdateObjMoveTarget, {999, velk::Vector3(1, 0, 0)}, "没有此对象id"},
      {Kind::CreatEffectById, {999, 1, velk::Vector3(), std::string()}, "没有此对象id"},
      {Kind::ChangeObjCamp, {999, static_cast<ECamp>(1)}, "ChangeObjCamp找不到该对象"},
      {Kind::EnableAI, {999, true}, "  argsid:999"},
      {Kind::SetObjAnimController, {999, std::string("x")}, " args:999"},
      {Kind::PlayObjAnim, {999, std::string("wave"), true}, ""},
  };
  for (const Case& c : cases) {
    velk::LogCapture log;
    const velk::Ref<MapEventNode> node = RunNode(c.kind, c.params);
    EXPECT_FALSE(node->isComplete) << int(c.kind);
    // An empty message marks a kind for which no particular warning is demanded; whether it logs
    // anything is left unchecked.
    if (!c.message.empty()) {
      EXPECT_TRUE(log.Contains(c.message, velk::LogLevel::Warning)) << int(c.kind);
    }
  }
}

TEST_F(MapEventHandlersTest, DeletesACharacterAtOnceOrAfterItsFade) {
  // Its dialogId equals kTeammateDialog, the number the delete node carries. The scripts are told
  // both ids: the text ends in the chaId and then 77.
  DefineCharacter(
      kHero, "chaType = 2, camp = 1, attributeId = 100, bodyRadius = 0.5, dialogId = 77", true);
  ChaState* mate = Spawn(kHero, {2, 0, 0});
  ASSERT_TRUE(mate);
  const int32_t id = mate->chaId;
  // Drops the notices of the spawn, so the single notice 6 below belongs to the deletion.
  ClearEvents();
  velk::Ref<MapEventNode> node = RunNode(Kind::DeleteObj, {kTeammateDialog, 0.0f});
  EXPECT_TRUE(node->isComplete);
  EXPECT_EQ(Got(), std::vector<std::string>{"13 node " + std::to_string(id) + " 77"});
  EXPECT_EQ(Notices(6).size(), 1u) << "its bar shows empty";
  Frame();
  EXPECT_FALSE(registry->GetChaStateByDialogId(kTeammateDialog)) << "it went back to the pool";

  ChaState* second = Spawn(kHero, {2, 0, 0});
  ASSERT_TRUE(second);
  node = RunNode(Kind::DeleteObj, {kTeammateDialog, 1.5f});
  // Begins at 1 because RunNode has already run a frame. The cap of 100 ends the loop if the fade
  // does not complete, and the upper bound below then fails.
  int frames = 1;
  while (!node->isComplete && frames < 100) {
    Frame();
    ++frames;
  }
  // 1.5 s in about 45 frames means a frame of a thirtieth of a second. The bounds leave a little
  // room around that.
  EXPECT_GE(frames, 44);
  EXPECT_LE(frames, 47) << "the node completes when the 1.5 s fade ends";
  Frame();
  EXPECT_FALSE(registry->GetChaStateByDialogId(kTeammateDialog));
}

TEST_F(MapEventHandlersTest, ClearsTheEnemiesButTheBossAndPlaysMusicByLayer) {
  DefineCharacter(kBoss, "chaType = 7, camp = 0, attributeId = 100, bodyRadius = 0.5");
  ChaState* monster = Spawn(kMonster, {4, 0, 4});
  ChaState* boss = Spawn(kBoss, {-4, 0, 4});
  ASSERT_TRUE(monster && boss);
  const velk::Ref<MapEventNode> kill = RunNode(Kind::KillAllEnemy, {});
  EXPECT_TRUE(monster->IsDead);
  EXPECT_FALSE(boss->IsDead);
  EXPECT_FALSE(kill->isComplete) << "nothing completes it";

  struct Music {
    int32_t layer;
    bool play;
    bool loop;
  };
  // The order carries the check: the first entry starts a loop on layer 3 and the second, with
  // play off, has to stop it. Layer 0 without play and a single play on layer 5 follow, and the
  // count is taken after all four.
  for (const Music m : {Music{3, true, true}, Music{3, false, false}, Music{0, false, false},
                        Music{5, true, false}}) {
    const velk::Ref<MapEventNode> node =
        RunNode(Kind::PlayMusic,
                {static_cast<EAudioLayer>(m.layer), m.play, std::string("Audio/loop"), m.loop});
    EXPECT_FALSE(node->isComplete) << m.layer;
  }
  EXPECT_EQ(ShootAudioManager::Instance()->SoundingCount("Audio/loop"), 0)
      << "layer 3 without play stops the looping sounds";
}

TEST_F(MapEventHandlersTest, SwitchesControlsObjectsAndViewsAndCompletes) {
  // The switch stays off once its node is complete, so a second node with true is needed to give
  // the controls back.
  const velk::Ref<MapEventNode> stun = RunNode(Kind::UpdatePlayerControlState, {false});
  EXPECT_TRUE(stun->isComplete);
  EXPECT_FALSE(player->timelineControlState.canMove);
  RunNode(Kind::UpdatePlayerControlState, {true});
  EXPECT_TRUE(player->timelineControlState.canMove);

  // The third value asks for completion without waiting for the animation. Both runs use the id
  // 2999 and differ in that flag alone.
  const velk::Ref<MapEventNode> quick =
      RunNode(Kind::PlayDynamicViewAnim, {2999, static_cast<ShootPreAniType>(0), true});
  EXPECT_TRUE(quick->isComplete) << "completes at once when asked to";
  const velk::Ref<MapEventNode> waits =
      RunNode(Kind::PlayDynamicViewAnim, {2999, static_cast<ShootPreAniType>(0), false});
  EXPECT_FALSE(waits->isComplete) << "no view has the id, so nothing reports its end";

  const velk::Ref<MapEventNode> follow = RunNode(Kind::SetCameraFollow, {false});
  EXPECT_TRUE(follow->isComplete);
  EXPECT_FALSE(ShootCameraManager::Instance()->GetFollowEnable());
  const velk::Ref<MapEventNode> reset = RunNode(Kind::ResetFollowPos, {3.0f});
  EXPECT_FALSE(reset->isComplete) << "the camera's return has no behaviour of its own";
}

TEST_F(MapEventHandlersTest, TheBossNodeFliesTheCameraToTheBossAndBackWhenNotFollowing) {
  // These seven values are enough: the two skill texts left out arrive as empty strings. That is
  // why the expected card text ends in two spaces, one before each empty value.
  const MapEventParams boss{20.0f, velk::Vector3(0, 11, 5), velk::Vector3(45, 0, 0), 0.5f,
                            0,     std::string("Queen"),    std::string("Sting")};
  const velk::Ref<MapEventNode> ignored = RunNode(Kind::ShowBossFeature, boss);
  EXPECT_FALSE(ignored->isComplete) << "the camera follows the player and ignores it";

  // Has to come before the second run, since the same parameters have no effect while the camera
  // follows the player.
  RunNode(Kind::SetCameraFollow, {false});
  const velk::Ref<MapEventNode> node = RunNode(Kind::ShowBossFeature, boss);
  for (int i = 0; i < 90 && !node->isComplete; ++i)
    Frame();
  EXPECT_TRUE(node->isComplete);
  // The list holds everything sent since the node started, over many frames, so the test looks for
  // its two entries and does not fix their order. Sub-code 22 comes without a node or values.
  const std::vector<std::string> sent = Got();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "21 node Queen Sting  "), sent.end())
      << "the boss card, absent skills empty";
  EXPECT_NE(std::find(sent.begin(), sent.end(), "22"), sent.end());

  const velk::Ref<MapEventNode> broken = RunNode(Kind::ShowBossFeature, {20.0f});
  EXPECT_TRUE(broken->isComplete) << "a node without its nine parameters is skipped";
}

TEST_F(MapEventHandlersTest, FencesTheBossOnTheSideThePlayerCanReach) {
  // At x = 8 there is floor for the whole fence on the left but not on the right, which forces the
  // choice this test is about.
  player->transform.Get()->SetPosition({8, 0, 0});
  // A second value of 0 names no effect, and without one the node neither builds a fence nor
  // completes.
  const velk::Ref<MapEventNode> none = RunNode(Kind::CreateBossEnemy, {5001, 0, 10});
  EXPECT_FALSE(none->isComplete) << "no effect: nothing happens";
  const velk::Ref<MapEventNode> node = RunNode(Kind::CreateBossEnemy, {5001, 9, 10});
  EXPECT_TRUE(node->isComplete);
  velk::Vector3 sum;
  int fences = 0;
  velk::Transform* root = level->GetTransform();
  for (int i = 0; i < root->ChildCount(); ++i) {
    velk::Transform* child = root->GetChild(i);
    if (child->GetSceneObject()->GetName() != "BossFence") continue;
    EXPECT_TRUE(child->GetSceneObject()->GetComponent<velk::NavMeshObstacle>());
    sum = sum + child->GetPosition();
    ++fences;
  }
  ASSERT_EQ(fences, 4);
  // The mean of the four sides is the centre of the fence. Here it is (5.5, 2.5): 2.5 to the left
  // of the player's x of 8, and the same distance from its z of 0.
  const velk::Vector3 centre = sum * 0.25f;
  EXPECT_NEAR(centre.x, 5.5f, 1e-4f) << "the right side is off the floor: the fence goes left";
  EXPECT_NEAR(centre.z, 2.5f, 1e-4f);
}

}  // namespace
}  // namespace shooting_test
