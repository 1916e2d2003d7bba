// The drawn half of a baked model as content: the mesh in its bind pose, the frames texture that
// holds every vertex's position and normal in every baked frame, and the skin the mesh is coloured
// from. The content tool's bake writes one `BakedModelData` asset per model; `BakedModelBody`, on
// the model's first child beside its `SpriteBakerAnimController`, gives that child the mesh and the
// material the data makes once and shares with every copy of the model.
//
// Frames texture: texel (v, r) of a texture 3 x frames rows high holds, for vertex v in frame f,
// the high bytes of its position at row f, the low bytes at row f + frames and its normal at row
// f + 2 x frames. Positions are 16-bit fractions of the baked bounds, normals 8-bit in [-1, 1].
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/content/texture_asset.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

/// One baked model's mesh and look. Shared by every copy of the model through its asset.
class VELK_REFLECT BakedModelData : public velk::Object {
 public:
  /// The shader every baked model draws with.
  static constexpr const char* kShaderName = "Velk/AnimSampler/AnimSampler";

  /// The mesh: bind-pose vertices, their normals, skin coordinates and lanes. Made on first use;
  /// null when the data is inconsistent (logged once).
  velk::Mesh* GetMesh();
  /// The material all copies share: the baked shader with the frames, the skin, the bounds and, on
  /// a split model, the keyword of its two lanes. Null when the data or the shader is missing.
  velk::Material* GetMaterial();

  /// Name of the model; also the material's, which keys its shared transparent copy.
  VELK_FIELD std::string modelName;
  /// x, y, z per vertex.
  VELK_FIELD std::vector<float> positions;
  VELK_FIELD std::vector<float> normals;
  /// u, v per vertex into the skin.
  VELK_FIELD std::vector<float> uvs;
  /// 1 for a vertex of the upper lane of a split model, else 0; empty for a whole model.
  VELK_FIELD std::vector<int32_t> lanes;
  VELK_FIELD std::vector<int32_t> triangles;
  /// Frames baked in all, the rows of each third of the frames texture.
  VELK_FIELD int32_t frameCount = 0;
  /// The box every baked frame lies in, which the positions are fractions of.
  VELK_FIELD velk::Vector3 boundsMin;
  VELK_FIELD velk::Vector3 boundsSize;
  VELK_FIELD bool split = false;
  VELK_FIELD velk::Ref<velk::TextureAsset> frames;
  VELK_FIELD velk::Ref<velk::TextureAsset> skin;

 private:
  /// Checks the data against itself and the frames texture; logs the first fault.
  bool Valid();

  velk::Ref<velk::Mesh> _mesh;
  velk::Ref<velk::Material> _material;
  bool _checked = false;
  bool _valid = false;
};

/// Puts a baked model's mesh and shared material on its object when the object is made, before its
/// player binds the renderer.
class VELK_REFLECT BakedModelBody : public velk::Component {
 public:
  /// Gives the object's mesh filter and renderer the data's mesh and material; false when the
  /// object lacks them or the data makes none.
  bool Apply();

  VELK_FIELD velk::Ref<BakedModelData> data;

 protected:
  void OnCreate() override;
};
