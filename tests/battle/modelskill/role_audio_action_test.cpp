// The voice action of model skills: the scripts hear of a voice's start and end once, and the
// action gives back exactly the clip holds it took.
#include <gtest/gtest.h>

#include "../audio/audio_fixture.h"
#include "battle/modelskill/base_skill_action_mgr.h"
#include "battle/modelskill/model_skill_player.h"
#include "battle/modelskill/role_skill.h"
#include "battle/modelskill/role_skill_config.h"
#include "engine/scene/scene_object.h"

namespace {

constexpr const char* kVoice = "audio/herovoice/hero_yell";

class RoleAudioActionTest : public audio_test::AudioWorld {
 protected:
  void SetUp() override {
    AudioWorld::SetUp();
    AddClip(kVoice, 1.0f);
    auto voice = velk::MakeRef<skillActionData>();
    voice->actionType = 3;
    voice->actionResName = "hero_yell";
    auto skill = velk::MakeRef<RoleSkillData>();
    skill->name = "yell";
    skill->duration = 2.0f;
    skill->skillActions = {voice};
    auto player = velk::MakeRef<ModelSkillPlayer>();
    player->config = velk::MakeRef<RoleSkillConfig>();
    player->config->actionDatas = {skill};
    player->skillValueNames[0] = "yell";
    velk::SceneObject* model = velk::SceneObject::Create("hero_model");
    model->AddComponent<velk::AudioSource>();
    auto manager = velk::MakeRef<BaseSkillActionMgr>();
    manager->skillPlayers = {player};
    model->AddComponent(manager);
    skills = manager.Get();
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      _clock.Advance(audio_test::kFrame);
      Frames();
    }
  }

  BaseSkillActionMgr* skills = nullptr;
};

TEST_F(RoleAudioActionTest, AVoiceStoppedWhilePlayingEndsOnceAndEveryHoldGoesBack) {
  skills->PlayModelSkill(0, nullptr, nullptr, false, nullptr);
  Run(5);
  EXPECT_EQ(TakeLog(), "9551(2,1) ");
  EXPECT_EQ(Refs(kVoice), 2) << "one hold for the preload, one for the play";
  skills->StopModelSkill();
  EXPECT_EQ(TakeLog(), "9551(2,0) ");
  EXPECT_EQ(Refs(kVoice), 1);
  Run(80);  // the play runs to its end; the stopped voice says nothing more
  EXPECT_EQ(TakeLog(), "");
  EXPECT_EQ(Refs(kVoice), 1);
  skills->DestoryAllRes(true);
  EXPECT_EQ(Refs(kVoice), 0);
}

TEST_F(RoleAudioActionTest, AVoiceThatEndsByItselfIsReportedOnceAndItsPlayHoldGoesAtTheEnd) {
  skills->PlayModelSkill(0, nullptr, nullptr, false, nullptr);
  Run(45);  // the one-second voice has ended
  EXPECT_EQ(TakeLog(), "9551(2,1) 9551(2,0) ");
  Run(30);  // the skill's end stops the action
  EXPECT_EQ(TakeLog(), "");
  EXPECT_EQ(Refs(kVoice), 1);
  skills->DestoryAllRes(false);
  EXPECT_EQ(Refs(kVoice), 0);
}

}  // namespace
