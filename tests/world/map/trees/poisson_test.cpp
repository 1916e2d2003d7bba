/*
 * Tests random point sampling in rectangles and circles: how many points come back, where they lie
 * and how far apart they are. The sampler is configured through static fields, so SetUp writes
 * every setting the tests change and seeds both random generators before each one. With noise
 * distance on, the grey of a texture picks the spacing between MinRadius and MaxRadius.
 */
#include "world/map/trees/poisson.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/texture_asset.h"

namespace {

using velk::Vector2;

class PoissonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RandomHelper::Random().InitState(7);
    velk::Random::InitState(11);
    Poisson::MinRadius = 1.0f;
    Poisson::MaxRadius = 2.0f;
    Poisson::TotalCount = 1000000;
    Poisson::IsUseNoiseDistance = false;
    Poisson::ResetNoise();
  }
};

float SmallestSpacing(const std::vector<Vector2>& points) {
  float smallest = 1e30f;
  for (size_t i = 0; i < points.size(); ++i) {
    for (size_t j = i + 1; j < points.size(); ++j) {
      smallest = std::min(smallest, Vector2::Distance(points[i], points[j]));
    }
  }
  return smallest;
}

TEST_F(PoissonTest, TheBudgetAndTheAttemptsBoundTheResult) {
  struct Case {
    int totalCount;
    int pointsPerIteration;
    size_t expected;
  };
  const Case cases[] = {
      {1000000, 0, 1},  // no attempts: the first point alone
      {0, 30, 2},       // the first point, then one attempt before the budget stops it
      {1, 30, 2},
      {25, 30, 25},
  };
  for (const Case& c : cases) {
    // The budget is checked after an attempt, not before it. That is why 0 and 1 both give two
    // points, while 25 stops at exactly 25.
    Poisson::TotalCount = c.totalCount;
    auto points = Poisson::SampleRectangle({0, 0}, {40, 40}, c.pointsPerIteration);
    EXPECT_EQ(points.size(), c.expected) << c.totalCount << " " << c.pointsPerIteration;
  }
}

TEST_F(PoissonTest, CircleModeKeepsEveryPointInTheCircle) {
  auto points = Poisson::SampleCircle({100, -50}, 12.0f, 30);
  ASSERT_GT(points.size(), 10u);
  EXPECT_TRUE(Poisson::IsCircle);
  for (Vector2 p : points)
    EXPECT_LE(Vector2::Distance(p, {100, -50}), 12.0f + 1e-4f);
  Poisson::SampleRectangle({0, 0}, {5, 5});
  EXPECT_FALSE(Poisson::IsCircle);
  // Rectangle sampling leaves R from the last circle in place, so R alone does not tell which mode
  // is active.
  EXPECT_EQ(Poisson::R, 12.0f);
}

TEST_F(PoissonTest, RectangleModeStaysInsideAndKeepsLaterPointsOffTheLowEdge) {
  auto points = Poisson::SampleRectangle({-10, 5}, {10, 25});
  ASSERT_GT(points.size(), 20u);
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_GE(points[i].x, -10.0f);
    EXPECT_LT(points[i].x, 10.0f);
    // The first point is exempt because it may lie on the low edge itself.
    if (i > 0) EXPECT_GT(points[i].y, 5.0f);
    EXPECT_LT(points[i].y, 25.0f);
  }
}

TEST_F(PoissonTest, NoiseSpacingFollowsTheTexture) {
  Poisson::IsUseNoiseDistance = true;
  Poisson::MinRadius = 0.5f;
  Poisson::MaxRadius = 3.0f;
  // A cell keeps one point, so small spacings fill up without end: the budget stops them.
  Poisson::TotalCount = 2000;
  auto sampleOn = [](uint8_t grey) {
    velk::Image image{4, 4, std::vector<uint8_t>(4 * 4 * 4, grey)};
    // The factory copies the image because it stays registered after this lambda's local is gone.
    // ResetNoise follows the registration so that the next sampling picks up the new texture.
    velk::BuiltinResources::Register(Poisson::kNoiseTexture, [image] {
      return velk::Ref<velk::Asset>(velk::TextureAsset::Create(Poisson::kNoiseTexture, image));
    });
    Poisson::ResetNoise();
    return Poisson::SampleRectangle({0, 0}, {60, 60});
  };
  // Black keeps every point the largest spacing apart; white packs them down to the smallest.
  const auto black = sampleOn(0);
  // At spacing 3 a 60 by 60 area holds roughly 500 points at most, far below the budget of 2000.
  // The black run therefore ends by itself, and white has room for more than twice as many.
  ASSERT_GT(black.size(), 100u);
  EXPECT_GE(SmallestSpacing(black), 3.0f - 1e-4f);
  const auto white = sampleOn(255);
  EXPECT_LT(SmallestSpacing(white), 3.0f);
  EXPECT_GT(white.size(), 2 * black.size());
}

TEST_F(PoissonTest, NoSpacingOrAnInvertedAreaSamplesNothing) {
  velk::LogCapture log;
  Poisson::MaxRadius = 0.0f;
  EXPECT_TRUE(Poisson::SampleRectangle({0, 0}, {10, 10}).empty());
  Poisson::MaxRadius = 2.0f;
  EXPECT_TRUE(Poisson::SampleRectangle({10, 10}, {0, 0}).empty());
  EXPECT_TRUE(Poisson::SampleCircle({0, 0}, -1.0f, 30).empty());
  EXPECT_EQ(log.Count(velk::LogLevel::Error), 3u);
  // Missing noise texture: logged, and the sampling goes on with the smallest spacing.
  Poisson::IsUseNoiseDistance = true;
  Poisson::TotalCount = 50;
  // A factory that returns null stands for the missing texture. SetUp has reset the noise, so this
  // sampling must ask for it again.
  velk::BuiltinResources::Register(Poisson::kNoiseTexture, [] { return velk::Ref<velk::Asset>(); });
  EXPECT_FALSE(Poisson::SampleRectangle({0, 0}, {10, 10}).empty());
  EXPECT_TRUE(log.Contains("dimian_02", velk::LogLevel::Error));
}

}  // namespace
