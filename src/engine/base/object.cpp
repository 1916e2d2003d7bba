#include "engine/base/object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/object_census.h"

namespace velk {
namespace {

using detail::gHandleChunks;
using detail::HandleSlotAt;
using detail::kHandleChunkBits;
using detail::kHandleChunks;
using detail::kHandleChunkSize;
using Slot = detail::HandleSlot;

struct Heap {
  std::mutex slotMutex;
  uint32_t nextSlot = 1;
  std::vector<uint32_t> freeSlots;

  std::mutex pendingMutex;
  std::vector<Object*> pending;

  std::atomic<size_t> live{0};
  std::atomic<int64_t> nextInstanceId{1};

  Slot& At(uint32_t slot) { return HandleSlotAt(slot); }

  uint32_t Allocate(Object* object, uint32_t& generation) {
    std::lock_guard lock(slotMutex);
    uint32_t slot;
    if (!freeSlots.empty()) {
      slot = freeSlots.back();
      freeSlots.pop_back();
    } else {
      slot = nextSlot++;
      uint32_t chunk = slot >> kHandleChunkBits;
      if (chunk >= kHandleChunks) throw Error("object slot table is full");
      if (!gHandleChunks[chunk].load(std::memory_order_relaxed)) {
        gHandleChunks[chunk].store(new Slot[kHandleChunkSize], std::memory_order_release);
      }
    }
    Slot& entry = At(slot);
    generation = entry.generation.load(std::memory_order_relaxed);
    entry.object.store(object, std::memory_order_release);
    return slot;
  }

  void Invalidate(uint32_t slot) {
    Slot& entry = At(slot);
    entry.object.store(nullptr, std::memory_order_release);
    entry.generation.fetch_add(1, std::memory_order_acq_rel);
  }

  void Free(uint32_t slot) {
    std::lock_guard lock(slotMutex);
    freeSlots.push_back(slot);
  }
};

Heap& TheHeap() {
  // Never destroyed: objects may be released during static destruction.
  static Heap* heap = new Heap;
  return *heap;
}

}  // namespace

namespace detail {
constinit std::atomic<HandleSlot*> gHandleChunks[kHandleChunks] = {};
}  // namespace detail

std::string DemangledName(const char* mangled) {
  int status = 0;
  char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string text = status == 0 && name ? name : mangled;
  std::free(name);
  return text;
}

namespace detail {
void ThrowNullReference(const char* mangled) {
  throw NullReferenceError(
      fmt::format("null or destroyed reference to {}", DemangledName(mangled)));
}
}  // namespace detail

Object::Object() {
  Heap& heap = TheHeap();
  _slot = heap.Allocate(this, _generation);
  _instanceId = heap.nextInstanceId.fetch_add(1, std::memory_order_relaxed);
  heap.live.fetch_add(1, std::memory_order_relaxed);
}

Object::~Object() {
  Heap& heap = TheHeap();
  if (!_destroyed) heap.Invalidate(_slot);
  heap.Free(_slot);
  heap.live.fetch_sub(1, std::memory_order_relaxed);
}

void Object::Release() const noexcept {
  if (_refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  Heap& heap = TheHeap();
  std::lock_guard lock(heap.pendingMutex);
  auto* self = const_cast<Object*>(this);
  if (self->_queued) return;
  self->_queued = true;
  heap.pending.push_back(self);
}

void Object::Destroy() {
  if (_destroyed) return;
  _destroyed = true;
  TheHeap().Invalidate(_slot);
  OnDestroy();
}

void ForEachLiveObject(const std::function<void(Object&)>& visit) {
  Heap& heap = TheHeap();
  uint32_t end = 0;
  {
    std::lock_guard lock(heap.slotMutex);
    end = heap.nextSlot;
  }
  // Chunks are never freed and slots below `end` are in allocated chunks, so the walk needs no
  // lock, and `visit` may make or release objects.
  for (uint32_t slot = 1; slot < end; ++slot) {
    Object* object = heap.At(slot).object.load(std::memory_order_acquire);
    if (object && object->IsAlive()) visit(*object);
  }
}

std::vector<ClassCount> CountLiveObjectsByClass() {
  // Counted by type first, so that each class is demangled once however many objects it has.
  std::unordered_map<std::type_index, size_t> byType;
  ForEachLiveObject([&byType](Object& object) { ++byType[std::type_index(typeid(object))]; });
  std::map<std::string, size_t> byName;
  for (const auto& [type, live] : byType)
    byName[DemangledName(type.name())] += live;
  std::vector<ClassCount> counts;
  counts.reserve(byName.size());
  for (const auto& [name, live] : byName)
    counts.push_back({name, live});
  return counts;
}

void ObjectHeap::FlushFrameEnd() {
  Heap& heap = TheHeap();
  std::vector<Object*> batch;
  for (;;) {
    {
      std::lock_guard lock(heap.pendingMutex);
      if (heap.pending.empty()) return;
      batch.swap(heap.pending);
    }
    // An object stays marked as queued while it is looked at, so that a release on another thread
    // cannot queue it twice.
    for (Object* object : batch) {
      if (object->RefCount() == 0) {
        delete object;
        continue;
      }
      std::lock_guard lock(heap.pendingMutex);
      if (object->RefCount() == 0) {
        heap.pending.push_back(object);
      } else {
        object->_queued = false;
      }
    }
    batch.clear();
  }
}

size_t ObjectHeap::PendingCount() {
  Heap& heap = TheHeap();
  std::lock_guard lock(heap.pendingMutex);
  return heap.pending.size();
}

size_t ObjectHeap::LiveCount() { return TheHeap().live.load(std::memory_order_relaxed); }

}  // namespace velk
