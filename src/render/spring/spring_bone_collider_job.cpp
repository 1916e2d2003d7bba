/*
 * Tests spring-bone particles, treated as small spheres, against a sphere or capsule and moves
 * offenders to its surface. The component copies its settings and pose into colliderInfo and
 * registers with the manager while enabled. Collide is static and reads only such a copy, so it
 * needs no live component.
 */
#include "render/spring/spring_bone_collider_job.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/transform.h"
#include "render/spring/spring_bone_job_manager.h"

namespace {

using velk::Vector3;

/// Pushes `p` out to distance `r` from `c` when it lies closer (but not at the centre).
bool OutsideSphere(Vector3& p, Vector3 c, float r) {
  Vector3 d = p - c;
  float len2 = d.SqrMagnitude();
  // At the exact centre there is no direction to push along, so the particle is left where it is.
  if (len2 <= 0.0f || len2 >= r * r) return false;
  p = c + d * (r / std::sqrt(len2));
  return true;
}

/// Pulls `p` back to distance `r` from `c` when it lies farther.
bool InsideSphere(Vector3& p, Vector3 c, float r) {
  Vector3 d = p - c;
  float len2 = d.SqrMagnitude();
  if (len2 <= r * r) return false;
  p = c + d * (r / std::sqrt(len2));
  return true;
}

// The projection t is not normalised: it runs from 0 at p0 to the squared axis length at p1, and
// beyond either end the cap sphere decides.
bool Capsule(Vector3& p, Vector3 p0, Vector3 p1, float r, bool inside) {
  auto sphere = inside ? InsideSphere : OutsideSphere;
  Vector3 axis = p1 - p0;
  Vector3 d = p - p0;
  float t = Vector3::Dot(d, axis);
  if (t <= 0.0f) return sphere(p, p0, r);
  float axis2 = axis.SqrMagnitude();
  if (t >= axis2) return sphere(p, p1, r);
  if (axis2 <= 0.0f) return false;
  d = d - axis * (t / axis2);
  float len2 = d.SqrMagnitude();
  bool violates = inside ? len2 > r * r : (len2 > 0.0f && len2 < r * r);
  if (!violates) return false;
  float len = std::sqrt(len2);
  // One formula serves both bounds, since the factor turns negative when pulling in. With r = 0.5
  // and a particle 0.25 off the axis, the factor is 1 and the particle ends 0.5 away.
  p = p + d * ((r - len) / len);
  return true;
}

}  // namespace

void SpringBoneColliderJob::OnCreate() {
  // Also resets Index and Enable, which SetColliderInfo does not touch.
  colliderInfo = ColliderInfo{};
  SetColliderInfo();
}

void SpringBoneColliderJob::SetColliderInfo() {
  colliderInfo.Direction = m_Direction;
  colliderInfo.Center = m_Center;
  colliderInfo.Bound = m_Bound;
  colliderInfo.Radius = m_Radius;
  colliderInfo.Height = m_Height;
  if (velk::Transform* transform = GetTransform()) {
    colliderInfo.WorldPosition = transform->GetPosition();
    colliderInfo.WorldRotation = transform->GetRotation();
    colliderInfo.LossyScale = transform->GetLossyScale();
  }
}

void SpringBoneColliderJob::Apply() {
  m_Radius = std::max(m_Radius, 0.0f);
  m_Height = std::max(m_Height, 0.0f);
  SetColliderInfo();
}

void SpringBoneColliderJob::OnEnable() { SpringBoneJobManager::Instance()->OnEnter(this); }

void SpringBoneColliderJob::OnDisable() {
  if (SpringBoneJobManager* manager = SpringBoneJobManager::TryInstance()) manager->OnExit(this);
}

bool SpringBoneColliderJob::Collide(velk::Vector3& particlePosition, float particleRadius,
                                    const ColliderInfo& info) {
  auto toWorld = [&](Vector3 v) {
    return info.WorldPosition + info.WorldRotation * Vector3::Scale(info.LossyScale, v);
  };
  // Only the x scale affects the radius, while the centre and the capsule ends take the full
  // scale.
  float radius = info.Radius * std::abs(info.LossyScale.x);
  // Distance from the centre to each cap's centre, before scaling. Height 2 and radius 0.5 give
  // 0.5; a height of at most twice the radius leaves a sphere.
  float h = info.Height * 0.5f - info.Radius;
  bool inside = info.Bound == Bound::Inside;
  // Keeps the particle's surface, not its centre, at the boundary: radius 0.5 and particle radius
  // 0.1 give 0.4 inside and 0.6 outside.
  float reach = inside ? radius - particleRadius : radius + particleRadius;
  if (h <= 0.0f) {
    Vector3 centre = toWorld(info.Center);
    return inside ? InsideSphere(particlePosition, centre, reach)
                  : OutsideSphere(particlePosition, centre, reach);
  }
  Vector3 c0 = info.Center;
  Vector3 c1 = info.Center;
  switch (info.Direction) {
    case Direction::X:
      c0.x -= h;
      c1.x += h;
      break;
    case Direction::Y:
      c0.y -= h;
      c1.y += h;
      break;
    case Direction::Z:
      c0.z -= h;
      c1.z += h;
      break;
  }
  return Capsule(particlePosition, toWorld(c0), toWorld(c1), reach, inside);
}
