#include "world/troops/soldier/soldier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <vector>

#include "engine/reflect/class_info.h"
#include "engine/reflect/patch.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "soldier_fixture.h"
#include "world/actors/base/game_action.h"
#include "world/actors/base/parent_space.h"
#include "world/troops/soldier/soldier_kinds.h"

namespace soldier_test {
namespace {

using SoldierTest = SoldierWorld;

/// Counts what a soldier tells the parties that aim at it.
class Attacker : public velk::Object, public ITargetDisAble, public ITargetPosChange {
 public:
  void TargetDisAble() override { ++lost; }
  void TargetPosChange(velk::Vector3 pos) override {
    ++moved;
    last = pos;
  }
  int lost = 0;
  int moved = 0;
  velk::Vector3 last;
};

TEST_F(SoldierTest, DisabledWhileLoadingGetsNoBody) {
  Soldier* soldier = Spawn();
  SoldierManager::Instance()->Tick(kStep);
  ASSERT_NE(soldier->Loader(), nullptr);
  soldier->Disable();
  Frame();
  EXPECT_FALSE(soldier->IsResReady());
  SoldierCounter* counter = SoldierManager::Instance()->Counter(1);
  EXPECT_EQ(counter->_queue.size(), 1u) << "the late body goes to the idle queue";
  EXPECT_EQ(counter->useCount, 0);
}

TEST_F(SoldierTest, TheLoadedNoticeIsToldOnceABindingAndTheRequestIsForgotten) {
  int told = 0;
  const auto notice = [&told] { return Soldier::Callback::Closure(nullptr, [&told] { ++told; }); };
  Soldier* soldier = Spawn();
  soldier->__SetResLoadedHandler(notice());
  EXPECT_EQ(told, 0) << "no body yet";
  SoldierManager::Instance()->Tick(kStep);
  ASSERT_NE(soldier->Loader(), nullptr);
  for (int i = 0; i < 8; ++i)
    Frame();
  ASSERT_TRUE(soldier->IsResReady());
  EXPECT_EQ(told, 1);
  EXPECT_EQ(soldier->Loader(), nullptr);

  // Set while the body is there: told at once, and kept for the next binding only.
  soldier->__SetResLoadedHandler(notice());
  EXPECT_EQ(told, 2);
  SoldierCounter* counter = SoldierManager::Instance()->Counter(1);
  soldier->UnBindModel(true);
  ASSERT_FALSE(counter->_queue.empty());
  EXPECT_TRUE(soldier->BindModel(counter->_queue.front().Get(), true, counter, true));
  counter->_queue.pop_front();
  EXPECT_EQ(told, 3);
  soldier->UnBindModel(true);
  EXPECT_TRUE(soldier->BindModel(counter->_queue.front().Get(), true, counter, true));
  counter->_queue.pop_front();
  EXPECT_EQ(told, 3) << "the binding dropped it";

  // A failed load tells it too, and a notice taken away is not told.
  Soldier* failing = Spawn(1, 1, false, false);
  failing->__SetResLoadedHandler(notice());
  EXPECT_FALSE(failing->BindModel(nullptr, false, counter, false));
  EXPECT_EQ(told, 4);
  failing->__SetResLoadedHandler(notice());
  failing->__SetResLoadedHandler(nullptr);
  soldier->UnBindModel(true);
  EXPECT_TRUE(failing->BindModel(counter->_queue.front().Get(), true, counter, true));
  EXPECT_TRUE(failing->IsResReady());
  EXPECT_EQ(told, 4);
}

TEST_F(SoldierTest, BodyBoundToADisabledSoldierGoesBackAtOnce) {
  auto shown = Shown(1);
  velk::Transform* body = shown[0]->GetTarget();
  SoldierManager::Instance()->DeleteSoldier(shown[0]);
  Soldier* idle = Spawn(1, 1, false, false);
  idle->Disable();
  SoldierCounter* counter = SoldierManager::Instance()->Counter(1);
  EXPECT_TRUE(idle->BindModel(counter->_queue.front().Get(), true, counter, true));
  EXPECT_FALSE(idle->IsResReady());
  EXPECT_EQ(counter->_queue.front().Get(), body);
  EXPECT_EQ(counter->useCount, 0);
}

TEST_F(SoldierTest, SecondBodyIsGivenBack) {
  auto shown = Shown(1);
  Soldier* spare = Shown(1)[0];
  velk::Transform* extra = spare->GetTarget();
  SoldierManager::Instance()->DeleteSoldier(spare);
  SoldierCounter* counter = SoldierManager::Instance()->Counter(1);
  counter->_queue.pop_front();
  ++counter->useCount;
  EXPECT_FALSE(shown[0]->BindModel(extra, true, counter, true));
  EXPECT_EQ(counter->_queue.size(), 1u);
  EXPECT_NE(shown[0]->GetTarget(), extra);
}

TEST_F(SoldierTest, ListenersHearMovesAndExactlyOneLoss) {
  Soldier* soldier = Shown(1)[0];
  auto attacker = velk::MakeRef<Attacker>();
  soldier->ResignDisAbleAndChangeAction(attacker.Get(), attacker.Get());
  soldier->SetPosition({1.0f, 0.0f, 2.0f}, false);
  EXPECT_EQ(attacker->moved, 1);
  EXPECT_EQ(attacker->last, velk::Vector3(1.0f, 0.0f, 2.0f));
  soldier->PlayDeath(nullptr);
  soldier->Disable();
  EXPECT_EQ(attacker->lost, 1);
  // A party gone before the soldier is not called.
  Soldier* other = Shown(1)[0];
  auto gone = velk::MakeRef<Attacker>();
  other->ResignDisAbleAndChangeAction(gone.Get(), gone.Get());
  Attacker* raw = gone.Get();
  raw->Destroy();
  other->SetPosition(velk::Vector3::One(), false);
  SoldierManager::Instance()->DeleteSoldier(other);
}

TEST_F(SoldierTest, APlaceIsToldOnceToEveryListenerAndAgainOnlyWhenItChanges) {
  Soldier* soldier = Shown(1)[0];
  auto first = velk::MakeRef<Attacker>();
  auto second = velk::MakeRef<Attacker>();
  soldier->ResignDisAbleAndChangeAction(first.Get(), first.Get());
  const velk::Vector3 place{1.0f, 0.0f, 2.0f};
  soldier->SetPosition(place, false);
  soldier->SetPosition(place, false);
  EXPECT_EQ(first->moved, 1) << "standing still is no move";
  soldier->ResignDisAbleAndChangeAction(second.Get(), second.Get());
  soldier->SetPosition(place, false);
  EXPECT_EQ(second->moved, 1) << "a listener that came hears the place it stands at";
  EXPECT_EQ(second->last, place);
  soldier->SetPosition(place, true);
  EXPECT_EQ(first->moved, 3) << "the same numbers as a local place are another place";
  soldier->SetPosition({1.0f, 0.0f, 3.0f}, false);
  EXPECT_EQ(first->moved, 4);
  EXPECT_EQ(second->moved, 3);
  EXPECT_EQ(second->last, velk::Vector3(1.0f, 0.0f, 3.0f));
}

/// The three values a move leaves, as bits.
struct Placed {
  velk::Vector3 local;
  velk::Vector3 world;
  velk::Vector3 agent;
};

Placed PlacedOf(Soldier& soldier) {
  const velk::Transform* drawn = soldier.GetTarget();
  return {drawn->GetLocalPosition(), drawn->GetPosition(), soldier.GetPosition()};
}

bool SameBits(const Placed& a, const Placed& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A walk moves many soldiers whose bodies share the soldier manager's root, and looks the root up
// once: every move leaves the very values of a world move of the soldier, whether the root sits at
// the origin or is moved, turned and scaled between moves, and for a body under another parent.
TEST_F(SoldierTest, AWalkMovesBodiesUnderTheirSharedParentAsAWorldMoveWould) {
  std::vector<Soldier*> soldiers = Shown(3);
  velk::Transform* root = SoldierManager::Instance()->Get_cachedSoldierBody();
  ASSERT_NE(root, nullptr);
  velk::SceneObject* elsewhere = velk::SceneObject::Create("Elsewhere");
  elsewhere->GetTransform()->SetPosition({-3.0f, 1.0f, 2.0f});
  struct Pose {
    velk::Vector3 position;
    velk::Vector3 euler;
    velk::Vector3 scale;
  };
  const Pose poses[] = {
      {velk::Vector3::Zero(), velk::Vector3::Zero(), velk::Vector3::One()},
      {{10.0f, -2.0f, 3.5f}, {0.0f, 37.0f, 0.0f}, velk::Vector3::One()},
      {{0.1f, 0.2f, 0.3f}, {10.0f, 200.0f, 5.0f}, {2.0f, 0.5f, 3.0f}},
      {velk::Vector3::Zero(), velk::Vector3::Zero(), velk::Vector3::One()},
  };
  ParentSpace space;
  float step = 0.0f;
  for (const Pose& pose : poses) {
    root->SetLocalPosition(pose.position);
    root->SetLocalRotation(velk::Quaternion::Euler(pose.euler));
    root->SetLocalScale(pose.scale);
    for (int walk = 0; walk < 2; ++walk) {
      // The last soldier's body leaves the root for another parent in the second walk.
      if (walk == 1) soldiers[2]->GetTarget()->SetParent(elsewhere->GetTransform());
      std::vector<velk::Vector3> places;
      std::vector<Placed> walked;
      for (Soldier* soldier : soldiers) {
        step += 1.0f;
        places.push_back({0.3f * step, 0.1f - step, 7.0f / step});
        soldier->WalkTo(places.back(), space, soldier->Walked());
        walked.push_back(PlacedOf(*soldier));
      }
      for (size_t i = 0; i < soldiers.size(); ++i) {
        soldiers[i]->SetPosition(places[i], false);
        EXPECT_TRUE(SameBits(walked[i], PlacedOf(*soldiers[i]))) << "walk " << walk << ", " << i;
      }
    }
    soldiers[2]->GetTarget()->SetParent(root);
  }
}

/// Changes who listens to a soldier while it is told the soldier's first move.
class Meddler : public Attacker {
 public:
  void TargetPosChange(velk::Vector3 pos) override {
    Attacker::TargetPosChange(pos);
    if (!soldier) return;
    soldier->UnResignDisAbleAndChangeAction(leaving, leaving);
    soldier->ResignDisAbleAndChangeAction(joining, joining);
    soldier = nullptr;
  }
  Soldier* soldier = nullptr;
  Attacker* leaving = nullptr;
  Attacker* joining = nullptr;
};

TEST_F(SoldierTest, AMoveIsToldToTheListenersOfWhenItsWalkBegan) {
  Soldier* soldier = Shown(1)[0];
  auto meddler = velk::MakeRef<Meddler>();
  auto leaving = velk::MakeRef<Attacker>();
  auto joining = velk::MakeRef<Attacker>();
  meddler->soldier = soldier;
  meddler->leaving = leaving.Get();
  meddler->joining = joining.Get();
  soldier->ResignDisAbleAndChangeAction(meddler.Get(), meddler.Get());
  soldier->ResignDisAbleAndChangeAction(leaving.Get(), leaving.Get());
  soldier->SetPosition(velk::Vector3::One(), false);
  EXPECT_EQ(leaving->moved, 1) << "it left during the walk, after the walk began";
  EXPECT_EQ(joining->moved, 0) << "it came during the walk";
  soldier->SetPosition(velk::Vector3::Zero(), false);
  EXPECT_EQ(meddler->moved, 2);
  EXPECT_EQ(leaving->moved, 1);
  EXPECT_EQ(joining->moved, 1);
  EXPECT_EQ(joining->last, velk::Vector3::Zero());
}

/// Writes its number into a shared log when told of a move.
class Logged : public velk::Object, public ITargetPosChange {
 public:
  Logged(int id, std::vector<int>* log) : _id(id), _log(log) {}
  void TargetPosChange(velk::Vector3) override { _log->push_back(_id); }

 private:
  int _id;
  std::vector<int>* _log;
};

// The first listener lies in the soldier and the others in a list: whichever comes or goes, and
// twice over, a move is told to the listeners in the order they came.
TEST_F(SoldierTest, MovesAreToldInTheOrderTheListenersCameWhateverLeft) {
  Soldier* soldier = Shown(1)[0];
  std::vector<int> log;
  std::vector<velk::Ref<Logged>> parties;
  for (int id = 0; id < 5; ++id)
    parties.push_back(velk::MakeRef<Logged>(id, &log));
  std::vector<int> expected;
  uint32_t random = 12345;
  for (int step = 1; step <= 400; ++step) {
    random = random * 1103515245u + 12345u;
    const int id = int((random >> 16) % parties.size());
    Logged* party = parties[size_t(id)].Get();
    const auto found = std::find(expected.begin(), expected.end(), id);
    if ((random >> 8) % 3 == 0 && found != expected.end()) {
      soldier->UnResignDisAbleAndChangeAction(nullptr, party);
      expected.erase(found);
    } else if (expected.size() < 7) {
      soldier->ResignDisAbleAndChangeAction(nullptr, party);
      expected.push_back(id);
    }
    log.clear();
    soldier->SetPosition(velk::Vector3(float(step), 0.0f, 1.0f), false);
    ASSERT_EQ(log, expected) << "step " << step;
  }
}

/// Throws when told of its first move.
class Thrower : public Attacker {
 public:
  void TargetPosChange(velk::Vector3 pos) override {
    Attacker::TargetPosChange(pos);
    if (moved == 1) throw std::runtime_error("no aim");
  }
};

TEST_F(SoldierTest, AListenerThatThrowsLeavesTheNextMovesToldAsBefore) {
  Soldier* soldier = Shown(1)[0];
  auto thrower = velk::MakeRef<Thrower>();
  soldier->ResignDisAbleAndChangeAction(thrower.Get(), thrower.Get());
  EXPECT_THROW(soldier->SetPosition(velk::Vector3::One(), false), std::runtime_error);
  soldier->SetPosition(velk::Vector3::Zero(), false);
  soldier->SetPosition(velk::Vector3::Zero(), false);
  EXPECT_EQ(thrower->moved, 2) << "a place told is told again only when it changes";
}

TEST_F(SoldierTest, NewAttackForgetsTheOldEnemy) {
  auto pair = Shown(2);
  Soldier* fighter = pair[0];
  Soldier* oldEnemy = pair[1];
  fighter->SetToAttack(900, 0);
  // Tracking set up by hand: the old enemy tells the fighter of its moves.
  oldEnemy->ResignDisAbleAndChangeAction(fighter, fighter);
  oldEnemy->SetPosition({5.0f, 0.0f, 5.0f}, false);
  EXPECT_EQ(fighter->EnmyPos(), velk::Vector3(5.0f, 0.0f, 5.0f));
  oldEnemy->UnResignDisAbleAndChangeAction(fighter, fighter);
  fighter->SetToAttack(901, 0);
  const velk::Vector3 aim = fighter->EnmyPos();
  oldEnemy->SetPosition({9.0f, 0.0f, 9.0f}, false);
  EXPECT_EQ(fighter->EnmyPos(), aim);
}

TEST_F(SoldierTest, FacingTurnsFifteenPercentUntilWithinThreeDegrees) {
  struct Case {
    velk::Vector3 enemy;
    bool faced;
    float angleAfter;
  };
  const Case cases[] = {
      {{0.0f, 0.0f, 10.0f}, true, 0.0f},
      {{0.5f, 0.0f, 10.0f}, true, 2.862f},
      {{10.0f, 0.0f, 0.0f}, false, 90.0f * 0.85f},
  };
  for (const Case& c : cases) {
    Soldier* soldier = Shown(1)[0];
    soldier->SetPosition(velk::Vector3::Zero(), false);
    soldier->InitDir(velk::Vector3::Forward());
    soldier->SetToAttack(900, 0);
    soldier->TargetPosChange(c.enemy);
    EXPECT_EQ(soldier->SetFrightDir(), c.faced);
    const float angle = velk::Vector3::Angle(soldier->Agent().GetForward(), c.enemy);
    EXPECT_NEAR(angle, c.angleAfter, 0.05f);
    SoldierManager::Instance()->DeleteSoldier(soldier);
  }
}

TEST_F(SoldierTest, FootprintsFollowTheScaledTimer) {
  GameQuality::Instance()->SetTrackAvailable(true);
  TrackManager::Instance()->Start();
  Soldier* soldier = Shown(1)[0];
  soldier->SetSoldierStage(GameDefine::ArmRState::WALK);
  soldier->SetMoveSpeed(3.0f);
  ASSERT_FLOAT_EQ(soldier->AnimPlaySpeed(), 2.0f);
  soldier->UpdateTrack(0.1f);
  TrackJob* job = TrackManager::Instance()->Job(TrackType::Human);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->TotalCount(), 1) << "the first print comes at once";
  for (int i = 0; i < 10; ++i)
    soldier->UpdateTrack(0.1f);
  EXPECT_EQ(job->TotalCount(), 3) << "one print every 0.5 s";
  soldier->CurTrackType(TrackType::None);
  for (int i = 0; i < 10; ++i)
    soldier->UpdateTrack(0.1f);
  EXPECT_EQ(job->TotalCount(), 3);
}

TEST_F(SoldierTest, FadeOutHandsTheBodyOnAndDeletes) {
  Soldier* soldier = Shown(1)[0];
  const uint32_t life = soldier->LifeStamp();
  soldier->DeleteSoldierFadeOut(0.5f);
  EXPECT_FALSE(soldier->IsResReady());
  EXPECT_NE(soldier->LifeStamp(), life);
  SoldierCounter* counter = SoldierManager::Instance()->Counter(1);
  EXPECT_EQ(counter->_freeDict.Count(), 1u);
  for (int i = 0; i < 30; ++i)
    Frame();
  EXPECT_EQ(counter->_freeDict.Count(), 0u);
  EXPECT_EQ(counter->_queue.size(), 1u);
  EXPECT_EQ(counter->useCount, 0);
}

// A shown soldier's body set idling on its timer: its controller and the timer's first period.
void IdleOnTimer(Soldier* soldier, BakeRoleController*& controller, float& period) {
  controller = soldier->RoleController();
  ASSERT_NE(controller, nullptr);
  controller->PlayAnimation(AnimType::Run, false, false, true);
  controller->SetPlayTimeIdle(true);
  controller->PlayAnimation(AnimType::Idle, false, false, true);
  period = controller->IdleTimerLimit();
  ASSERT_GT(period, 0.0f);
}

TEST_F(SoldierTest, TheBodysIdleTimerRunsThroughItsSoldierAndStaysWithTheBody) {
  Soldier* soldier = Shown(1)[0];
  BakeRoleController* controller = nullptr;
  float period = 0.0f;
  ASSERT_NO_FATAL_FAILURE(IdleOnTimer(soldier, controller, period));
  std::vector<AnimType> shown;
  for (int turn = 0; turn < 5; ++turn) {
    soldier->Tick(period);
    shown.push_back(soldier->GetCurrRoleAnim());
  }
  const std::vector<AnimType> expected = {AnimType::Idle, AnimType::Idle, AnimType::Idle,
                                          AnimType::Idle, AnimType::IdleA};
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(controller->GetCurrAnimType(), AnimType::IdleA);
  const float idleA = controller->IdleTimerLimit();
  SoldierManager::Instance()->DeleteSoldier(soldier);
  EXPECT_FLOAT_EQ(controller->IdleTimerLimit(), idleA) << "the pooled body keeps its timer";
}

// A group keeps its soldiers' walked states and moves them as it grows and shrinks: the soldier and
// its body's controller follow each move, and the state that a soldier leaves holds nothing bound.
TEST_F(SoldierTest, TheWalkedStateMovesWithItsSoldierAndTheBodysTimerFollows) {
  Soldier* soldier = Shown(1)[0];
  BakeRoleController* controller = nullptr;
  float period = 0.0f;
  ASSERT_NO_FATAL_FAILURE(IdleOnTimer(soldier, controller, period));
  soldier->TrackSpwanDelay(0.25f);
  const velk::Vector3 offset(1.0f, 2.0f, 3.0f);
  const velk::Vector3 heading(0.0f, 0.0f, -1.0f);
  soldier->PosOffect(offset);
  soldier->InitDir(heading);
  std::vector<SoldierWalkState> places(2);
  soldier->JoinWalk(&places[0]);
  EXPECT_TRUE(places[0].inGroup);
  EXPECT_TRUE(places[0].tick.bound);
  EXPECT_FLOAT_EQ(places[0].trackDelay, 0.25f);
  EXPECT_EQ(places[0].place.offset, offset);
  EXPECT_EQ(places[0].place.heading, heading);
  soldier->Tick(period * 0.5f);
  places[1] = places[0];
  soldier->MoveWalk(&places[1]);
  EXPECT_FALSE(places[0].tick.bound);
  EXPECT_TRUE(places[1].tick.bound);
  // The soldier reads and writes its place where the state now lies.
  places[1].place.offset = offset * 2.0f;
  EXPECT_EQ(soldier->PosOffect(), offset * 2.0f);
  soldier->UpdateMoveDir(-heading);
  EXPECT_EQ(places[1].place.heading, -heading);
  // The timer runs on from where the first place left it: half a period more ends the turn.
  soldier->Tick(period * 0.5f);
  EXPECT_FLOAT_EQ(places[1].tick.currTime, 0.0f);
  EXPECT_FLOAT_EQ(controller->IdleTimerLimit(), places[1].tick.timeChangeAnim);
  soldier->LeaveWalk();
  EXPECT_FALSE(places[1].inGroup);
  EXPECT_FALSE(places[1].tick.bound);
  EXPECT_FLOAT_EQ(soldier->TrackSpwanDelay(), 0.25f);
  EXPECT_EQ(soldier->PosOffect(), offset * 2.0f);
  EXPECT_EQ(soldier->GetDir(), -heading);
  EXPECT_FLOAT_EQ(controller->IdleTimerLimit(), places[1].tick.timeChangeAnim);
  // Back in a place of its own, going back to the pool leaves no place behind.
  soldier->JoinWalk(&places[0]);
  SoldierManager::Instance()->DeleteSoldier(soldier);
  EXPECT_FALSE(places[0].inGroup);
  EXPECT_FALSE(places[0].tick.bound);
}

TEST_F(SoldierTest, SoldiersMadeOneAfterAnotherLieAtRisingAddressesWhateverWentBefore) {
  std::vector<velk::Ref<BodySoldier>> made;
  for (int i = 0; i < 8; ++i)
    made.push_back(velk::MakeRef<BodySoldier>());
  // Every other one goes: the next ones take the lowest free blocks, one after another.
  for (size_t i = 0; i < made.size(); i += 2) {
    made[i]->Destroy();
    made[i].Reset();
  }
  velk::ObjectHeap::FlushFrameEnd();
  std::vector<const void*> next;
  std::vector<velk::Ref<BodySoldier>> kept;
  for (int i = 0; i < 12; ++i) {
    kept.push_back(velk::MakeRef<BodySoldier>());
    next.push_back(kept.back().Get());
  }
  EXPECT_TRUE(std::is_sorted(next.begin(), next.end(), std::less<>()));
  for (velk::Ref<BodySoldier>& soldier : made) {
    if (soldier) soldier->Destroy();
  }
  for (velk::Ref<BodySoldier>& soldier : kept)
    soldier->Destroy();
}

/// Stands in for the script layer: counts the patched calls of the controller's tick.
class TickPatchRunner : public velk::PatchRunner {
 public:
  void Run(const velk::PatchSlot&, void* self, void* const*, void*) override {
    ++calls;
    lastSelf = self;
  }
  int calls = 0;
  void* lastSelf = nullptr;
};

TEST_F(SoldierTest, APatchedControllerTickRunsEveryFrameWithoutItsTimer) {
  Soldier* soldier = Shown(1)[0];
  BakeRoleController* controller = soldier->RoleController();
  ASSERT_NE(controller, nullptr);
  ASSERT_LE(controller->IdleTimerLimit(), 0.0f) << "the fixture's body plays no idle cycle";
  TickPatchRunner runner;
  velk::SetPatchThread();
  velk::SetPatchRunner(&runner);
  struct Removed {
    ~Removed() { velk::SetPatchRunner(nullptr); }  // empties the slot again
  } removed;
  int patch = 0;  // any address will do as the script layer's handle
  velk::ClassOf<BakeRoleController>().FindMethods("Tick").front().slot->patch = &patch;
  for (int frame = 0; frame < 3; ++frame)
    soldier->Tick(kStep);
  EXPECT_EQ(runner.calls, 3);
  EXPECT_EQ(runner.lastSelf, static_cast<void*>(controller));
}

TEST_F(SoldierTest, ALayerReachesTheDrawnObjectAndItsWholeBodyAndAPatchOfTheActorsOneStillRuns) {
  Soldier* soldier = Shown(1)[0];
  velk::Transform* drawn = soldier->GetTarget();
  ASSERT_NE(drawn, nullptr);
  std::vector<velk::SceneObject*> objects;
  const std::function<void(velk::Transform*)> collect = [&](velk::Transform* at) {
    objects.push_back(at->GetSceneObject());
    for (int i = 0; i < at->ChildCount(); ++i)
      collect(at->GetChild(i));
  };
  collect(drawn);
  ASSERT_EQ(objects.size(), 3u) << "the holder, the model and its body";
  soldier->SetLayer(5);
  for (const velk::SceneObject* object : objects)
    EXPECT_EQ(object->GetLayer(), 5);

  TickPatchRunner runner;
  velk::SetPatchThread();
  velk::SetPatchRunner(&runner);
  struct Removed {
    ~Removed() { velk::SetPatchRunner(nullptr); }
  } removed;
  int patch = 0;
  velk::ClassOf<OnlyRActor>().FindMethods("SetLayer").front().slot->patch = &patch;
  soldier->SetLayer(6);
  EXPECT_EQ(runner.calls, 1);
  EXPECT_EQ(runner.lastSelf, static_cast<void*>(static_cast<OnlyRActor*>(soldier)));
  EXPECT_EQ(objects.back()->GetLayer(), 5) << "the patch took the call";
}

TEST_F(SoldierTest, ARoleLoadedHandlerOnASoldierIsToldAtOnceAndTheSoldierStillLoadsAndLeaves) {
  Soldier* soldier = Shown(1)[0];
  velk::Transform* told = nullptr;
  soldier->SetResLoadedHandler(RoleActor::RoleLoadedCallback::Closure(
      nullptr, [&told](velk::Transform* role) { told = role; }));
  EXPECT_EQ(told, soldier->RoleTransform());
  int notices = 0;
  soldier->Disable();
  soldier->Enable();
  soldier->__SetResLoadedHandler(Soldier::Callback::Closure(nullptr, [&notices] { ++notices; }));
  soldier->LoadRes(false);
  for (int i = 0; i < 4; ++i)
    Frame();
  EXPECT_NE(soldier->RoleController(), nullptr);
  EXPECT_EQ(notices, 1);
  SoldierManager::Instance()->DeleteSoldier(soldier);
  EXPECT_EQ(soldier->RoleController(), nullptr);
}

TEST_F(SoldierTest, ABodyDestroyedUnderItsSoldierReadsAsNoController) {
  GameQuality::Instance()->SetTrackAvailable(true);
  TrackManager::Instance()->Start();
  Soldier* soldier = Shown(1)[0];
  soldier->SetSoldierStage(GameDefine::ArmRState::WALK);
  ASSERT_EQ(soldier->GetCurrRoleAnim(), AnimType::Idle);
  const velk::Ref<BakeRoleController> body(soldier->RoleController());
  ASSERT_TRUE(body && body->TakesAims());
  soldier->GetTarget()->GetSceneObject()->Destroy();
  EXPECT_EQ(soldier->RoleController(), nullptr);
  EXPECT_FALSE(body.Raw()->TakesAims()) << "the tells held for its soldier pass it by";
  EXPECT_EQ(soldier->GetCurrRoleAnim(), AnimType::None);
  soldier->Tick(kStep);
  soldier->UpdateTrack(0.1f);
  const TrackJob* job = TrackManager::Instance()->Job(TrackType::Human);
  EXPECT_TRUE(job == nullptr || job->TotalCount() == 0) << "no prints without a controller";
}

// What a soldier seldom uses (a script's action, its detail level, the role object of a body
// without a controller) lies in one record beside the state it keeps while out of a group.
TEST_F(SoldierTest, WhatASoldierSeldomUsesStaysWhileItJoinsAndLeavesItsGroup) {
  Soldier* soldier = Shown(1)[0];
  std::vector<SoldierWalkState> places(1);
  soldier->JoinWalk(&places[0]);
  auto action = velk::MakeRef<GameAction::DelayAction>();
  action->Delay = 10.0f;
  soldier->PlayAction(action.Get(), 0.0f);
  soldier->LOD(3);
  EXPECT_TRUE(places[0].acting);
  soldier->LeaveWalk();
  soldier->__SetResLoadedHandler(Soldier::Callback::Closure(nullptr, [] {}));
  soldier->JoinWalk(&places[0]);
  soldier->__SetResLoadedHandler(nullptr);
  EXPECT_EQ(soldier->GetCurAction(), action.Get());
  EXPECT_EQ(soldier->LOD(), 3);
  soldier->PlayAction(nullptr, 0.0f);
  soldier->LOD(0);
  EXPECT_EQ(soldier->GetCurAction(), nullptr);
  EXPECT_EQ(soldier->LOD(), 0);
  EXPECT_EQ(soldier->RoleTransform(), soldier->RoleController()->GetTransform());

  // A holder whose first child carries no controller: that child is the role object, kept aside.
  SoldierManager::Instance()->DeleteSoldier(soldier);
  Soldier* plain = Spawn(1, 1, false, false);
  velk::SceneObject* holder = velk::SceneObject::Create("Plain");
  velk::SceneObject* model = velk::SceneObject::Create("Model", holder->GetTransform());
  EXPECT_TRUE(plain->BindModel(holder->GetTransform(), true, nullptr, false));
  EXPECT_EQ(plain->RoleController(), nullptr);
  EXPECT_EQ(plain->RoleTransform(), model->GetTransform());
  plain->PlayAction(action.Get(), 0.0f);
  plain->PlayAction(nullptr, 0.0f);
  EXPECT_EQ(plain->RoleTransform(), model->GetTransform());
  plain->ClearRef();
  EXPECT_EQ(plain->RoleTransform(), nullptr);
}

}  // namespace
}  // namespace soldier_test
