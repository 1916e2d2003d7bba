#include "engine/base/heap.h"

#include <malloc.h>

#if VELK_SCALABLE_HEAP
#include <sys/mman.h>

#include <oneapi/tbb/scalable_allocator.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#endif

namespace velk {

namespace {

uint64_t CHeapBytesInUse() {
  const struct mallinfo2 info = mallinfo2();
  return uint64_t(info.uordblks) + uint64_t(info.hblkhd);
}

HeapFigures CHeapFigures() {
  const struct mallinfo2 info = mallinfo2();
  HeapFigures figures;
  figures.cInUse = uint64_t(info.uordblks) + uint64_t(info.hblkhd);
  figures.cHeld = uint64_t(info.arena) + uint64_t(info.hblkhd);
  return figures;
}

}  // namespace

#if VELK_SCALABLE_HEAP

namespace {

// The pool takes its memory from the system in whole huge pages, each region starting on a
// huge-page boundary and advised as such, so that a crowd of small objects spread over a few
// megabytes costs a few TLB entries instead of one per 4 KB page. The allocator's own huge-page
// mode asks for them only where the kernel gives them to every mapping unasked.
constexpr size_t kHugePage = size_t(2) << 20;

// The bytes of the regions mapped and not yet given back.
constinit std::atomic<uint64_t> gRegionBytes{0};

size_t RoundUp(size_t value, size_t step) { return (value + step - 1) / step * step; }

void* MapRegion(intptr_t, size_t& bytes) {
  bytes = RoundUp(bytes, kHugePage);
  const size_t mapped = bytes + kHugePage;
  void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto first = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t start = RoundUp(first, kHugePage);
  if (start > first) ::munmap(raw, start - first);
  if (const size_t tail = first + mapped - (start + bytes)) {
    ::munmap(reinterpret_cast<void*>(start + bytes), tail);
  }
  // Where the kernel has no huge pages to give this fails, and the region stays in small pages.
  ::madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);
  gRegionBytes.fetch_add(bytes, std::memory_order_relaxed);
  return reinterpret_cast<void*>(start);
}

int UnmapRegion(intptr_t, void* region, size_t bytes) {
  const int result = ::munmap(region, bytes);
  if (result == 0) gRegionBytes.fetch_sub(bytes, std::memory_order_relaxed);
  return result;
}

rml::MemoryPool* CreatePool() {
  const rml::MemPoolPolicy policy(MapRegion, UnmapRegion, kHugePage);
  rml::MemoryPool* pool = nullptr;
  if (rml::pool_create_v1(0, &policy, &pool) != rml::POOL_OK || !pool) {
    std::fputs("the scalable heap could not be created\n", stderr);
    std::abort();
  }
  return pool;
}

// Made on the first allocation, which may come before any static constructor runs, and never
// destroyed: objects are still freed after `main` returns.
rml::MemoryPool* Pool() {
  static rml::MemoryPool* const pool = CreatePool();
  return pool;
}

struct alignas(64) Counters {
  std::atomic<uint64_t> allocations{0};
  std::atomic<int64_t> bytes{0};
};
constinit Counters gCounters;

// The allocator's smallest size class holds 8 bytes on an 8-byte boundary; every larger class
// starts on a 16-byte one.
constexpr size_t kSmallestClass = 8;

size_t NaturalAlignment(size_t size) {
  return size > kSmallestClass ? alignof(std::max_align_t) : kSmallestClass;
}

void* TryAllocate(size_t size, size_t alignment) {
  rml::MemoryPool* pool = Pool();
  if (size == 0) size = 1;
  void* memory = alignment > NaturalAlignment(size)
                     ? rml::pool_aligned_malloc(pool, size, alignment)
                     : rml::pool_malloc(pool, size);
  if (!memory) return nullptr;
  gCounters.allocations.fetch_add(1, std::memory_order_relaxed);
  gCounters.bytes.fetch_add(int64_t(rml::pool_msize(pool, memory)), std::memory_order_relaxed);
  return memory;
}

void* Allocate(size_t size, size_t alignment) {
  for (;;) {
    if (void* memory = TryAllocate(size, alignment)) return memory;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void* AllocateOrNull(size_t size, size_t alignment) noexcept {
  try {
    return Allocate(size, alignment);
  } catch (...) {
    return nullptr;
  }
}

void Free(void* memory) noexcept {
  if (!memory) return;
  rml::MemoryPool* pool = Pool();
  gCounters.bytes.fetch_sub(int64_t(rml::pool_msize(pool, memory)), std::memory_order_relaxed);
  rml::pool_free(pool, memory);
}

// The plain forms ask only for the alignment of any object that fits in the block, which every
// size class gives.
constexpr size_t kPlain = 0;

}  // namespace

bool HeapIsScalable() { return true; }

uint64_t HeapBytesInUse() {
  const int64_t scalable = gCounters.bytes.load(std::memory_order_relaxed);
  return CHeapBytesInUse() + uint64_t(scalable > 0 ? scalable : 0);
}

uint64_t HeapAllocationCount() { return gCounters.allocations.load(std::memory_order_relaxed); }

HeapFigures ReadHeapFigures() {
  HeapFigures figures = CHeapFigures();
  const int64_t scalable = gCounters.bytes.load(std::memory_order_relaxed);
  figures.scalableInUse = uint64_t(scalable > 0 ? scalable : 0);
  figures.scalableHeld = gRegionBytes.load(std::memory_order_relaxed);
  return figures;
}

}  // namespace velk

using velk::Allocate;
using velk::AllocateOrNull;
using velk::Free;
using velk::kPlain;

void* operator new(size_t size) { return Allocate(size, kPlain); }
void* operator new[](size_t size) { return Allocate(size, kPlain); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size, kPlain);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size, kPlain);
}
void* operator new(size_t size, std::align_val_t alignment) {
  return Allocate(size, size_t(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment) {
  return Allocate(size, size_t(alignment));
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size, size_t(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size, size_t(alignment));
}

void operator delete(void* memory) noexcept { Free(memory); }
void operator delete[](void* memory) noexcept { Free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { Free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { Free(memory); }
void operator delete(void* memory, size_t) noexcept { Free(memory); }
void operator delete[](void* memory, size_t) noexcept { Free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { Free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { Free(memory); }
void operator delete(void* memory, size_t, std::align_val_t) noexcept { Free(memory); }
void operator delete[](void* memory, size_t, std::align_val_t) noexcept { Free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
  Free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
  Free(memory);
}

#else

bool HeapIsScalable() { return false; }
uint64_t HeapBytesInUse() { return CHeapBytesInUse(); }
uint64_t HeapAllocationCount() { return 0; }
HeapFigures ReadHeapFigures() { return CHeapFigures(); }

}  // namespace velk

#endif
