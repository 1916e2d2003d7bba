/*
 * Turns template text into a checked tree, builds scene objects from it and writes live objects
 * back as text. FromJson parses once, and Instantiate hands the stored tree to BuildTree for each
 * copy. An unloaded asset refuses to instantiate.
 */
#include "engine/content/prefab_asset.h"

#include "engine/base/log.h"
#include "engine/content/json_fields.h"
#include "engine/content/object_tree.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace velk {

Ref<PrefabAsset> PrefabAsset::FromJson(std::string name, std::string_view json,
                                       std::string& error) {
  std::shared_ptr<const detail::JsonTree> tree = detail::ReadTemplateTree(json, error);
  if (!tree) return nullptr;
  // The byte count kept for ByteSize is the length of the source text, not the memory of the
  // parsed tree.
  return MakeRef<PrefabAsset>(std::move(name), std::move(tree), json.size());
}

std::string PrefabAsset::ToJson(const SceneObject& root) {
  rapidjson::StringBuffer buffer;
  detail::JsonWriter writer(buffer);
  writer.SetIndent(' ', 2);
  writer.StartObject();
  writer.Key("format");
  writer.String(kPrefabFormat.data(), rapidjson::SizeType(kPrefabFormat.size()));
  writer.Key("version");
  writer.Int(kPrefabFormatVersion);
  writer.Key("root");
  detail::WriteNode(writer, root);
  writer.EndObject();
  return {buffer.GetString(), buffer.GetSize()};
}

PrefabAsset::PrefabAsset(std::string name, std::shared_ptr<const detail::JsonTree> tree,
                         size_t bytes)
    : Asset(std::move(name), AssetKind::Prefab), _tree(std::move(tree)), _bytes(bytes) {}

PrefabAsset::~PrefabAsset() = default;

SceneObject* PrefabAsset::Instantiate(Transform* parent) {
  if (!IsAlive()) {
    LogError("cannot instantiate template {}: it was unloaded", GetName());
    return nullptr;
  }
  std::string error;
  AssetHomeScope home(GetBundle());
  std::vector<SceneObject*> made = detail::BuildTree(*_tree, parent, error);
  // BuildTree reports failure by an empty result. A template has a single root, so front() is the
  // whole copy's top object.
  if (made.empty()) {
    LogError("cannot instantiate template {}: {}", GetName(), error);
    return nullptr;
  }
  return made.front();
}

}  // namespace velk
