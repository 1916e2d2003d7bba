#include <map>
#include <string>
#include <vector>

#include "../../../script/script_fixture.h"
#include "arm_fixture.h"
#include "core/events/event_manager.h"
#include "engine/base/log.h"
#include "engine/physics/collider.h"
#include "engine/reflect/class_info.h"
#include "engine/reflect/patch.h"
#include "world/actors/base/game_action.h"
#include "world/troops/arm/r_arm_group.h"
#include "world/troops/soldier/soldier_kinds.h"

namespace {

using ArmMsg = GameDefine::ArmMsg;

class RArmTest : public ArmFixture {
 protected:
  RArm* SpawnStarted(int64_t uid, ArmType kind, int group = 1, bool mine = true) {
    Spawn(uid, mine, kind, group);
    Frame(0.1f);
    return ArmManager::Instance()->GetRArmy(uid);
  }
};

TEST_F(RArmTest, MessagesWithoutWorkChangeNothing) {
  RArm* arm = SpawnStarted(1, ArmType::NEWHUMEN);
  LArm* logic = arm->_lArm();
  ASSERT_EQ(arm->GetArmGroup().size(), 1u);
  events.clear();
  for (int message : {0, 5, 13, 14, 16, 99})
    logic->SendMessage(message, {});
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(arm->GetArmGroup().size(), 1u);
}

TEST_F(RArmTest, TheLogicArmFollowsEveryRebindingDeathAndReuse) {
  RArm* arm = SpawnStarted(1, ArmType::HUMEN);
  LArm* first = arm->_lArm();
  ASSERT_NE(first, nullptr);
  auto other = velk::MakeRef<LArm>();
  other->ArmId = 7;
  arm->SetLogicActor(other.Get());
  EXPECT_EQ(arm->_lArm(), other.Get());
  EXPECT_EQ(arm->GetArmId(), 7);
  auto plain = velk::MakeRef<LActor>();
  arm->SetLogicActor(plain.Get());
  EXPECT_EQ(arm->_lArm(), nullptr);
  arm->SetLogicActor(other.Get());
  other->Destroy();
  EXPECT_EQ(arm->_lArm(), nullptr);
  EXPECT_EQ(arm->GetArmId(), 0);
  arm->SetLogicActor(first);
  EXPECT_EQ(arm->GetArmId(), 1);
  // A deleted arm lets go of its logic arm; the pair taken again from the pools is bound anew.
  ArmManager::Instance()->DeleteArmAtOnce(1);
  EXPECT_EQ(arm->_lArm(), nullptr);
  RArm* again = SpawnStarted(2, ArmType::HUMEN);
  ASSERT_NE(again->_lArm(), nullptr);
  EXPECT_EQ(again->GetArmId(), 2);
}

TEST_F(RArmTest, MessagesWithBadArgumentsAreLoggedAndSkipped) {
  RArm* arm = SpawnStarted(1, ArmType::HUMEN);
  LArm* logic = arm->_lArm();
  events.clear();
  velk::LogCapture log;
  logic->SendMessage(int(ArmMsg::FIGHT_STATE_CHANGE), {});
  logic->SendMessage(int(ArmMsg::SELECT_TARGET), {std::string("yes")});
  logic->SendMessage(int(ArmMsg::FIGHT_MAIN_CHANGE), {int64_t(1)});
  EXPECT_EQ(log.Count(velk::LogLevel::Error), 3u);
  EXPECT_TRUE(events.empty());
  // A whole number sent as a float is taken as an integer.
  logic->SendMessage(int(ArmMsg::SELECT_TARGET), {true, 42.0});
  ASSERT_EQ(EventsOf(9020).size(), 1u);
  EXPECT_EQ(EventsOf(9020)[0].values, (std::vector<int64_t>{1, 1, 42}));
}

TEST_F(RArmTest, LeavingTheViewDeletesTheGroupsAtOnceAndTellsTheScripts) {
  RArm* arm = SpawnStarted(1, ArmType::HUMEN, 2);
  LArm* logic = arm->_lArm();
  EXPECT_EQ(arm->GetArmGroup().size(), 2u);
  EXPECT_TRUE(arm->IsShowSoldier());
  events.clear();
  logic->isShowSolider = false;
  logic->SendMessage(int(ArmMsg::ARMFOGCHANGE), {false});
  EXPECT_TRUE(arm->GetArmGroup().empty());
  EXPECT_FALSE(arm->IsShowSoldier());
  ASSERT_EQ(EventsOf(9038).size(), 1u);
  EXPECT_EQ(EventsOf(9038)[0].values, (std::vector<int64_t>{1, 0}));
  logic->isShowSolider = true;
  logic->SendMessage(int(ArmMsg::ARMFOGCHANGE), {true});
  EXPECT_EQ(arm->GetArmGroup().size(), 2u);
}

TEST_F(RArmTest, RebuildsByKind) {
  struct Case {
    ArmType kind;
    int message;
    bool rebuilds;
  };
  const Case cases[] = {
      {ArmType::HUMEN, 13, true},     {ArmType::HUMEN, 14, true},
      {ArmType::Gather, 14, true},    {ArmType::ENDLESSHUMEN, 14, true},
      {ArmType::MONSTER, 13, true},   {ArmType::MONSTER, 14, false},
      {ArmType::NEWHUMEN, 14, false},
  };
  int64_t uid = 0;
  for (const Case& test : cases) {
    RArm* arm = SpawnStarted(++uid, test.kind);
    ASSERT_EQ(arm->GetArmGroup().size(), 1u);
    const RArmGroup* before = arm->GetArmGroup()[0].Get();
    // Two groups' worth of formation ids: a rebuild reads them again.
    arm->_lArm()->SetArmData({100, 100}, 2);
    arm->_lArm()->SendMessage(test.message, {});
    EXPECT_EQ(arm->GetArmGroup().size(), test.rebuilds ? 2u : 1u)
        << int(test.kind) << " " << test.message;
    if (!test.rebuilds) EXPECT_EQ(arm->GetArmGroup()[0].Get(), before);
  }
}

TEST_F(RArmTest, QueriesOfFormationsAndHeroes) {
  RArm* arm = SpawnStarted(1, ArmType::HUMEN);
  LArm* logic = arm->_lArm();
  EXPECT_TRUE(arm->IsContainSoldierType(1, true));
  EXPECT_TRUE(arm->IsContainSoldierType(1, false));
  EXPECT_FALSE(arm->IsContainSoldierType(2, false));
  EXPECT_FLOAT_EQ(arm->IsContainSoldierMaxHeight(), 1.0f);
  logic->SetSoldierTypeData({30, 31});
  EXPECT_EQ(arm->GetHeroId(1), 31);
  EXPECT_EQ(arm->GetHeroId(2), -1);
  EXPECT_EQ(arm->GetHeroId(-1), -1);
  EXPECT_FALSE(arm->OnCastByPos(arm->GetSeverPos()));
  for (auto [size, radius] : {std::pair{0.05f, 1.2f}, {-0.05f, 1.2f}, {0.1f, 0.1f}}) {
    ArmConfigManager::Instance()->GetFormatData(100, 1)->selectOutSize = size;
    EXPECT_FLOAT_EQ(arm->GetFormatRadius(), radius);
  }
}

TEST_F(RArmTest, AGroupAnimationWaitsForTheSoldiers) {
  LArm* logic = Spawn(1);
  RArm* arm = ArmManager::Instance()->GetRArmy(1);
  arm->PlayGroupAnimation(AnimType::Win);
  arm->PlayGroupAnimation(AnimType::Jump);
  EXPECT_EQ(arm->LastAnimType(), AnimType::Jump);
  Frame(0.1f);
  EXPECT_TRUE(logic->_isCreate);
  EXPECT_EQ(arm->LastAnimType(), AnimType::None);
}

TEST_F(RArmTest, StealthHidesUntilTheArmMoves) {
  RArm* arm = SpawnStarted(1, ArmType::HUMEN);
  events.clear();
  arm->SetStealth();
  EXPECT_TRUE(arm->GetArmGroup().empty());
  EXPECT_FALSE(arm->BoxCollider()->IsEnabled());
  ASSERT_EQ(EventsOf(9023).size(), 1u);
  EXPECT_EQ(EventsOf(9023)[0].values, (std::vector<int64_t>{1, 0}));
  arm->SetUnStealth(false);
  EXPECT_TRUE(arm->GetArmGroup().empty());
  EXPECT_TRUE(arm->BoxCollider()->IsEnabled());
  arm->_lArm()->SetCurPosition({1.0f, 0.0f, 1.0f}, false);
  Frame(0.1f);
  EXPECT_EQ(arm->GetArmGroup().size(), 1u);
}

TEST_F(RArmTest, ColliderTakesAtLeastThreeByThree) {
  RArm* arm = SpawnStarted(1, ArmType::HUMEN);
  const velk::Vector3 size = arm->BoxCollider()->GetSize();
  EXPECT_FLOAT_EQ(size.x, 3.0f);
  EXPECT_FLOAT_EQ(size.z, 3.0f);
  EXPECT_FLOAT_EQ(size.y, 1.0f);
  EXPECT_FLOAT_EQ(arm->BoxCollider()->GetCenter().y, 0.5f);
}

}  // namespace

namespace {

TEST_F(RArmTest, GroupsLendSoldiersAndADeadOneLeavesItsGroup) {
  RArm* arm = SpawnStarted(1, ArmType::NEWHUMEN);
  ASSERT_EQ(arm->GetArmGroup().size(), 1u);
  RArmGroup* group = arm->GetArmGroup()[0].Get();
  ASSERT_EQ(group->GetSoldierSlots().size(), 3u);
  for (int stand = 0; stand < 3; ++stand) {
    const Soldier* soldier = group->GetSoldierSlots()[size_t(stand)].Get();
    ASSERT_NE(soldier, nullptr);
    EXPECT_EQ(soldier->lod, stand % 3);
    EXPECT_EQ(soldier->Type, 1);
    EXPECT_EQ(soldier->ParentUid(), 1);
  }
  EXPECT_TRUE(group->CheckHaveSoldierType(1));
  // Without a model a death ends at once: the soldier goes back to its pool and, though the pool
  // may lend it again, it no longer answers to this group.
  group->PlayArmyAnimation(AnimType::Death);
  group->TickSoldier(0.1f);
  EXPECT_TRUE(group->GetSoldierSlots().empty());
  EXPECT_FALSE(group->CheckHaveSoldierType(1));
}

// A soldier that went back to its pool keeps its slot until the group's next walk; an attacker
// that asks for a soldier of the group meanwhile gets one of those that stand.
TEST_F(RArmTest, ARandomSoldierOfAGroupIsOneStillInIt) {
  RArm* arm = SpawnStarted(1, ArmType::NEWHUMEN);
  RArmGroup* group = arm->GetArmGroup()[0].Get();
  ASSERT_EQ(group->GetSoldierSlots().size(), 3u);
  Soldier* standing = group->GetSoldierSlots()[2].Get();
  group->GetSoldierSlots()[0].Get()->DeleteSoldier();
  group->GetSoldierSlots()[1].Get()->DeleteSoldier();
  ASSERT_EQ(group->GetSoldierSlots().size(), 3u);
  for (int pick = 0; pick < 20; ++pick)
    EXPECT_EQ(arm->IsCanMakeEnmy(0), standing);
  standing->DeleteSoldier();
  EXPECT_EQ(arm->IsCanMakeEnmy(0), nullptr);
}

// The group keeps each soldier's walked state in its slot, in walk order; the walk after some
// soldiers left drops their slots, and the others keep their states, read through the soldiers.
TEST_F(RArmTest, AGroupKeepsItsSoldiersWalkedStatesInOrderAsSoldiersLeave) {
  RArm* arm = SpawnStarted(1, ArmType::NEWHUMEN);
  RArmGroup* group = arm->GetArmGroup()[0].Get();
  ASSERT_EQ(group->GetSoldierSlots().size(), 3u);
  std::vector<Soldier*> soldiers;
  for (int stand = 0; stand < 3; ++stand) {
    soldiers.push_back(group->GetSoldierSlots()[size_t(stand)].Get());
    soldiers.back()->TrackSpwanDelay(0.5f + float(stand));
    EXPECT_FLOAT_EQ(group->GetSoldierSlots()[size_t(stand)].walked.trackDelay, 0.5f + float(stand));
  }
  soldiers[0]->DeleteSoldier();
  EXPECT_FLOAT_EQ(soldiers[0]->TrackSpwanDelay(), 0.5f) << "the soldier took its state along";
  group->TickSoldier(0.1f);
  ASSERT_EQ(group->GetSoldierSlots().size(), 2u);
  for (size_t place = 0; place < 2; ++place) {
    const SoldierSlot& slot = group->GetSoldierSlots()[place];
    EXPECT_EQ(slot.Get(), soldiers[place + 1]);
    EXPECT_FLOAT_EQ(slot.walked.trackDelay, 1.5f + float(place));
    soldiers[place + 1]->TrackSpwanDelay(5.0f);
    EXPECT_FLOAT_EQ(slot.walked.trackDelay, 5.0f);
  }
}

// A resting soldier with nothing to do is passed over, but one that plays an action is ticked
// until the action ends.
TEST_F(RArmTest, AGroupsWalkTicksASoldiersAction) {
  RArm* arm = SpawnStarted(1, ArmType::NEWHUMEN);
  RArmGroup* group = arm->GetArmGroup()[0].Get();
  ASSERT_EQ(group->GetSoldierSlots().size(), 3u);
  auto wait = velk::MakeRef<GameAction::DelayAction>();
  wait->Delay = 0.25f;
  int fired = 0;
  wait->CallBack = velk::Delegate<void()>::Closure(nullptr, [&fired] { ++fired; });
  group->GetSoldierSlots()[1].Get()->PlayAction(wait.Get(), 0.0f);
  for (int frame = 0; frame < 3; ++frame)
    group->TickSoldier(0.1f);
  EXPECT_EQ(fired, 1);
}

/// Stands in for the script layer while it lives: counts the patched calls of a soldier's methods,
/// and empties the slots again at its end.
class CallCounter : public velk::PatchRunner {
 public:
  CallCounter() {
    velk::SetPatchThread();
    velk::SetPatchRunner(this);
  }
  ~CallCounter() override { velk::SetPatchRunner(nullptr); }
  void Run(const velk::PatchSlot& slot, void*, void* const*, void*) override {
    ++calls[slot.method ? slot.method->name : "?"];
  }
  std::map<std::string, int> calls;
};

// The walk passes over a soldier whose tick and update would do nothing, but a script's patch of
// those methods is called as it would be without the shortcut.
TEST_F(RArmTest, AGroupsWalkCallsPatchedSoldierMethodsItWouldPassOver) {
  RArm* arm = SpawnStarted(1, ArmType::NEWHUMEN);
  RArmGroup* group = arm->GetArmGroup()[0].Get();
  ASSERT_EQ(group->GetSoldierSlots().size(), 3u);
  CallCounter runner;
  int patch = 0;  // any address will do as the script layer's handle
  for (const char* name : {"Tick", "Update"})
    velk::ClassOf<Soldier>().FindMethods(name).front().slot->patch = &patch;
  group->TickSoldier(0.1f);
  EXPECT_EQ(runner.calls["Tick"], 3);
  EXPECT_EQ(runner.calls["Update"], 0) << "a resting soldier's walk does not update it";
  arm->GoToWalk();
  group->TickSoldier(0.1f);
  EXPECT_EQ(runner.calls["Tick"], 6);
  EXPECT_EQ(runner.calls["Update"], 3) << "a walking soldier's walk updates it";
}

// A marching two-part figure has nothing of its own to do in a tick, but a script's patch of its
// kind's tick is called in every walk.
TEST_F(RArmTest, AGroupsWalkCallsAPatchedTwoPartFigureTick) {
  RArm* arm = SpawnStarted(1, ArmType::NEWHUMEN, 3);
  RArmGroup* group = arm->GetArmGroup()[0].Get();
  ASSERT_EQ(group->GetSoldierSlots().size(), 3u);
  ASSERT_NE(dynamic_cast<HalfBodySoldier*>(group->GetSoldierSlots()[0].Get()), nullptr);
  CallCounter runner;
  int patch = 0;
  velk::ClassOf<HalfBodySoldier>().FindMethods("Tick").front().slot->patch = &patch;
  arm->GoToWalk();
  group->TickSoldier(0.1f);
  group->TickSoldier(0.1f);
  EXPECT_EQ(runner.calls["Tick"], 6);
}

// The walk moves a soldier past the calls that a move to its group makes on the way to its drawn
// object, but a script's patch of any of them is called as it would be without the shortcut.
TEST_F(RArmTest, AGroupsWalkCallsAPatchedMove) {
  struct Patched {
    const velk::ClassInfo& of;
    const char* name;
  };
  const Patched methods[] = {{velk::ClassOf<RoleActor>(), "SetRootPos"},
                             {velk::ClassOf<Soldier>(), "SetPosition"},
                             {velk::ClassOf<OnlyRActor>(), "SetPosition"}};
  RArm* arm = SpawnStarted(1, ArmType::NEWHUMEN);
  RArmGroup* group = arm->GetArmGroup()[0].Get();
  ASSERT_EQ(group->GetSoldierSlots().size(), 3u);
  for (const Patched& method : methods) {
    CallCounter runner;
    int patch = 0;
    method.of.FindMethods(method.name).front().slot->patch = &patch;
    group->SetMoveParentPos({2.0f, 0.0f, 3.0f});
    group->TickSoldier(0.1f);
    EXPECT_EQ(runner.calls[method.name], 3) << method.name;
  }
}

// Every group that was given an arm hears a quality change once, in its pool too, however often
// it was given one; a destroyed group hears nothing, and the bus keeps no listener for none.
TEST_F(RArmTest, EachGroupHearsAQualityChangeOnceUntilItIsDestroyed) {
  EventManager* bus = EventManager::Instance();
  const size_t othersListening = bus->ListenerCount(int32_t(EEventType::GameQualityChangeEvent));
  RArm* arm = SpawnStarted(1, ArmType::HUMEN, 2);
  ASSERT_EQ(arm->GetArmGroup().size(), 2u);
  CallCounter runner;
  int patch = 0;
  velk::ClassOf<RArmGroup>().FindMethods("OnGameQualityChange").front().slot->patch = &patch;
  const auto heard = [&] {
    runner.calls.clear();
    bus->PostMessage(EEventType::GameQualityChangeEvent);
    return runner.calls["OnGameQualityChange"];
  };
  EXPECT_EQ(heard(), 2);
  arm->InitSoldier();  // the groups go back to the pool and come out again
  EXPECT_EQ(heard(), 2);
  ArmManager::Instance()->DeleteArmAtOnce(1);
  EXPECT_EQ(heard(), 2) << "groups in the pool still listen";
  std::vector<velk::Ref<RArmGroup>> pooled;
  for (int i = 0; i < 3; ++i)
    pooled.push_back(velk::Ref<RArmGroup>(ArmManager::Instance()->GetRarmGroup()));
  pooled[2]->Init(nullptr, nullptr, 0);
  pooled[2]->Init(nullptr, nullptr, 0);
  EXPECT_EQ(heard(), 3);
  pooled[0]->Destroy();
  EXPECT_EQ(heard(), 2);
  pooled[1]->Destroy();
  pooled[2]->Destroy();
  EXPECT_EQ(heard(), 0);
  EXPECT_EQ(bus->ListenerCount(int32_t(EEventType::GameQualityChangeEvent)), othersListening);
}

/// Counts the moves it is told of.
class MoveCounter : public velk::Object, public ITargetPosChange {
 public:
  void TargetPosChange(velk::Vector3 pos) override {
    ++moved;
    last = pos;
  }
  int moved = 0;
  velk::Vector3 last;
};

TEST_F(RArmTest, AGroupsWalkTellsTheMovesOfItsSoldiersToTheirLiveListenersOnly) {
  RArm* arm = SpawnStarted(1, ArmType::NEWHUMEN);
  RArmGroup* group = arm->GetArmGroup()[0].Get();
  ASSERT_EQ(group->GetSoldierSlots().size(), 3u);
  Soldier* moving = group->GetSoldierSlots()[2].Get();
  Soldier* fighter = group->GetSoldierSlots()[0].Get();
  fighter->SetToAttack(900, 0);
  auto counter = velk::MakeRef<MoveCounter>();
  // Listeners that went before the walk: a soldier freed and an object destroyed.
  auto freed = velk::MakeRef<BodySoldier>();
  auto destroyed = velk::MakeRef<MoveCounter>();
  moving->ResignDisAbleAndChangeAction(freed.Get(), freed.Get());
  moving->ResignDisAbleAndChangeAction(nullptr, destroyed.Get());
  moving->ResignDisAbleAndChangeAction(fighter, fighter);
  moving->ResignDisAbleAndChangeAction(nullptr, counter.Get());
  freed->Destroy();
  freed.Reset();
  destroyed->Destroy();
  velk::ObjectHeap::FlushFrameEnd();
  // Each walk's move reaches the live listeners once.
  for (const velk::Vector3 place :
       {velk::Vector3(4.0f, 0.0f, 6.0f), velk::Vector3(5.0f, 0.0f, 7.0f)}) {
    group->SetMoveParentPos(place);
    group->TickSoldier(0.1f);
    const velk::Vector3 at = moving->GetPosition();
    EXPECT_EQ(fighter->EnmyPos(), at);
    EXPECT_EQ(counter->last, at);
  }
  EXPECT_EQ(counter->moved, 2);
  EXPECT_EQ(destroyed.Raw()->moved, 0);
}

/// Records, when told of a move, where a soldier aims at that moment.
class AimWatcher : public velk::Object, public ITargetPosChange {
 public:
  explicit AimWatcher(const Soldier* watched) : _watched(watched) {}
  void TargetPosChange(velk::Vector3) override { seen.push_back(_watched->EnmyPos()); }
  std::vector<velk::Vector3> seen;

 private:
  const Soldier* _watched;
};

TEST_F(RArmTest, AWalksMoveTellsReachSoldiersInTheOrderOfTheMovesAndBeforeAnyOtherListener) {
  RArm* arm = SpawnStarted(1, ArmType::NEWHUMEN);
  RArmGroup* group = arm->GetArmGroup()[0].Get();
  ASSERT_EQ(group->GetSoldierSlots().size(), 3u);
  Soldier* first = group->GetSoldierSlots()[0].Get();
  Soldier* second = group->GetSoldierSlots()[1].Get();
  Soldier* third = group->GetSoldierSlots()[2].Get();
  // An enemy soldier that listens to the first two, one that listens to the first only, and one
  // freed before the walk.
  auto both = velk::MakeRef<BodySoldier>();
  auto one = velk::MakeRef<BodySoldier>();
  auto freed = velk::MakeRef<BodySoldier>();
  first->ResignDisAbleAndChangeAction(both.Get(), both.Get());
  first->ResignDisAbleAndChangeAction(freed.Get(), freed.Get());
  second->ResignDisAbleAndChangeAction(both.Get(), both.Get());
  first->ResignDisAbleAndChangeAction(one.Get(), one.Get());
  freed->Destroy();
  freed.Reset();
  velk::ObjectHeap::FlushFrameEnd();
  // The third soldier's listener is no soldier: when it hears, the tells of the moves before
  // have reached the soldiers.
  auto watcher = velk::MakeRef<AimWatcher>(both.Get());
  third->ResignDisAbleAndChangeAction(nullptr, watcher.Get());
  for (const velk::Vector3 place :
       {velk::Vector3(4.0f, 0.0f, 6.0f), velk::Vector3(5.0f, 0.0f, 7.0f)}) {
    group->SetMoveParentPos(place);
    group->TickSoldier(0.1f);
    EXPECT_EQ(both->EnmyPos(), second->GetPosition()) << "the last move it listens to";
    EXPECT_EQ(one->EnmyPos(), first->GetPosition());
    ASSERT_FALSE(watcher->seen.empty());
    EXPECT_EQ(watcher->seen.back(), second->GetPosition());
  }
  EXPECT_EQ(watcher->seen.size(), 2u);
  both->Destroy();
  one->Destroy();
}

/// Stands in for the script layer: records, whenever a patched method is called, where a soldier
/// aims at that moment.
class AimAtPatch : public velk::PatchRunner {
 public:
  explicit AimAtPatch(const Soldier* watched) : _watched(watched) {
    velk::SetPatchThread();
    velk::SetPatchRunner(this);
  }
  ~AimAtPatch() override { velk::SetPatchRunner(nullptr); }
  void Run(const velk::PatchSlot&, void*, void* const*, void*) override {
    seen.push_back(_watched->EnmyPos());
  }
  std::vector<velk::Vector3> seen;

 private:
  const Soldier* _watched;
};

// A script's patch of any call on a soldier's turn is called with the tells of the moves before
// the turn given.
TEST_F(RArmTest, AWalksTurnsMeetTheTellsOfTheMovesBeforeThemWhenAScriptPatchedThem) {
  RArm* arm = SpawnStarted(1, ArmType::NEWHUMEN);
  RArmGroup* group = arm->GetArmGroup()[0].Get();
  ASSERT_EQ(group->GetSoldierSlots().size(), 3u);
  Soldier* first = group->GetSoldierSlots()[0].Get();
  Soldier* last = group->GetSoldierSlots()[2].Get();
  auto enemy = velk::MakeRef<BodySoldier>();
  first->ResignDisAbleAndChangeAction(enemy.Get(), enemy.Get());
  arm->GoToWalk();
  // The group heads to the side, so every soldier of a walk turns.
  const velk::Vector3 side(1.0f, 0.0f, 0.0f);
  float x = 2.0f;
  const auto walk = [&] {
    group->SetDir(side);
    group->SetMoveParentPos({x, 0.0f, 3.0f});
    x += 1.0f;
    group->TickSoldier(0.1f);
  };
  const velk::Vector3 before = last->GetDir();
  walk();
  EXPECT_EQ(enemy->EnmyPos(), first->GetPosition());
  EXPECT_NE(last->GetDir(), before) << "the last soldier turned after the first one's move";
  struct Patched {
    const velk::ClassInfo& of;
    const char* name;
  };
  const Patched methods[] = {{velk::ClassOf<BodySoldier>(), "UpdateMoveDir"},
                             {velk::ClassOf<RoleActor>(), "UpdateDir"},
                             {velk::ClassOf<velk::Quaternion>(), "LookRotation"}};
  for (const Patched& method : methods) {
    AimAtPatch runner(enemy.Get());
    int patch = 0;
    method.of.FindMethods(method.name).front().slot->patch = &patch;
    walk();
    // Each soldier's turn comes after the first soldier's move.
    ASSERT_GE(runner.seen.size(), 3u) << method.name;
    for (const velk::Vector3& aim : runner.seen)
      EXPECT_EQ(aim, first->GetPosition()) << method.name;
  }
  enemy->Destroy();
}

/// The same world with the scripts running, which reach the arms as the sample's do.
class RArmScriptTest : public RArmTest {
 protected:
  void SetUp() override {
    scripts.Add(
        "main.lua",
        "GlobalConfig = setmetatable({}, { __index = function() return function() end end })\n"
        "return {}");
    scripts.Add("framework/Release.lua", "");
    LuaManager::Instance()->Start();
    RArmTest::SetUp();
  }

  /// The first result of `chunk`, as text.
  static std::string Lua(const std::string& chunk) {
    velk::LuaValueList results;
    EXPECT_NO_THROW(results = LuaManager::Instance()->Env()->Execute(chunk, "arm")) << chunk;
    return results.empty() || results[0].GetKind() != velk::LuaValue::Kind::String
               ? "<no text>"
               : results[0].AsString();
  }

  ScriptsInMemory scripts;
};

// Before, a group's soldiers were native-only: the scripts could not tell when an arm's soldiers
// had their bodies, and showed its tag seconds before them.
TEST_F(RArmScriptTest, TheScriptsReachAGroupsSoldiersThatAreStillInIt) {
  RArm* arm = SpawnStarted(1, ArmType::NEWHUMEN);
  RArmGroup* group = arm->GetArmGroup()[0].Get();
  ASSERT_EQ(group->GetSoldierSlots().size(), 3u);
  constexpr const char* kList = R"lua(
    local group = Native.ArmManager.Instance:GetRArmy(1):GetArmGroup()[1]
    local seen = {}
    for _, soldier in ipairs(group:GetSoldier()) do
      seen[#seen + 1] = soldier.lod .. ":" .. soldier.Type .. ":" .. tostring(soldier:IsResReady())
    end
    return table.concat(seen, " ")
  )lua";
  EXPECT_EQ(Lua(kList), "0:1:false 1:1:false 2:1:false");
  // The arm's random soldier of a group, and the group's quality listener, are theirs too.
  EXPECT_EQ(Lua(R"lua(
    local arm = Native.ArmManager.Instance:GetRArmy(1)
    local group = arm:GetArmGroup()[1]
    return arm:IsCanMakeEnmy(0).Type .. " " .. tostring(arm:IsCanMakeEnmy(5)) .. " " ..
           type(group.OnGameQualityChange)
  )lua"),
            "1 nil function");
  // A soldier that went back to its pool is no longer the group's, even before the group's walk
  // drops its slot; the list keeps the others in their order.
  group->GetSoldierSlots()[1].Get()->DeleteSoldier();
  EXPECT_EQ(Lua(kList), "0:1:false 2:1:false");
  group->PlayArmyAnimation(AnimType::Death);
  group->TickSoldier(0.1f);
  EXPECT_EQ(Lua(kList), "");
}

}  // namespace
