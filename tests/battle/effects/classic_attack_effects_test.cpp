// The classic attack effects: the bullet pool's caps, which items an animation fires, and the
// flights of the bullet kinds on a manual clock.

#include <gtest/gtest.h>

#include <cmath>

#include "battle/effects/classic/role_anim_effect.h"
#include "battle/effects/classic/role_anim_effect_manager.h"
#include "battle/effects/classic/role_effect_bullets.h"
#include "effect_fixture.h"
#include "engine/base/log.h"

namespace {

class ClassicEffectTest : public EffectTest {
 protected:
  void TearDown() override {
    if (RoleAnimEffectManager* m = RoleAnimEffectManager::TryInstance()) m->OnDestroy();
    EffectTest::TearDown();
  }

  RoleAnimEffectManager* classic() { return RoleAnimEffectManager::Instance(); }

  /// An effect following a soldier at the origin facing +z, aiming at `target` with `radius`.
  RoleAnimEffect* SoldierEffect(velk::Vector3 target = {0.0f, 0.0f, 10.0f}, float radius = 0.5f) {
    soldier = velk::MakeRef<DynamicActor>();
    RoleAnimEffect* effect = classic()->SpwanEffectC();
    effect->InitTrans(&soldier->transAgent(), 1.0f);
    effect->InitRoleId(kRole);
    effect->SetEnmyPos(target, 0, radius);
    return effect;
  }
  void Step(float seconds = kStep) {
    clock.Advance(seconds);
    velk::Time::BeginFrame();
    classic()->Tick(seconds);
    classic()->Update();
  }
  /// Steps until `done` or `limit` frames; returns the frames taken.
  template <class Done>
  int StepUntil(Done done, int limit = 400) {
    int frames = 0;
    while (!done() && frames < limit) {
      Step();
      ++frames;
    }
    return frames;
  }
  RoleEffectBase* First(RoleAnimEffect* effect) {
    return effect->Items().empty() ? nullptr : effect->Items().front().Get();
  }
  /// A missile of `speed` with extra values `extra`, fired at `target` of `radius`.
  RoleEffectMissileBullet* Missile(float speed, Otherparm extra, velk::Vector3 target,
                                   float radius) {
    auto item = Item(BulletType::missileBullet, 0.0f, -1.0f, "fx/missile");
    item->speed = speed;
    item->otherParm = extra;
    Configure(AnimType::Attack, {item});
    RoleAnimEffect* effect = SoldierEffect(target, radius);
    effect->ChangeAnim(AnimType::Attack, 100.0f, 0.0f, 1.0f, 1.0f);
    return dynamic_cast<RoleEffectMissileBullet*>(First(effect));
  }
  static bool Finite(velk::Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  }
};

TEST_F(ClassicEffectTest, PoolCapsPerPathAndInTotal) {
  RoleAnimEffectManager* m = classic();
  const int32_t level = int32_t(BulletType::levelBullet);
  std::vector<RoleEffectBase*> out;
  bool ok = false;
  RoleAnimEffect* owner = SoldierEffect();
  auto item = Item(BulletType::levelBullet, 5.0f, 1.0f, "fx/a");
  for (int i = 0; i < 20; ++i) {
    out.push_back(m->GetSkillShowItem(level, "fx/a", ok));
    ASSERT_TRUE(ok);
    out.back()->ResetData(owner, item.Get(), 1.0f, 0.0f);
  }
  EXPECT_EQ(m->GetSkillShowItem(level, "fx/a", ok), nullptr);
  EXPECT_FALSE(ok);
  // A return is reused without raising the count, so the path can exceed its cap in objects.
  out.front()->Receive();
  EXPECT_EQ(m->CountOf(level, "fx/a"), 19);
  EXPECT_EQ(m->GetSkillShowItem(level, "fx/a", ok), out.front());
  EXPECT_TRUE(ok);
  EXPECT_EQ(m->CountOf(level, "fx/a"), 19);
  // Another path still has room; lasting effects have no classic kind.
  EXPECT_NE(m->GetSkillShowItem(level, "fx/b", ok), nullptr);
  EXPECT_EQ(m->GetSkillShowItem(int32_t(BulletType::lastingEffect), "fx/c", ok), nullptr);
  EXPECT_EQ(m->GetSkillShowItem(99, "fx/c", ok), nullptr);

  m->SetCurrEffectCountForTests(1000);
  EXPECT_NE(m->GetSkillShowItem(level, "fx/d", ok), nullptr);
  EXPECT_EQ(m->CurrEffectCount(), 1001);
  EXPECT_EQ(m->GetSkillShowItem(level, "fx/a", ok), nullptr);  // even a pooled one
  // Taking back a bullet that is not in use changes nothing.
  out.front()->Receive();
  const int32_t count = m->CurrEffectCount();
  m->ReceiveSkillShowItem(out.front());
  EXPECT_EQ(m->CurrEffectCount(), count);
}

TEST_F(ClassicEffectTest, AnimationChangeAndLoopChooseTheirItems) {
  // Delay, maxTime: timed early, timed late, untimed early, lasting early.
  Configure(AnimType::Attack, {Item(BulletType::showEffect, 0.5f, 1.0f, "fx/early"),
                               Item(BulletType::showEffect, 1.5f, 1.0f, "fx/late"),
                               Item(BulletType::showEffect, 0.2f, 0.0f, "fx/untimed"),
                               Item(BulletType::showEffect, 0.2f, -1.0f, "fx/lasting"),
                               Item(BulletType::showEffect, 1.5f, 1.0f, "")});
  RoleAnimEffect* effect = SoldierEffect();
  velk::LogCapture log;
  effect->ChangeAnim(AnimType::Attack, 2.0f, 1.0f, 1.0f, 1.0f);
  EXPECT_TRUE(log.Contains("人物 roleid=12动作 Attack没有配置", velk::LogLevel::Warning))
      << "an item without a path is named by its animation";
  std::vector<std::string> started;
  for (const auto& item : effect->Items())
    started.push_back(item->GetAseetName());
  EXPECT_EQ(started, (std::vector<std::string>{"fx/late", "fx/untimed", "fx/lasting"}));

  // The same animation again does nothing, whatever its timing.
  effect->ChangeAnim(AnimType::Attack, 9.0f, 0.0f, 3.0f, 1.0f);
  EXPECT_EQ(effect->Items().size(), 3u);

  // The loop restart at 2 s fires every item with maxTime >= 0 and never the lasting one.
  StepUntil([&] { return effect->CurrTime() < 0.5f; });
  int lasting = 0;
  int early = 0;
  for (const auto& item : effect->Items()) {
    lasting += item->GetAseetName() == "fx/lasting";
    early += item->GetAseetName() == "fx/early";
  }
  EXPECT_EQ(lasting, 1);
  EXPECT_EQ(early, 1);

  // An animation without configuration keeps the old one, so asking again retries.
  effect->ChangeAnim(AnimType::Death, 1.0f, 0.0f, 1.0f, 1.0f);
  EXPECT_EQ(effect->Anim(), AnimType::Attack);
}

TEST_F(ClassicEffectTest, TimelineFollowsTheOwnersSpeed) {
  struct Case {
    float delay, maxTime, speed, start, end;
  };
  for (const Case& c : {Case{0.5f, 1.0f, 2.0f, 1.0f, 3.0f}, Case{2.0f, -1.0f, 1.0f, 2.0f, 1.0f},
                        Case{0.5f, -1.0f, 1.0f, 0.5f, -0.5f}}) {
    auto bullet = RoleAnimEffectManager::MakeClassicBullet(BulletType::showEffect);
    RoleAnimEffect* effect = SoldierEffect();
    auto item = Item(BulletType::showEffect, c.delay, c.maxTime);
    bullet->ResetData(effect, item.Get(), c.speed, 0.0f);
    EXPECT_FLOAT_EQ(bullet->StartTime(), c.start);
    EXPECT_FLOAT_EQ(bullet->EndTime(), c.end);
  }
  // With delay 2 and maxTime -1 the bullet ends the step it reaches its start, never showing.
  auto bullet = RoleAnimEffectManager::MakeClassicBullet(BulletType::showEffect);
  auto item = Item(BulletType::showEffect, 2.0f, -1.0f);
  bullet->ResetData(SoldierEffect(), item.Get(), 1.0f, 1.9f);
  bullet->Tick(0.2f);
  EXPECT_EQ(bullet->showStage(), RoleEffectBase::ShowStage::Reveive);
}

TEST_F(ClassicEffectTest, StraightBulletArrivesInFrontOfTheEnemyAndHits) {
  Hit(4, "0", 0.5f);
  auto item = Item(BulletType::levelBullet, 0.0f, -1.0f, "fx/bullet");
  item->speed = 10.0f;
  item->attachId = "4";
  Configure(AnimType::Attack, {item});
  RoleAnimEffect* effect = SoldierEffect({0.0f, 0.0f, 10.0f}, 0.5f);
  effect->ChangeAnim(AnimType::Attack, 100.0f, 0.0f, 1.0f, 1.0f);
  velk::Ref<RoleEffectBase> bullet(First(effect));
  ASSERT_TRUE(bullet);
  // The end is pulled back by the radius and raised to the lowest effect height.
  EXPECT_NEAR(bullet->endPos().z, 9.5f, 1e-4f);
  EXPECT_FLOAT_EQ(bullet->endPos().y, 0.5f);
  EXPECT_NEAR(bullet->EndTime(), bullet->StartTime() + 0.951f, 1e-3f);
  constexpr float kFrame = 1.0f / 30.0f;
  for (int i = 0; i < 15; ++i)
    Step(kFrame);
  EXPECT_NEAR(bullet->transAgent().GetPosition().z, 9.5f * 0.5f / 0.9513f, 0.01f);
  for (int i = 0; i < 15; ++i)
    Step(kFrame);
  // Arrived and taken back; the hit effect shows at the end point.
  EXPECT_EQ(bullet->showStage(), RoleEffectBase::ShowStage::Reveive);
  ASSERT_EQ(effect->Items().size(), 1u);
  auto* hit = dynamic_cast<RoleEffectShowItem*>(First(effect));
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->GetAseetName(), "fx/hit");
  EXPECT_TRUE(hit->IsWorldPos());
  // Where the bullet was in its last frame of flight, within one frame of the end.
  EXPECT_NEAR(hit->transAgent().GetPosition().z, 9.5f, 10.0f / 30.0f);
}

TEST_F(ClassicEffectTest, DegenerateFlightsStayFinite) {
  // Zero speed, an enemy on the muzzle, and a shell straight above its target.
  struct Case {
    BulletType type;
    float speed;
    velk::Vector3 target;
  };
  for (const Case& c : {Case{BulletType::levelBullet, 0.0f, {0, 0, 10}},
                        Case{BulletType::tailBullet, 5.0f, {0, 0.5f, 0}},
                        Case{BulletType::paraBullet, 5.0f, {0, 3.0f, 0}},
                        Case{BulletType::missileBullet, 0.0f, {0, 0, 5}},
                        Case{BulletType::laserBullet, 1.0f, {0, 0.5f, 0}}}) {
    SCOPED_TRACE(int(c.type));
    roles->roleItem.clear();
    auto item = Item(c.type, 0.0f, -1.0f, "fx/degenerate");
    item->speed = c.speed;
    Configure(AnimType::Attack, {item});
    RoleAnimEffect* effect = SoldierEffect(c.target, 0.0f);
    effect->ChangeAnim(AnimType::Attack, 100.0f, 0.0f, 1.0f, 1.0f);
    velk::Ref<RoleEffectBase> bullet(First(effect));
    ASSERT_TRUE(bullet);
    for (int i = 0; i < 4; ++i) {
      Step();
      EXPECT_TRUE(Finite(bullet->transAgent().GetPosition()));
      EXPECT_TRUE(Finite(bullet->transAgent().GetLocalScale()));
      EXPECT_TRUE(std::isfinite(bullet->EndTime()));
    }
    effect->RecieveAll();
  }
}

TEST_F(ClassicEffectTest, ShellHeadingAndArc) {
  struct Case {
    velk::Vector3 to;
    float heading;
  };
  for (const Case& c : {Case{{0, 0, 0}, 0.0f}, Case{{1, 0, 0}, 90.0f}, Case{{-1, 0, 0}, -90.0f},
                        Case{{0, 0, -1}, 180.0f}, Case{{1, 0, 1}, 45.0f}, Case{{1, 0, -1}, 135.0f},
                        Case{{-1, 0, -1}, -135.0f}}) {
    EXPECT_NEAR(RoleEffectParaBullet::GetAngleToStop({}, c.to), c.heading, 1e-4f);
  }
  // Over a ground distance of 10 the shell peaks 5 above the straight line at half way.
  EXPECT_FLOAT_EQ(RoleEffectParaBullet::ArcHeight(5.0f, 10.0f, 5.0f, 0.0f), 5.0f);
  EXPECT_FLOAT_EQ(RoleEffectParaBullet::ArcHeight(5.0f, 10.0f, 5.0f, 2.0f), 6.0f);
  EXPECT_FLOAT_EQ(RoleEffectParaBullet::ArcHeight(10.0f, 10.0f, 5.0f, 2.0f), 2.0f);
}

TEST_F(ClassicEffectTest, ShellFliesItsArcAndLands) {
  Hit(4, "0", 0.5f);
  auto item = Item(BulletType::paraBullet, 0.0f, -1.0f, "fx/shell");
  item->speed = 8.0f;
  item->attachId = "4";
  Configure(AnimType::Attack, {item});
  RoleAnimEffect* effect = SoldierEffect({0.0f, 0.5f, 10.0f}, 0.0f);
  effect->ChangeAnim(AnimType::Attack, 100.0f, 0.0f, 1.0f, 1.0f);
  velk::Ref<RoleEffectBase> bullet(First(effect));
  float highest = 0.0f;
  const int frames = StepUntil([&] {
    highest = std::max(highest, bullet->transAgent().GetPosition().y);
    return bullet->showStage() == RoleEffectBase::ShowStage::Reveive;
  });
  EXPECT_EQ(frames, 10);               // 10 units at 8 a second in 1/8 s steps
  EXPECT_NEAR(highest, 5.25f, 0.01f);  // 5 above the line rising 0.5
  auto* hit = dynamic_cast<RoleEffectShowItem*>(First(effect));
  ASSERT_NE(hit, nullptr);
  EXPECT_NEAR(hit->transAgent().GetPosition().z, 10.0f, 1e-3f);
}

TEST_F(ClassicEffectTest, MissileHomesOnAMovingEnemy) {
  Hit(4, "0", 0.5f);
  auto item = Item(BulletType::missileBullet, 0.0f, -1.0f, "fx/missile");
  item->speed = 6.0f;
  item->attachId = "4";
  item->otherParm = {0.08f, 1.0f, 0.1f, 5.0f, 0.0f, 0.0f};
  Configure(AnimType::Attack, {item});
  // The enemy stands to the right; the missile leaves facing +z and must turn.
  RoleAnimEffect* effect = SoldierEffect({8.0f, 0.0f, 2.0f}, 0.5f);
  effect->ChangeAnim(AnimType::Attack, 100.0f, 0.0f, 1.0f, 1.0f);
  velk::Ref<RoleEffectBase> bullet(First(effect));
  Step();
  effect->SetEnmyPos({8.0f, 0.0f, 6.0f}, 0, 0.5f);
  const int frames =
      StepUntil([&] { return bullet->showStage() == RoleEffectBase::ShowStage::Reveive; });
  EXPECT_LT(frames, 80);
  auto* hit = dynamic_cast<RoleEffectShowItem*>(First(effect));
  ASSERT_NE(hit, nullptr);
  EXPECT_LT(velk::Vector3::Distance(hit->transAgent().GetPosition(), {8.0f, 0.0f, 6.0f}), 0.6f);
}

TEST_F(ClassicEffectTest, MissileTurnsAtOnceWhenClose) {
  // 0.9 to the right of the muzzle: squared distance 0.81 < 0.9, outside the hit radius.
  RoleEffectMissileBullet* missile =
      Missile(0.1f, {0.08f, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f}, {0.9f, 0.0f, 0.0f}, 0.2f);
  ASSERT_NE(missile, nullptr);
  Step();
  EXPECT_NEAR(missile->transAgent().GetForward().x, 1.0f, 1e-4f);
}

TEST_F(ClassicEffectTest, MissileStartsTurningSlowlyWhateverItsConfiguredRate) {
  RoleEffectMissileBullet* missile =
      Missile(1.0f, {0.08f, 50.0f, 0.1f, 5.0f, 0.0f, 0.0f}, {8.0f, 0.0f, 2.0f}, 0.5f);
  ASSERT_NE(missile, nullptr);
  EXPECT_FLOAT_EQ(missile->RotationRat(), 0.1f) << "the configured rate caps at 0.1";
  Step();
  EXPECT_LT(missile->transAgent().GetForward().x, 0.01f) << "the first step barely turns";
  EXPECT_FLOAT_EQ(missile->RotationRat(), 5.1f) << "past its turn time it speeds up its turn";
}

TEST_F(ClassicEffectTest, LaserHitEffectNeedsMoreThanAHundredthOfASecond) {
  int32_t id = 20;
  for (float time : {0.01f, 0.5f}) {
    roles->roleItem.clear();
    ++id;
    Hit(id, "0", time);
    auto item = Item(BulletType::laserBullet, 0.0f, 2.0f, "fx/beam");
    item->speed = 0.2f;
    item->attachId = std::to_string(id);
    Configure(AnimType::Attack, {item});
    RoleAnimEffect* effect = SoldierEffect({0.0f, 0.0f, 6.0f}, 0.0f);
    effect->ChangeAnim(AnimType::Attack, 100.0f, 0.0f, 1.0f, 1.0f);
    velk::Ref<RoleEffectBase> beam(First(effect));
    // From the muzzle to the end raised to 0.5.
    EXPECT_NEAR(beam->transAgent().GetLocalScale().z, std::sqrt(36.25f), 1e-4f);
    Step();
    Step();
    EXPECT_EQ(effect->Items().size(), time > 0.01f ? 2u : 1u) << time;
    effect->RecieveAll();
  }
}

TEST_F(ClassicEffectTest, EnemyPositionAndEndLock) {
  RoleAnimEffect* effect = SoldierEffect({3.0f, 0.0f, 4.0f}, 0.7f);
  effect->SetEnmyPos(velk::Vector3::Zero(), 5, 2.0f);
  EXPECT_EQ(effect->GetEnmyPos(), velk::Vector3(3.0f, 0.0f, 4.0f));
  EXPECT_EQ(effect->GetTargetType(), 0);
  EXPECT_FLOAT_EQ(effect->GetEnmyPosOffect(), 0.7f);

  auto item = Item(BulletType::levelBullet, 0.0f, 1.0f, "fx/bullet");
  item->speed = 1.0f;
  Configure(AnimType::Attack, {item});
  effect->ChangeAnim(AnimType::Attack, 100.0f, 0.0f, 1.0f, 1.0f);
  velk::Ref<RoleEffectBase> bullet(First(effect));
  effect->SetRoleAnimEndLock();
  EXPECT_TRUE(effect->Items().empty());
  EXPECT_TRUE(bullet->IsLockEndPos());
  EXPECT_EQ(bullet->GetOwner(), nullptr);
  EXPECT_EQ(classic()->LiveBulletCount(), 1);  // still in use

  // A taken-back effect ends once its list is empty.
  effect->Recieve();
  Step();
  EXPECT_EQ(classic()->LiveEffectCount(), 0);
}

TEST_F(ClassicEffectTest, CityEffectTurnsTowardItsFight) {
  velk::SceneObject* building = velk::SceneObject::Create("building");
  CityAnimEffect* effect = classic()->SpwanCityEffectC();
  effect->InitObj(building->GetTransform(), {0.0f, 1.0f, 0.0f});
  effect->InitEnmyUid(11, 12);
  ASSERT_TRUE(effect->RootIsValid());
  EXPECT_EQ(effect->Root()->GetSceneObject()->GetName(), "cityEffect");
  effect->ParentAgent().SetForward({1.0f, 0.0f, 0.0f});
  effect->Tick();
  // 8 % of the 90-degree turn toward +z (the direction of a uid without fight).
  const velk::Vector3 f = effect->ParentAgent().GetForward();
  EXPECT_NEAR(std::atan2(f.x, f.z) * 57.29578f, 90.0f * 0.92f, 0.01f);
  effect->Destroy();
  EXPECT_FALSE(effect->RootIsValid());
}

}  // namespace
