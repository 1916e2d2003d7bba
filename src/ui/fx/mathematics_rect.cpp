/*
 * Builds, tests and grows a rectangle that is nothing but its two corners. Nothing here sorts the
 * corners, so shrinking past zero leaves `Min` above `Max`, and such a rectangle contains no
 * point. NaN is filtered only while growing through `Encapsulate`; a NaN in any bound makes
 * `Contains`, `Overlaps` and `Equals` return false.
 */
#include "ui/fx/mathematics_rect.h"

#include <cmath>

#include "engine/base/format.h"

namespace Velk::UI {
namespace {

/// The smaller of the two, keeping `current` when `candidate` is NaN.
float Lower(float current, float candidate) {
  // A NaN `current` fails the comparison as well, so a valid `candidate` replaces it.
  return std::isnan(candidate) || candidate >= current ? current : candidate;
}
float Higher(float current, float candidate) {
  return std::isnan(candidate) || candidate <= current ? current : candidate;
}

}  // namespace

MathematicsRect MathematicsRect::CreateFromCenterAndExtents(velk::Vector2 center,
                                                            velk::Vector2 extents) {
  // A centre of (5, 5) with extents (4, 2) gives half extents (2, 1), hence corners (3, 4) and (7,
  // 6).
  return CreateFromCenterAndHalfExtents(center, extents / 2.0f);
}

MathematicsRect MathematicsRect::CreateFromCenterAndHalfExtents(velk::Vector2 center,
                                                                velk::Vector2 halfExtents) {
  MathematicsRect rect;
  rect.Min = center - halfExtents;
  rect.Max = center + halfExtents;
  return rect;
}

bool MathematicsRect::Contains(velk::Vector2 point) const {
  return Min.x <= point.x && point.x <= Max.x && Min.y <= point.y && point.y <= Max.y;
}

bool MathematicsRect::Contains(const MathematicsRect& rect) const {
  return Min.x <= rect.Min.x && rect.Max.x <= Max.x && Min.y <= rect.Min.y && rect.Max.y <= Max.y;
}

bool MathematicsRect::Overlaps(const MathematicsRect& rect) const {
  return rect.Min.x <= Max.x && rect.Max.x >= Min.x && rect.Min.y <= Max.y && rect.Max.y >= Min.y;
}

// Each side moves by the distance, so -1 takes 2 off both the width and the height.
void MathematicsRect::Expand(float signedDistance) {
  Min -= velk::Vector2(signedDistance, signedDistance);
  Max += velk::Vector2(signedDistance, signedDistance);
}

void MathematicsRect::Encapsulate(const MathematicsRect& rect) {
  Min = {Lower(Min.x, rect.Min.x), Lower(Min.y, rect.Min.y)};
  Max = {Higher(Max.x, rect.Max.x), Higher(Max.y, rect.Max.y)};
}

void MathematicsRect::Encapsulate(velk::Vector2 point) {
  Encapsulate(MathematicsRect(point.x, point.y, point.x, point.y));
}

bool MathematicsRect::Equals(const MathematicsRect& rect) const {
  return Min.x == rect.Min.x && Min.y == rect.Min.y && Max.x == rect.Max.x && Max.y == rect.Max.y;
}

std::string MathematicsRect::ToString() const {
  const std::string min = velk::Format("({0}, {1})", Min.x, Min.y);
  const std::string max = velk::Format("({0}, {1})", Max.x, Max.y);
  return velk::Format("MathematicsRect({0}, {1})", min, max);
}

}  // namespace Velk::UI
