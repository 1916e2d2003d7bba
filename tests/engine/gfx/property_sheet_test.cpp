// Named shader values: what a sheet holds does not depend on the order it was written in.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/heap.h"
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

// What a value holds besides its numbers (a matrix, an array, a texture, a buffer) is its own:
// copies are whole and apart, an object is counted once per value that holds it and let go when
// the value is rewritten, cleared or dropped with its sheet.
TEST(PropertySheets, CopiesHoldTheirOwnArraysAndCountTheirObjects) {
  const int matrix = PropertyToID("_SheetHeldMatrix");
  const int floats = PropertyToID("_SheetHeldFloats");
  const int vectors = PropertyToID("_SheetHeldVectors");
  const int texture = PropertyToID("_SheetHeldTexture");
  const int buffer = PropertyToID("_SheetHeldBuffer");
  Matrix4x4 turn = Matrix4x4::Identity();
  turn.m12 = 9.0f;
  auto image = MakeRef<Texture2D>(2, 2);
  auto data = MakeRef<GraphicsBuffer>(uint32_t(GraphicsBuffer::Target::Structured), 4, 4);
  const uint32_t imageOwners = image->RefCount();
  const uint32_t dataOwners = data->RefCount();
  {
    PropertySheet sheet;
    sheet.SetMatrix(matrix, turn);
    sheet.SetFloatArray(floats, std::vector<float>{1.0f, 2.0f, 3.0f});
    sheet.SetVectorArray(vectors, std::vector<Vector4>{{1, 2, 3, 4}, {5, 6, 7, 8}});
    sheet.SetTexture(texture, image.Get());
    sheet.SetBuffer(buffer, data.Get());
    EXPECT_EQ(image->RefCount(), imageOwners + 1);

    PropertySheet copy = sheet;
    EXPECT_EQ(copy, sheet);
    EXPECT_EQ(image->RefCount(), imageOwners + 2);
    EXPECT_EQ(data->RefCount(), dataOwners + 2);
    sheet.SetFloatArray(floats, std::vector<float>{7.0f});
    sheet.SetMatrix(matrix, Matrix4x4::Identity());
    EXPECT_EQ(copy.GetFloatArray(floats), (std::vector<float>{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(copy.GetMatrix(matrix), turn) << "the copy's floats are its own";
    EXPECT_EQ(copy.GetVectorArray(vectors)[1].z, 7.0f);
    EXPECT_EQ(copy.GetTexture(texture), image.Get());
    EXPECT_EQ(copy.GetBuffer(buffer), data.Get());
    EXPECT_FALSE(copy == sheet);

    copy = sheet;
    EXPECT_EQ(copy.GetFloatArray(floats), std::vector<float>{7.0f});
    EXPECT_EQ(image->RefCount(), imageOwners + 2) << "a value assigned over counts its object once";
    sheet.SetFloat(texture, 1.0f);
    EXPECT_EQ(sheet.GetTexture(texture), nullptr);
    EXPECT_EQ(image->RefCount(), imageOwners + 1);
    copy.Clear();
    EXPECT_EQ(image->RefCount(), imageOwners);
    EXPECT_EQ(data->RefCount(), dataOwners + 1);

    sheet.SetTexture(texture, image.Get());
    image->Destroy();
    EXPECT_EQ(sheet.GetTexture(texture), nullptr) << "a destroyed texture reads as none";
    EXPECT_EQ(sheet.Find(texture)->kind, PropertyKind::Texture);
  }
  EXPECT_EQ(image.Raw()->RefCount(), imageOwners);
  EXPECT_EQ(data->RefCount(), dataOwners);
}

// Values that hold a matrix or an object keep it whole while the sheet moves them about: each
// value written under a lower id shifts the ones above it, and the sheet's array grows.
TEST(PropertySheets, HeldValuesSurviveBeingMovedAboutTheSheet) {
  std::vector<int> ids;
  for (int i = 0; i < 8; ++i)
    ids.push_back(PropertyToID("_SheetShifted" + std::to_string(i)));
  auto image = MakeRef<Texture2D>(2, 2);
  const uint32_t owners = image->RefCount();
  Matrix4x4 turn = Matrix4x4::Identity();
  turn.m13 = -3.5f;
  PropertySheet sheet;
  sheet.SetTexture(ids[7], image.Get());
  sheet.SetMatrix(ids[6], turn);
  for (int i = 5; i >= 0; --i)
    sheet.SetFloat(ids[static_cast<size_t>(i)], static_cast<float>(i));
  EXPECT_EQ(sheet.GetTexture(ids[7]), image.Get());
  EXPECT_EQ(sheet.GetMatrix(ids[6]), turn);
  EXPECT_EQ(sheet.GetFloat(ids[5]), 5.0f);
  EXPECT_EQ(image->RefCount(), owners + 1);

  const PropertySheet full = sheet;
  PropertySheet moved = std::move(sheet);
  moved.Remove(ids[0]);
  EXPECT_EQ(moved.GetMatrix(ids[6]), turn);
  moved.Remove(ids[6]);
  EXPECT_EQ(moved.GetTexture(ids[7]), image.Get());
  EXPECT_EQ(moved.Count(), 6u);
  moved.Clear();
  EXPECT_EQ(image->RefCount(), owners + 1) << "counted once a sheet, let go once";

  // Copied over a smaller sheet that has the room, as a renderer's block is every frame.
  moved.SetFloat(ids[3], 9.0f);
  moved = full;
  EXPECT_EQ(moved, full);
  EXPECT_EQ(image->RefCount(), owners + 2);
  moved = PropertySheet();
  EXPECT_EQ(image->RefCount(), owners + 1);
}

// A block rewritten with values of the same kinds and sizes, as a renderer's block is copied in
// every frame, keeps its storage.
TEST(PropertySheets, RewritingValuesOfTheSameSizeAllocatesNothing) {
  if (!HeapIsScalable()) GTEST_SKIP() << "allocations are counted by the scalable heap only";
  const int matrix = PropertyToID("_SheetSteadyMatrix");
  const int floats = PropertyToID("_SheetSteadyFloats");
  const int speed = PropertyToID("_SheetSteadySpeed");
  PropertySheet scratch;
  PropertySheet kept;
  std::vector<float> values{1.0f, 2.0f, 3.0f, 4.0f};
  auto write = [&](float step) {
    Matrix4x4 turn = Matrix4x4::Identity();
    turn.m03 = step;
    values[0] = step;
    scratch.SetMatrix(matrix, turn);
    scratch.SetFloatArray(floats, values);
    scratch.SetFloat(speed, step);
    kept = scratch;
  };
  write(0.0f);
  const uint64_t before = HeapAllocationCount();
  for (int i = 1; i < 5; ++i)
    write(float(i));
  EXPECT_EQ(HeapAllocationCount() - before, 0u);
  EXPECT_EQ(kept.GetMatrix(matrix).m03, 4.0f);
  EXPECT_EQ(kept.GetFloatArray(floats)[0], 4.0f);

  // As a baked body's block is at each play: cleared, then written value by value, each value
  // changing the sheet's layout, and copied into the renderer's.
  const int color = PropertyToID("_SheetSteadyColor");
  auto play = [&](float step) {
    scratch.Clear();
    scratch.SetFloat(speed, step);
    scratch.SetColor(color, {step, 1, 1, 1});
    scratch.SetMatrix(matrix, Matrix4x4::Identity());
    kept = scratch;
  };
  play(0.0f);
  const uint64_t played = HeapAllocationCount();
  for (int i = 1; i < 5; ++i)
    play(float(i));
  EXPECT_EQ(HeapAllocationCount() - played, 0u);
  EXPECT_EQ(kept.GetColor(color).r, 4.0f);
  EXPECT_FALSE(kept.Has(floats));
}

// An entry keeps its id beside its value's floats: rewriting a value as every kind in turn, and
// copying, moving and shifting the sheet, leaves each id where it was, up to the largest id.
// An id never handed out is refused on writing and found nowhere on reading.
TEST(PropertySheets, EntriesKeepTheirIdsWhateverTheirValuesBecome) {
  const std::vector<int> ids{1, 0x7FFF, 0x8000, 0xFF00, kMaxPropertyId};
  Matrix4x4 turn = Matrix4x4::Identity();
  turn.m03 = -1.0f;
  const std::vector<std::function<void(PropertySheet&, int)>> writes{
      [](PropertySheet& sheet, int id) { sheet.SetFloat(id, -0.0f); },
      [](PropertySheet& sheet, int id) {
        sheet.SetVector(id, {-1, -1, -1, -1});
      },
      [&](PropertySheet& sheet, int id) { sheet.SetMatrix(id, turn); },
      [](PropertySheet& sheet, int id) { sheet.SetFloatArray(id, std::vector<float>(5, -1.0f)); },
  };
  PropertySheet sheet;
  for (size_t round = 0; round < writes.size(); ++round) {
    // From the top id down, so that each write shifts the ones above it.
    for (size_t i = ids.size(); i-- > 0;)
      writes[(round + i) % writes.size()](sheet, ids[i]);
    PropertySheet copy = sheet;
    const PropertySheet moved = std::move(copy);
    for (const PropertySheet* seen : {static_cast<const PropertySheet*>(&sheet), &moved}) {
      std::vector<int> held;
      for (const auto& [id, value] : seen->Values())
        held.push_back(id);
      EXPECT_EQ(held, ids) << "round " << round;
      EXPECT_EQ(seen->GetMatrix(ids[(writes.size() + 2 - round) % writes.size()]), turn);
    }
  }

  const PropertySheet before = sheet;
  for (const int id : {0, -1, kMaxPropertyId + 1, 1 << 20}) {
    EXPECT_THROW(sheet.SetFloat(id, 1.0f), ArgumentError) << id;
    EXPECT_FALSE(sheet.Has(id)) << id;
    sheet.Remove(id);
  }
  EXPECT_EQ(sheet, before);
}

// A value read from a sheet and written back into it, under another id that moves it or under
// its own, is copied whole; a sheet merged into itself stays as it was.
TEST(PropertySheets, AValueWrittenFromItsOwnSheetIsCopiedWhole) {
  const int low = PropertyToID("_SheetOwnLow");
  const int matrix = PropertyToID("_SheetOwnMatrix");
  const int vector = PropertyToID("_SheetOwnVector");
  const int floats = PropertyToID("_SheetOwnFloats");
  const int texture = PropertyToID("_SheetOwnTexture");
  Matrix4x4 turn = Matrix4x4::Identity();
  turn.m03 = 2.5f;
  auto image = MakeRef<Texture2D>(2, 2);
  const uint32_t owners = image->RefCount();
  PropertySheet sheet;
  sheet.SetMatrix(matrix, turn);
  sheet.SetVector(vector, {1, 2, 3, 4});
  sheet.SetFloatArray(floats, std::vector<float>{5.0f, 6.0f});
  sheet.SetTexture(texture, image.Get());
  const PropertySheet before = sheet;
  sheet.Merge(sheet);
  EXPECT_EQ(sheet, before);
  for (const int id : {matrix, vector, floats, texture})
    sheet.SetValue(id, *sheet.Find(id));
  EXPECT_EQ(sheet, before) << "each value written over itself";
  EXPECT_EQ(image->RefCount(), owners + 2);

  // Each write under the lowest id makes room below the others, which moves them.
  const std::vector<std::pair<int, std::function<void(const PropertySheet&)>>> reads{
      {matrix, [&](const PropertySheet& s) { EXPECT_EQ(s.GetMatrix(low), turn); }},
      {vector, [&](const PropertySheet& s) { EXPECT_EQ(s.GetVector(low).w, 4.0f); }},
      {floats,
       [&](const PropertySheet& s) {
         EXPECT_EQ(s.GetFloatArray(low), (std::vector{5.0f, 6.0f}));
       }},
      {texture, [&](const PropertySheet& s) { EXPECT_EQ(s.GetTexture(low), image.Get()); }},
  };
  for (const auto& [id, read] : reads) {
    PropertySheet copy = before;
    copy.SetValue(low, *copy.Find(id));
    read(copy);
    EXPECT_EQ(copy.Find(low)->kind, copy.KindOf(id)) << PropertyName(id);
    copy.Remove(low);
    EXPECT_EQ(copy, before) << PropertyName(id);
  }
  EXPECT_EQ(image->RefCount(), owners + 2);
  // The same names hold the same layout, whatever their values' kinds.
  PropertySheet other = before;
  other.SetFloat(matrix, 1.0f);
  EXPECT_EQ(other.Layout(), before.Layout());
  EXPECT_FALSE(other == before);
}

// A block of small values takes four bytes a float and its room's head (its layout and size,
// twelve bytes): the eight values of a baked body (seven floats and a colour) take 56 bytes, in
// the heap's 64-byte class.
TEST(PropertySheets, ACopiedBlockOfSmallValuesTakesItsFloats) {
  if (!HeapIsScalable()) GTEST_SKIP() << "bytes are counted by the scalable heap only";
  PropertySheet block;
  for (int i = 0; i < 7; ++i)
    block.SetFloat(PropertyToID("_SheetBody" + std::to_string(i)), float(i));
  block.SetColor(PropertyToID("_SheetBodyColor"), {1, 1, 1, 1});
  std::vector<PropertySheet> copies(64);
  const uint64_t before = HeapBytesInUse();
  for (PropertySheet& copy : copies)
    copy = block;
  EXPECT_LE(HeapBytesInUse() - before, 64u * 64u);
  EXPECT_EQ(copies.back(), block);
}

// Sheets given equal values to share keep them once; a write, a clear, a copy or other values
// given to one of them leave the others' values as they were, and so does a write to the sheet
// they were given. Values are equal as bits, and values that hold an object are copied.
TEST(PropertySheets, SheetsSharingEqualValuesKeepThemApartFromWrites) {
  const int begin = PropertyToID("_SheetSharedBegin");
  const int color = PropertyToID("_SheetSharedColor");
  const int image = PropertyToID("_SheetSharedImage");
  PropertySheet source;
  source.SetFloat(begin, 2.0f);
  source.SetColor(color, {1, 0.5f, 1, 1});
  const PropertySheet given = source;
  PropertySheet other;
  other.SetFloat(begin, 9.0f);
  const std::vector<std::function<void(PropertySheet&)>> writes{
      [&](PropertySheet& s) { s.SetFloat(begin, 3.0f); },
      [&](PropertySheet& s) { s.SetMatrix(begin, Matrix4x4::Identity()); },
      [&](PropertySheet& s) { s.Remove(color); },
      [&](PropertySheet& s) { s.Clear(); },
      [&](PropertySheet& s) { s = other; },
      [&](PropertySheet& s) { s.ShareValues(other); },
      [&](PropertySheet& s) { s = PropertySheet(); },
      [&](PropertySheet& s) { s.Merge(other); },
  };
  for (size_t w = 0; w < writes.size(); ++w) {
    std::vector<PropertySheet> sheets(3);
    for (PropertySheet& sheet : sheets)
      sheet.ShareValues(source);
    writes[w](sheets[1]);
    EXPECT_EQ(sheets[0], given) << "write " << w;
    EXPECT_EQ(sheets[2], given) << "write " << w;
    sheets[2].SetFloat(begin, 4.0f);
    EXPECT_EQ(sheets[0], given) << "write " << w;
  }
  PropertySheet kept;
  kept.ShareValues(source);
  source.SetFloat(begin, 5.0f);
  EXPECT_EQ(kept, given);

  if (HeapIsScalable()) {
    std::vector<PropertySheet> many(64);
    const uint64_t before = HeapBytesInUse();
    for (PropertySheet& sheet : many)
      sheet.ShareValues(given);
    EXPECT_LE(HeapBytesInUse() - before, 256u) << "one room for them all";
    EXPECT_EQ(many.back(), given);
  }

  PropertySheet zero;
  zero.SetFloat(begin, 0.0f);
  PropertySheet negative;
  negative.SetFloat(begin, -0.0f);
  PropertySheet fromZero;
  fromZero.ShareValues(zero);
  PropertySheet fromNegative;
  fromNegative.ShareValues(negative);
  EXPECT_FALSE(std::signbit(fromZero.GetFloat(begin)));
  EXPECT_TRUE(std::signbit(fromNegative.GetFloat(begin)));

  auto texture = MakeRef<Texture2D>(2, 2);
  const uint32_t owners = texture->RefCount();
  PropertySheet textured = given;
  textured.SetTexture(image, texture.Get());
  {
    PropertySheet first;
    PropertySheet second;
    first.ShareValues(textured);
    second.ShareValues(textured);
    EXPECT_EQ(texture->RefCount(), owners + 3);
    first.SetTexture(image, nullptr);
    EXPECT_EQ(second.GetTexture(image), texture.Get());
  }
  EXPECT_EQ(texture->RefCount(), owners + 1);
}

}  // namespace
}  // namespace velk::test
