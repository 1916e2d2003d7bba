/*
 * Tests the boot component: its text pattern helpers, its language setting, the Thai dictionary it
 * takes from the scripts, and the pause events it passes on. The pattern helpers are static, while
 * the rest needs the component on a live scene object. Script source, dictionary and event
 * listeners are shared by the process, so the tests that touch them clean up after themselves.
 */
#include "shell/boot/game_starter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/events/event_manager.h"
#include "engine/base/error.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_object.h"
#include "engine/text/thai_text.h"
#include "script/lua_manager.h"

namespace {

TEST(GameStarterTest, PatternTestsFollowTheirFlags) {
  // Blank text is refused even by a pattern that matches anything. The wide space and the no-break
  // space count as blank too, and the fourth argument set to true lifts the refusal.
  EXPECT_FALSE(GameStarter::IsMatch("   ", ".*"));
  EXPECT_FALSE(GameStarter::IsMatch("", ".*"));
  EXPECT_FALSE(GameStarter::IsMatch("\u3000\t\u00a0", ".*"));
  EXPECT_TRUE(GameStarter::IsMatch("\u3000", "\\s", false, true));
  EXPECT_TRUE(GameStarter::IsMatch("", ".*", false, true));
  // The pattern may match any part of the text, here the 12; the third argument makes it ignore
  // case.
  EXPECT_TRUE(GameStarter::IsMatch("Castle 12", "\\d+"));
  EXPECT_FALSE(GameStarter::IsMatch("CASTLE", "castle"));
  EXPECT_TRUE(GameStarter::IsMatch("CASTLE", "castle", true));
  EXPECT_THROW(GameStarter::IsMatch("x", "("), velk::ArgumentError);

  EXPECT_FALSE(GameStarter::IsChineseCharacter(""));
  EXPECT_TRUE(GameStarter::IsChineseCharacter("中文"));
  // One character outside the Chinese range is enough to fail the whole text.
  EXPECT_FALSE(GameStarter::IsChineseCharacter("中a"));
}

TEST(GameStarterTest, ThaiFollowsTheExactLanguageCode) {
  velk::SceneObject* object = velk::SceneObject::Create("boot");
  GameStarter* starter = object->AddComponent<GameStarter>();
  starter->SetLanguage("th");
  EXPECT_TRUE(starter->IsTh());
  starter->SetLanguage("TH");
  EXPECT_FALSE(starter->IsTh());
  EXPECT_EQ(starter->GetLanguage(), "TH");
  object->Destroy();
}

TEST(GameStarterTest, ThaiTextTakesItsDictionaryFromTheScripts) {
  // Drops a dictionary left by an earlier test, so that the words counted below come from the
  // scripts of this one.
  velk::ThaiText::Reset();
  // The source serves three scripts from memory by bundle name. The release script is found but
  // empty, while other names give nullopt, meaning not found.
  LuaManager::SetScriptSource({
      .isReady = [] { return true; },
      .isBundleMode = [] { return false; },
      .loadLua = [](const std::string& bundle,
                    const std::string&) -> std::optional<std::vector<uint8_t>> {
        std::string text;
        if (bundle == "main.lua") {
          text = "return {}";
        } else if (bundle == "Utility/ThaiWords.lua") {
          text = "return {'สวัส', 'ดียินดี'}";
        } else if (bundle != "framework/Release.lua") {
          return std::nullopt;
        }
        return std::vector<uint8_t>(text.begin(), text.end());
      },
      .loadBuiltinText = [](const std::string&) -> std::optional<std::vector<uint8_t>> {
        return std::nullopt;
      },
  });
  LuaManager::Instance()->Start();
  velk::SceneObject* object = velk::SceneObject::Create("boot");
  GameStarter* starter = object->AddComponent<GameStarter>();
  starter->SetLanguage("th");
  // The text has 11 UTF-16 units, and the marks have one place more.
  std::vector<uint8_t> marks(12, 0);
  EXPECT_TRUE(velk::ThaiText::MarkWordBreaks(u"สวัสดียินดี", marks));
  EXPECT_EQ(velk::ThaiText::DictionaryWordCount(), 2u);
  // The first word is 4 units long, vowel sign included, so the break falls at index 4, where the
  // second word starts.
  EXPECT_EQ(marks[4], 1) << "between the scripts' two words";
  object->Destroy();
  // Lua ends before its script source is taken away.
  LuaManager::Instance()->End();
  LuaManager::SetScriptSource({});
  velk::ThaiText::Reset();
}

// Derives from the engine's object type so that its methods can be bound as listeners.
struct PauseJournal : velk::Object {
  void Paused(IMessage*) { notes.push_back("paused"); }
  void Resumed(IMessage*) { notes.push_back("resumed"); }
  std::vector<std::string> notes;
};

TEST(GameStarterTest, PauseAndResumeArePostedInOrder) {
  velk::Ref<PauseJournal> journal = velk::MakeRef<PauseJournal>();
  EventManager* events = EventManager::Instance();
  events->AddListener(EEventType::OnAppPaused,
                      MessageListener(journal.Get(), &PauseJournal::Paused));
  events->AddListener(EEventType::OnAppResume,
                      MessageListener(journal.Get(), &PauseJournal::Resumed));
  velk::SceneObject* object = velk::SceneObject::Create("boot");
  // The component is what turns the frame loop's pause signal into the two events, so it must
  // exist before the signal is sent.
  object->AddComponent<GameStarter>();
  velk::FrameLoop::SendAppPause(true);
  velk::FrameLoop::SendAppPause(false);
  EXPECT_EQ(journal->notes, (std::vector<std::string>{"paused", "resumed"}));
  object->Destroy();
  // The listeners point at the journal, which dies with this test, so they must not stay
  // registered.
  events->ClearListeners();
}

}  // namespace
