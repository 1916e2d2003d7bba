// Blocks for the troops' most numerous objects (the soldier actors, the groups' slot lists), from
// pools that hand out their lowest free block: objects made one after another lie side by side,
// in the order they were made, however many came and went before them. Groups and their soldiers
// are made in the order the arms' walks visit them, so those walks stream through memory instead
// of jumping over the heap. Blocks come in cache-line steps; large requests go to the heap. Any
// thread.
#pragma once

#include <cstddef>

#include "engine/reflect/macros.h"

class WalkOrderHeap {
 public:
  /// Objects and lists come from pools of their own: the lists of one kind, made one after
  /// another, then lie back to back, and a walk over them reads one run of memory.
  enum class Use { Objects, Lists };

  static void* Allocate(size_t size, Use use = Use::Objects);
  static void Free(void* block, size_t size, Use use = Use::Objects) noexcept;
};

/// A standard allocator over the walk-order heap, for lists that a walk goes through every frame.
template <class T>
struct WalkOrderAllocator {
  using value_type = T;

  WalkOrderAllocator() = default;
  template <class U>
  explicit WalkOrderAllocator(const WalkOrderAllocator<U>&) noexcept {}

  T* allocate(size_t count) {
    return static_cast<T*>(WalkOrderHeap::Allocate(count * sizeof(T), WalkOrderHeap::Use::Lists));
  }
  void deallocate(T* block, size_t count) noexcept {
    WalkOrderHeap::Free(block, count * sizeof(T), WalkOrderHeap::Use::Lists);
  }

  friend bool operator==(const WalkOrderAllocator&, const WalkOrderAllocator&) { return true; }
};

/// In a class: its objects, and those of its subclasses, come from the walk-order heap.
#define VELK_FROM_WALK_ORDER_HEAP                                                              \
  VELK_NATIVE static void* operator new(size_t size) { return WalkOrderHeap::Allocate(size); } \
  VELK_NATIVE static void operator delete(void* block, size_t size) noexcept {                 \
    WalkOrderHeap::Free(block, size);                                                          \
  }                                                                                            \
  VELK_NATIVE static void* operator new[](size_t size) = delete
