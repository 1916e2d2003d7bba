// The endless land's block model for the tests, served from memory under its content path: the
// three markers, the selection marker holding its ring's renderer.
#pragma once

#include <string>

#include "engine/content/builtin_resources.h"
#include "engine/content/prefab_asset.h"
#include "home/modes/endless/r_endless_land_block.h"

namespace endless_test {

inline void ServeBlockModel() {
  const std::string path = REndlessLandBlock::kModelPath;
  velk::BuiltinResources::Register(path, [path]() -> velk::Ref<velk::Asset> {
    const std::string json =
        R"({"format": "velk.prefab", "version": 1, "root": {"id": 1, "name": "endlessblock",)"
        R"( "children": [{"id": 2, "name": "gfx_common_gz_03"}, {"id": 3, "name": )"
        R"("gfx_common_gz_02"}, {"id": 4, "name": "gfx_common_gz_01", "children": [{"id": 5,)"
        R"( "name": "fx_common_gz_01", "components": [{"id": 6, "type": "MeshRenderer"}]}]}]}})";
    std::string error;
    return velk::PrefabAsset::FromJson(path, json, error);
  });
}

}  // namespace endless_test
