// Runs the rows of every package of skill and buff classes (see class_rows.h), and rows of this
// framework's own that keep the runner honest.
#include "class_rows.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace shoot_skill_test {

void ClassRowTest::RunRow(const ClassRow& row) {
  if (row.prepare) row.prepare();
  const char* table = row.isBuff ? "buffRows" : "skillRows";
  Run(std::string(table) + "[" + std::to_string(row.id) + "] = " + row.config);

  ClassRowScene scene;
  scene.Add = [this](int32_t chaType, int32_t camp, velk::Vector3 position) {
    ChaState* character = Character(chaType, camp, 1 + lastChaId);
    velk::SceneObject* body = velk::SceneObject::Create("ClassRowCharacter");
    body->GetTransform()->SetPosition(position);
    character->transform = body->GetTransform();
    return character;
  };
  scene.Run = [this](const std::string& code) { Run(code); };
  scene.Hp = [](ChaState* character) {
    return character && character->resource ? character->resource->hp : 0;
  };
  scene.caster = scene.Add(row.casterType, row.casterCamp, velk::Vector3::Zero());
  if (row.arrange) row.arrange(scene);

  velk::Ref<BaseSkillObj> skill;
  velk::Ref<BaseBuffObj> buff;
  if (row.isBuff) {
    buff = Buffs()->CreateBuffObj(scene.caster, row.id);
    scene.buff = buff.Get();
    ASSERT_TRUE(scene.caster->AddBuff(buff.Get())) << "the buff was not added";
  } else {
    skill = Skills()->CreateSkillObjById(scene.caster, row.id, false);
    scene.skill = skill.Get();
    Skills()->PlaySkill(skill.Get());
    ASSERT_TRUE(skill->isRunning) << "the skill did not start";
  }

  const float step = 1.0f / 30.0f;
  bool ended = false;
  for (float time = 0.0f; time < row.seconds && !ended; time += step) {
    Skills()->DoUpdate(step);
    for (const velk::Ref<ChaState>& character : characters)
      character->UpdateSkillBuff(step);
    ended = row.isBuff ? !scene.caster->buffs.Contains(row.id) : !skill->isRunning;
  }
  if (row.ends)
    EXPECT_TRUE(ended) << row.name << " was still running after " << row.seconds << " s";
  if (row.check) row.check(scene);
}

TEST_P(ClassRowTest, RunsToItsEndWithItsMainEffect) { RunRow(GetParam()); }

namespace {

/// The framework's own class: a skill that ends after half a second.
class ShortSkill : public BaseSkillObj {
 public:
  void DoUpdate(float deltaTime) override {
    timeElapsed += deltaTime;
    if (timeElapsed >= 0.5f) isFinish = true;
  }
};

void ShortSkills() {
  ShootSkillManager::Instance()->skillTypeDict[990100] = [] {
    return velk::Ref<BaseSkillObj>(new ShortSkill());
  };
}

const ClassRow kRunnerRows[] = {
    {.name = "ShortSkill",
     .id = 990101,
     .config = "{id = 990101, skillType = 5}",
     .prepare = ShortSkills,
     .seconds = 1.0f,
     .check = [](ClassRowScene& s) { EXPECT_NEAR(s.skill->timeElapsed, 0.5f, 0.04f); }},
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
           EXPECT_TRUE(s.caster->HasBuff(990301));
           EXPECT_FALSE(s.caster->GetControlState().canMove);
         }},
};

INSTANTIATE_TEST_SUITE_P(Framework, ClassRowTest, ::testing::ValuesIn(kRunnerRows), ClassRowName);

}  // namespace
}  // namespace shoot_skill_test
