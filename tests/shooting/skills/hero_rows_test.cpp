// Every hero skill and hero buff class made from a configuration row, run on the shared arena to
// its end, with its main effect checked; then the rules of single classes that a row cannot show.
#include <functional>
#include <string>
#include <vector>

#include "class_rows.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/prefab_asset.h"
#include "engine/gfx/renderer.h"
#include "script/lua_manager.h"
#include "shooting/presentation/shoot_effect_manager.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/combat/damage_manager.h"
#include "shooting/skills/hero/hero_buffs.h"
#include "shooting/skills/hero/hero_skills.h"
#include "shooting/skills/shoot_buff_manager.h"
#include "shooting/skills/shoot_skill_manager.h"

namespace shoot_skill_test {
namespace {

using namespace Velk::ShootingGame;

/// Characters a row places beyond the scene's two slots.
std::vector<ChaState*> extras;

velk::Quaternion Facing() { return velk::Quaternion::Identity(); }

// Area skills leave the target null and pass a centre. Skills that lock on pass the target and
// leave the position at the origin.
void ReleaseAt(ClassRowScene& s, velk::Vector3 position, ChaState* target = nullptr) {
  s.skill->SetReleaseData(target, position, Facing());
}

/// An attribute buff row with nothing but a harmless bonus, for skills that hand buffs out.
std::string MarkRow(int id, const std::string& extra = "") {
  // `extra` is pasted in just before the closing brace, so it has to begin with its own comma: ",
  // targetType = 6" becomes one more field of the row. The text is a Lua assignment and needs the
  // `buffRows` table to exist when it runs.
  return "buffRows[" + std::to_string(id) + "] = {id = " + std::to_string(id) +
         ", buffType = 1, args = {2, 100}" + extra + "}";
}

/// The characters' base object with the movement and rotation components, as the game's has.
void ServeMovingBase() {
  const std::string path = CharacterManager::baseViewPath;
  const std::string json =
      R"({"format": "velk.prefab", "version": 1, "root": {"id": 1, "name": "CharacterObj",)"
      R"( "components": [{"id": 2, "type": "Velk.ShootingGame.UnitMove"},)"
      R"( {"id": 3, "type": "Velk.ShootingGame.UnitRotate"}]}})";
  // The loader captures the path and the JSON by value because it is called after this function
  // has returned.
  velk::BuiltinResources::Register(path, [path, json]() -> velk::Ref<velk::Asset> {
    std::string error;
    return velk::PrefabAsset::FromJson(path, json, error);
  });
}

/// One hit of `attacker` on `target` of the given type, worked at once.
void Hit(ChaState* attacker, ChaState* target, int amount, EDamageType type = EDamageType::Attack) {
  // The percentage argument is zero, so without buffs or shields the hit takes exactly `amount`
  // from the target.
  DamageManager::Instance()->DoDamage(attacker, nullptr, target, amount, 0.0f, type, false);
  // DoDamage leaves the hit waiting until the damage manager is stepped. Without this call a check
  // right after Hit would still see the old health.
  DamageManager::Instance()->DoUpdate();
}

// Each row names a buff id, its Lua configuration and the steps that set the scene up and check
// it. Rows whose buff should still be active at the check set `ends` to false. Rates are in
// ten-thousandths: RestoreHP with {1000, 50} heals a tenth of 1000 plus 50, taking 500 to 650.
const ClassRow kHeroBuffRows[] = {
    {.name = "DeathExplosionBlastsWhenItExpires",
     .isBuff = true,
     .id = 770101,
     .config = "{id = 770101, buffType = 3, args = {3, 0, 150}, duration = 0.5}",
     .arrange =
         [](ClassRowScene& s) {
           // The slot names say nothing about sides: `ally` here is a second monster of the same
           // type and camp. With a radius of 3, the one at distance 2 loses 150 and the one at 5
           // loses nothing.
           s.enemy = s.Add(5, 0, {2, 0, 0});
           s.ally = s.Add(5, 0, {5, 0, 0});
         },
     .check =
         [](ClassRowScene& s) {
           EXPECT_EQ(s.Hp(s.enemy), 850);
           EXPECT_EQ(s.Hp(s.ally), 1000) << "beyond the radius";
         }},
    {.name = "RidiculeTauntsWhatComesNearAndLetsGoWhatLeaves",
     .isBuff = true,
     .id = 770201,
     .config = "{id = 770201, buffType = 4, args = {4, 770301}, firestTick = true}",
     .arrange =
         [](ClassRowScene& s) {
           // The aura hands out buff 770301 by id, so the row for it has to be served as well as
           // the aura's own.
           s.Run(MarkRow(770301));
           s.enemy = s.Add(5, 0, {2, 0, 0});
           s.ally = s.Add(5, 0, {7, 0, 0});
         },
     .seconds = 0.3f,
     .ends = false,
     .check =
         [](ClassRowScene& s) {
           EXPECT_TRUE(s.enemy->HasBuff(770301));
           EXPECT_EQ(s.enemy->GetAttackTarget(), s.caster);
           EXPECT_FALSE(s.ally->HasBuff(770301)) << "beyond the aura";
           // The aura reaches 4, so distance 6 is outside it. One further step of the characters
           // has to be enough to take the mark away.
           s.enemy->transform->SetPosition({6, 0, 0});
           CharacterManager::Instance()->DoUpdate(1.0f / 30.0f);
           EXPECT_FALSE(s.enemy->HasBuff(770301)) << "walked out of the aura";
         }},
    {.name = "RestoreHPHealsOnceAndEnds",
     .isBuff = true,
     .id = 770401,
     .config = "{id = 770401, buffType = 7, args = {1000, 50}}",
     .release = [](ClassRowScene& s) { s.caster->ForceChangeHP(500); },
     .seconds = 0.5f,
     .check = [](ClassRowScene& s) { EXPECT_EQ(s.Hp(s.caster), 650); }},
    {.name = "SustainedDamageBurnsOnEachTick",
     .isBuff = true,
     .id = 770501,
     .config = "{id = 770501, buffType = 6, args = {0, 40}, tickTime = 0.5, duration = 2.1}",
     .arrange =
         [](ClassRowScene& s) {
           // This character becomes the buff's releaser in the release step. There is no first
           // tick at the start, so ticks fall at 0.5, 1, 1.5 and 2 seconds within the 2.1 of the
           // duration: 1000 - 4 * 40 = 840.
           s.enemy = s.Add(5, 0, {6, 0, 0});
         },
     .release = [](ClassRowScene& s) { s.buff->SetReleaser(s.enemy); },
     .seconds = 3.0f,
     .check = [](ClassRowScene& s) { EXPECT_EQ(s.Hp(s.caster), 840) << "four ticks of 40"; }},
    {.name = "CarlShieldWithNothingLeftEndsAtOnce",
     .isBuff = true,
     .id = 2201,
     .config = "{id = 2201, buffType = 2, args = {0, 0}, firestTick = true}",
     .seconds = 0.5f,
     .check = [](ClassRowScene& s) { EXPECT_EQ(s.caster->GetShield(), 0); }},
    {.name = "SaclayScalesItsAttackByTheCrowd",
     .isBuff = true,
     .id = 2401,
     .config = "{id = 2401, buffType = 1, args = {2, 1000}, firestTick = true}",
     .arrange =
         [](ClassRowScene& s) {
           // Two enemies stand close by, and each adds the row's 1000 to the attack rate, which
           // gives the 2000 checked below.
           s.enemy = s.Add(5, 0, {1, 0, 0});
           s.ally = s.Add(5, 0, {0, 0, 2});
         },
     .seconds = 0.3f,
     .ends = false,
     .check = [](ClassRowScene& s) { EXPECT_EQ(s.caster->GetProperty()->attackPer, 2000.0f); }},
    {.name = "GretelMarkBurstsPastItsStacksHurtingItsHolderToo",
     .isBuff = true,
     .id = 3201,
     .config = "{id = 3201, buffType = 0, maxStack = 0, args = {0, 0}}",
     .casterType = 5,
     .casterCamp = 0,
     .arrange =
         [](ClassRowScene& s) {
           // The holder is itself a monster, and this second one of its camp stands 0.8 away. The
           // burst has to hurt both, though they are on the same side.
           s.enemy = s.Add(5, 0, {0.8f, 0, 0});
           s.ally = s.Add(2, 1, {5, 0, 0});
         },
     .release =
         [](ClassRowScene& s) {
           // The row gives only an id and buffType 0, so the cast also proves that this id is made
           // as a BuffGretel.
           auto* mark = velk::Cast<BuffGretel>(s.buff);
           ASSERT_NE(mark, nullptr);
           mark->SetReleaser(s.ally);
           // No skill hands the mark its damage here, so the test sets it by hand. With maxStack
           // at 0 the first stack is already past the limit, and the burst leaves 1000 - 120 =
           // 880.
           mark->configFixedDamage = 120;
         },
     .seconds = 0.5f,
     .check =
         [](ClassRowScene& s) {
           EXPECT_EQ(s.Hp(s.caster), 880);
           EXPECT_EQ(s.Hp(s.enemy), 880);
         }},
    {.name = "TissifBoostsEveryHitWithoutAPeriod",
     .isBuff = true,
     .id = 3701,
     .config = "{id = 3701, buffType = 0, args = {1000, 0}, firestTick = true}",
     .arrange =
         [](ClassRowScene& s) {
           s.enemy = s.Add(5, 0, {3, 0, 0});
         },
     .seconds = 0.2f,
     .ends = false,
     .check =
         [](ClassRowScene& s) {
           // Each hit is worth 10 + 1000/10000 of 1000 = 110. The second argument, the period, is
           // zero, so the hit that follows at once is boosted too: 890, then 780.
           Hit(s.caster, s.enemy, 10);
           EXPECT_EQ(s.Hp(s.enemy), 890) << "10 and a tenth of the defender's limit";
           Hit(s.caster, s.enemy, 10);
           EXPECT_EQ(s.Hp(s.enemy), 780);
         }},
    {.name = "ThomasReducesDamageByMissingHealth",
     .isBuff = true,
     .id = 4101,
     .config = "{id = 4101, buffType = 0, args = {1000, 500}, firestTick = true}",
     .release = [](ClassRowScene& s) { s.caster->ForceChangeHP(650); },
     .seconds = 0.2f,
     .ends = false,
     .check =
         [](ClassRowScene& s) {
           // 350 of 1000 health is missing and a step is a tenth of the limit, so three whole
           // steps count and the remaining 50 adds nothing: 3 * 500 = 1500.
           EXPECT_EQ(s.caster->GetProperty()->finalDamageReducePer, 1500.0f) << "three steps";
         }},
    {.name = "GiantArmorWormConfusesTheMainPlayerWhileItLasts",
     .isBuff = true,
     .id = 9901,
     .config = "{id = 9901, buffType = 0, args = {0, 0}, duration = 0.3}",
     .casterType = 1,
     .arrange =
         [](ClassRowScene& s) {
           // The stubs record the calls in order in a global table, which the check reads back
           // from Lua.
           s.Run(R"(
             confusion = {}
             function ShowBuffConfusion() confusion[#confusion + 1] = "show" end
             function CloseBuffConfusion() confusion[#confusion + 1] = "close" end
           )");
         },
     .check =
         [](ClassRowScene&) {
           const auto calls =
               LuaManager::Instance()->GetLuaGlobalTable<std::vector<std::string>>("confusion");
           // Comparing the whole list proves the order and also that neither function is called
           // twice.
           EXPECT_EQ(calls, (std::vector<std::string>{"show", "close"}));
         }},
};

// The prefix keeps these cases apart from the skill rows, which instantiate the same ClassRowTest
// fixture.
INSTANTIATE_TEST_SUITE_P(HeroBuffs, ClassRowTest, ::testing::ValuesIn(kHeroBuffRows), ClassRowName);

// Rows without `isBuff` play a skill. Skills that need a place or a locked target get it in
// `release`, and `seconds` leaves time for the whole course of the skill, since the checks look at
// the final health and buffs.
const ClassRow kHeroSkillRows[] = {
    {.name = "VeronicaMineBurstsWhenAnEnemyComes",
     .id = 100101,
     .config = "{id = 100101, skillType = 0, releaseDistance = 10, fixedDamage = 200, "
               "buffId1 = 770601}",
     .arrange =
         [](ClassRowScene& s) {
           s.Run(MarkRow(770601));
           // The mine lies at x = 3. This enemy is 0.5 from it and sets it off, the next is 3.5
           // away and still caught by the burst, and the last, 6 away, is not.
           s.enemy = s.Add(5, 0, {3.5f, 0, 0});
           s.ally = s.Add(5, 0, {6.5f, 0, 0});
           // The assignment replaces the whole list, so pointers to characters of an earlier row
           // do not stay in it.
           extras = {s.Add(5, 0, {9, 0, 0})};
         },
     .release =
         [](ClassRowScene& s) {
           ReleaseAt(s, {3, 0, 0});
         },
     .seconds = 3.0f,
     .check =
         [](ClassRowScene& s) {
           EXPECT_EQ(s.Hp(s.enemy), 800);
           EXPECT_TRUE(s.enemy->HasBuff(770601));
           EXPECT_EQ(s.Hp(s.ally), 800) << "within the burst";
           EXPECT_EQ(s.Hp(extras[0]), 1000) << "beyond the burst";
         }},
    {.name = "VeronicaAIHandsTeamBuffsOut",
     .id = 100201,
     .config = "{id = 100201, skillType = 2, buffId1 = 770701}",
     .arrange =
         [](ClassRowScene& s) {
           // targetType 6 makes the buff go to the caster and its teammate but not to the enemy,
           // as the check confirms.
           s.Run(MarkRow(770701, ", targetType = 6"));
           s.ally = s.Add(1, 1, {2, 0, 0});
           s.enemy = s.Add(5, 0, {4, 0, 0});
         },
     .seconds = 0.5f,
     .check =
         [](ClassRowScene& s) {
           EXPECT_TRUE(s.caster->HasBuff(770701));
           EXPECT_TRUE(s.ally->HasBuff(770701));
           EXPECT_FALSE(s.enemy->HasBuff(770701));
           // The inner hand-out replaced the caster's kept copy too: still a fresh AI skill.
           const velk::Ref<BaseSkillObj>* kept = s.caster->skills.Find(100201);
           // The pointer is dereferenced below, so a missing entry must stop the check here.
           ASSERT_NE(kept, nullptr);
           EXPECT_NE(velk::Cast<SkillVeronicaAI>(kept->Get()), nullptr);
           EXPECT_FALSE((*kept)->isRunning);
         }},
    {.name = "CarlShieldsTheWeakestHero",
     .id = 100301,
     .config = "{id = 100301, skillType = 0, buffId1 = 2202, skillAnimDuration = 0.5}",
     .arrange =
         [](ClassRowScene& s) {
           s.Run("buffRows[2202] = {id = 2202, buffType = 2, args = {0, 300}}");
           s.ally = s.Add(1, 1, {2, 0, 0});
           // The caster is still at its full 1000, so 400 makes this hero the weakest and the one
           // to be shielded.
           s.ally->ForceChangeHP(400);
         },
     .seconds = 1.0f,
     .check =
         [](ClassRowScene& s) {
           EXPECT_TRUE(s.ally->HasBuff(2202));
           EXPECT_EQ(s.ally->GetShield(), 300);
           EXPECT_FALSE(s.caster->HasBuff(2202));
         }},
    {.name = "EmiliaDashesOutAndBackHittingOnceEachWay",
     .id = 100501,
     .config = "{id = 100501, skillType = 0, fixedDamage = 100}",
     .arrange =
         [](ClassRowScene& s) {
           // Identity faces along +z, so this enemy stands in the path of the dash. It is passed
           // on the way out and on the way back: 1000 - 2 * 100 = 800.
           s.enemy = s.Add(5, 0, {0, 0, 3});
         },
     .release = [](ClassRowScene& s) { ReleaseAt(s, {}); },
     .seconds = 5.0f,
     .check =
         [](ClassRowScene& s) {
           EXPECT_EQ(s.Hp(s.enemy), 800);
           // The caster has to end where it started, with no immunity left over from the dash.
           EXPECT_LT(velk::Vector3::Distance(s.caster->Position(), {}), 0.5f);
           EXPECT_EQ(s.caster->GetImmuneTime(), 0.0f);
         }},
    {.name = "SaclayStrikesThriceAndShootsTwice",
     .id = 100701,
     .config = "{id = 100701, skillType = 0, releaseDistance = 20, fixedDamage = 100, "
               "resPath5 = 'Models/test/saclay_bullet'}",
     .prepare =
         [] {
           // The row's resPath5 names this path, so a template must be served under it before the
           // bullets are made.
           velk::test::ServeTemplate("Models/test/saclay_bullet");
           ShootEffectManager::Instance();
         },
     .arrange =
         [](ClassRowScene& s) {
           // Three strikes and two bullets of 100 take the target from 1000 to 500.
           s.enemy = s.Add(5, 0, {0, 0, 4});
         },
     .release = [](ClassRowScene& s) { ReleaseAt(s, {}, s.enemy); },
     .seconds = 6.0f,
     .check = [](ClassRowScene& s) { EXPECT_EQ(s.Hp(s.enemy), 500); }},
    {.name = "RosalindPullsThenBursts",
     .id = 100901,
     .config = "{id = 100901, skillType = 0, releaseDistance = 10, fixedDamage = 150}",
     .prepare = ServeMovingBase,
     .arrange =
         [](ClassRowScene& s) {
           // The enemy starts 1.5 from the centre at x = 3. Ending less than 1 from it shows the
           // pull, and the single loss of 150 shows the burst.
           s.enemy = s.Add(5, 0, {4.5f, 0, 0});
         },
     .release =
         [](ClassRowScene& s) {
           ReleaseAt(s, {3, 0, 0});
         },
     .seconds = 4.0f,
     .check =
         [](ClassRowScene& s) {
           EXPECT_EQ(s.Hp(s.enemy), 850);
           EXPECT_LT(velk::Vector3::Distance(s.enemy->Position(), {3, 0, 0}), 1.0f);
         }},
    {.name = "LiYuanyuanFieldHitsAndHolds",
     .id = 101101,
     .config = "{id = 101101, skillType = 0, releaseDistance = 10, fixedDamage = 100, "
               "buffId1 = 770801, buffId2 = 770901}",
     .arrange =
         [](ClassRowScene& s) {
           s.Run(MarkRow(770801));
           s.Run(MarkRow(770901));
           // The field is centred on x = 3, so this enemy is 1 from it and the other 6. The enemy
           // stays inside, yet 900 after eight seconds means that it was hit just once.
           s.enemy = s.Add(5, 0, {4, 0, 0});
           s.ally = s.Add(5, 0, {9, 0, 0});
         },
     .release =
         [](ClassRowScene& s) {
           ReleaseAt(s, {3, 0, 0});
         },
     .seconds = 8.0f,
     .check =
         [](ClassRowScene& s) {
           EXPECT_EQ(s.Hp(s.enemy), 900);
           EXPECT_TRUE(s.enemy->HasBuff(770801));
           EXPECT_TRUE(s.enemy->HasBuff(770901));
           EXPECT_FALSE(s.ally->HasBuff(770801)) << "outside the field";
         }},
    {.name = "LiYuanyuanAIShieldsOnTheFirstHitOnly",
     .id = 101201,
     .config = "{id = 101201, skillType = 5, buffId1 = 771001, cooldown = 5}",
     .arrange =
         [](ClassRowScene& s) {
           s.Run(MarkRow(771001));
           s.enemy = s.Add(5, 0, {3, 0, 0});
         },
     .release =
         [](ClassRowScene& s) { s.caster->skills.Set(101201, velk::Ref<BaseSkillObj>(s.skill)); },
     .seconds = 0.2f,
     .ends = false,
     .check =
         [](ClassRowScene& s) {
           // The release step stored the skill in the caster's own list under its id, and this
           // first hit must raise the buff.
           Hit(s.enemy, s.caster, 10);
           EXPECT_TRUE(s.caster->HasBuff(771001));
           // The buff is taken off by hand so that the second check can tell a new one from the
           // old. No frames pass between the hits, so the cooldown of 5 seconds is still running.
           s.caster->RemoveBuff(771001, true);
           Hit(s.enemy, s.caster, 10);
           EXPECT_FALSE(s.caster->HasBuff(771001)) << "within the cooldown";
         }},
    {.name = "GretelShotBouncesFourTimesThenBursts",
     .id = 101301,
     .config = "{id = 101301, skillType = 0, releaseDistance = 20, fixedDamage = 100}",
     .arrange =
         [](ClassRowScene& s) {
           // The shot goes back and forth between the two monsters at half damage. The first loses
           // 2 * 50. The second loses 2 * 50 and the full 100 of the burst, which does not reach
           // the first, 4 away.
           s.enemy = s.Add(5, 0, {0, 0, 3});
           s.ally = s.Add(5, 0, {4, 0, 3});
         },
     .release = [](ClassRowScene& s) { ReleaseAt(s, {}, s.enemy); },
     .seconds = 5.0f,
     .check =
         [](ClassRowScene& s) {
           EXPECT_EQ(s.Hp(s.enemy), 900) << "two half hits";
           EXPECT_EQ(s.Hp(s.ally), 800) << "two half hits and the burst";
         }},
    {.name = "LeiaBuffsHerself",
     .id = 101501,
     .config = "{id = 101501, skillType = 0, buffId1 = 771101}",
     .arrange = [](ClassRowScene& s) { s.Run(MarkRow(771101, ", duration = 3")); },
     .seconds = 0.5f,
     .check =
         [](ClassRowScene& s) {
           ASSERT_NE(s.caster->GetBuffObj(771101), nullptr);
           EXPECT_EQ(s.caster->GetBuffObj(771101)->buffInfo.duration, 3.0f);
         }},
    {.name = "LeiaBuffLastsTwiceAsLongUnderTheMaze",
     .id = 101502,
     .config = "{id = 101502, skillType = 0, buffId1 = 771102}",
     .arrange =
         [](ClassRowScene& s) {
           s.Run(MarkRow(771102, ", duration = 3"));
           // Buff 104801 is an ordinary mark here. Its presence on the caster is what turns the
           // duration of 3 into 6.
           s.Run(MarkRow(104801));
           s.caster->AddBuff(ShootBuffManager::Instance()->CreateBuffObj(s.caster, 104801).Get());
           // A step of zero length lets the characters update after the buff is added without
           // using up any time.
           CharacterManager::Instance()->DoUpdate(0.0f);
         },
     .seconds = 0.5f,
     .check =
         [](ClassRowScene& s) {
           ASSERT_NE(s.caster->GetBuffObj(771102), nullptr);
           EXPECT_EQ(s.caster->GetBuffObj(771102)->buffInfo.duration, 6.0f);
         }},
    {.name = "XavierCompanionFiresABeam",
     .id = 101701,
     .config = "{id = 101701, skillType = 0, fixedDamage = 100}",
     .arrange =
         [](ClassRowScene& s) {
           ChaState* companion = s.Add(2, 1, {1, 0, 0});
           // The beam starts from a companion taken from this list, so spawning the character
           // alone would not be enough.
           s.caster->subordinateList.emplace_back(companion);
           // The companion stands at x = 1, so this enemy is straight ahead of it along z. The
           // other is 3 to the side and must stay unhurt.
           s.enemy = s.Add(5, 0, {1, 0, 9});
           s.ally = s.Add(5, 0, {4, 0, 9});
         },
     .seconds = 3.0f,
     .check =
         [](ClassRowScene& s) {
           EXPECT_EQ(s.Hp(s.enemy), 900);
           EXPECT_EQ(s.Hp(s.ally), 1000) << "beside the beam";
         }},
    {.name = "TissifZoneMarksEnemiesInside",
     .id = 102301,
     .config = "{id = 102301, skillType = 0, releaseDistance = 10, buffId1 = 771201}",
     .arrange =
         [](ClassRowScene& s) {
           s.Run(MarkRow(771201));
           // With the zone centred on x = 3, this enemy is 1 from the centre and the other is 9
           // from it.
           s.enemy = s.Add(5, 0, {4, 0, 0});
           s.ally = s.Add(5, 0, {-6, 0, 0});
         },
     .release =
         [](ClassRowScene& s) {
           ReleaseAt(s, {3, 0, 0});
         },
     .seconds = 4.0f,
     .check =
         [](ClassRowScene& s) {
           EXPECT_TRUE(s.enemy->HasBuff(771201));
           EXPECT_FALSE(s.ally->HasBuff(771201));
         }},
    {.name = "ThomasSlamSparesBossesTheBuff",
     .id = 102501,
     .config = "{id = 102501, skillType = 0, fixedDamage = 100, buffId1 = 771301}",
     .arrange =
         [](ClassRowScene& s) {
           s.Run(MarkRow(771301));
           s.enemy = s.Add(5, 0, {1.5f, 0, 0});
           // Type 7 marks a boss. It stands as close as the ordinary enemy on the other side, so a
           // missing buff can only come from its type, not from its distance.
           s.ally = s.Add(7, 0, {-1.5f, 0, 0});
           extras = {s.Add(5, 0, {5, 0, 0})};
         },
     .seconds = 3.0f,
     .check =
         [](ClassRowScene& s) {
           EXPECT_EQ(s.Hp(s.enemy), 900);
           EXPECT_TRUE(s.enemy->HasBuff(771301));
           EXPECT_EQ(s.Hp(s.ally), 900);
           EXPECT_FALSE(s.ally->HasBuff(771301)) << "a boss";
           EXPECT_EQ(s.Hp(extras[0]), 1000);
         }},
    {.name = "EagleShotHitsTheLockedTarget",
     .id = 102701,
     .config = "{id = 102701, skillType = 0, fixedDamage = 100}",
     .arrange =
         [](ClassRowScene& s) {
           s.enemy = s.Add(5, 0, {0, 0, 6});
         },
     .release = [](ClassRowScene& s) { ReleaseAt(s, {}, s.enemy); },
     .seconds = 3.0f,
     .check = [](ClassRowScene& s) { EXPECT_EQ(s.Hp(s.enemy), 900); }},
    {.name = "EagleAIHandsTeamBuffsOut",
     .id = 102801,
     .config = "{id = 102801, skillType = 2, buffId1 = 771401}",
     .arrange = [](ClassRowScene& s) { s.Run(MarkRow(771401, ", targetType = 7")); },
     .seconds = 0.5f,
     .check = [](ClassRowScene& s) { EXPECT_TRUE(s.caster->HasBuff(771401)); }},
    {.name = "HonusBlastsLate",
     .id = 102901,
     .config = "{id = 102901, skillType = 0, releaseDistance = 10, fixedDamage = 250}",
     .arrange =
         [](ClassRowScene& s) {
           // The enemy stands 1 from the centre of the blast and takes it once: 1000 - 250 = 750.
           s.enemy = s.Add(5, 0, {4, 0, 0});
         },
     .release =
         [](ClassRowScene& s) {
           ReleaseAt(s, {3, 0, 0});
         },
     .seconds = 4.5f,
     .check = [](ClassRowScene& s) { EXPECT_EQ(s.Hp(s.enemy), 750); }},
    {.name = "HonusWalksUpBeforeItsClockStarts",
     .id = 102902,
     .config = "{id = 102902, skillType = 0, releaseDistance = 1, fixedDamage = 250}",
     .prepare = ServeMovingBase,
     .arrange =
         [](ClassRowScene& s) {
           // The release point is 5 away but the row allows a distance of 1, so the caster has to
           // walk about 4 before it can begin. The enemy is 1 beyond that point.
           s.enemy = s.Add(5, 0, {6, 0, 0});
         },
     .release =
         [](ClassRowScene& s) {
           ReleaseAt(s, {5, 0, 0});
         },
     .seconds = 6.0f,
     .check =
         [](ClassRowScene& s) {
           EXPECT_EQ(s.Hp(s.enemy), 750);
           EXPECT_LT(velk::Vector3::Distance(s.caster->Position(), {5, 0, 0}), 1.0f);
         }},
    {.name = "PassiveHandsItsBuffToTheTargetsOfItsRow",
     .id = 101402,
     .config = "{id = 101402, skillType = 1, buffId1 = 771501}",
     .arrange =
         [](ClassRowScene& s) {
           // targetType 8 selects the enemy here and leaves the caster out, the reverse of the
           // team rows above.
           s.Run(MarkRow(771501, ", targetType = 8"));
           s.enemy = s.Add(5, 0, {4, 0, 0});
         },
     .seconds = 0.5f,
     .check =
         [](ClassRowScene& s) {
           EXPECT_NE(velk::Cast<SkillPassiveAddBuff>(s.skill), nullptr)
               << "every passive row is the generic class, whatever its id";
           EXPECT_TRUE(s.enemy->HasBuff(771501));
           EXPECT_FALSE(s.caster->HasBuff(771501));
           EXPECT_TRUE(ShootBuffManager::Instance()->PassiveSkillBuffDict.Contains(771501))
               << "a lasting buff waits for characters to come";
         }},
};

INSTANTIATE_TEST_SUITE_P(HeroSkills, ClassRowTest, ::testing::ValuesIn(kHeroSkillRows),
                         ClassRowName);

/// The arena with rows served from `skillRows` and `buffRows`, and the skill manager stepped.
class HeroSkillTest : public shooting_test::ArenaWorld {
 protected:
  // Configuration ids defined in SetUp. The tower button's row repeats 2300 as a literal in its
  // param1, so kTower and that row have to change together.
  static constexpr int kTeammate = 2100;
  static constexpr int kPlayer = 2101;
  static constexpr int kTower = 2300;

  void SetUp() override {
    ArenaWorld::SetUp();
    // The functions look an id up when they are called, so a test can add its rows after SetUp. An
    // id with no row gives nil.
    Run(R"(
      skillRows = {}
      buffRows = {}
      function GetSkillCSharpInfo(id) return skillRows[id] end
      function GetBuffCSharpInfo(id) return buffRows[id] end
      function CShapeGetHpTrs(id) return nil end
    )");
    DefineSides();
    DefineCharacter(kTeammate, "chaType = 2, camp = 1, attributeId = 100, bodyRadius = 0.5", true);
    DefineCharacter(kPlayer, "chaType = 1, camp = 1, attributeId = 100, bodyRadius = 0.5", true);
    DefineCharacter(kTower, "chaType = 3, camp = 1, attributeId = 100, bodyRadius = 0.5", true);
    skills = ShootSkillManager::Instance();
  }
  // TryInstance avoids creating a manager just to destroy it, which matters after the level-end
  // test, where the skill manager is already gone. Skills and buffs end before the base fixture
  // takes the world down.
  void TearDown() override {
    if (auto* running = ShootSkillManager::TryInstance()) running->DestroySelf();
    if (auto* buffs = ShootBuffManager::TryInstance()) buffs->DestroySelf();
    ArenaWorld::TearDown();
  }
  /// Frames of combat with the skills' step in the level's order.
  void Frames(int count) {
    // Damage is worked after characters, bullets and skills have moved, so a hit they raise counts
    // in the same frame. Released objects are flushed last, when no step of that frame uses them
    // any more.
    for (int i = 0; i < count; ++i) {
      registry->DoUpdate(kStep);
      bullets->DoUpdate(kStep);
      skills->DoUpdate(kStep);
      damage->DoUpdate();
      velk::ObjectHeap::FlushFrameEnd();
    }
  }
  velk::Ref<BaseBuffObj> Give(ChaState* holder, int buffId) {
    // The caller still has to run a frame before it relies on what the buff does on its first
    // tick.
    velk::Ref<BaseBuffObj> buff = ShootBuffManager::Instance()->CreateBuffObj(holder, buffId);
    holder->AddBuff(buff.Get());
    return buff;
  }

  ShootSkillManager* skills = nullptr;
};

TEST_F(HeroSkillTest, CarlShieldTakesTheBlowAndEndsWhenItIsUsedUp) {
  Run("buffRows[2203] = {id = 2203, buffType = 2, args = {0, 100}, firestTick = true}");
  ChaState* hero = Spawn(kTeammate);
  ChaState* monster = Spawn(kMonster, {3, 0, 0});
  Give(hero, 2203);
  // firestTick puts the shield up on the first step, so it can be read after a single frame.
  Frames(1);
  EXPECT_EQ(hero->GetShield(), 100);
  Hit(monster, hero, 60);
  Frames(2);
  EXPECT_TRUE(hero->HasBuff(2203)) << "40 of the shield left";
  Hit(monster, hero, 60);
  // The second blow of 60 meets the 40 that are left, so 20 reach the hero: 1000 - 20 = 980.
  EXPECT_EQ(Hp(hero), 980);
  // The buff notices the used-up shield on a later step, not inside the hit.
  Frames(2);
  EXPECT_FALSE(hero->HasBuff(2203));
}

TEST_F(HeroSkillTest, CarlPicksTheMainPlayerBetweenEquallyWoundedHeroes) {
  Run("skillRows[100302] = {id = 100302, skillType = 0, buffId1 = 2204, skillAnimDuration = 0.4}"
      "\nbuffRows[2204] = {id = 2204, buffType = 2, args = {0, 50}}");
  ChaState* carl = Spawn(kTeammate);
  ChaState* mate = Spawn(kTeammate, {1, 0, 0});
  ChaState* player = Spawn(kPlayer, {2, 0, 0});
  // Both are at 500, and the mate is nearer to Carl and spawned first. Neither may decide it: the
  // tie goes to the character of type 1.
  mate->ForceChangeHP(500);
  player->ForceChangeHP(500);
  skills->PlaySkill(carl, 100302);
  Frames(20);
  EXPECT_TRUE(player->HasBuff(2204));
  EXPECT_FALSE(mate->HasBuff(2204));
  EXPECT_FALSE(carl->HasBuff(2204));
}

TEST_F(HeroSkillTest, GretelPassiveStacksOneMarkPerNormalAttackAndBurstsPastItsLimit) {
  Run("skillRows[101401] = {id = 101401, skillType = 5, buffId1 = 3202, fixedDamage = 60}"
      "\nbuffRows[3202] = {id = 3202, buffType = 0, maxStack = 2, args = {0, 0}}");
  ChaState* gretel = Spawn(kTeammate);
  ChaState* monster = Spawn(kMonster, {3, 0, 0});
  // As in the AI row above, the skill is stored in the hero's own list under its id, here with the
  // object that PlaySkill returned.
  gretel->skills.Set(101401, skills->PlaySkill(gretel, 101401));
  Hit(gretel, monster, 10);
  Frames(1);
  // The damage type is the point of this hit: it costs 10 health but must not count as a normal
  // attack.
  Hit(gretel, monster, 10, EDamageType::Skill);
  Frames(1);
  Hit(gretel, monster, 10);
  Frames(1);
  ASSERT_TRUE(monster->HasBuff(3202));
  EXPECT_EQ(monster->GetBuffObj(3202)->stack, 2) << "a skill hit leaves no mark";
  // Three hits of 10 give 970, while just two of them left a mark, so the stack sits exactly at
  // maxStack without a burst.
  EXPECT_EQ(Hp(monster), 970);
  // The third mark goes past the limit of 2: 970 - 10 - 60 = 900, and the mark is used up.
  Hit(gretel, monster, 10);
  Frames(2);
  EXPECT_EQ(Hp(monster), 900) << "the fourth hit and the burst of 60";
  EXPECT_FALSE(monster->HasBuff(3202));
}

TEST_F(HeroSkillTest, TissifBoostsAtMostOneHitInEachPeriod) {
  Run("buffRows[3702] = {id = 3702, buffType = 0, args = {1000, 50000}, firestTick = true}");
  ChaState* hero = Spawn(kTeammate);
  ChaState* monster = Spawn(kMonster, {3, 0, 0});
  Give(hero, 3702);
  Frames(1);
  Hit(hero, monster, 10);
  // 10 + a tenth of the defender's 1000 = 110.
  EXPECT_EQ(Hp(monster), 890) << "the first hit is boosted";
  Hit(hero, monster, 10);
  EXPECT_EQ(Hp(monster), 880);
  // Enough frames to outlast the period given by 50000. The boost then returns for one hit, 880 -
  // 110 = 770, and the next is plain again.
  Frames(160);
  Hit(hero, monster, 10);
  EXPECT_EQ(Hp(monster), 770) << "a new period";
  Hit(hero, monster, 10);
  EXPECT_EQ(Hp(monster), 760);
}

TEST_F(HeroSkillTest, EagleGivesTheButtonItsCooldownBackWhenItsTargetDiesBeforeTheShot) {
  Run("skillRows[102702] = {id = 102702, skillType = 3, cooldown = 10, fixedDamage = 100}");
  ChaState* eagle = Spawn(kTeammate);
  ChaState* monster = Spawn(kMonster, {0, 0, 6});
  skills->AddActiveSkill(eagle, 102702);
  // The first skill added has index 0. Pressing the button starts its cooldown at once, before the
  // shot has gone off.
  skills->PlayActiveSkill(0, monster, {}, velk::Quaternion::Identity());
  EXPECT_FLOAT_EQ(skills->GetActiveSkillDataByIndex(0)->CD, 10.0f);
  // The target has to die while the skill is still preparing. More frames here could let the shot
  // go off first, and the cooldown would then stay.
  Frames(5);
  monster->Kill(false, true);
  Frames(2);
  // The check allows values below zero because it is about the button being ready, not about an
  // exact reading.
  EXPECT_LE(skills->GetActiveSkillDataByIndex(0)->CD, 0.0f);
  EXPECT_TRUE(skills->runningSkillList.empty());
}

TEST_F(HeroSkillTest, ASkillWithoutWhatItNeedsEndsCleanly) {
  // Each is released with its locked target, companion or chosen hero missing: it ends within a
  // few frames without touching what is not there.
  struct Case {
    const char* what;
    int id;
    // May be empty. The loop tests it before calling, so cases that need nothing but a missing
    // target pass nullptr.
    std::function<void(ChaState* caster)> arrange;
  };
  // The last case changes the caster to type 5, a monster's type, so not even the caster counts as
  // a hero to shield.
  const Case cases[] = {
      {"a bouncing shot without a target", 101302, nullptr},
      {"an aimed shot without a target", 102703, nullptr},
      {"a blink without a target", 100702, nullptr},
      {"a beam without a companion", 101702, nullptr},
      {"a shield with no hero left to take it", 100303,
       [](ChaState* caster) { caster->characterInfo.chaType = 5; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One row shape serves every case, with damage and a shield buff both set, so that the checks
    // below could see either if it were wrongly handed out.
    Run("skillRows[" + std::to_string(c.id) + "] = {id = " + std::to_string(c.id) +
        ", skillType = 0, releaseDistance = 20, fixedDamage = 100, buffId1 = 2205, "
        "skillAnimDuration = 0.4}\nbuffRows[2205] = {id = 2205, buffType = 2, args = {0, 50}}");
    ChaState* caster = Spawn(kTeammate);
    ChaState* monster = Spawn(kMonster, {0, 0, 4});
    if (c.arrange) c.arrange(caster);
    // Playing by id skips SetReleaseData, so no target is ever given, although a monster stands
    // within reach.
    skills->PlaySkill(caster, c.id);
    Frames(45);
    EXPECT_TRUE(skills->runningSkillList.empty());
    EXPECT_EQ(Hp(monster), 1000);
    EXPECT_FALSE(caster->HasBuff(2205));
    // The cases share one world. Both characters are removed and a frame is run, so the next case
    // does not find them as targets or companions.
    registry->RemoveCharacter(caster);
    registry->RemoveCharacter(monster);
    Frames(1);
  }
}

TEST_F(HeroSkillTest, ABlinkCutShortByDeathShowsTheCasterAgain) {
  Run("skillRows[100703] = {id = 100703, skillType = 0, releaseDistance = 20, fixedDamage = 10}");
  ChaState* saclay = Spawn(kTeammate);
  ChaState* monster = Spawn(kMonster, {0, 0, 5});
  // The blink hides the caster by turning its renderers off, so the test adds one whose state it
  // can read.
  auto* mesh = saclay->transform->GetSceneObject()->AddComponent<velk::SkinnedMeshRenderer>();
  velk::Ref<BaseSkillObj> blink = skills->CreateSkillObjById(saclay, 100703, false);
  // The target is set before the skill is played, since a blink without one ends early, as the
  // test above shows.
  blink->SetReleaseData(monster, {}, velk::Quaternion::Identity());
  skills->PlaySkill(blink.Get());
  Frames(10);
  // An assertion, because if the caster had never vanished the final check would pass without
  // proving anything.
  ASSERT_FALSE(mesh->IsEnabled()) << "vanished at 0.167 s";
  saclay->Kill(false, true);
  Frames(2);
  EXPECT_TRUE(skills->runningSkillList.empty());
  EXPECT_TRUE(mesh->IsEnabled());
}

TEST_F(HeroSkillTest, AReductionStepOfZeroGivesNoSteps) {
  // The first argument is the size of a health step. At zero there is no count of steps to be had
  // from the missing 500, and the reduction must stay at exactly 0.
  Run("buffRows[4102] = {id = 4102, buffType = 0, args = {0, 500}, firestTick = true}");
  ChaState* thomas = Spawn(kTeammate);
  thomas->ForceChangeHP(500);
  Give(thomas, 4102);
  Frames(2);
  EXPECT_EQ(thomas->GetProperty()->finalDamageReducePer, 0.0f);
}

TEST_F(HeroSkillTest, ALevelEndAfterTheCharactersAndEffectsHaveGoneMakesNoneAfresh) {
  // The level's teardown ends the characters and the effects before the running skills: their
  // clean-up finds both gone and brings neither back.
  velk::test::ServeTemplate("Models/test/dash_fx");
  velk::test::ServeTemplate("Models/test/saclay_bullet");
  Run("skillRows[100503] = {id = 100503, skillType = 0, fixedDamage = 10, "
      "resPath1 = 'Models/test/dash_fx', resPath2 = 'Models/test/dash_fx'}"
      "\nskillRows[100704] = {id = 100704, skillType = 0, releaseDistance = 20, fixedDamage = 10, "
      "resPath5 = 'Models/test/saclay_bullet'}");
  ShootEffectManager::Instance()->DoAwake();
  ChaState* emilia = Spawn(kTeammate);
  ChaState* saclay = Spawn(kTeammate, {-2, 0, 0});
  ChaState* monster = Spawn(kMonster, {0, 0, 6});
  skills->PlaySkill(emilia, 100503);
  velk::Ref<BaseSkillObj> blink = skills->CreateSkillObjById(saclay, 100704, false);
  blink->SetReleaseData(monster, {}, velk::Quaternion::Identity());
  skills->PlaySkill(blink.Get());
  // Frames does not step the effect manager, so the loop does it after each frame to keep the
  // effects in time with the skills.
  for (int i = 0; i < 20; ++i) {
    Frames(1);
    ShootEffectManager::Instance()->DoUpdate(kStep);
  }
  // Both skills must still be running, or their destruction below would have no clean-up to do.
  ASSERT_EQ(skills->runningSkillList.size(), 2u);
  // The order is the subject of the test: characters first, then effects, and the skills last.
  // Flushing in between makes sure the released objects are really gone when the skills clean up.
  registry->DestroySelf();
  ShootEffectManager::Instance()->DestroySelf();
  velk::ObjectHeap::FlushFrameEnd();
  skills->DestroySelf();
  velk::ObjectHeap::FlushFrameEnd();
  // TryInstance does not create anything, so a null result proves that no clean-up brought the
  // manager back.
  EXPECT_EQ(ShootEffectManager::TryInstance(), nullptr);
  EXPECT_EQ(CharacterManager::TryInstance(), nullptr);
  EXPECT_EQ(ShootSkillManager::TryInstance(), nullptr);
  // The registry was destroyed above, so the fixture's pointer is cleared before TearDown runs.
  registry = nullptr;
}

TEST_F(HeroSkillTest, ATowerButtonPlacesItsTowerWhereItIsReleased) {
  // param1 is the configuration id of the tower. The two release parameters give its size, and a
  // fraction is cut off, not rounded: 2.6 becomes a width of 2.
  Run("skillRows[10401] = {id = 10401, skillType = 4, param1 = 2300, releaseParam1 = 2.6, "
      "releaseParam2 = 3}");
  ChaState* hero = Spawn(kTeammate);
  skills->AddActiveSkill(hero, 10401);
  skills->PlayActiveSkill(0, nullptr, {3, 0, 3}, velk::Quaternion::Identity());
  // The tower's loading has to be pumped to its end before the frames run, or there would be no
  // character to find.
  velk::test::PumpLoads();
  Frames(2);
  ChaState* tower = registry->GetChaStateByConfigId(kTower);
  ASSERT_NE(tower, nullptr);
  EXPECT_LT(velk::Vector3::Distance(tower->Position(), {3, 0, 3}), 0.01f);
  EXPECT_EQ(tower->characterInfo.towerWidth, 2);
  EXPECT_EQ(tower->characterInfo.towerHeight, 3);
}

TEST_F(HeroSkillTest, TheDistanceBonusIsLeftToTheBuffTypeFallback) {
  Run("buffRows[3901] = {id = 3901, buffType = 6, args = {300, 0}}");
  // Id 3901 has no class of its own in the buff manager, so buffType 6 decides and gives the
  // sustained damage class.
  EXPECT_NE(
      velk::Cast<BuffSustainedDamage>(ShootBuffManager::Instance()->CreateBuffObj(3901).Get()),
      nullptr);
  ChaState* hero = Spawn(kTeammate);
  ChaState* monster = Spawn(kMonster, {0, 0, 4});
  // The manager does not make this class from the row, so the test builds it directly and takes it
  // through Init and DoStart before calling its hook.
  velk::Ref<BaseBuffObj> bonus(new BuffHonus());
  bonus->Init(hero, ShootBuffManager::Instance()->GetBuffConfigById(3901));
  bonus->DoStart();
  velk::Ref<DamageInfo> hit =
      velk::MakeRef<DamageInfo>(hero, nullptr, monster, 0, 100.0f, EDamageType::Attack, false);
  bonus->OnHitBefore(hit.Get());
  // At distance 4 the bonus is 4 * 300 = 1200, added to the 100 that the hit started with.
  EXPECT_FLOAT_EQ(hit->damagePer, 1300.0f);
  monster->transform->SetPosition({0, 0, 9.5f});
  // The same hit is used again, so the second bonus adds to the first. 9.5 away would give more
  // than 2000, which is where it stops: 1300 + 2000 = 3300.
  bonus->OnHitBefore(hit.Get());
  EXPECT_FLOAT_EQ(hit->damagePer, 3300.0f) << "the bonus stops at 2000";
}

}  // namespace
}  // namespace shoot_skill_test
