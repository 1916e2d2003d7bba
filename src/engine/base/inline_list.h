// A list that keeps its first `N` entries inside itself and moves them to a heap block once it
// grows past that: for the many small lists of a scene (an object's components and children),
// most of which hold one or two entries. It takes the room of a vector when `N` entries fill two
// words. Like a vector's, pointers and iterators into it last until its next change.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace velk {

template <class T, uint32_t N>
class InlineList {
  static_assert(N > 0 && sizeof(T) * N >= sizeof(T*));
  static_assert(std::is_nothrow_move_constructible_v<T>);

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  InlineList() noexcept {}
  InlineList(InlineList&& other) noexcept { TakeFrom(other); }
  InlineList& operator=(InlineList&& other) noexcept {
    if (this != &other) {
      Release();
      TakeFrom(other);
    }
    return *this;
  }
  InlineList(const InlineList&) = delete;
  InlineList& operator=(const InlineList&) = delete;
  ~InlineList() { Release(); }

  size_t size() const noexcept { return _size; }
  bool empty() const noexcept { return _size == 0; }
  /// Whether the entries lie inside the list (for tests and memory reports).
  bool IsInline() const noexcept { return _capacity == N; }

  T* data() noexcept { return IsInline() ? Room() : _heap; }
  const T* data() const noexcept { return IsInline() ? Room() : _heap; }
  iterator begin() noexcept { return data(); }
  iterator end() noexcept { return data() + _size; }
  const_iterator begin() const noexcept { return data(); }
  const_iterator end() const noexcept { return data() + _size; }
  T& operator[](size_t i) noexcept { return data()[i]; }
  const T& operator[](size_t i) const noexcept { return data()[i]; }
  T& front() noexcept { return data()[0]; }
  const T& front() const noexcept { return data()[0]; }

  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (_size == _capacity) {
      // Made before the entries move, so that `args` may name one of them.
      T entry(std::forward<Args>(args)...);
      Grow();
      return *std::construct_at(data() + _size++, std::move(entry));
    }
    return *std::construct_at(data() + _size++, std::forward<Args>(args)...);
  }
  void push_back(const T& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(std::move(value)); }

  iterator insert(const_iterator at, T value) {
    const size_t index = static_cast<size_t>(at - begin());
    emplace_back(std::move(value));
    std::rotate(begin() + index, end() - 1, end());
    return begin() + index;
  }

  iterator erase(const_iterator first, const_iterator last) {
    T* from = begin() + (first - begin());
    T* to = begin() + (last - begin());
    T* kept = std::move(to, end(), from);
    std::destroy(kept, end());
    _size -= static_cast<uint32_t>(to - from);
    return from;
  }
  iterator erase(const_iterator at) { return erase(at, at + 1); }

  /// Removes the entries for which `test` holds, keeping the others' order.
  template <class Test>
  void EraseIf(Test&& test) {
    erase(std::remove_if(begin(), end(), std::forward<Test>(test)), end());
  }

  /// Empties the list and gives back its heap block, if any.
  void clear() noexcept { Release(); }

  void swap(InlineList& other) noexcept {
    InlineList kept(std::move(other));
    other = std::move(*this);
    *this = std::move(kept);
  }

 private:
  T* Room() noexcept { return std::launder(reinterpret_cast<T*>(_room)); }
  const T* Room() const noexcept { return std::launder(reinterpret_cast<const T*>(_room)); }

  void Grow() {
    if (_capacity > UINT32_MAX / 2) throw std::length_error("list too long");
    // By halves past twice the room: an object copied from a template with five components
    // takes six places, not eight.
    const uint32_t capacity = std::max(2 * N, _capacity + _capacity / 2);
    T* block = std::allocator<T>().allocate(capacity);
    std::uninitialized_move(begin(), end(), block);
    std::destroy(begin(), end());
    if (!IsInline()) std::allocator<T>().deallocate(_heap, _capacity);
    _heap = block;
    _capacity = capacity;
  }

  void Release() noexcept {
    std::destroy(begin(), end());
    if (!IsInline()) std::allocator<T>().deallocate(_heap, _capacity);
    _size = 0;
    _capacity = N;
  }

  /// Leaves `other` empty and inline.
  void TakeFrom(InlineList& other) noexcept {
    if (other.IsInline()) {
      std::uninitialized_move(other.begin(), other.end(), Room());
      std::destroy(other.begin(), other.end());
    } else {
      _heap = other._heap;
    }
    _size = other._size;
    _capacity = other._capacity;
    other._size = 0;
    other._capacity = N;
  }

  union {
    alignas(T) std::byte _room[sizeof(T) * N];
    T* _heap;
  };
  uint32_t _size = 0;
  /// `N` while the entries lie inside; a heap block is always larger.
  uint32_t _capacity = N;
};

}  // namespace velk
