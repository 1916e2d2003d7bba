// The examples of the script writers' guide run as written, against the game's own bindings.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/object.h"
#include "engine/lua/lua_runtime.h"
#include "engine/scene/scene_manager.h"

namespace {

// The bodies of the guide's ```lua blocks, in order.
std::vector<std::string> LuaBlocks(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> blocks;
  std::string line;
  std::string* open = nullptr;
  while (std::getline(in, line)) {
    if (!open && line == "```lua") {
      open = &blocks.emplace_back();
    } else if (open && line == "```") {
      open = nullptr;
    } else if (open) {
      *open += line + "\n";
    }
  }
  return blocks;
}

TEST(ScriptingGuide, EveryExampleRuns) {
  const std::vector<std::string> blocks = LuaBlocks(VELK_DOCS_DIR "/scripting.md");
  ASSERT_GE(blocks.size(), 3u) << "the guide's examples were not found";
  for (size_t i = 0; i < blocks.size(); ++i) {
    SCOPED_TRACE("example " + std::to_string(i + 1));
    velk::Ref<velk::LuaRuntime> runtime = velk::LuaRuntime::Create();
    EXPECT_NO_THROW(runtime->Execute(blocks[i], "guide")) << blocks[i];
    runtime->Close();
  }
  velk::SceneManager::Reset();
  velk::ObjectHeap::FlushFrameEnd();
}

}  // namespace
