#include "world/troops/soldier/walk_order_heap.h"

#include <array>
#include <new>

#include "engine/scene/block_pool.h"

namespace {

/// One pool per block size in cache lines, up to 2 KB.
constexpr size_t kPooledLines = 32;
constexpr size_t kLine = velk::detail::BlockPool::kLine;

velk::detail::BlockPool* PoolFor(size_t size) {
  // Never destroyed: soldiers may be freed during static destruction.
  static auto* pools = [] {
    auto* made = new std::array<velk::detail::BlockPool*, kPooledLines>;
    for (size_t i = 0; i < kPooledLines; ++i)
      (*made)[i] = new velk::detail::BlockPool((i + 1) * kLine);
    return made;
  }();
  const size_t lines = (size + kLine - 1) / kLine;
  return lines == 0 || lines > kPooledLines ? nullptr : (*pools)[lines - 1];
}

}  // namespace

void* WalkOrderHeap::Allocate(size_t size) {
  velk::detail::BlockPool* pool = PoolFor(size);
  return pool ? pool->Allocate(size) : ::operator new(size);
}

void WalkOrderHeap::Free(void* block, size_t size) noexcept {
  if (velk::detail::BlockPool* pool = PoolFor(size)) {
    pool->Free(block, size);
  } else {
    ::operator delete(block);
  }
}
