/*
 * Hands out equal blocks from large chunks and keeps the bookkeeping in bitmaps outside them, so a
 * block carries no header. Allocation takes the lowest free bit in the first chunk with room;
 * freeing turns an address back into a chunk and a bit. Two hints, for the first chunk and the
 * first word that may have room, shorten the search and hold only because a release lowers them
 * again. One mutex guards the chunks, their bitmaps and the hints.
 */
#include "engine/scene/block_pool.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <new>

#include "engine/base/heap.h"

namespace velk::detail {
namespace {

constexpr size_t kWordBits = 64;

}  // namespace

// The initializers build on each other in the order the fields are declared. A `blockSize` of 100
// with a step of 64 gives blocks of 128 bytes, 16384 to a full chunk. At least one block must fit
// in `usedBytes`, since the share divides by the count.
BlockPool::BlockPool(size_t blockSize, size_t usedBytes, size_t step, bool twoParts)
    : _blockSize((blockSize + step - 1) / step * step),
      _twoParts(twoParts),
      _blocksPerChunk(std::min(usedBytes, kChunkBytes) / _blockSize),
      _blockShare(kChunkBytes / _blocksPerChunk) {}

BlockPool::Chunk& BlockPool::AddChunk() {
  void* memory = ::operator new(kChunkBytes, std::align_val_t(kChunkBytes));
  HeapHoldChunk(memory);
  // Only a hint: when the kernel declines, the chunk works on ordinary pages, so the result is not
  // checked.
  madvise(memory, kChunkBytes, MADV_HUGEPAGE);
  Chunk chunk;
  chunk.base = static_cast<std::byte*>(memory);
  chunk.freeBits.assign((_blocksPerChunk + kWordBits - 1) / kWordBits, ~uint64_t(0));
  // The last word may stand for fewer than 64 blocks. With blocks of 192 bytes a chunk has 10922,
  // so 171 words, and only the low 42 bits of the last are set; the others would lead past the
  // blocks.
  if (const size_t tail = _blocksPerChunk % kWordBits) {
    chunk.freeBits.back() = (uint64_t(1) << tail) - 1;
  }
  chunk.freeCount = _blocksPerChunk;
  if (_twoParts) {
    chunk.firstBits.assign(chunk.freeBits.size(), 0);
    chunk.secondBits.assign(chunk.freeBits.size(), 0);
  }
  // Kept sorted by address, so that a freed block finds its chunk by a binary search; the chunks
  // below `_firstChunk` are all full, and a new one has room, so the hint stays true wherever the
  // new one lands.
  const auto at =
      std::lower_bound(_chunks.begin(), _chunks.end(), chunk.base,
                       [](const Chunk& c, const std::byte* base) { return c.base < base; });
  // Taken before the insertion, which invalidates `at` and references to chunks.
  const size_t index = static_cast<size_t>(at - _chunks.begin());
  _chunks.insert(at, std::move(chunk));
  _firstChunk = std::min(_firstChunk, index);
  return _chunks[index];
}

void* BlockPool::Allocate(size_t size) {
  if (size > _blockSize) return ::operator new(size);
  std::lock_guard lock(_mutex);
  while (_firstChunk < _chunks.size() && _chunks[_firstChunk].freeCount == 0) {
    ++_firstChunk;
  }
  Chunk& chunk = _firstChunk < _chunks.size() ? _chunks[_firstChunk] : AddChunk();
  // Ends within the bitmap, because the chosen chunk has a free block and none lies below
  // `firstWord`.
  while (chunk.freeBits[chunk.firstWord] == 0) {
    ++chunk.firstWord;
  }
  uint64_t& word = chunk.freeBits[chunk.firstWord];
  const size_t bit = static_cast<size_t>(std::countr_zero(word));
  // Clears the lowest set bit, the one just counted: 1100 in binary becomes 1000, and `bit` is 2.
  word &= word - 1;
  --chunk.freeCount;
  HeapCountPooled(int64_t(_blockShare));
  if (_twoParts) chunk.firstBits[chunk.firstWord] |= uint64_t(1) << bit;
  return chunk.base + (chunk.firstWord * kWordBits + bit) * _blockSize;
}

// The chunk is the last one whose base is not above the address. The block must come from this
// pool: nothing here checks for an address below the first chunk.
BlockPool::Chunk& BlockPool::ChunkOf(const std::byte* block, size_t& index) noexcept {
  const auto after =
      std::upper_bound(_chunks.begin(), _chunks.end(), block,
                       [](const std::byte* at, const Chunk& c) { return at < c.base; });
  Chunk& chunk = *(after - 1);
  index = static_cast<size_t>(block - chunk.base) / _blockSize;
  return chunk;
}

void BlockPool::Release(Chunk& chunk, size_t chunkIndex, size_t index) noexcept {
  const size_t wordIndex = index / kWordBits;
  chunk.freeBits[wordIndex] |= uint64_t(1) << (index % kWordBits);
  ++chunk.freeCount;
  HeapCountPooled(-int64_t(_blockShare));
  chunk.firstWord = std::min(chunk.firstWord, wordIndex);
  _firstChunk = std::min(_firstChunk, chunkIndex);
}

void BlockPool::Free(void* block, size_t size) noexcept {
  if (!block) return;
  // The size alone tells where the block came from, so it must be the one given to `Allocate`.
  if (size > _blockSize) {
    ::operator delete(block);
    return;
  }
  std::lock_guard lock(_mutex);
  size_t index = 0;
  Chunk& chunk = ChunkOf(static_cast<std::byte*>(block), index);
  const size_t chunkIndex = static_cast<size_t>(&chunk - _chunks.data());
  const uint64_t bit = uint64_t(1) << (index % kWordBits);
  if (_twoParts) {
    chunk.firstBits[index / kWordBits] &= ~bit;
    // The second part keeps the block until it goes too.
    if (chunk.secondBits[index / kWordBits] & bit) return;
  }
  Release(chunk, chunkIndex, index);
}

bool BlockPool::TakeSecond(void* block) noexcept {
  if (!_twoParts) return false;
  std::lock_guard lock(_mutex);
  size_t index = 0;
  Chunk& chunk = ChunkOf(static_cast<std::byte*>(block), index);
  uint64_t& word = chunk.secondBits[index / kWordBits];
  const uint64_t bit = uint64_t(1) << (index % kWordBits);
  if (word & bit) return false;
  word |= bit;
  return true;
}

void BlockPool::FreeSecond(void* block) noexcept {
  if (!_twoParts || !block) return;
  std::lock_guard lock(_mutex);
  size_t index = 0;
  Chunk& chunk = ChunkOf(static_cast<std::byte*>(block), index);
  const uint64_t bit = uint64_t(1) << (index % kWordBits);
  chunk.secondBits[index / kWordBits] &= ~bit;
  // Mirrors `Free`: whichever part goes last releases the block, so it is counted free once.
  if (chunk.firstBits[index / kWordBits] & bit) return;
  Release(chunk, static_cast<size_t>(&chunk - _chunks.data()), index);
}

bool BlockPool::Owns(const void* block) noexcept {
  const auto* at = static_cast<const std::byte*>(block);
  std::lock_guard lock(_mutex);
  const auto after =
      std::upper_bound(_chunks.begin(), _chunks.end(), at,
                       [](const std::byte* a, const Chunk& c) { return a < c.base; });
  // The end is that of the blocks, not of the chunk, so the owner's bytes after them do not count.
  return after != _chunks.begin() && at < (after - 1)->base + _blocksPerChunk * _blockSize;
}

}  // namespace velk::detail
