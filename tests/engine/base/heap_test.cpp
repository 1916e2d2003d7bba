/*
 * Loads the heap with known numbers of blocks in each form of allocation and checks that its
 * counters move by the right amounts and come back. Take and Give are a pair driven by one table
 * row, so a block is freed through the form, and with the alignment, it was taken with. The first
 * test brackets each row: baselines, allocations, checks on the difference, then frees. Both tests
 * are skipped when HeapIsScalable() is false.
 */
#include "engine/base/heap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace velk {
namespace {

enum class Form { Plain, Array, NoThrow, Aligned, C };

struct Shape {
  const char* name;
  Form form;
  size_t size;
  // Zero unless the form is Aligned, the one form that passes it on.
  size_t alignment;
  int count;
};

void* Take(const Shape& shape) {
  switch (shape.form) {
    case Form::Plain:
      return ::operator new(shape.size);
    case Form::Array:
      return ::operator new[](shape.size);
    case Form::NoThrow:
      return ::operator new(shape.size, std::nothrow);
    case Form::Aligned:
      return ::operator new(shape.size, std::align_val_t(shape.alignment));
    case Form::C:
      return std::malloc(shape.size);
  }
  return nullptr;
}

void Give(const Shape& shape, void* memory) {
  switch (shape.form) {
    case Form::Plain:
      ::operator delete(memory);
      return;
    case Form::Array:
      ::operator delete[](memory);
      return;
    case Form::NoThrow:
      ::operator delete(memory, std::nothrow);
      return;
    case Form::Aligned:
      ::operator delete(memory, std::align_val_t(shape.alignment));
      return;
    case Form::C:
      std::free(memory);
      return;
  }
}

// Memory reports and the benchmarks' allocation counts read these figures, so they must follow
// every form of allocation there and back.
TEST(Heap, EveryFormOfAllocationIsCountedUntilItIsFreed) {
  if (!HeapIsScalable()) GTEST_SKIP() << "the sanitizers keep heaps of their own";
  const Shape shapes[] = {
      {"small objects", Form::Plain, 24, 0, 20000},
      {"arrays", Form::Array, 200, 0, 2000},
      {"without throwing", Form::NoThrow, 1000, 0, 500},
      {"cache-line aligned", Form::Aligned, 40, 64, 5000},
      {"page aligned", Form::Aligned, 100, 4096, 50},
      {"aligned beyond their size", Form::Aligned, 8, 16, 500},
      {"large blocks", Form::Plain, size_t(8) << 20, 0, 3},
      {"C allocations", Form::C, 300, 0, 2000},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    std::vector<void*> blocks;
    // Reserved before the baselines are read, since growth inside the loop would go through
    // operator new and spoil the exact count checked against blocks.size().
    blocks.reserve(size_t(shape.count));
    const uint64_t bytesBefore = HeapBytesInUse();
    const HeapFigures figuresBefore = ReadHeapFigures();
    const uint64_t newsBefore = HeapAllocationCount();
    for (int i = 0; i < shape.count; ++i) {
      void* memory = Take(shape);
      ASSERT_NE(memory, nullptr);
      if (shape.alignment) EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % shape.alignment, 0u);
      std::memset(memory, 0xA5, shape.size);
      blocks.push_back(memory);
    }
    // For 20000 blocks of 24 bytes this is 480000, the least the heap may report on top of the
    // baseline; the ceiling below then comes to 2 * 480000 + 65536 = 1025536.
    const uint64_t held = size_t(shape.count) * shape.size;
    EXPECT_GE(HeapBytesInUse(), bytesBefore + held);
    // Size classes round a request up, to its alignment at most.
    const uint64_t rounded = size_t(shape.count) * (shape.size + shape.alignment);
    EXPECT_LT(HeapBytesInUse(), bytesBefore + 2 * rounded + 65536);
    // Counts operator new and not malloc, so the C row must leave it unchanged although its bytes
    // do show in HeapBytesInUse().
    EXPECT_EQ(HeapAllocationCount() - newsBefore, shape.form == Form::C ? 0u : blocks.size());
    // Each heap's live figure follows its own blocks, and neither holds less than is live in it.
    const HeapFigures figures = ReadHeapFigures();
    if (shape.form == Form::C) {
      EXPECT_GE(figures.cInUse, figuresBefore.cInUse + held);
    } else {
      EXPECT_GE(figures.scalableInUse, figuresBefore.scalableInUse + held);
    }
    EXPECT_GE(figures.scalableHeld, figures.scalableInUse);
    EXPECT_GE(figures.cHeld, figures.cInUse);
    for (void* memory : blocks)
      Give(shape, memory);
    EXPECT_LE(HeapBytesInUse(), bytesBefore + 4096);
  }
}

TEST(Heap, AnImpossibleRequestThrowsOrGivesNull) {
  if (!HeapIsScalable()) GTEST_SKIP() << "the sanitizers stop the program on such a request";
  // Fits a 64-bit size_t, so nothing wraps, yet it is 4 EiB, more than a process can be given.
  const size_t huge = size_t(1) << 62;
  EXPECT_THROW(static_cast<void>(::operator new(huge)), std::bad_alloc);
  EXPECT_THROW(static_cast<void>(::operator new(huge, std::align_val_t(64))), std::bad_alloc);
  EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
}

}  // namespace
}  // namespace velk
