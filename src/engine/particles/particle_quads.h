// Turns a system's live particles into quads for one view: shared by the world renderer and the
// canvas graphic, which differ only in the space they build in and the axes that face the viewer.
#pragma once

#include <vector>

#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/particles/particle_system_renderer.h"

namespace velk {
class ParticleSystem;
}  // namespace velk

namespace velk::detail {

struct ParticleView {
  /// From the system's simulation space into the space the quads are built in.
  Matrix4x4 toTarget;
  /// The viewer's right, up and forward axes in that space.
  Vector3 right{1.0f, 0.0f, 0.0f};
  Vector3 up{0.0f, 1.0f, 0.0f};
  Vector3 forward{0.0f, 0.0f, 1.0f};
  /// Multiplies every size (canvas units a world unit).
  float sizeScale = 1.0f;
  ParticleSystemRenderMode mode = ParticleSystemRenderMode::Billboard;
  float lengthScale = 2.0f;
  float velocityScale = 0.0f;
};

struct ParticleQuads {
  std::vector<Vector3> positions;
  std::vector<Color> colors;
  std::vector<Vector2> uvs;
  std::vector<int> indices;

  void Clear();
  /// Appends four corners (bottom left, top left, top right, bottom right) a particle.
  void Add(const ParticleSystem& system, const ParticleView& view);
};

}  // namespace velk::detail
