// Fixed-size blocks for the most numerous objects, carved from large chunks, so that the objects
// that a frame walks (the scene's transforms, a crowd's figures) lie side by side in memory
// instead of scattered over the heap. Used by the scene's objects and by other layers' most
// numerous objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace velk::detail {

/// One pool per kind of object; requests larger than the block (a subclass) go to the global
/// heap. A request takes the free block with the lowest address, so that objects made one after
/// another lie in the order they were made, however many came and went before them (a list of
/// freed blocks would hand them out in the order of their freeing, scattered). Any thread.
class BlockPool {
 public:
  /// Chunks of 2 MiB on 2 MiB boundaries may be backed by one large page each: a walk over many
  /// thousands of objects then misses the address cache far less often.
  static constexpr size_t kChunkBytes = size_t(2) << 20;
  /// Blocks start on cache lines unless the owner asks for another step, so that an object's
  /// first fields share a line with nothing else.
  static constexpr size_t kLine = 64;

  /// Blocks are carved from the first `usedBytes` of each chunk; the rest is the owner's, for data
  /// that it keeps beside the objects at a place that their addresses give. A block's size is
  /// `blockSize` rounded up to a multiple of `step` (a power of two of 16 or more).
  /// With `twoParts`, blocks come in two parts with lives of their own (see `TakeSecond`).
  explicit BlockPool(size_t blockSize, size_t usedBytes = kChunkBytes, size_t step = kLine,
                     bool twoParts = false);
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  void* Allocate(size_t size);
  void Free(void* block, size_t size) noexcept;

  /// In a pool of blocks in two parts (a transform and the object that it places), `Allocate`
  /// hands out a block with its first part in use, `TakeSecond` puts its second part in use
  /// (false when it was already), and the block goes back to the pool once `Free` and
  /// `FreeSecond` have let go of every part in use.
  bool TakeSecond(void* block) noexcept;
  void FreeSecond(void* block) noexcept;
  /// Whether the block lies in one of this pool's chunks.
  bool Owns(const void* block) noexcept;

 private:
  struct Chunk {
    std::byte* base = nullptr;
    /// One bit per block, set while the block is free.
    std::vector<uint64_t> freeBits;
    /// One bit per block, set while its first part, or its second, is in use: blocks in two
    /// parts only.
    std::vector<uint64_t> firstBits;
    std::vector<uint64_t> secondBits;
    size_t freeCount = 0;
    /// No word below this one has a free bit.
    size_t firstWord = 0;
  };

  Chunk& AddChunk();
  /// The chunk that holds the block, and the block's index in it; under the lock.
  Chunk& ChunkOf(const std::byte* block, size_t& index) noexcept;
  /// Marks a block free again; under the lock.
  void Release(Chunk& chunk, size_t chunkIndex, size_t index) noexcept;

  const size_t _blockSize;
  const bool _twoParts;
  const size_t _blocksPerChunk;
  /// What a block handed out counts in the heap's bytes in use: its share of its chunk, the
  /// owner's part beside the blocks included (the chunks themselves count as held).
  const size_t _blockShare;
  std::mutex _mutex;
  // Chunks are never returned: their memory serves the next objects of the same kind.
  std::vector<Chunk> _chunks;
  /// No chunk below this one has a free block.
  size_t _firstChunk = 0;
};

}  // namespace velk::detail
