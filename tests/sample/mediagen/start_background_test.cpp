// The start screen's background: below the hill's outline the ground and its mist change smoothly
// down to the bottom edge, with no band that ends in a line across the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "sample_media.h"

namespace {

constexpr uint32_t kSide = 1024;
/// Below this share of the height only the ground and the mist lie, whatever the column.
constexpr float kBelowTheHill = 0.72f;
/// The most that a channel may change from one row to the next there: a gradient over some
/// hundred rows, far below the step of a band's edge.
constexpr int kMostStep = 4;

TEST(StartBackground, TheGroundDarkensSmoothlyToTheBottom) {
  const velk::Image image = sample_media::StartBackground(kSide);
  ASSERT_EQ(image.width, kSide);
  ASSERT_EQ(image.height, kSide);
  auto at = [&](uint32_t x, uint32_t y, int channel) {
    return int(image.rgba[(size_t(y) * kSide + x) * 4 + channel]);
  };
  for (const uint32_t x : {uint32_t(0), kSide / 6, kSide / 2, kSide - 1}) {
    int steepest = 0;
    uint32_t where = 0;
    for (uint32_t y = uint32_t(kBelowTheHill * kSide); y + 1 < kSide; ++y) {
      for (int channel = 0; channel < 3; ++channel) {
        const int step = std::abs(at(x, y + 1, channel) - at(x, y, channel));
        if (step > steepest) {
          steepest = step;
          where = y;
        }
      }
    }
    EXPECT_LE(steepest, kMostStep)
        << "column " << x << " jumps by " << steepest << " at row " << where;
  }
}

}  // namespace
