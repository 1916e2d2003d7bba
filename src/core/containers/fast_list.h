// A list of slots whose objects carry their own slot index. Removal empties a slot and queues it
// for reuse; `Tight` moves live objects down over the gaps. Walkers go over every slot by number
// and skip empty ones, so a walk allocates nothing and survives removals made while it runs.
#pragma once

#include <cstdint>
#include <deque>
#include <type_traits>
#include <vector>

#include "core/containers/index_obj.h"
#include "engine/base/error.h"

namespace com::VELK::FastGeneric {

/// Slot numbers are 16-bit: a list holds at most this many slots.
inline constexpr int kMaxFastListSlots = 32767;

/// `T` implements `IIndexObj`. When `T` is an object, or an interface that forwards its counting
/// to an object (the module contract), the list holds a reference to each member, so a slot never
/// dangles, and a member destroyed while in the list reads as an empty slot to walkers until it is
/// removed. Other kinds of `T` are kept by pointer, and their owner keeps them alive meanwhile.
template <class T>
class FastList {
  static constexpr bool kHeld = std::is_base_of_v<velk::Object, T> || requires(const T& member) {
    member.AddRef();
    member.Release();
    member.IsAlive();
  };
  using Slot = std::conditional_t<kHeld, velk::Ref<T>, T*>;

  static T* Live(const Slot& slot) {
    if constexpr (kHeld) {
      return slot.Get();
    } else {
      return slot;
    }
  }
  static T* Held(const Slot& slot) {
    if constexpr (kHeld) {
      return slot.Raw();
    } else {
      return slot;
    }
  }
  static Slot Hold(T* obj) {
    if constexpr (kHeld) {
      return velk::Ref<T>(obj);
    } else {
      return obj;
    }
  }

 public:
  explicit FastList(int capacity = 0) {
    objList.reserve(static_cast<int16_t>(capacity) > 0 ? static_cast<int16_t>(capacity) : 0);
  }

  int ArrayCount() const { return static_cast<int>(objList.size()); }
  int16_t Count() const { return mCount; }
  int16_t Capacity() const { return static_cast<int16_t>(objList.size()); }

  /// Puts the object in a reused slot, or a new one at the end when none is queued or `forceAdd`.
  /// An object that is already in a list is left alone.
  void Add(T* obj, bool forceAdd = false) {
    if (obj->index() >= 0) return;
    int16_t slot;
    if (recycle.empty() || forceAdd) {
      if (objList.size() >= static_cast<size_t>(kMaxFastListSlots)) {
        throw velk::StateError("FastList is full (32767 slots)");
      }
      slot = static_cast<int16_t>(objList.size());
      objList.push_back(Hold(obj));
    } else {
      slot = recycle.front();
      recycle.pop_front();
      objList[slot] = Hold(obj);
    }
    obj->index(slot);
    ++mCount;
  }

  /// Empties the object's slot and queues it for reuse. The object's own index is trusted.
  void Remove(T* obj) {
    const int16_t slot = obj->index();
    velk::CheckIndex(slot, objList.size(), "FastList slot");
    obj->index(-1);
    objList[slot] = nullptr;
    recycle.push_back(slot);
    --mCount;
  }

  bool Contains(const T* obj) const { return obj->index() != -1; }

  /// The slot's object; null for an empty slot, a destroyed object or an index outside the slots.
  T* operator[](int index) const {
    if (index < 0 || index >= ArrayCount()) return nullptr;
    return Live(objList[index]);
  }

  /// Forgets every slot. The objects keep their indices, so callers end or drop them first.
  void Clear() {
    objList.clear();
    recycle.clear();
    mCount = 0;
  }

  /// Moves live objects down over empty slots, keeping their order. The empty tail stays and is
  /// handed out again through the reuse queue.
  void Tight() {
    const int slots = ArrayCount();
    if (slots == mCount || slots == 0) return;
    int target = -1;
    bool moved = false;
    for (int i = 0; i < slots; ++i) {
      // A destroyed object still holds its slot: it counts as live until it is removed.
      T* obj = Held(objList[i]);
      if (!obj) {
        if (target < 0) target = i;
        continue;
      }
      if (target < 0) continue;
      objList[target] = std::move(objList[i]);
      objList[i] = nullptr;
      obj->index(static_cast<int16_t>(target));
      ++target;
      moved = true;
    }
    if (!moved) return;
    recycle.clear();
    for (int i = target; i < slots; ++i)
      recycle.push_back(static_cast<int16_t>(i));
  }

  /// The queued empty slots, oldest first (for inspection).
  const std::deque<int16_t>& RecycledSlots() const { return recycle; }

 private:
  std::vector<Slot> objList;
  std::deque<int16_t> recycle;
  int16_t mCount = 0;
};

}  // namespace com::VELK::FastGeneric
