/*
 * Drives effect hubs through animation changes and checks which configured items start, repeat,
 * survive or are let go. A test configures items for an animation type, takes a hub from the
 * fixture, changes its animation, advances frames and then reads the hub's lists: timed and
 * endless effects stand in one list, lasting ones in another. Effects and hub share a counted
 * record of target data, which the hub replaces on a change while older effects keep theirs. The
 * last tests cover the city hub, which waits for a node of its building, and the script bindings.
 * A frame is 0.125 s, so a pass of one second takes eight.
 */
#include <gtest/gtest.h>

#include "battle/effects/hub/p_city_effect_hub.h"
#include "battle/effects/kinds/p_effect_kinds.h"
#include "effect_fixture.h"
#include "engine/base/error.h"
#include "engine/lua/lua_runtime.h"

namespace {

using Parallal::PEffect;
using Parallal::PEffectHub;

class PEffectHubTest : public EffectTest {
 protected:
  void Change(PEffectHub* hub, AnimType type, float allTime = 1.0f, float offset = 0.0f,
              bool loop = true, float speed = 1.0f, float animSpeed = 1.0f) {
    // The helper puts loop before the two speeds, unlike ChangeAnim, so that tests can leave the
    // speeds out. Mind the order when adding arguments: bool and float convert silently into each
    // other.
    hub->ChangeAnim(type, allTime, offset, speed, animSpeed, loop);
  }
  // This is the number of effects the hub holds now, not a running total, since ended effects
  // leave the list. Tests that count starts therefore give their items an end of 100, far beyond
  // the frames they run.
  static size_t Started(PEffectHub* hub) { return hub->RelatedList().size(); }
};

TEST_F(PEffectHubTest, StartsOnChangeAndAgainOnEveryLoop) {
  Configure(AnimType::Attack, {Item(BulletType::showEffect, 0.0f, 100.0f)});
  PEffectHub* hub = SoldierHub();
  int callbacks = 0;
  hub->SetEndAnimCallBack(0, PEffectHub::Callback::Closure(nullptr, [&] { ++callbacks; }));
  Change(hub, AnimType::Attack);
  EXPECT_EQ(Started(hub), 1u) << "the change starts the pass's effects";
  // Seven frames reach 0.875, still inside the pass; the eighth reaches 1.0, wraps the time to 0
  // and starts the items again.
  Frames(7);
  EXPECT_EQ(Started(hub), 1u);
  Frame();
  EXPECT_EQ(Started(hub), 2u) << "the end of the pass starts it again";
  EXPECT_EQ(hub->CurrTime(), 0.0f);
  Frames(8);
  EXPECT_EQ(Started(hub), 3u);
  EXPECT_EQ(callbacks, 0) << "a loop count of 0 never ends";
}

TEST_F(PEffectHubTest, EndCallbackRunsFromTheNthPassOn) {
  Configure(AnimType::Attack, {Item(BulletType::showEffect, 0.0f, 100.0f)});
  PEffectHub* hub = SoldierHub();
  int callbacks = 0;
  // From the third pass on, the callback takes the place of the restart. Starts come at frames 0,
  // 8 and 16; at frames 24 and 32 only the callback runs, so the count stays at 3.
  hub->SetEndAnimCallBack(3, PEffectHub::Callback::Closure(nullptr, [&] { ++callbacks; }));
  Change(hub, AnimType::Attack);
  Frames(8);
  Frames(8);
  EXPECT_EQ(Started(hub), 3u) << "started at the change and after the first and second pass";
  EXPECT_EQ(callbacks, 0);
  Frames(8);
  EXPECT_EQ(callbacks, 1) << "the third pass ends with the callback";
  EXPECT_EQ(Started(hub), 3u);
  Frames(8);
  EXPECT_EQ(callbacks, 2) << "and so does every later pass";
  EXPECT_EQ(Started(hub), 3u);
}

TEST_F(PEffectHubTest, PassesOfAnEarlierAnimationCountTowardTheLoopCount) {
  Configure(AnimType::Idle, {});
  Configure(AnimType::Attack, {Item(BulletType::showEffect, 0.0f, 100.0f)});
  PEffectHub* hub = SoldierHub();
  Change(hub, AnimType::Idle);
  Frames(8 * 5);
  ASSERT_EQ(hub->PlayCount(), 5);
  int callbacks = 0;
  hub->SetEndAnimCallBack(3, PEffectHub::Callback::Closure(nullptr, [&] { ++callbacks; }));
  // The change does not clear the passes already counted. With five idle passes behind it, the hub
  // is past the limit of 3 when the first attack pass ends, so the callback runs then and not two
  // passes later.
  Change(hub, AnimType::Attack);
  Frames(8);
  EXPECT_EQ(callbacks, 1);
}

TEST_F(PEffectHubTest, SameTypeOrNoLoopRestartsNothing) {
  Configure(AnimType::Attack, {Item(BulletType::showEffect, 0.0f, 100.0f)});
  PEffectHub* hub = SoldierHub();
  int callbacks = 0;
  hub->SetEndAnimCallBack(1, PEffectHub::Callback::Closure(nullptr, [&] { ++callbacks; }));
  Change(hub, AnimType::Attack, 1.0f, 0.0f, false);
  Frames(4);
  // This asks for a longer, looping pass of the type already playing. If any of it were taken
  // over, the frames below would restart the effect or run the callback.
  Change(hub, AnimType::Attack, 5.0f, 0.0f, true);
  EXPECT_FLOAT_EQ(hub->CurrTime(), 0.5f) << "the current type changes not even the timing";
  // With the four frames before, this makes 24 frames or 3 s, three times the pass length. Without
  // looping, even a loop count of 1 does not bring the callback.
  Frames(20);
  EXPECT_EQ(Started(hub), 1u);
  EXPECT_EQ(callbacks, 0);
}

TEST_F(PEffectHubTest, EffectTimingScalesWithClipAndModelSpeed) {
  Configure(AnimType::Attack, {Item(BulletType::showEffect, 0.2f, 1.0f)});
  PEffectHub* hub = SoldierHub();
  // The pass length of 100 keeps loops out of the picture. The scale is 1.5 * 2.0 = 3, so the
  // start is 0.2 * 3 = 0.6 and the end (0.2 + 1.0) * 3 = 3.6. The effect's clock runs at 2 per
  // second, so the start falls at 0.3 s and the end at 1.8 s, each seen on the next frame.
  Change(hub, AnimType::Attack, 100.0f, 0.0f, true, 1.5f, 2.0f);
  PEffect* effect = hub->RelatedList().at(0).Get();
  EXPECT_FLOAT_EQ(effect->speedScale(), 3.0f);
  EXPECT_FLOAT_EQ(effect->startTime(), 0.6f);
  EXPECT_FLOAT_EQ(effect->endTime(), 3.6f);
  Frames(2);
  EXPECT_EQ(effect->stage(), PEffect::Stage::Delay) << "0.25 s: clock 0.5";
  Frame();
  EXPECT_EQ(effect->stage(), PEffect::Stage::Showing) << "0.375 s: clock 0.75";
  Frames(11);
  EXPECT_EQ(effect->stage(), PEffect::Stage::Showing) << "1.75 s: clock 3.5";
  Frame();
  EXPECT_EQ(Started(hub), 0u) << "1.875 s: clock 3.75, ended and given back";
}

TEST_F(PEffectHubTest, PerPathCountLimitsRepeatsOfOnePath) {
  for (int limit : {2, 0}) {
    // Each round uses an animation type of its own, so the items of the first round cannot mix
    // with those of the second.
    Configure(AnimType(int(AnimType::IdleA) + limit),
              {Item(BulletType::showEffect, 0.0f, 9.0f, "fx/a"),
               Item(BulletType::showEffect, 0.0f, 9.0f, "fx/a"),
               Item(BulletType::showEffect, 0.0f, 9.0f, "fx/a"),
               Item(BulletType::showEffect, 0.0f, 9.0f, "fx/b")});
    manager()->SetLevelHandlers(
        EffectMngr::GetEffectCountByLevel::Closure(nullptr, [limit](int32_t) { return limit; }),
        {});
    PEffectHub* hub = SoldierHub();
    Change(hub, AnimType(int(AnimType::IdleA) + limit));
    // With a limit of 2, two of the three fx/a items start along with fx/b, which makes 3. With 0,
    // the first fx/a and fx/b still start, which makes 2.
    EXPECT_EQ(Started(hub), limit == 2 ? 3u : 2u)
        << "limit " << limit << ": the first of a path always starts, repeats up to the limit";
  }
}

TEST_F(PEffectHubTest, AnOffsetSkipsTimedItemsThatShouldHaveShownAlready) {
  Configure(AnimType::Attack, {Item(BulletType::showEffect, 0.2f, 1.0f, "fx/a"),
                               Item(BulletType::showEffect, 0.6f, 1.0f, "fx/b"),
                               Item(BulletType::showEffect, 0.2f, 0.0f, "fx/c")});
  PEffectHub* hub = SoldierHub();
  // The offset of 0.5 lies past the delay of fx/a (0.2) but before that of fx/b (0.6), so only
  // fx/a is skipped. fx/c has the same early delay but a show time of 0, which exempts it.
  Change(hub, AnimType::Attack, 2.0f, 0.5f);
  ASSERT_EQ(Started(hub), 2u);
  EXPECT_EQ(hub->RelatedList()[0]->GetConfig()->objPath, "fx/b");
  EXPECT_EQ(hub->RelatedList()[1]->GetConfig()->objPath, "fx/c");
}

TEST_F(PEffectHubTest, EndlessItemsStartOnceAndMissingTargetsStartOnlyLastingOnes) {
  auto lasting = Item(BulletType::lastingEffect, 0.0f, 1.0f, "fx/aura");
  lasting->attachId = "9";
  Configure(AnimType::Attack, {Item(BulletType::showEffect, 0.0f, -1.0f), lasting});
  PEffectHub* hub = SoldierHub();
  Change(hub, AnimType::Attack);
  EXPECT_EQ(Started(hub), 1u);
  // Sixteen frames are two full passes, each of which would start a timed item again.
  Frames(16);
  EXPECT_EQ(Started(hub), 1u) << "an item without end is not started again by loops";

  // The argument is the target's position, and the zero vector stands for having no target. A
  // target that really stood at the origin would be treated the same way.
  PEffectHub* idle = SoldierHub(velk::Vector3::Zero());
  Change(idle, AnimType::Attack);
  EXPECT_EQ(Started(idle), 0u) << "an attack at the origin starts nothing of its own";
  EXPECT_EQ(idle->LastList().size(), 1u) << "but its lasting effects";
}

TEST_F(PEffectHubTest, LastingEffectsSurviveChangesThatConfigureThem) {
  auto aura = Item(BulletType::lastingEffect, 0.0f, 1.0f, "fx/aura");
  aura->attachId = "5";
  auto shield = Item(BulletType::lastingEffect, 0.0f, 1.0f, "fx/shield");
  shield->attachId = "6";
  Configure(AnimType::Attack, {aura, shield});
  Configure(AnimType::Run, {aura});
  PEffectHub* hub = SoldierHub();
  Change(hub, AnimType::Attack);
  ASSERT_EQ(hub->LastList().size(), 2u);
  PEffect* kept = hub->LastList()[0].Get();
  // This reference keeps the object readable after the hub lets it go, and it tests false once the
  // effect is destroyed, which the last check relies on.
  velk::Ref<PEffect> dropped(hub->LastList()[1].Get());
  Change(hub, AnimType::Run);
  ASSERT_EQ(hub->LastList().size(), 1u);
  EXPECT_EQ(hub->LastList()[0].Get(), kept) << "the shared one keeps running, not restarted";
  // Letting go only marks the effect during the change itself; the destruction waits for the next
  // tick.
  EXPECT_TRUE(dropped->WaitToDead());
  Frame();
  EXPECT_FALSE(dropped) << "a let-go lasting effect is given back on the next tick";
}

TEST_F(PEffectHubTest, DetachedEffectsKeepTheRecordTheyStartedWith) {
  Configure(AnimType::Attack, {Item(BulletType::showEffect, 0.0f, 100.0f)});
  Configure(AnimType::Run, {});
  PEffectHub* hub = SoldierHub({0.0f, 0.0f, 10.0f});
  Change(hub, AnimType::Attack);
  velk::Ref<PEffect> effect(hub->RelatedList().at(0).Get());
  Parallal::HubDataPtr* old = hub->dataptr();
  Change(hub, AnimType::Run);
  EXPECT_NE(hub->dataptr(), old) << "the hub moved to a fresh record";
  // The new target goes into the hub's fresh record only, so an effect already under way keeps
  // aiming at (0, 0, 10).
  hub->OnEnmyChange(7, true, {50.0f, 0.0f, 0.0f}, 0, 0.5f);
  ASSERT_EQ(effect->GetHubData(), old);
  EXPECT_EQ(old->dataptr()->enmyPos, velk::Vector3(0.0f, 0.0f, 10.0f));
  EXPECT_EQ(old->nRef(), 1) << "only the effect holds the old record now";
  // Giving the effect back returns the last count on the old record. Until then the record must
  // not be reused, since the effect still reads its target from it.
  manager()->Retrieve(effect.Get());
  EXPECT_EQ(old->nRef(), 0);
}

TEST(PCityEffectHubTurnTest, TurnNodesFollowTheSideOfTheEnemy) {
  struct Case {
    const char* axis;
    velk::Vector3 toEnemy;
    velk::Vector3 euler;
  };
  const velk::Vector3 init{10.0f, 20.0f, 30.0f};
  // Only the component named by the axis changes; the other two keep the values of init. For z, an
  // enemy straight ahead gives 270, one to the right adds 90 and one to the left takes 90 off. For
  // x, the right side gives 90 and the left 270. A zero direction on z counts as straight ahead.
  const Case cases[] = {
      {"z", {0.0f, 0.0f, 5.0f}, {10.0f, 20.0f, 270.0f}},
      {"z", {5.0f, 0.0f, 0.0f}, {10.0f, 20.0f, 360.0f}},
      {"z", {-5.0f, 0.0f, 0.0f}, {10.0f, 20.0f, 180.0f}},
      {"x", {5.0f, 0.0f, 0.0f}, {90.0f, 20.0f, 30.0f}},
      {"x", {-5.0f, 0.0f, 0.0f}, {270.0f, 20.0f, 30.0f}},
      {"z", {0.0f, 0.0f, 0.0f}, {10.0f, 20.0f, 270.0f}},
  };
  for (const Case& c : cases) {
    const velk::Vector3 euler = Parallal::PCityEffectHub::TurnEuler(
        c.axis, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, c.toEnemy, init);
    EXPECT_NEAR(euler.x, c.euler.x, 1e-3f) << c.axis << " " << c.toEnemy.x;
    EXPECT_NEAR(euler.y, c.euler.y, 1e-3f);
    EXPECT_NEAR(euler.z, c.euler.z, 1e-3f) << c.axis << " " << c.toEnemy.x;
  }
}

TEST_F(PEffectHubTest, CityHubWaitsForItsHangNodeAndAimsAtTheArmMeanwhile) {
  Parallal::PCityEffectHub* hub = manager()->SpawnCityHub();
  BuildFightData data;
  data.hangName = "gun";
  hub->InitEnmyUid(5, 9, 7);
  hub->InitBuildPlayData(data);
  hub->PlayAnim();
  for (int i = 0; i < 45; ++i)
    hub->TickFightCity();
  EXPECT_EQ(hub->Stage(), Parallal::PCityEffectHub::PlayStage::WaitFindObj)
      << "without the castle there is no hang node: it keeps looking";
  hub->TargetPosChange({3.0f, 0.0f, 4.0f});
  // The two sources differ on purpose: GetEnmyPos stays at zero without a soldier, while the
  // reported position goes into the record.
  EXPECT_EQ(hub->GetEnmyPos(), velk::Vector3::Zero()) << "no soldier bound";
  EXPECT_EQ(hub->Record()->enmyPos, velk::Vector3(3.0f, 0.0f, 4.0f))
      << "a position report moves the target while no soldier is bound";
  hub->Disable();
  EXPECT_EQ(hub->Stage(), Parallal::PCityEffectHub::PlayStage::Stop);
}

// The scripts attach effects to a hub and take them off, add hit effects, and give a city hub its
// building's data; objects of other classes are refused.
TEST_F(PEffectHubTest, ScriptsAttachEffectsAndAddHitEffects) {
  PEffectHub* hub = SoldierHub();
  velk::Ref<AttachObj> hit = Hit(3, "0", 0.5f);
  velk::Ref<velk::LuaRuntime> lua = velk::LuaRuntime::Create();
  lua->SetGlobal("hub", velk::LuaValue(velk::Ref<velk::Object>(hub)));
  lua->SetGlobal("hit", velk::LuaValue(velk::Ref<velk::Object>(hit)));
  // m and e are globals on purpose, without local, because the later chunks use them again.
  auto r = lua->Execute(R"lua(
    m = Native.EffectMngr.Instance
    e = m:SpawnEffect(Native.BulletType.levelBullet)
    hub:Attach(e)
    hub:Attach(e)
    hub:Attach(nil)
    return hub:AddEndEffect(hit, Native.Vector3(1, 0, 2), false)
  )lua",
                        "attach");
  // The two entries are e and the new hit effect: attaching e a second time or attaching nil adds
  // nothing, and the valid count agrees.
  ASSERT_EQ(hub->RelatedList().size(), 2u);
  EXPECT_EQ(hub->ValidEffectNum(), 2);
  auto* shown = dynamic_cast<Parallal::PEffectShow*>(r[0].AsObject().Get());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->position(), velk::Vector3(1.0f, 0.0f, 2.0f));
  EXPECT_FLOAT_EQ(shown->endTime(), 0.5f);
  EXPECT_EQ(shown->GetHub(), hub);
  // Taking an effect off twice counts it once.
  lua->Execute("hub:Detach(e); hub:Detach(e)", "detach");
  EXPECT_EQ(hub->RelatedList().size(), 1u);
  EXPECT_EQ(hub->ValidEffectNum(), 1);
  // An effect of another hub stays with it.
  PEffectHub* other = SoldierHub();
  lua->SetGlobal("other", velk::LuaValue(velk::Ref<velk::Object>(other)));
  lua->Execute("other:Attach(e)", "other");
  // From here on e belongs to the other hub, so attaching it again must fail. The other lines pass
  // an object of the wrong class or a number where a table is expected. Each raises a script error
  // and leaves both hubs' counts as they were.
  const char* refused[] = {
      "hub:Attach(hub)",
      "hub:Attach(e)",
      "hub:AddEndEffect(hub, Native.Vector3(0, 0, 0), false)",
      "m:SpawnCityHub():InitBuildPlayData(7)",
  };
  for (const char* code : refused) {
    EXPECT_THROW(lua->Execute(code, "refused"), velk::ScriptError) << code;
  }
  EXPECT_EQ(hub->ValidEffectNum(), 1);
  EXPECT_EQ(other->ValidEffectNum(), 1);
  // Without its castle a city hub finds no node of its building.
  auto city = lua->Execute(R"lua(
    local city = m:SpawnCityHub()
    city:InitBuildPlayData({hangName = 'gun', turnName = 'barrel'})
    city:PlayAnim()
    return city, #city:GetTrans(nil, 'gun', true)
  )lua",
                           "city");
  auto* cityHub = dynamic_cast<Parallal::PCityEffectHub*>(city[0].AsObject().Get());
  ASSERT_NE(cityHub, nullptr);
  // The length operator raises an error on nil, so a result of 0 also shows that the lookup
  // returns an empty list when it finds nothing.
  EXPECT_EQ(city[1].AsInteger(), 0);
  EXPECT_EQ(cityHub->Stage(), Parallal::PCityEffectHub::PlayStage::WaitFindObj);
  lua->Close();
}

}  // namespace
