// The process's heap. The programs replace the global `operator new` and `operator delete` with
// oneTBB's scalable allocator, whose size classes keep objects of one size together, on memory
// that asks the kernel for huge pages; the sanitizer and fuzz builds keep the C library's heap,
// which the sanitizers replace with their own. C allocations (`malloc`) stay on the C library's
// heap in every build.
#pragma once

#include <cstdint>

namespace velk {

/// True where `operator new` allocates from the scalable heap, false where it is the C library's.
bool HeapIsScalable();
/// Bytes held by live allocations, of `operator new` and of `malloc` alike (for memory reports).
uint64_t HeapBytesInUse();
/// Calls of the global `operator new` since the program started; counted by the scalable heap only
/// (0 where the C library's heap serves them).
uint64_t HeapAllocationCount();

}  // namespace velk
