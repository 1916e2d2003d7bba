/*
 * Helpers for map objects and map geometry: layers, bounds, a trigger box around an object, random
 * ids, a grid mesh with normals, and triangle centres. CreateMesh lays out vertices and indices
 * and passes them to RecomputeNormals, which sums the result of TriangleNormal at each corner. The
 * functions keep no state between calls. The object and mesh operations that check their argument
 * throw on null, while bad values such as an unknown layer or grid size are logged and abandoned.
 */
#include "world/map/render/map_utility.h"

#include <cstring>

#include "core/logging/logger.h"
#include "core/utility/game_utility.h"
#include "engine/base/error.h"
#include "engine/base/guid.h"
#include "engine/gfx/mesh.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/physics/collider.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

constexpr float kNormalEpsilon = 0.00001f;
// The largest grid `CreateMesh` builds: beyond it the vertex indices no longer fit.
constexpr int64_t kMaxGridVertices = int64_t(1) << 24;

// Zero stands for "no direction", so degenerate input does not lead to a division by zero.
velk::Vector3 NormalisedOrZero(velk::Vector3 v) {
  const float length = v.Magnitude();
  return length > kNormalEpsilon ? v / length : velk::Vector3::Zero();
}

}  // namespace

void MapUtility::SetLayer(velk::SceneObject* go, const std::string& layerName,
                          bool isIncludeChildren) {
  if (!go) throw velk::NullReferenceError("MapUtility.SetLayer: no object");
  const int layer = velk::Layers::NameToLayer(layerName);
  // An unknown name gives a negative index, which must not reach SetLayer.
  if (layer < 0) {
    Logger::LogError("MapUtility.SetLayer: no layer is named \"" + layerName + "\"");
    return;
  }
  if (isIncludeChildren) {
    for (velk::Transform* each : go->GetComponentsInChildren<velk::Transform>())
      each->GetSceneObject()->SetLayer(layer);
  }
  go->SetLayer(layer);
}

velk::Vector3 MapUtility::CalBounds(velk::SceneObject* go) { return GameUtility::CalBounds(go); }

velk::Bounds MapUtility::GetBounds(velk::SceneObject* go) {
  return GameUtility::GetRenderersBounds(go);
}

// Replaces all colliders found under the object with one trigger box on the object itself. The
// caller gets the new collider, or null if it could not be added; the pose is restored in both
// cases.
velk::BoxCollider* MapUtility::EncapsulateGo(velk::SceneObject* go) {
  if (!go) throw velk::NullReferenceError("MapUtility.EncapsulateGo: no object");
  velk::Transform* transform = go->GetTransform();
  const velk::Vector3 position = transform->GetPosition();
  const velk::Quaternion rotation = transform->GetRotation();
  const velk::Vector3 scale = transform->GetLocalScale();
  // Renderer bounds are aligned to the world axes, whereas a box collider is measured in the
  // object's own space. Measuring at the origin, unrotated and at scale one, brings the two into
  // line for an object without a scaled parent.
  transform->SetPosition(velk::Vector3::Zero());
  transform->SetRotation(velk::Quaternion::Identity());
  transform->SetLocalScale(velk::Vector3::One());

  for (velk::Collider* collider : go->GetComponentsInChildren<velk::Collider>())
    collider->Destroy();
  const velk::Bounds box = GetBounds(go);
  auto* trigger = go->AddComponent<velk::BoxCollider>();
  if (trigger) {
    trigger->SetCenter(box.center - transform->GetPosition());
    // Half as large again as the visible bounds: a width of 2 gives a box of 3, a margin of 0.5 on
    // each side.
    trigger->SetSize(box.Size() * 1.5f);
  }

  transform->SetPosition(position);
  transform->SetRotation(rotation);
  transform->SetLocalScale(scale);
  if (trigger) trigger->SetTrigger(true);
  return trigger;
}

// Folds the 128 bits of a GUID into 32 with XOR. The result can be negative or zero, and two calls
// can collide, so it is not as unique as the string form.
int32_t MapUtility::GenerateGUID() {
  const velk::Guid guid = velk::Guid::NewGuid();
  uint32_t words[4];
  std::memcpy(words, guid.bytes.data(), sizeof(words));
  return static_cast<int32_t>(words[0] ^ words[1] ^ words[2] ^ words[3]);
}

std::string MapUtility::GenerateGUIDStr() { return velk::Guid::NewGuid().ToString("D"); }

void MapUtility::CreateMesh(velk::Vector3 origin, velk::Mesh* mesh, int width, int height,
                            float spanX, float spanY, float heightOffset,
                            const NoiseFunc& noiseFunc) {
  if (!mesh) throw velk::NullReferenceError("MapUtility.CreateMesh: no mesh");
  // Happens before the size test, so a rejected grid leaves the mesh empty.
  mesh->Clear();
  // Two vertices per side are needed for one cell, and the UVs divide by width - 1 and height - 1.
  // Widening before the multiplication keeps the product from overflowing int.
  if (width < 2 || height < 2 || int64_t(width) * height > kMaxGridVertices) {
    Logger::LogError("MapUtility.CreateMesh: a grid of " + std::to_string(width) + " x " +
                     std::to_string(height) + " vertices needs at least 2 on each side");
    return;
  }
  const int count = width * height;
  std::vector<velk::Vector3> positions(static_cast<size_t>(count));
  std::vector<velk::Vector2> uvs(static_cast<size_t>(count));
  const std::vector<velk::Color> colors(static_cast<size_t>(count), velk::Color::Clear());
  for (int i = 0; i < count; ++i) {
    const int column = i % width;
    const int row = i / width;
    const float y = noiseFunc ? origin.y + noiseFunc(column, row) * heightOffset : 0.0f;
    // Vertices go row by row, x along the columns and z along the rows, so vertex i + width is the
    // neighbour in the next row. The indices below rely on this.
    positions[size_t(i)] = {origin.x + float(column) * spanX, y, origin.z + float(row) * spanY};
    uvs[size_t(i)] = {float(column) / float(width - 1), float(row) / float(height - 1)};
  }
  std::vector<int> indices;
  indices.reserve(size_t(width - 1) * size_t(height - 1) * 6);
  int v = 0;
  for (int cell = 0; cell < (width - 1) * (height - 1); ++cell) {
    // Two triangles share the diagonal from v + 1 to v + width. With positive spans this winding
    // gives a flat grid normals that point up.
    indices.insert(indices.end(), {v + width, v + 1, v, v + width, v + width + 1, v + 1});
    // The last vertex of a row starts no cell and is skipped. With width 3, v runs 0, 1, 3, 4: at
    // v = 1, (1 + 1) % 3 equals 2, so the step is 2.
    v += (v + 1) % width == width - 1 ? 2 : 1;
  }
  mesh->SetVertices(positions);
  mesh->SetTriangles(indices);
  mesh->SetColors(colors);
  mesh->SetUVs(0, uvs);
  mesh->SetNormals(RecomputeNormals(positions, indices));
}

// Each triangle adds a unit normal to its three corners, so large and small triangles weigh the
// same. A vertex that no triangle uses keeps a zero normal, and one or two leftover indices at the
// end are ignored.
std::vector<velk::Vector3> MapUtility::RecomputeNormals(std::span<const velk::Vector3> vertices,
                                                        std::span<const int> triangles) {
  std::vector<velk::Vector3> normals(vertices.size());
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const int a = triangles[i];
    const int b = triangles[i + 1];
    const int c = triangles[i + 2];
    // Also checks the three indices against the vertex count, so it must run before they are used
    // on the normals.
    const velk::Vector3 normal = TriangleNormal(vertices, a, b, c);
    normals[size_t(a)] += normal;
    normals[size_t(b)] += normal;
    normals[size_t(c)] += normal;
  }
  for (velk::Vector3& normal : normals)
    normal = NormalisedOrZero(normal);
  return normals;
}

velk::Vector3 MapUtility::TriangleNormal(std::span<const velk::Vector3> vertices, int indexA,
                                         int indexB, int indexC) {
  for (int index : {indexA, indexB, indexC})
    velk::CheckIndex(index, vertices.size(), "vertex index");
  const velk::Vector3 a = vertices[size_t(indexA)];
  // Swapping two corners flips the normal. Very small triangles count as degenerate: legs of 0.003
  // at a right angle give a cross product of length 0.000009, below the limit, hence zero.
  return NormalisedOrZero(
      velk::Vector3::Cross(vertices[size_t(indexB)] - a, vertices[size_t(indexC)] - a));
}

velk::Vector2 MapUtility::CalGravity(velk::Vector2 a, velk::Vector2 b, velk::Vector2 c) {
  return {(a.x + b.x + c.x) / 3.0f, (a.y + b.y + c.y) / 3.0f};
}

// Weights each corner by the length of the opposite side. For (0,0), (3,0), (0,4) the sides are A
// = 5, B = 4, C = 3, and the sum (12,12) over the perimeter 12 gives (1,1).
velk::Vector2 MapUtility::CalInnerCenter(velk::Vector2 a, velk::Vector2 b, velk::Vector2 c) {
  const float sideC = velk::Vector2::Distance(a, b);
  const float sideA = velk::Vector2::Distance(b, c);
  const float sideB = velk::Vector2::Distance(a, c);
  const float perimeter = sideA + sideB + sideC;
  // Only three coinciding points have no perimeter, so any of them is the answer and the division
  // is avoided.
  if (perimeter == 0.0f) return a;
  return (a * sideA + b * sideB + c * sideC) / perimeter;
}
