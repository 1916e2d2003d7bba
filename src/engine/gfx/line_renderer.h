// Ribbons that face the camera: a line through given points, and a trail that follows its
// object and fades out with age. Both build their geometry per camera; without a material they
// use the engine's sprite material.
#pragma once

#include <vector>

#include "engine/gfx/renderer.h"
#include "engine/math/color.h"
#include "engine/reflect/macros.h"

namespace velk {

/// The width and colour of a ribbon from its start (0) to its end (1).
struct VELK_REFLECT RibbonStyle {
  VELK_FIELD float startWidth = 0.1f;
  VELK_FIELD float endWidth = 0.1f;
  VELK_FIELD Color startColor = Color::White();
  VELK_FIELD Color endColor = Color::White();
};

class VELK_REFLECT LineRenderer : public Renderer {
 public:
  LineRenderer();

  VELK_FIELD RibbonStyle style;
  /// Points in world space, or in the object's space when off.
  VELK_FIELD bool useWorldSpace = true;
  /// Joins the last point back to the first.
  VELK_FIELD bool loop = false;

  int GetPositionCount() const { return static_cast<int>(_positions.size()); }
  void SetPositionCount(int count);
  Vector3 GetPosition(int index) const;
  void SetPosition(int index, Vector3 position);
  void SetPositions(std::span<const Vector3> positions);
  const std::vector<Vector3>& GetPositions() const { return _positions; }

  VELK_NATIVE Mesh* GetDrawMesh() override;
  VELK_NATIVE Matrix4x4 DrawMatrix() const override;
  VELK_NATIVE void PrepareForCamera(const Camera& camera) override;

 private:
  std::vector<Vector3> _positions;
  Ref<Mesh> _mesh;
};

/// Leaves a ribbon behind its object: a point is added when the object has moved at least
/// `minVertexDistance`, and points older than `time` seconds (scaled time) fall away.
class VELK_REFLECT TrailRenderer : public Renderer {
 public:
  TrailRenderer();

  VELK_FIELD RibbonStyle style;
  VELK_FIELD float time = 5.0f;
  VELK_FIELD float minVertexDistance = 0.1f;
  VELK_FIELD bool emitting = true;

  int GetPositionCount() const { return static_cast<int>(_points.size()); }
  std::vector<Vector3> GetPositions() const;
  void Clear() { _points.clear(); }
  /// Takes the object's position (the frame's late update does it on its own).
  void Sample();

  VELK_NATIVE Mesh* GetDrawMesh() override;
  VELK_NATIVE Matrix4x4 DrawMatrix() const override { return Matrix4x4::Identity(); }
  VELK_NATIVE void PrepareForCamera(const Camera& camera) override;

 protected:
  void LateUpdate() override { Sample(); }

 private:
  struct Point {
    Vector3 position;
    float born;
  };
  std::vector<Point> _points;
  Ref<Mesh> _mesh;
};

/// Builds a camera-facing strip through points (in the mesh's space), with the widths and
/// colours along it; `eye` is the camera position in the same space.
void BuildRibbon(Mesh& mesh, std::span<const Vector3> points, std::span<const float> along,
                 const RibbonStyle& style, Vector3 eye);

}  // namespace velk
