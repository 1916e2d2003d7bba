// The touch controls and the input manager's orders, and the pickups with their pool.
#include <gtest/gtest.h>

#include <cmath>

#include "../fixture/level_fixture.h"
#include "engine/lua/lua_delegate.h"
#include "engine/ui/rect_transform.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/runtime/input/input_manager.h"
#include "shooting/runtime/level/shoot_roguelike_manager.h"
#include "shooting/runtime/power/shoot_power.h"
#include "shooting/runtime/power/shoot_power_manager.h"

namespace shooting_test {
namespace {

using Velk::ShootingGame::ButtonState;
using Velk::ShootingGame::InputManager;
using Velk::ShootingGame::ShootItem;
using Velk::ShootingGame::ShootPowerManager;
using Velk::ShootingGame::UniversalButton;

// Feeds pointer positions and finger ids straight into UniversalButton, and follows a stick's
// direction through InputManager into the main player's move order. Button tests need only the UI
// elements built by the helpers, while those with a player load a level first. The pickup test
// spawns items through ShootPowerManager, lets frames carry them to the player and hands them back
// to the manager. Model loads are answered only when the test pumps them, which lets it choose
// what happens while one is pending.
class ControlsTest : public LevelWorld {
 protected:
  /// A UI element of `width` at (0, 0) with the component T.
  template <class T>
  T* Element(const std::string& name, float width, velk::Transform* parent = nullptr) {
    velk::SceneObject* object = velk::RectTransform::CreateObject(name, parent);
    // The cast is unchecked and relies on CreateObject giving the object a RectTransform as its
    // transform.
    auto* rect = static_cast<velk::RectTransform*>(object->GetTransform());
    rect->SetSizeDelta({width, width});
    // A RectTransform is already there as the object's transform, so it is returned rather than
    // added as a second component.
    if constexpr (std::is_same_v<T, velk::RectTransform>) {
      return rect;
    } else {
      return object->AddComponent<T>();
    }
  }
  /// An aimable button of radius 50 with an aiming circle of radius 100 and a cancel zone of
  /// radius 20 at (300, 0).
  UniversalButton* AimButton() {
    // Sizes are full widths, so each radius is half of the number: 100 gives 50, 200 gives 100 and
    // 40 gives 20.
    UniversalButton* button = Element<UniversalButton>("button", 100);
    button->isAimable = true;
    button->aimer = Element<velk::RectTransform>("aimer", 200);
    button->pointer = Element<velk::RectTransform>("pointer", 20);
    velk::RectTransform* zone = Element<velk::RectTransform>("zone", 40);
    zone->SetAnchoredPosition({300, 0});
    button->skillCanceller = zone;
    // Comes last, so that the bounds are updated with every part sized, placed and assigned.
    button->UpdateBound();
    return button;
  }
  // The button's callbacks in the order they came: 1 for an activation, -1 for a cancel.
  std::vector<int> fired;
};

TEST_F(ControlsTest, AButtonPressesDragsAndReleasesOverItsCancelZone) {
  UniversalButton* button = AimButton();
  using Listener = UniversalButton::IntEvent::Target;
  button->onActivateSkill.Add(Listener::Closure(nullptr, [this](int32_t) { fired.push_back(1); }));
  button->onCancelSkill.Add(Listener::Closure(nullptr, [this](int32_t) { fired.push_back(-1); }));
  button->SetActiveState(false);
  button->PointerDown({0, 0}, 3);
  EXPECT_EQ(button->state, ButtonState::Inactive) << "an inactive button is not pressed";
  button->SetActiveState(true);
  button->PointerDown({0, 0}, 3);
  ASSERT_EQ(button->state, ButtonState::Pressed);
  // 50 of the aiming circle's radius of 100 gives a direction of 0.5.
  button->BeginDrag({50, 0}, 3);
  // Finger 4 did not press the button. Had its drag counted, x would have dropped to 0.
  button->Drag({0, 400}, 4);
  EXPECT_FLOAT_EQ(button->direction.x, 0.5f) << "a second finger's drag changes nothing";
  // 300 / 100 would be 3; the length is held at 1.
  button->Drag({300, 0}, 3);
  EXPECT_FLOAT_EQ(button->direction.x, 1.0f) << "clamped to the aiming circle";
  // This is the centre of the cancel zone, so the release records -1 and no activation.
  button->PointerUp({300, 0}, 3);
  EXPECT_TRUE(button->isPointerUpOutOfBound);
  button->PointerDown({0, 0}, 3);
  // 60 lies outside the button's own radius of 50 but 240 away from the zone's centre. The release
  // therefore shows that the zone decides, not whether the finger left the button.
  button->Drag({60, 0}, 3);
  button->PointerUp({60, 0}, 3);
  EXPECT_EQ(fired, (std::vector<int>{-1, 1})) << "over the zone it cancels, away it fires";
  EXPECT_EQ(button->state, ButtonState::Active);
  // -99 is what the id goes back to once the finger is lifted; a new press can then claim the
  // button.
  EXPECT_EQ(button->fingerId, -99);
}

// A script may still hold a button of a screen that was taken down (the sample's scenarios keep
// the controls they drove). The destroyed button fires no more, so it keeps nothing alive
// through its listeners: what their script functions hold is collected.
TEST_F(ControlsTest, ADestroyedButtonLetsGoOfItsListenersScriptFunctions) {
  UniversalButton* button = Element<UniversalButton>("saber", 100);
  // Keeps the native object readable after its destruction, so that its listener list can be
  // inspected below.
  velk::Ref<UniversalButton> held(button);
  // The table has weak values, so watching input does not keep it alive. Only the listener
  // function, which captures it, does.
  Run(R"(
    watched = setmetatable({}, { __mode = "v" })
    local input = {}
    watched[1] = input
    function listener(index) input.index = index end
  )");
  button->onPointerDown.Add(velk::MakeLuaDelegate<void(int32_t)>(
      LuaManager::Instance()->Env()->Find("listener").AsFunction()));
  // With the global gone, the button's delegate is the one remaining holder of the function. That
  // input survives the collection proves the link exists before the button is destroyed.
  Run("listener = nil collectgarbage() collectgarbage()");
  ASSERT_EQ(LuaManager::Instance()->LoadString("return watched[1] ~= nil")->at(0).AsBool(), true);

  button->GetSceneObject()->Destroy();
  // Destruction is completed at the end of the frame, so the flush has to come before the
  // listeners are checked.
  velk::ObjectHeap::FlushFrameEnd();
  Run("collectgarbage() collectgarbage()");
  ASSERT_NE(held.Raw(), nullptr);
  EXPECT_TRUE(held.Raw()->onPointerDown.Empty());
  EXPECT_EQ(LuaManager::Instance()->LoadString("return watched[1] ~= nil")->at(0).AsBool(), false);
}

TEST(FiringSlowDown, BlendsTheWeaponsThreeValuesByTheAngle) {
  struct Case {
    velk::Vector3 direction;
    float expected;
  };
  const float s = std::sqrt(0.5f);
  // Ahead, sideways and behind give the three values unchanged. At 45 degrees, half of the way to
  // the side, 1 and 2 blend to 1.5; a blend by the cosine would give about 1.29, so this case pins
  // the blend to the angle.
  const Case cases[] = {{{0, 0, 1}, 1}, {{1, 0, 0}, 2}, {{0, 0, -1}, 3}, {{s, 0, s}, 1.5f}};
  for (const Case& c : cases) {
    EXPECT_NEAR(InputManager::SpeedDown(c.direction, {0, 0, 1}, 1, 2, 3), c.expected, 1e-4f)
        << c.direction.x << " " << c.direction.z;
  }
}

TEST_F(ControlsTest, TheStickMovesTheMainPlayerAtFullSpeedAndAConfusedOneBackwards) {
  ASSERT_TRUE(Load(Record()));
  ChaState* player = level->GetMainPlayer();
  InputManager* input = InputManager::Instance();
  UniversalButton* stick = AimButton();
  input->inputMove = stick;
  input->attackButtons = AimButton();
  stick->PointerDown({0, 0}, 1);
  // A drag up the screen becomes a move along the world's z axis.
  stick->Drag({0, 50}, 1);
  // The stick is only half tilted on purpose: without normalising, the order below would be 2
  // instead of 4.
  ASSERT_FLOAT_EQ(stick->direction.Magnitude(), 0.5f);
  input->DoUpdate(kStep);
  EXPECT_NEAR(player->MoveByOrder().z, 4.0f, 1e-4f) << "normalised: the full speed of 4";
  stick->PointerUp({0, 50}, 1);
  input->DoUpdate(kStep);
  EXPECT_EQ(input->cachedInput, velk::Vector3::Zero()) << "without easing it stops at once";
}

TEST_F(ControlsTest, GatheringStartsTheExperiencePickupsWhichGiveTheirItemOnArrival) {
  // Level 1 needs 100 experience, so the 30 gained below fills no level and can be read back as it
  // is.
  Run("levels = {{id = 1, exp = 100}}");
  ASSERT_TRUE(Load(Record()));
  velk::test::ServeTemplate("Models/test/orb");
  ShootPowerManager* power = ShootPowerManager::Instance();
  ShootItem experience;
  experience.id = 7;
  experience.paras = 30;
  experience.model = "Models/test/orb";
  // A copy that differs in id alone, so 7 against 11 is all that separates the gathered pickup
  // from the one left lying.
  ShootItem chest = experience;
  chest.id = 11;
  // The references keep both pickups readable after the manager has taken them back.
  velk::Ref<ShootPower> pickup(power->SpawnDropObj(experience, {4, 0, 4}));
  velk::Ref<ShootPower> other(power->SpawnDropObj(chest, {-4, 0, 4}));
  velk::test::PumpLoads();
  ASSERT_NE(pickup->GetModel(), nullptr);
  Frame(3);
  EXPECT_FALSE(pickup->GetIsFlying());
  power->PickupAll();
  EXPECT_TRUE(pickup->GetIsFlying()) << "even before it may be attracted";
  EXPECT_FALSE(other->GetIsFlying()) << "only experience is gathered";
  // The limit of 60 frames turns a pickup that never arrives into a failed assertion instead of an
  // endless loop.
  for (int i = 0; i < 60 && power->LivePickups().size() > 1; ++i)
    Frame();
  ASSERT_EQ(power->LivePickups().size(), 1u);
  EXPECT_EQ(Velk::ShootingGame::ShootRoguelikeManager::Instance()->GetCurrExp(), 30);
  // The pickup was already taken back when it arrived, so this is the second time.
  power->ReceiveDrop(pickup.Get());
  EXPECT_EQ(power->LivePickups().size(), 1u) << "a pickup taken back twice is ignored";
  other->Destroy();
  other->Destroy();

  // A pickup taken back while its model still loads gets no model from the late answer.
  velk::test::ServeTemplate("Models/test/slow");
  experience.model = "Models/test/slow";
  velk::Ref<ShootPower> early(power->SpawnDropObj(experience, {0, 0, -4}));
  // Must come before PumpLoads, so that the answer finds a pickup that is no longer in use.
  power->ReceiveDrop(early.Get());
  velk::test::PumpLoads();
  EXPECT_EQ(early->GetModel(), nullptr);
  EXPECT_EQ(power->GetPowerPoint(), 0) << "unless the scripts replace the power operations";
  EXPECT_EQ(power->GetMaxPowerPoint(), 100);
}

}  // namespace
}  // namespace shooting_test
