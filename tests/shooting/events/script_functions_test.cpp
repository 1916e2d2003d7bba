// The scripts' functions called by name, read in the forms the callers rely on, and the level-wide
// notifiers of the map events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../fixture/arena_fixture.h"
#include "engine/base/log.h"
#include "shooting/events/map_event_funs.h"
#include "shooting/events/shoot_script_functions.h"
#include "shooting/runtime/character/shoot_ai_manager.h"
#include "shooting/runtime/combat/damage_manager.h"
#include "shooting/runtime/level/shoot_roguelike_manager.h"

namespace shooting_test {
namespace {

using namespace Velk::ShootingGame;

// Defines small Lua functions through Run and calls them by name from native code, checking both
// the converted answers and the state the calls leave in the scripts. The first test feeds in
// well-formed and malformed answers, and the next two take away the whole script state or single
// functions. The last goes the other way and compares the events that the native notifiers raise.
// The script side belongs to LuaManager, so a test that ends it must start it again before it can
// run further script text.
class ScriptFunctionsTest : public ArenaWorld {};

TEST_F(ScriptFunctionsTest, ReadsRowsCountsAndAnswersAndRefusesOtherForms) {
  Run(R"(
    confusion = 0
    function ShowBuffConfusion() confusion = confusion + 1 end
    function CloseBuffConfusion() confusion = confusion - 10 end
    function GetShootMazeBuffCount(kind) return kind * 2, "ignored" end
    function GetStageIsPass() return true end
    function GetShootItemCSharpInfo(id)
      if id == 3 then return {id = 3, model = "Models/test/potion", type = 1, buffId = 9} end
      if id == 4 then return {id = "four"} end
    end)");
  // The script returns two values, 3 * 2 = 6 and a string; the first is the answer and the extra
  // one does not spoil it.
  EXPECT_EQ(ShootScriptFunctions::GetShootMazeBuffCount(3), 6);
  EXPECT_TRUE(ShootScriptFunctions::GetStageIsPass());

  const std::optional<ShootItem> potion = ShootScriptFunctions::GetShootItemCSharpInfo(3);
  ASSERT_TRUE(potion);
  EXPECT_EQ(potion->model, "Models/test/potion");
  EXPECT_EQ(potion->buffId, 9);
  // One field of the wrong type refuses the whole row instead of leaving a half-filled item. For 5
  // the function runs off its end without a return, which gives the same empty answer.
  EXPECT_EQ(ShootScriptFunctions::GetShootItemCSharpInfo(4), std::nullopt) << "a wrong field";
  EXPECT_EQ(ShootScriptFunctions::GetShootItemCSharpInfo(5), std::nullopt) << "an unknown item";

  ShootScriptFunctions::ShowBuffConfusion();
  ShootScriptFunctions::ShowBuffConfusion();
  ShootScriptFunctions::CloseBuffConfusion();
  // 0 + 1 + 1 - 10 = -8, so the two functions without an answer ran twice and once.
  EXPECT_EQ(LuaManager::Instance()->GetLuaGlobalTable<int>("confusion"), -8);
  EXPECT_EQ(ShootScriptFunctions::CShapeGetHpTrs(1), nullptr) << "the scripts serve no bars";
}

TEST_F(ScriptFunctionsTest, AnswersNothingWithoutScripts) {
  LuaManager::Instance()->End();
  EXPECT_FALSE(ShootScriptFunctions::GetStageIsPass());
  EXPECT_EQ(ShootScriptFunctions::GetShootMazeBuffCount(2), std::nullopt);
  EXPECT_EQ(ShootScriptFunctions::GetShootItemCSharpInfo(1), std::nullopt);
  // There is no answer to compare; the test only needs the call to return with no scripts behind
  // it.
  ShootScriptFunctions::ShowBuffConfusion();
}

TEST_F(ScriptFunctionsTest, AMissingFunctionIsOneErrorNamingItAndEachCallerFallsBack) {
  DefineSides();
  ChaState* hero = Spawn(kHero);
  ChaState* monster = Spawn(kMonster, {0, 0, 3});
  // Three roads: a call with arguments, a test asked every frame, and a dotted name through a
  // table that is gone, asked through the typed value getter.
  Run(R"(DamageValue = nil
    CheckIsShowDialog = nil
    ShootMazeData = nil
    pages = 0
    function GotoNextDialog() pages = pages + 1 end)");
  ShootAIManager* ai = ShootAIManager::Instance();
  ai->ChangeAutoBattle(true);
  ShootRoguelikeManager* roguelike = ShootRoguelikeManager::Instance();
  // The capture must start before the first frame: each missing name is reported at its first use
  // only, so a later capture would count none.
  velk::LogCapture log;
  // Ninety rounds tell an error given once from one given on every call.
  for (int frame = 0; frame < 90; ++frame) {
    damage->DoDamage(hero, hero->GetProperty(), monster, 50, 0.0f, EDamageType::Attack, false);
    damage->DoUpdate();
    ai->DoUpdate(kStep);
    EXPECT_EQ(roguelike->GetInitalAbsorbItemRange(), 0.0f);
  }
  EXPECT_EQ(Hp(monster), 1000) << "a record without its formula is dropped";
  // A record that could not be valued still leaves the queue; if it were kept for another try, 90
  // would have piled up here.
  EXPECT_EQ(damage->QueuedCount(), 0u);
  EXPECT_EQ(LuaManager::Instance()->GetLuaGlobalTable<int>("pages"), 0) << "no dialogue to page";
  // Counts the errors that contain the text. The names are searched with their quotes, so a longer
  // name that merely contains one is not counted.
  const auto errors = [&log](std::string_view text) {
    int count = 0;
    for (const velk::LogCapture::Entry& entry : log.Entries())
      count +=
          entry.level == velk::LogLevel::Error && entry.message.find(text) != std::string::npos;
    return count;
  };
  EXPECT_EQ(errors("\"DamageValue\""), 1);
  EXPECT_EQ(errors("\"CheckIsShowDialog\""), 1);
  EXPECT_EQ(errors("\"ShootMazeData.GetInitialAbsorbItemRange\""), 1);
  // One error for each of the three names; the fallbacks of the callers add none of their own.
  EXPECT_EQ(log.Count(velk::LogLevel::Error), 3u) << "nothing else is said of them";

  // Scripts started afresh that still lack a function are told of it again.
  LuaManager::Instance()->End();
  velk::ObjectHeap::FlushFrameEnd();
  LuaManager::Instance()->Start();
  Run("DamageValue = nil");
  // Drops the entries of the first script state. Otherwise the earlier DamageValue error would
  // make the count below 2.
  log.Clear();
  EXPECT_EQ(ShootScriptFunctions::Call(ShootScriptFunctions::kDamageValue, {}), std::nullopt);
  EXPECT_EQ(ShootScriptFunctions::Call(ShootScriptFunctions::kDamageValue, {}), std::nullopt);
  EXPECT_EQ(errors("\"DamageValue\""), 1);
}

TEST_F(ScriptFunctionsTest, NotifiersSendTheirEvents) {
  ClearEvents();
  MapEventFuns::ShootInitFinish();
  MapEventFuns::SetShootBulletTime(true);
  MapEventFuns::SetShootBulletTime(false);
  MapEventFuns::ShootUpdateAutoBattle();
  MapEventFuns::ClickShootMelee();
  MapEventFuns::ShootExitFinish();
  // Whole strings are compared in the order of the calls, so a changed argument, a missing event
  // and an extra one all fail. ClearEvents came first to drop what the setup had raised.
  EXPECT_EQ(Events(), (std::vector<std::string>{"10002", "10004 true", "10004 false", "10000 20",
                                                "10000 25", "10003"}));
}

}  // namespace
}  // namespace shooting_test
