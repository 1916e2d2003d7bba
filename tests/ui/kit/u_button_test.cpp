/*
 * Drives buttons with simulated touches and checks the events they raise, the sound they choose
 * and the look they take on. The tests put a button on a scene object, attach recorders, send
 * touches, let frames pass and then read the recorded counts or journals. A frame lasts a
 * thirtieth of a second, so frame counts stand for real time. Clicks that follow each other too
 * closely are dropped, which is why a tap that must count after an earlier one is preceded by a
 * wait.
 */
#include "ui/kit/u_button.h"

#include <gtest/gtest.h>

#include "engine/gfx/sprite_renderer.h"
#include "engine/ui/vertex_helper.h"
#include "kit_fixture.h"
#include "ui/kit/u_image.h"
#include "ui/kit/u_input.h"

namespace velk::test {
namespace {

using Velk::UI::UButton;
using Velk::UI::UButtonLong;
using Velk::UI::UButtonUpDown;
using Velk::UI::UImage;

// Box places an object by its centre, so the 100 by 60 button covers x 50 to 150 and y 70 to 130.
// kAt is its middle and kAway lies well outside.
constexpr Vector2 kAt{100.0f, 100.0f};
constexpr Vector2 kAway{400.0f, 400.0f};

class Buttons : public KitTest {
 protected:
  /// A button with a `UImage` as its target graphic, awake and listened to by `clicks`.
  template <class B = UButton>
  B* MakeButton(Graphic** target = nullptr) {
    SceneObject* object = Box("button", {100.0f, 60.0f}, kAt);
    auto* image = object->AddComponent<UImage>();
    auto* button = object->AddComponent<B>();
    button->SetTargetGraphic(image);
    if (target) *target = image;
    // Activation comes last so that the button wakes with its target graphic already in place.
    object->SetActive(true);
    return button;
  }
  // Attached by the tests themselves through AddListener, AddClickListener or GetOnClick, because
  // the way of attaching decides whether the click path opens.
  Calls<> clicks;
};

TEST_F(Buttons, ClicksCloserThanTheGuardAreDroppedAndOnlyCountedListenersOpenTheClickPath) {
  UButton* button = MakeButton();
  button->AddListener(clicks.Listener());
  Tap(kAt);
  EXPECT_EQ(clicks.Count(), 1);
  // The tap accounts for the two frames subtracted here, about 0.067 s, which leaves a wait of
  // 0.033 s.
  Wait(0.1 - 2.0 / 30.0);  // the next click comes 0.1 s after the last one
  Tap(kAt);
  EXPECT_EQ(clicks.Count(), 1) << "0.1 s after the last accepted click";
  // The tap after this wait lands about 0.32 s after the accepted click (0.1 + 0.15 + 0.067). The
  // guard therefore has to end somewhere between 0.1 s and 0.32 s.
  Wait(0.15);
  Tap(kAt);
  EXPECT_EQ(clicks.Count(), 2);

  // Removing more often than adding keeps the count at 0, and the click path closes.
  button->RemoveListener(clicks.Listener());
  button->RemoveListener(clicks.Listener());
  EXPECT_EQ(button->ListenEventCount(), 0);
  button->AddClickListener(clicks.Listener());  // attached by other means: not counted
  Wait(1.0);
  Tap(kAt);
  EXPECT_EQ(clicks.Count(), 2);
}

TEST_F(Buttons, TheTapBanSilencesClicksButNotThePressScaling) {
  UButton* button = MakeButton();
  button->AddListener(clicks.Listener());
  // The ban is a flag on the shared input object, not on the button, so it has to be lifted again
  // below.
  UInput::Instance()->banTapScreen = true;
  Touch(TouchPhase::Began, kAt);
  // Ten frames, a third of a second, are enough for the scale to settle at 0.95.
  Frame(10);
  EXPECT_NEAR(button->GetTransform()->GetLocalScale().x, 0.95f, 1e-4f);
  Touch(TouchPhase::Ended, kAt);
  EXPECT_EQ(clicks.Count(), 0);
  Frame(10);
  EXPECT_NEAR(button->GetTransform()->GetLocalScale().x, 1.0f, 1e-4f);
  UInput::Instance()->banTapScreen = false;
  Wait(1.0);
  Tap(kAt);
  EXPECT_EQ(clicks.Count(), 1);
}

TEST_F(Buttons, ClickSoundsFollowMuteGreyAndTheClipPath) {
  UButton* button = MakeButton();
  EXPECT_EQ(button->ClickSound(), "audio/btn_click");
  button->clickClipPath = "audio/coin";
  EXPECT_EQ(button->ClickSound(), "audio/coin");
  // Grey outranks the button's own clip, which is still set to the coin sound; the mute below in
  // turn outranks the grey.
  button->SetGray(true, true);
  EXPECT_EQ(button->ClickSound(), "audio/gray_btn");
  button->muteBtnSound = true;
  EXPECT_EQ(button->ClickSound(), "");
}

TEST_F(Buttons, AGreyButtonMarksItsImageAndRaisesNothingUntilTheGreyIsRemoved) {
  Graphic* target = nullptr;
  UButton* button = MakeButton(&target);
  auto* image = static_cast<UImage*>(target);
  Ref<SpriteAtlas> atlas = Atlas({"icon"});
  image->SetSpriteAtlas(atlas.Get());
  image->SetSpriteName("icon");
  button->AddListener(clicks.Listener());

  button->SetGray(true, false);
  // The grey mark reaches the vertices when the canvas rebuilds, so the mesh is read after an
  // update. The assertion on the vertex count then protects the access to vertex 0.
  CanvasUpdateRegistry::PerformUpdate();
  ASSERT_GT(image->Mesh().VertexCount(), 0);
  EXPECT_EQ(image->Mesh().GetVertex(0).uv1, Vector4(2.0f, 2.0f, 0.0f, 0.0f));
  // With a UImage as target the grey switches the transition off. A plain Graphic target keeps its
  // transition, as the next test shows.
  EXPECT_EQ(button->GetTransition(), Selectable::Transition::None);
  Tap(kAt);
  EXPECT_EQ(clicks.Count(), 0);

  button->SetGray(false, false);
  EXPECT_TRUE(button->GetInteractable());
  Wait(1.0);
  Tap(kAt);
  EXPECT_EQ(clicks.Count(), 1);
}

TEST_F(Buttons, AGreyButtonWithAPlainTargetKeepsItsTint) {
  SceneObject* object = Box("button", {100.0f, 60.0f}, kAt);
  auto* graphic = object->AddComponent<Graphic>();
  auto* button = object->AddComponent<UButton>();
  button->SetTargetGraphic(graphic);
  ColorBlock colors;
  // Without a fade a pressed tint would show at once; with one, the comparison below could pass
  // merely because the colour had not moved yet.
  colors.fadeDuration = 0.0f;
  button->SetColors(colors);
  object->SetActive(true);
  button->SetGray(true, true);
  EXPECT_EQ(button->GetTransition(), Selectable::Transition::ColorTint);
  const Color before = graphic->GetTint();
  Touch(TouchPhase::Began, kAt);
  EXPECT_EQ(graphic->GetTint(), before);
  Touch(TouchPhase::Ended, kAt);
}

TEST_F(Buttons, SpriteSwapSwitchesByNameAndAnEmptyNameChangesNothing) {
  SceneObject* object = Box("button", {100.0f, 60.0f}, kAt);
  auto* image = object->AddComponent<UImage>();
  Ref<SpriteAtlas> atlas = Atlas({"normal", "pressed"});
  image->SetSpriteAtlas(atlas.Get());
  image->SetSpriteName("normal");
  auto* button = object->AddComponent<UButton>();
  button->SetTargetGraphic(image);
  button->SetTransition(Selectable::Transition::SpriteSwap);
  button->PressSpriteName = "pressed";
  object->SetActive(true);

  Touch(TouchPhase::Began, kAt);
  EXPECT_EQ(image->GetSpriteName(), "pressed");
  // Sliding off and releasing outside must also bring back the normal sprite, not just a release
  // on the button.
  Touch(TouchPhase::Moved, kAway);
  Touch(TouchPhase::Ended, kAway);
  EXPECT_EQ(image->GetSpriteName(), "normal");

  button->PressSpriteName.clear();
  Touch(TouchPhase::Began, kAt);
  EXPECT_EQ(image->GetSpriteName(), "normal");
  Touch(TouchPhase::Ended, kAt);
}

// One row of the long press table: the options to set, the true and false events expected in
// order, and the number of ordinary clicks.
struct LongCase {
  // Becomes the suffix of the generated test's name, so it has to be unique and made of letters
  // and digits.
  const char* name;
  bool loop;
  bool callClick;
  std::vector<bool> events;
  int clicks;
};

class LongPresses : public Buttons, public ::testing::WithParamInterface<LongCase> {};

TEST_P(LongPresses, AHoldOf1_8SecondsRaisesTheLongPressAndEndsWithFalse) {
  const LongCase& c = GetParam();
  auto* button = MakeButton<UButtonLong>();
  button->SetLoopOptions(c.loop, 0.5f);
  button->BCallClick = c.callClick;
  Calls<bool> presses;
  button->AddLongPressListener(presses.Listener());
  button->AddListener(clicks.Listener());
  Touch(TouchPhase::Began, kAt);
  Frame(54);  // 1.8 s
  Touch(TouchPhase::Ended, kAt);
  std::vector<bool> got;
  // Calls stores each call's arguments as a tuple, hence the binding that unpacks its single bool.
  // The same hold gives one true without looping and three with it, followed in both cases by one
  // false.
  for (auto& [pressed] : presses.got)
    got.push_back(pressed);
  EXPECT_EQ(got, c.events);
  EXPECT_EQ(clicks.Count(), c.clicks);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, LongPresses,
    ::testing::Values(LongCase{"Once", false, false, {true, false}, 0},
                      LongCase{"Looping", true, false, {true, true, true, false}, 0},
                      LongCase{"ClickLetThrough", false, true, {true, false}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The click recorder goes straight onto the event and is not counted, which in the first test left
// the path closed. Here the long press listener opens it, while the tap is too short to raise a
// long press.
TEST_F(Buttons, ALongPressListenerAloneOpensTheClickPathOfAShortTap) {
  auto* button = MakeButton<UButtonLong>();
  Calls<bool> presses;
  button->AddLongPressListener(presses.Listener());
  button->GetOnClick().AddListener(clicks.Listener());
  Tap(kAt);
  EXPECT_EQ(clicks.Count(), 1);
  EXPECT_EQ(presses.Count(), 0);
}

TEST_F(Buttons, UpDownEventsFollowTheFingerAndASlideOffRaisesLeave) {
  auto* button = MakeButton<UButtonUpDown>();
  std::vector<std::string> journal;
  Ref<Object> owner = MakeRef<Object>();
  auto note = [&](const char* what) {
    // The journal is captured by reference and must outlive the taps; the text pointer is copied,
    // which is fine for string literals.
    return Delegate<void()>::Closure(owner.Get(), [&journal, what] { journal.push_back(what); });
  };
  button->AddPressListener(note("press"));
  button->AddEnterListener(note("enter"));
  button->AddLeaveListener(note("leave"));
  button->AddReleaseListener(Delegate<void(bool)>::Closure(
      owner.Get(), [&](bool inside) { journal.push_back(inside ? "release in" : "release out"); }));

  Tap(kAt);
  EXPECT_EQ(journal, (std::vector<std::string>{"enter", "press", "release in"}));
  journal.clear();
  Wait(1.0);
  // The release outside reports false, and the leave has to come before it.
  Touch(TouchPhase::Began, kAt);
  Touch(TouchPhase::Moved, kAway);
  Touch(TouchPhase::Ended, kAway);
  EXPECT_EQ(journal, (std::vector<std::string>{"enter", "press", "leave", "release out"}));

  button->RemoveAllListener();
  journal.clear();
  Wait(1.0);
  Tap(kAt);
  EXPECT_TRUE(journal.empty());
}

TEST_F(Buttons, DestroyingAPressedButtonStopsItsScaleTween) {
  UButton* button = MakeButton();
  Touch(TouchPhase::Began, kAt);
  // A single frame leaves the scale tween under way, so there is still movement to stop.
  Frame();
  Transform* transform = button->GetTransform();
  const float scale = transform->GetLocalScale().x;
  button->Destroy();
  Frame(10);
  // Compared exactly on purpose: ten frames would have carried a live tween on to 0.95, and even
  // one small step would show.
  EXPECT_EQ(transform->GetLocalScale().x, scale);
}

}  // namespace
}  // namespace velk::test
