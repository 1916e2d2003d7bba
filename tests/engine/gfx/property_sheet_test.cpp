// Named shader values: what a sheet holds does not depend on the order it was written in.
#include <gtest/gtest.h>

#include "engine/gfx/property_sheet.h"

namespace velk::test {
namespace {

TEST(PropertySheets, HoldValuesByIdWhateverOrderTheyCameIn) {
  const int a = PropertyToID("_SheetA");
  const int b = PropertyToID("_SheetB");
  const int c = PropertyToID("_SheetC");
  PropertySheet first;
  first.SetFloat(c, 3.0f);
  first.SetFloat(a, 1.0f);
  first.SetVector(b, {2, 4, 0, 0});
  PropertySheet second;
  second.SetVector(b, {2, 4, 0, 0});
  second.SetFloat(a, 1.0f);
  second.SetFloat(c, 3.0f);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.Count(), 3u);
  EXPECT_EQ(first.Layout(), second.Layout()) << "the same names, whatever their order";
  EXPECT_EQ(PropertySheet().Layout(), 0u);

  first.Remove(b);
  EXPECT_FALSE(first.Has(b));
  EXPECT_EQ(first.GetFloat(a), 1.0f);
  EXPECT_EQ(first.GetFloat(c), 3.0f);
  EXPECT_FALSE(first == second);
  EXPECT_NE(first.Layout(), second.Layout());
  first.Remove(b);
  EXPECT_EQ(first.Count(), 2u) << "removing a missing value changes nothing";

  second.SetFloat(a, 5.0f);
  first.Merge(second);
  EXPECT_EQ(first, second) << "a merge adds what is missing and overwrites the rest";
  EXPECT_EQ(first.GetVector(b).y, 4.0f);

  first.Clear();
  EXPECT_TRUE(first.IsEmpty());
  EXPECT_EQ(first.Find(a), nullptr);
  first.SetInt(a, 7);
  EXPECT_EQ(first.GetInt(a), 7);
}

// A name written as one kind and then another reads back what was written last; a matrix keeps
// its 16 floats apart from the small values.
TEST(PropertySheets, ANameRewrittenAsAnotherKindReadsBackTheLastWrite) {
  const int id = PropertyToID("_SheetKinds");
  Matrix4x4 turn = Matrix4x4::Identity();
  turn.m03 = 5.0f;
  turn.m21 = -2.0f;
  PropertySheet sheet;
  sheet.SetMatrix(id, turn);
  EXPECT_EQ(sheet.GetMatrix(id), turn);
  EXPECT_EQ(sheet.Find(id)->Floats().size(), 16u);
  sheet.SetFloat(id, 3.0f);
  EXPECT_EQ(sheet.KindOf(id), PropertyKind::Float);
  EXPECT_EQ(sheet.GetFloat(id), 3.0f);
  EXPECT_EQ(sheet.Find(id)->Floats().size(), 1u);
  EXPECT_EQ(sheet.GetMatrix(id), Matrix4x4()) << "not a matrix any more";
  sheet.SetFloatArray(id, std::vector<float>{1.0f, 2.0f});
  sheet.SetMatrix(id, turn);
  EXPECT_EQ(sheet.GetMatrix(id), turn);
  EXPECT_TRUE(sheet.GetFloatArray(id).empty());
  PropertySheet copy;
  copy.SetMatrix(id, turn);
  EXPECT_EQ(copy, sheet);
  copy.SetMatrix(id, Matrix4x4::Identity());
  EXPECT_FALSE(copy == sheet);
}

}  // namespace
}  // namespace velk::test
