/*
 * Samples curves in two ways: the Bezier functions interpolate repeatedly and clamp t, while the
 * GameUtility ones sum weighted control points and take t as given. EvaluateQuadPath builds on the
 * first way, walking a polyline and carrying the end of each arc over as the start of the next.
 */
#include "core/utility/bezier.h"

#include "core/utility/game_utility.h"
#include "engine/math/mathf.h"

namespace {

// Interpolates along both legs, then between the two results. For 0, 2, 8 at t = 0.5 the legs give
// 1 and 5, and the result is 3.
template <class V>
V Quadratic(V a, V b, V c, float t) {
  t = velk::Clamp01(t);
  const V p = a + (b - a) * t;
  const V q = b + (c - b) * t;
  return p + (q - p) * t;
}

// The point at `distance` from `from` towards `to`; no direction when they nearly coincide.
velk::Vector2 Towards(velk::Vector2 from, velk::Vector2 to, float distance) {
  const velk::Vector2 delta = to - from;
  const float length = delta.Magnitude();
  const velk::Vector2 direction = length > 1e-5f ? delta / length : velk::Vector2();
  return from + direction * distance;
}

}  // namespace

velk::Vector3 Bezier::EvaluateQuadratic(velk::Vector3 a, velk::Vector3 b, velk::Vector3 c,
                                        float t) {
  return Quadratic(a, b, c, t);
}

velk::Vector2 Bezier::EvaluateQuadratic(velk::Vector2 a, velk::Vector2 b, velk::Vector2 c,
                                        float t) {
  return Quadratic(a, b, c, t);
}

velk::Vector3 Bezier::EvaluateCubic(velk::Vector3 a, velk::Vector3 b, velk::Vector3 c,
                                    velk::Vector3 d, float t) {
  const velk::Vector3 p = EvaluateQuadratic(a, b, c, t);
  const velk::Vector3 q = EvaluateQuadratic(b, c, d, t);
  // The inner calls clamp only their own copy of t, so the last step clamps again.
  return p + (q - p) * velk::Clamp01(t);
}

std::vector<velk::Vector2> Bezier::EvaluateQuadPath(const std::vector<velk::Vector2>& pos,
                                                    float offsetCornerDistance, float lineSteps) {
  if (pos.size() < 3) return pos;
  std::vector<velk::Vector2> path;
  path.reserve(pos.size() * 3);
  path.push_back(pos[0]);
  velk::Vector2 c = pos[0];
  for (size_t i = 1; i + 1 < pos.size(); ++i) {
    const velk::Vector2 e = pos[i];
    const velk::Vector2 n = pos[i + 1];
    // A start already closer to the corner than the offset is kept; moving it would step backwards
    // along the segment.
    if (velk::Vector2::Distance(c, e) >= offsetCornerDistance)
      c = Towards(e, c, offsetCornerDistance);
    // A segment shorter than two offsets cannot hold a full cut at both ends, so the arc stops
    // half way and leaves the rest to the next corner. With an offset of 2, a segment of 5 is cut
    // 2 from the corner, a segment of 3 at 1.5.
    const velk::Vector2 h = velk::Vector2::Distance(e, n) >= 2.0f * offsetCornerDistance
                                ? Towards(e, n, offsetCornerDistance)
                                : (e + n) * 0.5f;
    // Both ends are sampled: 4 steps give t = 0, 0.25, 0.5, 0.75 and 1.
    for (int k = 0; float(k) <= lineSteps; ++k)
      path.push_back(EvaluateQuadratic(c, e, h, float(k) / lineSteps));
    c = h;
  }
  path.push_back(pos.back());
  return path;
}

velk::Vector3 GameUtility::CalculateCubicBezierPoint(float t, velk::Vector3 p0, velk::Vector3 p1,
                                                     velk::Vector3 p2) {
  const float u = 1.0f - t;
  return p0 * (u * u) + p1 * (2.0f * u * t) + p2 * (t * t);
}

std::vector<velk::Vector3> GameUtility::GetBeizerList(velk::Vector3 startPoint,
                                                      velk::Vector3 controlPoint,
                                                      velk::Vector3 endPoint, int segmentNum) {
  std::vector<velk::Vector3> points;
  // A negative segment count counts as zero and yields the start point alone.
  points.reserve(size_t(std::max(segmentNum, 0) + 1));
  points.push_back(startPoint);
  for (int i = 1; i <= segmentNum; ++i)
    points.push_back(CalculateCubicBezierPoint(float(i) / float(segmentNum), startPoint,
                                               controlPoint, endPoint));
  return points;
}

std::vector<velk::Vector2> GameUtility::BezierCurve(velk::Vector2 startPosition,
                                                    velk::Vector2 endPosition,
                                                    velk::Vector2 startTangent,
                                                    velk::Vector2 endTangent, int count) {
  std::vector<velk::Vector2> points;
  for (int i = 0; i <= count; ++i) {
    const float t = float(i) / float(count);
    const float u = 1.0f - t;
    // The tangents enter as control points in the same space as the ends, not as directions
    // relative to them.
    points.push_back(startPosition * (u * u * u) + startTangent * (3.0f * u * u * t) +
                     endTangent * (3.0f * u * t * t) + endPosition * (t * t * t));
  }
  return points;
}
