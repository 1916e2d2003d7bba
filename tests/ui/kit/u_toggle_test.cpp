/*
 * Drives a group of three toggles with simulated taps and direct calls, and checks which events
 * come out and in what order. MakeGroup builds the scene and hooks a listener to each toggle and
 * one to the group, and all of them write into one shared journal. TapToggle and the direct
 * setters cause events, and Take hands the journal over and empties it, so each check sees what
 * happened since the last Take. The later tests cover the click guard, refused toggles, the tween
 * budget and the culling mask.
 */
#include "ui/kit/u_toggle.h"

#include <gtest/gtest.h>

#include "engine/base/error.h"
#include "kit_fixture.h"

namespace velk::test {
namespace {

using Velk::UI::UToggle;
using Velk::UI::UToggleGroup;

class Toggles : public KitTest {
 protected:
  /// A group of three toggles at x 100, 200 and 300, y 100, with a marker; `options` sets the
  /// group up before it wakes.
  void MakeGroup(bool allowSwitchOff = false, bool multiple = false) {
    SceneObject* root = Box("tabs", {400.0f, 100.0f}, {200.0f, 100.0f});
    group = root->AddComponent<UToggleGroup>();
    group->SetAllowSwitchOff(allowSwitchOff);
    group->allowMultipleSelection = multiple;
    marker = MakeRect("marker", root->GetTransform(), {80.0f, 10.0f});
    group->moveGraphic = marker;
    for (int i = 0; i < 3; ++i) {
      SceneObject* object = Box("tab" + std::to_string(i), {80.0f, 80.0f},
                                {100.0f * float(i + 1), 100.0f}, root->GetTransform());
      object->AddComponent<Graphic>();
      toggles[i] = object->AddComponent<UToggle>();
      toggles[i]->toggleTransition = UToggle::ToggleTransition::None;
      // The index is captured by value, because the loop variable is gone by the time an event
      // fires.
      toggles[i]->AddListener(Delegate<void(bool)>::Closure(owner.Get(), [this, i](bool on) {
        journal.push_back("tab" + std::to_string(i) + (on ? " on" : " off"));
      }));
      object->SetActive(true);
    }
    // An empty selection is written as plain "group", while ids follow a selection, as in "group
    // 1".
    group->OnToggleChange = Delegate<void(std::vector<int32_t>)>::Closure(
        owner.Get(), [this](std::vector<int32_t> ids) {
          std::string text = "group";
          for (int32_t id : ids)
            text += " " + std::to_string(id);
          journal.push_back(text);
        });
    // The root goes active last, so the group wakes with its children, marker and listeners
    // already in place.
    root->SetActive(true);
  }
  /// Taps a toggle, well after the previous tap.
  void TapToggle(int index) {
    // Without the pause the click guard could swallow the second of two taps in a row.
    Wait(1.0);
    Tap({100.0f * float(index + 1), 100.0f});
  }
  std::vector<std::string> Take() { return std::exchange(journal, {}); }

  UToggleGroup* group = nullptr;
  RectTransform* marker = nullptr;
  UToggle* toggles[3] = {};
  Ref<Object> owner = MakeRef<Object>();
  std::vector<std::string> journal;
};

TEST_F(Toggles, TheGroupNumbersItsChildrenAndASingleSelectionMovesAlong) {
  MakeGroup();
  ASSERT_EQ(group->ToggleCount(), 3);
  // Ids start at 1 while the array and the names start at 0, so toggles[2], named tab2, has id 3.
  EXPECT_EQ(group->IdOf(toggles[2]), 3);
  TapToggle(0);
  EXPECT_EQ(Take(), (std::vector<std::string>{"group 1", "tab0 on"}));
  TapToggle(1);
  // In a switch the old toggle reports off first, then the group reports the new selection, then
  // the new toggle reports on.
  EXPECT_EQ(Take(), (std::vector<std::string>{"tab0 off", "group 2", "tab1 on"}));
  EXPECT_FALSE(toggles[0]->GetIsOn());
  Frame(10);
  EXPECT_FLOAT_EQ(marker->GetAnchoredPosition().y,
                  toggles[1]->GetRectTransform()->GetAnchoredPosition().y);

  // The last selection cannot be switched off, and the refused click leaves no trace.
  TapToggle(1);
  EXPECT_TRUE(toggles[1]->GetIsOn());
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(toggles[1]->ClickSound(true), "audio/toggle_click");
}

TEST_F(Toggles, WithSwitchOffTheLastSelectionTurnsOffAndTheMarkerHides) {
  MakeGroup(true);
  TapToggle(0);
  Take();
  TapToggle(0);
  EXPECT_FALSE(toggles[0]->GetIsOn());
  // Here the group event comes before the toggle's own off, unlike in a switch between two
  // toggles.
  EXPECT_EQ(Take(), (std::vector<std::string>{"group", "tab0 off"}));
  EXPECT_FALSE(marker->GetSceneObject()->GetActiveSelf());
}

TEST_F(Toggles, SilentForcedAndIndexedSetsRaiseWhatTheyShould) {
  MakeGroup();
  toggles[0]->SetIsOn(true);
  Take();
  // A silent set bypasses the single-selection rule too, so two toggles are on at once.
  toggles[1]->silentSet(true, false);
  EXPECT_TRUE(toggles[0]->GetIsOn());
  EXPECT_TRUE(toggles[1]->GetIsOn());
  EXPECT_TRUE(Take().empty());

  toggles[1]->silentSet(false, false);
  // tab0 is already on, yet ForceSet raises both events again.
  toggles[0]->ForceSet(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"group 1", "tab0 on"}));

  toggles[2]->SetIsOn(true);
  Take();
  group->SelectIndex(2, false, true, false);
  EXPECT_EQ(Take(), (std::vector<std::string>{"group 3"})) << "no value event for the same state";

  group->ActiveAll();
  EXPECT_EQ(group->ActiveToggles().size(), 1u) << "single selection";
  // Index 5 is past the three toggles, and the call is ignored instead of failing.
  group->RemoveToggleByIndex(5);
  EXPECT_EQ(group->ToggleCount(), 3);
  group->ResetGroup();
  EXPECT_TRUE(toggles[0]->GetIsOn());
  EXPECT_FALSE(toggles[2]->GetIsOn());
  // The journal was last emptied after SelectIndex, so this covers ActiveAll, RemoveToggleByIndex
  // and ResetGroup together.
  EXPECT_TRUE(Take().empty());
}

TEST_F(Toggles, ClicksCloserThanTheGuardAreIgnored) {
  // Switching off is allowed, so an accepted second tap would show as the toggle going off.
  MakeGroup(true, true);
  TapToggle(0);
  // This waits about 0.033 s, which leaves the next tap inside the guard.
  Wait(0.1 - 2.0 / 30.0);
  Tap({100.0f, 100.0f});
  EXPECT_TRUE(toggles[0]->GetIsOn());
  Wait(0.2);
  Tap({100.0f, 100.0f});
  EXPECT_FALSE(toggles[0]->GetIsOn());
}

TEST_F(Toggles, AToggleOutsideTheGroupIsRefusedByName) {
  MakeGroup();
  // An inactive toggle no longer counts as a member, even though its object is still a child of
  // the group.
  toggles[2]->GetSceneObject()->SetActive(false);
  try {
    group->NotifyToggleOn(toggles[2]);
    FAIL() << "no error";
  } catch (const ArgumentError& error) {
    EXPECT_STREQ(error.what(), "Toggle tab2 is not part of ToggleGroup tabs");
  }
  EXPECT_THROW(group->NotifyToggleOff(nullptr), ArgumentError);
}

TEST_F(Toggles, ALimitedTweenBudgetPlaysEachDirectionOnce) {
  MakeGroup();
  UToggle* toggle = toggles[0];
  toggle->tweenPlayLoopState =
      UToggle::kTweenLimited | UToggle::kTweenForwardLeft | UToggle::kTweenBackwardLeft;
  struct Step {
    bool on;
    bool forwardAfter, backwardAfter;
  };
  // The first on spends the forward play, the off spends the backward play, and the second on
  // finds both already spent.
  for (const Step& step :
       {Step{true, false, true}, Step{false, false, false}, Step{true, false, false}}) {
    toggle->silentSet(step.on, false);
    EXPECT_EQ(toggle->IsCanPlayForwardTween(), step.forwardAfter) << step.on;
    EXPECT_EQ(toggle->IsCanPlayBackWardTween(), step.backwardAfter) << step.on;
  }
  // With the limited bit clear the budget is not consulted, so forward may play although its own
  // bit is clear too.
  toggle->tweenPlayLoopState = 0;
  EXPECT_TRUE(toggle->IsCanPlayForwardTween());
}

TEST_F(Toggles, CullingBitsAreReportedInBaseTwo) {
  MakeGroup();
  UToggle* toggle = toggles[0];
  toggle->EraseElement(0);
  // Bit numbers wrap at 32, so 34 sets bit 2, and with bit 0 the mask is 5, or 101 in base two.
  toggle->EraseElement(34);
  EXPECT_EQ(toggle->maskToString(), "掩码：101");
  EXPECT_TRUE(toggle->IsElementCulled());
  EXPECT_FALSE(toggle->ElementValid(false));
  // An index of -1 clears the whole mask instead of a single bit.
  toggle->ResetElement(-1);
  EXPECT_EQ(toggle->maskToString(), "掩码：0");
}

}  // namespace
}  // namespace velk::test
