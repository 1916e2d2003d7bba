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

BlockPool::BlockPool(size_t blockSize, size_t usedBytes, size_t step)
    : _blockSize((blockSize + step - 1) / step * step),
      _blocksPerChunk(std::min(usedBytes, kChunkBytes) / _blockSize),
      _blockShare(kChunkBytes / _blocksPerChunk) {}

BlockPool::Chunk& BlockPool::AddChunk() {
  void* memory = ::operator new(kChunkBytes, std::align_val_t(kChunkBytes));
  HeapHoldChunk(memory);
  madvise(memory, kChunkBytes, MADV_HUGEPAGE);
  Chunk chunk;
  chunk.base = static_cast<std::byte*>(memory);
  chunk.freeBits.assign((_blocksPerChunk + kWordBits - 1) / kWordBits, ~uint64_t(0));
  if (const size_t tail = _blocksPerChunk % kWordBits) {
    chunk.freeBits.back() = (uint64_t(1) << tail) - 1;
  }
  chunk.freeCount = _blocksPerChunk;
  // Kept sorted by address, so that a freed block finds its chunk by a binary search; the chunks
  // below `_firstChunk` are all full, and a new one has room, so the hint stays true wherever the
  // new one lands.
  const auto at =
      std::lower_bound(_chunks.begin(), _chunks.end(), chunk.base,
                       [](const Chunk& c, const std::byte* base) { return c.base < base; });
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
  while (chunk.freeBits[chunk.firstWord] == 0) {
    ++chunk.firstWord;
  }
  uint64_t& word = chunk.freeBits[chunk.firstWord];
  const size_t bit = static_cast<size_t>(std::countr_zero(word));
  word &= word - 1;
  --chunk.freeCount;
  HeapCountPooled(int64_t(_blockShare));
  return chunk.base + (chunk.firstWord * kWordBits + bit) * _blockSize;
}

void BlockPool::Free(void* block, size_t size) noexcept {
  if (!block) return;
  if (size > _blockSize) {
    ::operator delete(block);
    return;
  }
  auto* bytes = static_cast<std::byte*>(block);
  std::lock_guard lock(_mutex);
  const auto after =
      std::upper_bound(_chunks.begin(), _chunks.end(), bytes,
                       [](const std::byte* at, const Chunk& c) { return at < c.base; });
  Chunk& chunk = *(after - 1);
  const size_t index = static_cast<size_t>(bytes - chunk.base) / _blockSize;
  const size_t wordIndex = index / kWordBits;
  chunk.freeBits[wordIndex] |= uint64_t(1) << (index % kWordBits);
  ++chunk.freeCount;
  HeapCountPooled(-int64_t(_blockShare));
  chunk.firstWord = std::min(chunk.firstWord, wordIndex);
  _firstChunk = std::min(_firstChunk, static_cast<size_t>(after - 1 - _chunks.begin()));
}

}  // namespace velk::detail
