#include "engine/base/heap.h"

#include <malloc.h>

#if VELK_SCALABLE_HEAP
#include <sys/mman.h>

#include <oneapi/tbb/scalable_allocator.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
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
constexpr unsigned kHugePageBits = 21;
constexpr size_t kHugePage = size_t(1) << kHugePageBits;
constexpr size_t kPage = 4096;

// A block of this size or more is mapped from the system on its own, in small pages, and given
// back when it is freed. In the pool a freed big block stays mapped for reuse, a later one a
// little larger takes a region beside it, and on huge pages every region it touches is resident
// whole: the pool came to hold more than twice its peak of live bytes. On its own a big block
// costs a system call at each end, small beside filling it, and only the pages it touches; the
// pool keeps the small objects, whose crowds are what its huge pages are for.
constexpr size_t kBigBlock = size_t(1) << 20;

// The bytes of the pool's regions and of the big blocks, mapped and not yet given back.
constinit std::atomic<uint64_t> gRegionBytes{0};
constinit std::atomic<uint64_t> gBigBlockBytes{0};

// One bit for each huge page of the address space that the pool's regions cover: a block freed
// outside them is a big block. The pool marks a region before it hands out any block of it and
// gives the region back only once none is live, so a free that reads the mark in relaxed order
// still sees the one its block was made under. Plain words, zero before any code runs (the first
// allocation may come before static constructors), read and written as atomics.
constexpr unsigned kAddressBits = 48;
constexpr size_t kHugePages = size_t(1) << (kAddressBits - kHugePageBits);
uint64_t gPoolHugePages[kHugePages / 64];

std::atomic_ref<uint64_t> PoolMarks(uintptr_t page) {
  return std::atomic_ref<uint64_t>(gPoolHugePages[page / 64]);
}

size_t RoundUp(size_t value, size_t step) { return (value + step - 1) / step * step; }

void MarkRegion(uintptr_t start, size_t bytes, bool inPool) {
  for (uintptr_t page = start >> kHugePageBits; page < (start + bytes) >> kHugePageBits; ++page) {
    const uint64_t bit = uint64_t(1) << (page % 64);
    if (inPool) {
      PoolMarks(page).fetch_or(bit, std::memory_order_relaxed);
    } else {
      PoolMarks(page).fetch_and(~bit, std::memory_order_relaxed);
    }
  }
}

bool InPool(const void* memory) {
  const uintptr_t page = reinterpret_cast<uintptr_t>(memory) >> kHugePageBits;
  if (page >= kHugePages) return false;
  return (PoolMarks(page).load(std::memory_order_relaxed) >> (page % 64)) & 1;
}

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
  // Beyond the marks' reach the pool's blocks could not be told from big blocks.
  if ((start + bytes) >> kHugePageBits > kHugePages) {
    ::munmap(reinterpret_cast<void*>(start), bytes);
    return nullptr;
  }
  // Where the kernel has no huge pages to give this fails, and the region stays in small pages.
  ::madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);
  MarkRegion(start, bytes, true);
  gRegionBytes.fetch_add(bytes, std::memory_order_relaxed);
  return reinterpret_cast<void*>(start);
}

int UnmapRegion(intptr_t, void* region, size_t bytes) {
  // Unmarked first: once unmapped, the system may give the same addresses to a big block.
  MarkRegion(reinterpret_cast<uintptr_t>(region), bytes, false);
  const int result = ::munmap(region, bytes);
  if (result != 0) {
    MarkRegion(reinterpret_cast<uintptr_t>(region), bytes, true);
    return result;
  }
  gRegionBytes.fetch_sub(bytes, std::memory_order_relaxed);
  return result;
}

// Right before a big block, at the end of the space that its alignment leaves at the start of its
// mapping.
struct BigBlockHeader {
  size_t mapped;
  size_t offset;
};

// A big block starts a cache line into its mapping unless it asks for more.
constexpr size_t kBigBlockOffset = 64;
static_assert(kBigBlockOffset >= sizeof(BigBlockHeader));

void* MapBigBlock(size_t size, size_t alignment) {
  const size_t offset = std::max(alignment, kBigBlockOffset);
  if (size > SIZE_MAX - offset - kPage) return nullptr;
  const size_t mapped = RoundUp(size + offset, kPage);
  void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  std::byte* block = static_cast<std::byte*>(raw) + offset;
  auto* header = reinterpret_cast<BigBlockHeader*>(block) - 1;
  header->mapped = mapped;
  header->offset = offset;
  gBigBlockBytes.fetch_add(mapped, std::memory_order_relaxed);
  return block;
}

const BigBlockHeader& HeaderOf(void* block) {
  const auto* header = reinterpret_cast<const BigBlockHeader*>(block) - 1;
  // A pointer that the heap did not hand out would unmap someone else's memory.
  const uintptr_t start = reinterpret_cast<uintptr_t>(block) - header->offset;
  if (start % kPage != 0 || header->mapped < kBigBlock) {
    std::fputs("the scalable heap was asked to free a block it did not make\n", stderr);
    std::abort();
  }
  return *header;
}

void UnmapBigBlock(void* block) {
  const BigBlockHeader header = HeaderOf(block);
  ::munmap(static_cast<std::byte*>(block) - header.offset, header.mapped);
  gBigBlockBytes.fetch_sub(header.mapped, std::memory_order_relaxed);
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

/// Pooled blocks in use less the chunks that pools hold (see `HeapHoldChunk`).
constinit std::atomic<int64_t> gPooledAdjust{0};

uint64_t Adjusted(uint64_t bytes) {
  const int64_t adjusted = int64_t(bytes) + gPooledAdjust.load(std::memory_order_relaxed);
  return uint64_t(adjusted > 0 ? adjusted : 0);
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

// A block's size in the counters: its size class in the pool, its mapping for a big block.
size_t CountedSize(rml::MemoryPool* pool, void* memory, bool inPool) {
  return inPool ? rml::pool_msize(pool, memory) : HeaderOf(memory).mapped;
}

void* AllocateInPool(size_t size, size_t alignment) {
  rml::MemoryPool* pool = Pool();
  return alignment > NaturalAlignment(size) ? rml::pool_aligned_malloc(pool, size, alignment)
                                            : rml::pool_malloc(pool, size);
}

void* TryAllocate(size_t size, size_t alignment) {
  if (size == 0) size = 1;
  // Alignments beyond a page are rare enough to leave to the pool.
  const bool big = size >= kBigBlock && alignment <= kPage;
  void* memory = big ? MapBigBlock(size, alignment) : AllocateInPool(size, alignment);
  if (!memory) return nullptr;
  gCounters.allocations.fetch_add(1, std::memory_order_relaxed);
  gCounters.bytes.fetch_add(int64_t(CountedSize(Pool(), memory, !big)), std::memory_order_relaxed);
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
  const bool inPool = InPool(memory);
  gCounters.bytes.fetch_sub(int64_t(CountedSize(pool, memory, inPool)), std::memory_order_relaxed);
  if (inPool) {
    rml::pool_free(pool, memory);
  } else {
    UnmapBigBlock(memory);
  }
}

// The plain forms ask only for the alignment of any object that fits in the block, which every
// size class gives.
constexpr size_t kPlain = 0;

}  // namespace

bool HeapIsScalable() { return true; }

uint64_t HeapBytesInUse() {
  const int64_t scalable = gCounters.bytes.load(std::memory_order_relaxed);
  return Adjusted(CHeapBytesInUse() + uint64_t(scalable > 0 ? scalable : 0));
}

void HeapHoldChunk(void* chunk) {
  if (!chunk) return;
  const int64_t bytes = int64_t(CountedSize(Pool(), chunk, InPool(chunk)));
  gPooledAdjust.fetch_sub(bytes, std::memory_order_relaxed);
}

void HeapCountPooled(int64_t bytes) { gPooledAdjust.fetch_add(bytes, std::memory_order_relaxed); }

uint64_t HeapAllocationCount() { return gCounters.allocations.load(std::memory_order_relaxed); }

HeapFigures ReadHeapFigures() {
  HeapFigures figures = CHeapFigures();
  const int64_t scalable = gCounters.bytes.load(std::memory_order_relaxed);
  figures.scalableInUse = Adjusted(uint64_t(scalable > 0 ? scalable : 0));
  figures.scalableHeld =
      gRegionBytes.load(std::memory_order_relaxed) + gBigBlockBytes.load(std::memory_order_relaxed);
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
// The C library's figures count a chunk in use from when it is made (and a sanitizer's heap is
// not in them at all), so pooled blocks are not counted on their own there.
void HeapHoldChunk(void*) {}
void HeapCountPooled(int64_t) {}

}  // namespace velk

#endif
