// Helpers for building map content: the render layer of an object tree, the box that an object's
// renderers fill, a trigger box around an object, random identifiers, a height-field grid mesh with
// smooth normals, and two centres of a triangle. Keeps no state; for the map tools.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/math/bounds.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace velk {
class BoxCollider;
class Mesh;
class SceneObject;
}  // namespace velk

class MapUtility {
 public:
  /// Gives the named layer to `go` and, with `isIncludeChildren`, to every active object below it.
  /// An unknown layer name is logged and changes nothing.
  static void SetLayer(velk::SceneObject* go, const std::string& layerName, bool isIncludeChildren);
  /// The size of `GetBounds`.
  static velk::Vector3 CalBounds(velk::SceneObject* go);
  /// The box around the renderers of the active objects of the tree, grown from their summed
  /// centres over the number of direct children (at least 1).
  static velk::Bounds GetBounds(velk::SceneObject* go);
  /// Replaces the colliders of the tree by one trigger box around its renderers, measured with the
  /// object at the origin unturned and unscaled, and 1.5 times that size; the object's transform
  /// is put back.
  static velk::BoxCollider* EncapsulateGo(velk::SceneObject* go);
  /// The 32-bit hash of a new random identifier.
  static int32_t GenerateGUID();
  /// A new random identifier as 36 characters, lower-case hexadecimal in groups 8-4-4-4-12.
  static std::string GenerateGUIDStr();

  using NoiseFunc = std::function<float(int column, int row)>;
  /// Fills `mesh` with a grid of `width` x `height` vertices `spanX` and `spanY` apart from
  /// `origin`, at the heights `noiseFunc` gives times `heightOffset` (0 without a function), two
  /// upward triangles per cell and smooth normals. Both counts must be at least 2; otherwise the
  /// mesh is left empty and the fault logged.
  static void CreateMesh(velk::Vector3 origin, velk::Mesh* mesh, int width, int height, float spanX,
                         float spanY, float heightOffset, const NoiseFunc& noiseFunc);
  /// Per vertex, the normalised sum of the normals of the triangles that use it (zero for a vertex
  /// whose sum is shorter than 1e-5). Throws `IndexError` for an index outside the vertices.
  static std::vector<velk::Vector3> RecomputeNormals(std::span<const velk::Vector3> vertices,
                                                     std::span<const int> triangles);
  /// The unit normal (B - A) x (C - A), or zero for a degenerate triangle.
  static velk::Vector3 TriangleNormal(std::span<const velk::Vector3> vertices, int indexA,
                                      int indexB, int indexC);
  /// The centroid.
  static velk::Vector2 CalGravity(velk::Vector2 a, velk::Vector2 b, velk::Vector2 c);
  /// The centre of the inscribed circle; A when all three points coincide.
  static velk::Vector2 CalInnerCenter(velk::Vector2 a, velk::Vector2 b, velk::Vector2 c);
};
