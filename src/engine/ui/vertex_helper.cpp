/*
 * Fills and edits a vertex list and a triangle index list for a mesh. A triangle is checked
 * against the vertices present when it is added, so vertices go in first.
 */
#include "engine/ui/vertex_helper.h"

#include <fmt/format.h>

#include "engine/base/error.h"

namespace velk {

void VertexHelper::Clear() {
  _vertices.clear();
  _indices.clear();
}

void VertexHelper::AddVert(Vector3 position, Color32 color, Vector4 uv0) {
  _vertices.push_back({position, color, uv0, {}});
}

void VertexHelper::AddTriangle(int a, int b, int c) {
  const int count = VertexCount();
  // All three are checked before the insert, so a throw leaves the indices unchanged.
  for (int index : {a, b, c}) {
    if (index < 0 || index >= count) {
      throw IndexError(fmt::format("triangle index {} outside 0..{}", index, count - 1));
    }
  }
  _indices.insert(_indices.end(), {uint32_t(a), uint32_t(b), uint32_t(c)});
}

void VertexHelper::AddQuad(const UIVertex (&corners)[4]) {
  const int start = VertexCount();
  for (const UIVertex& corner : corners)
    _vertices.push_back(corner);
  // With 4 vertices already present, the quad adds indices 4, 5, 6 and 6, 7, 4: both triangles
  // share one diagonal.
  AddTriangle(start, start + 1, start + 2);
  AddTriangle(start + 2, start + 3, start);
}

UIVertex VertexHelper::GetVertex(int index) const {
  if (index < 0 || index >= VertexCount()) {
    throw IndexError(fmt::format("vertex {} outside 0..{}", index, VertexCount() - 1));
  }
  return _vertices[size_t(index)];
}

void VertexHelper::SetVertex(int index, const UIVertex& vertex) {
  if (index < 0 || index >= VertexCount()) {
    throw IndexError(fmt::format("vertex {} outside 0..{}", index, VertexCount() - 1));
  }
  _vertices[size_t(index)] = vertex;
}

}  // namespace velk
