// The card scene's input as the finger gives it: a press on a UI control belongs to the UI (its
// drag sends nothing and leaves the camera still, its release over the control is a UI click); a
// press on the table reports the ground point and the card place under the finger, and so does
// its release.
#include "home/modes/card/card_input_manager.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "../../world/scene/control/camera_fixture.h"
#include "../../world/scene/control/script_fixture.h"
#include "common/camera/camera_manager.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace camera_test {
namespace {

using velk::Input;
using velk::TouchPhase;
using velk::Vector2;
using velk::Vector3;

class CardInputTest : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    scripts.emplace();
    LoadWorldCamera(*scripts);
    cards = CardInputManager::Instance();
    cards->Start();
    // A card place on the table, under the middle of the screen.
    velk::SceneObject* place = velk::SceneObject::Create("card_1");
    place->GetTransform()->SetPosition(Focus() + Vector3(0, 0.1f, 0));
    place->AddComponent<velk::BoxCollider>()->SetSize({6, 0.2f, 6});
    // A UI control in the lower left corner.
    velk::SceneObject::Create("events")->AddComponent<velk::EventSystem>();
    velk::SceneObject* control = velk::RectTransform::CreateObject("button", nullptr);
    auto* rect = static_cast<velk::RectTransform*>(control->GetTransform());
    rect->SetSizeDelta({200, 200});
    rect->SetPosition({100, 100, 0});
    control->AddComponent<velk::Image>();
    scripts->TakeLog();
  }
  void TearDown() override {
    cards->End();
    if (CameraManager* cameras = CameraManager::TryInstance()) cameras->End();
    CameraTest::TearDown();
    scripts.reset();
  }

  void Step(TouchPhase phase, Vector2 at) {
    Input::InjectTouch(1, phase, at);
    velk::Time::BeginFrame();
    Input::BeginFrame();
    cards->Tick(kStep);
  }
  /// Presses at `from`, drags 40 pixels a frame for `frames` frames and releases.
  void Swipe(Vector2 from, int frames) {
    Step(TouchPhase::Began, from);
    Vector2 finger = from;
    for (int i = 0; i < frames; ++i) {
      finger.x += 40;
      Step(TouchPhase::Moved, finger);
    }
    Step(TouchPhase::Ended, finger);
  }
  Vector2 Middle() const { return {camera->PixelWidth() / 2.0f, camera->PixelHeight() / 2.0f}; }
  /// The card mode's events since the last call, as "id" or, for those that carry what the
  /// finger touched, "id:card" or "id:none".
  std::string Events() {
    static const std::set<std::string> ours = {"9011", "9037", "9044", "10250", "10251", "10252"};
    std::string out;
    for (const std::string& entry : scripts->TakeEvents()) {
      const std::string id = entry.substr(0, entry.find('('));
      if (!ours.contains(id)) continue;
      std::string shown = id;
      // The scripts see an object as a table of one entry, and a missing one as nil.
      if (entry.ends_with(",list1)")) shown += ":card";
      if (entry.ends_with(",nil)")) shown += ":none";
      out += shown + " ";
    }
    return out;
  }

  std::optional<TestScripts> scripts;
  CardInputManager* cards = nullptr;
};

TEST_F(CardInputTest, APressOnAControlBelongsToTheUi) {
  const Vector3 start = Local();
  Step(TouchPhase::Began, {100, 100});
  EXPECT_EQ(Events(), "9037 ") << "the tap's place, and nothing else";
  for (int i = 0; i < 3; ++i)
    Step(TouchPhase::Moved, {100 + 30.0f * float(i + 1), 100});
  EXPECT_EQ(Events(), "") << "the drag of a press on a control sends nothing";
  EXPECT_EQ(Local(), start) << "and the camera stays";
  Step(TouchPhase::Ended, {190, 100});
  EXPECT_EQ(Events(), "9011 ") << "released over the control";
}

TEST_F(CardInputTest, APressOnTheTableReportsTheCardPlaceUnderIt) {
  velk::SceneObject* under = cards->CheckRayInCardBlock(camera, Middle());
  ASSERT_NE(under, nullptr);
  EXPECT_EQ(under->GetName(), "card_1");
  Swipe(Middle(), 2);
  EXPECT_EQ(Events(), "10250:card 9044 10251:card 10251:card 10252:card ")
      << "the press, each drag frame and the release carry what lies under the finger";
}

}  // namespace
}  // namespace camera_test
