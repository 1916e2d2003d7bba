// Draws the particle system on its object as camera-facing quads (or stretched along their
// velocity, flat on the ground, upright, or as copies of a mesh), batched into one mesh per
// camera; without a material it uses the engine's sprite material. Owned by its scene object.
#pragma once

#include <cstdint>

#include "engine/gfx/renderer.h"
#include "engine/reflect/macros.h"

namespace velk {

class ParticleSystem;

enum class ParticleSystemRenderMode : int32_t {
  Billboard = 0,
  Stretch = 1,
  HorizontalBillboard = 2,
  VerticalBillboard = 3,
  Mesh = 4,
  None = 5,
};

class VELK_REFLECT ParticleSystemRenderer : public Renderer {
 public:
  ParticleSystemRenderer();
  ~ParticleSystemRenderer() override;

  VELK_PROPERTY ParticleSystemRenderMode GetRenderMode() const { return _renderMode; }
  VELK_PROPERTY void SetRenderMode(ParticleSystemRenderMode mode) { _renderMode = mode; }
  /// Stretched quads: length = size × `LengthScale` + speed × `VelocityScale`.
  VELK_PROPERTY float GetLengthScale() const { return _lengthScale; }
  VELK_PROPERTY void SetLengthScale(float scale) { _lengthScale = scale; }
  VELK_PROPERTY float GetVelocityScale() const { return _velocityScale; }
  VELK_PROPERTY void SetVelocityScale(float scale) { _velocityScale = scale; }
  /// The mesh of `Mesh` mode.
  VELK_PROPERTY Mesh* GetMesh() const { return _particleMesh.Get(); }
  VELK_PROPERTY void SetMesh(Mesh* mesh) { _particleMesh = Ref<Mesh>(mesh); }
  /// The material of the particles' trails, kept for effects that carry one.
  VELK_PROPERTY Material* GetTrailMaterial() const { return _trailMaterial.Get(); }
  VELK_PROPERTY void SetTrailMaterial(Material* material) {
    _trailMaterial = Ref<Material>(material);
  }
  /// Sorting among transparent renderers at the same distance.
  VELK_PROPERTY float GetSortingFudge() const { return _sortingFudge; }
  VELK_PROPERTY void SetSortingFudge(float fudge) { _sortingFudge = fudge; }

  VELK_NATIVE Mesh* GetDrawMesh() override;
  VELK_NATIVE Matrix4x4 DrawMatrix() const override { return Matrix4x4::Identity(); }
  VELK_NATIVE void PrepareForCamera(const Camera& camera) override;

 private:
  VELK_FIELD ParticleSystemRenderMode _renderMode = ParticleSystemRenderMode::Billboard;
  VELK_FIELD float _lengthScale = 2.0f;
  VELK_FIELD float _velocityScale = 0.0f;
  VELK_FIELD Ref<Mesh> _particleMesh;
  VELK_FIELD Ref<Material> _trailMaterial;
  VELK_FIELD float _sortingFudge = 0.0f;
  Ref<Mesh> _mesh;
};

}  // namespace velk
