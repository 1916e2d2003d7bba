// Scripts from memory for the script host: chunks by name, in resource or bundle mode.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "script/lua_manager.h"

class ScriptsInMemory {
 public:
  using Bytes = std::vector<uint8_t>;

  ScriptsInMemory() { Install(); }
  ~ScriptsInMemory() {
    if (LuaManager* lua = LuaManager::TryInstance()) lua->End();
    LuaManager::SetScriptSource({});
    velk::ObjectHeap::FlushFrameEnd();
  }

  /// Chunks by the name the loader asks for ("main.lua" in resource mode, bundle paths in bundle
  /// mode); what the loader asked for, in order.
  std::map<std::string, Bytes> chunks;
  std::map<std::string, Bytes> builtin;
  std::vector<std::string> asked;
  bool bundleMode = false;

  void Add(const std::string& name, const std::string& text) {
    chunks[name] = Bytes(text.begin(), text.end());
  }

  void Install() {
    LuaManager::SetScriptSource({
        .isReady = [] { return true; },
        .isBundleMode = [this] { return bundleMode; },
        .loadLua = [this](const std::string& bundle,
                          const std::string& asset) -> std::optional<Bytes> {
          asked.push_back(bundle + "|" + asset);
          auto found = chunks.find(bundle);
          if (found == chunks.end()) return std::nullopt;
          return found->second;
        },
        .loadBuiltinText = [this](const std::string& name) -> std::optional<Bytes> {
          auto found = builtin.find(name);
          if (found == builtin.end()) return std::nullopt;
          return found->second;
        },
    });
  }
};
