// Draws dotted lines on the home ground, such as a walking route between two points: small
// textured quads spaced evenly along a path, all in one instanced draw a frame. The scripts ask
// for the route between two ground points, hand over path points, or place the dots themselves;
// the dot matrices are worked out only when the line changes. Main thread only.
#pragma once

#include <span>
#include <vector>

#include "engine/base/object.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

class VELK_REFLECT HomePointDrawHelper : public velk::Component {
 public:
  /// The generated dots' height above the ground.
  static constexpr float kDotHeight = 0.5f;

  /// Sets the dot material, size and spacing; a spacing of 0 or less is an argument error, and
  /// then nothing changes.
  void SetParamData(velk::Material* mat, float pointScale, float perPoint);
  /// Dots along the walking route from (x, z) to (tx, tz), in home coordinates.
  void DrawPointLine(float x, float z, float tx, float tz);
  /// Dots along the given path points.
  void GetDrawPoints(const std::vector<velk::Vector3>& posArr);
  /// One dot at each position, turned by the Euler angles in degrees and scaled uniformly.
  void SetPosData(const std::vector<velk::Vector3>& tilePosList, velk::Vector3 rotateVec,
                  float scale);
  /// Removes all dots; the last path's positions stay.
  void ClearAllPoint();
  /// The scripts' `Destroy`: nothing to let go of.
  VELK_NAME("Destroy") void DestroyHelper() {}

  VELK_NATIVE const std::vector<velk::Vector3>& Positions() const { return posList; }
  VELK_NATIVE const std::vector<velk::Matrix4x4>& Matrices() const { return uploadMatrixs; }

  /// The dot material; nothing is drawn without it.
  VELK_FIELD velk::Ref<velk::Material> homeTerrainMaterial;
  /// The dot size.
  VELK_FIELD float scale = 0.5f;
  /// The distance between dots along the path; always positive.
  VELK_FIELD float per = 1.5f;

 protected:
  void OnCreate() override;
  void Update() override;

 private:
  void LayOut(std::span<const velk::Vector3> path);
  velk::Mesh* TileMesh();

  std::vector<velk::Matrix4x4> uploadMatrixs;
  int _layer = 0;
  velk::Ref<velk::Mesh> _tileMesh;
  std::vector<velk::Vector3> posList;
};
