#include "engine/scene/block_pool.h"

#include <sys/mman.h>

#include <new>

namespace velk::detail {
namespace {

// Chunks of 2 MiB on 2 MiB boundaries may be backed by one large page each: a walk over many
// thousands of objects then misses the address cache far less often.
constexpr size_t kChunkBytes = size_t(2) << 20;
// Blocks start on cache lines, so that an object's first fields share a line with nothing else.
constexpr size_t kLine = 64;

}  // namespace

BlockPool::BlockPool(size_t blockSize)
    : _blockSize((blockSize + kLine - 1) / kLine * kLine),
      _blocksPerChunk(kChunkBytes / _blockSize),
      _usedInLast(_blocksPerChunk) {}

void* BlockPool::Allocate(size_t size) {
  if (size > _blockSize) return ::operator new(size);
  std::lock_guard lock(_mutex);
  if (FreeBlock* block = _free) {
    _free = block->next;
    return block;
  }
  if (_usedInLast == _blocksPerChunk) {
    void* chunk = ::operator new(kChunkBytes, std::align_val_t(kChunkBytes));
    madvise(chunk, kChunkBytes, MADV_HUGEPAGE);
    _chunks.push_back(static_cast<std::byte*>(chunk));
    _usedInLast = 0;
  }
  return _chunks.back() + _blockSize * _usedInLast++;
}

void BlockPool::Free(void* block, size_t size) noexcept {
  if (!block) return;
  if (size > _blockSize) {
    ::operator delete(block);
    return;
  }
  std::lock_guard lock(_mutex);
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = _free;
  _free = freed;
}

}  // namespace velk::detail
