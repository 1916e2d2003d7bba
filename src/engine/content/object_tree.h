// The source form of a tree of scene objects, shared by templates and scenes; used only inside
// this folder. A node is
//   {"id": 1, "name": "Root", "tag": "Untagged", "layer": 0, "active": true,
//    "position": [x, y, z], "rotation": [x, y, z, w], "scale": [x, y, z],
//    "components": [{"id": 2, "type": "Full.ClassName", "enabled": true, "fields": {...}}],
//    "children": [ nodes ]}
// where only "id" is required. Ids are positive and unique within the tree; {"$ref": id} in a
// component's fields names a node (or its transform) or a component of the same tree.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/content/json_internal.h"

namespace velk {
class SceneObject;
class Transform;
}  // namespace velk

namespace velk::detail {

/// Deepest hierarchy a tree may have.
inline constexpr int kMaxTreeDepth = 256;

/// A parsed tree: the document and its root nodes.
struct JsonTree {
  rapidjson::Document document;
  std::vector<const rapidjson::Value*> roots;
};

/// Checks the root nodes: their shape, unique ids, known component classes and that every local
/// reference names a node or component of the tree.
bool ValidateTree(const JsonTree& tree, std::string& error);

/// Makes the objects of a checked tree under `parent` (null: at the root of the active scene).
/// Component callbacks run once the whole tree is made and filled. On failure nothing is left
/// behind and `error` says why.
std::vector<SceneObject*> BuildTree(const JsonTree& tree, Transform* parent, std::string& error);

/// Writes `roots` and everything below them as an array of nodes. Throws `ArgumentError` for a
/// component without a described class or a reference that leaves the tree and is no asset.
void WriteTree(JsonWriter& writer, std::span<SceneObject* const> roots);
/// The same for a single root, written as one node.
void WriteNode(JsonWriter& writer, const SceneObject& root);

/// Parses and checks the source of a template or a scene (no objects are made, so this may run on
/// any thread). Null, with `error` set, when it is damaged.
std::shared_ptr<const JsonTree> ReadTemplateTree(std::string_view json, std::string& error);
std::shared_ptr<const JsonTree> ReadSceneTree(std::string_view json, std::string& error);

}  // namespace velk::detail
