/*
 * Builds flat ground markers in code and colours them through property blocks, so circles can
 * share a material and still differ in colour. In both components OnCreate makes the meshes and
 * the block, Start pushes the values to the renderer, and Reset rebuilds the geometry in place
 * after a radius or segment change. The ring sector can also sweep open, with a tween that
 * rebuilds its mesh at each step. The circle is layered from two child discs, each with its own
 * mesh and a static material.
 */
#include "battle/effects/indicator/indicator.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/shader.h"
#include "engine/math/mathf.h"
#include "engine/math/vector2.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"
#include "world/actors/fight/fight_manager.h"

namespace indicator_mesh {

// Walks the arc from `degrees` down to 0, adding an outer and an inner vertex at each step, then
// joins neighbouring pairs with two triangles. 60 segments give 122 vertices and 360 indices.
void Build(velk::Mesh& mesh, float radius, float innerRadius, float degrees, float height,
           int32_t segments) {
  // Zero or negative segments become one, which keeps the division by n below valid.
  const int32_t n = std::max(segments, 1);
  std::vector<velk::Vector3> vertices;
  std::vector<velk::Vector2> uv0;
  std::vector<velk::Vector2> uv1;
  std::vector<int> indices;
  vertices.reserve(size_t(2 * n + 2));
  uv0.reserve(vertices.capacity());
  uv1.reserve(vertices.capacity());
  indices.reserve(size_t(6 * n));
  // A zero radius would divide the texture coordinates by zero: they then sit at the centre.
  const float uvScale = radius != 0.0f ? 0.5f / radius : 0.0f;
  for (int32_t k = 0; k <= n; ++k) {
    const float along = float(k) / float(n);
    const float theta = degrees * (1.0f - along) * velk::kDeg2Rad;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    const std::pair<float, float> edges[] = {{radius, 1.0f}, {innerRadius, 0.0f}};
    for (auto [r, edge] : edges) {
      const velk::Vector3 p{r * c, height, r * s};
      vertices.push_back(p);
      // uv0 lays the texture flat over the full disc: with radius 6 the scale is 1/12, so x = 6
      // maps to 1, x = -6 to 0 and the centre to 0.5. uv1 instead follows the ring, along the arc
      // and from inner to outer edge.
      uv0.push_back({p.x * uvScale + 0.5f, p.z * uvScale + 0.5f});
      uv1.push_back({along, edge});
    }
  }
  for (int32_t k = 0; k < n; ++k) {
    const int c = 2 * k;
    // For k = 0 the triangles are 0, 3, 1 and 2, 3, 0. Both wind the same way, so the whole ring
    // faces one side.
    indices.insert(indices.end(), {c, c + 3, c + 1, c + 2, c + 3, c});
  }
  // Clearing first drops the old indices, which could point past a shorter vertex list once
  // Segments has shrunk.
  mesh.Clear();
  mesh.SetVertices(vertices);
  mesh.SetUVs(0, uv0);
  mesh.SetUVs(1, uv1);
  mesh.SetTriangles(indices);
}

}  // namespace indicator_mesh

namespace {

// Fills `slot` on the first call and returns the kept material afterwards, so shader, name and
// queue count only then. A fallback to the unlit shader is kept too, and the error is logged once
// per slot.
velk::Material* MakeShared(velk::Ref<velk::Material>& slot, const char* shaderName,
                           const char* name, int32_t queue) {
  if (slot) return slot.Get();
  velk::Shader* shader = velk::Shader::Find(shaderName);
  if (!shader) {
    velk::LogError("IndicatorCircle: shader {} is missing; drawing unlit", shaderName);
    shader = velk::Shader::Find("Velk/Unlit");
  }
  slot = velk::MakeRef<velk::Material>(shader);
  slot->SetName(name);
  slot->SetRenderQueue(queue);
  return slot.Get();
}

// White stands in while there is no fight manager. `co` must be a FightManager::FightColor value.
velk::Color FightColor(int32_t co) {
  FightManager* fights = FightManager::TryInstance();
  return fights ? fights->GetColor(static_cast<FightManager::FightColor>(co))
                : velk::Color(1.0f, 1.0f, 1.0f, 1.0f);
}

}  // namespace

Indicator::Indicator() = default;

Indicator::~Indicator() = default;

velk::Mesh* Indicator::FilMesh() const { return filMesh.Get(); }

// The mesh belongs to this component alone, so rebuilding it leaves other indicators unchanged.
void Indicator::OnCreate() {
  filMesh = velk::MakeRef<velk::Mesh>();
  indicator_mesh::Build(*filMesh, Radius, innerRadius, angleDegree, PosZ, Segments);
  if (velk::MeshFilter* filter = meshFilter.Get()) filter->SetSharedMesh(filMesh.Get());
  meshRenderer = velk::Weak<velk::MeshRenderer>(GetComponent<velk::MeshRenderer>());
  materialPropertyBlock = velk::MakeRef<velk::MaterialPropertyBlock>();
}

void Indicator::Start() { SetMaterialProperty(); }

// With the tween on, each enable closes the shape to 0 degrees first, so the old opening does not
// show during the tween's delay.
void Indicator::OnEnable() {
  if (!isEnableTween) return;
  angleDegree = 0.0f;
  Reset();
  TweenPlay();
}

void Indicator::SetMaterialProperty() {
  velk::MeshRenderer* renderer = meshRenderer.Get();
  if (!renderer || !materialPropertyBlock) return;
  materialPropertyBlock->SetColor("_Color", MainColor);
  materialPropertyBlock->SetFloat("_Radius", Radius);
  materialPropertyBlock->SetFloat("_InnerRadius", innerRadius);
  materialPropertyBlock->SetFloat("_AngleDegree", angleDegree);
  renderer->SetPropertyBlock(materialPropertyBlock.Get());
}

// Without a filter or mesh nothing is updated, the material values included.
void Indicator::Reset() {
  velk::MeshFilter* filter = meshFilter.Get();
  if (!filter || !filMesh) return;
  indicator_mesh::Build(*filMesh, Radius, innerRadius, angleDegree, PosZ, Segments);
  filter->SetSharedMesh(filMesh.Get());
  SetMaterialProperty();
}

void Indicator::TweenPlay() {
  float value = 0.0f;
  // The tween can outlive the component, so its setter holds a weak reference and skips the step
  // once the indicator is gone.
  velk::Weak<Indicator> self(this);
  velk::Tween* sweep = velk::TweenManager::To(
      this, [value] { return value; },
      [self](float step) {
        if (Indicator* live = self.Get()) {
          live->angleDegree = step;
          live->Reset();
        }
      },
      360.0f, tweenPlayTime);
  sweep->SetDelay(tweenDelay);
  sweep->SetEase(velk::Ease::InCubic);
}

// Only the colour changes in the block; radii and opening keep the values last written. Called
// before the block exists, it just stores MainColor, which Start then pushes.
void Indicator::SetColor(int32_t co) {
  MainColor = FightColor(co);
  if (!render) render = velk::Weak<velk::Renderer>(GetComponent<velk::Renderer>());
  velk::MeshRenderer* renderer = meshRenderer.Get();
  if (!renderer || !materialPropertyBlock) return;
  materialPropertyBlock->SetColor("_Color", MainColor);
  renderer->SetPropertyBlock(materialPropertyBlock.Get());
}

IndicatorCircle::IndicatorCircle() = default;

IndicatorCircle::~IndicatorCircle() = default;

velk::Material* IndicatorCircle::SharedCircleMaterial() {
  return MakeShared(_circleMat, CIRCLE_SHADER_NAME, CIRCLE_NAME, CIRCLE_QUEUE);
}

velk::Material* IndicatorCircle::SharedMaskMaterial() {
  return MakeShared(_staticMaskMat, MASK_SHADER_NAME, MASK_NAME, MASK_QUEUE);
}

void IndicatorCircle::OnCreate() { SetUp(); }

void IndicatorCircle::SetUp() {
  // The mask is smaller by the outline width and lies higher: with the defaults, radius 0.95 at
  // height 0.04 against radius 1 at 0.02. Its queue, 3499, also sorts it ahead of the circle at
  // 3500.
  Mask = CreateCircleNode(MASK_NAME, Radius - OutlineWith, PosZ * 2.0f, MeshType::E_Mask);
  Mask.Material = velk::Weak<velk::Material>(SharedMaskMaterial());
  if (velk::MeshRenderer* renderer = Mask.MeshRenderer.Get()) {
    renderer->SetSharedMaterial(Mask.Material.Get());
  }
  Circle = CreateCircleNode(CIRCLE_NAME, Radius, PosZ, MeshType::E_Circle);
  Circle.Material = velk::Weak<velk::Material>(SharedCircleMaterial());
  if (velk::MeshRenderer* renderer = Circle.MeshRenderer.Get()) {
    renderer->SetSharedMaterial(Circle.Material.Get());
  }
  materialPropertyBlock = velk::MakeRef<velk::MaterialPropertyBlock>();
}

IndicatorCircle::CircleNode IndicatorCircle::CreateCircleNode(const char* name, float radius,
                                                              float posZ, MeshType mt) {
  CircleNode node;
  velk::SceneObject* child = velk::SceneObject::Create(name, GetTransform());
  velk::Transform* place = child->GetTransform();
  place->SetLocalPosition({0.0f, posZ, 0.0f});
  place->SetLocalRotation(velk::Quaternion::Identity());
  place->SetLocalScale(velk::Vector3::One());
  auto* filter = child->AddComponent<velk::MeshFilter>();
  auto* renderer = child->AddComponent<velk::MeshRenderer>();
  // The component owns the meshes and the node only points at them. A second call reuses the kept
  // mesh and ignores `radius`; Reset is what applies a new size.
  velk::Ref<velk::Mesh>& kept = mt == MeshType::E_Mask ? _maskMesh : _circleMesh;
  if (!kept) {
    kept = velk::MakeRef<velk::Mesh>();
    // Height 0, because the child's local position already carries `posZ`.
    indicator_mesh::Build(*kept, radius, 0.0f, 360.0f, 0.0f, Segments);
    kept->SetName(name);
  }
  filter->SetSharedMesh(kept.Get());
  node.Go = velk::Weak<velk::SceneObject>(child);
  node.MeshFilter = velk::Weak<velk::MeshFilter>(filter);
  node.Mesh = velk::Weak<velk::Mesh>(kept.Get());
  node.MeshRenderer = velk::Weak<velk::MeshRenderer>(renderer);
  return node;
}

void IndicatorCircle::Start() { SetMaterialProperty(); }

// Colours the circle only; the mask gets no block. The block overrides the shared material for
// this one renderer.
void IndicatorCircle::SetMaterialProperty() {
  velk::MeshRenderer* renderer = Circle.MeshRenderer.Get();
  if (!renderer || !materialPropertyBlock) return;
  materialPropertyBlock->SetColor(SHADER_COLOR_NAME, MainColor);
  renderer->SetPropertyBlock(materialPropertyBlock.Get());
}

void IndicatorCircle::SetColor(int32_t co) {
  MainColor = FightColor(co);
  SetMaterialProperty();
}

// The material is shared, so the colour written here also reaches other circles whose renderers
// have no colour in a block of their own.
void IndicatorCircle::AddTrans() {
  SetUp();
  if (velk::Material* shared = SharedCircleMaterial()) {
    shared->SetColor(SHADER_COLOR_NAME, MainColor);
  }
}

void IndicatorCircle::Reset() {
  if (!_circleMesh || !_maskMesh) return;
  indicator_mesh::Build(*_circleMesh, Radius, 0.0f, 360.0f, PosZ, Segments);
  indicator_mesh::Build(*_maskMesh, Radius - OutlineWith, 0.0f, 360.0f, PosZ, Segments);
  SetMaterialProperty();
}
