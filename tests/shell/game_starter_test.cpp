#include "shell/boot/game_starter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/events/event_manager.h"
#include "engine/base/error.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_object.h"

namespace {

TEST(GameStarterTest, PatternTestsFollowTheirFlags) {
  EXPECT_FALSE(GameStarter::IsMatch("   ", ".*"));
  EXPECT_FALSE(GameStarter::IsMatch("", ".*"));
  EXPECT_FALSE(GameStarter::IsMatch("\u3000\t\u00a0", ".*"));
  EXPECT_TRUE(GameStarter::IsMatch("\u3000", "\\s", false, true));
  EXPECT_TRUE(GameStarter::IsMatch("", ".*", false, true));
  EXPECT_TRUE(GameStarter::IsMatch("Castle 12", "\\d+"));
  EXPECT_FALSE(GameStarter::IsMatch("CASTLE", "castle"));
  EXPECT_TRUE(GameStarter::IsMatch("CASTLE", "castle", true));
  EXPECT_THROW(GameStarter::IsMatch("x", "("), velk::ArgumentError);

  EXPECT_FALSE(GameStarter::IsChineseCharacter(""));
  EXPECT_TRUE(GameStarter::IsChineseCharacter("中文"));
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
  object->AddComponent<GameStarter>();
  velk::FrameLoop::SendAppPause(true);
  velk::FrameLoop::SendAppPause(false);
  EXPECT_EQ(journal->notes, (std::vector<std::string>{"paused", "resumed"}));
  object->Destroy();
  events->ClearListeners();
}

}  // namespace
