/*
 * Turns a baked model's plain arrays and its texture of frames into one mesh and one material, and
 * puts the two on a scene object. Each is built on first request and handed out again after that,
 * so bodies that refer to the same data object share both, and a change made to either shows on
 * all of them. Both builders ask the validity check first; it runs once per data object and keeps
 * its verdict, so the arrays must be complete before the first request.
 */
#include "world/troops/bake/baked_model.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/content/texture_asset.h"
#include "engine/gfx/content_bridge.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/shader.h"
#include "engine/math/bounds.h"
#include "engine/math/vector2.h"
#include "engine/math/vector4.h"
#include "engine/scene/scene_object.h"

namespace {

bool Finite(velk::Vector3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

bool BakedModelData::Valid() {
  if (_checked) return _valid;
  _checked = true;
  const size_t vertices = positions.size() / 3;
  const char* fault = nullptr;
  // The division rounds down, so 10 floats give 3 vertices and 9 differs from 10: a left-over
  // coordinate is refused.
  if (vertices == 0 || positions.size() != vertices * 3) {
    fault = "no whole vertices";
  } else if (normals.size() != positions.size() || uvs.size() != vertices * 2) {
    fault = "normals or skin coordinates do not match the vertices";
  } else if (!lanes.empty() && lanes.size() != vertices) {
    fault = "lanes do not match the vertices";
  } else if (triangles.empty() || triangles.size() % 3 != 0) {
    fault = "no whole triangles";
  } else if (!frames || frameCount <= 0) {
    fault = "no frames";
  } else if (frames->GetWidth() < vertices || frames->GetHeight() != uint32_t(frameCount) * 3) {
    // The texture needs at least one column per vertex and exactly three rows per frame: 500
    // vertices and 20 frames take a width of 500 or more and a height of 60.
    fault = "the frames texture does not fit the vertices and frames";
  } else if (!Finite(boundsMin) || !Finite(boundsSize)) {
    fault = "bounds are not finite";
  }
  for (int32_t index : triangles) {
    if (fault) break;
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (index < 0 || size_t(index) >= vertices) fault = "a triangle names a missing vertex";
  }
  if (fault) {
    velk::LogError("BakedModelData {}: {}", modelName, fault);
    return false;
  }
  _valid = true;
  return true;
}

velk::Mesh* BakedModelData::GetMesh() {
  if (_mesh) return _mesh.Get();
  if (!Valid()) return nullptr;
  const size_t count = positions.size() / 3;
  std::vector<velk::Vector3> points(count);
  std::vector<velk::Vector3> directions(count);
  std::vector<velk::Vector2> skinUvs(count);
  std::vector<velk::Vector2> laneUvs(count);
  for (size_t v = 0; v < count; ++v) {
    points[v] = {positions[v * 3], positions[v * 3 + 1], positions[v * 3 + 2]};
    directions[v] = {normals[v * 3], normals[v * 3 + 1], normals[v * 3 + 2]};
    skinUvs[v] = {uvs[v * 2], uvs[v * 2 + 1]};
    // Lanes are optional: without them every vertex gets lane 0 in the second UV set.
    laneUvs[v] = {lanes.empty() ? 0.0f : float(lanes[v]), 0.0f};
  }
  _mesh = velk::MakeRef<velk::Mesh>();
  _mesh->SetName(modelName);
  _mesh->SetVertices(points);
  _mesh->SetNormals(directions);
  _mesh->SetUVs(0, skinUvs);
  _mesh->SetUVs(1, laneUvs);
  _mesh->SetTriangles(triangles, 0, false);
  // The shader moves every vertex to its baked frame: cull by the box of all frames.
  _mesh->SetBounds(velk::Bounds(boundsMin + boundsSize * 0.5f, boundsSize));
  return _mesh.Get();
}

velk::Material* BakedModelData::GetMaterial() {
  if (_material) return _material.Get();
  if (!Valid()) return nullptr;
  // A failed lookup is not remembered, unlike a failed validity check: the material stays empty,
  // and the next request searches again.
  velk::Shader* shader = velk::Shader::Find(kShaderName);
  if (!shader) {
    velk::LogError("BakedModelData {}: no shader {}", modelName, kShaderName);
    return nullptr;
  }
  _material = velk::MakeRef<velk::Material>(shader);
  _material->SetName(modelName);
  _material->SetTexture("_AnimTex", velk::AssetTexture::For(frames.Get()));
  if (skin) _material->SetTexture("_MainTex", velk::AssetTexture::For(skin.Get()));
  _material->SetVector("_AnimBoundsMin", velk::Vector4(boundsMin.x, boundsMin.y, boundsMin.z, 0));
  _material->SetVector("_AnimBoundsSize",
                       velk::Vector4(boundsSize.x, boundsSize.y, boundsSize.z, 0));
  if (split) _material->EnableKeyword("_UPDOWN_ANIM_ON");
  return _material.Get();
}

void BakedModelBody::OnCreate() { Apply(); }

bool BakedModelBody::Apply() {
  auto* filter = GetComponent<velk::MeshFilter>();
  auto* renderer = GetComponent<velk::MeshRenderer>();
  if (!filter || !renderer) {
    velk::LogError("BakedModelBody on {}: no mesh filter or renderer", GetSceneObject()->GetName());
    return false;
  }
  if (!data) {
    velk::LogError("BakedModelBody on {}: no baked data", GetSceneObject()->GetName());
    return false;
  }
  velk::Mesh* mesh = data->GetMesh();
  velk::Material* material = data->GetMaterial();
  // Both are obtained before either is assigned, so a failure leaves the filter and the renderer
  // as they were.
  if (!mesh || !material) return false;
  filter->SetSharedMesh(mesh);
  renderer->SetSharedMaterial(material);
  return true;
}
