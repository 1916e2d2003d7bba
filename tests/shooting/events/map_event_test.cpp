// The level script asset read and checked, the run-time records it becomes, and the event engine's
// passes: offers by weight, starts, waits, jumps, finishing, starts by id, and handlers that start
// events or quit the level in the middle of a pass.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../fixture/level_fixture.h"
#include "core/prefs/u_player_prefs.h"
#include "engine/base/log.h"
#include "engine/content/data_asset.h"
#include "shooting/events/map_event_manager.h"
#include "shooting/events/map_event_trigger_asset.h"
#include "shooting/map/dynamic_collider_manager.h"
#include "shooting/map/map_dynamic_area.h"
#include "shooting/map/map_info.h"
#include "shooting/runtime/level/shoot_local_data_manager.h"

namespace shooting_test {
namespace {

using namespace Velk::ShootingGame;

// The talk node also carries Bubble_ID and Wait_Time, fields of other kinds, to show that they are
// passed over. Event 9 leaves nearly everything out, so its other values come from the defaults.
constexpr const char* kTalkAsset = R"({"format": "velk.data", "version": 1,
  "type": "Velk.ShootingGame.MapEventTriggerScirptObj",
  "fields": {"triggers": [
    {"eventId": 7, "triggerType": 2, "ColliderEnter_ColliderId": 4001, "ColliderEnter_ObjId": 9,
     "model": {"runType": 1, "weight": 2, "triggerImagePath": "STG_BT_shiqu", "canRepeat": true,
               "nodes": [{"doEvent": 2, "Talk_ID": 31, "Bubble_ID": 5, "Wait_Time": 4.0},
                         {"doEvent": 3, "Bubble_ID": 1, "Bubble_NPC_ID": 2,
                          "Bubble_Direction": 3, "StateOffset": {"x": 1, "y": 2, "z": 3}},
                         {"doEvent": 1, "WaitNode_Complete": 0}]}},
    {"eventId": 9, "triggerType": 1, "model": {"nodes": []}}]}})";

TEST(MapEventAsset, ReadsRecordsAndTheParametersOfEachKind) {
  std::string error;
  velk::Ref<velk::DataAsset> asset = velk::DataAsset::FromJson("events", kTalkAsset, error);
  ASSERT_TRUE(asset) << error;
  auto* script = asset->ValueAs<MapEventTriggerScirptObj>();
  ASSERT_TRUE(script);
  ASSERT_EQ(script->triggers.size(), 2u);
  EXPECT_TRUE(script->triggers[1].Foldout) << "the authoring defaults hold for absent fields";
  EXPECT_EQ(script->Check(), "");

  const MapEventNodeConfig& talk = script->triggers[0].model.nodes[0];
  EXPECT_EQ(talk.BuildParams(), MapEventParams{31}) << "a talk node carries only its id";
  // The order is fixed: Bubble_ID 1, Bubble_NPC_ID 2, the direction 3 as its enumeration, the
  // offset last. std::get throws if a place holds another type, so types are checked along with
  // values.
  const MapEventParams bubble = script->triggers[0].model.nodes[1].BuildParams();
  ASSERT_EQ(bubble.size(), 4u);
  EXPECT_EQ(std::get<EBubbleDirection>(bubble[2]), EBubbleDirection::RightDown);
  EXPECT_EQ(std::get<velk::Vector3>(bubble[3]).z, 3.0f);
  EXPECT_EQ(script->triggers[0].BuildParams(), (MapEventParams{4001, 9}));
  EXPECT_TRUE(script->triggers[1].BuildParams().empty()) << "a wait trigger takes none";
}

TEST(MapEventAsset, RefusesKindsEnumerationsNodeIndicesAndWaitsOutOfRange) {
  struct Case {
    const char* what;
    std::string trigger;
  };
  // Each entry breaks one rule, and what is a piece of the expected fault text. A jump forward is
  // refused: node 0 of two may not go to node 1, although that node exists. A wait may not name an
  // index past the end, such as 1 in an event of one node. Times that are not finite are written
  // as strings and refused too.
  const std::vector<Case> cases = {
      {"trigger kind", R"("triggerType": 14, "model": {})"},
      {"run type", R"("model": {"runType": 2})"},
      {"node kind", R"("model": {"nodes": [{"doEvent": 56}]})"},
      {"waits for node", R"("model": {"nodes": [{"doEvent": 1, "WaitNode_Complete": 1}]})"},
      {"goes to node", R"("model": {"nodes": [{"doEvent": 19, "GotoIndex": 1}, {}]})"},
      {"goes to node", R"("model": {"nodes": [{"doEvent": 19, "GotoIndex": -1}]})"},
      {"camp", R"("model": {"nodes": [{"doEvent": 33, "CampType": 3}]})"},
      {"camera operation", R"("model": {"nodes": [{"doEvent": 36, "CameraOperationType": 7}]})"},
      {"bubble direction", R"("model": {"nodes": [{"doEvent": 3, "Bubble_Direction": -1}]})"},
      {"Wait_Time nan", R"("model": {"nodes": [{"doEvent": 0, "Wait_Time": "nan"}]})"},
      {"Wait_Time inf", R"("model": {"nodes": [{}, {"doEvent": 0, "Wait_Time": "inf"}]})"},
      {"Wait_Time -inf", R"("model": {"nodes": [{"doEvent": 0, "Wait_Time": "-inf"}]})"},
  };
  for (const Case& c : cases) {
    // The valid event 1 goes first, so a fault that names event 12 shows that the check goes on
    // past the first trigger and names the right one.
    const std::string json = R"({"format": "velk.data", "version": 1,
      "type": "Velk.ShootingGame.MapEventTriggerScirptObj",
      "fields": {"triggers": [{"eventId": 1, "model": {}}, {"eventId": 12, )" +
                             c.trigger + "}]}}";
    std::string error;
    velk::Ref<velk::DataAsset> asset = velk::DataAsset::FromJson("events", json, error);
    // Reading succeeds in each case. The range rules belong to Check, so an asset that loads has
    // not yet passed them.
    ASSERT_TRUE(asset) << c.trigger << ": " << error;
    const std::string fault = asset->ValueAs<MapEventTriggerScirptObj>()->Check();
    EXPECT_NE(fault.find("event 12"), std::string::npos) << c.trigger << ": " << fault;
    EXPECT_NE(fault.find(c.what), std::string::npos) << c.trigger << ": " << fault;
  }
  // A node of another kind may hold anything in the fields it does not read.
  MapEventTriggerScirptObj loose;
  MapEventNodeConfig talk;
  talk.doEvent = EMapEventDoType::Talk;
  talk.CampType = 99;
  talk.WaitNode_Complete = 40;
  loose.triggers.push_back({});
  loose.triggers[0].model.nodes.push_back(talk);
  EXPECT_EQ(loose.Check(), "");
}

TEST(MapEventModelTest, ResetsPartsOfItsNodes) {
  std::vector<velk::Ref<MapEventNode>> nodes;
  for (int i = 0; i < 4; ++i) {
    auto node = velk::MakeRef<MapEventNode>();
    node->isStart = node->isComplete = true;
    nodes.push_back(node);
  }
  MapEventModel model(nodes, 0, EMapEventRunType::passive, "", false, false, "");
  model.ResetPartNodes(3, 2);
  EXPECT_TRUE(nodes[3]->isComplete && nodes[2]->isComplete) << "start past end changes nothing";
  // Both ends are included: (0, 0) resets exactly one node, while (3, 2) above is an empty range.
  model.ResetPartNodes(0, 0);
  EXPECT_FALSE(nodes[0]->isComplete || nodes[0]->isStart);
  EXPECT_TRUE(nodes[1]->isComplete);
  EXPECT_FALSE(model.AllComplete());
  nodes[1]->SetData(EMapEventDoType::Talk, {1});
  EXPECT_FALSE(nodes[1]->isComplete || nodes[1]->isStart);
  EXPECT_EQ(nodes[1]->IntParam(0), 1);
  // The parameter is an int and is not converted, so asking for a float gives nothing, as does an
  // index past the end. Callers have to look at the optional before using it.
  EXPECT_EQ(nodes[1]->FloatParam(0), std::nullopt);
  EXPECT_EQ(nodes[1]->IntParam(1), std::nullopt);
}

// Drives the event engine by hand: a test adds triggers, sets the collider's state itself and
// calls DoUpdate, one call for one pass.
class MapEventEngineTest : public ArenaWorld {
 protected:
  static constexpr int kCollider = 4001;

  void SetUp() override {
    ArenaWorld::SetUp();
    Run(R"(reports = {}
      ShootData = { DceShootClientReportLog = function(...)
        reports[#reports + 1] = table.concat({...}, " ") end })");
    // The collider has to be in the map's list before DoAwake, which is handed that map. Triggers
    // then refer to it by the id 4001.
    collider = velk::MakeRef<MapDynamicCollider>();
    collider->id = kCollider;
    level->mapInfo->colliderList.push_back(collider);
    DynamicColliderManager::Instance()->DoAwake(level->mapInfo.Get());
    events = MapEventManager::Instance();
    events->StartEvent();
  }

  /// An event of `nodes`, its trigger appended to the engine's list.
  MapEventTrigger* Add(int id, EMapEventTriggerType type, EMapEventRunType run, int weight,
                       std::vector<velk::Ref<MapEventNode>> nodes = {}, bool repeat = false) {
    // The fifth argument, false, makes an event that moving does not break; the sixth lets it run
    // again after it has finished.
    auto model = velk::MakeRef<MapEventModel>(std::move(nodes), weight, run, "", false, repeat, "");
    auto trigger = velk::MakeRef<MapEventTrigger>(id, type, model);
    if (type == EMapEventTriggerType::ColliderEnter) trigger->SetTriggerParams({kCollider, 0});
    events->allTriggerList.push_back(trigger);
    return trigger.Get();
  }
  static velk::Ref<MapEventNode> Node(EMapEventDoType kind, MapEventParams params = {}) {
    auto node = velk::MakeRef<MapEventNode>();
    node->SetData(kind, std::move(params));
    return node;
  }
  int Offered() const {
    return events->currActiveEventTrigger ? events->currActiveEventTrigger->eventId : 0;
  }
  bool Running(int id) const { return events->runEventDict.Contains(id); }

  velk::Ref<MapDynamicCollider> collider;
  MapEventManager* events = nullptr;
};

TEST_F(MapEventEngineTest, OffersTheHeaviestActiveEventAndWithdrawsItWhenItsTriggerFails) {
  // Weight and collider are the same, so the order of visiting decides. The pass goes from the
  // back of the list: 2 is met first, and 1 with an equal 5 does not displace it.
  Add(1, EMapEventTriggerType::ColliderEnter, EMapEventRunType::Active, 5);
  Add(2, EMapEventTriggerType::ColliderEnter, EMapEventRunType::Active, 5);
  collider->colliderState = EMapColliderState::Enter;
  events->DoUpdate(kStep);
  EXPECT_EQ(Offered(), 2) << "the later trigger is visited first and keeps an equal weight out";
  // A None trigger holds without any condition. In the next pass 4 with weight 6 beats the
  // standing offer of weight 5, and 3 with an equal weight gains nothing.
  Add(3, EMapEventTriggerType::None, EMapEventRunType::Active, 5);
  Add(4, EMapEventTriggerType::None, EMapEventRunType::Active, 6);
  events->DoUpdate(kStep);
  EXPECT_EQ(Offered(), 4);
  EXPECT_FALSE(Running(4)) << "an offer does not start";
  EXPECT_TRUE(events->RunActiveMapEvent());
  EXPECT_FALSE(events->RunActiveMapEvent()) << "it already runs";
  collider->colliderState = EMapColliderState::Exit;
  // The offer is put back on event 2 by hand, as 4 had replaced it; index 1 is the second trigger
  // added.
  events->currActiveEventTrigger = events->allTriggerList[1];
  events->DoUpdate(kStep);
  EXPECT_NE(Offered(), 2) << "leaving the collider withdraws the offer";
  collider->isEnable = false;
  collider->colliderState = EMapColliderState::Stay;
  events->currActiveEventTrigger = nullptr;
  // Cuts off events 3 and 4, whose None triggers need no collider and could be offered in its
  // place.
  events->allTriggerList.resize(2);
  events->DoUpdate(kStep);
  EXPECT_EQ(Offered(), 0) << "a switched-off collider holds nothing";
}

TEST_F(MapEventEngineTest, APassiveEventRunsItsNodesOnceAndFinishes) {
  std::vector<std::string> calls;
  events->SetHandler(EMapEventDoType::Talk, [&](MapEventObj* obj, MapEventNode* node) {
    calls.push_back("talk " + std::to_string(obj->eventId));
    node->isComplete = true;
  });
  // The wait holds back the talk. LoseThings has no handler and comes last, to show that the event
  // still finishes after it.
  Add(5, EMapEventTriggerType::ColliderEnter, EMapEventRunType::passive, 0,
      {Node(EMapEventDoType::WaitTime, {1.0f}), Node(EMapEventDoType::Talk, {31}),
       Node(EMapEventDoType::LoseThings, {1, 1})});
  collider->colliderState = EMapColliderState::Stay;
  events->DoUpdate(kStep);
  ASSERT_TRUE(Running(5));
  EXPECT_EQ(Notices(15), std::vector<std::string>{"10001 15 5"});
  // Counts from 1 for the pass that started the event. Quarter steps bring the wait to 0.25, 0.5,
  // 0.75 and 1.0 in frames 2 to 5, and the talk is called in frame 6.
  int frames = 1;
  while (calls.empty() && frames < 100) {
    events->DoUpdate(0.25f);
    ++frames;
  }
  EXPECT_EQ(frames, 6) << "four quarter seconds reach the wait, the next frame calls the handler";
  EXPECT_FALSE(Running(5)) << "a node kind with no handler does not stop the walk";
  EXPECT_TRUE(events->allTriggerList.empty()) << "a finished event that cannot repeat goes";
  EXPECT_EQ(events->completeEventList, std::vector<int32_t>{5});
  // One more pass with the collider still at Stay: the event would start again if its trigger had
  // been left in the list.
  events->DoUpdate(kStep);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_FALSE(events->TriggerWaitEvent(5));
}

TEST_F(MapEventEngineTest, RepeatsJumpsBackAndStartsByIdAtTheEndOfThePass) {
  // With repeat set the trigger stays in the list after the event finishes, and a None trigger
  // starts it again in the next pass. Each finish adds another 6 to the completed list.
  Add(6, EMapEventTriggerType::None, EMapEventRunType::passive, 0, {}, true);
  events->DoUpdate(kStep);
  EXPECT_FALSE(Running(6)) << "an empty event finishes in the frame it starts";
  events->DoUpdate(kStep);
  EXPECT_EQ(events->completeEventList, (std::vector<int32_t>{6, 6})) << "and starts again";

  int talks = 0;
  // The handler counts and leaves the node open. The walk still goes on to the jump in the same
  // pass, which leads back to node 0 and clears its flags, so each pass calls the talk once.
  events->SetHandler(EMapEventDoType::Talk, [&](MapEventObj*, MapEventNode*) { ++talks; });
  Add(8, EMapEventTriggerType::Wait, EMapEventRunType::passive, 0,
      {Node(EMapEventDoType::Talk, {1}), Node(EMapEventDoType::GotoNode, {0})});
  // Event 9 starts 8 from within a pass. The start is put off to the end of that pass, so 8 is
  // then running but its talk has not been called: talks reaches 3 in the three passes that
  // follow.
  Add(9, EMapEventTriggerType::Wait, EMapEventRunType::Active, 0,
      {Node(EMapEventDoType::TriggerEventID, {8})});
  EXPECT_FALSE(events->TriggerWaitEvent(77)) << "no trigger has that id";
  EXPECT_TRUE(events->TriggerWaitEvent(9)) << "a wait trigger starts by id, whatever its kind";
  events->DoUpdate(kStep);
  EXPECT_TRUE(Running(8)) << "the pending start follows the pass";
  EXPECT_FALSE(Running(9));
  for (int i = 0; i < 3; ++i)
    events->DoUpdate(kStep);
  EXPECT_EQ(talks, 3) << "the jump resets the talk every frame";
  EXPECT_TRUE(Running(8)) << "an event that reaches a jump never finishes";

  // A wait for a node the event lacks (the asset's check keeps such nodes out; code can still
  // make one) is named once and passed over.
  Add(10, EMapEventTriggerType::Wait, EMapEventRunType::passive, 0,
      {Node(EMapEventDoType::WaitEventNodeComplete, {4})});
  velk::LogCapture log;
  ASSERT_TRUE(events->TriggerWaitEvent(10));
  // Two passes tell an error logged once from one logged in each pass. Events 6 and 8 are still
  // active meanwhile and must log no error either.
  events->DoUpdate(kStep);
  events->DoUpdate(kStep);
  EXPECT_FALSE(Running(10));
  EXPECT_TRUE(log.Contains("does not have", velk::LogLevel::Error));
  EXPECT_EQ(log.Count(velk::LogLevel::Error), 1u);
}

TEST_F(MapEventEngineTest, HandlersThatStartEventsOrQuitTheLevelDoNotBreakThePass) {
  auto kept = velk::MakeRef<MapEventNode>();
  events->SetHandler(EMapEventDoType::Talk, [&](MapEventObj*, MapEventNode* node) {
    kept = velk::Ref<MapEventNode>(node);
    node->isComplete = true;
    events->TriggerWaitEvent(21);
  });
  // A quit carried out inside a handler would take the engine away under its own walk. QuitLevel
  // therefore puts the work off, and the game manager is still there when it returns.
  events->SetHandler(EMapEventDoType::GameSuccess, [&](MapEventObj*, MapEventNode* node) {
    node->isComplete = true;
    level->QuitLevel();
    EXPECT_TRUE(ShootGameManager::TryInstance()) << "the quit waits for the pass to end";
  });
  Add(20, EMapEventTriggerType::None, EMapEventRunType::passive, 0,
      {Node(EMapEventDoType::Talk, {1})});
  Add(21, EMapEventTriggerType::Wait, EMapEventRunType::passive, 0,
      {Node(EMapEventDoType::GameSuccess), Node(EMapEventDoType::Talk, {2})});
  // In this first pass event 20 runs its talk, which starts 21 by id. 21 is then listed as running
  // with none of its nodes called.
  events->DoUpdate(kStep);
  EXPECT_TRUE(Running(21)) << "an event started by a handler waits for the next pass";
  // The quit ends the singleton during the next DoUpdate; this reference keeps the engine object
  // alive until that call has returned.
  velk::Ref<MapEventManager> engine(events);
  events->DoUpdate(kStep);
  EXPECT_FALSE(ShootGameManager::TryInstance()) << "the level is quit once the pass is over";
  EXPECT_FALSE(MapEventManager::TryInstance());
  // Event 21 has a talk of its own, with parameter 2, behind GameSuccess. Had the walk gone on
  // after the quit was asked for, kept would hold that node, so the 1 also shows that the walk
  // stopped.
  EXPECT_EQ(kept->eveParams, MapEventParams{1}) << "a node kept by a handler stays readable";
  velk::ObjectHeap::FlushFrameEnd();
  level = nullptr;
}

TEST_F(MapEventEngineTest, ALevelThatKeepsProgressSkipsWhatItFinishedAndSavesWhatItFinishes) {
  UPlayerPrefs::SetString("LastLoginUid", "u7");
  ShootLocalDataManager* save = ShootLocalDataManager::Instance();
  save->SetFinishEventList(8);
  MapEventTriggerScirptObj script;
  // The saved event 8 has the highest id and sits in the middle. This tells a counter taken from
  // the loaded events, 5, from one taken from the whole script, 8, and shows that the others keep
  // their order.
  for (const auto& [id, kind] :
       {std::pair{3, EMapEventTriggerType::Wait}, std::pair{8, EMapEventTriggerType::None},
        std::pair{5, EMapEventTriggerType::None}}) {
    MapEventTriggerConfig config;
    config.eventId = id;
    config.triggerType = kind;
    config.model.runType = EMapEventRunType::passive;
    script.triggers.push_back(config);
  }
  // Has to be set before the script is loaded, because that is when saved events are skipped.
  level->NeedRecord = true;
  events->LoadMapEvent(&script);
  ASSERT_EQ(events->allTriggerList.size(), 2u) << "the saved event is skipped";
  EXPECT_EQ(events->allTriggerList[0]->eventId, 3);
  EXPECT_EQ(events->_eventId, 5) << "a skipped event does not count for the code-made ids";
  // Event 5 needs no condition and has no nodes, so one pass starts and finishes it. Saving then
  // adds it behind the 8 already stored.
  events->DoUpdate(kStep);
  ASSERT_EQ(events->completeEventList, std::vector<int32_t>{5});
  events->SaveEventData();
  EXPECT_EQ(save->GetFinishEventList(), (std::vector<int32_t>{8, 5}));

  // Without local progress nothing is written.
  level->NeedRecord = false;
  // Finishing event 3 gives the save something new, so the unchanged list below is due to
  // NeedRecord alone.
  ASSERT_TRUE(events->TriggerWaitEvent(3));
  events->DoUpdate(kStep);
  ASSERT_EQ(events->completeEventList, (std::vector<int32_t>{5, 3}));
  events->SaveEventData();
  EXPECT_EQ(save->GetFinishEventList(), (std::vector<int32_t>{8, 5}));
}

class MapEventLevelTest : public LevelWorld {
 protected:
  void SetUp() override {
    LevelWorld::SetUp();
    Run("ShootData = { DceShootClientReportLog = function() end }");
  }
};

TEST_F(MapEventLevelTest, MovingOrBeingHealedBreaksInterruptibleEventsAndDamageDoesNot) {
  ASSERT_TRUE(Load(Record()));
  MapEventManager* events = MapEventManager::Instance();
  // A talk that is not completed keeps event 30 running, so it can leave the running events just
  // by being broken.
  events->SetHandler(EMapEventDoType::Talk, [](MapEventObj*, MapEventNode*) {});
  auto talk = velk::MakeRef<MapEventNode>();
  talk->SetData(EMapEventDoType::Talk, {1});
  auto model = velk::MakeRef<MapEventModel>(std::vector<velk::Ref<MapEventNode>>{talk}, 0,
                                            EMapEventRunType::passive, "", true, false, "");
  events->allTriggerList.push_back(
      velk::MakeRef<MapEventTrigger>(30, EMapEventTriggerType::Wait, model));
  events->StartEvent();
  ChaState* player = level->GetMainPlayer();
  ASSERT_TRUE(player);
  velk::Transform* body = player->transform.Get();
  ASSERT_TRUE(body);
  // The engine breaks an event by comparing position and health with the pass before. The first
  // frame after the start just records them, so this jump to (1, 0, 1) does not count as a move.
  body->SetPosition({1, 0, 1});
  ASSERT_TRUE(events->TriggerWaitEvent(30));
  Frame();
  ASSERT_TRUE(events->runEventDict.Contains(30)) << "the first pass has nothing to compare with";

  struct Case {
    const char* what;
    velk::Vector3 move;
    int32_t hpChange;
    bool breaks;
  };
  // The threshold for a move lies between 0.005 and 0.02 units. Damage comes before the heal, so
  // health goes 10 down and then 5 up and ends 5 under its start: the heal has room to be a real
  // rise.
  const Case cases[] = {
      {"a small move", {0.005f, 0, 0}, 0, false},
      {"damage", {}, -10, false},
      {"a move", {0.02f, 0, 0}, 0, true},
      {"a heal", {}, 5, true},
  };
  for (const Case& c : cases) {
    // An event broken by the last case is started again, and one that went on is left running. The
    // frame that follows gives this case a fresh position and health to compare with.
    if (!events->runEventDict.Contains(30)) ASSERT_TRUE(events->TriggerWaitEvent(30)) << c.what;
    Frame();
    // Leaves just the notices of the change itself, so that a break shows as exactly one notice 7.
    ClearEvents();
    body->SetPosition(body->GetPosition() + c.move);
    player->ForceChangeHP(player->resource->hp + c.hpChange);
    Frame();
    EXPECT_EQ(!events->runEventDict.Contains(30), c.breaks) << c.what;
    EXPECT_EQ(Notices(7).size(), c.breaks ? 1u : 0u) << c.what;
  }
  EXPECT_TRUE(events->completeEventList.empty()) << "a broken event has not finished";
}

}  // namespace
}  // namespace shooting_test
