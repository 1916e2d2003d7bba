/*
 * Checks the soldier manager's bookkeeping: which kind a type gives, how the queue hands out
 * bodies, and how bodies are capped, reused and destroyed. A role's SoldierCounter holds the state
 * most tests look at: bodies in use by others are in _hideDict, the player's own in _selfDict,
 * fading ones in _freeDict and idle ones in _queue. Tests spawn through the fixture, then call the
 * manager directly and compare these counts. Where a load has to stay pending, they call Tick
 * alone and not Frame.
 */
#include "world/troops/soldier/soldier_manager.h"

#include <gtest/gtest.h>

#include "battle/effects/effect_mngr.h"
#include "soldier_fixture.h"
#include "world/troops/soldier/soldier_kinds.h"

namespace soldier_test {
namespace {

using SoldierManagerTest = SoldierWorld;

TEST_F(SoldierManagerTest, KindFollowsTheSoldierType) {
  struct Case {
    int32_t type;
    bool (*is)(Soldier*);
  };
  // The lambdas capture nothing, so they convert to the plain function pointer in Case.
  const Case cases[] = {
      {1, [](Soldier* s) { return dynamic_cast<BodySoldier*>(s) != nullptr; }},
      {15, [](Soldier* s) { return dynamic_cast<BodySoldier*>(s) != nullptr; }},
      {2, [](Soldier* s) { return dynamic_cast<FlySoldier*>(s) != nullptr; }},
      {3,
       [](Soldier* s) {
         // The second cast keeps an EnginSoldier from passing as type 3; that kind belongs to type
         // 4.
         return dynamic_cast<HalfBodySoldier*>(s) && !dynamic_cast<EnginSoldier*>(s);
       }},
      {4, [](Soldier* s) { return dynamic_cast<EnginSoldier*>(s) != nullptr; }},
      {6, [](Soldier* s) { return dynamic_cast<FortSoldier*>(s) != nullptr; }},
      {14, [](Soldier* s) { return dynamic_cast<EffectSoldier*>(s) != nullptr; }},
      {5, [](Soldier* s) { return dynamic_cast<EffectSoldier*>(s) != nullptr; }},
  };
  for (const Case& c : cases) {
    Soldier* soldier = Spawn(1, c.type, false, false);
    EXPECT_TRUE(c.is(soldier)) << "type " << c.type;
    EXPECT_EQ(soldier->GetID(), 1);
    EXPECT_EQ(soldier->ParentUid(), 7);
    EXPECT_EQ(soldier->GetTargetRoot(), SoldierManager::Instance()->Get_root());
  }
  // One role shown as two kinds: each kind comes back from its own pool.
  Soldier* body = Spawn(1, 1, false, false);
  // Role 1 now has a pooled BodySoldier. Asking for type 2 must not return it, while asking for
  // type 1 must return the very same object.
  SoldierManager::Instance()->DeleteSoldier(body);
  EXPECT_NE(dynamic_cast<FlySoldier*>(Spawn(1, 2, false, false)), nullptr);
  EXPECT_EQ(Spawn(1, 1, false, false), body);
}

TEST_F(SoldierManagerTest, QueueServesTwelveATickAndSkipsReadyOnes) {
  // Besides giving two soldiers that are ready, this loads the template, so later bodies need no
  // wait.
  auto ready = Shown(2);
  SoldierManager* manager = SoldierManager::Instance();
  manager->AddSpwanSoldier(ready[0]);
  EXPECT_EQ(manager->QueuedCount(), 0u) << "a soldier with a body is not queued";
  std::vector<Soldier*> waiting;
  for (int i = 0; i < 20; ++i)
    waiting.push_back(Spawn());
  // Queueing again moves to the end, without a second entry.
  manager->AddSpwanSoldier(waiting[0]);
  EXPECT_EQ(manager->QueuedCount(), 20u);
  manager->Tick(kStep);
  // Twelve of the twenty are served, which leaves eight. With the two shown before, that makes 14
  // bodies, still below the cap of 16, so the tick's limit is what stops the queue.
  EXPECT_EQ(manager->QueuedCount(), 8u);
  int served = 0;
  for (Soldier* soldier : waiting)
    served += soldier->IsResReady() ? 1 : 0;
  EXPECT_EQ(served, 12) << "the template is loaded: bodies are made at once";
}

TEST_F(SoldierManagerTest, ARebuiltCrowdTakesItsGivenBackBodiesInOneTick) {
  // An arm's rebuild gives every body back and queues as many soldiers again: none may wait. (The
  // role shows at most 16 bodies, more than a tick's twelve new ones.)
  SoldierManager* manager = SoldierManager::Instance();
  for (Soldier* soldier : Shown(16))
    manager->DeleteSoldier(soldier);
  std::vector<Soldier*> again;
  for (int i = 0; i < 16; ++i)
    again.push_back(Spawn());
  // Bodies taken from the idle queue do not count towards the twelve; if they did, four of the
  // sixteen soldiers would still be waiting after this tick.
  manager->Tick(kStep);
  int served = 0;
  for (Soldier* soldier : again)
    served += soldier->IsResReady() ? 1 : 0;
  EXPECT_EQ(served, 16);
  EXPECT_EQ(manager->QueuedCount(), 0u);
}

TEST_F(SoldierManagerTest, BodiesComeFromOneLoadAndReturnToTheIdleQueue) {
  auto soldiers = Shown(3);
  SoldierCounter* counter = SoldierManager::Instance()->Counter(1);
  ASSERT_NE(counter, nullptr);
  for (Soldier* soldier : soldiers) {
    EXPECT_TRUE(soldier->IsResReady());
    EXPECT_TRUE(soldier->HaveRoleController());
  }
  // Each body counts once as in use and once as a reference to the model.
  EXPECT_EQ(counter->useCount, 3);
  EXPECT_EQ(counter->assetRefCount, 3);
  EXPECT_EQ(SoldierManager::Instance()->Get_totalShow(), 3);
  // Deleting a soldier moves its body to the idle queue instead of destroying it: in use goes from
  // 3 to 2, and one body waits for the next soldier.
  SoldierManager::Instance()->DeleteSoldier(soldiers[0]);
  EXPECT_EQ(counter->useCount, 2);
  EXPECT_EQ(counter->_queue.size(), 1u);
  EXPECT_EQ(counter->_hideDict.Count(), 2u);
  // The next soldier takes the idle body at once; a later one is made from the template.
  Soldier* again = Spawn(1, 1, false, false);
  again->LoadRes(false);
  EXPECT_TRUE(again->IsResReady());
  EXPECT_EQ(counter->_queue.size(), 0u);
  Soldier* copy = Spawn(1, 1, false, false);
  copy->LoadRes(false);
  EXPECT_TRUE(copy->IsResReady()) << "a loaded template is instantiated without a new load";
  // Two were left in use, one took the idle body and one was newly made, which gives 4.
  EXPECT_EQ(counter->useCount, 4);
}

TEST_F(SoldierManagerTest, RenderQueueOffsetsPerRole) {
  SoldierManager* manager = SoldierManager::Instance();
  // An offset is given at the first request for a role and kept: role 40 gets 2, role 41 the next
  // number, and asking for 40 again uses up nothing.
  EXPECT_EQ(manager->GetCurrSoldierRenderQueue(40), 2);
  EXPECT_EQ(manager->GetCurrSoldierRenderQueue(41), 3);
  EXPECT_EQ(manager->GetCurrSoldierRenderQueue(40), 2);
}

TEST_F(SoldierManagerTest, EffectLevelFollowsBodiesInUse) {
  // Creates the effect manager first, so that there is one to receive the level the soldiers
  // derive.
  EffectMngr::Instance();
  Shown(5);
  SoldierManager* manager = SoldierManager::Instance();
  // Five bodies in use under a cap of 16 give level 2; role 55, which has no soldiers, stays at 0.
  EXPECT_EQ(manager->GetCurrEffectLOD(1), 2);
  EXPECT_EQ(manager->DerivedEffectLevel(), 2);
  EXPECT_EQ(manager->DerivedEffectQuality(), 1);
  EXPECT_EQ(EffectMngr::Instance()->GetCurEffectLevel(), EffectLevel::Low);
  EXPECT_EQ(EffectMngr::Instance()->GetCurEffectQuality(), EffectQuality::Medium);
  EXPECT_EQ(manager->GetCurrEffectLOD(55), 0);
  // Role 4 is then filled to its cap, 7 of 7, and still stays at level 0, because the small cap
  // rules and not the share in use.
  Run("caps[4] = 7");
  Shown(7, 4);
  EXPECT_EQ(manager->GetCurrEffectLOD(4), 0) << "below a cap of 8 the level stays 0";
}

TEST_F(SoldierManagerTest, AtTheCapOnlyOwnSoldiersGetABody) {
  // With a cap of 2 the two others fill the role completely, so the next soldier can only get a
  // body by taking one.
  Run("caps[1] = 2");
  auto others = Shown(2);
  Soldier* stranger = Spawn();
  for (int i = 0; i < 3; ++i)
    Frame();
  EXPECT_FALSE(stranger->IsResReady());
  // A soldier of the player's own may take the place of another's: the body of the first one shown
  // is given up, and the total stays at 2.
  Soldier* mine = Spawn(1, 1, true);
  for (int i = 0; i < 3; ++i)
    Frame();
  EXPECT_TRUE(mine->IsResReady());
  EXPECT_FALSE(others[0]->IsResReady()) << "the first other soldier gave its body up";
  EXPECT_TRUE(others[1]->IsResReady());
  EXPECT_EQ(SoldierManager::Instance()->Counter(1)->_selfDict.Count(), 1u);
}

TEST_F(SoldierManagerTest, ClearAllUnusedKeepsTheMinimum) {
  auto soldiers = Shown(12);
  SoldierManager* manager = SoldierManager::Instance();
  EXPECT_EQ(manager->CheckRecoverMinCountValue(), 5);
  EXPECT_FLOAT_EQ(manager->CheckRecoverFactorCountValue(), 0.5f);
  for (Soldier* soldier : soldiers)
    manager->DeleteSoldier(soldier);
  SoldierCounter* counter = manager->Counter(1);
  ASSERT_EQ(counter->_queue.size(), 12u);
  manager->ClearAllUnused();
  velk::ObjectHeap::FlushFrameEnd();
  // Half of the twelve idle bodies go, 12 x 0.5 = 6, and the six left are above the minimum of 5.
  EXPECT_EQ(counter->_queue.size(), 6u);
  EXPECT_EQ(counter->assetRefCount, 12) << "bodies are left, so the model stays";
}

TEST_F(SoldierManagerTest, ImmediateRecoverTakesOthersBodiesFirst) {
  // Idle 2, fading 1, others 3, own 4 at factor 0.5: five bodies are destroyed, none of them the
  // player's own.
  auto others = Shown(6);
  auto mine = Shown(4, 1, 1, true);
  SoldierManager* manager = SoldierManager::Instance();
  manager->DeleteSoldier(others[0]);
  manager->DeleteSoldier(others[1]);
  // A fading body is held in _freeDict until its fade ends. No frame runs before the recovery, so
  // it is still there when bodies are counted.
  others[2]->DeleteSoldierFadeOut(1.0f);
  SoldierCounter* counter = manager->Counter(1);
  ASSERT_EQ(counter->_queue.size(), 2u);
  ASSERT_EQ(counter->_freeDict.Count(), 1u);
  ASSERT_EQ(counter->_hideDict.Count(), 3u);
  ASSERT_EQ(counter->_selfDict.Count(), 4u);
  // Ten bodies at 0.5 make five to destroy: the two idle, the one fading, then two of the three
  // others. One of the others is left, and the player's four are not reached.
  manager->ImmediateRecover();
  EXPECT_EQ(counter->_queue.size(), 0u);
  EXPECT_EQ(counter->_freeDict.Count(), 0u);
  EXPECT_EQ(counter->_hideDict.Count(), 1u);
  EXPECT_EQ(counter->_selfDict.Count(), 4u);
  for (Soldier* soldier : mine)
    EXPECT_TRUE(soldier->IsResReady());
}

TEST_F(SoldierManagerTest, DeleteAllLeavesNoBodyAndPendingLoadsLandIdle) {
  auto shown = Shown(3, 1, 1, true);
  Spawn(4);
  SoldierManager* manager = SoldierManager::Instance();
  // A bare tick sends the request for role 4 but delivers nothing, so the load is still pending
  // when all soldiers are deleted.
  manager->Tick(kStep);
  ASSERT_EQ(manager->Counter(4)->_loadingCount, 1);
  manager->DeleteAllSoldier();
  velk::ObjectHeap::FlushFrameEnd();
  EXPECT_EQ(manager->Counter(1)->_queue.size(), 0u);
  EXPECT_EQ(manager->Counter(1)->_selfDict.Count(), 0u);
  EXPECT_FLOAT_EQ(manager->ImmediateRecoverFactorValue(), 0.5f);
  // The load now arrives with no soldier waiting for it: its body goes to the idle queue and is
  // not counted as in use.
  Frame();
  EXPECT_EQ(manager->Counter(4)->_queue.size(), 1u);
  EXPECT_EQ(manager->Counter(4)->useCount, 0);
}

TEST_F(SoldierManagerTest, FailedModelLoadGivesItsPlaceBack) {
  // A cap of 1 makes a lost place visible: if the failed load kept it, the role would be full for
  // good.
  Run("caps[5] = 1");
  Soldier* soldier = Spawn(5);
  // The first frame sends the request, the second delivers its failure.
  Frame();
  Frame();
  SoldierCounter* counter = SoldierManager::Instance()->Counter(5);
  ASSERT_NE(counter, nullptr);
  EXPECT_FALSE(soldier->IsResReady());
  EXPECT_EQ(counter->useCount, 0);
  EXPECT_EQ(counter->_loadingCount, 0);
  EXPECT_EQ(counter->assetRefCount, 0);
  EXPECT_EQ(SoldierManager::Instance()->Get_totalShow(), 0);
  // The role is not left full: the next request loads again.
  soldier->LoadRes(false);
  Frame();
  Frame();
  EXPECT_EQ(counter->_loadingCount, 0);
  EXPECT_EQ(counter->useCount, 0);
}

TEST_F(SoldierManagerTest, UnresolvedRolePathsAndBadSettingsAreSkipped) {
  SoldierManager* manager = SoldierManager::Instance();
  // The script would build a path even for 0, so the empty answer comes from the manager; for 99
  // the script itself returns nil.
  EXPECT_EQ(manager->GetSoldierPath(0), "");
  EXPECT_EQ(manager->GetSoldierPath(99), "");
  EXPECT_EQ(manager->GetSoldierPath(4), "models/soldier4");
  // The recover settings are read at start, so each change needs the manager ended, the script run
  // and the manager started again.
  manager->End();
  Run("recover = {5, 'x', 5}");
  SoldierManager::Instance()->Start();
  EXPECT_FLOAT_EQ(SoldierManager::Instance()->ImmediateRecoverFactorValue(), 0.5f);
  SoldierManager::Instance()->End();
  // A list with fewer than three values is not used: the minimum is 5 and not the 2 given here.
  Run("recover = {7, 2}");
  SoldierManager::Instance()->Start();
  EXPECT_EQ(SoldierManager::Instance()->CheckRecoverMinCountValue(), 5);
  SoldierManager::Instance()->End();
  // A full list is taken over. The first value counts in tenths, so 7 becomes 0.7, and the second
  // is the minimum count itself.
  Run("recover = {7, 2, 3}");
  SoldierManager::Instance()->Start();
  EXPECT_FLOAT_EQ(SoldierManager::Instance()->ImmediateRecoverFactorValue(), 0.7f);
  EXPECT_EQ(SoldierManager::Instance()->CheckRecoverMinCountValue(), 2);
  EXPECT_TRUE(SoldierManager::Instance()->IsOpenReceive());
}

TEST_F(SoldierManagerTest, AnimationSets) {
  SoldierManager* m = SoldierManager::Instance();
  // Membership goes by a fixed set and not by the name: BendDeath counts as a death, DeathA does
  // not. Each pair below checks one clip inside a set and a similar one outside it.
  EXPECT_TRUE(m->IsDreathAnimType(AnimType::BendDeath));
  EXPECT_FALSE(m->IsDreathAnimType(AnimType::DeathA));
  EXPECT_TRUE(m->IsIdleAnimType(AnimType::IdleB));
  EXPECT_FALSE(m->IsIdleAnimType(AnimType::IdleC));
  EXPECT_TRUE(m->IsAttackAnimType(AnimType::FollowAttackUp));
  EXPECT_FALSE(m->IsAttackAnimType(AnimType::FollowAttack));
}

}  // namespace
}  // namespace soldier_test
