// The skill framework: configuration fetches, the class key rule, cooldowns and cost, playing by
// type, the buttons and the running list.
#include <string>

#include "engine/base/error.h"
#include "skill_fixture.h"

namespace shoot_skill_test {
namespace {

// Drives the level's skill manager with rows written into the scripts and checks what it hands
// back: records, cooldowns, costs, button slots and the running list. A test registers a recording
// class under a class key, writes a row, then creates or plays the skill by its id. The recording
// class keeps counters per skill and one static journal shared by the skills, so tests that
// compare the journal clear it after their setup. The class table belongs to the manager of the
// current level, which is why registrations are made again in the tests that need them.
class SkillFrameworkTest : public SkillWorld {
 protected:
  /// A skill row of `id` in the scripts.
  void Row(int32_t id, int32_t skillType, float cooldown = 10.0f, float initialCooldown = 0.2f,
           const std::string& extra = "") {
    // `extra` is pasted straight before the closing brace, so it has to begin with a comma. A row
    // must be in place before its id is first asked for: a record once fetched is kept, and a
    // later change to the row would not be seen.
    Run("skillRows[" + std::to_string(id) + "] = {id = " + std::to_string(id) +
        ", skillType = " + std::to_string(skillType) + ", cooldown = " + std::to_string(cooldown) +
        ", initialCooldown = " + std::to_string(initialCooldown) + extra + "}");
  }
  // Gives null when the skill is of another class, which the last test uses as its check. The
  // other callers dereference the result at once, so they must have registered the recording class
  // for the key first.
  static RecordingSkill* Recording(BaseSkillObj* skill) {
    return dynamic_cast<RecordingSkill*>(skill);
  }
};

TEST_F(SkillFrameworkTest, ConfigurationsAreFetchedOnceAndUnknownIdsEveryTime) {
  Row(990101, 3, 10.0f, 0.2f, ", consume = 4, heroVoicePath = {'a', 'b'}");
  const SkillInfo& first = Skills()->GetSkillConfigById(990101);
  const SkillInfo& second = Skills()->GetSkillConfigById(990101);
  // Equal addresses show that both calls return one stored record, and the call count of 1 in the
  // scripts confirms that the second never reached them.
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(first.consume, 4);
  EXPECT_EQ(first.heroVoicePath.size(), 2u);
  EXPECT_EQ(first.releaseType, 0);  // absent keys keep their defaults
  EXPECT_EQ(SkillCalls(990101), 1);

  EXPECT_EQ(Skills()->GetSkillConfigById(990777).id, 0);
  EXPECT_EQ(Skills()->GetSkillConfigById(990777).skillType, 0);
  // A miss is not remembered: the two reads above cost two script calls, so a row added later
  // under that id can still be found.
  EXPECT_EQ(SkillCalls(990777), 2);
}

TEST_F(SkillFrameworkTest, ARowThatIsNoSkillRecordGivesTheEmptyRecord) {
  // The id is fine by itself, but 7 stands where a list is wanted. The record is given up as a
  // whole, so even the id reads 0 afterwards.
  Run("skillRows[990102] = {id = 990102, heroVoicePath = 7}");
  EXPECT_EQ(Skills()->GetSkillConfigById(990102).id, 0);
}

TEST_F(SkillFrameworkTest, TheClassKeyIsTheFamilyExceptForPassiveAndTowerSkills) {
  RecordSkillsOf(0);
  RecordSkillsOf(1);
  RecordSkillsOf(990100);
  // The family is the id with its last two digits cleared: 990105 gives 990100, while 990205 gives
  // 990200, which nobody registered. Type 1 goes to key 0 and type 4 to key 1 whatever their ids
  // are.
  Row(101405, 1);
  Row(990177, 4);
  Row(990105, 3);
  Row(990205, 3);
  EXPECT_EQ(Skills()->CreateSkillObjById(nullptr, 101405, true)->skillClassType, 0);
  EXPECT_EQ(Skills()->CreateSkillObjById(nullptr, 990177, true)->skillClassType, 1);
  EXPECT_EQ(Skills()->CreateSkillObjById(nullptr, 990105, true)->skillClassType, 990100);
  // A family without a class makes nothing.
  EXPECT_THROW(Skills()->CreateSkillObjById(nullptr, 990205, true), velk::KeyError);
}

// One row of the cooldown table. `reduction` is in ten-thousandths, so 2000 takes off 20 %: 10 s
// become 8 s. It sits on the caster's properties, hence a skill without a caster keeps the full 10
// s.
struct CooldownCase {
  int32_t skillType;
  // Chooses the row's initialCooldown (0.2 s here) instead of its cooldown (10 s).
  bool initial;
  float reduction;
  bool withCaster;
  float expected;
};

// The second case fixes the order of the steps: 0.2 s is raised to the floor of 0.5 s and then cut
// by 20 % to 0.4 s. Reducing first would give 0.16 s and end at 0.5 s.
TEST_F(SkillFrameworkTest, CooldownsFollowTheFlagTheFloorAndTheReduction) {
  RecordSkillsOf(0);
  RecordSkillsOf(990100);
  Row(990101, 1, 10.0f, 0.2f);
  Row(990102, 3, 10.0f, 0.2f);
  const CooldownCase cases[] = {
      // The passive floor of 0.5 s comes before the reduction.
      {1, true, 0.0f, false, 0.5f},
      {1, true, 2000.0f, true, 0.4f},
      {3, true, 0.0f, true, 0.2f},
      {3, false, 2000.0f, true, 8.0f},
      {3, false, 2000.0f, false, 10.0f},
      // Not clamped: beyond 100 % the cooldown turns negative.
      {3, false, 15000.0f, true, -5.0f},
  };
  for (const CooldownCase& c : cases) {
    ChaState* caster = c.withCaster ? Character(1, 1, 1, 1000, c.reduction) : nullptr;
    const int32_t id = c.skillType == 1 ? 990101 : 990102;
    auto skill = Skills()->CreateSkillObjById(caster, id, c.initial);
    EXPECT_NEAR(skill->CD, c.expected, 1e-5f)
        << "type " << c.skillType << " initial " << c.initial << " reduction " << c.reduction;
  }
}

TEST_F(SkillFrameworkTest, ReleaseConditionsAndCost) {
  RecordSkillsOf(990100);
  // With an initial cooldown of 0 the skill is ready as soon as it is made, so the conditions can
  // hold below without any update.
  Row(990101, 3, 10.0f, 0.0f, ", consume = 5");
  ChaState* caster = Character(1, 1);
  // The fixed reduction is subtracted from the row's cost: 5 - 7 = -2.
  caster->GetProperty()->powerConsumeReductionFixed = 7;
  auto skill = Skills()->CreateSkillObjById(caster, 990101, true);
  EXPECT_EQ(skill->GetConsume(), -2);  // no clamp
  EXPECT_FALSE(skill->GetCheckNoConsume());
  caster->GetProperty()->powerConsumeProbabilityReturn = 10000;
  EXPECT_TRUE(skill->GetCheckNoConsume());
  EXPECT_TRUE(skill->MeetConditions());
  // The smallest rest of a cooldown blocks the skill. It is set back to 0 before the caster dies,
  // so that the last check can fail only because of the death.
  skill->CD = 0.01f;
  EXPECT_FALSE(skill->MeetConditions());
  skill->CD = 0.0f;
  caster->IsDead = true;
  EXPECT_FALSE(skill->MeetConditions());
}

TEST_F(SkillFrameworkTest, PlayingByType) {
  RecordSkillsOf(0);
  RecordSkillsOf(1);
  RecordSkillsOf(990100);
  ChaState* caster = Character(1, 1);
  for (int32_t type = 0; type <= 6; ++type)
    Row(990110 + type, type);

  // Types 0, 1 and 5 start and run; 3, 4 and unknown types do nothing.
  for (int32_t type : {0, 1, 5, 3, 4, 6}) {
    // Made with the full cooldown of 10 s, yet three of the types start: PlaySkill does not ask
    // MeetConditions, so that check is left to its callers.
    auto skill = Skills()->CreateSkillObjById(caster, 990110 + type, false);
    Skills()->PlaySkill(skill.Get());
    const bool runs = type == 0 || type == 1 || type == 5;
    EXPECT_EQ(skill->isRunning, runs) << "type " << type;
    EXPECT_EQ(Recording(skill.Get())->starts, runs ? 1 : 0) << "type " << type;
  }
  EXPECT_EQ(Skills()->runningSkillList.size(), 3u);

  // A kept AI skill is replaced in the caster's map by a fresh copy with the full cooldown.
  auto kept = Skills()->CreateSkillObjById(caster, 990112, true);
  // Stored before key 1, so that the order check at the end tells replacing from removing and
  // adding again, which would leave key 1 in front.
  caster->skills.Set(990112, kept);
  caster->skills.Set(1, Skills()->CreateSkillObjById(caster, 990110, true));
  Skills()->PlaySkill(kept.Get());
  BaseSkillObj* fresh = caster->skills.At(990112).Get();
  EXPECT_NE(fresh, kept.Get());
  EXPECT_FALSE(fresh->isRunning);
  // The kept skill was made with the initial cooldown of 0.2 s, so 10 s can only come from a copy
  // made with the full one.
  EXPECT_FLOAT_EQ(fresh->CD, 10.0f);
  EXPECT_EQ(Skills()->runningSkillList.back().Get(), kept.Get());
  // Replaced in place: the map keeps its order.
  EXPECT_EQ(caster->skills.begin()->key, 990112);
}

TEST_F(SkillFrameworkTest, ReleasingAButtonPutsAFreshCopyInItsSlot) {
  RecordSkillsOf(990100);
  ChaState* caster = Character(1, 1, 1, 1000, 2000.0f);
  for (int32_t i = 0; i < 3; ++i) {
    Row(990101 + i, 3, 10.0f, 1.0f);
    Skills()->AddActiveSkill(caster, 990101 + i);
  }
  Skills()->AddActiveSkill(caster, 0);  // ignored
  ASSERT_EQ(Skills()->activeSkillList.size(), 3u);
  EXPECT_NEAR(Skills()->GetActiveSkillDataByIndex(2)->CD, 0.8f, 1e-5f);
  // Reading a slot outside the list gives null, whereas playing one throws, as checked further
  // down.
  EXPECT_EQ(Skills()->GetActiveSkillDataByIndex(3), nullptr);
  EXPECT_EQ(Skills()->GetActiveSkillDataByIndex(-1), nullptr);

  // Holds the skill beyond the moment its slot is refilled, so that its address and release
  // position can still be compared.
  velk::Ref<BaseSkillObj> released(Skills()->GetActiveSkillDataByIndex(2));
  Skills()->PlayActiveSkill(2, nullptr, {1.0f, 0.0f, 2.0f}, velk::Quaternion::Identity());
  BaseSkillObj* slot = Skills()->GetActiveSkillDataByIndex(2);
  EXPECT_NE(slot, released.Get());
  EXPECT_NEAR(slot->CD, 8.0f, 1e-5f);
  EXPECT_EQ(Skills()->runningSkillList.back().Get(), released.Get());
  EXPECT_FLOAT_EQ(released->releasePos.z, 2.0f);
  EXPECT_THROW(Skills()->PlayActiveSkill(3, nullptr, {}, velk::Quaternion::Identity()),
               velk::IndexError);
  EXPECT_THROW(Skills()->PlayActiveSkill(-1, nullptr, {}, velk::Quaternion::Identity()),
               velk::IndexError);

  // Waiting buttons cool down in the manager's update: 0.8 - 0.5 = 0.3 s for the untouched slot
  // and 8.0 - 0.5 = 7.5 s for the refilled one.
  Skills()->DoUpdate(0.5f);
  EXPECT_NEAR(Skills()->GetActiveSkillDataByIndex(0)->CD, 0.3f, 1e-5f);
  EXPECT_NEAR(Skills()->GetActiveSkillDataByIndex(2)->CD, 7.5f, 1e-5f);
}

TEST_F(SkillFrameworkTest, TheRunningListRetiresFinishedSkillsWithoutSkippingAny) {
  RecordSkillsOf(990100);
  for (int32_t id : {990101, 990102, 990103})
    Row(id, 5);
  auto first = Skills()->CreateSkillObjById(nullptr, 990101, false);
  auto middle = Skills()->CreateSkillObjById(nullptr, 990102, false);
  auto last = Skills()->CreateSkillObjById(nullptr, 990103, false);
  // Has to be set before the skill is played, because the flag is read in DoStart.
  Recording(middle.Get())->finishAtStart = true;
  Recording(last.Get())->updatesToFinish = 2;
  for (auto* skill : {first.Get(), middle.Get(), last.Get()})
    Skills()->PlaySkill(skill);

  RecordingSkill::journal.clear();
  Skills()->DoUpdate(0.1f);
  // The skill that finished at its start runs one update and is retired in the same step; the
  // one after it is not skipped.
  EXPECT_EQ(RecordingSkill::journal, (std::vector<std::string>{"update 990101", "update 990102",
                                                               "destroy 990102", "update 990103"}));
  EXPECT_FALSE(middle->isRunning);
  ASSERT_EQ(Skills()->runningSkillList.size(), 2u);
  // The last skill reaches its second update here and retires. The first has no limit on its
  // updates and stays as the one entry left.
  Skills()->DoUpdate(0.1f);
  EXPECT_EQ(Skills()->runningSkillList.size(), 1u);
  EXPECT_EQ(Recording(last.Get())->destroys, 1);
}

TEST_F(SkillFrameworkTest, ASkillStartedDuringTheWalkRunsInTheSameStep) {
  class Starter : public RecordingSkill {
   public:
    void DoUpdate(float deltaTime) override {
      RecordingSkill::DoUpdate(deltaTime);
      // Both ids belong to family 990100, so the started skill is a Starter too. The id check
      // keeps it from starting further skills, and the update count keeps the first from doing so
      // again.
      if (info->id == 990101 && updates == 1)
        ShootSkillManager::Instance()->PlaySkill(nullptr, 990102);
    }
  };
  Skills()->skillTypeDict[990100] = [] { return velk::Ref<BaseSkillObj>(new Starter()); };
  Row(990101, 5);
  Row(990102, 5);
  Skills()->PlaySkill(nullptr, 990101);
  RecordingSkill::journal.clear();
  Skills()->DoUpdate(0.1f);
  EXPECT_EQ(RecordingSkill::journal,
            (std::vector<std::string>{"update 990101", "start 990102", "update 990102"}));
}

TEST_F(SkillFrameworkTest, LevelEndCleansUpEveryRunningSkillEvenWhenOneFails) {
  RecordSkillsOf(990100);
  Row(990101, 5);
  Row(990102, 5);
  auto failing = Skills()->PlaySkill(nullptr, 990101);
  auto other = Skills()->PlaySkill(nullptr, 990102);
  // The counter rises before the throw, so the failing skill still shows one destroy. DestroySelf
  // must hold the error back and go on to the next skill.
  Recording(failing.Get())->throwOnDestroy = true;
  Skills()->DestroySelf();
  EXPECT_EQ(Recording(failing.Get())->destroys, 1);
  EXPECT_EQ(Recording(other.Get())->destroys, 1);
  // Teardown paths reach the manager without making a new one.
  EXPECT_EQ(ShootSkillManager::TryInstance(), nullptr);
}

TEST_F(SkillFrameworkTest, MovingToTheReleasePointStopsInsideTheRange) {
  RecordSkillsOf(990100);
  Row(990101, 3, 10.0f, 0.0f, ", releaseDistance = 3");
  ChaState* caster = Character(1, 1);
  auto skill = Skills()->CreateSkillObjById(caster, 990101, false);
  // No position and no target: the world origin, where the caster stands.
  EXPECT_TRUE(skill->MoveToReleasePos());
  // The point lies 10 units from the caster at the origin, beyond the release distance of 3, so
  // the skill still has to move.
  skill->SetReleaseData(nullptr, {10.0f, 0.0f, 0.0f}, velk::Quaternion::Identity());
  EXPECT_FALSE(skill->MoveToReleasePos());
}

TEST_F(SkillFrameworkTest, SkillsLetGoOfACharacterThatMovedOnToAnotherLife) {
  RecordSkillsOf(990100);
  Row(990101, 3);
  ChaState* caster = Character(1, 1);
  ChaState* target = Character(5, 0);
  auto skill = Skills()->CreateSkillObjById(caster, 990101, false);
  skill->SetLockSkillTarget(target);
  EXPECT_EQ(skill->GetLockSkillTarget(), target);
  // The pointer stays valid, so only the changed id can tell the skill that this is no longer its
  // target. The fixture counts ids up from 1, so 999 and 998 belong to nobody else here.
  target->chaId = 999;  // pooled and reused
  EXPECT_EQ(skill->GetLockSkillTarget(), nullptr);
  caster->chaId = 998;
  EXPECT_EQ(skill->GetCaster(), nullptr);
  EXPECT_FALSE(skill->MeetConditions());
}

TEST_F(SkillFrameworkTest, AClassKeyKeepsItsFirstClassAndEachLevelCopiesTheTables) {
  class Other : public BaseSkillObj {};
  ShootClassTables& tables = ShootClassTables::Get();
  // These tables outlive a level and are copied when the manager is made, so both registrations
  // must come before the first use of Skills().
  tables.AddSkillClass(990900, [] { return velk::Ref<BaseSkillObj>(new RecordingSkill()); });
  tables.AddSkillClass(990900, [] { return velk::Ref<BaseSkillObj>(new Other()); });
  Row(990901, 3);
  auto skill = Skills()->CreateSkillObjById(nullptr, 990901, false);
  EXPECT_NE(Recording(skill.Get()), nullptr);
  tables.RemoveSkillClass(990900);
  // The level keeps the copy it was made with.
  EXPECT_NO_THROW(Skills()->CreateSkillObjById(nullptr, 990901, false));
}

}  // namespace
}  // namespace shoot_skill_test
