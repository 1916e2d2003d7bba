/*
 * Checks when toggles change state and which events they raise, alone and in a group. MakeToggle
 * gives each toggle a listener that writes its name with + or - into one shared list, so a single
 * comparison covers both the events and their order. Click calls the pointer handler directly,
 * with no event system or frame involved.
 */
#include "engine/ui/toggle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/error.h"
#include "ui_fixture.h"

namespace velk::test {
namespace {

class Toggles : public UITest {
 protected:
  Toggle* MakeToggle(const std::string& name, ToggleGroup* group) {
    RectTransform* rect = MakeRect(name, nullptr, {50.0f, 50.0f});
    auto* toggle = rect->GetSceneObject()->AddComponent<Toggle>();
    toggle->SetGroup(group);
    // The name is captured by value, as the parameter is gone when the event comes.
    toggle->AddValueListener(Delegate<void(bool)>::Closure(
        _owner.Get(), [this, name](bool on) { _events.push_back(name + (on ? "+" : "-")); }));
    return toggle;
  }
  static void Click(Toggle* toggle) {
    PointerEventData data;
    toggle->OnPointerClick(data);
  }

  Ref<Object> _owner = MakeRef<Object>();
  std::vector<std::string> _events;
};

TEST_F(Toggles, AGroupKeepsOneOnAndOnlySwitchesOffWhenAllowed) {
  auto* group = SceneObject::Create("group")->AddComponent<ToggleGroup>();
  Toggle* a = MakeToggle("a", group);
  Toggle* b = MakeToggle("b", group);
  Click(a);
  Click(b);
  EXPECT_FALSE(a->GetIsOn());
  EXPECT_TRUE(b->GetIsOn());
  // The toggle that loses its place reports before the new one does.
  EXPECT_EQ(_events, (std::vector<std::string>{"a+", "a-", "b+"}));
  _events.clear();

  Click(b);  // the last one on stays on, with no event
  EXPECT_TRUE(b->GetIsOn());
  EXPECT_TRUE(_events.empty());

  group->SetAllowSwitchOff(true);
  Click(b);
  EXPECT_FALSE(group->AnyTogglesOn());
  EXPECT_EQ(_events, (std::vector<std::string>{"b-"}));

  b->SetIsOn(true);
  group->SetAllowSwitchOff(false);
  // The ban on switching off binds clicks, not this call, which empties the group anyway.
  group->SetAllTogglesOff(false);
  EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(Toggles, ToggleOutsideAGroupFlipsWhileInteractable) {
  Toggle* solo = MakeToggle("solo", nullptr);
  Click(solo);
  Click(solo);
  solo->SetInteractable(false);
  Click(solo);
  solo->SetIsOnWithoutNotify(true);
  // The third click meets a toggle that is not interactable, and the silent setter raises no
  // event. That leaves two entries, although the toggle ends up on.
  EXPECT_EQ(_events, (std::vector<std::string>{"solo+", "solo-"}));
  EXPECT_TRUE(solo->GetIsOn());

  auto* group = SceneObject::Create("group")->AddComponent<ToggleGroup>();
  // A group refuses news of a toggle that is not its member.
  EXPECT_THROW(group->NotifyToggleOn(solo), ArgumentError);
}

}  // namespace
}  // namespace velk::test
