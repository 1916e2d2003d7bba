/*
 * Checks which selection effects ActorSelectEffectManager shows at a time, how long they stay and
 * how its tables follow. Show places an effect under an actor: most kinds have one effect per kind
 * in selectEffectDict, with the uid noted in showItem, while the rings of own arms (Human) are
 * kept per uid in myArmSelect and return to myArmSelectPool when closed. Timed kinds are closed by
 * tweens, which the tests advance by hand. The last test reads and writes the same tables from
 * Lua.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_system.h"
#include "engine/anim/model_asset.h"
#include "engine/base/error.h"
#include "engine/base/object.h"
#include "engine/content/builtin_resources.h"
#include "engine/lua/lua_runtime.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "one_node_model.h"
#include "world/troops/arm/actor_select_effect_manager.h"

namespace {

class ActorSelectEffectTest : public ::testing::Test {
 protected:
  // The manager goes first, while its effects and tweens still exist; the flush comes last, so
  // that objects given up by the earlier steps are deleted before the next test.
  void TearDown() override {
    ActorSelectEffectManager::Instance()->OnDestroy();
    velk::TweenManager::KillAll();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
  }
  ActorSelectEffectManager* manager() { return ActorSelectEffectManager::Instance(); }
  velk::Transform* Actor(const char* name) {
    return velk::SceneObject::Create(name)->GetTransform();
  }
  void Show(SelectType type, int64_t uid, velk::Transform* parent) {
    manager()->Show(type, uid, parent, "models/prefabs/select", 1.0f);
  }
  // Looks only into selectEffectDict, which has one effect per kind, so it also asks for the
  // parent: the effect may have moved on to another actor. Rings of own arms are checked through
  // myArmSelect instead.
  bool Shows(SelectType type, velk::Transform* parent) {
    auto found = manager()->selectEffectDict.find(type);
    return found != manager()->selectEffectDict.end() && found->second->IsShowing(parent);
  }
  // Advances in steps of 0.1 until the time is reached, so rounding may add a step but not drop
  // one.
  void Seconds(float seconds) {
    for (float t = 0.0f; t < seconds; t += 0.1f)
      velk::TweenManager::Update(0.1f, 0.1f);
  }
};

TEST_F(ActorSelectEffectTest, ManagersOfLaterWorldsParkUnderTheSameRoot) {
  // The manager ends with every world scene and its parking root stays: a root made anew by each
  // manager would be left behind by every visit to the world.
  const velk::Weak<velk::Transform> first(manager()->GetRoot());
  // The call after this one gets a new manager from Instance(), which has to find the old root.
  manager()->OnDestroy();
  // Carries out pending deletions; a root that had been destroyed with the manager would be gone
  // at the next check.
  velk::ObjectHeap::FlushFrameEnd();
  ASSERT_TRUE(first);
  EXPECT_EQ(manager()->GetRoot(), first.Get());
}

TEST_F(ActorSelectEffectTest, ExclusiveKindsHideOneAnother) {
  velk::Transform* a = Actor("A");
  velk::Transform* b = Actor("B");
  velk::Transform* castle = Actor("Castle");
  Show(SelectType::FrientArm, 1, a);
  EXPECT_TRUE(Shows(SelectType::FrientArm, a));
  Show(SelectType::AttackArm, 2, b);
  EXPECT_FALSE(Shows(SelectType::FrientArm, a));
  EXPECT_TRUE(Shows(SelectType::AttackArm, b));
  Show(SelectType::AttackCastle, 3, castle);
  EXPECT_FALSE(Shows(SelectType::AttackArm, b));
  EXPECT_TRUE(Shows(SelectType::AttackCastle, castle));
  // Hiding a kind also removes its uid, so uids 1 and 2 are gone and just the castle's 3 is left.
  EXPECT_EQ(manager()->showItem.Count(), 1u);
}

TEST_F(ActorSelectEffectTest, OwnArmRingsAreKeptPerArmAndReused) {
  velk::Transform* a = Actor("A");
  velk::Transform* b = Actor("B");
  Show(SelectType::Human, 1, a);
  // The same uid again reuses its ring, so the table still has one entry.
  Show(SelectType::Human, 1, a);
  EXPECT_EQ(manager()->myArmSelect.Count(), 1u);
  // The bare pointer outlives the close below because the pool takes the ring over.
  SelectEffect* ring = manager()->myArmSelect.Find(1)->Get();
  manager()->CloseArmSlelectEffect(1);
  EXPECT_FALSE(ring->IsShowing(a));
  EXPECT_EQ(manager()->myArmSelectPool.size(), 1u);
  Show(SelectType::Human, 2, b);
  EXPECT_EQ(manager()->myArmSelect.Find(2)->Get(), ring);
  EXPECT_TRUE(ring->IsShowing(b));
  EXPECT_TRUE(manager()->myArmSelectPool.empty());
}

// CloseAll ends the exclusive kinds, here FrientArm. Rings of own arms and the timed TimeClose
// have their own ways to close and stay.
TEST_F(ActorSelectEffectTest, CloseAllLeavesRingsAndTimedKinds) {
  velk::Transform* a = Actor("A");
  Show(SelectType::Human, 1, a);
  Show(SelectType::FrientArm, 2, a);
  Show(SelectType::TimeClose, 3, a);
  manager()->CloseAll();
  EXPECT_FALSE(Shows(SelectType::FrientArm, a));
  EXPECT_TRUE(Shows(SelectType::TimeClose, a));
  EXPECT_TRUE(manager()->myArmSelect.Find(1)->Get()->IsShowing(a));
}

TEST_F(ActorSelectEffectTest, TimedKindsCloseThemselves) {
  velk::Transform* a = Actor("A");
  Show(SelectType::PressTerrain, 1, a);
  Seconds(2.1f);
  EXPECT_FALSE(Shows(SelectType::PressTerrain, a));
  // A new show starts the time afresh: the effect is still there after 1.0 seconds and gone after
  // 2.1 in total.
  Show(SelectType::PressTerrain, 1, a);
  Seconds(1.0f);
  EXPECT_TRUE(Shows(SelectType::PressTerrain, a));
  Seconds(1.1f);
  EXPECT_FALSE(Shows(SelectType::PressTerrain, a));

  // The first show of TimeClose stays until hidden; the second closes itself.
  Show(SelectType::TimeClose, 2, a);
  Seconds(2.1f);
  EXPECT_TRUE(Shows(SelectType::TimeClose, a));
  Show(SelectType::TimeClose, 2, a);
  Seconds(2.1f);
  EXPECT_FALSE(Shows(SelectType::TimeClose, a));
}

TEST_F(ActorSelectEffectTest, HideByTypeOfAKindNoUidShows) {
  velk::Transform* a = Actor("A");
  Show(SelectType::FrientArm, 1, a);
  manager()->HideByType(SelectType::FrientArm);
  EXPECT_FALSE(Shows(SelectType::FrientArm, a));
  EXPECT_EQ(manager()->showItem.Count(), 0u);
  // Hiding a kind that is already hidden, or one that has not been shown at all, such as Enter,
  // changes nothing.
  manager()->HideByType(SelectType::FrientArm);
  manager()->HideByType(SelectType::Enter);
  EXPECT_EQ(manager()->showItem.Count(), 0u);
}

TEST_F(ActorSelectEffectTest, AModelAssetIsShownAsTheEffectsModel) {
  Velk::Res::AssetSystem::ResetForTests();
  Velk::Res::AssetSystem::SetLoadMode(Velk::Res::EAssetLoadMode::ResourceMode);
  RegisterOneNodeModel("models/prefabs/ring", "ring");
  velk::Transform* castle = Actor("Castle");
  manager()->Show(SelectType::FriendCastle, 3, castle, "models/prefabs/ring", 2.0f);
  // Loading takes several updates of the resource manager, so a few are run before the model is
  // looked for.
  for (int i = 0; i < 4; ++i)
    ResManager::Instance()->LateUpdate(0.0f);
  SelectEffect* ring = manager()->selectEffectDict.find(SelectType::FriendCastle)->second.Get();
  velk::Transform* root = ring->Root()->GetTransform();
  ASSERT_EQ(root->ChildCount(), 1);
  EXPECT_EQ(root->GetChild(0)->GetName(), "ring");
  EXPECT_TRUE(ring->IsShowing(castle));
  EXPECT_EQ(root->GetLocalScale().x, 2.0f) << "a castle kind takes the scale it is shown with";
  // The resource manager ends before the asset system is reset, so that neither the load mode nor
  // the registered model reaches the next test.
  ResManager::Instance()->OnDestroy();
  Velk::Res::AssetSystem::ResetForTests();
}

// The scripts read and write the manager's tables; the ordered ones walk in their order there.
TEST_F(ActorSelectEffectTest, ScriptsReadAndWriteTheTablesInTheirOrder) {
  velk::Ref<velk::LuaRuntime> lua = velk::LuaRuntime::Create();
  velk::Transform* a = Actor("A");
  Show(SelectType::Human, 7, a);
  // `m`, `ring`, `spare` and Walk are globals on purpose: the later chunks run in the same Lua
  // state and use them, whereas locals end with this chunk.
  lua->Execute(R"lua(
    m = Native.ActorSelectEffectManager.Instance
    function Walk(map)
      local seen = {}
      for k, v in pairs(map) do seen[#seen + 1] = k .. '=' .. tostring(v ~= nil) end
      return table.concat(seen, ',')
    end
    local items = m.showItem
    items[30] = 3; items[10] = 4; items[20] = 9
    ring = m.myArmSelect[7]
    spare = m:CreatNewEffect(1, 'models/prefabs/select')
    m.myArmSelect[5] = spare
    local pool = m.myArmSelectPool
    pool[#pool + 1] = m:CreatNewEffect(1, 'models/prefabs/select')
  )lua",
               "write");
  // The keys stand in the order of writing, not sorted. Uid 7 is missing because a Human ring is
  // entered in myArmSelect only.
  EXPECT_EQ(manager()->showItem.Keys(), (std::vector<int64_t>{30, 10, 20}));
  EXPECT_EQ(*manager()->showItem.Find(20), SelectType::AttackCastle);
  EXPECT_EQ(manager()->myArmSelect.Keys(), (std::vector<int64_t>{7, 5}));
  ASSERT_EQ(manager()->myArmSelectPool.size(), 1u);
  manager()->HideByUID(10);
  // Moves ring 7 to the pool behind the one the script added, so Lua, which counts from 1, finds
  // it at pool[2].
  manager()->CloseArmSlelectEffect(7);
  auto read = lua->Execute(R"lua(
    local items = {}
    for uid, kind in pairs(m.showItem) do items[#items + 1] = uid .. ':' .. kind end
    local pool = m.myArmSelectPool
    return table.concat(items, ','), Walk(m.myArmSelect), #pool, pool[2] == ring,
           #m.showItem, m.selectEffectDict[1] == nil
  )lua",
                           "read");
  EXPECT_EQ(read[0].AsString(), "30:3,20:9");
  EXPECT_EQ(read[1].AsString(), "5=true");
  EXPECT_EQ(read[2].AsInteger(), 2);
  EXPECT_TRUE(read[3].AsBool());
  // The length is the number of entries left, 30 and 20, and not that of a Lua sequence starting
  // at 1.
  EXPECT_EQ(read[4].AsInteger(), 2);
  EXPECT_TRUE(read[5].AsBool());
  // Wrong keys and values are refused and leave the tables as they were; a removed key is gone.
  const char* refused[] = {
      "m.showItem.x = 3",
      "m.showItem[1] = 'kind'",
      "m.myArmSelect[1] = m",
      "m.myArmSelectPool[1] = 5",
      "m.myArmSelectPool[9] = spare",
      "m.showItem = {[1] = 3, [2] = {}}",
  };
  for (const char* code : refused) {
    EXPECT_THROW(lua->Execute(code, "refused"), velk::ScriptError) << code;
  }
  lua->Execute("m.showItem[30] = nil; m.showItem = {[12] = 4, [11] = 3}", "replace");
  // A Lua table has no order of its own, so replacing the map from one enters the keys sorted: 11
  // before 12, although 12 was written first.
  EXPECT_EQ(manager()->showItem.Keys(), (std::vector<int64_t>{11, 12}));
  EXPECT_EQ(manager()->myArmSelectPool.size(), 2u);
  // Closed while the manager still lives, because the script's globals refer to it and to its
  // effects.
  lua->Close();
}

}  // namespace
