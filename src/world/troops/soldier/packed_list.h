// A list of plain entries behind a single pointer, for lists that most of their owners keep empty:
// the count and the room lie in one block with the entries, made by the first entry and let go
// with the last, so an empty list costs its owner eight bytes. Owned by the object that holds it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
class PackedList {
  static_assert(std::is_trivially_copyable_v<T>, "entries move by their bytes");

 public:
  PackedList() = default;
  PackedList(const PackedList&) = delete;
  PackedList& operator=(const PackedList&) = delete;
  PackedList(PackedList&& other) noexcept : _block(std::exchange(other._block, nullptr)) {}
  PackedList& operator=(PackedList&& other) noexcept {
    if (this != &other) {
      clear();
      _block = std::exchange(other._block, nullptr);
    }
    return *this;
  }
  ~PackedList() { clear(); }

  bool empty() const { return !_block; }
  uint32_t size() const { return _block ? _block->count : 0; }
  const T& operator[](size_t i) const { return _block->Entries()[i]; }
  const T* begin() const { return _block ? _block->Entries() : nullptr; }
  const T* end() const { return _block ? _block->Entries() + _block->count : nullptr; }

  /// Appends `entry`; a full block grows to twice its count, and a first block has `firstRoom`.
  void push_back(const T& entry, uint32_t firstRoom = 2) {
    const uint32_t count = size();
    if (!_block || count == _block->room) {
      const uint32_t room = std::max<uint32_t>(count * 2, std::max<uint32_t>(firstRoom, 1));
      auto* grown = static_cast<Block*>(::operator new(sizeof(Block) + room * sizeof(T)));
      grown->count = count;
      grown->room = room;
      if (_block) {
        std::memcpy(grown->Entries(), _block->Entries(), count * sizeof(T));
        ::operator delete(_block);
      }
      _block = grown;
    }
    _block->Entries()[_block->count++] = entry;
  }
  /// Removes the entry at `i`, keeping the order of the others; the last one lets the block go.
  void erase_at(uint32_t i) {
    T* entries = _block->Entries();
    std::memmove(entries + i, entries + i + 1, (_block->count - i - 1) * sizeof(T));
    if (--_block->count == 0) clear();
  }
  /// Removes the first entry for which `match` holds; false when there is none.
  template <class Match>
  bool erase_first(Match&& match) {
    for (uint32_t i = 0; i < size(); ++i) {
      if (!match(_block->Entries()[i])) continue;
      erase_at(i);
      return true;
    }
    return false;
  }
  void clear() noexcept {
    ::operator delete(_block);
    _block = nullptr;
  }

 private:
  struct alignas(std::max(alignof(T), alignof(uint32_t))) Block {
    uint32_t count = 0;
    uint32_t room = 0;
    T* Entries() { return reinterpret_cast<T*>(this + 1); }
  };
  static_assert(sizeof(Block) % alignof(T) == 0);

  Block* _block = nullptr;
};
