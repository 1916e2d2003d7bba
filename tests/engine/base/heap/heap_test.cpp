#include "engine/base/heap.h"

#include <gtest/gtest.h>

#include <barrier>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace velk {
namespace {

enum class Form { Plain, Array, NoThrow, Aligned, C };

// Under a sanitizer `malloc` is the sanitizer's own, whose blocks the C library's figures
// never see.
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kCFiguresSeeMalloc = false;
#else
constexpr bool kCFiguresSeeMalloc = true;
#endif

struct Shape {
  const char* name;
  Form form;
  size_t size;
  size_t alignment;
  int count;
  // Big blocks go back to the system when freed, where the pool would keep them for reuse.
  bool givenBack = false;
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
  ASSERT_TRUE(HeapIsScalable());
  const Shape shapes[] = {
      {"small objects", Form::Plain, 24, 0, 20000},
      {"arrays", Form::Array, 200, 0, 2000},
      {"without throwing", Form::NoThrow, 1000, 0, 500},
      {"cache-line aligned", Form::Aligned, 40, 64, 5000},
      {"page aligned", Form::Aligned, 100, 4096, 50},
      {"aligned beyond their size", Form::Aligned, 8, 16, 500},
      {"blocks under the big size", Form::Plain, (size_t(1) << 20) - 64, 0, 4},
      {"big blocks", Form::Plain, size_t(8) << 20, 0, 3, true},
      {"big page-aligned arrays", Form::Aligned, (size_t(3) << 20) + 5, 4096, 3, true},
      {"big blocks aligned beyond a page", Form::Aligned, size_t(2) << 20, size_t(1) << 20, 2},
      {"C allocations", Form::C, 300, 0, 2000},
  };
  for (const Shape& shape : shapes) {
    if (shape.form == Form::C && !kCFiguresSeeMalloc) continue;
    SCOPED_TRACE(shape.name);
    std::vector<void*> blocks;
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
    const uint64_t held = size_t(shape.count) * shape.size;
    EXPECT_GE(HeapBytesInUse(), bytesBefore + held);
    // Size classes round a request up, to its alignment at most.
    const uint64_t rounded = size_t(shape.count) * (shape.size + shape.alignment);
    EXPECT_LT(HeapBytesInUse(), bytesBefore + 2 * rounded + 65536);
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
    if (shape.givenBack) EXPECT_LE(ReadHeapFigures().scalableHeld, figures.scalableHeld - held);
  }
}

// Threads free what others made, while the pool takes regions for all of them at once: every
// block must go back to the heap it came from.
TEST(Heap, BlocksFreedOnAnotherThreadGoBackWhereTheyCameFrom) {
  ASSERT_TRUE(HeapIsScalable());
  constexpr int kThreads = 4;
  constexpr int kBlocks = 3000;
  const auto sizeOf = [](int i) { return i % 500 == 0 ? (size_t(1) << 20) + size_t(i) : 2000; };
  std::vector<std::vector<void*>> made(kThreads);
  for (std::vector<void*>& blocks : made)
    blocks.reserve(kBlocks);
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  std::barrier handOver(kThreads);
  const uint64_t bytesBefore = HeapBytesInUse();
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kBlocks; ++i) {
        auto* block = static_cast<unsigned char*>(::operator new(sizeOf(i)));
        std::memset(block, t, sizeOf(i));
        made[size_t(t)].push_back(block);
      }
      handOver.arrive_and_wait();
      const int from = (t + 1) % kThreads;
      for (int i = 0; i < kBlocks; ++i) {
        auto* block = static_cast<unsigned char*>(made[size_t(from)][size_t(i)]);
        const size_t size = sizeOf(i);
        EXPECT_TRUE(block[0] == from && block[size - 1] == from);
        ::operator delete(block);
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_LE(HeapBytesInUse(), bytesBefore + 4096);
}

TEST(Heap, AnImpossibleRequestThrowsOrGivesNull) {
  ASSERT_TRUE(HeapIsScalable());
  const size_t huge = size_t(1) << 62;
  EXPECT_THROW(static_cast<void>(::operator new(huge)), std::bad_alloc);
  EXPECT_THROW(static_cast<void>(::operator new(huge, std::align_val_t(64))), std::bad_alloc);
  EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
}

}  // namespace
}  // namespace velk
