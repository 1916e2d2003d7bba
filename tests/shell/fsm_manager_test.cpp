/*
 * Drives the state machine with states that write down each call, and compares the journal with
 * the expected order of enter, execute, exit and message. States are added first, a default is
 * named, and then the machine is run directly or through the game's module loop. The machine and
 * the game are singletons, so the fixture ends both after each test.
 */
#include "shell/fsm/fsm_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/framework/game.h"
#include "engine/base/error.h"

namespace Velk::Fsm {
namespace {

// Records what the machine asks of it, in order, into a journal shared by all states of a test.
class RecordingState : public FsmState {
 public:
  RecordingState(EFsmStateType type, std::vector<std::string>& journal)
      : FsmState(type), _journal(journal) {}

  void Enter() override { Note("enter"); }
  void Execute() override { Note("execute"); }
  void Exit() override { Note("exit"); }
  void ReceiveMsg(const std::string& msg) override { Note("msg " + msg); }

 private:
  void Note(const std::string& what) {
    // Entries begin with the numeric state type, so "2 msg hi" is a message received by Login and
    // "0 enter" is Start being entered.
    _journal.push_back(std::to_string(static_cast<int>(Type())) + " " + what);
  }
  std::vector<std::string>& _journal;
};

class FsmManagerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The game may have the machine registered as a module, so it goes first. TryInstance avoids
    // creating a singleton just to end it.
    if (Game* game = Game::TryInstance()) game->Destroy();
    if (FsmManager* fsm = FsmManager::TryInstance()) fsm->End();
  }

  RecordingState* Add(EFsmStateType type) {
    // The state keeps a reference to the fixture's journal and writes to it even on exit, so the
    // machine must end while the fixture is still alive, as TearDown does.
    auto* state = new RecordingState(type, journal);
    FsmManager::Instance()->AddState(state);
    return state;
  }

  std::vector<std::string> journal;
};

TEST_F(FsmManagerTest, RegistrationEntersTheDefaultStateAndEachFrameExecutesItTwice) {
  Add(EFsmStateType::Start);
  Add(EFsmStateType::Login);
  FsmManager* fsm = FsmManager::Instance();
  fsm->SetDefaultState(EFsmStateType::Start);
  Game::Instance()->RegisterModuleAndRun(fsm);
  // One Tick and one Update together give the two executes; the enter comes from the registration
  // above.
  Game::Instance()->Tick(0.03f);
  Game::Instance()->Update();
  EXPECT_EQ(journal, (std::vector<std::string>{"0 enter", "0 execute", "0 execute"}));
}

TEST_F(FsmManagerTest, ChangeStateExitsThenEntersAndRefusesUnknownTypes) {
  Add(EFsmStateType::Start);
  Add(EFsmStateType::Login);
  FsmManager* fsm = FsmManager::Instance();
  fsm->SetDefaultState(EFsmStateType::Start);
  fsm->Run();
  fsm->ChangeState(EFsmStateType::Login);
  // No state of type 9 was added, so the call leaves no entry and Login stays current. Changing to
  // Login again is not skipped: it exits and enters once more.
  fsm->ChangeState(9);
  fsm->ChangeState(EFsmStateType::Login);
  fsm->SendMesg("hi");
  EXPECT_EQ(journal, (std::vector<std::string>{"0 enter", "0 exit", "2 enter", "2 exit", "2 enter",
                                               "2 msg hi"}));
  EXPECT_EQ(fsm->GetRunStateType(), EFsmStateType::Login);
}

TEST_F(FsmManagerTest, WithoutACurrentStateNothingRunsButAChangeStillEnters) {
  FsmManager* fsm = FsmManager::Instance();
  RecordingState* start = Add(EFsmStateType::Start);
  fsm->AddState(start);  // held once
  EXPECT_THROW(fsm->AddState(nullptr), velk::ArgumentError);
  // No Game state was added, so Run enters nothing, and messages and updates are dropped. The
  // reported type is still Start, so that value alone does not show that a state is current.
  fsm->SetDefaultState(EFsmStateType::Game);
  fsm->Run();
  fsm->SendMesg("ignored");
  fsm->Update();
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(fsm->GetRunStateType(), EFsmStateType::Start);
  fsm->ChangeState(EFsmStateType::Start);
  EXPECT_EQ(journal, (std::vector<std::string>{"0 enter"}));
}

TEST_F(FsmManagerTest, EndLeavesAFreshMachineAndExitsTheCurrentState) {
  Add(EFsmStateType::Start);
  FsmManager* fsm = FsmManager::Instance();
  fsm->SetDefaultState(EFsmStateType::Start);
  fsm->Run();
  fsm->End();
  EXPECT_EQ(journal, (std::vector<std::string>{"0 enter", "0 exit"}));
  // The instance is fetched anew, because the old pointer must not be used after End.
  EXPECT_FALSE(FsmManager::Instance()->IsContains(EFsmStateType::Start));
}

}  // namespace
}  // namespace Velk::Fsm
