// Every roguelike and maze buff class made from a configuration row, run on the arena and checked
// for its main effect; then the level, reload and replacement rules of the roguelike family, the
// launch angles, and rows the scripts get wrong.
#include <cmath>

#include "class_rows.h"
#include "engine/base/log.h"
#include "engine/scene/transform.h"
#include "shooting/presentation/shoot_audio_manager.h"
#include "shooting/presentation/shoot_effect_manager.h"
#include "shooting/runtime/bullet/weapon_info.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/runtime/power/shoot_power_manager.h"
#include "shooting/skills/maze/shoot_maze_combat_buffs.h"
#include "shooting/skills/rogue/shoot_roguelike_blades.h"
#include "shooting/skills/rogue/shoot_roguelike_boomerangs.h"
#include "shooting/skills/rogue/shoot_roguelike_drones.h"
#include "shooting/skills/rogue/shoot_roguelike_fans.h"
#include "shooting/skills/rogue/shoot_roguelike_upgrades.h"
#include "shooting/skills/shoot_buff_manager.h"
#include "shooting/skills/shoot_skill_manager.h"

namespace shoot_skill_test {
namespace {

using namespace Velk::ShootingGame;

/// Effect records for every effect the classes make, each of its own template, endless; a
/// configuration per roguelike member and level; power changes and perk counts recorded.
constexpr const char* kContent = R"(
  effectRows = {}
  function GetEffectCSharpInfo(id) return effectRows[id] end
  for _, id in ipairs({346, 347, 350, 364, 366, 367, 368, 369, 370, 371, 372, 374, 375, 376, 377,
                       380, 381, 382, 383, 384, 386, 387, 389}) do
    effectRows[id] = {prefabPath = "Effects/test/fx" .. id, lifeTime = -1}
  end
  rogue = {}
  calls = {}
  ShootRogueBuffConfig = setmetatable({}, {__index = function(_, name)
    return function(level)
      calls[#calls + 1] = name .. " " .. level
      local rows = rogue[name]
      return rows and (rows[level] or rows[1])
    end
  end})
  function GetShootMazeBuffCount(kind) return kind end
  power = 0
  Native.patch(Native.Velk.ShootingGame.ShootPowerManager, "ChangePowerPoint",
               function(self, point) power = power + point end)
  weapons[7001] = {id = 7001, attributeId = 100}
  weapons[7002] = {id = 7002, attributeId = 100}
  weapons[1008] = {id = 1008, attributeId = 100}
  heroes[299996] = {id = 299996, modelPath = 'Models/test/drone', chaType = 2, camp = 1,
                    attributeId = 100, bodyRadius = 0.3}
  heroes[299997] = {id = 299997, modelPath = 'Models/test/drone', chaType = 2, camp = 1,
                    attributeId = 100, bodyRadius = 0.3}
  buffRows[990201] = {id = 990201, buffType = 1, args = {2, 100}}
  items = {[4] = {id = 4, paras = 300}, [6] = {id = 6, paras = 2000}}
  function GetShootItemCSharpInfo(id) return items[id] end
)";

/// A roguelike member's row: every frame, up to `maxStack` levels.
std::string RogueRow(int32_t id, int32_t maxStack = 5) {
  // RogueRow(300101, 2) gives {id = 300101, buffType = 0, args = {0, 0}, maxStack = 2, firestTick
  // = true}. The values that matter for a member come from its level configuration, not from args.
  return "{id = " + std::to_string(id) +
         ", buffType = 0, args = {0, 0}, maxStack = " + std::to_string(maxStack) +
         ", firestTick = true}";
}

/// A maze perk's row with its arguments: every frame.
std::string MazeRow(int32_t id, const std::string& args, const std::string& extra = "") {
  // `args` comes without braces, while `extra` is pasted in as it stands and so has to begin with
  // a comma, as in ", duration = 0.5".
  return "{id = " + std::to_string(id) + ", buffType = 0, args = {" + args +
         "}, firestTick = true" + extra + "}";
}

/// The configuration of member `digits` for every level.
std::string Config(int32_t digits, const std::string& values) {
  // The outer braces list the levels and the inner ones hold a level's values. Only level 1 is
  // filled, and the lookup in kContent falls back to it for the others. Run it after kContent,
  // which resets `rogue` to an empty table.
  return "rogue['GetShootRoguelikeBuff" + std::to_string(digits) + "Config'] = {{" + values + "}}";
}

void Prepare() {
  for (const char* path : {"Models/test/drone"})
    velk::test::ServeTemplate(path);
  // The same ids as in kContent's effect rows, which point to these paths. An effect added to one
  // list has to be added to the other, or its row names a template that nobody serves.
  for (int id : {346, 347, 350, 364, 366, 367, 368, 369, 370, 371, 372, 374,
                 375, 376, 377, 380, 381, 382, 383, 384, 386, 387, 389})
    velk::test::ServeTemplate("Effects/test/fx" + std::to_string(id));
  // Called only to create the two managers, as code that asks through TryInstance would find none.
  ShootEffectManager::Instance();
  ShootPowerManager::Instance();
}

/// Puts buff `id` on `holder` as the roguelike manager does.
BaseBuffObj* Give(ChaState* holder, int32_t id) {
  // The result is borrowed: the local reference ends here, so the pointer is good only if the
  // holder took this very object. A repeated pick raises the stack of the buff already there
  // instead, which is why the tests ignore the result of such calls.
  velk::Ref<BaseBuffObj> buff = ShootBuffManager::Instance()->CreateBuffObj(holder, id);
  holder->AddBuff(buff.Get());
  return buff.Get();
}

/// The caster's aura, which hits every enemy within 3 for 20 every half second (Attack).
void Aura(ClassRowScene& s) {
  // Gives a perk that reacts to hits or kills a steady source of small hits. It needs kContent to
  // have run, which the row builders do before they call arrange.
  s.Run(Config(300801, "3, 1, 20, 0, 500"));
  s.Run("buffRows[300801] = " + RogueRow(300801));
  Give(s.caster, 300801);
}

// Writes the field directly, so no damage or healing takes place and perks that react to those
// stay quiet.
void SetHp(ChaState* character, int32_t hp) { character->resource->hp = hp; }

void MoveTo(ChaState* character, velk::Vector3 position) {
  character->transform.Get()->SetPosition(position);
}

// The sum kept by kContent's replacement for ChangePowerPoint. It starts at zero whenever kContent
// runs, so it holds just this scene's changes.
float Power(ClassRowScene& s) { return LuaManager::Instance()->GetLuaGlobalTable<float>("power"); }

const PropertyInfo& Prop(ChaState* character) { return *character->GetProperty(); }

/// A roguelike buff row with its configuration; `config` values, `arrange` and `check` as rows.
ClassRow Rogue(std::string name, int32_t id, const std::string& config,
               std::function<void(ClassRowScene&)> arrange,
               std::function<void(ClassRowScene&)> check, float seconds = 2.0f) {
  // The second fan has no configuration of its own: 301001 reads the one stored for 300901, so its
  // values have to be put under that name.
  const int32_t digits = id == 301001 ? 300901 : id;
  return {.name = std::move(name),
          .isBuff = true,
          .id = id,
          .config = RogueRow(id),
          .prepare = Prepare,
          .arrange =
              [digits, config, arrange](ClassRowScene& s) {
                // kContent comes first, because it creates the tables that the configuration and
                // the row's own arrangement write into. The strings and functions are captured by
                // value, as the rows outlive this call.
                s.Run(kContent);
                if (!config.empty()) s.Run(Config(digits, config));
                // Rows without an arrangement pass nullptr, which makes an empty std::function,
                // and calling that would throw.
                if (arrange) arrange(s);
              },
          .seconds = seconds,
          .ends = false,
          .check = std::move(check)};
}

// Like Rogue, but a perk's values sit in the args of its own row, so there is no level
// configuration to run. `ends` is false unless the row gives the buff a duration that runs out
// within `seconds`.
ClassRow Maze(std::string name, int32_t id, const std::string& args,
              std::function<void(ClassRowScene&)> arrange,
              std::function<void(ClassRowScene&)> check, float seconds = 2.0f,
              const std::string& extra = "", bool ends = false) {
  return {.name = std::move(name),
          .isBuff = true,
          .id = id,
          .config = MazeRow(id, args, extra),
          .prepare = Prepare,
          .arrange =
              [arrange](ClassRowScene& s) {
                s.Run(kContent);
                if (arrange) arrange(s);
              },
          .seconds = seconds,
          .ends = ends,
          .check = std::move(check)};
}

// Picked-up items take their amounts from kContent's `items` table, so args stays at zero. These
// buffs act once and leave, unlike the perks above.
ClassRow Item(std::string name, int32_t id, std::function<void(ClassRowScene&)> arrange,
              std::function<void(ClassRowScene&)> check) {
  return {.name = std::move(name),
          .isBuff = true,
          .id = id,
          .config = "{id = " + std::to_string(id) + ", buffType = 0, args = {0, 0}}",
          .prepare = Prepare,
          .arrange =
              [arrange](ClassRowScene& s) {
                s.Run(kContent);
                if (arrange) arrange(s);
              },
          .seconds = 1.0f,
          .check = std::move(check)};
}

auto EnemyAt(velk::Vector3 position) {
  return [position](ClassRowScene& s) { s.enemy = s.Add(5, 0, position); };
}

// A bound and not an exact value: the number of hits in the run depends on the timing of frames
// and projectiles, and the row only has to show that enough of them landed.
auto Hurt(int32_t atMost) {
  return [atMost](ClassRowScene& s) { EXPECT_LE(s.Hp(s.enemy), atMost); };
}

// Takes a pointer to a PropertyInfo member, so one checker serves all the plain attribute rows:
// Attribute(&PropertyInfo::attackPer, 1500) reads that field from the caster.
auto Attribute(float PropertyInfo::*field, float value) {
  return [field, value](ClassRowScene& s) { EXPECT_FLOAT_EQ(Prop(s.caster).*field, value); };
}

auto Gun(int32_t gunId) {
  return [gunId](ClassRowScene& s) {
    const WeaponObj* weapon = s.caster->GetCurrWeaponObj(false);
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->GetWeaponInfo()->id, gunId);
  };
}

const ClassRow kRogueRows[] = {
    Rogue("Blades", 300101, "0, 3, 2, 0.6, 2000, 0, 50, 1000, 300, 1.5, 200, 70",
          EnemyAt({2.0f, 0.0f, 0.0f}),
          [](ClassRowScene& s) {
            EXPECT_LE(s.Hp(s.enemy), 900);
            // Three blades, the second value of the configuration. The ASSERT stops the lambda
            // before the loop judges a wrong set.
            ASSERT_EQ(s.buff->effectList.size(), 3u);
            for (const EffectHandle& blade : s.buff->effectList) {
              const velk::Vector3 at = blade.GetTransform()->GetPosition();
              // The ramps end a little inside the orbit (see the class).
              EXPECT_GT(std::hypot(at.x, at.z), 1.4f);
              // The orbit is set to 2, so the blades stay just inside it, and the margin above
              // allows for rounding alone.
              EXPECT_LT(std::hypot(at.x, at.z), 2.1f);
            }
          }),
    Rogue("Lightning", 300201, "1000, 3, 100, 5, 1, 0, 40", EnemyAt({3.0f, 0.0f, 0.0f}), Hurt(880),
          0.5f),
    Rogue(
        "BurningTrail", 300301, "1, 2000, 1, 600, 0, 100",
        [](ClassRowScene& s) {
          MoveTo(s.caster, {3.0f, 0.0f, 0.0f});
          s.enemy = s.Add(5, 0, {3.5f, 0.0f, 0.0f});
        },
        Hurt(990)),
    Rogue(
        "DroneA", 300401, "7001, 500, 500", nullptr,
        [](ClassRowScene& s) {
          auto* buff = static_cast<ShootRoguelikeDroneBuff*>(s.buff);
          ChaState* drone = buff->GetUav();
          ASSERT_NE(drone, nullptr);
          // The two drone members use separate hero rows from kContent, 299996 here and 299997 for
          // DroneB, so a mix-up between them shows.
          EXPECT_EQ(drone->characterInfo.id, 299996);
          EXPECT_EQ(drone->GetCurrWeaponObj(false)->GetWeaponInfo()->id, 7001);
          // 1.3 s: attacked 0.5, rested 0.5, attacking again.
          EXPECT_EQ(buff->step, 1.0f);
          // The step number and the control flag must agree: step 1 lets the drone attack, and
          // step 2 in the next row forbids it.
          EXPECT_TRUE(drone->timelineControlState.canAttack);
        },
        1.3f),
    Rogue(
        "DroneB", 300501, "7002, 500, 500", nullptr,
        [](ClassRowScene& s) {
          auto* buff = static_cast<ShootRoguelikeDroneBuff*>(s.buff);
          ChaState* drone = buff->GetUav();
          ASSERT_NE(drone, nullptr);
          EXPECT_EQ(drone->characterInfo.id, 299997);
          // 0.8 s: resting.
          EXPECT_EQ(buff->step, 2.0f);
          // With 500 ms of attack and 500 ms of rest, 0.8 seconds lies in the middle of the first
          // rest, well away from either change.
          EXPECT_FALSE(drone->timelineControlState.canAttack);
        },
        0.8f),
    Rogue("FireBottles", 300601, "0, 3, 1000, 1.5, 3, 10, 30, 0, 500", EnemyAt({0.0f, 0.0f, 3.0f}),
          Hurt(970), 2.0f),
    Rogue("Missiles", 300701, "1000, 2, 200, 10, 8, 1.5, 60, 0", EnemyAt({4.0f, 0.0f, 0.0f}),
          Hurt(880)),
    Rogue(
        "Aura", 300801, "3, 1, 20, 0, 500", EnemyAt({2.0f, 0.0f, 0.0f}),
        [](ClassRowScene& s) {
          // Hits at 0, 0.5 and 1.0 s; never faster than its interval.
          EXPECT_GE(s.Hp(s.enemy), 920);
          // Three hits of 20 leave 940. The bounds allow from two to four, so a frame more or less
          // at the edges does not fail the row, but a hit in every frame would.
          EXPECT_LE(s.Hp(s.enemy), 960);
        },
        1.2f),
    Rogue("Fan", 300901, "1000, 4, 100, 10, 0.5, 25, 0, 1000", EnemyAt({0.0f, 0.0f, 4.0f}),
          Hurt(975), 1.0f),
    Rogue("SecondFan", 301001, "1000, 4, 100, 10, 0.5, 25, 0, 1000", EnemyAt({4.0f, 0.0f, 0.0f}),
          Hurt(975), 1.0f),
    Rogue("Boomerangs", 301101, "2000, 1, 100, 10, 300, 300, 0.5, 35, 0, 200",
          EnemyAt({0.0f, 0.0f, 2.0f}), Hurt(930), 1.5f),
    Rogue("GunA", 301201, "7002", nullptr, Gun(7002), 0.2f),
    Rogue("GunB", 301301, "7001", nullptr, Gun(7001), 0.2f),
    Rogue("GunC", 301401, "1008", nullptr, Gun(1008), 0.2f),
    Rogue("GunD", 301501, "7002", nullptr, Gun(7002), 0.2f),
    Rogue("Attack", 301601, "1500", nullptr, Attribute(&PropertyInfo::attackPer, 1500), 0.2f),
    Rogue(
        "HitPoints", 301701, "2000", nullptr,
        [](ClassRowScene& s) { EXPECT_EQ(Prop(s.caster).GetHPLimit(), 1200); }, 0.2f),
    Rogue("DamageReduction", 301801, "900", nullptr,
          Attribute(&PropertyInfo::finalDamageReducePer, 900), 0.2f),
    Rogue("PowerGain", 301901, "123.5", nullptr, Attribute(&PropertyInfo::powerGetPer, 123.5f),
          0.2f),
    Rogue(
        "ShorterCooldowns", 302001, "2000", nullptr,
        [](ClassRowScene& s) {
          // The values count in ten-thousandths: 2000 / 10000 = 0.2. On the same scale HitPoints
          // turns 2000 into a limit of 1200, and MoreHitPoints turns 5000 into 1500.
          EXPECT_FLOAT_EQ(static_cast<ShootRoguelikeBuff302001*>(s.buff)->reduceCD, 0.2f);
        },
        0.2f),
    Rogue(
        "Regeneration", 302101, "500, 1000", [](ClassRowScene& s) { SetHp(s.caster, 500); },
        [](ClassRowScene& s) { EXPECT_GE(s.Hp(s.caster), 700); }, 1.1f),
    Rogue(
        "LongerDurations", 302201, "5000", nullptr,
        [](ClassRowScene& s) {
          EXPECT_FLOAT_EQ(static_cast<ShootRoguelikeBuff302201*>(s.buff)->addDuration, 0.5f);
        },
        0.2f),
    Rogue("Speed", 302301, "800", nullptr, Attribute(&PropertyInfo::moveSpeedPerAnim, 800), 0.2f),
    Rogue("PickupRange", 302401, "3000", nullptr,
          Attribute(&PropertyInfo::absorbItemRangePer, 3000), 0.2f),
    Rogue(
        "MoreHitPoints", 302501, "5000", nullptr,
        [](ClassRowScene& s) { EXPECT_EQ(Prop(s.caster).GetHPLimit(), 1500); }, 0.2f),
    Rogue(
        "WiderRanges", 302601, "2500", nullptr,
        [](ClassRowScene& s) {
          EXPECT_FLOAT_EQ(static_cast<ShootRoguelikeBuff302601*>(s.buff)->addRange, 0.25f);
        },
        0.2f),
    Rogue(
        "FasterProjectiles", 302701, "1000", nullptr,
        [](ClassRowScene& s) {
          EXPECT_FLOAT_EQ(static_cast<ShootRoguelikeBuff302701*>(s.buff)->addSpeed, 0.1f);
        },
        0.2f),
    Item(
        "ClearTheMap", 400401,
        [](ClassRowScene& s) {
          // One character for each way the item can act: an ordinary monster that dies, one of
          // type 9 that is left alone, and a boss that just loses hit points.
          s.enemy = s.Add(5, 0, {3.0f, 0.0f, 0.0f});
          s.ally = s.Add(9, 0, {4.0f, 0.0f, 0.0f});
          s.Add(7, 0, {5.0f, 0.0f, 0.0f});
        },
        [](ClassRowScene& s) {
          EXPECT_TRUE(s.enemy->IsDead);
          EXPECT_FALSE(s.ally->IsDead) << "kind Other is left alone";
          const auto& enemies = CharacterManager::Instance()->enemysChars;
          ASSERT_EQ(enemies.size(), 3u);
          // The list keeps the order of adding, and the dead monster is still in it, so the boss
          // is at index 2. Item 4 holds 300, and 1000 - 300 = 700.
          EXPECT_EQ(s.Hp(enemies[2].Get()), 700) << "the boss takes the item's amount";
        }),
    Item("CollectDrops", 400501, nullptr,
         [](ClassRowScene& s) { EXPECT_FALSE(s.caster->HasBuff(400501)); }),
    Item(
        "BloodPackage", 400601, [](ClassRowScene& s) { SetHp(s.caster, 500); },
        [](ClassRowScene& s) {
          EXPECT_FALSE(s.caster->HasBuff(400601));
          // Item 6 holds 2000 ten-thousandths, a fifth of the 1000 limit: 500 + 200 = 700.
          EXPECT_EQ(s.Hp(s.caster), 700) << "a fifth of the limit";
        }),
};

INSTANTIATE_TEST_SUITE_P(RoguelikeBuffs, ClassRowTest, ::testing::ValuesIn(kRogueRows),
                         ClassRowName);

const ClassRow kMazeRows[] = {
    Maze(
        "PeriodicStrikes", 100100, "500, 3, 0, 70, 990201",
        [](ClassRowScene& s) {
          // Two enemies for a count of 3: the spare strike must not hit one of them a second time.
          s.enemy = s.Add(5, 0, {3.0f, 0.0f, 0.0f});
          s.ally = s.Add(5, 0, {-3.0f, 0.0f, 0.0f});
        },
        [](ClassRowScene& s) {
          // One strike of 70 fits into the 0.7 seconds. A second would leave 860.
          EXPECT_EQ(s.Hp(s.enemy), 930);
          EXPECT_EQ(s.Hp(s.ally), 930);
          EXPECT_TRUE(s.enemy->HasBuff(990201));
        },
        0.7f),
    Maze(
        "Execute", 100200, "5000, 0",
        [](ClassRowScene& s) {
          // The perk needs a hit to act on, and the aura supplies it. The hit itself takes 20 of
          // the enemy's 400, so the death can only come from the perk, whose 5000 stands for half
          // of the limit.
          Aura(s);
          s.enemy = s.Add(5, 0, {2.0f, 0.0f, 0.0f});
          SetHp(s.enemy, 400);
        },
        [](ClassRowScene& s) { EXPECT_TRUE(s.enemy->IsDead); }, 0.5f),
    Maze(
        "BurningSteps", 100300, "600, 0",
        [](ClassRowScene& s) {
          MoveTo(s.caster, {3.0f, 0.0f, 0.0f});
          s.enemy = s.Add(5, 0, {3.5f, 0.0f, 0.0f});
        },
        Hurt(990), 0.5f),
    Maze(
        "PowerWhenCooling", 100400, "30, 0",
        [](ClassRowScene& s) {
          // A bare skill with five seconds of cooldown left is all the perk has to find. The
          // expected 30 is a single payment, although the perk runs in every frame of the 0.3
          // seconds.
          auto button = velk::MakeRef<BaseSkillObj>();
          button->CD = 5.0f;
          ShootSkillManager::Instance()->activeSkillList.push_back(button);
        },
        [](ClassRowScene& s) { EXPECT_EQ(Power(s), 30.0f); }, 0.3f),
    Maze("SpeedLater", 100500, "0, 1500", nullptr, Attribute(&PropertyInfo::moveSpeedPerAnim, 1500),
         0.3f),
    Maze(
        "LeechForAllies", 100600, "300, 0",
        [](ClassRowScene& s) { s.caster->characterInfo.gender = 2; },
        Attribute(&PropertyInfo::leechPer, 300), 0.3f, ", buffType = 1"),
    Maze(
        "DamageForWins", 100800, "100, 5", nullptr,
        [](ClassRowScene& s) {
          // Asserted first, because the next line reads through the pointer.
          ASSERT_NE(s.buff->GetPropInfo(), nullptr);
          EXPECT_FLOAT_EQ(s.buff->GetPropInfo()->finalDamagePer, 0.0f) << "no wins yet";
        },
        0.3f),
    Maze(
        "ReductionForWins", 100900, "100, 5", nullptr,
        [](ClassRowScene& s) { ASSERT_NE(s.buff->GetPropInfo(), nullptr); }, 0.3f),
    Maze(
        "ForEachPerk", 101000, "100, 200, 4", nullptr,
        [](ClassRowScene& s) {
          // The scripts count 2 and 3 perks, capped at 4.
          EXPECT_FLOAT_EQ(Prop(s.caster).attackPer, 400.0f);
          // 2 + 3 perks make 5, cut to 4, which gives 4 x 100 = 400 for attack and 4 x 200 = 800
          // for hit points.
          EXPECT_FLOAT_EQ(Prop(s.caster).hpPer, 800.0f);
        },
        0.3f),
    Maze(
        "PayNowHealLater", 101200, "2000, 2500", nullptr,
        [](ClassRowScene& s) { EXPECT_EQ(s.Hp(s.caster), 1000); }, 2.5f),
    Maze(
        "PowerWhenHurt", 101300, "10000, 7",
        [](ClassRowScene& s) {
          // Perk 101201 takes part of its holder's own hit points, here a tenth, which is a simple
          // way to hurt the caster without an enemy.
          s.Run("buffRows[101201] = " + MazeRow(101201, "1000, 0"));
          Give(s.caster, 101201);
        },
        [](ClassRowScene& s) { EXPECT_EQ(Power(s), 7.0f); }, 0.3f),
    Maze(
        "LastStand", 101400, "50, 2000, 1000", [](ClassRowScene& s) { SetHp(s.caster, 400); },
        [](ClassRowScene& s) { EXPECT_EQ(s.Hp(s.caster), 600); }, 3.0f),
    Maze(
        "HealAtTheEnd", 101500, "3000, 0", [](ClassRowScene& s) { SetHp(s.caster, 900); },
        [](ClassRowScene& s) { EXPECT_EQ(s.Hp(s.caster), 1000); }, 1.0f, ", duration = 0.5", true),
    Maze(
        "HealTheWeakest", 101600, "2000, 0",
        [](ClassRowScene& s) {
          // The ally has 300 and the caster 600, so the heal of a fifth of the limit goes to the
          // ally, 300 + 200 = 500, and the holder gets nothing.
          s.ally = s.Add(2, 1, {1.0f, 0.0f, 0.0f});
          SetHp(s.ally, 300);
          SetHp(s.caster, 600);
        },
        [](ClassRowScene& s) {
          EXPECT_EQ(s.Hp(s.ally), 500);
          EXPECT_EQ(s.Hp(s.caster), 600);
        },
        0.3f),
    Maze(
        "PowerAtOnce", 101700, "40, 0", nullptr,
        [](ClassRowScene& s) { EXPECT_EQ(Power(s), 40.0f); }, 0.3f),
    Maze(
        "DamageWhenLow", 101800, "2000, 0", [](ClassRowScene& s) { SetHp(s.caster, 500); },
        Attribute(&PropertyInfo::finalDamagePer, 1000), 0.3f),
    Maze(
        "ShieldWhenCharged", 101900, "0, 3000", nullptr,
        [](ClassRowScene& s) { EXPECT_EQ(s.caster->GetShield(), 300); }, 0.3f),
    Maze("AttackWhenCharged", 102000, "0, 1200", nullptr, Attribute(&PropertyInfo::attackPer, 1200),
         0.3f),
    Maze(
        "AttackPerKill", 102300, "500, 2000",
        [](ClassRowScene& s) {
          Aura(s);
          s.enemy = s.Add(5, 0, {2.0f, 0.0f, 0.0f});
          // Less than one aura hit of 20, so the first hit kills and the perk counts exactly one
          // kill.
          SetHp(s.enemy, 10);
        },
        Attribute(&PropertyInfo::attackPer, 500), 0.5f),
    Maze(
        "AttackPerFallen", 102400, "700, 0",
        [](ClassRowScene& s) {
          s.ally = s.Add(2, 1, {1.0f, 0.0f, 0.0f});
          // Zero hit points are enough to count as fallen here, without going through Kill.
          SetHp(s.ally, 0);
        },
        Attribute(&PropertyInfo::attackPer, 700), 0.3f),
    Maze(
        "ReductionForOneGender", 102600, "800, 0",
        [](ClassRowScene& s) { s.caster->characterInfo.gender = 1; },
        Attribute(&PropertyInfo::finalDamageReducePer, 800), 0.3f),
    Maze(
        "DeathSave", 102700, "5000, 1000",
        [](ClassRowScene& s) {
          // Paying the whole limit at once would kill.
          s.Run("buffRows[101201] = " + MazeRow(101201, "10000, 0"));
          Give(s.caster, 101201);
        },
        [](ClassRowScene& s) {
          EXPECT_FALSE(s.caster->IsDead);
          EXPECT_EQ(s.Hp(s.caster), 1000);
          // The rescue also grants immunity, which is still running when the row ends at 0.3
          // seconds.
          EXPECT_GT(s.caster->GetImmuneTime(), 0.0f);
        },
        0.3f),
    Maze("Orbs", 102800, "1000, 0, 45, 900", EnemyAt({2.0f, 0.0f, 0.0f}), Hurt(955), 2.0f),
    Maze(
        "Rifle", 103700, "2500, 0", nullptr,
        [](ClassRowScene& s) {
          EXPECT_TRUE(Prop(s.caster).rifleScattering);
          EXPECT_FLOAT_EQ(Prop(s.caster).rifleDamagePer, 2500.0f);
        },
        0.3f),
    Maze(
        "GunUpgrade", 103900, "10000, 0",
        [](ClassRowScene& s) {
          // The perk is tied to the gun the caster carries, so weapon 1008 is collected before the
          // aura starts hitting. A few hits of 20 could not bring down 1000 hit points in half a
          // second, so the death is the perk's doing.
          s.caster->CollectWeapon(CharacterManager::Instance()->GetWeaponConfigById(1008), nullptr,
                                  false);
          Aura(s);
          s.enemy = s.Add(5, 0, {2.0f, 0.0f, 0.0f});
        },
        [](ClassRowScene& s) { EXPECT_TRUE(s.enemy->IsDead); }, 0.5f),
    Maze(
        "Laser", 104000, "100, 200, 300", nullptr,
        [](ClassRowScene& s) {
          EXPECT_FLOAT_EQ(Prop(s.caster).laserGunDamagePer, 100.0f);
          // The third argument is a buff id and not an amount, so it is kept as it is and compared
          // as an integer.
          EXPECT_EQ(Prop(s.caster).laserGunPowerStorageMaxAddBuffId, 300);
        },
        0.3f),
    Maze(
        "Ricochet", 104100, "2, 0", nullptr,
        [](ClassRowScene& s) { EXPECT_EQ(Prop(s.caster).trailingEjectionWall, 2); }, 0.3f),
    Maze(
        "Shotgun", 104200, "100, 200, 990201",
        [](ClassRowScene& s) {
          Aura(s);
          s.enemy = s.Add(5, 0, {2.0f, 0.0f, 0.0f});
        },
        [](ClassRowScene& s) {
          EXPECT_FLOAT_EQ(Prop(s.caster).shotgunRepelPer, 200.0f);
          // The perk's third argument names the buff that a hit enemy receives. Its row, 990201,
          // comes from kContent.
          EXPECT_TRUE(s.enemy->HasBuff(990201));
        },
        0.3f),
    Maze(
        "HitPointsLater", 104400, "2000, 0", nullptr,
        [](ClassRowScene& s) {
          // The perk's own values are ready at once, while the caster's total still lacks them.
          // Both are checked so that neither half can change unnoticed.
          EXPECT_FLOAT_EQ(s.buff->GetPropInfo()->hpPer, 2000.0f);
          EXPECT_FLOAT_EQ(Prop(s.caster).hpPer, 0.0f) << "counted at the next rebuild";
        },
        0.3f),
};

INSTANTIATE_TEST_SUITE_P(MazeBuffs, ClassRowTest, ::testing::ValuesIn(kMazeRows), ClassRowName);

/// The roguelike family's rules on the arena: the main player picks upgrades as the roguelike
/// manager hands them over.
class RoguelikeRules : public shooting_test::ArenaWorld {
 protected:
  // `buffRows` is created before kContent runs, because kContent stores a row in it. The
  // configurations come after kContent, as it empties `rogue`.
  void SetUp() override {
    ArenaWorld::SetUp();
    Run(R"(
      buffRows = {}
      function GetBuffCSharpInfo(id) return buffRows[id] end
    )");
    Run(kContent);
    Prepare();
    DefineAttr(100, "hp = 1000, moveSpeed = 4");
    DefineCharacter(20, "chaType = 2, camp = 1, attributeId = 100, bodyRadius = 0.5", true);
    DefineCharacter(50, "chaType = 5, camp = 0, attributeId = 100, bodyRadius = 0.5");
    player = Spawn(20);
    // Blades that orbit for ever, radius 2 at level 1, 3 at level 2.
    Run(Config(300101, "0, 3, 2, 0.6, 2000, 0, 50, 1000, 300, 1.5, 200, 70"));
    // Added after Config, which replaces the whole table for this member and would wipe level 2
    // again.
    Run("rogue['GetShootRoguelikeBuff300101Config'][2] = "
        "{0, 4, 3, 0.6, 2000, 0, 50, 1000, 300, 1.5, 200, 70}");
    // 300101 and 300102 are two ids of the same member, for the replacement tests. All three rows
    // stop at level 2.
    for (int id : {300101, 300102, 302601})
      Run("buffRows[" + std::to_string(id) + "] = " + RogueRow(id, 2));
    Run(Config(302601, "5000"));
  }
  // TryInstance keeps the teardown from creating a manager merely to destroy it. Both go before
  // the arena, while the characters their buffs and skills refer to still exist.
  void TearDown() override {
    if (auto* buffs = ShootBuffManager::TryInstance()) buffs->DestroySelf();
    if (auto* skills = ShootSkillManager::TryInstance()) skills->DestroySelf();
    ArenaWorld::TearDown();
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i)
      Step();
  }
  // Each entry is a configuration request as "name level", in order, so a test can tell which
  // level was loaded and how often.
  std::vector<std::string> Calls() {
    return LuaManager::Instance()->GetLuaGlobalTable<std::vector<std::string>>("calls");
  }
  /// The largest distance of a blade from the player.
  float OrbitRadius(BaseBuffObj* blades) {
    // Measured on the ground around the player, so the height of the blades does not count.
    // Without blades the result is 0.
    float widest = 0.0f;
    const velk::Vector3 centre = player->Position();
    for (const EffectHandle& blade : blades->effectList) {
      const velk::Vector3 at = blade.GetTransform()->GetPosition();
      widest = std::max(widest, std::hypot(at.x - centre.x, at.z - centre.z));
    }
    return widest;
  }

  ChaState* player = nullptr;
};

TEST_F(RoguelikeRules, APickRaisesTheLevelUpToTheRowsMostAndReloadsEachTime) {
  BaseBuffObj* blades = Give(player, 300101);
  Frames(2);
  EXPECT_EQ(blades->stack, 1);
  // The second pick makes a new object, but it is the first one, still held in `blades`, whose
  // stack goes up.
  Give(player, 300101);
  EXPECT_EQ(blades->stack, 2);
  Give(player, 300101);
  EXPECT_EQ(blades->stack, 2) << "kept at maxStack";
  // Three picks, three requests: the third changes no level, yet it reads the configuration again.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"GetShootRoguelikeBuff300101Config 1",
                                               "GetShootRoguelikeBuff300101Config 2",
                                               "GetShootRoguelikeBuff300101Config 2"}));
  Frames(10);
  EXPECT_EQ(blades->effectList.size(), 4u) << "level 2 has four blades";
  // Level 1 orbits at 2, so anything above 2.4 can come only from the radius of 3 at level 2.
  EXPECT_GT(OrbitRadius(blades), 2.4f) << "level 2 orbits at 3";
}

TEST_F(RoguelikeRules, APresetStackLoadsThatLevelFirst) {
  velk::Ref<BaseBuffObj> blades = ShootBuffManager::Instance()->CreateBuffObj(player, 300101);
  // Set before AddBuff, because being added is what loads the configuration. The single request
  // below shows that level 1 is not read on the way.
  blades->stack = 2;
  player->AddBuff(blades.Get());
  Frames(1);
  EXPECT_EQ(Calls(), std::vector<std::string>{"GetShootRoguelikeBuff300101Config 2"});
}

TEST_F(RoguelikeRules, AHigherIdReplacesTheMemberAndReleasesItsBlades) {
  BaseBuffObj* first = Give(player, 300101);
  Frames(3);
  // A copy of the handles, because `first` may be gone once the higher id has replaced it. From
  // here on it is not touched.
  const std::vector<EffectHandle> oldBlades = first->effectList;
  BaseBuffObj* second = Give(player, 300102);
  EXPECT_FALSE(player->buffs.Contains(300101));
  EXPECT_TRUE(player->buffs.Contains(300102));
  // The lower id is refused, so 300102 stays and keeps its blades.
  Give(player, 300101);
  EXPECT_TRUE(player->buffs.Contains(300102)) << "a lower id does not replace";
  for (const EffectHandle& blade : oldBlades)
    EXPECT_TRUE(!blade.Get() || blade.Get()->unUse);
  Frames(2);
  // No configuration exists under 300102's own name. The three blades show that it reads the one
  // shared by its member, at level 1.
  EXPECT_EQ(second->effectList.size(), 3u);
}

TEST_F(RoguelikeRules, TheRangeUpgradeWidensTheOrbitAtTheNextUpdate) {
  BaseBuffObj* blades = Give(player, 300101);
  Frames(10);
  const float before = OrbitRadius(blades);
  EXPECT_GT(before, 1.5f);
  // The bounds before the upgrade lie under 2, clear of the 2.4 asked for afterwards, so the test
  // cannot pass without the widening.
  EXPECT_LT(before, 2.0f);
  Give(player, 302601);
  Frames(10);
  // 2 x (1 + 0.5), the ramps ending a little inside as before.
  EXPECT_GT(OrbitRadius(blades), 2.4f);
  // The blades remember the upgrade's level they last applied, which is how they notice a change
  // at their next update.
  EXPECT_EQ(static_cast<ShootRoguelikeBuffBase*>(blades)->_has302601Level, 1);
}

TEST_F(RoguelikeRules, BladesCutEnemyBullets) {
  velk::test::ServeTemplate("Effects/test/bullet");
  BulletInfo* slow = AddBullet(1, Velk::ShootingGame::EVirtualGunType::Trailing);
  // At one unit a second the bullet cannot slip through the ring between two frames.
  slow->bulletSpeed = 1.0f;
  slow->effectBulletInfo.prefabPath = "Effects/test/bullet";
  slow->effectBulletInfo.lifeTime = 20.0f;
  slow->shape = Velk::ShootingGame::Shape(0.1f);
  DefineWeapon(1, "gunType = 1, ballistic = {1}, attackDistance = 20.0, damagePer = {100}");
  DefineCharacter(51, "chaType = 5, camp = 0, attributeId = 100, bodyRadius = 0.5, armsId = 1");
  // Four units ahead and turned by 180 degrees, so the shot goes straight at the player and has to
  // cross the orbit.
  ChaState* shooter = Spawn(51, {0.0f, 0.0f, 4.0f}, 180.0f);
  Give(player, 300101);
  shooter->StartAttack();
  // A counted reference, so that isDestroy and the position can still be read after the manager
  // has dropped the bullet.
  velk::Ref<Velk::ShootingGame::BulletObj> bullet;
  for (int i = 0; i < 30 && !bullet; ++i) {
    Step();
    if (!bullets->GetAllBulletObj().empty()) bullet = bullets->GetAllBulletObj().front();
  }
  ASSERT_TRUE(bullet);
  // Without this the shooter would go on firing, and a later bullet could spoil the check of the
  // player's hit points.
  shooter->CancelAttack(true);
  // At 1 a second the bullet lingers in the blades' ring for over a second.
  for (int i = 0; i < 120 && !bullet->isDestroy; ++i)
    Step();
  EXPECT_TRUE(bullet->isDestroy);
  EXPECT_GT(bullet->GetPosition().z, 0.8f) << "cut before it reached the player";
  EXPECT_EQ(Hp(player), 1000);
}

TEST_F(RoguelikeRules, AShortOrMissingConfigurationLeavesTheMemberInert) {
  // Two values where a full lightning row has seven. The missiles get no configuration at all, so
  // both ways of lacking data are covered.
  Run(Config(300201, "1000, 3"));
  Run("buffRows[300201] = " + RogueRow(300201));
  Run("buffRows[300701] = " + RogueRow(300701));
  ChaState* enemy = Spawn(50, {2.0f, 0.0f, 0.0f});
  auto* lightning = static_cast<ShootRoguelikeBuffBase*>(Give(player, 300201));
  auto* missiles = static_cast<ShootRoguelikeBuffBase*>(Give(player, 300701));
  Frames(30);
  EXPECT_TRUE(lightning->GetIsInert());
  EXPECT_TRUE(missiles->GetIsInert());
  // The enemy stands within reach of both, so untouched hit points mean that neither of them
  // acted.
  EXPECT_EQ(Hp(enemy), 1000);
  EXPECT_TRUE(player->HasBuff(300201)) << "inert, not removed";
}

TEST(RoguelikeFans, LaunchAnglesFollowTheTableAndSpaceEvenlyBeyondIt) {
  struct Case {
    int32_t count;
    int32_t index;
    float degrees;
  };
  // Beyond the table the angle is the index times the even gap: shot 3 of 9 is 3 x 40 = 120, and
  // shot 11 of 12 is 11 x 30 = 330. The last of 8 is 360 and not 7 x 45 = 315, so that count still
  // comes from the table.
  const Case cases[] = {{1, 0, 90},  {2, 1, 270}, {4, 2, 180}, {6, 0, 30},   {7, 5, 296},
                        {7, 6, 360}, {8, 7, 360}, {9, 3, 120}, {12, 11, 330}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(ShootRoguelikeFanBuff::LaunchAngle(c.count, c.index), c.degrees)
        << c.count << " shots, shot " << c.index;
}

TEST_F(RoguelikeRules, TheSecondFanLaunchesSevenWithTheFullTable) {
  // Stored under 300901, because the second fan reads the first one's configuration.
  Run(Config(300901, "10000, 7, 10, 5, 0.5, 25, 0, 1000"));
  Run("buffRows[301001] = " + RogueRow(301001));
  auto* fan = static_cast<ShootRoguelikeFanBuff*>(Give(player, 301001));
  Frames(5);
  ASSERT_EQ(fan->dirList.size(), 7u);
  // The sixth flies at 296 degrees from the facing, counter-clockwise seen from above.
  const velk::Vector3 sixth = fan->dirList[5];
  // Minus because the angle runs counter-clockwise while yaw grows from +z towards +x. -296 is the
  // same as 64 degrees, so the direction is about (0.90, 0.44).
  const float radians = -296.0f * float(M_PI) / 180.0f;
  EXPECT_NEAR(sixth.x, std::sin(radians), 1e-4f);
  EXPECT_NEAR(sixth.z, std::cos(radians), 1e-4f);
}

TEST_F(RoguelikeRules, TheSecondFanMakesAheadWhatItCanHaveInFlight) {
  // Seven shots every 10.07 s at 5 a second out to 2000: 41 bursts' worth, its lists alike.
  Run(Config(300901, "10000, 7, 10, 5, 0.5, 25, 0, 1000"));
  Run("buffRows[301001] = " + RogueRow(301001));
  auto* fan = static_cast<ShootRoguelikeFanBuff*>(Give(player, 301001));
  Frames(1);
  ShootEffectManager* effects = ShootEffectManager::Instance();
  const int32_t made = effects->GetPooledCount("Effects/test/fx374");
  // 2000 units at 5 a second are 400 seconds of flight, nearly 40 periods of 10.07 seconds. The 41
  // bursts cover that, and with seven shots each make 287 projectiles.
  EXPECT_EQ(made, 41 * 7);
  // The list has room for all of them from the start, so adding a burst later does not have to
  // move it.
  EXPECT_GE(fan->dirList.capacity(), size_t(made));
  // The projectiles come from what was made: the pool gains none, and they fly as any do.
  Frames(5);
  ASSERT_EQ(fan->dirList.size(), 7u);
  EXPECT_EQ(effects->GetPooledCount("Effects/test/fx374"), made);
  // The position is copied, so the later distance compares two moments of the same projectile.
  const velk::Vector3 first = fan->effectList[0].GetTransform()->GetPosition();
  Frames(3);
  EXPECT_GT(velk::Vector3::Distance(fan->effectList[0].GetTransform()->GetPosition(), first), 0.1f);
}

TEST_F(RoguelikeRules, SevenBottlesAreThrownWholeDegreesApart) {
  Run(Config(300601, "0, 7, 1000, 1.5, 3, 10, 30, 0, 500"));
  Run("buffRows[300601] = " + RogueRow(300601));
  BaseBuffObj* bottles = Give(player, 300601);
  Frames(1);
  ASSERT_EQ(bottles->effectList.size(), 7u);
  // 360 / 7 truncated to 51, turning away from +x: the last gap is 54 degrees.
  for (size_t i = 0; i < 7; ++i) {
    const velk::Vector3 at = bottles->effectList[i].GetTransform()->GetPosition();
    // Bottle 1 stands at -51 degrees, about (-0.78, 0.63), and bottle 6 at -306. Exact sevenths of
    // a circle would be off by almost half a degree per bottle and fail the margin of 1e-4.
    const float radians = -51.0f * float(i) * float(M_PI) / 180.0f;
    EXPECT_NEAR(at.x, std::sin(radians), 1e-4f) << "bottle " << i;
    EXPECT_NEAR(at.z, std::cos(radians), 1e-4f) << "bottle " << i;
    EXPECT_NEAR(at.y, 1.0f, 1e-4f);
  }
}

TEST_F(RoguelikeRules, AGunLevelWithoutAWeaponRowKeepsTheHoldersGun) {
  Run(Config(301201, "7002"));
  // Level 2 names a weapon that has no row, while level 1 is valid, so the failure comes with an
  // upgrade and not with the first pick.
  Run("rogue['GetShootRoguelikeBuff301201Config'][2] = {9999}");
  Run("buffRows[301201] = " + RogueRow(301201, 2));
  BaseBuffObj* gun = Give(player, 301201);
  Frames(1);
  ASSERT_EQ(player->GetCurrWeaponObj(false)->GetWeaponInfo()->id, 7002);
  // Starts listening just before the second pick, so the error can only come from that one.
  velk::LogCapture log;
  Give(player, 301201);
  EXPECT_EQ(gun->stack, 2);
  // The level goes up although the gun cannot be made, and the holder is not left without a
  // weapon.
  EXPECT_EQ(player->GetCurrWeaponObj(false)->GetWeaponInfo()->id, 7002);
  EXPECT_TRUE(log.Contains("no weapon row 9999", velk::LogLevel::Error));
}

TEST_F(RoguelikeRules, AReplacedWeaponHandsItsLoopSoundBack) {
  ShootAudioManager* audio = ShootAudioManager::Instance();
  // Called by hand, so that the audio manager is set up before the blades ask for a source.
  audio->DoAwake();
  Give(player, 300101);
  Frames(2);
  ASSERT_EQ(audio->IdleLoopSourceCount(), 0) << "the blades' burst plays its loop";
  // Mid-burst, for the blades never stop: the loop would otherwise sound on with no owner.
  Give(player, 300102);
  // Checked before any further frame: the old blades have to return the source during the
  // replacement itself, not at some later update.
  EXPECT_EQ(audio->IdleLoopSourceCount(), 1);
  Frames(2);
  EXPECT_EQ(audio->IdleLoopSourceCount(), 0) << "the new blades take the source again";
}

TEST_F(RoguelikeRules, AShotgunPerkOnASelfHealPutsItsBuffOnTheHolder) {
  Run("buffRows[104201] = " + MazeRow(104201, "100, 200, 990201"));
  Run("buffRows[400601] = {id = 400601, buffType = 0, args = {0, 0}}");
  Give(player, 104201);
  Frames(1);
  // The blood package heals with the holder as its own attacker, inside the holder's own walk.
  Give(player, 400601);
  Frames(2);
  EXPECT_TRUE(player->HasBuff(990201));
  EXPECT_TRUE(player->HasBuff(104201));
}

}  // namespace
}  // namespace shoot_skill_test
