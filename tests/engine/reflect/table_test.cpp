#include <gtest/gtest.h>

#include "engine/reflect/class_info.h"
#include "fixture.h"

namespace velk {
namespace {

TEST(ClassTables, Names) {
  const ClassInfo& shape = ClassOf<Velk::Test::Shape>();
  EXPECT_STREQ(shape.fullName, "Velk.Test.Shape");
  EXPECT_EQ(FindClass("Velk.Test.Shape"), &shape);
}

}  // namespace
}  // namespace velk
