/*
 * Runs LodRActor against a small in-memory world and checks which model hangs under its root. A
 * change point or a height picks a level, the actor requests that level's model, and the swap
 * completes in Poll. Actors react to NotifyLodChange only while SetLodAvailable(true) has them
 * registered with the shared LodAdapterManager. Most checks compare the root's child names through
 * Shown.
 */
#include "world/map/detail/lod_r_actor.h"

#include <gtest/gtest.h>

#include <string>

#include "core/threading/loom.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/prefab_asset.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "map_fixture.h"
#include "world/map/detail/lod_adapter_manager.h"
#include "world/map/detail/lod_element.h"

namespace {

using world_map_test::MapFixture;

// Links the catalogue entry, the actors and the notifications; kKind + 1 is therefore a kind
// without actors.
constexpr int32_t kKind = 7;

// A decoration kind whose resource-change points 0, 1 and 2 pick the levels 0, 2 and 1.
class LodRActorTest : public MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    Loom::Initialize();
    MapActor catalogue;
    auto kind = velk::MakeRef<MapActorInfo>();
    kind->Id = kKind;
    kind->PrefabName = "tree";
    // Points 1 and 2 map crosswise, so mistaking a point for a level would show the wrong model
    // name.
    for (auto [point, level] : {std::pair{0, LodResChangeLODLV::Defualt},
                                {1, LodResChangeLODLV::LODLV2},
                                {2, LodResChangeLODLV::LODLV1}})
      kind->LodResChangeHPDatas.push_back({point, level});
    catalogue.MapActorInfos.push_back(kind);
    // This GetLuaValue returns 0 for a name that yields nil, so a setting the scripts lack does
    // not raise an error.
    LoadBigWorld(catalogue, MapLod(), "GetLodDistance = function() return 20 end,", "",
                 "{GetLuaValue = function(name) local f = load('return ' .. name)(); if f then "
                 "return f() end return 0 end}");
    // Must follow LoadBigWorld, which starts the scripts that supply the height step of 20.
    LodAdapterManager::Instance()->Start();
    // Level 0 uses the bare name, and level n adds "_LOD" and n.
    for (const char* name : {"tree", "tree_LOD1", "tree_LOD2"})
      AddModel(name);
  }
  void TearDown() override {
    for (velk::Ref<LodRActor>* actor : {&_actor, &_other}) {
      // A reference to an actor that was already destroyed tests false, so the test that destroys
      // its own actor causes no second Destroy here.
      if (*actor) (*actor)->Destroy();
      actor->Reset();
    }
    if (auto* registry = LodAdapterManager::TryInstance()) registry->OnDestroy();
    Loom::DestroyCurrent();
    MapFixture::TearDown();
    velk::SceneManager::Reset();
  }

  static void AddModel(const std::string& name) {
    velk::SceneObject* model = velk::SceneObject::Create(name);
    velk::SceneObject::Create("part", model->GetTransform());
    ServeModel(model);
  }

  // Sets the kind and the name but asks for no level, so the root stays without a model until
  // UpdateLod and Poll.
  velk::Ref<LodRActor> MakeActor(uint64_t globalId) {
    auto actor = velk::MakeRef<LodRActor>();
    actor->Start();
    actor->GlobalId = globalId;
    actor->SetCurMapActorId(kKind);
    actor->SetLodAssetName("tree");
    return actor;
  }

  /// The name of the one model under the actor's root, or "" when there is none.
  static std::string Shown(const LodRActor& actor) {
    velk::Transform* root = actor.GetRoot();
    std::string shown;
    // Names are joined with "+", so a model left behind after a swap gives "tree+tree_LOD2" and
    // fails the comparison.
    for (int i = 0; i < root->ChildCount(); ++i)
      shown += (shown.empty() ? "" : "+") + root->GetChild(i)->GetName();
    return shown;
  }

  velk::Ref<LodRActor> _actor;
  velk::Ref<LodRActor> _other;
};

TEST_F(LodRActorTest, ResourcePointsSwitchRegisteredActorsAndOnlyTheChosenModelStays) {
  _actor = MakeActor(1);
  _actor->SetLocalScale({2, 2, 2});
  int loaded = 0;
  _actor->SetResLoadedHandler(velk::Delegate<void()>::Closure(nullptr, [&] { ++loaded; }));
  _actor->UpdateLod();
  Poll();
  EXPECT_EQ(Shown(*_actor), "tree");
  EXPECT_EQ(_actor->GetRoot()->GetChild(0)->GetLocalScale(), velk::Vector3(2, 2, 2));
  EXPECT_EQ(loaded, 1);

  _actor->SetLodAvailable(true);
  _actor->SetLodAvailable(true);
  LodAdapterManager* registry = LodAdapterManager::Instance();
  EXPECT_EQ(registry->RegisteredCount(kKind), 1) << "registered once";
  // Point 1 maps to level 2, hence tree_LOD2.
  registry->NotifyLodChange(kKind, 1);
  Poll();
  EXPECT_EQ(Shown(*_actor), "tree_LOD2");
  EXPECT_EQ(loaded, 2) << "the hook runs after every completed swap";
  registry->NotifyLodChange(kKind, 9);
  Poll();
  EXPECT_EQ(Shown(*_actor), "tree_LOD2") << "a point the table lacks changes nothing";
  EXPECT_EQ(registry->GetCurResLodId(), 9);
  registry->NotifyLodChange(kKind + 1, 2);
  EXPECT_EQ(registry->GetCurResLodId(), 2) << "recorded without actors of the kind";

  _actor->SetLodAvailable(false);
  registry->NotifyLodChange(kKind, 0);
  Poll();
  EXPECT_EQ(Shown(*_actor), "tree_LOD2") << "an unregistered actor is not switched";
}

TEST_F(LodRActorTest, ALoadOvertakenByANewerRequestIsThrownAway) {
  _actor = MakeActor(1);
  _actor->UpdateLod(1);  // level 2
  _actor->UpdateLod(0);  // level 0 before level 2 arrived
  // Both loads can be delivered here, but only the latest request may win: level 2's element must
  // end without a target.
  Poll();
  EXPECT_EQ(Shown(*_actor), "tree");
  EXPECT_EQ(_actor->GetCurLodElement(), _actor->GetLodElement(0));
  EXPECT_EQ(_actor->GetLodElement(2)->GetTarget(), nullptr);
}

TEST_F(LodRActorTest, InBundleModeALevelTheContentLacksIsSkipped) {
  // No bush_LOD1 is served, which leaves a gap between levels 0 and 2.
  AddModel("bush");
  AddModel("bush_LOD2");
  // The query hook reads this field on every call, so setting it after SetUp still takes effect.
  bundleMode = true;
  _actor = MakeActor(1);
  _actor->SetLodAssetName("bush");
  // This is the highest level that exists, not a count, so the missing level 1 does not lower it.
  EXPECT_EQ(_actor->GetMaxAvailableLodLevel(), 2);
  _actor->UpdateLod(1);  // level 2
  Poll();
  EXPECT_EQ(Shown(*_actor), "bush_LOD2");
  _actor->UpdateLod(2);  // level 1, which the content lacks
  Poll();
  EXPECT_EQ(Shown(*_actor), "bush_LOD2") << "the shown model stays";

  _other = MakeActor(2);
  _other->SetLodAssetName("bush");
  EXPECT_EQ(_other->GetMaxAvailableLodLevel(), 2) << "the stored existence flags are reused";
}

TEST_F(LodRActorTest, HeightModeBandsByTheStepAndAZeroStepKeepsTheFirstBand) {
  _actor = MakeActor(1);
  _actor->LodChangeMode = LodChangeMode::HeightDistance;
  _actor->UpdateLod();
  Poll();
  EXPECT_EQ(Shown(*_actor), "tree") << "no camera: height 0, band 0";
  LodAdapterManager::Instance()->SetLodDistance(0.0f);
  _actor->UpdateLod();
  Poll();
  EXPECT_EQ(Shown(*_actor), "tree");
}

TEST_F(LodRActorTest, HidingParksTheRootOnceAndShowingBringsItBack) {
  _actor = MakeActor(1);
  _actor->GetRoot()->SetPosition({3, 0, 4});
  _actor->SetVisible(false);
  // The second hide must not store the parked position as the one to restore, or showing would
  // leave the root parked.
  _actor->SetVisible(false);
  EXPECT_EQ(_actor->GetRoot()->GetPosition(), LodRActor::kHiddenRootPosition);
  _actor->SetVisible(true);
  EXPECT_EQ(_actor->GetRoot()->GetPosition(), velk::Vector3(3, 0, 4));
}

TEST_F(LodRActorTest, LayersReachEveryModelPartAndComeBackOnRecovery) {
  _actor = MakeActor(1);
  // Set before any model exists, so the actor has to remember the layer and apply it to the parts
  // once loaded.
  _actor->SetLayer(9);
  _actor->UpdateLod();
  Poll();
  velk::Transform* model = _actor->GetRoot()->GetChild(0);
  EXPECT_EQ(model->GetChild(0)->GetSceneObject()->GetLayer(), 9) << "applied again after a load";
  _actor->RecoveryLayer();
  EXPECT_EQ(model->GetChild(0)->GetSceneObject()->GetLayer(), 0);
}

TEST_F(LodRActorTest, DestroyReleasesTheModelsAndGivesTheRootBack) {
  _actor = MakeActor(1);
  _actor->UpdateLod();
  Poll();
  // Weak handles let the test ask after Destroy whether each object still exists without keeping
  // it alive.
  velk::Weak<velk::Transform> model(_actor->GetRoot()->GetChild(0));
  velk::Weak<velk::Transform> root(_actor->GetRoot());
  _actor->Destroy();
  EXPECT_FALSE(model);
  ASSERT_TRUE(root) << "the root goes back to the empty-object stock";
  EXPECT_EQ(root->ChildCount(), 0);
  EXPECT_FALSE(_actor);
}
}  // namespace
