// The out-of-line members of the shape types: rectangles, boxes, planes.
#include <algorithm>
#include <cmath>

#include "engine/math/bounds.h"
#include "engine/math/plane.h"
#include "engine/math/rect.h"

namespace velk {

// Pins the right edge: it is read before x changes, and width is rebuilt from it. With x 2 and
// width 4, setting 3 leaves width 3. A value past the right edge gives a negative width.
void Rect::SetXMin(float value) {
  const float max = XMax();
  x = value;
  width = max - value;
}

void Rect::SetYMin(float value) {
  const float max = YMax();
  y = value;
  height = max - value;
}

// InverseLerp clamps, so a point outside r lands on its border, and a zero-sized axis gives 0.
Vector2 Rect::PointToNormalized(const Rect& r, Vector2 point) {
  return {InverseLerp(r.x, r.x + r.width, point.x), InverseLerp(r.y, r.y + r.height, point.y)};
}

void Bounds::Encapsulate(Vector3 point) {
  SetMinMax(Vector3::Min(Min(), point), Vector3::Max(Max(), point));
}

// Two opposite corners are enough to cover an axis-aligned box, since adding a point widens the
// axes independently.
void Bounds::Encapsulate(const Bounds& other) {
  Encapsulate(other.center - other.extents);
  Encapsulate(other.center + other.extents);
}

bool Bounds::Contains(Vector3 p) const {
  const Vector3 min = Min();
  const Vector3 max = Max();
  return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z &&
         p.z <= max.z;
}

// The boxes must overlap on x, y and z together. The comparisons are inclusive, so boxes that
// merely touch count as intersecting.
bool Bounds::Intersects(const Bounds& other) const {
  const Vector3 aMin = Min(), aMax = Max(), bMin = other.Min(), bMax = other.Max();
  return aMin.x <= bMax.x && aMax.x >= bMin.x && aMin.y <= bMax.y && aMax.y >= bMin.y &&
         aMin.z <= bMax.z && aMax.z >= bMin.z;
}

// Writes `distance` on a hit and leaves it untouched on a miss. It counts in multiples of
// ray.direction's length.
bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
  // Slabs: the ray is inside the box between the largest entry and the smallest exit.
  const Vector3 min = Min();
  const Vector3 max = Max();
  float enter = -kInfinity;
  float exit = kInfinity;
  for (int axis = 0; axis < 3; ++axis) {
    const float origin = ray.origin[axis];
    const float direction = ray.direction[axis];
    // A ray parallel to this slab can't enter or leave it, so it misses unless it starts between
    // the faces. Dividing would give 0/0 for an origin lying on a face.
    if (direction == 0.0f) {
      if (origin < min[axis] || origin > max[axis]) return false;
      continue;
    }
    float t0 = (min[axis] - origin) / direction;
    float t1 = (max[axis] - origin) / direction;
    // A negative direction meets the max face first. From 3 with direction -1, a slab of -1 to 1
    // gives 4 and 2, swapped to 2 and 4.
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    exit = std::min(exit, t1);
    if (enter > exit) return false;
  }
  // A negative exit means the whole box lies behind the origin.
  if (exit < 0.0f) return false;
  // An origin inside the box has a negative entry, reported as 0.
  distance = std::max(enter, 0.0f);
  return true;
}

// Clamps per axis, so a point inside comes back unchanged and SqrDistance gives 0 for it.
Vector3 Bounds::ClosestPoint(Vector3 point) const {
  return Vector3::Max(Min(), Vector3::Min(Max(), point));
}

float Bounds::SqrDistance(Vector3 point) const {
  return (ClosestPoint(point) - point).SqrMagnitude();
}

Plane::Plane(Vector3 inNormal, Vector3 point) { SetNormalAndPosition(inNormal, point); }

Plane::Plane(Vector3 a, Vector3 b, Vector3 c) { Set3Points(a, b, c); }

void Plane::SetNormalAndPosition(Vector3 inNormal, Vector3 point) {
  normal = inNormal.Normalized();
  // Uses the normalised member, not inNormal, so distance is in world units: normal (0, 2, 0)
  // through (0, 3, 0) stores (0, 1, 0) and -3.
  distance = -Vector3::Dot(normal, point);
}

// The order of the points picks the side: swapping b and c flips the normal.
void Plane::Set3Points(Vector3 a, Vector3 b, Vector3 c) {
  normal = Vector3::Cross(b - a, c - a).Normalized();
  distance = -Vector3::Dot(normal, a);
}

// A point exactly on the plane counts with the negative side, which agrees with GetSide.
bool Plane::SameSide(Vector3 a, Vector3 b) const {
  const float da = GetDistanceToPoint(a);
  const float db = GetDistanceToPoint(b);
  return (da > 0.0f && db > 0.0f) || (da <= 0.0f && db <= 0.0f);
}

Vector3 Plane::ClosestPointOnPlane(Vector3 point) const {
  return point - normal * GetDistanceToPoint(point);
}

// Solves Dot(normal, origin + t * direction) + distance = 0 for t. For the plane y = 0 and a ray
// from y = 5 pointing down, facing is -1 and offset is -5, so enter is 5. An origin on the plane
// gives 0 and returns false.
bool Plane::Raycast(const Ray& ray, float& enter) const {
  const float facing = Vector3::Dot(ray.direction, normal);
  const float offset = -Vector3::Dot(ray.origin, normal) - distance;
  if (std::fabs(facing) < 1e-6f) {
    enter = 0.0f;
    return false;
  }
  enter = offset / facing;
  return enter > 0.0f;
}

}  // namespace velk
