/*
 * Builds quads from a system's live particles as positions, colours, texture coordinates and
 * triangle indices. Add moves each particle's centre into the target space, picks two axes by
 * render mode and appends four corners, with SheetFrame supplying the matching texture rectangle.
 * Add only appends, so several systems can share one set of arrays; Clear comes first to start
 * afresh.
 */
#include "engine/particles/particle_quads.h"

#include <algorithm>
#include <cmath>

#include "engine/math/quaternion.h"
#include "engine/particles/particle_system.h"

namespace velk::detail {
namespace {

constexpr float kDegrees = 3.14159265358979f / 180.0f;

/// The texture rectangle of a particle's frame of a sheet (u0, v0, u1, v1).
void SheetFrame(const ParticleSystem& system, const Particle& particle, float out[4]) {
  out[0] = 0.0f;
  out[1] = 0.0f;
  out[2] = 1.0f;
  out[3] = 1.0f;
  const TextureSheetAnimationModule& sheet = system.textureSheetAnimation;
  if (!sheet.enabled) return;
  int columns = std::max(sheet.numTilesX, 1);
  int rows = std::max(sheet.numTilesY, 1);
  int frames = columns * rows;
  float age = particle.NormalizedAge() * float(std::max(sheet.cycleCount, 1));
  // Only the fractional part counts, so the curve replays once a cycle: with 2 cycles, age 0.75
  // gives 1.5 and reads the curve at 0.5.
  float fraction = sheet.frameOverTime.Evaluate(age - std::floor(age), 0.5f);
  // On a sheet of 4 by 2, a curve value of 0.7 gives frame 5: column 1, row 1, rectangle (0.25, 0,
  // 0.5, 0.5). The clamp keeps a value of 1 on the last frame.
  int frame = std::clamp(int(std::floor(fraction * float(frames))), 0, frames - 1);
  int column = frame % columns;
  int row = frame / columns;
  float w = 1.0f / float(columns);
  float h = 1.0f / float(rows);
  out[0] = float(column) * w;
  out[2] = out[0] + w;
  // Frames run from the top row down; texture v grows upward.
  out[3] = 1.0f - float(row) * h;
  out[1] = out[3] - h;
}

}  // namespace

void ParticleQuads::Clear() {
  positions.clear();
  colors.clear();
  uvs.clear();
  indices.clear();
}

void ParticleQuads::Add(const ParticleSystem& system, const ParticleView& view) {
  for (const Particle& particle : system.LiveParticles()) {
    Vector3 center = view.toTarget.MultiplyPoint3x4(particle.position);
    Vector3 size = particle.GetCurrentSize3D(system) * view.sizeScale;
    Color color = particle.GetCurrentColor(system);
    // Negated so that positive degrees turn the quad clockwise in the plane of right and up.
    float angle = -particle.rotation3D.z * kDegrees;
    float c = std::cos(angle);
    float s = std::sin(angle);
    Vector3 right = view.right;
    Vector3 up = view.up;
    switch (view.mode) {
      case ParticleSystemRenderMode::HorizontalBillboard:
        right = Vector3::Right();
        up = Vector3::Forward();
        break;
      case ParticleSystemRenderMode::VerticalBillboard: {
        Vector3 flat(view.forward.x, 0.0f, view.forward.z);
        // Looking straight up or down leaves no horizontal part to cross with, hence the fixed
        // axis.
        right = flat.SqrMagnitude() > 0.0f ? Vector3::Cross(Vector3::Up(), flat).Normalized()
                                           : Vector3::Right();
        up = Vector3::Up();
        break;
      }
      case ParticleSystemRenderMode::Stretch: {
        Vector3 velocity =
            view.toTarget.MultiplyVector(particle.velocity + particle.animatedVelocity);
        float speed = velocity.Magnitude();
        if (speed > 1e-6f) {
          Vector3 along = velocity * (1.0f / speed);
          Vector3 side = Vector3::Cross(along, view.forward);
          // A particle that is too slow, or flies along the view line, stays a plain billboard
          // with its own rotation.
          if (side.SqrMagnitude() > 1e-12f) {
            up = along;
            right = side.Normalized();
            c = 1.0f;
            s = 0.0f;
            size.y = size.x * view.lengthScale + speed * view.velocityScale * view.sizeScale;
          }
        }
        break;
      }
      default:
        break;
    }
    Vector3 r = (right * c + up * s) * (size.x * 0.5f);
    Vector3 u = (up * c - right * s) * (size.y * 0.5f);
    // Indices are relative to what is already stored: the second quad has base 4 and gets 4, 5, 6
    // and 4, 6, 7.
    int base = int(positions.size());
    positions.push_back(center - r - u);
    positions.push_back(center - r + u);
    positions.push_back(center + r + u);
    positions.push_back(center + r - u);
    float frame[4];
    SheetFrame(system, particle, frame);
    uvs.emplace_back(frame[0], frame[1]);
    uvs.emplace_back(frame[0], frame[3]);
    uvs.emplace_back(frame[2], frame[3]);
    uvs.emplace_back(frame[2], frame[1]);
    for (int i = 0; i < 4; ++i)
      colors.push_back(color);
    const int quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    indices.insert(indices.end(), quad, quad + 6);
  }
}

}  // namespace velk::detail
