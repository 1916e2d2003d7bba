// The view reports that the game server hears: what parses as an area and what is dropped.
#include "devserver/world_views.h"

#include <gtest/gtest.h>

namespace {

TEST(WorldViewsTest, AReportIsSevenNumbersWithASizeAndTwoFlags) {
  const auto area = devserver::ParseViewArea("654.50 602 90.5 160 60.19 0 1");
  ASSERT_TRUE(area);
  EXPECT_FLOAT_EQ(area->x, 654.5f);
  EXPECT_FLOAT_EQ(area->z, 602.0f);
  EXPECT_FLOAT_EQ(area->width, 90.5f);
  EXPECT_FLOAT_EQ(area->depth, 160.0f);
  EXPECT_FLOAT_EQ(area->height, 60.19f);
  EXPECT_FALSE(area->beyondTopBand);
  EXPECT_TRUE(area->preview);

  const char* const dropped[] = {
      "",                                                       // nothing
      "1 2 3 4 5 0",                                            // a number short
      "1 2 3 4 5 0 0 9",                                        // a number over
      "1 2 -3 4 5 0 0",                                         // a negative width
      "1 2 3 4 5 2 0",                                          // a flag that is neither 0 nor 1
      "1 2 3 4 nan 0 0",                                        // not finite
      "1 2 3 4 inf 0 0",                                        // not finite
      "1,2 3 4 5 0 0",                                          // not a number
      "1 2 3 4 5 0 0x",                                         // trailing text
      "99999999999999999999999999999999999999999 2 3 4 5 0 0",  // out of range
  };
  for (const char* text : dropped)
    EXPECT_FALSE(devserver::ParseViewArea(text)) << '"' << text << '"';
}

}  // namespace
