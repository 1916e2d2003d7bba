// What a logic castle sends its render castle, and what a render castle makes of messages,
// including those that the scripts build wrongly.
#include <gtest/gtest.h>

#include "castle_fixture.h"
#include "engine/base/log.h"
#include "engine/physics/collider.h"
#include "world/actors/castle/l_castle.h"
#include "world/actors/castle/r_castle.h"

namespace {

using castle_test::CastleWorld;
using Msg = GameDefine::MapMsg;

// The arguments are held by value, so they can still be checked after the handler has returned.
struct Sent {
  int message;
  ActorMsgParams ps;
};

// The logic castle is tested without a render castle: the handler records each message in the
// order it was sent and reports it as handled.
class LogicCastleTest : public CastleWorld {
 protected:
  void SetUp() override {
    CastleWorld::SetUp();
    castle = velk::MakeRef<LCastle>(5);
    castle->MessageHandler = velk::Delegate<bool(int, const ActorMsgParams&)>::Closure(
        nullptr, [this](int message, const ActorMsgParams& ps) {
          sent.push_back({message, ps});
          return true;
        });
  }
  std::vector<int> Messages() const {
    std::vector<int> ids;
    for (const Sent& s : sent)
      ids.push_back(s.message);
    return ids;
  }
  velk::Ref<LCastle> castle;
  std::vector<Sent> sent;
};

TEST_F(LogicCastleTest, VisibilityIsSentOnlyOnChangeAndReshowsTheArenaWhilePlacing) {
  castle->SetCastleVisible(true);  // started castles are showing
  EXPECT_TRUE(sent.empty());
  // The manager must be in placing mode before the castle is hidden, because that is when the
  // castle decides whether to send the second message. The arena is shown again although the
  // castle itself is now invisible.
  CastleManager::Instance()->bPlaceFortressModel = true;
  castle->SetCastleVisible(false);
  EXPECT_EQ(Messages(), (std::vector<int>{int(Msg::VISIBLE_CASTLE), int(Msg::SHOWARENACOLLIDER)}));
  EXPECT_EQ(std::get<bool>(sent[0].ps[0]), false);
  EXPECT_EQ(std::get<bool>(sent[1].ps[0]), true);
}

TEST_F(LogicCastleTest, SizesAndReplacementModelsCarryTheirScales) {
  castle->cityBoxCollider = 1.5f;
  castle->ChangeCastleCitySize(63);
  ASSERT_EQ(Messages(), std::vector<int>{int(Msg::SETBOXCOLLISIONSIZE)});
  // A collider value of 1.5 at city size 63 is sent as 3.0, twice the value.
  EXPECT_DOUBLE_EQ(std::get<double>(sent[0].ps[0]), 3.0);
  sent.clear();
  castle->SetReplaceModelVisible("models/replace", "ff000080", false, 2.0f, 45.0f);
  ASSERT_EQ(Messages(), std::vector<int>{int(Msg::SHOWREPLACEMODEL)});
  // With false as the visibility argument the message carries a scale of 0, while the castle
  // remembers the requested 2.0.
  EXPECT_DOUBLE_EQ(std::get<double>(sent[0].ps[3]), 0.0);
  EXPECT_EQ(castle->replceModelScale, 2.0f);
  // The text is read as red, green, blue and alpha in hexadecimal pairs, so 80 becomes 128 / 255.
  EXPECT_EQ(std::get<velk::Color>(sent[0].ps[1]), velk::Color(1.0f, 0.0f, 0.0f, 128.0f / 255.0f));
  sent.clear();
  castle->SetReplaceModelScale(3.0f);  // no replacement model is shown
  castle->SetReplaceModelVisible("", "ffffff", true, 1.0f, 0.0f);
  EXPECT_TRUE(sent.empty());
  velk::LogCapture log;
  // A colour that can't be parsed stops the call before any message is sent and is logged once.
  castle->SetReplaceModelVisible("models/replace", "#zz", true, 1.0f, 0.0f);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(log.Count(velk::LogLevel::Error), 1u);
}

TEST_F(LogicCastleTest, TheViewRectangleIsCachedUntilTheCastleIsMovedByTheScripts) {
  CastleManager::Instance();
  castle->SetCurPosition({100.0f, 0.0f, 50.0f}, false);
  // The fixture's scripts return a half size of 10, so the rectangle starts at 100 - 10 and 50 -
  // 10 and is 20 wide and high.
  const velk::Rect expected(90.0f, 40.0f, 20.0f, 20.0f);
  EXPECT_EQ(castle->GetCastleRect(), expected);
  castle->SetCurPosition({300.0f, 0.0f, 300.0f}, false);
  // Setting the position leaves the cached rectangle as it was; ChangeCastlePos is the call that
  // renews it. Code that moves a castle through SetCurPosition must not expect a new rectangle.
  EXPECT_EQ(castle->GetCastleRect(), expected);
  castle->ChangeCastlePos({300.0f, 300.0f});
  EXPECT_EQ(castle->GetCastleRect(), velk::Rect(290.0f, 290.0f, 20.0f, 20.0f));
}

TEST_F(LogicCastleTest, TransferShowsAHiddenCastleBeforeItsEffect) {
  castle->SetisShowing(false);
  castle->TransferCastle("fx/transfer");
  EXPECT_TRUE(castle->bTransfer);
  // The order counts: the castle is made visible first, so that the effect plays on a castle that
  // is showing.
  EXPECT_EQ(Messages(), (std::vector<int>{int(Msg::VISIBLE_CASTLE), int(Msg::PLAYSKILLEFFECT)}));
  castle->TransferEndCastle("fx/transfer");
  EXPECT_FALSE(castle->bTransfer);
  // Ending the transfer sends a message whose first argument is false, which switches the effect
  // off.
  EXPECT_EQ(std::get<bool>(sent.back().ps[0]), false);
}

class RenderCastleTest : public CastleWorld {
 protected:
  // These castles are spawned through the manager, so they have a real render castle that answers
  // their messages.
  LCastle* Spawn(int64_t uid) {
    return CastleManager::Instance()->SpawnCastle(uid, 3, {1.0f, 0.0f, 1.0f}, true, 2, nullptr,
                                                  1.0f, 1.0f, 1.0f);
  }
};

TEST_F(RenderCastleTest, MessagesReachTheScriptsWithTheCastlesUid) {
  LCastle* castle = Spawn(2002);
  castle->SendMessage(int(Msg::Set_CanDelete), {true});
  castle->SendMessage(int(Msg::SELECT_SELF_Long), {false});
  castle->SendMessage(int(Msg::SELECT_CASTLE), {true, int64_t(77)});
  castle->SendMessage(int(Msg::TITLE_STATE), {true});
  castle->SendMessage(int(Msg::SELECT_SELF), {});
  castle->SendMessage(int(Msg::MARK_COLOR), {});
  // Flags reach the scripts as 1 or 0. The selection event carries the uid, the flag, the 2 that
  // matches the castle's type, and the 77 from the message. The last three messages add no event,
  // and comparing the whole list would show any extra one.
  EXPECT_EQ(Events(), (std::vector<std::string>{"9035 2002 1", "9036 2002 1", "9045 2002 0",
                                                "9028 2002 1 2 77"}));
}

TEST_F(RenderCastleTest, MessagesWhoseArgumentsDoNotFitAreLoggedAndSkipped) {
  LCastle* castle = Spawn(2003);
  RCastle* render = CastleManager::Instance()->GetRCastle(2003);
  const float radius = render->GetBoxSize();
  velk::LogCapture log;
  // The list covers missing arguments, wrong types and too few arguments. An integer is not
  // accepted as a flag, nor a flag as a colour.
  const std::vector<std::pair<Msg, ActorMsgParams>> bad = {
      {Msg::SETBOXCOLLISIONSIZE, {}},
      {Msg::SETBOXCOLLISIONSIZE, {std::string("big")}},
      {Msg::VISIBLE_CASTLE, {int64_t(1)}},
      {Msg::SHOWREPLACEMODEL, {std::string("m"), true, true, 1.0, 0.0}},
      {Msg::CONTROLCASTLEEFFECT, {true, std::string("fx"), velk::Vector3::One()}},
      {Msg::CITY_FILTER_EFFECT_SHOW, {true}},
  };
  for (const auto& [message, ps] : bad)
    castle->SendMessage(int(message), ps);
  // One error for each message shows that a bad message is reported once and not once per
  // argument. The checks after it make sure that nothing was applied halfway.
  EXPECT_EQ(log.Count(velk::LogLevel::Error), bad.size());
  EXPECT_EQ(render->GetBoxSize(), radius);
  EXPECT_FALSE(castle->bShowReplaceModel);
  EXPECT_FALSE(render->HoldsAsset("fx"));
  // A whole number is accepted as a size, although the logic castle sends a double, because
  // scripts may pass either.
  castle->SendMessage(int(Msg::SETBOXCOLLISIONSIZE), {int64_t(4)});
  EXPECT_EQ(render->GetBoxSize(), 4.0f);
}

TEST_F(RenderCastleTest, DisablingTellsEachListenerOnceAndForgetsThem) {
  // The listener is a velk::Object as well as an ITargetDisAble, so it can be destroyed while it
  // is still registered.
  struct Listener : velk::Object, ITargetDisAble {
    void TargetDisAble() override { ++told; }
    int told = 0;
  };
  Spawn(2004);
  RCastle* render = CastleManager::Instance()->GetRCastle(2004);
  auto listener = velk::MakeRef<Listener>();
  auto gone = velk::MakeRef<Listener>();
  render->ResignDiableTarget(listener.Get());
  render->ResignDiableTarget(gone.Get());
  // This listener is destroyed before the castle is disabled, so the notification has to pass over
  // it without calling it.
  gone->Destroy();
  CastleManager::Instance()->DeleteCastle(2004, false);
  // The deletion is only queued until this tick, which disables the render castle and tells its
  // listeners.
  CastleManager::Instance()->Tick(0.0f);
  EXPECT_EQ(listener->told, 1);
  // The list is emptied, including the entry of the destroyed listener, so a reused render castle
  // does not call listeners from its former use.
  EXPECT_EQ(render->DisableListenerCount(), 0);
}

}  // namespace
