// A development aid: spheres and outlines that code under inspection hands in are drawn once, in
// red, as debug lines of the next frame. Nothing in the client calls it.
#pragma once

#include <vector>

#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace Velk::UI {

class VELK_REFLECT ColliderDebugDrawLine : public velk::Component {
 public:
  struct VELK_REFLECT Sphere {
    VELK_FIELD velk::Vector3 center;
    VELK_FIELD float radius = 0.0f;
  };

  /// Segments of the three great circles that stand for a sphere.
  VELK_NATIVE static constexpr int kCircleSegments = 24;

  void AddSphere(velk::Vector3 center, float radius);
  /// The four corners of one closed outline, in order.
  void AddLines(velk::Vector3 a1, velk::Vector3 a2, velk::Vector3 a3, velk::Vector3 a4);

  VELK_NATIVE size_t PendingShapes() const { return spheres.size() + lines.size() / 4; }

  VELK_FIELD std::vector<Sphere> spheres;
  VELK_FIELD std::vector<velk::Vector3> lines;

 protected:
  void LateUpdate() override;
};

}  // namespace Velk::UI
