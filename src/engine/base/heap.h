// The process's heap. The programs replace the global `operator new` and `operator delete` with
// oneTBB's scalable allocator, whose size classes keep objects of one size together, on memory
// that asks the kernel for huge pages; blocks of a megabyte or more are mapped on their own and
// given back to the system when freed. The sanitizer and fuzz builds keep the C library's heap,
// which the sanitizers replace with their own. C allocations (`malloc`) stay on the C library's
// heap in every build.
#pragma once

#include <cstdint>

namespace velk {

/// True where `operator new` allocates from the scalable heap, false where it is the C library's.
bool HeapIsScalable();
/// Bytes held by live allocations, of `operator new` and of `malloc` alike, pooled blocks at their
/// share of their chunks and the chunks themselves not (for memory reports).
uint64_t HeapBytesInUse();
/// For pools that carve blocks of their own out of large chunks taken from this heap and keep the
/// chunks: a chunk counts as held, not in use, and the pool counts each block in use while it is
/// handed out, so that `HeapBytesInUse` is the same whatever the pool held before. On the C
/// library's heap both do nothing: its figures count a chunk in use from when it is made.
void HeapHoldChunk(void* chunk);
/// Adds (or, negative, takes away) bytes of pooled blocks in use.
void HeapCountPooled(int64_t bytes);
/// Calls of the global `operator new` since the program started; counted by the scalable heap only
/// (0 where the C library's heap serves them).
uint64_t HeapAllocationCount();

/// Live bytes beside what each heap holds from the system for them, to tell memory that is used
/// from memory kept for reuse (for memory reports and the soak).
struct HeapFigures {
  /// Live `operator new` blocks, at their size classes, big blocks at their whole pages (0 on the
  /// C library's heap).
  uint64_t scalableInUse = 0;
  /// The scalable heap's regions, live blocks and free space alike, and its big blocks' pages.
  uint64_t scalableHeld = 0;
  /// Live blocks of the C library's heap: `malloc`, and `operator new` where that heap serves it.
  uint64_t cInUse = 0;
  /// What the C library's heap has taken from the system, its free chunks included.
  uint64_t cHeld = 0;
};
HeapFigures ReadHeapFigures();

}  // namespace velk
