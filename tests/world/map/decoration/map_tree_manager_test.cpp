/*
 * Exercises the manager that creates, pools, updates and destroys map decorations. SpwanTree hands
 * out a new or pooled actor and returns whether it was made now, and DeleteTree puts it back for
 * the same kind. Models arrive on Poll, queued bodies are served when the Loom updates, and band
 * results reach live plain decorations through OnProcesssLodAction. The fixture loads a catalogue
 * of five kinds first and then starts the LOD registry and the tree manager on top of it.
 */
#include "world/map/decoration/map_tree_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/threading/loom.h"
#include "engine/base/log.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/prefab_asset.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "map_fixture.h"
#include "render/shadow/k_mix_direction_shadow_feature_render.h"
#include "render/shadow/shadow_mananger.h"
#include "world/map/decoration/map_tree_actor.h"
#include "world/map/detail/lod_adapter_manager.h"
#include "world/map/detail/lod_change_action.h"
#include "world/map/trees/map_quad_tree.h"

namespace {

using world_map_test::MapFixture;

// Stands in for the scripts' side: HandleEvent appends every event id to the global list sent and
// keeps the latest argument in last. GetLuaValue evaluates the name as a global, calls it if it
// exists and answers 0 otherwise.
constexpr const char* kRecorder = R"({
  HandleEvent = function(id, a) sent[#sent + 1] = id; last = a end,
  GetLuaValue = function(name) local f = load('return ' .. name)(); if f then return f() end return 0 end,
})";

// Three preloaded kinds (weights 0.8, 0.79 and 1), a plain kind 4 that is not preloaded and a
// preloaded kind 5 without a model.
class MapTreeManagerTest : public MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    Loom::Initialize();
    MapActor catalogue;
    // Indexed by id - 1. Kinds 1 and 2 sit on either side of the factor 0.8 that the scripts
    // return, so the boundary itself is tested.
    const float weights[] = {0.8f, 0.79f, 1.0f, 0.0f};
    for (int id = 1; id <= 4; ++id) {
      auto kind = velk::MakeRef<MapActorInfo>();
      kind->Id = id;
      kind->PrefabName = "deco" + std::to_string(id);
      kind->ATypeName = kind->PrefabName;
      kind->IsNeedPreload = id <= 3;
      kind->PreloadWeight = weights[id - 1];
      kind->LodResChangeHPDatas.push_back({0, LodResChangeLODLV::Defualt});
      catalogue.MapActorInfos.push_back(kind);
      AddModel(kind->PrefabName);
    }
    // A preloaded kind whose model the content lacks.
    auto absent = velk::MakeRef<MapActorInfo>();
    absent->Id = 5;
    absent->PrefabName = absent->ATypeName = "absent";
    absent->IsNeedPreload = true;
    catalogue.MapActorInfos.push_back(absent);
    // This model belongs to no kind in the catalogue and serves as the target of a replacement.
    AddModel("other");
    LoadBigWorld(catalogue, MapLod(), "GetPreloadFactor = function() return 0.8 end,", "sent = {}",
                 kRecorder);
    // Both managers start after LoadBigWorld, so the catalogue is already there when they do.
    LodAdapterManager::Instance()->Start();
    Trees()->Start();
  }
  // TryInstance is used so that clean-up does not create a manager that a test has already ended.
  // The trees go before the registry and the Loom, and the scene is reset last.
  void TearDown() override {
    if (auto* trees = MapTreeManager::TryInstance()) trees->OnDestroy();
    if (auto* registry = LodAdapterManager::TryInstance()) registry->OnDestroy();
    Loom::DestroyCurrent();
    MapFixture::TearDown();
    velk::SceneManager::Reset();
  }

  static MapTreeManager* Trees() { return MapTreeManager::Instance(); }
  static void RunQueue() { Loom::Current()->Update(0.0f); }

  static void AddModel(const std::string& name) { ServeEmptyModel(name); }

  // Reading also empties the list, so each check sees just the events since the previous one.
  std::vector<int> Sent() {
    return LuaManager::Instance()->CallLuaFunc<std::vector<int>>(
        "(function() local s = sent; sent = {}; return s end)", {});
  }

  /// A placed plain decoration of `kind`, shown at `position`.
  velk::Ref<MapTreeActor> Place(int kind, velk::Vector3 position) {
    velk::Ref<MapTreeActor> tree;
    Trees()->SpwanTree(kind, "deco" + std::to_string(kind), false, tree, false);
    tree->MapActorId = kind;
    tree->SetPosition(position, false);
    tree->LodUpdateVisible(true);
    return tree;
  }

  // The model hangs as the first child of the decoration's root, so its name tells which one is
  // shown. The result is empty before a model has arrived.
  static std::string Shown(const MapTreeActor& tree) {
    velk::Transform* root = tree.GetRoot();
    return root && root->ChildCount() ? root->GetChild(0)->GetName() : "";
  }
};

TEST_F(MapTreeManagerTest, PreloadingMakesTenOrFiveOfAKindAndCallsBackOnce) {
  // A weight equal to the factor 0.8 already earns the larger count of 10; just below it the count
  // is 5.
  EXPECT_EQ(Trees()->GetPreloadCount(0.8f), 10);
  EXPECT_EQ(Trees()->GetPreloadCount(0.79f), 5);
  int called = 0;
  velk::LogCapture log;
  Trees()->PreLoadActors(velk::Delegate<void()>::Closure(nullptr, [&] { ++called; }));
  // Kind 5 is reported and left out of the wait; otherwise its missing model would keep the
  // callback from ever being called.
  EXPECT_TRUE(log.Contains("the model absent of decoration kind 5 is missing"));
  EXPECT_EQ(called, 0);
  Poll();
  EXPECT_EQ(called, 1) << "after a load of each preloaded kind with a model, and never again";
  EXPECT_EQ(Trees()->LodTreeCount(1), 0) << "preloaded decorations get no band results";

  // A preloaded decoration comes back from the pool as it was made, and is then a live one.
  velk::Ref<MapTreeActor> reused;
  // False means that the actor came from the pool. The live count then rises from 0 to 1, since
  // idle actors are not counted.
  EXPECT_FALSE(Trees()->SpwanTree(1, "deco1", false, reused, false));
  EXPECT_EQ(reused->GetTargetRoot(), Trees()->GetRoot());
  EXPECT_EQ(Trees()->LodTreeCount(1), 1);
  EXPECT_EQ(Shown(*reused), "deco1") << "it stayed loaded while idle";
}

TEST_F(MapTreeManagerTest, AReusedDecorationKeepsItsIdAndComesBackWhereItIsPlaced) {
  velk::Ref<MapTreeActor> tree = Place(4, {10, 0, 20});
  const uint64_t id = tree->GlobalId;
  // Hiding it before it is returned is the hard case: the old place and hidden state must not win
  // over the later SetPosition.
  tree->LodUpdateVisible(false);
  Trees()->DeleteTree(4, tree.Get());
  EXPECT_EQ(Trees()->LodTreeCount(4), 0);

  velk::Ref<MapTreeActor> again;
  EXPECT_FALSE(Trees()->SpwanTree(4, "deco4", false, again, false));
  EXPECT_EQ(again.Get(), tree.Get());
  EXPECT_EQ(again->GlobalId, id);
  again->SetPosition({30, 0, 40}, false);
  again->LodUpdateVisible(true);
  EXPECT_EQ(again->GetRoot()->GetPosition(), velk::Vector3(30, 0, 40))
      << "a decoration hidden before it went back to the pool shows where it is placed now";

  velk::Ref<MapTreeActor> orphan = velk::MakeRef<MapTreeActor>();
  velk::LogCapture log;
  // The catalogue has no kind 99 and nothing was spawned for it, so the call has no pool to use
  // and reports the failure.
  Trees()->DeleteTree(99, orphan.Get());
  EXPECT_TRUE(log.Contains("MapTreeManager.DeleteTree failed"));
}

TEST_F(MapTreeManagerTest, BandResultsReachLivePlainDecorationsOfTheirKindOnly) {
  velk::Ref<MapTreeActor> tree = Place(4, {});
  Poll();
  ActionReslut scale;
  scale.Scale = 2.0f;
  struct Case {
    LodChangeBehaviourEnum kind;
    LodState state;
    bool reaches;
  };
  // Scaling is applied while inside a band, but a replacement with state In does not reach the
  // actor, nor does a visibility result on entering.
  for (const Case& c :
       std::vector<Case>{{LodChangeBehaviourEnum::SCALE, LodState::In, true},
                         {LodChangeBehaviourEnum::REPLACE, LodState::In, false},
                         {LodChangeBehaviourEnum::VISIBLE, LodState::Enter, false}}) {
    // Every round starts from scale 1, so a 2 left by the scale case cannot pass for a later
    // result.
    tree->SetRootScale(velk::Vector3::One());
    Trees()->OnProcesssLodAction(c.kind, c.state, 4, scale);
    EXPECT_EQ(tree->GetRoot()->GetLocalScale().x, c.reaches ? 2.0f : 1.0f) << int(c.kind);
  }
  // The last round left the scale at 1, so a result for kind 3 that reached this kind 4 actor
  // would show as 2.
  Trees()->OnProcesssLodAction(LodChangeBehaviourEnum::SCALE, LodState::In, 3, scale);
  EXPECT_EQ(tree->GetRoot()->GetLocalScale().x, 1.0f) << "another kind";

  ActionReslut replace;
  replace.ReplaceTargetName = "other";
  replace.ReplaceMapActorId = 4;
  // On Enter the replacement does go through, and the new model again needs a Poll to arrive.
  Trees()->OnProcesssLodAction(LodChangeBehaviourEnum::REPLACE, LodState::Enter, 4, replace);
  Poll();
  EXPECT_EQ(Shown(*tree), "other");
  tree->ProcessLodRet(ActionReslut());
  Poll();
  EXPECT_EQ(Shown(*tree), "deco4") << "no replacement name restores the own model";
}

TEST_F(MapTreeManagerTest, QueuedBodiesAreServedInBatchesAndCanBeWithdrawn) {
  std::vector<velk::Ref<MapSTreeBody>> bodies;
  std::vector<uint32_t> served;
  auto record = MapTreeManager::SpawnCallback::Closure(nullptr, [&](MapSTreeBody* body) {
    served.push_back(body->GUIDHash);
    return true;
  });
  for (uint32_t guid = 1; guid <= 6; ++guid) {
    // The queue is handed raw pointers, so this vector keeps the bodies alive until the runs are
    // over.
    bodies.push_back(velk::MakeRef<MapSTreeBody>());
    bodies.back()->GUIDHash = guid;
    Trees()->EnqueueSpawnMapActorList(bodies.back().Get(), record);
  }
  // Without a camera nothing is in view: the out-of-view queue serves two a run.
  EXPECT_EQ(Trees()->OutOfViewQueueCount(), 6);
  // Body 3 is withdrawn before the first run. At two a run the others go out as 1 and 2, then 4
  // and 5, then 6 alone, and the fourth run finds nothing.
  Trees()->DequeueSpawnMapActorList(bodies[2].Get());
  RunQueue();
  EXPECT_EQ(served, (std::vector<uint32_t>{1, 2}));
  RunQueue();
  RunQueue();
  EXPECT_EQ(served, (std::vector<uint32_t>{1, 2, 4, 5, 6}));
  RunQueue();
  EXPECT_EQ(served.size(), 5u);

  // A manager that has ended ignores the run it had queued.
  Trees()->EnqueueSpawnMapActorList(bodies[0].Get(), record);
  Trees()->OnDestroy();
  // The run was queued before the end, so the Loom may still carry it out. The count of 5 shows
  // that body 1 is not served.
  RunQueue();
  EXPECT_EQ(served.size(), 5u);
}

TEST_F(MapTreeManagerTest, AnAnimatedDecorationDisabledBeforeItsModelLoadedSaysItIsGone) {
  // Drops the events of the set-up, so the lists below hold just what this decoration sends.
  Sent();
  velk::Ref<MapTreeActor> tree;
  EXPECT_TRUE(Trees()->SpwanTree(4, "deco4", true, tree, false));
  // The true passed to SpwanTree asks for the animated class, and the cast proves that this is
  // what came back.
  auto* animated = dynamic_cast<MapAnimTreeActor*>(tree.Get());
  ASSERT_NE(animated, nullptr);
  tree->MapActorId = 4;
  tree->LodUpdateVisible(true);
  // The event goes out as soon as the decoration is shown, before any Poll has brought its model.
  EXPECT_EQ(Sent(), std::vector<int>({9120}));
  EXPECT_TRUE(LuaManager::Instance()->CallLuaFunc<bool>(
      "(function() return type(last) == 'table' and last[2].MapActorId == 4 end)", {}))
      << "the scripts get the decoration itself, to make it wander";
  Trees()->DeleteTree(4, tree.Get());
  // Deleting it must send the matching 9121 even though the model never arrived, or the scripts
  // would go on holding a decoration that is back in the pool.
  EXPECT_EQ(Sent(), std::vector<int>({9121}));
  EXPECT_EQ(animated->GetLastState(), 0);
  // The late model is delivered here, after the delete, and must not turn the pooled actor into a
  // counted one.
  Poll();
  EXPECT_EQ(Trees()->LodTreeCount(4), 0) << "animated decorations get no band results";
}

TEST_F(MapTreeManagerTest, AModelThatArrivesRedrawsTheStaticShadow) {
  ShadowMananger* shadows = ShadowMananger::Instance();
  auto* params = Velk::Rendering::KMixDirectionShadowFeatureRender::K_Params();
  for (bool animated : {false, true}) {
    velk::Ref<MapTreeActor> tree;
    Trees()->SpwanTree(4, "deco4", animated, tree, false);
    tree->MapActorId = 4;
    tree->LodUpdateVisible(true);
    // Cleared after the decoration is shown and before Poll, so only the arrival of the model can
    // set it again.
    params->immediately = false;
    Poll();
    EXPECT_EQ(Shown(*tree), "deco4");
    EXPECT_TRUE(params->immediately)
        << (animated ? "animated" : "plain") << ": the still camera's static map lacked it";
  }
  // The shadow manager is a singleton that this test touched and the fixture does not end, so it
  // is ended here.
  shadows->OnDestroy();
}

TEST_F(MapTreeManagerTest, EndingDestroysEveryDecorationAndTheRoot) {
  velk::Ref<MapTreeActor> tree = Place(4, {});
  Poll();
  // Weak handles do not keep their targets alive, so they turn empty once the transforms are
  // really destroyed.
  velk::Weak<velk::Transform> model(tree->GetRoot()->GetChild(0));
  velk::Weak<velk::Transform> root(Trees()->GetRoot());
  Trees()->OnDestroy();
  EXPECT_FALSE(model);
  EXPECT_FALSE(root);
  // The test still holds its Ref, yet it reads false, because OnDestroy destroys the object
  // instead of just dropping the manager's reference.
  EXPECT_FALSE(tree) << "the decoration itself was destroyed";
}

TEST_F(MapTreeManagerTest, ScriptsSpawnPlaceAndDeleteDecorationsByTheirNames) {
  // In Lua the out parameter leaves the argument list and becomes a second result, so four
  // arguments are passed where C++ passes five. The second spawn must return false and the very
  // same object, which also shows that the actor keeps its identity on the script side across the
  // pool.
  const bool ok = LuaManager::Instance()->CallLuaFunc<bool>(R"lua((function()
    local trees = Native.MapTreeManager.Instance
    -- The decoration comes back as the second result, after whether it was made now.
    local made, tree = trees:SpwanTree(4, "deco4", false, false)
    local ok = made == true and tree.TargetName == "deco4" and tree.MapActorId == 4
    tree.MapActorTypeName = "deco4"
    tree:SetPosition(Native.Vector3(5, 0, 6), false)
    tree:AdjustCurLod()
    ok = ok and tree.LastReplacePrefabName == "" and tree.ReplaceMapActorId == -1
    trees:DeleteTree(4, tree)
    local again, same = trees:SpwanTree(4, "deco4", false, false)
    return ok and again == false and same == tree
  end))lua",
                                                            {});
  EXPECT_TRUE(ok);
}
}  // namespace
