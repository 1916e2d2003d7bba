// Object templates served by name from memory, for tests whose code loads prefabs through the
// resource manager, and the pump that delivers the loads they start.
#pragma once

#include <string>
#include <vector>

#include "assets/facade/res_manager.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/prefab_asset.h"

namespace velk::test {

/// A template under `path` whose root has `children` (names) below it.
inline void ServeTemplate(const std::string& path, const std::vector<std::string>& children = {}) {
  std::string nodes;
  int id = 2;
  for (const std::string& child : children)
    nodes += (nodes.empty() ? "" : ",") + std::string(R"({"id": )") + std::to_string(id++) +
             R"(, "name": ")" + child + R"("})";
  const std::string json =
      R"({"format": "velk.prefab", "version": 1, "root": {"id": 1, "name": ")" + path +
      R"(", "children": [)" + nodes + "]}}";
  BuiltinResources::Register(path, [path, json]() -> Ref<Asset> {
    std::string error;
    return PrefabAsset::FromJson(path, json, error);
  });
}

/// Delivers every finished load.
inline void PumpLoads() {
  for (int i = 0; i < 4; ++i)
    ResManager::Instance()->LateUpdate(0.0f);
}

}  // namespace velk::test
