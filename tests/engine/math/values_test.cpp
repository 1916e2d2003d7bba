/*
 * Checks the small value types against worked numbers, above all at the thresholds where an answer
 * changes: nearly equal vectors, touching edges, rays that miss and malformed colour text. Each
 * test stands alone and builds its values in place. Where a function reports through a reference,
 * as damping, ray casts and HDR splitting do, the test checks that output as well as the returned
 * value.
 */
#include <unordered_map>

#include <gtest/gtest.h>

#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/plane.h"
#include "engine/math/rect.h"
#include "engine/math/vector_int.h"

namespace velk {
namespace {

TEST(Vector, EqualityAndNormaliseThresholds) {
  // The tolerance lies between these two cases: a gap of about 0.000009 counts as equal and one of
  // 0.00002 does not.
  EXPECT_EQ(Vector3(1, 2, 3), Vector3(1, 2, 3.000009f));
  EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2, 3.00002f));
  // A vector of length 0.00001 is too short to have a direction and becomes zero; at twice that
  // length it is scaled to 1.
  EXPECT_EQ(Vector3(0, 0, 1e-5f).Normalized(), Vector3::Zero());
  EXPECT_FLOAT_EQ(Vector3(0, 0, 2e-5f).Normalized().z, 1.0f);
  EXPECT_EQ(Vector2(1e-6f, 0).Normalized(), Vector2::Zero());
  EXPECT_EQ(Vector3::Angle(Vector3::Zero(), Vector3::Up()), 0.0f);
}

TEST(Vector, LerpClampsAndInverseLerpOfEqualEndsIsZero) {
  EXPECT_EQ(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, 2.0f), Vector3(10, 0, 0));
  EXPECT_EQ(Vector3::LerpUnclamped({0, 0, 0}, {10, 0, 0}, 2.0f), Vector3(20, 0, 0));
  EXPECT_FLOAT_EQ(Lerp(1, 3, -1), 1.0f);
  EXPECT_FLOAT_EQ(InverseLerp(5, 5, 7), 0.0f);
  // The ends may descend: (45 - 60) / (40 - 60) = 0.75.
  EXPECT_FLOAT_EQ(InverseLerp(60, 40, 45), 0.75f);
}

TEST(Vector, SlerpBlendsDirectionAndLength) {
  // Direction and length are blended apart: halfway between lengths 2 and 4 is 3, at 45 degrees. A
  // straight lerp would give (1, 0, 2), which is shorter and points elsewhere.
  const Vector3 mid = Vector3::Slerp({2, 0, 0}, {0, 0, 4}, 0.5f);
  EXPECT_NEAR(mid.Magnitude(), 3.0f, 1e-5f);
  EXPECT_NEAR(Vector3::Angle(mid, {1, 0, 0}), 45.0f, 1e-3f);
}

TEST(Vector, SmoothDampFollowsTheFormulaAndNeverOvershoots) {
  // The velocity is both input and output, so the same variable has to be carried from one step to
  // the next.
  float velocity = 0;
  // x = 2 * 0.1 / 0.5 = 0.4.
  const float x = 0.4f;
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float first = SmoothDamp(0, 10, velocity, 0.5f, 0.1f);
  // change = -10 and omega * change * dt = -4, so the first step lands at 10 + (-10 - 4) * e.
  EXPECT_NEAR(first, 10.0f - 14.0f * e, 1e-5f);
  float value = first;
  for (int i = 0; i < 200; ++i) {
    value = SmoothDamp(value, 10, velocity, 0.5f, 0.1f);
    ASSERT_LE(value, 10.0f);
  }
  EXPECT_NEAR(value, 10.0f, 1e-3f);
  // A huge step lands on the target instead of passing it.
  velocity = 100;
  EXPECT_FLOAT_EQ(SmoothDamp(0, 1, velocity, 0.1f, 1.0f), 1.0f);
  // Landing on the target also clears the velocity; otherwise the next step would carry the value
  // past it.
  EXPECT_FLOAT_EQ(velocity, 0.0f);
  Vector3 v;
  // With a time step of zero the value stays where it started.
  EXPECT_EQ(Vector3::SmoothDamp({0, 0, 0}, {1, 0, 0}, v, 0.1f, 0.0f), Vector3::Zero());
}

TEST(Vector, IntegerVectorsRoundHalfToEven) {
  // Halves go to the even neighbour, so 0.5 becomes 0 while 1.5 becomes 2.
  EXPECT_EQ(Vector2Int::RoundToInt({0.5f, 1.5f}), Vector2Int(0, 2));
  EXPECT_EQ(Vector2Int::FloorToInt({-0.5f, 2.9f}), Vector2Int(-1, 2));
  EXPECT_EQ(Vector3Int::CeilToInt({-0.5f, 2.1f, 3}), Vector3Int(0, 3, 3));
  // Grid cells serve as map keys.
  std::unordered_map<Vector2Int, int> cells{{{1, 2}, 5}, {{-1, 2}, 6}};
  EXPECT_EQ(cells.at(Vector2Int(1, 2)), 5);
  EXPECT_EQ(cells.count(Vector2Int(2, 1)), 0u);
  EXPECT_NE(std::hash<Vector3Int>()({1, 2, 3}), std::hash<Vector3Int>()({1, 2, 4}));
}

TEST(Shapes, RectOverlapIsStrictAndContainmentHalfOpen) {
  const Rect r(0, 0, 10, 10);
  EXPECT_TRUE(r.Contains({0, 0}));
  EXPECT_FALSE(r.Contains({10, 5}));
  EXPECT_FALSE(r.Contains({5, 10}));
  EXPECT_TRUE(r.Overlaps(Rect(9.9f, 9.9f, 5, 5)));
  // This rectangle starts exactly at the right edge of r, and the next one ends at its y = 0 edge.
  // Sharing an edge is not overlapping.
  EXPECT_FALSE(r.Overlaps(Rect(10, 0, 5, 5)));
  EXPECT_FALSE(r.Overlaps(Rect(0, -5, 5, 5)));
  // A negative size is allowed, and Min still gives the lower corner.
  EXPECT_EQ(Rect(5, 5, -5, -5).Min(), Vector2(0, 0));
}

TEST(Shapes, BoundsGrowContainAndMeetRays) {
  Bounds b({0, 0, 0}, {2, 2, 2});
  EXPECT_TRUE(b.Contains({1, 1, 1}));
  // Growing to x = 3 moves only that face, so the box now runs from -1 to 3 in x.
  b.Encapsulate(Vector3(3, 0, 0));
  EXPECT_EQ(b.Max(), Vector3(3, 1, 1));
  EXPECT_EQ(b.Min(), Vector3(-1, -1, -1));
  // Expand adds to the full size, so each face moves by 1. The box becomes (-2, -2, -2) to (4, 2,
  // 2), and the ray from x = -10 below meets it after 8.
  b.Expand(2);
  EXPECT_EQ(b.Size(), Vector3(6, 4, 4));
  float distance = -1;
  EXPECT_TRUE(b.IntersectRay(Ray({-10, 0, 0}, {1, 0, 0}), distance));
  EXPECT_FLOAT_EQ(distance, 8.0f);
  EXPECT_FALSE(b.IntersectRay(Ray({-10, 0, 0}, {-1, 0, 0})));
  // A ray that starts inside hits at distance 0.
  EXPECT_TRUE(b.IntersectRay(Ray({0, 0, 0}, {0, 1, 0}), distance));
  EXPECT_FLOAT_EQ(distance, 0.0f);
  // This box begins at x = 4, just where b ends: unlike rectangles, bounds that touch do
  // intersect.
  EXPECT_TRUE(b.Intersects(Bounds({5, 0, 0}, {2, 2, 2})));
  EXPECT_FALSE(b.Intersects(Bounds({7, 0, 0}, {2, 2, 2})));
}

TEST(Shapes, PlaneRaycastInFrontBehindAndParallel) {
  const Plane ground(Vector3::Up(), Vector3::Zero());
  float enter = 0;
  EXPECT_TRUE(ground.Raycast(Ray({0, 10, 0}, {0, -1, 1}), enter));
  // Comparing the point reached avoids depending on the length of the ray's direction.
  EXPECT_NEAR(Ray({0, 10, 0}, {0, -1, 1}).GetPoint(enter).z, 10.0f, 1e-4f);
  // A plane behind the ray is a miss, yet enter still receives the negative distance. A parallel
  // ray gives a miss with 0.
  EXPECT_FALSE(ground.Raycast(Ray({0, 10, 0}, {0, 1, 0}), enter));
  EXPECT_FLOAT_EQ(enter, -10.0f);
  EXPECT_FALSE(ground.Raycast(Ray({0, 10, 0}, {1, 0, 0}), enter));
  EXPECT_FLOAT_EQ(enter, 0.0f);
  EXPECT_FLOAT_EQ(ground.GetDistanceToPoint({3, -2, 1}), -2.0f);
}

TEST(Colour, HtmlColours) {
  struct Case {
    const char* text;
    std::optional<Color32> expected;
  };
  // Short forms double each digit, so 8 becomes 0x88 = 136. Four digits therefore include alpha,
  // and "#ff88" reads as ff, ff, 88, 88. Hex needs the leading # and 3, 4, 6 or 8 digits; names
  // ignore case.
  const Case cases[] = {
      {"#f80", Color32(255, 136, 0, 255)},
      {"#f808", Color32(255, 136, 0, 136)},
      {"#FF8800", Color32(255, 136, 0, 255)},
      {"#ff880080", Color32(255, 136, 0, 128)},
      {"red", Color32(255, 0, 0, 255)},
      {"White", Color32(255, 255, 255, 255)},
      {"#ff88", Color32(255, 255, 136, 136)},
      {"ff8800", std::nullopt},
      {"#ff88000", std::nullopt},
      {"#gg0000", std::nullopt},
      {"", std::nullopt},
      {"#", std::nullopt},
      {"notacolour", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<Color> parsed = ParseHtmlColor(c.text);
    // This must stop the test on a mismatch, because the next line reads the expected value
    // whenever parsing succeeded.
    ASSERT_EQ(parsed.has_value(), c.expected.has_value());
    if (parsed) EXPECT_EQ(Color32(*parsed), *c.expected);
  }
  EXPECT_EQ(ToHtmlRgba(Color(1, 0.5f, 0, 1)), "FF8000FF");
}

TEST(Colour, GammaLinearAndHdr) {
  const Color c(0.5f, 0.2f, 1.0f, 0.3f);
  const Color roundTrip = c.Linear().Gamma();
  EXPECT_NEAR(roundTrip.r, 0.5f, 1e-5f);
  EXPECT_NEAR(c.Linear().r, 0.214041f, 1e-5f);
  EXPECT_FLOAT_EQ(c.Linear().a, 0.3f);
  Color base;
  float intensity = 0;
  Color::DecomposeHdr(Color::FromIntensity(Color(1, 0.5f, 0.25f), 2.0f), base, intensity);
  EXPECT_NEAR(intensity, 2.0f, 1e-5f);
  EXPECT_EQ(base, Color(1, 0.5f, 0.25f));
  // Channels are clamped before conversion, and 0.5 * 255 = 127.5 becomes 128.
  EXPECT_EQ(Color32(Color(2, -1, 0.5f, 1)), Color32(255, 0, 128, 255));
}

}  // namespace
}  // namespace velk
