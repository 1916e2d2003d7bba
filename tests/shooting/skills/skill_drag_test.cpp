// The skill button: long presses with their true/false protocol, taps that release tap-only skills
// at once or toggle a click-mode aim, and the scripts' side of it.
#include <string>

#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/event_data.h"
#include "engine/ui/rect_transform.h"
#include "shooting/skills/u_shoot_skill_drag.h"
#include "skill_fixture.h"

namespace shoot_skill_test {
namespace {

// Drives a real button component with hand-made pointer events and checks the outcome in the
// release manager, the skill lists and Lua globals. A test first adds a skill row through
// Button(), binds the returned index with SetSkillData, then sends down, up, click or drag calls
// in the order a UI would. Time passes only when Frames() ticks the loop, so a hold lasts exactly
// as many frames as the test asks for. The release manager is reached through its singleton, so
// two buttons in one test compete for the same current aim.
class SkillDragTest : public SkillWorld {
 protected:
  void SetUp() override {
    SkillWorld::SetUp();
    RecordSkillsOf(990100);
    caster = Character(1, 1);
    release = ShootSkillReleaseManager::Instance();
    release->Start();
    button = MakeButton("SkillButton", {200.0f, 200.0f});
    // With a 100 pixel button centred at 200, its edges lie at 150 and 250 on both axes, so this
    // point is its middle and 600 is far outside.
    inside.position = {200.0f, 200.0f};
    outside.position = {600.0f, 600.0f};
  }

  /// A button of 100 x 100 pixels centred at `centre` (no UI camera: canvas units are pixels).
  static UShootSkillDrag* MakeButton(const std::string& name, velk::Vector2 centre) {
    velk::SceneObject* object = velk::RectTransform::CreateObject(name);
    auto* rect = velk::Cast<velk::RectTransform>(object->GetTransform());
    rect->SetSizeDelta({100.0f, 100.0f});
    rect->SetPosition({centre.x, centre.y, 0.0f});
    return object->AddComponent<UShootSkillDrag>();
  }

  int32_t Button(int32_t releaseType, float cooldown = 0.0f) {
    // The id follows the list size, so ids and indices rise together: with an empty list the first
    // call makes row 990101 and returns 0, the second makes 990102 and returns 1. The Lua row must
    // exist before AddActiveSkill is given its id.
    const int32_t id = 990101 + int32_t(Skills()->activeSkillList.size());
    Run("skillRows[" + std::to_string(id) + "] = {id = " + std::to_string(id) +
        ", skillType = 3, initialCooldown = " + std::to_string(cooldown) +
        ", releaseType = " + std::to_string(releaseType) + "}");
    Skills()->AddActiveSkill(caster, id);
    return int32_t(Skills()->activeSkillList.size()) - 1;
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i)
      velk::FrameLoop::Tick();
  }
  // Reads the Lua table the listeners append to; a test must set it to an empty table before the
  // first press.
  std::vector<std::string> Events() { return Global<std::vector<std::string>>("presses"); }

  ChaState* caster = nullptr;
  ShootSkillReleaseManager* release = nullptr;
  UShootSkillDrag* button = nullptr;
  velk::PointerEventData inside;
  velk::PointerEventData outside;
};

TEST_F(SkillDragTest, ALongPressFiresOnceAndItsReleaseEndsItAndBlocksTheTap) {
  const int32_t index = Button(2);
  button->SetSkillData(index);
  Run("presses = {}");
  // The lambda captures nothing, so it records through a Lua global; appending at #presses + 1
  // keeps the order of the calls.
  button->AddLongPressListener(UShootSkillDrag::LongPressListener::Closure(nullptr, [](bool on) {
    LuaManager::Instance()->LoadString(std::string("presses[#presses + 1] = ") +
                                       (on ? "'on'" : "'off'"));
  }));
  button->OnPointerDown(inside);
  // Ten frames are about 0.33 s, still short of the threshold; the next ten bring the hold to
  // about 0.67 s.
  Frames(10);
  EXPECT_TRUE(Events().empty());
  Frames(10);  // 0.5 s of real time at 30 frames a second
  EXPECT_EQ(Events(), (std::vector<std::string>{"on"}));
  // One more second of holding must add no second "on"; the list checked after the release would
  // show it.
  Frames(30);
  button->OnPointerUp(inside);
  EXPECT_EQ(Events(), (std::vector<std::string>{"on", "off"}));
  button->OnPointerClick(inside);
  EXPECT_EQ(release->GetCurSkillData(), nullptr);
}

TEST_F(SkillDragTest, DraggingOutOfTheButtonStartsOneAimAndEndsAFiredLongPress) {
  const int32_t index = Button(2);
  button->SetSkillData(index);
  Run("presses = {}");
  button->AddLongPressListener(UShootSkillDrag::LongPressListener::Closure(nullptr, [](bool on) {
    LuaManager::Instance()->LoadString(std::string("presses[#presses + 1] = ") +
                                       (on ? "'on'" : "'off'"));
  }));
  button->OnPointerDown(inside);
  Frames(20);
  // Dragging within the button's bounds starts no aim; only the later move outside does.
  button->OnBeginDrag(inside);
  button->OnDrag(inside);
  EXPECT_EQ(release->GetCurSkillData(), nullptr);
  outside.pointerId = 4;
  button->OnDrag(outside);
  EXPECT_TRUE(release->CheckSkillIsDragingByIndex(index));
  EXPECT_FALSE(release->GetIsClickSkill());
  EXPECT_EQ(Events(), (std::vector<std::string>{"on", "off"}));
  // Keeps the aimed skill for an identity check: a further drag outside must carry on with this
  // object, not begin another aim.
  velk::Ref<BaseSkillObj> aimed(release->GetCurSkillData());
  button->OnDrag(outside);
  EXPECT_EQ(release->GetCurSkillData(), aimed.Get());
  button->OnEndDrag(outside);
}

TEST_F(SkillDragTest, WithoutAListenerAHeldPressNeverCounts) {
  button->SetSkillData(Button(2));
  button->OnPointerDown(inside);
  // About 1.33 s, well past the 0.5 s threshold, so only the absent listener keeps this from
  // counting as a long press.
  Frames(40);
  button->OnPointerUp(inside);
  button->OnPointerClick(inside);
  // The tap is a tap: a click-mode aim starts.
  EXPECT_TRUE(release->GetIsClickSkill());
  // Removing when nothing is registered must leave the count at 0, not push it to -1 or -2.
  button->RemoveLongPressListener(nullptr);
  button->RemoveLongPressListener(nullptr);
  EXPECT_EQ(button->GetLongPressListenEventCount(), 0);
}

TEST_F(SkillDragTest, TappingTogglesTheClickModeAimAndAnotherButtonTakesOver) {
  const int32_t first = Button(2);
  const int32_t second = Button(4);
  button->SetSkillData(first);
  button->OnPointerClick(inside);
  EXPECT_TRUE(release->CheckSkillIsDragingByIndex(first));
  EXPECT_TRUE(release->GetIsBulletTime());
  button->OnPointerClick(inside);
  EXPECT_EQ(release->GetCurSkillData(), nullptr);
  EXPECT_FALSE(release->GetIsBulletTime());

  // Starts the first button's aim again, so that the second button has one to take over.
  button->OnPointerClick(inside);
  UShootSkillDrag* other = MakeButton("OtherButton", {400.0f, 200.0f});
  other->SetSkillData(second);
  other->OnPointerClick(inside);
  EXPECT_TRUE(release->CheckSkillIsDragingByIndex(second));
  // The first button heard that its aim ended: its next tap starts a new aim.
  button->OnPointerClick(inside);
  EXPECT_TRUE(release->CheckSkillIsDragingByIndex(first));
}

TEST_F(SkillDragTest, ATapOnlySkillIsReleasedAtOnceWithoutBulletTime) {
  const int32_t index = Button(5);
  button->SetSkillData(index);
  // Taken before the tap because the release puts a different object in the slot, while the old
  // one goes on as the running skill.
  velk::Ref<BaseSkillObj> before(Skills()->GetActiveSkillDataByIndex(index));
  button->OnPointerClick(inside);
  EXPECT_FALSE(release->GetIsBulletTime());
  EXPECT_TRUE(before->isRunning);
  EXPECT_NE(Skills()->GetActiveSkillDataByIndex(index), before.Get());
  // Cooling down now: a second tap releases nothing.
  Skills()->GetActiveSkillDataByIndex(index)->CD = 3.0f;
  button->OnPointerClick(inside);
  // The one entry comes from the first tap; a release by the second would make it two.
  EXPECT_EQ(Skills()->runningSkillList.size(), 1u);
}

TEST_F(SkillDragTest, AnUnboundOrBadlyBoundButtonDoesNothing) {
  // Puts a valid skill at index 0, so the unbound button's tap cannot pass merely because the list
  // is empty.
  Button(2);
  button->OnPointerClick(inside);
  // A negative index is stored as -1, whatever its value.
  button->SetSkillData(-4);
  EXPECT_EQ(button->GetSkillIndex(), -1);
  button->OnPointerClick(inside);
  // Only index 0 exists here, so 9 is past the end of the list.
  button->SetSkillData(9);
  button->OnPointerClick(inside);
  button->OnDrag(inside);
  EXPECT_EQ(release->GetCurSkillData(), nullptr);
}

TEST_F(SkillDragTest, ScriptsReachTheButtonsAndTheRelease) {
  const int32_t index = Button(2, 4.0f);
  // The script uses index 0 directly, which is what Button() returned for the only skill. Results
  // go into globals for the checks below, and the aim is sampled on both sides of
  // ControlReleaseSkill(true), which must end it as well as set the ban.
  LuaManager::Instance()->LoadString(R"(
    local game = Native.Velk.ShootingGame
    local skill = game.ShootSkillManager.Instance:GetActiveSkillDataByIndex(0)
    scriptCD = skill.CD
    scriptType = skill.SkillInfo.releaseType
    local release = game.ShootSkillReleaseManager.Instance
    release:StartClickReleaseSkillById(nil, 0)
    scriptAiming = release:CheckSkillIsDragingByIndex(0)
    release:ControlReleaseSkill(true)
    scriptAimingAfterBan = release:CheckSkillIsDragingByIndex(0)
  )");
  (void)index;
  // No frame is ticked in this test, so the cooldown still has its full starting value.
  EXPECT_FLOAT_EQ(Global<float>("scriptCD"), 4.0f);
  EXPECT_EQ(Global<int32_t>("scriptType"), 2);
  EXPECT_TRUE(Global<bool>("scriptAiming"));
  EXPECT_FALSE(Global<bool>("scriptAimingAfterBan"));
  EXPECT_TRUE(release->GetBanRelease());
}

}  // namespace
}  // namespace shoot_skill_test
