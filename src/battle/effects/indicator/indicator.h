// Flat shapes drawn on the ground under skills: `Indicator`, a ring sector or full disc with an
// inner radius and an opening angle that can sweep open, and `IndicatorCircle`, a filled circle
// over an inner mask disc, built from two child objects with shared materials. Both build their
// meshes in code and take their colour from the fight colour table. Owned by their objects.
#pragma once

#include <cstdint>

#include "engine/base/object.h"
#include "engine/gfx/material.h"
#include "engine/math/color.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {
class MaterialPropertyBlock;
class Mesh;
class MeshFilter;
class MeshRenderer;
class Renderer;
class SceneObject;
}  // namespace velk

namespace indicator_mesh {

/// Rebuilds `mesh` as a ring sector in the x-z plane at height `height`: 2n + 2 vertices from
/// the opening `degrees` down to 0 on the outer (even) and inner (odd) edge, and 6n indices.
void Build(velk::Mesh& mesh, float radius, float innerRadius, float degrees, float height,
           int32_t segments);

}  // namespace indicator_mesh

class VELK_REFLECT Indicator : public velk::Component {
 public:
  Indicator();
  ~Indicator() override;

  /// Writes colour, radii and opening into the renderer's block.
  void SetMaterialProperty();
  /// Rebuilds the mesh from the current values.
  void Reset();
  /// Sweeps the opening from 0 to 360 over `tweenPlayTime` after `tweenDelay`, slow at first.
  void TweenPlay();
  /// The fight colour of that relation.
  void SetColor(int32_t co);

  VELK_NATIVE velk::Mesh* FilMesh() const;

  VELK_FIELD velk::Color MainColor{1.0f, 0.2f, 0.0f, 1.0f};
  VELK_FIELD float Radius = 6.0f;
  VELK_FIELD float innerRadius = 3.0f;
  VELK_FIELD float angleDegree = 20.0f;
  VELK_FIELD int32_t Segments = 60;
  VELK_FIELD float PosZ = 0.01f;
  VELK_FIELD bool isEnableTween = false;
  VELK_FIELD float tweenPlayTime = 1.2f;
  VELK_FIELD float tweenDelay = 0.2f;
  VELK_FIELD velk::Weak<velk::MeshFilter> meshFilter;

 protected:
  void OnCreate() override;
  void Start() override;
  void OnEnable() override;

 private:
  velk::Ref<velk::Mesh> filMesh;
  velk::Weak<velk::MeshRenderer> meshRenderer;
  velk::Ref<velk::MaterialPropertyBlock> materialPropertyBlock;
  velk::Weak<velk::Renderer> render;
};

class VELK_REFLECT IndicatorCircle : public velk::Component {
 public:
  enum class MeshType : int32_t { E_Circle = 0, E_Mask = 1 };

  struct CircleNode {
    velk::Weak<velk::SceneObject> Go;
    velk::Weak<velk::MeshFilter> MeshFilter;
    velk::Weak<velk::Mesh> Mesh;
    velk::Weak<velk::MeshRenderer> MeshRenderer;
    velk::Weak<velk::Material> Material;
  };

  VELK_NATIVE static constexpr const char* MASK_NAME = "Mask";
  VELK_NATIVE static constexpr const char* MASK_SHADER_NAME = "Vok/Special/Vok_IndicatorCircleMask";
  VELK_NATIVE static constexpr int32_t MASK_QUEUE = 3499;
  VELK_NATIVE static constexpr const char* CIRCLE_NAME = "Circle";
  VELK_NATIVE static constexpr const char* CIRCLE_SHADER_NAME = "Vok/Special/Vok_IndicatorCircle";
  VELK_NATIVE static constexpr int32_t CIRCLE_QUEUE = 3500;
  VELK_NATIVE static constexpr const char* SHADER_COLOR_NAME = "_TinitColor";

  IndicatorCircle();
  ~IndicatorCircle() override;

  /// Builds both children again and writes the colour into the shared circle material.
  void AddTrans();
  void SetMaterialProperty();
  void SetColor(int32_t co);
  /// Rebuilds both meshes from the current values.
  void Reset();
  void TweenPlay() {}

  VELK_NATIVE const CircleNode& MaskNode() const { return Mask; }
  VELK_NATIVE const CircleNode& CircleNodeOf() const { return Circle; }
  /// The materials shared by every circle (made on first use).
  VELK_NATIVE static velk::Material* SharedCircleMaterial();
  VELK_NATIVE static velk::Material* SharedMaskMaterial();

  VELK_FIELD velk::Color MainColor{1.0f, 0.2f, 0.0f, 1.0f};
  VELK_FIELD float Radius = 1.0f;
  VELK_FIELD float OutlineWith = 0.05f;
  VELK_FIELD int32_t Segments = 60;
  VELK_FIELD float PosZ = 0.02f;

 protected:
  void OnCreate() override;
  void Start() override;

 private:
  void SetUp();
  CircleNode CreateCircleNode(const char* name, float radius, float posZ, MeshType mt);

  CircleNode Mask;
  CircleNode Circle;
  velk::Ref<velk::MaterialPropertyBlock> materialPropertyBlock;
  velk::Ref<velk::Mesh> _circleMesh;
  velk::Ref<velk::Mesh> _maskMesh;
  /// Shared by every circle; made on first use.
  inline static velk::Ref<velk::Material> _circleMat;
  inline static velk::Ref<velk::Material> _staticMaskMat;
};
