// Models read from the glTF format (a .glb file, or .gltf text with its buffers embedded): meshes
// with bone weights and bind poses, materials with a base colour, a texture and optionally the name
// of their shader (in their extras), clips of the node transforms, and the node tree, which
// `Instantiate` copies into the scene with mesh renderers, skinned renderers bound to their bones
// and a clip player holding the clips. Owned like any asset; copies belong to their scene and
// share the meshes, materials and clips.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/asset.h"
#include "engine/reflect/macros.h"

namespace velk {

class AnimationClip;
class Material;
class Mesh;
class SceneObject;
class Texture;
class Transform;

namespace detail {
struct ModelNodes;
}  // namespace detail

class VELK_REFLECT ModelAsset : public Asset {
 public:
  /// Reads a model. Null, with `error` set, for damaged or unsupported input (external buffers,
  /// indices or accessors outside their buffers, more than four joints a vertex are refused).
  static Ref<ModelAsset> FromBytes(std::string name, std::span<const std::byte> bytes,
                                   std::string& error);
  /// Lets bundles and the built-in resources read model entries through this importer. The
  /// animation layer does it when its first player or model is made; calling it again changes
  /// nothing.
  static void InstallImporter();

  VELK_NATIVE explicit ModelAsset(std::string name);
  ~ModelAsset() override;

  /// A new copy of the node tree under `parent` (null: at the root of the active scene).
  SceneObject* Instantiate(Transform* parent = nullptr);

  int GetMeshCount() const { return static_cast<int>(_meshes.size()); }
  /// Throws `IndexError` for a bad index.
  Mesh* GetMesh(int index) const;
  int GetClipCount() const { return static_cast<int>(_clips.size()); }
  /// Throws `IndexError` for a bad index.
  AnimationClip* GetClip(int index) const;
  /// The clip of that name, or null.
  AnimationClip* FindClip(std::string_view name) const;
  int GetMaterialCount() const { return static_cast<int>(_materials.size()); }
  /// Throws `IndexError` for a bad index.
  Material* GetMaterial(int index) const;

  size_t ByteSize() const override { return _bytes; }

 protected:
  void OnDestroy() override;

 private:
  friend class ModelReader;

  std::vector<Ref<Mesh>> _meshes;
  std::vector<Ref<Material>> _materials;
  std::vector<Ref<Asset>> _images;
  std::vector<Ref<Texture>> _textures;
  std::vector<Ref<AnimationClip>> _clips;
  std::unique_ptr<detail::ModelNodes> _nodes;
  size_t _bytes = 0;
};

}  // namespace velk
