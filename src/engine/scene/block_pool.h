// Fixed-size blocks for the scene's most numerous objects, carved from large chunks, so that the
// transforms that a frame walks lie side by side in memory instead of scattered over the heap.
// Internal to engine/scene.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace velk::detail {

/// One pool per kind of object; requests larger than the block (a subclass) go to the global
/// heap. Any thread.
class BlockPool {
 public:
  explicit BlockPool(size_t blockSize);
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  void* Allocate(size_t size);
  void Free(void* block, size_t size) noexcept;

 private:
  struct FreeBlock {
    FreeBlock* next;
  };

  const size_t _blockSize;
  const size_t _blocksPerChunk;
  std::mutex _mutex;
  FreeBlock* _free = nullptr;
  // Chunks are never returned: their memory serves the next objects of the same kind.
  std::vector<std::byte*> _chunks;
  size_t _usedInLast;
};

}  // namespace velk::detail
