// The bullet records' normalisation, the launcher's clock, charge, combo stages and volleys, and
// the four ways bullets find what they hit, with knock-back, splash and ricochet.
#include <gtest/gtest.h>

#include <cmath>

#include "../fixture/arena_fixture.h"
#include "shooting/runtime/bullet/weapon_info.h"
#include "shooting/runtime/character/property_info.h"

namespace shooting_test {
namespace {

using Velk::ShootingGame::BulletLauncher;
using Velk::ShootingGame::BulletObj;
using Velk::ShootingGame::EBulletDamageCalculateType;
using Velk::ShootingGame::EBulletMoveType;
using Velk::ShootingGame::EShape;
using Velk::ShootingGame::EVirtualGunType;
using Velk::ShootingGame::Shape;

// SetUp serves a template under this path, and the records whose bullets need a visible effect
// name it as their prefab.
constexpr const char* kBulletView = "Effects/test/bullet";

// A moment t fires when it lies after `before` and no later than `now`, with both taken within the
// cycle. From 0.95 to 1.05 in a cycle of 1 the clock wraps to 0.05, so 0.02 fires and 0.5 does
// not.
TEST(LauncherClock, TimesInALoopingCycle) {
  struct Case {
    float now, before, length, t;
    bool fires;
  };
  const Case cases[] = {
      {1.05f, 0.95f, 1.0f, 0.02f, true},  // the step wraps past the cycle's end
      {1.05f, 0.95f, 1.0f, 0.5f, false}, {0.2f, 0.05f, 1.0f, 0.1f, true},
      {0.1f, 0.05f, 1.0f, 0.1f, true},   // the upper end is inside
      {0.05f, 0.0f, 1.0f, 0.0f, false},  // the lower end is not
      {0.5f, 0.4f, 0.0f, 0.45f, false},  // a cycle of length 0 never fires
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Velk::ShootingGame::BulletManager::CheckTime(c.now, c.before, c.length, c.t), c.fires)
        << c.now << " " << c.before << " " << c.length << " " << c.t;
  }
  // The interval fires when the step crosses a cycle's end, as 0.95 to 1.05 crosses 1.0. A step
  // from 0.5 to 0.9 stays inside the cycle, and a length of 0 gives false however far the clock
  // moved.
  EXPECT_TRUE(Velk::ShootingGame::BulletManager::CheckInterval(1.05f, 0.95f, 1.0f));
  EXPECT_FALSE(Velk::ShootingGame::BulletManager::CheckInterval(0.9f, 0.5f, 1.0f));
  EXPECT_FALSE(Velk::ShootingGame::BulletManager::CheckInterval(3.0f, 1.0f, 0.0f));
}

TEST(BulletRecords, TheVirtualGunTypeForcesMovementAndHits) {
  struct Case {
    EVirtualGunType type;
    EBulletMoveType move;
    EBulletDamageCalculateType hit;
  };
  const Case cases[] = {
      {EVirtualGunType::Ray, EBulletMoveType::None, EBulletDamageCalculateType::Delay},
      {EVirtualGunType::Trailing, EBulletMoveType::FixedDirection,
       EBulletDamageCalculateType::Collider},
      {EVirtualGunType::LockTrack, EBulletMoveType::Track,
       EBulletDamageCalculateType::MoveComplete},
      {EVirtualGunType::Parabola, EBulletMoveType::Parabola,
       EBulletDamageCalculateType::MoveCompleteCollider},
      {EVirtualGunType::PowerStorage, EBulletMoveType::FixedDirection,
       EBulletDamageCalculateType::Collider},
  };
  for (const Case& c : cases) {
    auto record = velk::MakeRef<Velk::ShootingGame::BulletInfo>();
    record->virtualGunType = c.type;
    // A life of 0 must come out as 1, since a bullet spends life on what it damages.
    record->life = 0;
    record->Init();
    // The second call checks that normalising a record again changes nothing, so the life stays 1
    // and the forced types hold.
    record->Init();
    EXPECT_EQ(record->bulletMoveType, c.move) << int(c.type);
    EXPECT_EQ(record->bulletDamageCalculateType, c.hit) << int(c.type);
    EXPECT_EQ(record->life, 1) << int(c.type);
  }
  auto combo = velk::MakeRef<Velk::ShootingGame::BulletInfo>();
  combo->virtualGunType = EVirtualGunType::MeleeMultistageAttack;
  combo->multistageInfos.push_back(velk::MakeRef<Velk::ShootingGame::BulletInfo>());
  // The stage is given a movement that the combo must overrule. Initialising the parent has to
  // reach its stages, handing them its gun type and resetting Track to None.
  combo->multistageInfos[0]->bulletMoveType = EBulletMoveType::Track;
  combo->Init();
  EXPECT_EQ(combo->multistageInfos[0]->virtualGunType, EVirtualGunType::MeleeMultistageAttack);
  EXPECT_EQ(combo->multistageInfos[0]->bulletMoveType, EBulletMoveType::None);
}

// Tests complete the bullet record first, then call Arm to define weapon and sides and to spawn
// the hero, then place monsters and start the attack. Step moves the arena on by frames.
class LauncherTest : public ArenaWorld {
 protected:
  void SetUp() override {
    ArenaWorld::SetUp();
    velk::test::ServeTemplate(kBulletView);
  }

  /// Weapon 1 fires bullet 1; the hero stands at the origin facing +z.
  void Arm(const std::string& weaponExtra = "", const std::string& heroExtra = "") {
    // The extra text is appended to the row's fields, so it has to begin with a comma.
    DefineWeapon(1,
                 "gunType = 1, ballistic = {1}, attackDistance = 20.0, fixedDamage = 5, "
                 "damagePer = {100}" +
                     weaponExtra);
    DefineSides(heroExtra, ", canattackRepel = true");
    hero = Spawn(kHero);
  }
  /// A bullet that flies along the hero's facing at 20 units a second.
  BulletInfo* Straight(int pierce = 1, int life = 1) {
    // The returned record is meant to be adjusted before Arm is called. Its effect lasts 5 s,
    // longer than these flights, so that a bullet ends by its hits, its distance or a wall unless
    // a test shortens the effect.
    BulletInfo* b = AddBullet(1, EVirtualGunType::Trailing);
    b->bulletSpeed = 20.0f;
    b->shape = Shape(0.2f);
    b->penetrationTimes = pierce;
    b->life = life;
    b->effectBulletInfo.prefabPath = kBulletView;
    b->effectBulletInfo.lifeTime = 5.0f;
    return b;
  }
  /// A fresh arena for the next case of a table.
  void Reset() {
    // Runs the fixture's own teardown and setup by hand in the middle of a test. All records, rows
    // and characters of the former arena are gone afterwards, so each case has to define and spawn
    // its own again; the hero is cleared because it would point into the old arena.
    TearDown();
    SetUp();
    hero = nullptr;
  }
  // Counts characters, not hits: one struck twice still adds 1. It relies on monsters that start
  // with 1000 hit points.
  int Damaged(const std::vector<ChaState*>& monsters) {
    int count = 0;
    for (ChaState* monster : monsters)
      count += Hp(monster) < 1000 ? 1 : 0;
    return count;
  }

  ChaState* hero = nullptr;
};

TEST_F(LauncherTest, ARayHitsItsTargetOnceAndBooksTheWeapon) {
  AddBullet(1, EVirtualGunType::Ray);
  Arm();
  ChaState* monster = Spawn(kMonster, {0, 0, 5});
  // The target is set before the attack starts, and the ray must strike it once only: a second hit
  // within these steps would leave 790.
  hero->SetAttackTarget(monster);
  hero->StartAttack();
  ASSERT_EQ(hero->GetBulletLaunchers().size(), 1u);
  Step(6);
  EXPECT_EQ(Hp(monster), 1000 - 105) << "fixed 5 plus the weapon's 100, by the scripts' formula";
  auto statistics = damage->GetLevelDamageInfo();
  ASSERT_EQ(statistics.size(), 1u);
  EXPECT_EQ(statistics[0]->weaponid, 1);
  EXPECT_EQ(statistics[0]->totalDamage, 105);
  EXPECT_EQ(statistics[0]->heroid, kHero);
}

TEST_F(LauncherTest, AStraightBulletPiercesAsOftenAsItMay) {
  // Pierces, and the monsters of a row of four it damages.
  for (auto [pierce, damaged] : {std::pair{0, 1}, {1, 1}, {3, 3}}) {
    SCOPED_TRACE(pierce);
    Reset();
    Straight(pierce, 5);
    Arm();
    std::vector<ChaState*> monsters;
    for (int i = 1; i <= 4; ++i)
      monsters.push_back(Spawn(kMonster, {0, 0, 2.0f * i}));
    hero->StartAttack();
    Step(30);
    EXPECT_EQ(Damaged(monsters), damaged);
    // With its last pierce spent the bullet has to be removed, not fly on.
    EXPECT_TRUE(bullets->GetAllBulletObj().empty());
  }
}

TEST_F(LauncherTest, ABulletWhoseEffectEndsFirstFliesOnUnseen) {
  // The effect lasts 0.1 s, two of the bullet's eight units.
  for (bool target : {true, false}) {
    SCOPED_TRACE(target);
    Reset();
    BulletInfo* b = Straight();
    b->effectBulletInfo.lifeTime = 0.1f;
    b->bulletLifeDistance = 8.0f;
    Arm();
    // At 20 units a second the effect is over after 2 units, so a monster at 6 can only be hurt by
    // a bullet that flies on without its effect.
    ChaState* monster = target ? Spawn(kMonster, {0, 0, 6}) : nullptr;
    hero->StartAttack();
    // The reference keeps the bullet readable after the manager has dropped it, which the checks
    // on isDestroy and the final position need.
    velk::Ref<BulletObj> bullet;
    for (int i = 0; i < 10 && !bullet; ++i) {
      Step();
      if (!bullets->GetAllBulletObj().empty()) bullet = bullets->GetAllBulletObj().front();
    }
    ASSERT_TRUE(bullet);
    // Ends the attack once the first bullet is out, so that no later bullet can do the damage
    // checked below. The bullet in flight must not be cancelled with it.
    hero->CancelAttack(false);
    Step(20);
    EXPECT_FALSE(bullet->GetHasEffect());
    EXPECT_TRUE(bullet->isDestroy) << "by its hit or its distance";
    if (monster) EXPECT_LT(Hp(monster), 1000);
    // Movement goes in whole steps, so the bullet may end somewhat past its 8 units; the tolerance
    // allows for that.
    if (!monster) EXPECT_NEAR(bullet->GetPosition().z, 8.0f, 1.0f);
  }
}

TEST_F(LauncherTest, AnAreaStrikesFirstWhatComesFirstInTheEnemiesList) {
  // A blast of radius 4 around the hero with one unit of life damages only the first character it
  // meets in the enemies' list, wherever the others stand: a nearer one listed later, or a giant
  // far off whose body reaches in, changes nothing of that. A crowd far away fills the side.
  for (bool giant : {false, true}) {
    SCOPED_TRACE(giant);
    Reset();
    BulletInfo* b = AddBullet(1, EVirtualGunType::FrontRange);
    b->shape = Shape(4.0f);
    b->life = 1;
    Arm();
    DefineCharacter(kMonster + 1, "chaType = 5, camp = 0, attributeId = 100, bodyRadius = 30");
    // The spawn order is the point of this test, so the giant comes first. Its centre is 33 away,
    // but with a radius of 30 its body begins 3 units from the hero, inside the blast's 4. East
    // and west are equally near, so only their place in the list can decide between them.
    ChaState* far = giant ? Spawn(kMonster + 1, {0, 0, -33}) : nullptr;
    ChaState* east = Spawn(kMonster, {3, 0, 0});
    ChaState* west = Spawn(kMonster, {-3, 0, 0});
    std::vector<ChaState*> crowd;
    for (int i = 0; i < 30; ++i)
      crowd.push_back(Spawn(kMonster, {-60.0f + 4.0f * float(i), 0, 60}));
    hero->StartAttack();
    Step(6);
    if (far) EXPECT_EQ(Damaged({far}), 1);
    EXPECT_EQ(Damaged({east}), giant ? 0 : 1);
    EXPECT_EQ(Damaged({west}), 0);
    EXPECT_EQ(Damaged(crowd), 0);
  }
}

TEST_F(LauncherTest, KnockBackPushesTheStruckAlongTheBullet) {
  BulletInfo* b = Straight();
  // Equal minimum and maximum distances and a probability of 100 leave nothing to chance.
  b->repelInfo.repelMinDistance = 1.0f;
  b->repelInfo.repelMaxDistance = 1.0f;
  b->repelInfo.repelDuration = 0.5f;
  b->repelInfo.repelProbability = 100.0f;
  Arm();
  ChaState* monster = Spawn(kMonster, {0, 0, 3});
  hero->StartAttack();
  // Stops at the first damage, because the push lasts just 0.5 s and has to be read while it is
  // still running.
  for (int i = 0; i < 30 && Hp(monster) == 1000; ++i)
    Step();
  ASSERT_LT(Hp(monster), 1000);
  ASSERT_FALSE(monster->ForceMoves().empty());
  // The value expected is the full distance of 1 along the bullet's +z, not distance over
  // duration, which would be 2.
  EXPECT_NEAR(monster->ForceMoves().front().velocity.z, 1.0f, 1e-4f);
}

TEST_F(LauncherTest, SplashReachesNeighboursWhileTheBulletHasLifeLeft) {
  for (int life : {1, 2}) {
    SCOPED_TRACE(life);
    Reset();
    // The struck monster costs the first unit of life. With a life of 1 nothing is left for the
    // splash; with 2 one neighbour is damaged and the other is spared.
    BulletInfo* b = Straight(1, life);
    b->rangDamageRadius = 2.0f;
    Arm();
    ChaState* struck = Spawn(kMonster, {0, 0, 4});
    // Each neighbour stands about 1.3 from the struck monster, inside the splash radius of 2, but
    // 1.2 to the side of the line of flight, clear of the narrow bullet itself.
    ChaState* left = Spawn(kMonster, {-1.2f, 0, 4.5f});
    ChaState* right = Spawn(kMonster, {1.2f, 0, 4.5f});
    hero->StartAttack();
    Step(20);
    EXPECT_LT(Hp(struck), 1000);
    EXPECT_EQ(Damaged({left, right}), life - 1) << "one unit of life per damaged character";
  }
}

TEST_F(LauncherTest, AWallEndsABulletOrTurnsIt) {
  for (bool ricochet : {false, true}) {
    SCOPED_TRACE(ricochet);
    Reset();
    Straight();
    // The attribute row has to exist before Arm, whose extra text points the hero at it. An empty
    // row gives no ricochet, so the wall is then expected to end the bullet.
    DefineAttr(101, ricochet ? "trailingEjectionWall = 1" : "");
    Arm(", attributeId = 101");
    AddWall({0, 1, 4}, {6, 2, 0.5f});
    hero->StartAttack();
    // Held by reference, because in the case without ricochet the bullet is destroyed at the wall
    // and is still inspected afterwards.
    velk::Ref<BulletObj> bullet;
    for (int i = 0; i < 10 && !bullet; ++i) {
      Step();
      if (!bullets->GetAllBulletObj().empty()) bullet = bullets->GetAllBulletObj().front();
    }
    ASSERT_TRUE(bullet);
    Step(8);
    EXPECT_EQ(bullet->isDestroy, !ricochet);
    EXPECT_EQ(bullet->ejectionWallTimes, ricochet ? 1 : 0);
    if (ricochet) EXPECT_LT(bullet->direction.z, -0.99f) << "the ricochet mirrors it back";
  }
}

TEST_F(LauncherTest, ATrackingBulletWithoutATargetEndsWithoutAHit) {
  BulletInfo* b = AddBullet(1, EVirtualGunType::LockTrack);
  b->bulletSpeed = 10.0f;
  b->effectBulletInfo.prefabPath = kBulletView;
  b->effectBulletInfo.lifeTime = 5.0f;
  Arm();
  // No attack target is set, although this monster stands straight ahead in the bullet's path. It
  // must stay unhurt: a tracking bullet does not strike what it merely passes.
  ChaState* monster = Spawn(kMonster, {0, 0, 3});
  hero->StartAttack();
  Step(10);
  EXPECT_TRUE(bullets->GetAllBulletObj().empty());
  EXPECT_EQ(Hp(monster), 1000);
}

TEST_F(LauncherTest, ATrackingBulletHitsItsTargetAndALobbedOneLandsWhereItAimed) {
  for (auto type : {EVirtualGunType::LockTrack, EVirtualGunType::Parabola}) {
    SCOPED_TRACE(int(type));
    Reset();
    BulletInfo* b = AddBullet(1, type);
    b->bulletSpeed = 8.0f;
    b->shape = Shape(1.0f);
    b->effectBulletInfo.prefabPath = kBulletView;
    b->effectBulletInfo.lifeTime = 5.0f;
    Arm();
    // The monster stands off the hero's facing, about 4.1 units away, so a bullet that just flew
    // straight ahead would not come to it. At 8 units a second the way takes roughly half a
    // second.
    ChaState* monster = Spawn(kMonster, {1, 0, 4});
    hero->SetAttackTarget(monster);
    hero->StartAttack();
    Step(28);
    EXPECT_EQ(Hp(monster), 1000 - 105);
    EXPECT_TRUE(bullets->GetAllBulletObj().empty()) << "the bullet ended with its hit";
  }
}

TEST_F(LauncherTest, AVolleyFiresOneBulletPerOffset) {
  BulletInfo* b = Straight();
  // The offsets are angles in degrees from the hero's facing, and the bullets appear in the order
  // of this list. The sine of 30 degrees is 0.5, which gives the x directions of -0.5 and 0.5
  // below.
  b->offsetList = {0.0f, -30.0f, 30.0f};
  // A long flight keeps all three bullets in the air while they are counted.
  b->bulletLifeDistance = 100.0f;
  Arm();
  hero->StartAttack();
  Step(4);
  const auto& flying = bullets->GetAllBulletObj();
  ASSERT_EQ(flying.size(), 3u);
  EXPECT_NEAR(flying[0]->direction.x, 0.0f, 1e-4f);
  EXPECT_NEAR(flying[1]->direction.x, -0.5f, 1e-4f);
  EXPECT_NEAR(flying[2]->direction.x, 0.5f, 1e-4f);
}

TEST_F(LauncherTest, AChargedShotWaitsForItsChargeAndHitsHarder) {
  // A beam: a box scaled ten times along at full charge, tested once where it is fired.
  BulletInfo* b = AddBullet(1, EVirtualGunType::PowerStorage);
  b->powerStorageMaxTime = 0.5f;
  b->powerStorageMaxDamage = 2.0f;
  // Stretching the box by ten is what lets a shape one unit long reach the monster at z = 4, while
  // the width factor of 1 leaves the width as it is.
  b->powerStorageMaxLength = 10.0f;
  b->powerStorageMaxWidth = 1.0f;
  b->bulletSpeed = 20.0f;
  b->shape = Shape(0.4f, 1.0f, 1.0f);
  b->effectBulletInfo.prefabPath = kBulletView;
  b->effectBulletInfo.lifeTime = 5.0f;
  Arm(", gunType = 6");
  ChaState* monster = Spawn(kMonster, {0, 0, 4});
  hero->StartAttack();
  Step(10);
  EXPECT_TRUE(bullets->GetAllBulletObj().empty()) << "still charging";
  EXPECT_GE(Notices(16).size(), 10u) << "the charge is reported every frame";
  EXPECT_EQ(Hp(monster), 1000);
  Step(20);
  // The weapon's 100 percent becomes 200 at the factor of 2, while the fixed 5 is not multiplied,
  // so the loss is 205 and not 210.
  EXPECT_EQ(Hp(monster), 1000 - (5 + 200)) << "a full charge doubles the percentage";
}

TEST_F(LauncherTest, AComboChainsItsNextStageOnlyInsideTheWindow) {
  BulletInfo* combo = AddBullet(1, EVirtualGunType::MeleeMultistageAttack);
  for (int i = 0; i < 2; ++i) {
    // Each stage gets a record of its own. It strikes at 0.1 s, accepts the request for the next
    // stage between 0.2 and 0.4 s, and ends at 0.5 s.
    auto stage = velk::MakeRef<BulletInfo>();
    stage->totalTime = 0.5f;
    stage->fireTimeList = {0.1f};
    stage->nextStageStartTime = 0.2f;
    stage->nextStageEndTime = 0.4f;
    stage->shape = Shape(1.0f, 90.0f);
    combo->multistageInfos.push_back(stage);
  }
  Arm(", gunType = 7");
  hero->StartAttack();
  ASSERT_EQ(hero->GetBulletLaunchers().size(), 1u);
  velk::Ref<BulletLauncher> launcher = hero->GetBulletLaunchers().front();
  Step(3);
  // Asking too early must leave no request behind, otherwise the stage would chain without a
  // second call inside the window.
  launcher->UpdateMultistageIndex();
  EXPECT_FALSE(launcher->NextStageRequested()) << "before the window";
  Step(6);
  launcher->UpdateMultistageIndex();
  EXPECT_TRUE(launcher->NextStageRequested());
  // These steps carry the clock past the first stage's 0.5 s. The same launcher goes on with index
  // 1, so a combo does not make a new launcher for each stage.
  Step(8);
  EXPECT_EQ(launcher->GetCurrMultistageIndex(), 1);
}

TEST_F(LauncherTest, AComboWithoutStagesMakesNoLauncher) {
  // The record's list of stages stays empty, so there is no stage to start with. Starting the
  // attack has to cope with that and leave the hero without a launcher.
  AddBullet(1, EVirtualGunType::MeleeMultistageAttack);
  Arm(", gunType = 7");
  hero->StartAttack();
  EXPECT_TRUE(hero->GetBulletLaunchers().empty());
}

}  // namespace
}  // namespace shooting_test
