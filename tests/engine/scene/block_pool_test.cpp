// The scene's block pools in the heap's figures: a block counts while it is handed out, whether
// its chunk was made for it or was there before, so that a memory report does not depend on
// what came and went earlier.
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/heap.h"
#include "engine/scene/block_pool.h"

namespace velk::test {
namespace {

TEST(BlockPools, BlocksCountInUseAtTheirShareOfTheChunkWhateverThePoolHeldBefore) {
  if (!HeapIsScalable()) GTEST_SKIP() << "the C library's figures count a chunk when it is made";
  constexpr size_t kBlock = 128;
  constexpr int kBlocks = 100;
  detail::BlockPool pool(kBlock);
  std::vector<void*> blocks;
  blocks.reserve(kBlocks);
  auto takeAndCount = [&] {
    const uint64_t before = HeapBytesInUse();
    for (int i = 0; i < kBlocks; ++i)
      blocks.push_back(pool.Allocate(kBlock));
    const int64_t counted = int64_t(HeapBytesInUse()) - int64_t(before);
    for (void* block : blocks)
      pool.Free(block, kBlock);
    blocks.clear();
    return counted;
  };
  const int64_t first = takeAndCount();
  const int64_t again = takeAndCount();
  EXPECT_EQ(again, int64_t(kBlocks * kBlock)) << "a chunk made earlier counts as held";
  // The first also made the chunk: its free-block bits count, its 2 MB do not.
  EXPECT_GE(first, again);
  EXPECT_LT(first - again, 8 * 1024);

  // The part of a chunk kept for the owner's data beside the blocks counts with them.
  detail::BlockPool third(64, detail::BlockPool::kChunkBytes / 3);
  void* warm = third.Allocate(64);
  const uint64_t before = HeapBytesInUse();
  void* block = third.Allocate(64);
  const int64_t share = int64_t(HeapBytesInUse()) - int64_t(before);
  EXPECT_GE(share, 3 * 64);
  EXPECT_LT(share, 3 * 64 + 8);
  third.Free(block, 64);
  third.Free(warm, 64);
  EXPECT_EQ(HeapBytesInUse(), before - uint64_t(share));
}

// A block in two parts (a transform and the object that it places) goes back to the pool only
// when both parts have gone, whichever goes first; until then the next request takes another.
TEST(BlockPools, ABlockInTwoPartsReturnsWhenBothHaveGone) {
  constexpr size_t kBlock = 192;
  detail::BlockPool pool(kBlock, detail::BlockPool::kChunkBytes, detail::BlockPool::kLine, true);
  for (const bool firstGoesFirst : {true, false}) {
    void* block = pool.Allocate(kBlock);
    ASSERT_TRUE(pool.TakeSecond(block));
    EXPECT_FALSE(pool.TakeSecond(block)) << "the second part is in use";
    if (firstGoesFirst) {
      pool.Free(block, kBlock);
    } else {
      pool.FreeSecond(block);
    }
    void* other = pool.Allocate(kBlock);
    EXPECT_NE(other, block) << "one part still holds the block";
    if (firstGoesFirst) {
      pool.FreeSecond(block);
    } else {
      pool.Free(block, kBlock);
    }
    EXPECT_EQ(pool.Allocate(kBlock), block) << "the lowest free block, given back";
    pool.Free(block, kBlock);
    pool.Free(other, kBlock);
  }
  // A block whose second part was never taken goes with its first.
  void* single = pool.Allocate(kBlock);
  pool.Free(single, kBlock);
  EXPECT_EQ(pool.Allocate(kBlock), single);
  EXPECT_TRUE(pool.Owns(single));
  int elsewhere = 0;
  EXPECT_FALSE(pool.Owns(&elsewhere));
  pool.Free(single, kBlock);
}

}  // namespace
}  // namespace velk::test
