// A low-polygon model being built and its glTF text: faceted triangles with a colour per vertex,
// grouped by material, with an optional picture embedded as a material's texture and the shader a
// material is drawn with. Points are given in the engine's space (left-handed, y up, clockwise
// fronts); the writer mirrors them into the format's. The text is the same for the same model.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/texture_asset.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

struct ModelMaterial {
  std::string name;
  velk::Color color{1.0f, 1.0f, 1.0f, 1.0f};
  /// The shader's name; empty for the engine's lit shader.
  std::string shader;
  /// Drawn from both sides.
  bool doubleSided = false;
  /// Embedded as the material's texture when it has pixels.
  velk::Image picture;
};

struct ModelVertex {
  velk::Vector3 position;
  velk::Vector3 normal;
  velk::Color color{1.0f, 1.0f, 1.0f, 1.0f};
  velk::Vector2 uv;
};

class LowPolyModel {
 public:
  /// Returns the material's index.
  int AddMaterial(ModelMaterial material);

  /// One flat triangle in one colour, clockwise seen from its front; its normal is its face's.
  void Triangle(int material, velk::Vector3 a, velk::Vector3 b, velk::Vector3 c, velk::Color color);
  /// Two flat triangles over four corners in clockwise order.
  void Quad(int material, velk::Vector3 a, velk::Vector3 b, velk::Vector3 c, velk::Vector3 d,
            velk::Color color);
  /// A triangle of vertices given whole (normals, colours and texture coordinates as they are).
  void Triangle(int material, const ModelVertex& a, const ModelVertex& b, const ModelVertex& c);

  size_t TriangleCount() const;
  int MaterialCount() const { return int(_materials.size()); }
  /// Throws `std::out_of_range` for a bad index.
  const ModelMaterial& Material(int material) const { return _materials.at(size_t(material)); }
  /// The corners of a material's triangles, three by three.
  const std::vector<ModelVertex>& Vertices(int material) const {
    return _parts.at(size_t(material)).vertices;
  }

  /// The model as glTF text with its buffer embedded; its one node is named `name`.
  std::string ToGltf(const std::string& name) const;

 private:
  struct Part {
    std::vector<ModelVertex> vertices;
  };
  std::vector<ModelMaterial> _materials;
  std::vector<Part> _parts;
};
