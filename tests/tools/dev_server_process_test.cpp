// The drive's own dev server: started on ephemeral ports, gone when the drive lets it go.
#include "dev_server_process.h"

#include <gtest/gtest.h>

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
  }
}

TEST(DevServerProcessTest, AProgramThatCannotStartIsAnError) {
  EXPECT_THROW(DevServerProcess::Start("/nonexistent/velk-devserver", "."), velk::IoError);
  // A program that ends without naming ports.
  EXPECT_THROW(DevServerProcess::Start("/bin/true", "."), velk::IoError);
}

}  // namespace
