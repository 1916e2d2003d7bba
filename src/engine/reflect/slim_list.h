// A list of object references that takes one word: a single reference lies in the word itself,
// and only a list of another length has a heap block. For the lists that almost always hold one
// entry in each of very many objects (a renderer's materials). Described to scripts,
// serialisation and cloning as a list of its elements; copies are deep, as a vector's. Pointers
// into it last until its next change.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "engine/base/object.h"

namespace velk {

template <class T>
class SlimList;

template <class U>
class SlimList<Ref<U>> {
  using T = Ref<U>;
  // The word is the reference when its lowest bit is clear (an object's address, or null), else
  // the address of a block of entries with that bit set.
  static_assert(sizeof(T) == sizeof(uintptr_t) && alignof(T) == alignof(uintptr_t));

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  SlimList() noexcept { SetBlock(&EmptyBlock()); }
  SlimList(const SlimList& other) : SlimList() { *this = other; }
  SlimList(SlimList&& other) noexcept : SlimList() { swap(other); }
  SlimList& operator=(const SlimList& other) {
    if (this == &other) return *this;
    // Built apart first, so that a failed allocation leaves the list as it was.
    SlimList copy;
    copy.resize(other.size());
    std::copy(other.begin(), other.end(), copy.begin());
    swap(copy);
    return *this;
  }
  SlimList& operator=(SlimList&& other) noexcept {
    swap(other);
    return *this;
  }
  ~SlimList() { Release(); }

  size_t size() const noexcept { return IsInline() ? 1 : BlockOf()->size; }
  bool empty() const noexcept { return size() == 0; }
  /// Whether the entry lies in the list's own word (for tests and memory reports).
  bool IsInline() const noexcept { return (Bits() & 1) == 0; }

  T* data() noexcept { return IsInline() ? Inline() : BlockOf()->Entries(); }
  const T* data() const noexcept { return IsInline() ? Inline() : BlockOf()->Entries(); }
  iterator begin() noexcept { return data(); }
  iterator end() noexcept { return data() + size(); }
  const_iterator begin() const noexcept { return data(); }
  const_iterator end() const noexcept { return data() + size(); }
  T& operator[](size_t i) noexcept { return data()[i]; }
  const T& operator[](size_t i) const noexcept { return data()[i]; }

  /// New entries are null.
  void resize(size_t count) {
    const size_t held = size();
    if (count == held) return;
    if (count == 1) {
      // The first entry moves into the word, the others go with their block.
      T first = held > 0 ? std::move(*data()) : T();
      Release();
      std::construct_at(Inline(), std::move(first));
      return;
    }
    if (count == 0) {
      Release();
      return;
    }
    Block* block = Block::Make(count);
    T* to = block->Entries();
    const size_t kept = std::min(held, count);
    std::uninitialized_move_n(data(), kept, to);
    std::uninitialized_value_construct_n(to + kept, count - kept);
    Release();
    SetBlock(block);
  }

  /// Each growth takes a block of the new length: for short lists.
  template <class... Args>
  T& emplace_back(Args&&... args) {
    // Made before the entries move, so that `args` may name one of them.
    T entry(std::forward<Args>(args)...);
    resize(size() + 1);
    T& last = data()[size() - 1];
    last = std::move(entry);
    return last;
  }
  void push_back(const T& value) { emplace_back(value); }

  void clear() noexcept { Release(); }

  void swap(SlimList& other) noexcept {
    if (IsInline() && other.IsInline()) {
      std::swap(*Inline(), *other.Inline());
      return;
    }
    if (!IsInline() && !other.IsInline()) {
      Block* mine = BlockOf();
      SetBlock(other.BlockOf());
      other.SetBlock(mine);
      return;
    }
    SlimList& one = IsInline() ? *this : other;
    SlimList& many = IsInline() ? other : *this;
    Block* block = many.BlockOf();
    std::construct_at(many.Inline(), std::move(*one.Inline()));
    std::destroy_at(one.Inline());
    one.SetBlock(block);
  }

  friend bool operator==(const SlimList& a, const SlimList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  /// The length, then the entries.
  struct Block {
    uint64_t size = 0;
    T* Entries() noexcept { return std::launder(reinterpret_cast<T*>(this + 1)); }
    const T* Entries() const noexcept { return std::launder(reinterpret_cast<const T*>(this + 1)); }
    static Block* Make(size_t count) {
      if (count > (SIZE_MAX - sizeof(Block)) / sizeof(T)) throw std::length_error("list too long");
      void* memory = ::operator new(sizeof(Block) + count * sizeof(T));
      return ::new (memory) Block{count};
    }
  };
  static_assert(sizeof(Block) % alignof(T) == 0);

  /// The block of every empty list, never freed or written.
  static Block& EmptyBlock() noexcept {
    static Block empty;
    return empty;
  }

  uintptr_t Bits() const noexcept {
    uintptr_t bits = 0;
    std::memcpy(&bits, _word, sizeof bits);
    return bits;
  }
  T* Inline() noexcept { return std::launder(reinterpret_cast<T*>(_word)); }
  const T* Inline() const noexcept { return std::launder(reinterpret_cast<const T*>(_word)); }
  Block* BlockOf() const noexcept { return reinterpret_cast<Block*>(Bits() & ~uintptr_t{1}); }
  void SetBlock(Block* block) noexcept {
    const uintptr_t bits = reinterpret_cast<uintptr_t>(block) | 1;
    std::memcpy(_word, &bits, sizeof bits);
  }

  /// Leaves the list empty.
  void Release() noexcept {
    if (IsInline()) {
      std::destroy_at(Inline());
    } else if (Block* block = BlockOf(); block != &EmptyBlock()) {
      std::destroy_n(block->Entries(), block->size);
      ::operator delete(block);
    } else {
      return;
    }
    SetBlock(&EmptyBlock());
  }

  alignas(T) std::byte _word[sizeof(T)];
};

}  // namespace velk
