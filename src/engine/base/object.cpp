#include "engine/base/object.h"

#include <cxxabi.h>

#include <array>
#include <bit>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/heap.h"
#include "engine/base/object_census.h"

namespace velk {
namespace {

using detail::gHandleChunks;
using detail::HandleChunk;
using detail::HandleSlotAt;
using detail::kHandleChunkBits;
using detail::kHandleChunks;
using detail::kHandleChunkSize;

/// What a slot in use counts in the heap's bytes in use: its object entry.
constexpr int64_t kSlotBytes = int64_t(sizeof(std::atomic<Object*>));

// The free slots of the table, handed out lowest first. A crowd made where an earlier one was
// freed gets its handles side by side in the order it is made, as the first crowd did, so that
// the weak reads of a walk over it share lines of the table; a list of freed slots would hand them
// out in the reverse order of their freeing, scattered further by every crowd that comes and goes.
// One bit a slot, one a word of those bits and one a chunk: a search reads a few dozen words.
class FreeSlots {
 public:
  /// Makes room for the slots of a chunk of the table; before the chunk's first slot is handed out.
  void AddChunk(uint32_t chunk) {
    if (!_chunks[chunk]) _chunks[chunk] = std::make_unique<ChunkBits>();
  }

  /// Marks a slot free; its chunk has room (`AddChunk`), so this allocates nothing.
  void Add(uint32_t slot) noexcept {
    const uint32_t chunk = slot >> kHandleChunkBits;
    const uint32_t word = (slot & (kHandleChunkSize - 1)) / kBits;
    ChunkBits& bits = *_chunks[chunk];
    bits.free[word] |= Bit(slot);
    bits.words[word / kBits] |= Bit(word);
    ++bits.count;
    _chunksWithFree[chunk / kBits] |= Bit(chunk);
  }

  /// Takes the lowest free slot; 0 when none is free.
  uint32_t TakeLowest() noexcept {
    const size_t chunk = Lowest(_chunksWithFree);
    if (chunk == kNone) return 0;
    ChunkBits& bits = *_chunks[chunk];
    const size_t word = Lowest(bits.words);
    uint64_t& free = bits.free[word];
    const auto bit = static_cast<uint32_t>(std::countr_zero(free));
    free &= free - 1;
    if (!free) bits.words[word / kBits] &= ~Bit(word);
    if (--bits.count == 0) _chunksWithFree[chunk / kBits] &= ~Bit(chunk);
    return static_cast<uint32_t>(chunk << kHandleChunkBits | (word * kBits + bit));
  }

 private:
  static constexpr size_t kBits = 64;
  static constexpr size_t kNone = ~size_t(0);
  static constexpr size_t kWordsPerChunk = kHandleChunkSize / kBits;
  static_assert(kHandleChunkSize % (kBits * kBits) == 0 && kHandleChunks % kBits == 0);

  struct ChunkBits {
    std::array<uint64_t, kWordsPerChunk> free{};
    std::array<uint64_t, kWordsPerChunk / kBits> words{};
    uint32_t count = 0;
  };

  static uint64_t Bit(size_t index) { return uint64_t(1) << (index % kBits); }

  template <size_t N>
  static size_t Lowest(const std::array<uint64_t, N>& words) {
    for (size_t i = 0; i < N; ++i) {
      if (words[i]) return i * kBits + static_cast<size_t>(std::countr_zero(words[i]));
    }
    return kNone;
  }

  std::array<std::unique_ptr<ChunkBits>, kHandleChunks> _chunks;
  std::array<uint64_t, kHandleChunks / kBits> _chunksWithFree{};
};

struct Heap {
  std::mutex slotMutex;
  uint32_t nextSlot = 1;
  FreeSlots freeSlots;

  std::mutex pendingMutex;
  std::vector<Object*> pending;
  /// The storage of the last flush's batch, kept so that a frame's releases allocate nothing.
  std::vector<Object*> spareBatch;

  std::atomic<size_t> live{0};
  std::atomic<int64_t> nextInstanceId{1};

  /// A slot for `object`, which handles resolve to; a null one reads empty from the start.
  uint32_t Allocate(Object* object) {
    std::lock_guard lock(slotMutex);
    uint32_t slot = freeSlots.TakeLowest();
    if (slot == 0) {
      slot = nextSlot;
      uint32_t chunk = slot >> kHandleChunkBits;
      if (chunk >= kHandleChunks) throw Error("object slot table is full");
      if (!gHandleChunks[chunk].load(std::memory_order_relaxed)) {
        freeSlots.AddChunk(chunk);
        // Every slot free.
        auto* slots = new HandleChunk();
        HeapHoldChunk(slots);
        gHandleChunks[chunk].store(slots, std::memory_order_release);
      }
      ++nextSlot;
    }
    // A slot in use counts in the heap's bytes in use; the table's chunks count as held.
    HeapCountPooled(kSlotBytes);
    HandleSlotAt(slot).store(object, std::memory_order_release);
    return slot;
  }

  /// Every handle to the slot's object reads null from now on.
  void Invalidate(uint32_t slot) { HandleSlotAt(slot).store(nullptr, std::memory_order_release); }

  void Free(uint32_t slot) {
    std::lock_guard lock(slotMutex);
    freeSlots.Add(slot);
    HeapCountPooled(-kSlotBytes);
  }

  /// Empties a slot and gives it back.
  void GiveBack(uint32_t slot) {
    Invalidate(slot);
    Free(slot);
  }
};

Heap& TheHeap() {
  // Never destroyed: objects may be released during static destruction.
  static Heap* heap = new Heap;
  return *heap;
}

}  // namespace

namespace detail {
constinit std::atomic<HandleChunk*> gHandleChunks[kHandleChunks] = {};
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
  // The id first: the slot shows the object to handles, which read its generation from the id.
  _instanceId = heap.nextInstanceId.fetch_add(1, std::memory_order_relaxed);
  _slot.store(heap.Allocate(this), std::memory_order_relaxed);
  heap.live.fetch_add(1, std::memory_order_relaxed);
}

Object::~Object() {
  Heap& heap = TheHeap();
  if (const uint32_t slot = SlotIndex()) {
    if (!_destroyed) heap.Invalidate(slot);
    heap.Free(slot);
  }
  heap.live.fetch_sub(1, std::memory_order_relaxed);
}

uint32_t Object::SlotForHandle() const noexcept {
  Heap& heap = TheHeap();
  uint32_t slot = _slot.load(std::memory_order_acquire);
  for (;;) {
    if (slot & kSpareSlot) {
      // A handle is taken from it now: it stays whatever holder the object enters.
      if (_slot.compare_exchange_weak(slot, slot & ~kSpareSlot, std::memory_order_acq_rel,
                                      std::memory_order_acquire)) {
        return slot & ~kSpareSlot;
      }
      continue;
    }
    if (slot != 0) return slot;
    // A destroyed object's new slot reads empty from the start, as its old one would.
    auto* self = const_cast<Object*>(this);
    const uint32_t taken = heap.Allocate(_destroyed ? nullptr : self);
    if (_slot.compare_exchange_strong(slot, taken, std::memory_order_acq_rel,
                                      std::memory_order_acquire)) {
      return taken;
    }
    heap.GiveBack(taken);
  }
}

void Object::EnterHolder() noexcept {
  uint32_t slot = _slot.load(std::memory_order_acquire);
  if (!(slot & kSpareSlot)) return;
  // Fails when a handle was taken meanwhile: the slot then stays.
  if (!_slot.compare_exchange_strong(slot, 0, std::memory_order_acq_rel)) return;
  TheHeap().GiveBack(slot & ~kSpareSlot);
}

void Object::LeaveHolder() noexcept {
  // The census leaves out destroyed objects, and a later handle finds its own slot.
  if (_destroyed || _slot.load(std::memory_order_acquire) != 0) return;
  Heap& heap = TheHeap();
  const uint32_t taken = heap.Allocate(this);
  uint32_t none = 0;
  if (!_slot.compare_exchange_strong(none, taken | kSpareSlot, std::memory_order_acq_rel)) {
    heap.GiveBack(taken);
  }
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
  if (const uint32_t slot = SlotIndex()) TheHeap().Invalidate(slot);
  OnDestroy();
}

namespace detail {

struct Census {
  /// Every object that exists now, the destroyed ones that a holder still lists included: those
  /// with slots in slot order, then those that their holders list, each holder's after it.
  static std::vector<Object*> Gather() {
    Heap& heap = TheHeap();
    uint32_t end = 0;
    {
      std::lock_guard lock(heap.slotMutex);
      end = heap.nextSlot;
    }
    std::vector<Object*> found;
    // Chunks are never freed and slots below `end` are in allocated chunks, so the walk needs no
    // lock.
    for (uint32_t slot = 1; slot < end; ++slot) {
      Object* object = HandleSlotAt(slot).load(std::memory_order_acquire);
      if (object && object->IsAlive()) found.push_back(object);
    }
    HeldObjects held(found);
    // By index: the list grows as holders add theirs, and the added are holders in turn.
    for (size_t i = 0; i < found.size(); ++i)
      found[i]->ListHeld(held);
    return found;
  }

  static bool HasSlot(const Object& object) { return object.SlotIndex() != 0; }
};

}  // namespace detail

void HeldObjects::Add(Object* object) {
  // An object with a slot is found through it.
  if (object && !detail::Census::HasSlot(*object)) _found.push_back(object);
}

void ForEachLiveObject(const std::function<void(Object&)>& visit) {
  // Gathered before any call, so that `visit` may make or release objects: nothing is freed
  // before the frame's end.
  for (Object* object : detail::Census::Gather()) {
    if (object->IsAlive()) visit(*object);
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
  {
    std::lock_guard lock(heap.pendingMutex);
    batch.swap(heap.spareBatch);
  }
  for (;;) {
    {
      std::lock_guard lock(heap.pendingMutex);
      if (heap.pending.empty()) {
        if (batch.capacity() > heap.spareBatch.capacity()) batch.swap(heap.spareBatch);
        return;
      }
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
