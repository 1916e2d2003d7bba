// The road of one missile with real loads: the scripts' quality table, the role configuration, the
// effect object's template loaded by name and instantiated within the budget, the job's flight to
// the target and the hit effect it leaves.
#include <gtest/gtest.h>

#include <string>

#include "../battle_fixture.h"
#include "battle/effects/effect_mngr.h"
#include "battle/effects/hub/p_effect_hub.h"
#include "battle/effects/kinds/p_effect_kinds.h"
#include "battle/skills/role_anim_attach.h"
#include "battle/skills/role_anim_show.h"
#include "battle/skills/skill_config_manager.h"
#include "common/effects/n_art_gfx_player.h"
#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/actors/base/dynamic_actor.h"

namespace {

using Parallal::PEffect;
using Parallal::PEffectHub;
using Parallal::PEffectShow;

constexpr int32_t kRole = 21;

// Builds on the scripts, resources and scene of BattleWorld, so templates are loaded by path here
// rather than handed to the actors.
class EffectWorldTest : public battle_test::BattleWorld {
 protected:
  // The quality table is in place before Start, so the manager can take its count from it: the
  // starting level is 0, which gives 4 - 0 = 4.
  void SetUp() override {
    BattleWorld::SetUp();
    AddEffect("fx/missile");
    AddEffect("fx/hit");
    Run(R"(QualityConfig = {
      GetEffectCountByLevel = function(level) return 4 - level end,
      GetWorldEffectTotalFreq = function(level) return -1 end,
    })");
    EffectMngr::Instance()->Start();
    Configure();
  }
  void TearDown() override {
    if (auto* effects = EffectMngr::TryInstance()) effects->OnDestroy();
    if (auto* config = SkillConfigManager::TryInstance()) config->OnDestroy();
    BattleWorld::TearDown();
  }
  /// A template served by name whose root carries an effect player.
  static void AddEffect(const std::string& path) {
    velk::SceneObject* root = velk::SceneObject::Create(path);
    root->AddComponent<NArtToolkit::NArtGFXPlayer>()->maxDuration = 1.0f;
    const std::string json = velk::PrefabAsset::ToJson(*root);
    root->Destroy();
    // The JSON is captured by value, so each load can read a new asset from it after root and the
    // local string are gone.
    velk::BuiltinResources::Register(path, [path, json]() -> velk::Ref<velk::Asset> {
      std::string error;
      return velk::PrefabAsset::FromJson(path, json, error);
    });
  }
  void Configure() {
    auto item = velk::MakeRef<BulletItem>();
    item->bulletType = int32_t(BulletType::missileBullet);
    item->objPath = "fx/missile";
    item->scale = 1.0f;
    item->speed = 10.0f;
    item->maxTime = 5.0f;
    // This text names the hit by its id and must match hit->id below; without the match the
    // missile would have no hit effect to leave.
    item->attachId = "3";
    item->otherParm.otherParm2 = 720.0f;
    auto action = velk::MakeRef<RoleAction>();
    action->actionType = int32_t(AnimType::Attack);
    action->bulletItem.push_back(item);
    auto role = velk::MakeRef<RoleItem>();
    role->roleId = kRole;
    role->roleAnim.push_back(action);
    roles->roleItem.push_back(role);
    auto hit = velk::MakeRef<AttachObj>();
    hit->id = 3;
    hit->targetType = "0";
    hit->attachEffect = "fx/hit";
    hit->attachTime = 0.5f;
    hit->attachScle = 1.0f;
    hits->attachItem.push_back(hit);
    SkillConfigManager::Instance()->IndexRoleEffects(roles.Get());
    SkillConfigManager::Instance()->IndexAttachEffects(hits.Get());
  }
  // Pump runs between BeginFrame and Tick, so a load delivered in this frame is known to the
  // manager when it does its work.
  void Frame() {
    _clock.Advance(kStep);
    velk::Time::BeginFrame();
    Pump();
    EffectMngr::Instance()->Tick(kStep);
    EffectMngr::Instance()->Update();
  }

  static constexpr float kStep = 0.05f;
  // Both are made with the fixture, because Configure fills them during SetUp.
  velk::Ref<RoleAnimShow> roles = velk::MakeRef<RoleAnimShow>();
  velk::Ref<RoleAnimAttach> hits = velk::MakeRef<RoleAnimAttach>();
};

TEST_F(EffectWorldTest, MissileFliesToItsTargetAndLeavesAHit) {
  EffectMngr* effects = EffectMngr::Instance();
  EXPECT_EQ(effects->GetEffectAnimCountByEffectLv(kRole), 4) << "from the scripts' table";
  auto soldier = velk::MakeRef<DynamicActor>();
  PEffectHub* hub = effects->SpawnEffectHub();
  hub->InitSoldier(&soldier->transAgent(), nullptr, 1.0f);
  hub->InitRoleId(kRole);
  hub->OnEnmyChange(9, true, {0.0f, 1.0f, 10.0f}, 0, 0.2f);
  hub->ChangeAnim(AnimType::Attack, 10.0f, 0.0f, 1.0f, 1.0f, true);
  velk::Ref<PEffect> missile(hub->RelatedList().at(0).Get());
  // Four frames are 0.2 s, enough for the load, the instantiation and the start. At speed 10 the
  // missile covers at most about 2 of its 10 units in that time.
  for (int i = 0; i < 4; ++i)
    Frame();
  ASSERT_EQ(missile->stage(), PEffect::Stage::Showing);
  EffectActor* object = missile->GetActor();
  ASSERT_TRUE(object && object->IsValid()) << "loaded by name and instantiated";
  EXPECT_TRUE(object->Player()->IsPlaying());
  const float before = object->GetrootTrans()->GetPosition().z;
  Frame();
  EXPECT_GT(object->GetrootTrans()->GetPosition().z, before) << "the job moves it toward z";

  velk::Ref<PEffectShow> hit;
  // The way of about 10 units at speed 10 takes near 1 s. Sixty frames allow 3 s, and with the
  // five before them that stays under the 5 s of maxTime, so the missile must end by arriving and
  // not by its time.
  for (int i = 0; i < 60 && missile; ++i) {
    Frame();
    // The hit is looked for after each frame, also the one in which the missile ends, and the
    // reference holds the last one found for the checks below.
    for (const auto& effect : hub->RelatedList())
      if (auto* shown = velk::Cast<PEffectShow>(effect.Get())) hit = velk::Ref<PEffectShow>(shown);
  }
  EXPECT_FALSE(missile) << "arrived and given back";
  ASSERT_TRUE(hit) << "the hit effect shows where the missile arrived";
  // The missile moves about 0.5 units a frame, so it can end a little off the exact point; 1.5
  // leaves room for that.
  EXPECT_LT((hit->position() - velk::Vector3(0.0f, 1.0f, 10.0f)).Magnitude(), 1.5f);
  EXPECT_EQ(effects->IdleCount("fx/missile"), 1) << "the missile's object went back to its pool";
}

TEST_F(EffectWorldTest, AQualityTableOfTheWrongKindIsLoggedAndSkipped) {
  // One function of the table is replaced and the rest stays. The manager is then started anew, so
  // its count is the initial 10 and not the 4 taken from the table in SetUp.
  Run(R"(QualityConfig.GetEffectCountByLevel = function(level) return "many" end)");
  EffectMngr::Instance()->OnDestroy();
  EffectMngr* effects = EffectMngr::Instance();
  effects->Start();
  velk::LogCapture log;
  effects->SetCurEffectLevel(EffectLevel::Low);
  EXPECT_TRUE(log.Contains("QualityConfig", velk::LogLevel::Error));
  EXPECT_EQ(effects->GetEffectAnimCountByEffectLv(), 10) << "the count keeps its last value";
  EXPECT_EQ(effects->GetEffectAnimCountByEffectLv(kRole), 10);
}

}  // namespace
