/*
 * Checks where a log line ends up: in the file hook, in the engine log, or in both. The fixture's
 * hook collects the file lines while a LogCapture watches the engine side, so each test can
 * compare the two.
 */
#include "core/logging/logger.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/log.h"

namespace {

struct LoggerTest : ::testing::Test {
  void SetUp() override {
    Logger::SetFileHook([this](std::string_view text) { file.emplace_back(text); });
  }
  void TearDown() override {
    // The hook captures this fixture, so it must be gone before the fixture is. The log level is
    // put back because InitLogger changes it for the whole process.
    Logger::SetFileHook(nullptr);
    velk::SetMinLogLevel(velk::LogLevel::Debug);
  }
  std::vector<std::string> file;
};

TEST_F(LoggerTest, PlaceholdersAreFilledOnlyWhenArgumentsCome) {
  velk::LogCapture capture;
  Logger::Log("value {0}");
  Logger::Logf("value {0}", 5);
  Logger::LogWarningf("{0}+{1}", "a", 2.5);
  EXPECT_EQ(file, (std::vector<std::string>{"value {0}", "value 5", "a+2.5"}));
  EXPECT_TRUE(capture.Contains("value {0}", velk::LogLevel::Info));
  EXPECT_TRUE(capture.Contains("a+2.5", velk::LogLevel::Warning));
}

// The passing assert leaves no trace in either place.
TEST_F(LoggerTest, AFailedAssertReachesTheFileTwiceAndTheEngineOnce) {
  velk::LogCapture capture;
  Logger::Assert(true, "fine");
  Logger::Assert(false, "x");
  EXPECT_EQ(file,
            (std::vector<std::string>{"Assert failed! Message:\nx", "Assert failed! Message:\nx"}));
  EXPECT_EQ(capture.Count(velk::LogLevel::Error), 1u);
}

TEST_F(LoggerTest, AfterInitOnlyErrorsReachTheEngine) {
  velk::LogCapture capture;
  Logger::InitLogger();
  Logger::Log("quiet");
  Logger::LogWarning("quiet too");
  Logger::LogError("loud");
  // The file still gets all three lines; only the engine side is filtered by level.
  EXPECT_EQ(file.size(), 3u);
  EXPECT_FALSE(capture.Contains("quiet"));
  EXPECT_TRUE(capture.Contains("loud", velk::LogLevel::Error));
}

TEST_F(LoggerTest, MemoryAndTimestampedValues) {
  velk::LogCapture quiet;
  // One byte short of 150 * 1048576, so the division rounds down to 149.
  EXPECT_EQ(Logger::FormatMemory(157286399), "149 mb");
  EXPECT_TRUE(Logger::UseMemory().ends_with(" mb"));
  Logger::LogValue(int64_t{7});
  ASSERT_EQ(file.size(), 1u);
  // "[yyyy/MM/dd HH:mm:ss:fff] -- 7"
  EXPECT_EQ(file[0].size(), 30u);
  EXPECT_EQ(file[0][0], '[');
  EXPECT_TRUE(file[0].ends_with("] -- 7"));
  Logger::LogStackTrace("trace");
  EXPECT_TRUE(file[1].starts_with("trace\r\n"));
  GameProfiler::BeginProfiler("k");
  EXPECT_GE(GameProfiler::EndProfiler("k"), 0);
  // Ending a measurement removes its key, so a second end finds nothing and returns -1.
  EXPECT_EQ(GameProfiler::EndProfiler("k"), -1);
}

}  // namespace
