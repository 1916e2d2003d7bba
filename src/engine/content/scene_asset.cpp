/*
 * Reads scene text into a checked tree, makes its root objects in the active scene and writes
 * given roots back as text. FromJson keeps the tree in the asset, and Build passes it to BuildTree
 * with no parent. Damaged text therefore shows up in FromJson, a field that does not fit its class
 * only in Build.
 */
#include "engine/content/scene_asset.h"

#include "engine/base/log.h"
#include "engine/content/asset_name.h"
#include "engine/content/json_fields.h"
#include "engine/content/object_tree.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace velk {

Ref<SceneAsset> SceneAsset::FromJson(std::string name, std::string_view json, std::string& error) {
  std::shared_ptr<const detail::JsonTree> tree = detail::ReadSceneTree(json, error);
  if (!tree) return nullptr;
  return MakeRef<SceneAsset>(std::move(name), std::move(tree), json.size());
}

std::string SceneAsset::ToJson(const std::vector<SceneObject*>& roots) {
  rapidjson::StringBuffer buffer;
  detail::JsonWriter writer(buffer);
  writer.SetIndent(' ', 2);
  writer.StartObject();
  writer.Key("format");
  writer.String(kSceneFormat.data(), rapidjson::SizeType(kSceneFormat.size()));
  writer.Key("version");
  writer.Int(kSceneFormatVersion);
  writer.Key("roots");
  detail::WriteTree(writer, roots);
  writer.EndObject();
  return {buffer.GetString(), buffer.GetSize()};
}

std::string SceneAsset::SceneNameOf(std::string_view entryName) {
  // For example, "levels/Town.json" gives "Town".
  return std::string(FileNameOf(StripExtension(entryName)));
}

SceneAsset::SceneAsset(std::string name, std::shared_ptr<const detail::JsonTree> tree, size_t bytes)
    : Asset(std::move(name), AssetKind::Scene), _tree(std::move(tree)), _bytes(bytes) {}

SceneAsset::~SceneAsset() = default;

bool SceneAsset::Build() {
  if (!IsAlive()) {
    LogError("cannot build scene {}: it was unloaded", GetName());
    return false;
  }
  // A scene without roots succeeds by making nothing. This has to come before the BuildTree call,
  // whose empty result is read as failure.
  if (_tree->roots.empty()) return true;
  std::string error;
  AssetHomeScope home(GetBundle());
  if (detail::BuildTree(*_tree, nullptr, error).empty()) {
    LogError("cannot build scene {}: {}", GetName(), error);
    return false;
  }
  return true;
}

}  // namespace velk
