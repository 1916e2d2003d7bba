/*
 * Supplies the allocation count in one of two ways: from the engine heap's own counter, or by
 * replacing the global allocation functions with malloc-backed ones that count each call.
 */
#include "bench/common/allocation_count.h"

#include "engine/base/heap.h"

#if !VELK_SCALABLE_HEAP
#include <atomic>
#include <cstdlib>
#include <new>
#endif

#if VELK_SCALABLE_HEAP

// The engine's heap counts the calls of `operator new` itself.
namespace bench_alloc {

uint64_t Count() { return velk::HeapAllocationCount(); }

}  // namespace bench_alloc

#else

namespace {

std::atomic<uint64_t> gNews{0};

}  // namespace

void* operator new(size_t size) {
  gNews.fetch_add(1, std::memory_order_relaxed);
  // `malloc(0)` may return null, which would pass for exhausted memory, so a request for 0 bytes
  // asks for 1.
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }

namespace bench_alloc {

uint64_t Count() { return gNews.load(std::memory_order_relaxed); }

}  // namespace bench_alloc

#endif
