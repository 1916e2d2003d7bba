// Scenarios played as coroutines in a script state, one step per frame.
#include "drive_scenario.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/lua/lua_runtime.h"

namespace {

// How a played scenario ended. A status still Running means that the step limit ran out first, and
// failure is the text to print when a check fails.
struct Outcome {
  DriveScenario::Status status;
  int steps;
  std::string failure;
};

// Steps the scenario until it leaves Running or maxSteps is reached, so a script that never ends
// cannot hang the test. The step that ends the script is counted too.
Outcome Play(velk::LuaRuntime& runtime, const std::string& source, int maxSteps = 5000) {
  DriveScenario scenario(runtime, source, "scenario.lua");
  int steps = 0;
  while (steps < maxSteps) {
    ++steps;
    if (scenario.Step() != DriveScenario::Status::Running) break;
  }
  return {scenario.GetStatus(), steps, scenario.Failure()};
}

TEST(DriveScenarioTest, WaitsFramesAndConditionsInTheGameState) {
  auto runtime = velk::LuaRuntime::Create();
  runtime->Execute("counter = 0", "game");
  // Steps 1 to 3 are spent in drive.frames(3). Step 4 sets counter to 10 and tries the predicate,
  // giving 11; step 5 gives 12; step 6 gives 13 and runs on through the assert to the end.
  const Outcome outcome = Play(*runtime, R"(
    drive.frames(3)
    counter = 10
    drive.wait(function() counter = counter + 1; return counter >= 13 end)
    assert(type(drive.stats().errors) == "number")
  )");
  EXPECT_EQ(outcome.status, DriveScenario::Status::Done) << outcome.failure;
  // Three frames, then the predicate is true on its third try, two frames later.
  EXPECT_EQ(outcome.steps, 6);
  // Read from the runtime and not from the scenario, which shows that both share their globals.
  EXPECT_EQ(runtime->Get<int64_t>("counter"), 13);
}

TEST(DriveScenarioTest, FailuresCarryTheirPlace) {
  struct Case {
    const char* source;
    const char* expected;
  };
  const Case cases[] = {
      {"drive.frames(1)\nerror('no login button')", "scenario.lua:2: no login button"},
      {"drive.wait(function() return false end, 4)", "still false after 4 frames"},
      {"drive.screenshot('a.png')", "drawing device"},
  };
  for (const auto& c : cases) {
    // A new runtime for each case keeps the globals of one script from reaching the next.
    auto runtime = velk::LuaRuntime::Create();
    const Outcome outcome = Play(*runtime, c.source);
    EXPECT_EQ(outcome.status, DriveScenario::Status::Failed) << c.source;
    EXPECT_NE(outcome.failure.find(c.expected), std::string::npos) << outcome.failure;
    EXPECT_NE(outcome.failure.find("traceback"), std::string::npos) << outcome.failure;
  }
}

TEST(DriveScenarioTest, SourceThatDoesNotCompileIsRefused) {
  auto runtime = velk::LuaRuntime::Create();
  // The constructor itself throws, before any Step.
  EXPECT_THROW(DriveScenario(*runtime, "drive.frames(", "broken.lua"), velk::ScriptError);
}

}  // namespace
