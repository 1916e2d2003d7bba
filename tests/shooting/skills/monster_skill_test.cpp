// The monster and boss skills: each made from a configuration row on the shared arena, run to its
// end and checked for its main effect (see class_rows.h); then their rules beyond it: the spread
// and timing tables, the choice of targets, and a seized monster that is let go when its captor
// dies.
#include <algorithm>
#include <cmath>

#include "class_rows.h"
#include "shooting/presentation/shoot_effect_manager.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/skills/monster/skill_alfabi_ai.h"
#include "shooting/skills/monster/skill_explosions.h"
#include "shooting/skills/monster/skill_giant_armor_worm_ai.h"
#include "shooting/skills/monster/skill_manhei_mecha_active.h"
#include "shooting/skills/monster/skill_mayfly_touch_ai.h"
#include "shooting/skills/shoot_skill_manager.h"

namespace shoot_skill_test {
namespace {

using Velk::ShootingGame::ChaControlState;
using Velk::ShootingGame::ShootSkillManager;
using Velk::ShootingGame::SkillAlfabiAI2;
using Velk::ShootingGame::SkillAlfabiAI3;
using Velk::ShootingGame::SkillDeathExplosion;
using Velk::ShootingGame::SkillGiantArmorWormAI2;
using Velk::ShootingGame::SkillManheiMechaActive;

/// Every row's skill deals this much a hit (the arena's formula: fixed part plus percentage).
constexpr int kHit = 40;
// Hit points that an untouched character has in these rows. The checks subtract whole hits from
// it, so 12 hits of 40 leave 1000 - 480 = 520.
constexpr int kFullHp = 1000;

// Height is left out, so a monster still in the air above a spot counts as being there. Tests that
// care about landing check y on its own.
float GroundDistance(const ChaState* a, velk::Vector3 b) {
  const velk::Vector3 p = a->Position();
  return std::hypot(p.x - b.x, p.z - b.z);
}

/// A base object for the characters that carries the movement and rotation components, as the
/// game's does, for skills that walk their caster.
void ServeMovingBase() {
  const std::string path = Velk::ShootingGame::CharacterManager::baseViewPath;
  const std::string json =
      R"({"format": "velk.prefab", "version": 1, "root": {"id": 1, "name": "CharacterObj",)"
      R"( "components": [{"id": 2, "type": "Velk.ShootingGame.UnitMove"},)"
      R"( {"id": 3, "type": "Velk.ShootingGame.UnitRotate"}]}})";
  // The loader lambda owns copies of both strings, because the registry calls it later, when this
  // function's locals are gone.
  velk::BuiltinResources::Register(path, [path, json]() -> velk::Ref<velk::Asset> {
    std::string error;
    return velk::PrefabAsset::FromJson(path, json, error);
  });
}

/// A buff row that only changes an attribute, for the buffs the skills hand out.
std::string AttributeBuff(int id, const std::string& args = "{2, 100}") {
  // Builds Lua text and does not run it. AttributeBuff(9401, "{6, -3000}") gives buffRows[9401] =
  // {id = 9401, buffType = 1, args = {6, -3000}}. The caller has to run it before a skill hands
  // that buff out.
  return "buffRows[" + std::to_string(id) + "] = {id = " + std::to_string(id) +
         ", buffType = 1, args = " + args + "}";
}

// Casters here belong to camp 0, so their targets are in camp 1. The scene's `ally` and `enemy`
// are just two slots that carry a character from arrange to check: several rows put heroes in
// both, and the worm's spray keeps its tower in `enemy`.
const ClassRow kMonsterSkillRows[] = {
    {.name = "AlfabiStrikesTwelveTimes",
     .id = 910201,
     .config = "{id = 910201, skillType = 2, fixedDamage = 40, buffId1 = 9811}",
     .casterType = 7,
     .casterCamp = 0,
     .arrange =
         [](ClassRowScene& s) {
           // The skill's config names 9811 as buffId1, so a row with that id has to be there when
           // the wind-up asks for it.
           s.Run(AttributeBuff(9811));
           s.ally = s.Add(2, 1, {3.0f, 0.0f, 0.0f});
         },
     .seconds = 16.0f,
     .check =
         [](ClassRowScene& s) {
           // Twelve hits of 40 make 480, so the hero ends at 520. One strike more or fewer in the
           // 16 seconds fails the row.
           EXPECT_EQ(s.Hp(s.ally), kFullHp - 12 * kHit);
           EXPECT_TRUE(s.caster->HasBuff(9811)) << "the wind-up buff";
         }},
    {.name = "AlfabiFanHitsOnce",
     .id = 910301,
     .config = "{id = 910301, skillType = 2, fixedDamage = 40}",
     .casterType = 7,
     .casterCamp = 0,
     .arrange =
         [](ClassRowScene& s) {
           s.ally = s.Add(2, 1, {0.0f, 0.0f, 5.0f});
         },
     .seconds = 8.0f,
     .check = [](ClassRowScene& s) { EXPECT_EQ(s.Hp(s.ally), kFullHp - kHit); }},
    {.name = "AlfabiOrbRing",
     .id = 910401,
     .config = "{id = 910401, skillType = 2, fixedDamage = 40}",
     .casterType = 7,
     .casterCamp = 0,
     .arrange =
         [](ClassRowScene& s) {
           s.ally = s.Add(2, 1, {5.0f, 0.0f, 0.0f});
         },
     .seconds = 21.0f,
     .check =
         [](ClassRowScene& s) {
           EXPECT_LT(s.Hp(s.ally), kFullHp);
           // The number of orbs that meet the hero is not pinned, but each one has to cost a full
           // hit. 880 left would pass, as 120 is three hits, while 890 would fail with a remainder
           // of 30.
           EXPECT_EQ((kFullHp - s.Hp(s.ally)) % kHit, 0);
         }},
    {.name = "BigBugPoisonZones",
     .id = 910101,
     .config = "{id = 910101, skillType = 2, fixedDamage = 40, releaseDistance = 10}",
     .casterType = 5,
     .casterCamp = 0,
     .arrange =
         [](ClassRowScene& s) {
           // The skill's config names no buff ids for its zones, so the rows are served under the
           // two ids the check looks for.
           s.Run(AttributeBuff(9401, "{6, -3000}"));
           s.Run(AttributeBuff(9501));
           s.ally = s.Add(2, 1, {4.0f, 0.0f, 0.0f});
         },
     .seconds = 9.0f,
     .check =
         [](ClassRowScene& s) {
           // An upper bound, since later shots may or may not land on the hero: one hit leaves
           // 960, and more hits leave less.
           EXPECT_LE(s.Hp(s.ally), kFullHp - kHit) << "the first shot aims at the hero";
           // By the end of the 9 seconds the zones have expired, so this also covers taking the
           // buffs off a hero who never walked out of them.
           EXPECT_FALSE(s.ally->HasBuff(9401)) << "the zones are gone";
           EXPECT_FALSE(s.ally->HasBuff(9501));
         }},
    {.name = "MayflyDevours",
     .id = 910501,
     .config = "{id = 910501, skillType = 2}",
     .casterType = 7,
     .casterCamp = 0,
     .prepare = ServeMovingBase,
     .arrange =
         [](ClassRowScene& s) {
           s.Run(AttributeBuff(9701));
           s.enemy = s.Add(5, 0, {3.0f, 0.0f, 0.0f});
         },
     .seconds = 5.0f,
     .check =
         [](ClassRowScene& s) {
           EXPECT_TRUE(s.enemy->IsDead) << "the prey is devoured";
           EXPECT_TRUE(s.caster->HasBuff(9701));
           // The caster must not keep its immunity once the meal is over, or nothing could hurt it
           // afterwards.
           EXPECT_EQ(s.caster->GetImmuneTime(), 0.0f);
         }},
    {.name = "MayflyThrows",
     .id = 910601,
     .config = "{id = 910601, skillType = 2, fixedDamage = 40}",
     .casterType = 7,
     .casterCamp = 0,
     .prepare = ServeMovingBase,
     .arrange =
         [](ClassRowScene& s) {
           // The monster stands 4 units off because a throw passes over anything closer than 3
           // (see AThrowTakesAPreferredMonsterElseTheLastOneFarEnough).
           s.enemy = s.Add(5, 0, {4.0f, 0.0f, 0.0f});
           s.ally = s.Add(2, 1, {0.0f, 0.0f, 8.0f});
           // The throw flies at the caster's attack target, so the row sets it by hand instead of
           // relying on the AI to find the hero.
           s.caster->SetAttackTarget(s.ally);
         },
     .seconds = 6.0f,
     .check =
         [](ClassRowScene& s) {
           EXPECT_EQ(s.Hp(s.ally), kFullHp - kHit);
           EXPECT_LT(GroundDistance(s.enemy, s.ally->Position()), 0.01f) << "lands on the hero";
           // While it is carried, the monster cannot be selected or move. Both have to be given
           // back on landing, or it would stay on the field as an idle monster that nobody can
           // target.
           EXPECT_FALSE(s.enemy->IsCannotBeSelected());
           EXPECT_TRUE(s.enemy->GetControlState().canMove);
           EXPECT_EQ(s.caster->GetImmuneTime(), 0.0f);
         }},
    {.name = "WormSurfacesUnderTheHero",
     .id = 910701,
     .config = "{id = 910701, skillType = 2, fixedDamage = 40, buffId1 = 9812}",
     .casterType = 7,
     .casterCamp = 0,
     .arrange =
         [](ClassRowScene& s) {
           s.Run(AttributeBuff(9812, "{22, 1}"));
           s.ally = s.Add(2, 1, {6.0f, 0.0f, 0.0f});
         },
     .seconds = 7.0f,
     .check =
         [](ClassRowScene& s) {
           // The worm starts at the origin, so ending within a hundredth of x = 6 shows that it
           // travelled to the hero and did not come up where it dived.
           EXPECT_LT(GroundDistance(s.caster, {6.0f, 0.0f, 0.0f}), 0.01f);
           EXPECT_EQ(s.Hp(s.ally), kFullHp - kHit);
           EXPECT_FALSE(s.caster->HasBuff(9812)) << "the burrowing buff ends after surfacing";
         }},
    {.name = "WormSpraysHeroesNotTowersBuff",
     .id = 910801,
     .config = "{id = 910801, skillType = 2, fixedDamage = 40, buffId1 = 9813}",
     .casterType = 7,
     .casterCamp = 0,
     .arrange =
         [](ClassRowScene& s) {
           s.Run(AttributeBuff(9813, "{6, -2000}"));
           s.ally = s.Add(2, 1, {0.0f, 0.0f, 4.0f});
           // Character type 3 in camp 1 is a tower. It stands inside the same spray as the hero,
           // so the damage is equal and the buff alone tells them apart.
           s.enemy = s.Add(3, 1, {1.0f, 0.0f, 6.0f});
         },
     .seconds = 5.0f,
     .check =
         [](ClassRowScene& s) {
           // Six ticks of 40 take 240 and leave 760. SprayTicksOncePerPeriodInsideItsWindow checks
           // the same six on the timing function alone.
           EXPECT_EQ(s.Hp(s.ally), kFullHp - 6 * kHit) << "six ticks";
           EXPECT_TRUE(s.ally->HasBuff(9813));
           EXPECT_EQ(s.Hp(s.enemy), kFullHp - 6 * kHit) << "the tower is hurt";
           EXPECT_FALSE(s.enemy->HasBuff(9813)) << "but not slowed";
         }},
    {.name = "BeetleChargesOnce",
     .id = 911001,
     .config = "{id = 911001, skillType = 2, fixedDamage = 40}",
     .casterType = 6,
     .casterCamp = 0,
     .arrange =
         [](ClassRowScene& s) {
           s.ally = s.Add(2, 1, {0.0f, 0.0f, 3.0f});
         },
     .seconds = 4.0f,
     .check =
         [](ClassRowScene& s) {
           EXPECT_EQ(s.Hp(s.ally), kFullHp - kHit);
           // The hero stood at z = 3, so the beetle has run through him and on. The single hit
           // above therefore also shows that passing through does not strike again.
           EXPECT_GT(s.caster->Position().z, 4.5f) << "about five units of charge";
         }},
    {.name = "MechaShellsSixPoints",
     .id = 910901,
     .config = "{id = 910901, skillType = 2, fixedDamage = 40}",
     .casterType = 6,
     .casterCamp = 0,
     .arrange =
         [](ClassRowScene& s) {
           // A hero as wide as the arena catches every shell.
           s.ally = s.Add(2, 1, {0.0f, 0.0f, -1.0f});
           // Set on the spawned character, not in its row. Shells land at most 12 from the origin,
           // hence at most 13 from this hero, well inside a radius of 30, so all six hit wherever
           // they were aimed.
           s.ally->characterInfo.bodyRadius = 30.0f;
         },
     .seconds = 5.0f,
     .check =
         [](ClassRowScene& s) {
           EXPECT_EQ(s.Hp(s.ally), kFullHp - 6 * kHit);
           // The cast is unchecked and holds because this row's id makes that class. Changing the
           // row's id means changing the cast as well.
           auto* mecha = static_cast<SkillManheiMechaActive*>(s.skill);
           // A failed ASSERT leaves just this lambda, which is enough to keep the loop from
           // judging a list of the wrong length.
           ASSERT_EQ(mecha->targetPosList.size(), 6u);
           int directions = 0;
           for (const velk::Vector3& point : mecha->targetPosList) {
             // The caster stands at the origin, so a point's length is its distance from the
             // caster. The small margins absorb float rounding at both ends of the range.
             const float distance = std::hypot(point.x, point.z);
             EXPECT_GE(distance, 1.5f - 1e-4f);
             EXPECT_LE(distance, 12.0f + 1e-4f);
             // With x first, the angle is measured from +z towards +x, in the range -180 to 180. A
             // point at (-5.2, 0, 3) gives -60, which the next line turns into 300.
             float yaw = std::atan2(point.x, point.z) * 180.0f / 3.14159265f;
             if (yaw < 0.0f) yaw += 360.0f;
             // std::remainder gives the signed distance to the nearest multiple, so a yaw of
             // 359.98 yields -0.02. A plain fmod would yield 59.98 and fail a good point.
             EXPECT_NEAR(std::remainder(yaw, 60.0f), 0.0f, 0.05f) << "a multiple of 60 degrees";
             // The modulo folds a yaw just under 360 back to the first direction: 359.98 / 60
             // rounds to 6, and 6 % 6 is 0.
             const int sector = int(std::lround(yaw / 60.0f)) % 6;
             directions |= 1 << sector;
           }
           // Six points filling six bits (binary 111111) means no direction was used twice. Two
           // points in one sector would leave a bit clear.
           EXPECT_EQ(directions, 0x3f) << "one point in each direction";
         }},
    {.name = "TyrantSlamsItsSector",
     .id = 911101,
     .config = "{id = 911101, skillType = 2, fixedDamage = 40}",
     .casterType = 7,
     .casterCamp = 0,
     .arrange =
         [](ClassRowScene& s) {
           // This hero is about 27 degrees off straight ahead, still within the slam. The other
           // one is slightly nearer but directly behind, so direction and not distance is what
           // spares him.
           s.ally = s.Add(2, 1, {2.0f, 0.0f, 4.0f});
           s.enemy = s.Add(2, 1, {0.0f, 0.0f, -4.0f});
         },
     .seconds = 5.0f,
     .check =
         [](ClassRowScene& s) {
           EXPECT_EQ(s.Hp(s.ally), kFullHp - kHit);
           EXPECT_EQ(s.Hp(s.enemy), kFullHp) << "behind the boss";
         }},
    {.name = "TyrantChargeCarriesTheHero",
     .id = 911201,
     .config = "{id = 911201, skillType = 2, fixedDamage = 40}",
     .casterType = 7,
     .casterCamp = 0,
     .arrange =
         [](ClassRowScene& s) {
           s.ally = s.Add(2, 1, {0.0f, 0.0f, 2.0f});
         },
     .seconds = 4.0f,
     .check =
         [](ClassRowScene& s) {
           EXPECT_EQ(s.Hp(s.ally), kFullHp - kHit) << "hit once, then carried";
           // He began at z = 2, so he was pushed along for more than 4 units while losing a single
           // hit's worth.
           EXPECT_GT(s.ally->Position().z, 6.0f);
           EXPECT_GT(s.caster->Position().z, 6.0f);
         }},
    {.name = "DeathExplosionMarksTheWeakest",
     .id = 900101,
     .config = "{id = 900101, skillType = 2, buffId1 = 9814, skillAnimDuration = 1}",
     .casterType = 5,
     .casterCamp = 0,
     .arrange =
         [](ClassRowScene& s) {
           s.Run(AttributeBuff(9814));
           s.enemy = s.Add(2, 1, {3.0f, 0.0f, 0.0f});
           s.ally = s.Add(2, 1, {-3.0f, 0.0f, 0.0f});
           // Both heroes are 3 units away, so distance cannot decide. The lower one was added
           // second, so taking the first hero found would fail the row too.
           s.enemy->ForceChangeHP(300);
           s.ally->ForceChangeHP(200);
         },
     .seconds = 2.0f,
     .check =
         [](ClassRowScene& s) {
           EXPECT_TRUE(s.ally->HasBuff(9814));
           EXPECT_FALSE(s.enemy->HasBuff(9814));
         }},
    {.name = "SuicideExplosionBlowsUp",
     .id = 900301,
     .config = "{id = 900301, skillType = 2, fixedDamage = 40, skillAnimDuration = 1}",
     .casterType = 5,
     .casterCamp = 0,
     .arrange =
         [](ClassRowScene& s) {
           s.ally = s.Add(2, 1, {1.5f, 0.0f, 0.0f});
           // Far enough out to stay unhurt, which shows that the blast has a limited reach and
           // does not hit the whole camp.
           s.enemy = s.Add(2, 1, {6.0f, 0.0f, 0.0f});
         },
     .seconds = 2.0f,
     .check =
         [](ClassRowScene& s) {
           EXPECT_EQ(s.Hp(s.ally), kFullHp - kHit);
           EXPECT_EQ(s.Hp(s.enemy), kFullHp);
           EXPECT_TRUE(s.caster->IsDead);
         }},
};

// Each row becomes a test of its own, named by ClassRowName. googletest needs those names to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(MonsterSkills, ClassRowTest, ::testing::ValuesIn(kMonsterSkillRows),
                         ClassRowName);

// For rules that a row cannot express: these tests step the frames themselves and change the scene
// in the middle of a skill, for example by killing the caster or removing the target.
class MonsterSkillTest : public ClassRowTest {
 protected:
  void SetUp() override {
    ClassRowTest::SetUp();
    ServeMovingBase();
  }

  // Each call takes a fresh id and writes its own row, so two characters never share a
  // configuration and a test may change one without touching another. The row has to be defined
  // before Spawn looks it up.
  ChaState* Add(int32_t chaType, int32_t camp, velk::Vector3 position) {
    const bool hero = camp == 1;
    const int32_t id = hero ? nextHeroId++ : nextEnemyId++;
    DefineCharacter(id,
                    "chaType = " + std::to_string(chaType) + ", camp = " + std::to_string(camp) +
                        ", attributeId = 100, bodyRadius = 0.5",
                    hero);
    return Spawn(id, position);
  }

  // Creates the skill without starting it, so a test can ask MeetConditions or change a field
  // first. The row is written before the manager looks the id up. Tests that make several skills
  // give each one its own id.
  velk::Ref<BaseSkillObj> Make(ChaState* caster, int32_t id, const std::string& config) {
    Run("skillRows[" + std::to_string(id) + "] = " + config);
    return ShootSkillManager::Instance()->CreateSkillObjById(caster, id, false);
  }

  // The caller keeps the returned reference, so the skill can still be asked about isRunning or
  // isFinish after the manager is done with it.
  velk::Ref<BaseSkillObj> Play(ChaState* caster, int32_t id, const std::string& config) {
    velk::Ref<BaseSkillObj> skill = Make(caster, id, config);
    ShootSkillManager::Instance()->PlaySkill(skill.Get());
    return skill;
  }

  /// Runs the level's combat frames until `done` holds, for at most `seconds`.
  template <class Done>
  bool RunUntil(Done done, float seconds = 10.0f) {
    // A frame runs before the first question, so `done` sees at least one update and is called
    // once per frame; some tests count time in it. A predicate that returns false throughout
    // simply lets the given time pass.
    for (float time = 0.0f; time < seconds; time += kStep) {
      Frame();
      if (done()) return true;
    }
    return false;
  }

  // Skills update after the characters, bullets and effects, and damage is settled after the
  // skills, so a hit dealt in a frame shows in the hit points when that frame ends. The heap is
  // flushed last, once nobody is walking the lists any more.
  void Frame() {
    registry->DoUpdate(kStep);
    bullets->DoUpdate(kStep);
    // TryInstance leaves the effect manager uncreated for tests that do not use it.
    if (auto* effects = Velk::ShootingGame::ShootEffectManager::TryInstance())
      effects->DoUpdate(kStep);
    ShootSkillManager::Instance()->DoUpdate(kStep);
    damage->DoUpdate();
    velk::ObjectHeap::FlushFrameEnd();
  }
};

TEST(MonsterSkillTables, FanYawsAreSpreadByWholeDegrees) {
  struct Case {
    int32_t angle, count;
    std::vector<int32_t> yaws;
  };
  // 51 degrees over 4 projectiles leaves three gaps of 17: 26, 9, -8, -25. Half of 51 is rounded
  // up to 26, so the fan is not quite symmetric. A lone projectile has no gap to share out and
  // takes the starting yaw of 26, not 0.
  const Case cases[] = {
      {51, 4, {26, 9, -8, -25}},
      {51, 1, {26}},
      {60, 3, {30, 0, -30}},
  };
  for (const Case& c : cases) {
    for (int32_t i = 0; i < c.count; ++i)
      EXPECT_EQ(SkillAlfabiAI2::ProjectileYaw(c.angle, c.count, i), c.yaws[size_t(i)])
          << c.angle << " over " << c.count << ", projectile " << i;
  }
}

TEST(MonsterSkillTables, SprayTicksOncePerPeriodInsideItsWindow) {
  const auto spray = velk::MakeRef<SkillGiantArmorWormAI2>();
  int ticks = 0;
  // `prev` takes the old `now` before it advances, so the spans join without gap or overlap, as
  // consecutive frames at 30 a second do.
  for (float now = 1.0f / 30.0f, prev = 0.0f; now < 5.0f; prev = now, now += 1.0f / 30.0f)
    ticks += spray->Ticks(prev, now) ? 1 : 0;
  // The expectations fit ticks at 1.2, 1.7, 2.2, 2.7, 3.2 and 3.7, half a second apart. The next
  // would fall on 4.2, where the window has already closed.
  EXPECT_EQ(ticks, 6);
  EXPECT_TRUE(spray->Ticks(1.1f, 1.25f)) << "entering the window";
  // This span holds both 1.7 and 2.2. The answer is a plain yes or no, so a long frame gives one
  // tick and does not catch up.
  EXPECT_TRUE(spray->Ticks(1.65f, 2.25f)) << "a frame over two periods ticks";
  EXPECT_FALSE(spray->Ticks(4.1f, 4.3f)) << "the window ends before 4.2";
  EXPECT_FALSE(spray->Ticks(1.3f, 1.6f));
}

TEST_F(MonsterSkillTest, DeathExplosionMarksTheFewestHitPoints) {
  struct Case {
    std::vector<int32_t> hp;
    size_t marked;
  };
  const Case cases[] = {
      {{0, 300, 200}, 2},
      {{300, 0}, 1},
      {{300, 0, 500}, 2},
  };
  for (const Case& c : cases) {
    // Weakest reads the registry, so heroes from the previous case have to go first. The loop
    // walks a copy of the list, as closing a character changes the list itself.
    for (const velk::Ref<ChaState>& hero : std::vector(registry->ourChars))
      registry->PoolClose(hero.Get());
    std::vector<ChaState*> heroes;
    for (size_t i = 0; i < c.hp.size(); ++i) {
      heroes.push_back(Add(2, 1, {float(i) * 2.0f, 0.0f, 3.0f}));
      heroes.back()->ForceChangeHP(c.hp[i]);
    }
    EXPECT_EQ(SkillDeathExplosion::Weakest(), heroes[c.marked]) << "case " << c.hp.size();
  }
}

// The two updates share the moment 0.3 as end and as start. If both ends of a frame's span
// counted, the mark would be given twice.
TEST_F(MonsterSkillTest, AFrameEndingOnTheMarkMomentMarksOnlyOneHero) {
  Run("buffRows[9816] = {id = 9816, buffType = 1, args = {2, 100}}");
  ChaState* bomber = Add(5, 0, {0.0f, 0.0f, 0.0f});
  ChaState* first = Add(2, 1, {3.0f, 0.0f, 0.0f});
  ChaState* second = Add(2, 1, {-3.0f, 0.0f, 0.0f});
  first->ForceChangeHP(200);
  velk::Ref<BaseSkillObj> skill =
      Play(bomber, 900102, "{id = 900102, skillType = 2, buffId1 = 9816, skillAnimDuration = 1}");
  // The first frame ends exactly on the moment; the next one starts on it.
  skill->DoUpdate(0.3f);
  // Now the other hero is the weaker one, so a second mark would land on him and show. With
  // unchanged hit points it would fall on the same hero and go unnoticed.
  second->ForceChangeHP(100);
  skill->DoUpdate(0.1f);
  EXPECT_TRUE(first->HasBuff(9816));
  EXPECT_FALSE(second->HasBuff(9816)) << "the mark is given once";
}

TEST_F(MonsterSkillTest, DevouringCasterThatDiesLetsItsPreyGo) {
  ChaState* mayfly = Add(7, 0, {0.0f, 0.0f, 0.0f});
  ChaState* prey = Add(5, 0, {1.0f, 0.0f, 0.0f});
  velk::Ref<BaseSkillObj> skill = Play(mayfly, 910501, "{id = 910501, skillType = 2}");
  // Losing the ability to move is the sign that the prey has been seized. Killing the caster
  // before that would test nothing.
  ASSERT_TRUE(RunUntil([&] { return !prey->GetControlState().canMove; }, 2.0f));
  // The immunity lasts far longer than the meal, so it will not run out by itself in time: the
  // skill has to take it back when it is cut short.
  EXPECT_GT(prey->GetImmuneTime(), 100.0f);

  mayfly->Kill(false, true);
  ASSERT_TRUE(RunUntil([&] { return !skill->isRunning; }, 1.0f));
  EXPECT_EQ(prey->GetImmuneTime(), 0.0f);
  EXPECT_TRUE(prey->GetControlState().canMove);
  EXPECT_FALSE(prey->IsDead);
  // Twice the prey's limit, so one hit is enough once the immunity is gone. The damage is settled
  // in the frame that follows.
  DamageManager::Instance()->DoDamage(nullptr, nullptr, prey, 2000, 0.0f,
                                      Velk::ShootingGame::EDamageType::Attack, false);
  Frame();
  EXPECT_TRUE(prey->IsDead) << "its group can be beaten";
}

TEST_F(MonsterSkillTest, ThrowingCasterThatDiesDropsTheMonster) {
  ChaState* mayfly = Add(7, 0, {0.0f, 0.0f, 0.0f});
  ChaState* thrown = Add(5, 0, {4.0f, 0.0f, 0.0f});
  ChaState* hero = Add(2, 1, {-6.0f, 0.0f, 8.0f});
  mayfly->SetAttackTarget(hero);
  velk::Ref<BaseSkillObj> skill =
      Play(mayfly, 910601, "{id = 910601, skillType = 2, fixedDamage = 40}");
  // Height is what shows that the throw is under way. The caster has to die during the flight,
  // when the monster is neither in its old place nor landed.
  ASSERT_TRUE(RunUntil([&] { return thrown->Position().y > 1.0f; }, 3.0f)) << "in the air";
  EXPECT_TRUE(thrown->IsCannotBeSelected());

  mayfly->Kill(false, true);
  ASSERT_TRUE(RunUntil([&] { return !skill->isRunning; }, 1.0f));
  EXPECT_FALSE(thrown->IsCannotBeSelected());
  EXPECT_TRUE(thrown->GetControlState().canMove);
  // The monster has to be set back on the ground exactly, as no skill is left to bring it down.
  EXPECT_EQ(thrown->Position().y, 0.0f);
}

TEST_F(MonsterSkillTest, AThrowLandsWhereItsTargetWasLastSeenAndItsSplashEnds) {
  auto* effects = Velk::ShootingGame::ShootEffectManager::Instance();
  ChaState* mayfly = Add(7, 0, {0.0f, 0.0f, 0.0f});
  ChaState* thrown = Add(5, 0, {4.0f, 0.0f, 0.0f});
  ChaState* hero = Add(2, 1, {-6.0f, 0.0f, 8.0f});
  mayfly->SetAttackTarget(hero);
  velk::Ref<BaseSkillObj> skill =
      Play(mayfly, 910602, "{id = 910602, skillType = 2, fixedDamage = 40}");
  ASSERT_TRUE(RunUntil([&] { return thrown->Position().y > 1.0f; }, 3.0f)) << "in the air";
  // Copied before the hero is closed, as his position should not be read from a character that has
  // gone back to the pool.
  const velk::Vector3 lastSeen = hero->Position();
  registry->PoolClose(hero);

  ASSERT_TRUE(RunUntil([&] { return !skill->isRunning; }, 3.0f));
  EXPECT_LT(GroundDistance(thrown, lastSeen), 0.01f);
  EXPECT_FALSE(thrown->IsCannotBeSelected());
  EXPECT_TRUE(thrown->GetControlState().canMove);
  EXPECT_EQ(effects->GetLiveCount(0), 1) << "the landing splash";
  // The predicate never holds, so this just runs 2.1 seconds of frames to let the splash expire.
  RunUntil([] { return false; }, 2.1f);
  EXPECT_EQ(effects->GetLiveCount(0), 0) << "an endless splash still ends after the throw";
}

TEST_F(MonsterSkillTest, WormWithoutAHeroComesUpWhereItWentDown) {
  Run("buffRows[9815] = {id = 9815, buffType = 1, args = {22, 1}}");
  ChaState* worm = Add(7, 0, {2.0f, 0.0f, 0.0f});
  // The worm would move to x = -4 if towers counted as targets; staying at x = 2 shows that they
  // do not.
  Add(3, 1, {-4.0f, 0.0f, 0.0f});  // a tower is no one to surface under
  velk::Ref<BaseSkillObj> skill =
      Play(worm, 910710, "{id = 910710, skillType = 2, fixedDamage = 40, buffId1 = 9815}");
  ASSERT_TRUE(RunUntil([&] { return !skill->isRunning; }, 3.0f));
  EXPECT_NEAR(worm->Position().x, 2.0f, 0.01f);
  EXPECT_FALSE(worm->HasBuff(9815)) << "the burrowing buff goes with the skill";
}

TEST_F(MonsterSkillTest, AThrowFliesEightUnitsASecondOnAnArc) {
  ChaState* mayfly = Add(7, 0, {0.0f, 0.0f, 0.0f});
  ChaState* thrown = Add(5, 0, {4.0f, 0.0f, 0.0f});
  ChaState* hero = Add(2, 1, {4.0f, 0.0f, 16.0f});
  mayfly->SetAttackTarget(hero);
  velk::Ref<BaseSkillObj> skill = Play(mayfly, 910603, "{id = 910603, skillType = 2}");
  auto* throwing = static_cast<Velk::ShootingGame::SkillMayflyTouchAI2*>(skill.Get());
  ASSERT_TRUE(RunUntil([&] { return throwing->step == 3; }, 3.0f)) << "lifted and thrown";
  // Measured from where the throw really begins, after the lift, and not from where the monster
  // stood at first.
  const float distance = (hero->Position() - throwing->startPos).Magnitude();
  float flight = 0.0f;
  float highest = 0.0f;
  ASSERT_TRUE(RunUntil(
      [&] {
        // The predicate runs once per frame, so it doubles as a clock and as a sampler of the
        // height. The margin of two frames covers the rounding at the start and at the end of the
        // flight.
        flight += kStep;
        highest = std::max(highest, thrown->Position().y);
        return throwing->isFinish;
      },
      4.0f));
  EXPECT_NEAR(flight, distance / 8.0f, 2.0f * kStep) << "16 units take 2 seconds";
  EXPECT_GT(highest, 5.0f) << "on an arc, not along the ground";
  EXPECT_LT(GroundDistance(thrown, hero->Position()), 0.01f);
}

TEST_F(MonsterSkillTest, AThrowTakesAPreferredMonsterElseTheLastOneFarEnough) {
  struct Monster {
    float distance;
    bool preferred;
  };
  struct Case {
    const char* name;
    std::vector<Monster> monsters;
    int chosen;  // index into monsters, or -1 for none
  };
  // A preferred monster wins although another comes later in the list. Without one the last is
  // taken, and a monster closer than 3 is out even when preferred. With no candidate the skill
  // finishes in its first frame.
  const Case cases[] = {
      {"a preferred one", {{4.0f, false}, {6.0f, true}, {8.0f, false}}, 1},
      {"else the last", {{4.0f, false}, {6.0f, false}}, 1},
      {"never one closer than 3", {{2.0f, true}, {5.0f, false}}, 1},
      {"nobody far enough", {{2.5f, false}}, -1},
  };
  int32_t skillId = 910610;
  for (const Case& c : cases) {
    // This also removes the previous case's mayfly, which is in the same camp and would otherwise
    // be a candidate for the next throw.
    for (const velk::Ref<ChaState>& monster : std::vector(registry->enemysChars))
      registry->PoolClose(monster.Get());
    ChaState* mayfly = Add(7, 0, {0.0f, 0.0f, 0.0f});
    std::vector<ChaState*> monsters;
    for (const Monster& m : c.monsters) {
      monsters.push_back(Add(5, 0, {m.distance, 0.0f, 0.0f}));
      // Set after spawning but before Play, because the skill picks its monster in the first frame
      // it runs.
      monsters.back()->characterInfo.prioritySearch = m.preferred;
    }
    const std::string id = std::to_string(skillId);
    velk::Ref<BaseSkillObj> skill = Play(mayfly, skillId++, "{id = " + id + ", skillType = 2}");
    Frame();
    if (c.chosen < 0) {
      EXPECT_TRUE(skill->isFinish) << c.name;
      continue;
    }
    EXPECT_EQ(skill->GetLockSkillTarget(), monsters[size_t(c.chosen)]) << c.name;
  }
}

TEST_F(MonsterSkillTest, DevourNeedsLowHealthAndASmallMonster) {
  ChaState* mayfly = Add(7, 0, {0.0f, 0.0f, 0.0f});
  ChaState* hero = Add(2, 1, {0.0f, 0.0f, 3.0f});
  ChaState* boss = Add(7, 0, {2.0f, 0.0f, 0.0f});
  mayfly->SetAttackTarget(hero);
  velk::Ref<BaseSkillObj> skill =
      Make(mayfly, 910502, "{id = 910502, skillType = 2, releaseDistance = 10}");
  EXPECT_FALSE(skill->MeetConditions()) << "at full health";
  // 400 of 1000 is low enough and the full 1000 is not. The hero stays within releaseDistance in
  // both calls, so health is the one thing that changes.
  mayfly->ForceChangeHP(400);
  EXPECT_TRUE(skill->MeetConditions());

  // The conditions do not look at the prey. The skill finds out in its first frame that the only
  // other monster is a boss, and finishes without a victim.
  ShootSkillManager::Instance()->PlaySkill(skill.Get());
  Frame();
  EXPECT_TRUE(skill->isFinish) << "a boss is never devoured";
  EXPECT_FALSE(boss->IsDead);
}

TEST_F(MonsterSkillTest, WormSurfacesUnderTheFirstOfTwoHeroes) {
  ChaState* worm = Add(7, 0, {0.0f, 0.0f, 0.0f});
  Add(2, 1, {5.0f, 0.0f, 0.0f});
  Add(2, 1, {-5.0f, 0.0f, 0.0f});
  for (int cast = 0; cast < 3; ++cast) {
    // Each cast starts halfway between the heroes again. Otherwise the second would begin under
    // the first hero, and distance might explain the choice.
    worm->transform.Get()->SetPosition({0.0f, 0.0f, 0.0f});
    velk::Ref<BaseSkillObj> skill =
        Play(worm, 910702 + cast, "{id = " + std::to_string(910702 + cast) + ", skillType = 2}");
    ASSERT_TRUE(RunUntil([&] { return !skill->isRunning; }, 8.0f));
    EXPECT_NEAR(worm->Position().x, 5.0f, 0.01f) << "the last hero is never picked";
  }
}

TEST_F(MonsterSkillTest, OrbRingEndsAfterItsLastNarrowing) {
  ChaState* boss = Add(7, 0, {0.0f, 0.0f, 0.0f});
  velk::Ref<BaseSkillObj> skill = Make(boss, 910402, "{id = 910402, skillType = 2}");
  // Changed between Make and PlaySkill, so the skill starts with a single cycle already set.
  static_cast<SkillAlfabiAI3*>(skill.Get())->expansionTimes = 1.0f;
  ShootSkillManager::Instance()->PlaySkill(skill.Get());
  float seconds = 0.0f;
  // A second cycle would end near 18.6 seconds, still inside the limit of 20, so such a mistake
  // shows up in the measured time and not as a timeout.
  ASSERT_TRUE(RunUntil(
      [&] {
        seconds += kStep;
        return !skill->isRunning;
      },
      20.0f));
  // Out from 2 to 11 and back at 2 a second, after the wind-up: one cycle, not two.
  EXPECT_NEAR(seconds, 0.633f + 9.0f, 0.3f);
}

TEST_F(MonsterSkillTest, BarrageThatALongFrameSkipsStillEnds) {
  ChaState* mecha = Add(6, 0, {0.0f, 0.0f, 0.0f});
  velk::Ref<BaseSkillObj> skill = Play(mecha, 910902, "{id = 910902, skillType = 2}");
  skill->DoUpdate(kStep);
  // One frame longer than the whole barrage. The end must follow from the time having passed, not
  // from a frame happening to fall inside the firing window.
  skill->DoUpdate(5.0f);
  EXPECT_TRUE(skill->isFinish);
}

TEST_F(MonsterSkillTest, SuicideWithoutAnAnimationLengthBlowsUpAtOnce) {
  ChaState* bomber = Add(5, 0, {0.0f, 0.0f, 0.0f});
  ChaState* hero = Add(2, 1, {1.0f, 0.0f, 0.0f});
  // The row leaves out skillAnimDuration, so there is no time to swell over. The blast still has
  // to come, and it costs the hero one hit of 40.
  velk::Ref<BaseSkillObj> skill =
      Play(bomber, 900302, "{id = 900302, skillType = 2, fixedDamage = 40}");
  ASSERT_TRUE(RunUntil([&] { return !skill->isRunning; }, 0.5f)) << "it never swells for ever";
  EXPECT_TRUE(bomber->IsDead);
  EXPECT_EQ(Hp(hero), 960);
}

TEST_F(MonsterSkillTest, AHeroLeavingTheAcidPoolsLosesTheirBuffsAtOnce) {
  Run(AttributeBuff(9401, "{6, -3000}"));
  Run(AttributeBuff(9501));
  ChaState* bug = Add(5, 0, {0.0f, 0.0f, 0.0f});
  ChaState* hero = Add(2, 1, {4.0f, 0.0f, 0.0f});
  velk::Ref<BaseSkillObj> skill =
      Play(bug, 910103, "{id = 910103, skillType = 2, releaseDistance = 10}");
  ASSERT_TRUE(RunUntil([&] { return hero->HasBuff(9401) && hero->HasBuff(9501); }, 2.5f))
      << "the first shot's pool lies under the hero";
  // A further frame in the pool: the buffs must survive the check that takes them off heroes who
  // are outside.
  Frame();
  EXPECT_TRUE(hero->HasBuff(9401)) << "kept while standing in a pool";
  // A jump far out of reach, so one frame is enough to see the buffs go, while the pools
  // themselves have time left.
  hero->transform.Get()->SetPosition({4.0f, 0.0f, 15.0f});
  Frame();
  EXPECT_FALSE(hero->HasBuff(9401));
  EXPECT_FALSE(hero->HasBuff(9501));
  EXPECT_TRUE(skill->isRunning) << "the pools stay";
}

TEST_F(MonsterSkillTest, BigBugWithNothingToAimAtEnds) {
  ChaState* bug = Add(5, 0, {0.0f, 0.0f, 0.0f});
  // There is no hero on the arena at all. The skill has to give up soon instead of waiting for a
  // target, and so frees its caster.
  velk::Ref<BaseSkillObj> skill =
      Play(bug, 910102, "{id = 910102, skillType = 2, releaseDistance = 3}");
  EXPECT_TRUE(RunUntil([&] { return !skill->isRunning; }, 2.0f));
}

}  // namespace
}  // namespace shoot_skill_test
