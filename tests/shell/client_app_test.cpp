#include "shell/boot/client_app.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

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
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << mistake;
    EXPECT_EQ(std::get<std::string>(parsed), mistake);
  }
}

}  // namespace
