// A built-in model of one named node, registered under an asset path, for tests whose effects or
// arenas load a model asset.
#pragma once

#include <span>
#include <string>

#include "engine/anim/model_asset.h"
#include "engine/content/builtin_resources.h"

inline void RegisterOneNodeModel(const std::string& path, const std::string& node) {
  velk::BuiltinResources::Register(path, [node]() -> velk::Ref<velk::Asset> {
    const std::string scene = R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)";
    const std::string gltf = scene + R"("nodes":[{"name":")" + node + R"("}]})";
    std::string error;
    return velk::ModelAsset::FromBytes(node + ".gltf", std::as_bytes(std::span(gltf)), error);
  });
}
