// Scopes that borrow a spare plain object, list or dictionary for the length of a block from a
// process-wide stock per type, which makes a new one when it has none. Main thread only.
//
//   std::vector<Vector3>* points;
//   ListPoolScope<Vector3> scope(points);   // given back, emptied, at the end of the block
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

namespace pool_detail {

/// The spare instances of one type. Keeps at most `kMaxSpare`; a double return is ignored.
template <class T>
class SharedStock {
 public:
  static constexpr size_t kMaxSpare = 64;

  static T* Take() {
    auto& spare = Spare();
    if (spare.empty()) return new T();
    T* value = spare.back().release();
    spare.pop_back();
    return value;
  }
  static void Give(T* value) {
    auto& spare = Spare();
    for (const auto& held : spare)
      if (held.get() == value) return;
    if (spare.size() >= kMaxSpare) {
      delete value;
      return;
    }
    spare.emplace_back(value);
  }
  static size_t SpareCount() { return Spare().size(); }

 private:
  static std::vector<std::unique_ptr<T>>& Spare() {
    static std::vector<std::unique_ptr<T>> spare;
    return spare;
  }
};

template <class T, bool kClear>
class BorrowScope {
 public:
  explicit BorrowScope(T*& value) : _value(SharedStock<T>::Take()) { value = _value; }
  ~BorrowScope() { Dispose(); }
  BorrowScope(const BorrowScope&) = delete;
  BorrowScope& operator=(const BorrowScope&) = delete;

  /// Gives the instance back (emptied first for lists and dictionaries). Runs once.
  void Dispose() {
    if (!_value) return;
    if constexpr (kClear) _value->clear();
    SharedStock<T>::Give(_value);
    _value = nullptr;
  }

 private:
  T* _value;
};

}  // namespace pool_detail

template <class T>
class ObjectScope : public pool_detail::BorrowScope<T, false> {
 public:
  explicit ObjectScope(T*& value) : pool_detail::BorrowScope<T, false>(value) {}
};

template <class T>
class ListPoolScope : public pool_detail::BorrowScope<std::vector<T>, true> {
 public:
  explicit ListPoolScope(std::vector<T>*& list)
      : pool_detail::BorrowScope<std::vector<T>, true>(list) {}
};

template <class TKey, class TValue>
class DictionaryPoolScope
    : public pool_detail::BorrowScope<std::unordered_map<TKey, TValue>, true> {
 public:
  explicit DictionaryPoolScope(std::unordered_map<TKey, TValue>*& dict)
      : pool_detail::BorrowScope<std::unordered_map<TKey, TValue>, true>(dict) {}
};
