// Runs the rows of every package of skill and buff classes (see class_rows.h), and rows of this
// framework's own that keep the runner honest.
#include "class_rows.h"

#include "engine/tween/tween.h"
#include "shooting/runtime/character/shape.h"
#include "shooting/skills/shoot_buff_manager.h"
#include "shooting/skills/shoot_skill_manager.h"

namespace shoot_skill_test {

using Velk::ShootingGame::ShootBuffManager;
using Velk::ShootingGame::ShootSkillManager;

// Turns one ClassRow into a complete short game: script tables and a shared attribute record are
// set up, the row's caster and characters are spawned, and its skill or buff is created, started
// and stepped frame by frame until it ends or time runs out. The row's hooks run in a fixed order:
// prepare, arrange, release, then check. The managers are destroyed after each test, so classes
// registered by one row do not reach the next. The rows at the end cover a skill that ends itself,
// a buff that expires and one that stays.
void ClassRowTest::SetUp() {
  ArenaWorld::SetUp();
  // Both tables start empty for each test, and an id without a row makes the lookup return nil.
  Run(R"(
    skillRows = {}
    buffRows = {}
    function GetSkillCSharpInfo(id) return skillRows[id] end
    function GetBuffCSharpInfo(id) return buffRows[id] end
  )");
  // Every character made by a scene's Add uses this record, so the hit points that rows expect are
  // counted down from 1000.
  DefineAttr(100, "hp = 1000, moveSpeed = 4");
}

// The managers hold the class tables that prepare may have changed, so they go before the arena is
// torn down. TryInstance avoids creating a manager just to destroy it.
void ClassRowTest::TearDown() {
  if (auto* skills = ShootSkillManager::TryInstance()) skills->DestroySelf();
  if (auto* buffs = ShootBuffManager::TryInstance()) buffs->DestroySelf();
  ArenaWorld::TearDown();
}

void ClassRowTest::RunRow(const ClassRow& row) {
  if (row.prepare) row.prepare();
  const char* table = row.isBuff ? "buffRows" : "skillRows";
  Run(std::string(table) + "[" + std::to_string(row.id) + "] = " + row.config);

  ClassRowScene scene;
  scene.Add = [this](int32_t chaType, int32_t camp, velk::Vector3 position) {
    // Ids with a leading 2x are heroes' records, others monsters'.
    const bool hero = camp == 1;
    // Each character takes a new id, so its record does not overwrite that of one spawned earlier
    // in the row.
    const int32_t id = hero ? nextHeroId++ : nextEnemyId++;
    DefineCharacter(id,
                    "chaType = " + std::to_string(chaType) + ", camp = " + std::to_string(camp) +
                        ", attributeId = 100, bodyRadius = 0.5",
                    hero);
    return Spawn(id, position);
  };
  scene.Run = [this](const std::string& code) { Run(code); };
  scene.Hp = [this](ChaState* character) { return Hp(character); };
  scene.caster = scene.Add(row.casterType, row.casterCamp, velk::Vector3::Zero());
  // A failed ASSERT returns from RunRow at once, so the row's hooks below can rely on a caster.
  ASSERT_NE(scene.caster, nullptr);
  if (row.arrange) row.arrange(scene);

  // These references live until the function returns, so the raw pointers in the scene and the
  // isRunning test below stay valid after the manager or the caster has let the object go.
  velk::Ref<BaseSkillObj> skill;
  velk::Ref<BaseBuffObj> buff;
  if (row.isBuff) {
    buff = ShootBuffManager::Instance()->CreateBuffObj(scene.caster, row.id);
    scene.buff = buff.Get();
    if (row.release) row.release(scene);
    ASSERT_TRUE(scene.caster->AddBuff(buff.Get())) << "the buff was not added";
  } else {
    skill = ShootSkillManager::Instance()->CreateSkillObjById(scene.caster, row.id, false);
    scene.skill = skill.Get();
    if (row.release) row.release(scene);
    ShootSkillManager::Instance()->PlaySkill(skill.Get());
    ASSERT_TRUE(skill->isRunning) << "the skill did not start";
  }

  bool ended = false;
  for (float time = 0.0f; time < row.seconds && !ended; time += kStep) {
    // Tweens step here rather than through the frame loop's hook, which a scene reset of an
    // earlier test takes away.
    velk::TweenManager::Update(kStep, kStep);
    registry->DoUpdate(kStep);
    bullets->DoUpdate(kStep);
    if (auto* effects = Velk::ShootingGame::ShootEffectManager::TryInstance())
      effects->DoUpdate(kStep);
    ShootSkillManager::Instance()->DoUpdate(kStep);
    // Damage is stepped after characters, bullets, effects and skills, so hits they cause in this
    // frame are already known to it.
    damage->DoUpdate();
    velk::ObjectHeap::FlushFrameEnd();
    // A buff has ended when the caster no longer holds its id, a skill when it stops running. The
    // test comes after a full frame, so the last frame's damage is settled before check runs.
    ended = row.isBuff ? !scene.caster->buffs.Contains(row.id) : !skill->isRunning;
  }
  if (row.ends)
    EXPECT_TRUE(ended) << row.name << " was still running after " << row.seconds << " s";
  if (row.check) row.check(scene);
}

TEST_P(ClassRowTest, RunsToItsEndWithItsMainEffect) { RunRow(GetParam()); }

namespace {

/// The framework's own class: a skill that deals its damage once and ends after half a second.
class StrikeSkill : public BaseSkillObj {
 public:
  void DoUpdate(float deltaTime) override {
    timeElapsed += deltaTime;
    ChaState* caster = GetCaster();
    if (!struck && caster) {
      // Set before the search, so the skill strikes at most once even if no target is found.
      // Without a caster it stays false and the next frame tries again.
      struck = true;
      using namespace Velk::ShootingGame;
      const auto& found = CharacterManager::Instance()->SearchTargetByPos(
          Shape(5.0f), caster->Position(), 0.0f, int32_t(ECamp::Enemy), caster->chaId, true);
      if (!found.empty())
        DamageManager::Instance()->DoDamage(caster, nullptr, found.front().Get(), info->fixedDamage,
                                            info->damagePer, EDamageType::Skill, false);
    }
    if (timeElapsed >= 0.5f) isFinish = true;
  }
  bool struck = false;
};

void StrikeSkills() {
  // The key is the family id, so the row's skill 990101 gets this class.
  ShootSkillManager::Instance()->skillTypeDict[990100] = [] {
    return velk::Ref<BaseSkillObj>(new StrikeSkill());
  };
}

const ClassRow kRunnerRows[] = {
    {.name = "StrikeSkill",
     .id = 990101,
     .config = "{id = 990101, skillType = 5, fixedDamage = 120}",
     .prepare = StrikeSkills,
     .arrange =
         [](ClassRowScene& s) {
           // At distance 2 the enemy is inside the strike's radius of 5. One hit leaves 1000 - 120
           // = 880; a second would leave 760.
           s.enemy = s.Add(5, 0, {2.0f, 0.0f, 0.0f});
         },
     .seconds = 1.0f,
     .check = [](ClassRowScene& s) { EXPECT_EQ(s.Hp(s.enemy), 880); }},
    {.name = "TimedAttributeBuff",
     .isBuff = true,
     .id = 990201,
     .config = "{id = 990201, buffType = 1, args = {2, 500}, duration = 0.5}",
     .seconds = 1.0f,
     .check = [](ClassRowScene& s) { EXPECT_FALSE(s.caster->HasBuff(990201)); }},
    {.name = "PermanentStun",
     .isBuff = true,
     .id = 990301,
     .config = "{id = 990301, buffType = 9, args = {0, 0}}",
     .seconds = 1.0f,
     .ends = false,
     .check =
         [](ClassRowScene& s) {
           // The row gives no duration, so the buff must still be held, and still block movement,
           // after the full second.
           EXPECT_TRUE(s.caster->HasBuff(990301));
           EXPECT_FALSE(s.caster->GetControlState().canMove);
         }},
};

INSTANTIATE_TEST_SUITE_P(Framework, ClassRowTest, ::testing::ValuesIn(kRunnerRows), ClassRowName);

}  // namespace
}  // namespace shoot_skill_test
