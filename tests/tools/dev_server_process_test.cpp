// The drive's own dev server: started on ephemeral ports, gone when the drive lets it go, with the
// status it ended with.
#include "dev_server_process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/base/error.h"

namespace {

TEST(DevServerProcessTest, StartsOnEphemeralPortsAndEndsWithItsOwner) {
  {
    auto server = DevServerProcess::Start(VELK_DEVSERVER, ".");
    const auto& ports = server->GetPorts();
    EXPECT_NE(ports.content, 0);
    EXPECT_NE(ports.game, 0);
    EXPECT_NE(ports.chat, 0);
    EXPECT_NE(ports.content, ports.game);
    EXPECT_EQ(server->Finish(), 0);
  }
}

// A server that names its ports and, once its input closes, ends as `ending` says.
TEST(DevServerProcessTest, FinishGivesHowTheServerEnded) {
  struct Case {
    const char* ending;
    int status;
  };
  const Case cases[] = {{"exit 0", 0}, {"exit 23", 23}, {"kill -KILL $$", 128 + 9}};
  const auto script = std::filesystem::temp_directory_path() /
                      ("velk-fake-server-" + std::to_string(getpid()) + ".sh");
  for (const Case& c : cases) {
    {
      std::ofstream out(script);
      out << "#!/bin/sh\necho content 1\necho game 2\necho chat 3\ncat >/dev/null\n"
          << c.ending << "\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    auto server = DevServerProcess::Start(script.string(), ".");
    EXPECT_EQ(server->Finish(), c.status) << c.ending;
    EXPECT_EQ(server->Finish(), c.status) << c.ending;
  }
  std::filesystem::remove(script);
}

TEST(DevServerProcessTest, AProgramThatCannotStartIsAnError) {
  EXPECT_THROW(DevServerProcess::Start("/nonexistent/velk-devserver", "."), velk::IoError);
  // A program that ends without naming ports.
  EXPECT_THROW(DevServerProcess::Start("/bin/true", "."), velk::IoError);
}

}  // namespace
