// The controls that call the running scripts themselves: a button without handlers shows the
// scripts' "not open yet" hint, and a label takes its text from the scripts' language table.
#include <gtest/gtest.h>

#include "../../script/script_fixture.h"
#include "kit_fixture.h"
#include "script/lua_manager.h"
#include "ui/kit/u_button.h"
#include "ui/kit/u_image.h"
#include "ui/kit/u_input.h"
#include "ui/kit/u_text.h"

namespace velk::test {
namespace {

using Velk::UI::UButton;
using Velk::UI::UText;

constexpr const char* kMain = R"(
hints = {}
function showHintTip(what) hints[#hints + 1] = what end
local M = {}
function M.Start() end
function M.GetLanguage(key) return "text of " .. key end
return M
)";

class KitScripts : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    scripts.Add("main.lua", kMain);
    scripts.Add("framework/Release.lua", "");
    LuaManager::Instance()->Start();
  }
  std::vector<std::string> Hints() {
    return LuaManager::Instance()->GetLuaGlobalTable<std::vector<std::string>>("hints");
  }

  ScriptsInMemory scripts;
};

TEST_F(KitScripts, AButtonWithoutCountedListenersShowsTheHintUnlessTapsAreBanned) {
  constexpr Vector2 at{100.0f, 100.0f};
  SceneObject* object = Box("button", {100.0f, 60.0f}, at);
  auto* button = object->AddComponent<UButton>();
  button->SetTargetGraphic(object->AddComponent<Velk::UI::UImage>());
  button->tipUnActiveFunc = true;
  object->SetActive(true);
  Tap(at);
  button->unOpenFunStr = "mailFunc";
  Wait(1.0);
  Tap(at);

  // Removing more often than adding leaves no listener counted: the hint again, not the click.
  Calls<> clicks;
  button->AddListener(clicks.Listener());
  button->RemoveListener(clicks.Listener());
  button->RemoveListener(clicks.Listener());
  button->unOpenFunStr.clear();
  Wait(1.0);
  Tap(at);
  UInput::Instance()->banTapScreen = true;
  Wait(1.0);
  Tap(at);
  UInput::Instance()->banTapScreen = false;
  EXPECT_EQ(Hints(), (std::vector<std::string>{"unOpenFunc", "mailFunc", "unOpenFunc"}));
  EXPECT_EQ(clicks.Count(), 0);
}

TEST_F(KitScripts, ALabelTakesItsTextFromTheLanguageTableOnceWhenItWakes) {
  SceneObject* object = Box("label", {200.0f, 40.0f}, {100.0f, 100.0f});
  auto* label = object->AddComponent<UText>();
  label->LanguageKey = "title";
  object->SetActive(true);
  EXPECT_EQ(label->GetText(), "text of title");
  EXPECT_TRUE(label->LanguageKey.empty());
}

}  // namespace
}  // namespace velk::test
