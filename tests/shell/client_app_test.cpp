/*
 * Runs the client's argument parser and its content-folder check on good and bad input. The parser
 * returns a variant holding either the filled options or one sentence naming the mistake, so the
 * alternative matters before the value does. The folder case works through the process-wide store
 * settings and a scratch directory, and there a failure arrives as an exception instead.
 */
#include "shell/boot/client_app.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/error.h"
#include "engine/io/stores.h"

namespace {

TEST(ClientArgumentsTest, ReadsEveryOption) {
  const auto parsed =
      ParseClientArguments({"--content", "c", "--data", "d", "--size", "540x960", "--server",
                            "http://127.0.0.1:9000", "--gpu-shader-level", "20"});
  const auto& options = std::get<ClientOptions>(parsed);
  EXPECT_EQ(options.storeArguments, (std::vector<std::string>{"--content", "c", "--data", "d"}));
  EXPECT_EQ(options.width, 540);
  EXPECT_EQ(options.height, 960);
  EXPECT_EQ(options.contentServer, "http://127.0.0.1:9000");
  EXPECT_EQ(options.shaderLevelLimit, 20);
}

TEST(ClientArgumentsTest, NamesTheFirstMistake) {
  // Some values start well and end badly, such as 640x480junk, so a parser that stops at the first
  // odd character fails here. 99999x10 has the right shape and is still refused: sizes have an
  // upper limit. A --content with no value after it gets the same message as an option that does
  // not exist.
  const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases = {
      {{"--size", "0x10"}, "--size takes WIDTHxHEIGHT, not 0x10"},
      {{"--size", "640x480junk"}, "--size takes WIDTHxHEIGHT, not 640x480junk"},
      {{"--size", "99999x10"}, "--size takes WIDTHxHEIGHT, not 99999x10"},
      {{"--server", "file:///etc"},
       "--server takes an http:// or https:// address, not file:///etc"},
      {{"--gpu-shader-level", "0"}, "--gpu-shader-level takes a positive number, not 0"},
      {{"--gpu-shader-level", "2x"}, "--gpu-shader-level takes a positive number, not 2x"},
      {{"--content"}, "unknown option --content"},
      {{"--fast"}, "unknown option --fast"},
  };
  for (const auto& [arguments, mistake] : cases) {
    const auto parsed = ParseClientArguments(arguments);
    // std::get throws on the wrong alternative, so arguments that parse by mistake must stop here.
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << mistake;
    EXPECT_EQ(std::get<std::string>(parsed), mistake);
  }
}

TEST(ClientArgumentsTest, HelpAsksForTheUsageWhichNamesEveryOption) {
  for (std::string_view help : {"--help", "-h"}) {
    const auto parsed = ParseClientArguments({"--content", "c", help});
    ASSERT_TRUE(std::holds_alternative<ClientOptions>(parsed)) << help;
    EXPECT_TRUE(std::get<ClientOptions>(parsed).usage) << help;
  }
  EXPECT_FALSE(std::get<ClientOptions>(ParseClientArguments({})).usage);
  const std::string_view usage = ClientUsage();
  for (std::string_view option : {"--content DIR", "--data DIR", "--size WxH", "--server URL",
                                  "--gpu-shader-level N", "--help", "Escape", "Control+Q"}) {
    EXPECT_NE(usage.find(option), std::string_view::npos) << option;
  }
}

TEST(ClientContentTest, AFolderWithoutContentIsNamedInTheError) {
  // The process id keeps simultaneous runs out of each other's folder.
  const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                     ("velk_client_content_" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "empty");
  velk::Stores::Configure(
      {(root / "empty").string(), (root / "data").string(), (root / "data/.temp").string()});
  try {
    CheckContentFolder();
    ADD_FAILURE() << "an empty content folder was taken";
  } catch (const velk::IoError& error) {
    const std::string text = error.what();
    EXPECT_NE(text.find((root / "empty").string()), std::string::npos) << text;
    EXPECT_NE(text.find("gameconfig.txt"), std::string::npos) << text;
  }
  // The stream is a temporary that closes at the end of this statement, so the file is written
  // before the second check. The stores stay as configured; the check has to look at the folder
  // anew.
  std::ofstream(root / "empty/gameconfig.txt") << "{}";
  EXPECT_NO_THROW(CheckContentFolder());
  std::filesystem::remove_all(root);
}

}  // namespace
