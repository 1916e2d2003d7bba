// A scene description: the root objects of a scene. The scene manager builds it under its name
// when a load activates; a bundle that holds scenes registers a builder for each while it is open.
//
// Source form: {"format": "velk.scene", "version": 1, "roots": [nodes]}.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/asset.h"
#include "engine/reflect/macros.h"

namespace velk {

class SceneObject;

inline constexpr std::string_view kSceneFormat = "velk.scene";
inline constexpr int kSceneFormatVersion = 1;

namespace detail {
struct JsonTree;
}  // namespace detail

class VELK_REFLECT SceneAsset : public Asset {
 public:
  static Ref<SceneAsset> FromJson(std::string name, std::string_view json, std::string& error);
  /// The source form of the given roots and everything below them.
  static std::string ToJson(const std::vector<SceneObject*>& roots);
  /// The name a scene entry is loaded by: its file name without extension.
  static std::string SceneNameOf(std::string_view entryName);

  VELK_NATIVE SceneAsset(std::string name, std::shared_ptr<const detail::JsonTree> tree,
                         size_t bytes);
  ~SceneAsset() override;

  /// Makes the root objects in the active scene (the one being built). False, with a logged
  /// reason, when a field does not fit its class; nothing is left behind then.
  bool Build();

  size_t ByteSize() const override { return _bytes; }

 private:
  std::shared_ptr<const detail::JsonTree> _tree;
  size_t _bytes;
};

}  // namespace velk
