/*
 * Checks single effects: when they show, how they end once their hub lets them go, and how the
 * kinds work out flight time, reach and hit effects. Start spawns an effect, attaches it and loads
 * an item, in that order, so no configured animation is needed. Most tests first put the hub into
 * an empty animation of 100 s, which lets time run without starting or looping anything.
 * References to effects test false once the effect is destroyed, and a frame lasts 0.125 s.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "effect_fixture.h"

namespace {

using Parallal::PEffect;
using Parallal::PEffectHub;

class PEffectTest : public EffectTest {
 protected:
  /// Starts one item on a hub the way an animation change does, with the hub's speed factor.
  PEffect* Start(PEffectHub* hub, velk::Ref<BulletItem> item, float speed = 1.0f) {
    PEffect* effect = manager()->SpawnEffect(BulletType(item->bulletType));
    // Attaching comes before ResetData, so the effect already has its hub when the item's values
    // are applied.
    hub->Attach(effect);
    effect->ResetData(item.Get(), speed, 0.0f);
    return effect;
  }
  /// Ticks effects alone, with the hub's scaled step standing still.
  void TickEffect(PEffect* effect, float dt) { effect->Tick(dt); }
};

TEST_F(PEffectTest, ShowsAtTheScaledDelayAndEndsAtTheScaledEnd) {
  PEffectHub* hub = SoldierHub();
  Configure(AnimType::Run, {});
  hub->ChangeAnim(AnimType::Run, 100.0f, 0.0f, 1.0f, 1.0f, true);
  // The speed of 2 stretches both times: the start is 0.5 * 2 = 1.0, reached on frame 8, and the
  // end (0.5 + 1.0) * 2 = 3.0, reached on frame 24.
  velk::Ref<PEffect> effect(Start(hub, Item(BulletType::showEffect, 0.5f, 1.0f), 2.0f));
  Frames(7);
  EXPECT_EQ(effect->stage(), PEffect::Stage::Delay) << "clock 0.875";
  Frame();
  EXPECT_EQ(effect->stage(), PEffect::Stage::Showing) << "clock 1.0";
  EXPECT_TRUE(effect->isValid()) << "showing records take part in the job";
  Frames(15);
  EXPECT_EQ(effect->stage(), PEffect::Stage::Showing) << "clock 2.875";
  Frame();
  EXPECT_FALSE(effect) << "clock 3.0: ended and destroyed";
}

TEST_F(PEffectTest, LetGoEffectsEndByTheirKind) {
  struct Case {
    const char* name;
    BulletType type;
    float delay;
    float maxTime;
    int framesBeforeLetGo;
    bool gone;
  };
  // Only an effect that is already showing and has an end of its own may outlive its hub's hold.
  // One still waiting, one without an end and a lasting one are gone within a single frame.
  const Case cases[] = {
      {"waiting", BulletType::showEffect, 5.0f, 1.0f, 1, true},
      {"in flight", BulletType::showEffect, 0.0f, 5.0f, 1, false},
      {"endless", BulletType::showEffect, 0.0f, -1.0f, 1, true},
      {"lasting", BulletType::lastingEffect, 0.0f, 5.0f, 1, true},
  };
  for (const Case& c : cases) {
    PEffectHub* hub = SoldierHub();
    Configure(AnimType::Run, {});
    hub->ChangeAnim(AnimType::Run, 100.0f, 0.0f, 1.0f, 1.0f, true);
    velk::Ref<PEffect> effect(Start(hub, Item(c.type, c.delay, c.maxTime)));
    Frames(c.framesBeforeLetGo);
    hub->Detach(effect.Get());
    Frame();
    EXPECT_EQ(!effect, c.gone) << c.name;
    if (!c.gone) {
      // With the two frames before, this makes 42 frames or 5.25 s, just past the end at 5.0.
      Frames(40);
      EXPECT_FALSE(effect) << c.name << " runs on plain frame time to its own end";
    }
  }
}

TEST_F(PEffectTest, ReachAndFlightTimesByKind) {
  PEffectHub* hub = SoldierHub({0.0f, 2.0f, 10.0f});
  hub->OnEnmyChange(7, true, {0.0f, 2.0f, 10.0f}, 0, 0.1f);
  Configure(AnimType::Run, {});
  hub->ChangeAnim(AnimType::Run, 100.0f, 0.0f, 1.0f, 1.0f, true);

  auto level = Item(BulletType::levelBullet, 0.0f, 50.0f);
  level->speed = 5.0f;
  // The offset lifts the start to the target's height of 2, so the flight is level and exactly 10
  // units long. The flight time then replaces the configured 50.
  level->initOffect = {0.0f, 2.0f, 0.0f};
  velk::Ref<PEffect> bullet(Start(hub, level));
  Frame();
  EXPECT_FLOAT_EQ(bullet->endTime() - bullet->currTime(), 2.0f)
      << "10 units at speed 5: the end time is 2 s after the showing began";

  auto missile = Item(BulletType::missileBullet, 0.0f, 50.0f);
  missile->otherParm.otherParm2 = 0.05f;
  auto* homing = static_cast<Parallal::PEffectMissile*>(Start(hub, missile));
  EXPECT_FLOAT_EQ(homing->Record().missileData.rotationRat, 0.1f);
  // Both reaches are squared distances, so they may only be compared with squared lengths: 0.8
  // squared attached, 1.5 squared let go.
  EXPECT_FLOAT_EQ(homing->GetEnmyHitDist(), 0.64f) << "attached: (max(0.1, 0.3) + 0.5) squared";
  hub->Detach(homing);
  EXPECT_FLOAT_EQ(homing->GetEnmyHitDist(), 2.25f) << "let go: 1.5 squared";

  auto tail = Item(BulletType::tailBullet, 0.0f, 50.0f);
  tail->speed = 2.0f;
  velk::Ref<PEffect> trail(Start(hub, tail));
  Frame();
  const float length = (trail->endPos() - trail->startPos()).Magnitude();
  // The length is taken from the effect's own end points, because it works them out itself. The
  // time is length over speed plus a fixed 0.2; a trail of 10 units at speed 2 would last 5.2.
  EXPECT_NEAR(trail->endTime() - trail->startTime(), length / 2.0f + 0.2f, 1e-4f);
}

TEST_F(PEffectTest, RetrievingTwiceFreesTheRecordOnce) {
  PEffectHub* hub = SoldierHub();
  PEffect* a = Start(hub, Item(BulletType::showEffect, 0.0f, 5.0f));
  // The second effect is the neighbour that must survive: if the record were freed once per call,
  // the count would fall by more than one.
  Start(hub, Item(BulletType::showEffect, 0.0f, 5.0f));
  Parallal::HubDataPtr* hubRecord = hub->dataptr();
  const int32_t records = manager()->EffectRecords().Count();
  const int32_t hubRefs = hubRecord->nRef();
  // This reference keeps the pointer a valid through the repeated calls, even after the first one
  // has destroyed the effect.
  velk::Ref<PEffect> keep(a);
  for (int i = 0; i < 3; ++i)
    manager()->Retrieve(a);
  EXPECT_FALSE(keep);
  EXPECT_EQ(manager()->EffectRecords().Count(), records - 1);
  EXPECT_EQ(hubRecord->nRef(), hubRefs - 1) << "its count of the hub record went back once";
  EXPECT_EQ(LiveEffects(), 1);
}

TEST_F(PEffectTest, FollowingShowEffectShowsItsDelayedHitOnce) {
  auto hit = Hit(3, "0", 1.0f);
  PEffectHub* hub = SoldierHub();
  Configure(AnimType::Run, {});
  hub->ChangeAnim(AnimType::Run, 100.0f, 0.0f, 1.0f, 1.0f, true);
  auto item = Item(BulletType::showEffect, 0.0f, 5.0f);
  item->attachId = "3";
  // The hit is due at 0.4, between frame 3 (0.375) and frame 4 (0.5).
  item->otherParm.otherParm6 = 0.4f;
  velk::Ref<PEffect> effect(Start(hub, item));
  Frames(3);
  EXPECT_EQ(hub->RelatedList().size(), 1u) << "clock 0.375: still waiting for its hit";
  Frame();
  ASSERT_EQ(hub->RelatedList().size(), 2u) << "clock 0.5: the hit effect shows";
  auto* shown = velk::Cast<Parallal::PEffectShow>(hub->RelatedList()[1].Get());
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->followKind(), Parallal::PEffectShow::FollowType::STATIC);
  EXPECT_EQ(shown->GetAttachObj(), hit.Get());
  Frames(4);
  EXPECT_EQ(hub->RelatedList().size(), 2u) << "only once";
  // The hit appeared at 0.5 with a show time of 1.0, so it is over by 1.5. These frames reach 2.0,
  // while the effect that caused it runs on to 5.0.
  Frames(8);
  EXPECT_EQ(hub->RelatedList().size(), 1u) << "the static hit ends after its show time";
}

TEST_F(PEffectTest, BeamHoldsOneHitEffectAndRepeatsTheCastleHit) {
  Hit(4, "0", 1.0f);
  PEffectHub* hub = SoldierHub();
  Configure(AnimType::Run, {});
  hub->ChangeAnim(AnimType::Run, 100.0f, 0.0f, 1.0f, 1.0f, true);
  auto item = Item(BulletType::laserBullet, 0.0f, 3.0f);
  item->attachId = "4";
  item->speed = 0.2f;
  velk::Ref<PEffect> beam(Start(hub, item));
  Frames(3);
  auto* laser = static_cast<Parallal::PEffectLaser*>(beam.Get());
  velk::Ref<Parallal::PEffectShow> held(laser->HitEffect());
  ASSERT_TRUE(held) << "the beam touched its target";
  EXPECT_LT(held->endTime(), 0.0f) << "a held hit has no end time of its own";
  // Thirteen frames make 1.625 s, longer than the hit's configured show time of 1.0, so its
  // survival shows that the beam is holding it.
  Frames(10);
  EXPECT_EQ(laser->HitEffect(), held.Get()) << "no second hit while the first shows";
  // Now 33 frames or 4.125 s have passed, beyond the beam's end at 3.0.
  Frames(20);
  EXPECT_FALSE(beam);
  EXPECT_FALSE(held) << "the held hit goes with its beam";
}

}  // namespace
