/*
 * Skill action records are checked as plain data, without a scene or a player. An action's kind
 * decides how its resource name becomes a path, and which of its fields its description uses. The
 * last test loads a whole config from JSON and looks skills up by name, which also shows that
 * fields left out of the source keep their defaults.
 */
#include "battle/modelskill/role_skill_config.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/content/data_asset.h"

namespace {

// Only the kind and the resource name are set, so the other fields show the record's defaults.
velk::Ref<skillActionData> Action(int type, std::string res) {
  auto action = velk::MakeRef<skillActionData>();
  action->actionType = type;
  action->actionResName = std::move(res);
  return action;
}

TEST(RoleSkillConfigTest, ResourcePathsByKind) {
  struct Case {
    int type;
    const char* res;
    const char* path;
  };
  // Kinds 1 and 11 share the animation folder, and 2, 3 and 6 have folders of their own. The other
  // kinds listed give the name back unchanged, so an empty name stays an empty path.
  const Case cases[] = {
      {1, "hero_attack", "models/anim/hero_attack"},
      {11, "wing_flap", "models/anim/wing_flap"},
      {2, "fx_slash", "models/prefabs/fx_slash"},
      {3, "hero_yell", "audio/herovoice/hero_yell"},
      {6, "mat_glow", "models/materials/mat_glow"},
      {5, "Velk/Unlit/Flash", "Velk/Unlit/Flash"},
      {4, "any/thing", "any/thing"},
      {7, "p", "p"},
      {10, "", ""},
      {12, "x", "x"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Action(c.type, c.res)->GetResPath(), c.path) << "kind " << c.type;
}

TEST(RoleSkillConfigTest, ANewRecordRunsToThePassEndAtNormalSpeed) {
  skillActionData action;
  EXPECT_FLOAT_EQ(action.lastTime, -1.0f);
  EXPECT_FLOAT_EQ(action.speed, 1.0f);
  EXPECT_EQ(action.ToString(), "");
}

TEST(RoleSkillConfigTest, DescriptionsNameTheKindAndTheSetParts) {
  auto effect = Action(2, "fx_slash");
  effect->beginDelayTime = 0.5f;
  effect->bindBone = true;
  effect->boneName = "hand_r";
  effect->lastTime = 1.25f;
  EXPECT_EQ(effect->ToDesc(), "开始0.5秒之后，播放特效 fx_slash并绑定在hand_r上持续1.25秒");
  // An event takes its name from boneName, not from the resource name: "roar" appears in the text
  // and "ignored" does not.
  auto event = Action(4, "ignored");
  event->boneName = "roar";
  event->curveParamKey = "_Dissolve";
  event->colorParamKey = "_Tint";
  EXPECT_EQ(event->ToDesc(), "开始0秒之后，播放事件 roar修改_Dissolve参数修改_Tint参数");
}

TEST(RoleSkillConfigTest, TheFirstSkillOfANameIsFoundAndDependenciesListEveryAction) {
  const char* source = R"({"format": "velk.data", "version": 1, "type": "RoleSkillConfig",
    "fields": {"actionDatas": [
      {"$type": "RoleSkillData", "fields": {"name": "attack", "duration": 2, "bLoop": false,
        "skillActions": [
          {"$type": "skillActionData", "fields": {"actionType": 1, "actionResName": "hit"}},
          {"$type": "skillActionData", "fields": {"actionType": 4, "boneName": "shout"}}]}},
      {"$type": "RoleSkillData", "fields": {"name": "attack", "duration": 9}}]}})";
  std::string error;
  auto asset = velk::DataAsset::FromJson("hero_skills", source, error);
  ASSERT_TRUE(asset) << error;
  const auto* config = asset->ValueAs<RoleSkillConfig>();
  ASSERT_NE(config, nullptr);
  ASSERT_NE(config->GetSkillData("attack"), nullptr);
  EXPECT_FLOAT_EQ(config->GetSkillData("attack")->duration, 2.0f);
  EXPECT_TRUE(config->CheckContainName("attack"));
  // The lookup is case-sensitive.
  EXPECT_FALSE(config->CheckContainName("Attack"));
  EXPECT_FLOAT_EQ(config->GetSkillData("attack")->skillActions[1]->lastTime, -1.0f);
  // The list keeps one element per action in order, and an action without a resource adds an empty
  // string. Callers must therefore expect empty paths. The second "attack" record has no actions
  // and adds nothing.
  EXPECT_EQ(config->GetDependces(), (std::vector<std::string>{"models/anim/hit", ""}));
}

}  // namespace
