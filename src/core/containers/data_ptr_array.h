// Value records of one type kept in one contiguous array, so that data-parallel jobs can work on
// them in place, each handed out as a small reference-counted handle that knows its slot and the
// record's address. A slot is freed when its handle's count drops to zero; when no slot is free the
// array doubles and every live handle is pointed at the new storage.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <type_traits>
#include <vector>

#include "core/containers/index_obj.h"
#include "engine/base/error.h"

namespace com::VELK::FastGeneric {

/// An indexed object with a reference count of holders (not the object's own lifetime count).
class RefObj : public IndexObj {
 public:
  int32_t nRef() const { return _nRef; }
  void IncRef() { ++_nRef; }
  void DecRef() { --_nRef; }

 private:
  int32_t _nRef = 0;
};

/// The handle of one record: its index is the slot number, `rawPtr` the record's address.
class DataPtr : public RefObj {
 public:
  void SetDataPtr(void* address) { rawPtr = address; }
  void* RawPtr() const { return rawPtr; }

 protected:
  void* rawPtr = nullptr;
};

/// Slot numbers are 16-bit: an array holds at most this many slots.
inline constexpr int kMaxDataPtrSlots = 32767;

/// Subclasses supply the handle type (`MakePtrObj`) and point a handle at its record (`ResetPtr`).
/// The array owns its handles while they are live; no spawn may happen while a job runs over the
/// storage, since growth replaces it.
template <class T>
class DataPtrArray {
  static_assert(std::is_trivially_copyable_v<T>, "records are plain values");

 public:
  explicit DataPtrArray(int capacity) {
    const int slots = capacity < 0 ? 0 : std::min(capacity, kMaxDataPtrSlots);
    dataArray.assign(static_cast<size_t>(slots), T{});
    ptrList.resize(static_cast<size_t>(slots));
    for (int i = 0; i < slots; ++i)
      recycle.push_back(static_cast<int16_t>(i));
  }
  virtual ~DataPtrArray() = default;

  /// The current storage; it changes when the array grows.
  std::vector<T>& GetDataArray() { return dataArray; }
  int32_t Count() const { return _count; }
  int Capacity() const { return static_cast<int>(dataArray.size()); }

  /// A new handle with one reference, for the oldest free slot.
  velk::Ref<DataPtr> SpawnDataPtr() {
    if (recycle.empty()) Grow(std::min(_count * 2, kMaxDataPtrSlots));
    if (recycle.empty()) {
      throw velk::StateError("DataPtrArray has no free slot (capacity " +
                             std::to_string(dataArray.size()) + ")");
    }
    const int16_t slot = recycle.front();
    recycle.pop_front();
    velk::Ref<DataPtr> handle = MakePtrObj();
    handle->index(slot);
    ptrList[slot] = handle;
    ResetPtr(*handle);
    handle->IncRef();
    ++_count;
    return handle;
  }

  /// Drops one reference; the last one frees the slot. The handle keeps its index and address.
  void RestorDataPtr(DataPtr& handle) {
    handle.DecRef();
    if (handle.nRef() > 0) return;
    const int16_t slot = handle.index();
    if (slot < 0 || slot >= Capacity() || ptrList[slot].Raw() != &handle) return;
    recycle.push_back(slot);
    ptrList[slot] = nullptr;
    --_count;
  }

  /// Drops every handle and frees every slot; the storage keeps its length and contents.
  void Clear() {
    for (auto& handle : ptrList)
      handle = nullptr;
    recycle.clear();
    for (int i = 0; i < Capacity(); ++i)
      recycle.push_back(static_cast<int16_t>(i));
    _count = 0;
  }

 protected:
  /// Points the handle's `rawPtr` at the record of its slot in the current storage.
  virtual void ResetPtr(DataPtr& handle) = 0;
  /// Makes a handle of the subclass's type.
  virtual velk::Ref<DataPtr> MakePtrObj() = 0;

 private:
  void Grow(int newCapacity) {
    std::vector<T> grown(static_cast<size_t>(newCapacity), T{});
    std::vector<velk::Ref<DataPtr>> moved(static_cast<size_t>(newCapacity));
    int copied = 0;
    for (int slot = 0; slot < Capacity() && copied < _count && copied < newCapacity; ++slot) {
      if (!ptrList[slot]) continue;
      grown[copied] = dataArray[slot];
      moved[copied] = std::move(ptrList[slot]);
      ++copied;
    }
    dataArray = std::move(grown);
    ptrList = std::move(moved);
    for (int i = 0; i < copied; ++i) {
      ptrList[i]->index(static_cast<int16_t>(i));
      ResetPtr(*ptrList[i]);
    }
    recycle.clear();
    for (int i = copied; i < newCapacity; ++i)
      recycle.push_back(static_cast<int16_t>(i));
  }

  std::deque<int16_t> recycle;
  std::vector<velk::Ref<DataPtr>> ptrList;
  std::vector<T> dataArray;
  int32_t _count = 0;
};

}  // namespace com::VELK::FastGeneric
