// Skill release: aims start only for a button that can be aimed, bullet time runs exactly from
// the start of an aim to its end, and every way an aim ends puts the world's look and pace back.
#include <string>

#include "engine/gfx/light.h"
#include "engine/gfx/shader.h"
#include "engine/input/input.h"
#include "skill_fixture.h"
#include "ui/kit/u_input.h"

namespace shoot_skill_test {
namespace {

// Walks the release manager through aims begun by touch or click and checks that the pace, fog,
// darkness and current skill return to normal however the aim ends. A test adds a button, starts
// an aim by the button's index, then steps frames in which injected touches or the caster's state
// end it. Time scale, fog and shader values are global, so the fixture sets a known look before
// the manager starts.
class SkillReleaseTest : public SkillWorld {
 protected:
  void SetUp() override {
    SkillWorld::SetUp();
    velk::Input::Reset();
    velk::RenderSettings::fogColor = kFog;
    velk::Shader::SetGlobalFloat("_GlobalDarkness", 0.0f);
    release = ShootSkillReleaseManager::Instance();
    release->Start();
    RecordSkillsOf(990100);
    caster = Character(1, 1);
  }
  // The input goes first and the base last, since the base ends the release manager and drops the
  // characters that `caster` points to.
  void TearDown() override {
    velk::Input::Reset();
    if (UInput* input = UInput::TryInstance()) input->OnDestroy();
    SkillWorld::TearDown();
  }

  /// A skill button of release type `releaseType`.
  int32_t Button(int32_t releaseType) {
    // Ids count up from 990101, so the buttons stay in family 990100, the only one registered
    // here. The result is the slot index, not the id, and the release calls take that index.
    const int32_t id = 990101 + int32_t(Skills()->activeSkillList.size());
    Run("skillRows[" + std::to_string(id) + "] = {id = " + std::to_string(id) +
        ", skillType = 3, releaseType = " + std::to_string(releaseType) +
        ", releaseDistance = 5, releaseParam1 = 4, releaseParam2 = 6}");
    Skills()->AddActiveSkill(caster, id);
    return int32_t(Skills()->activeSkillList.size()) - 1;
  }
  // The input's frame begins before the manager ticks, so a touch has to be injected before this
  // call to count in the same step.
  void Frame() {
    velk::Input::BeginFrame();
    release->Tick(1.0f / 30.0f);
  }
  void ExpectNormalPace() {
    EXPECT_FALSE(release->GetIsBulletTime());
    EXPECT_FLOAT_EQ(velk::Time::TimeScale(), 1.0f);
    EXPECT_EQ(velk::RenderSettings::fogColor, kFog);
    EXPECT_FLOAT_EQ(velk::Shader::GetGlobalFloat("_GlobalDarkness"), 0.0f);
    EXPECT_EQ(release->GetCurSkillData(), nullptr);
  }

  // Unlike the black fog of an aim, so a colour that was not put back shows.
  static constexpr velk::Color kFog{0.3f, 0.4f, 0.5f, 1.0f};
  ShootSkillReleaseManager* release = nullptr;
  ChaState* caster = nullptr;
};

TEST_F(SkillReleaseTest, AnAimSlowsAndDarkensTheWorldAndACancelPutsItBack) {
  const int32_t aoe = Button(2);
  release->StartReleaseSkillById(nullptr, aoe, 0);
  EXPECT_TRUE(release->CheckSkillIsDragingByIndex(aoe));
  EXPECT_FALSE(release->CheckSkillIsDragingByIndex(aoe + 1));
  EXPECT_TRUE(release->GetIsBulletTime());
  EXPECT_FLOAT_EQ(velk::Time::TimeScale(), 0.025f);
  EXPECT_EQ(velk::RenderSettings::fogColor, velk::Color(0.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_FLOAT_EQ(velk::Shader::GetGlobalFloat("_GlobalDarkness"), 0.85f);
  // Entering twice keeps the colour saved the first time.
  release->EnterBulletTime();
  release->CancelSkill();
  ExpectNormalPace();
  EXPECT_TRUE(Skills()->runningSkillList.empty());
}

TEST_F(SkillReleaseTest, AButtonThatCannotBeAimedNeverStartsBulletTime) {
  const int32_t unknownType = Button(9);
  release->StartReleaseSkillById(nullptr, unknownType, 0);
  ExpectNormalPace();
  // Only slot 0 exists, so 7 and -1 test both sides of the range, by drag and by click. Neither
  // may throw or leave the world slowed.
  release->StartReleaseSkillById(nullptr, 7, 0);
  release->StartClickReleaseSkillById(nullptr, -1);
  ExpectNormalPace();
}

TEST_F(SkillReleaseTest, ABanCancelsTheAimAndRefusesNewOnes) {
  const int32_t aoe = Button(2);
  release->StartReleaseSkillById(nullptr, aoe, 0);
  release->ControlReleaseSkill(true);
  ExpectNormalPace();
  // Both ways of starting are tried while the ban holds, since either could slip past it alone.
  release->StartReleaseSkillById(nullptr, aoe, 0);
  release->StartClickReleaseSkillById(nullptr, aoe);
  ExpectNormalPace();
  release->ControlReleaseSkill(false);
  release->StartClickReleaseSkillById(nullptr, aoe);
  EXPECT_TRUE(release->GetIsClickSkill());
  EXPECT_TRUE(release->GetIsBulletTime());
}

TEST_F(SkillReleaseTest, TheCastersDeathEndsTheAimInTheNextStep) {
  const int32_t aoe = Button(2);
  release->StartReleaseSkillById(nullptr, aoe, 0);
  // One step with a living caster shows that the aim survives a tick, so the end after the next
  // step is due to the death.
  Frame();
  EXPECT_TRUE(release->GetIsBulletTime());
  caster->IsDead = true;
  Frame();
  ExpectNormalPace();
}

TEST_F(SkillReleaseTest, ACancelledTouchEndsTheAimWithoutARelease) {
  const int32_t aoe = Button(2);
  velk::Input::InjectTouch(3, velk::TouchPhase::Began, {400.0f, 300.0f});
  Frame();
  release->StartReleaseSkillById(nullptr, aoe, 3);
  // The same finger id as the aim's. A cancelled touch must not count as a lifted finger, which
  // would try to release the skill.
  velk::Input::InjectTouch(3, velk::TouchPhase::Canceled, {410.0f, 300.0f});
  Frame();
  ExpectNormalPace();
  EXPECT_TRUE(Skills()->runningSkillList.empty());
}

TEST_F(SkillReleaseTest, AnInvalidAimReleasesNothingButStillEnds) {
  const int32_t aoe = Button(2);
  velk::Input::InjectTouch(1, velk::TouchPhase::Began, {400.0f, 300.0f});
  Frame();
  release->StartReleaseSkillById(nullptr, aoe, 1);
  velk::Input::InjectTouch(1, velk::TouchPhase::Ended, {400.0f, 300.0f});
  Frame();
  // No ground under the finger (no camera, no navigation mesh): not valid.
  ExpectNormalPace();
  EXPECT_TRUE(Skills()->runningSkillList.empty());
}

TEST_F(SkillReleaseTest, AFailedTowerPlacementAsksTheScriptsForTheHint) {
  // Fails for lack of ground like the aim above, but release type 1 also tells the player: the
  // manager calls showHintTip, which the test scripts record in `hints`.
  const int32_t tower = Button(1);
  velk::Input::InjectTouch(1, velk::TouchPhase::Began, {400.0f, 300.0f});
  Frame();
  release->StartReleaseSkillById(nullptr, tower, 1);
  velk::Input::InjectTouch(1, velk::TouchPhase::Ended, {400.0f, 300.0f});
  Frame();
  ExpectNormalPace();
  EXPECT_EQ(Global<std::vector<std::string>>("hints"),
            (std::vector<std::string>{"shoot_tower_red"}));
}

TEST_F(SkillReleaseTest, MapFrameHelpers) {
  // A turn of 90 degrees about y takes x = 1, z = 0 to x = 0, z = -1. The offset then shows in the
  // height: 2 + 1 = 3.
  const velk::Vector3 turned =
      ShootSkillReleaseManager::RotateAngle(90.0f, {1.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
  EXPECT_NEAR(turned.x, 0.0f, 1e-5f);
  EXPECT_NEAR(turned.z, -1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(turned.y, 3.0f);
  // Rounds x and z down, not towards zero: -0.5 becomes -1 and 2.9 becomes 2. The height is left
  // alone.
  const velk::Vector3 snapped = ShootSkillReleaseManager::AdjustPos({-0.5f, 7.0f, 2.9f});
  EXPECT_FLOAT_EQ(snapped.x, -1.0f);
  EXPECT_FLOAT_EQ(snapped.y, 7.0f);
  EXPECT_FLOAT_EQ(snapped.z, 2.0f);
}

TEST_F(SkillReleaseTest, ALevelWithoutAimedButtonsIsReadyAtOnceAndQuittingResetsIt) {
  // Release type 5 gives the manager nothing to load for aiming, so it reports ready right after
  // EnterLevel, without a single frame.
  Button(5);
  release->EnterLevel();
  EXPECT_TRUE(release->GetPreLoadFinish());
  release->ControlReleaseSkill(true);
  release->QuitLevel();
  EXPECT_FALSE(release->GetPreLoadFinish());
  EXPECT_FALSE(release->GetBanRelease());
}

}  // namespace
}  // namespace shoot_skill_test
