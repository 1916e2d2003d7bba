// The vertices and triangles that a graphic builds for its mesh, and that mesh modifiers change
// before the canvas batches them. A graphic owns one and refills it on every mesh rebuild.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"
#include "engine/reflect/macros.h"

namespace velk {

struct VELK_REFLECT UIVertex {
  VELK_FIELD Vector3 position;
  VELK_FIELD Color32 color{255, 255, 255, 255};
  VELK_FIELD Vector4 uv0;
  /// The default UI shader draws a vertex whose second set is (2, 2) in grey.
  VELK_FIELD Vector4 uv1;
};

class VertexHelper {
 public:
  int VertexCount() const { return static_cast<int>(_vertices.size()); }
  int IndexCount() const { return static_cast<int>(_indices.size()); }
  void Clear();

  void AddVert(const UIVertex& vertex) { _vertices.push_back(vertex); }
  void AddVert(Vector3 position, Color32 color, Vector4 uv0);
  void AddTriangle(int a, int b, int c);
  /// Two triangles over four vertices given clockwise from the bottom left.
  void AddQuad(const UIVertex (&corners)[4]);

  /// Throws `IndexError` outside 0..VertexCount()-1.
  UIVertex GetVertex(int index) const;
  void SetVertex(int index, const UIVertex& vertex);

  std::vector<UIVertex>& Vertices() { return _vertices; }
  const std::vector<UIVertex>& Vertices() const { return _vertices; }
  const std::vector<uint32_t>& Indices() const { return _indices; }

 private:
  std::vector<UIVertex> _vertices;
  std::vector<uint32_t> _indices;
};

}  // namespace velk
