// A list with a map from item to position: constant-time lookup and removal. Removal moves the last
// item into the freed position, so order is not kept; insertion at a position is refused.
#pragma once

#include <span>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "engine/base/error.h"

namespace com::VELK::FastGeneric {

template <class T, class Hash = std::hash<T>>
class IndexedSet {
 public:
  /// Appends an item that must not be present yet.
  void Add(const T& item) {
    if (m_Dictionary.contains(item)) {
      throw velk::KeyError("An item with the same key has already been added.");
    }
    m_Dictionary.emplace(item, static_cast<int>(m_List.size()));
    m_List.push_back(item);
  }

  /// Appends the item unless it is present; true when it was added.
  bool AddUnique(const T& item) {
    if (m_Dictionary.contains(item)) return false;
    m_Dictionary.emplace(item, static_cast<int>(m_List.size()));
    m_List.push_back(item);
    return true;
  }

  bool Remove(const T& item) {
    auto found = m_Dictionary.find(item);
    if (found == m_Dictionary.end()) return false;
    RemoveAt(found->second);
    return true;
  }

  void RemoveAt(int index) {
    velk::CheckIndex(index, m_List.size());
    m_Dictionary.erase(m_List[index]);
    const int last = static_cast<int>(m_List.size()) - 1;
    if (index != last) {
      m_List[index] = std::move(m_List[last]);
      m_Dictionary[m_List[index]] = index;
    }
    m_List.pop_back();
  }

  bool Contains(const T& item) const { return m_Dictionary.contains(item); }

  int IndexOf(const T& item) const {
    auto found = m_Dictionary.find(item);
    return found == m_Dictionary.end() ? -1 : found->second;
  }

  const T& operator[](int index) const {
    velk::CheckIndex(index, m_List.size());
    return m_List[index];
  }

  /// Stores `value` at the position in place of the item there.
  void Set(int index, const T& value) {
    velk::CheckIndex(index, m_List.size());
    if (m_List[index] == value) return;
    if (m_Dictionary.contains(value)) {
      throw velk::KeyError("An item with the same key has already been added.");
    }
    m_Dictionary.erase(m_List[index]);
    m_List[index] = value;
    m_Dictionary[value] = index;
  }

  [[noreturn]] void Insert(int, const T&) {
    throw std::logic_error(
        "Random Insertion is semantically invalid, since this structure does not guarantee "
        "ordering.");
  }

  void Clear() {
    m_List.clear();
    m_Dictionary.clear();
  }

  void CopyTo(std::span<T> array, int arrayIndex) const {
    if (arrayIndex < 0 || static_cast<size_t>(arrayIndex) + m_List.size() > array.size()) {
      throw velk::ArgumentError("Destination array is not long enough.");
    }
    std::copy(m_List.begin(), m_List.end(), array.begin() + arrayIndex);
  }

  int Count() const { return static_cast<int>(m_List.size()); }
  bool IsReadOnly() const { return false; }

  /// Walking by enumerator is not offered; callers walk by position.
  [[noreturn]] void GetEnumerator() const {
    throw std::logic_error("IndexedSet is walked by position, not by enumerator");
  }

 private:
  std::vector<T> m_List;
  std::unordered_map<T, int, Hash> m_Dictionary;
};

}  // namespace com::VELK::FastGeneric
