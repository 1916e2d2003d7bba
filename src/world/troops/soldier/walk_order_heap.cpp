/*
 * Serves blocks from pools chosen by size and use, and falls back to the global heap for sizes
 * that no pool covers. `Allocate` and `Free` both find the source from size and use alone, so a
 * block must be freed with the same two values it was requested with.
 */
#include "world/troops/soldier/walk_order_heap.h"

#include <array>
#include <new>

#include "engine/scene/block_pool.h"

namespace {

/// One pool per block size in cache lines, up to 2 KB.
constexpr size_t kPooledLines = 32;
constexpr size_t kLine = velk::detail::BlockPool::kLine;

using Pools = std::array<velk::detail::BlockPool*, kPooledLines>;

Pools* MakePools() {
  auto* made = new Pools;
  for (size_t i = 0; i < kPooledLines; ++i)
    (*made)[i] = new velk::detail::BlockPool((i + 1) * kLine);
  return made;
}

velk::detail::BlockPool* PoolFor(size_t size, WalkOrderHeap::Use use) {
  // Never destroyed: soldiers may be freed during static destruction.
  static Pools* const objects = MakePools();
  static Pools* const lists = MakePools();
  // Rounds up to whole lines: one byte more than a line takes two lines, served by index 1.
  const size_t lines = (size + kLine - 1) / kLine;
  if (lines == 0 || lines > kPooledLines) return nullptr;
  return (*(use == WalkOrderHeap::Use::Lists ? lists : objects))[lines - 1];
}

}  // namespace

void* WalkOrderHeap::Allocate(size_t size, Use use) {
  velk::detail::BlockPool* pool = PoolFor(size, use);
  return pool ? pool->Allocate(size) : ::operator new(size);
}

void WalkOrderHeap::Free(void* block, size_t size, Use use) noexcept {
  if (velk::detail::BlockPool* pool = PoolFor(size, use)) {
    pool->Free(block, size);
  } else {
    ::operator delete(block);
  }
}
