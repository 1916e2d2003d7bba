// An object template: a tree of scene objects with their components and fields, instantiated as
// many times as needed. References inside the template point into each copy; references to assets
// are shared. Owned like any asset; copies belong to their scene.
//
// Source form: {"format": "velk.prefab", "version": 1, "root": node} (nodes: see docs).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/content/asset.h"
#include "engine/reflect/macros.h"

namespace velk {

class SceneObject;
class Transform;

inline constexpr std::string_view kPrefabFormat = "velk.prefab";
inline constexpr int kPrefabFormatVersion = 1;

namespace detail {
struct JsonTree;
}  // namespace detail

class VELK_REFLECT PrefabAsset : public Asset {
 public:
  /// Reads and checks a template: damaged text, unknown component classes and local references
  /// that name nothing give null with `error` set.
  static Ref<PrefabAsset> FromJson(std::string name, std::string_view json, std::string& error);
  /// The source form of `root` and everything below it. Throws `ArgumentError` for a component
  /// without a described class or a reference that is neither inside the tree nor an asset.
  static std::string ToJson(const SceneObject& root);

  VELK_NATIVE PrefabAsset(std::string name, std::shared_ptr<const detail::JsonTree> tree,
                          size_t bytes);
  ~PrefabAsset() override;

  /// A new copy under `parent` (null: at the root of the active scene), its components' callbacks
  /// run once it is whole. Null, with a logged reason, when a field does not fit its class.
  SceneObject* Instantiate(Transform* parent = nullptr);

  size_t ByteSize() const override { return _bytes; }

 private:
  std::shared_ptr<const detail::JsonTree> _tree;
  size_t _bytes;
};

}  // namespace velk
