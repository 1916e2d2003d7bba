// A map kept as a list of pairs sorted by key, for the few entries that a render arm keeps by key
// (its sounds by role, its arena by path): it walks in key order as a tree map does, takes half a
// tree map's room in the arm, and keeps its entries in one block instead of one each. Emptied, it
// lets its block go, so an arm back in its pool holds nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

template <class K, class V>
class SmallMap {
 public:
  using value_type = std::pair<K, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  iterator begin() { return _entries.begin(); }
  iterator end() { return _entries.end(); }
  const_iterator begin() const { return _entries.begin(); }
  const_iterator end() const { return _entries.end(); }
  bool empty() const { return _entries.empty(); }
  size_t size() const { return _entries.size(); }

  iterator find(const K& key) {
    const iterator at = LowerBound(key);
    return at != _entries.end() && at->first == key ? at : _entries.end();
  }
  bool contains(const K& key) const {
    return const_cast<SmallMap*>(this)->find(key) != const_cast<SmallMap*>(this)->end();
  }
  /// The value of `key`, added with a default value when missing.
  V& operator[](const K& key) {
    const iterator at = LowerBound(key);
    if (at != _entries.end() && at->first == key) return at->second;
    return _entries.insert(at, value_type(key, V{}))->second;
  }
  void erase(iterator at) { _entries.erase(at); }
  void clear() { std::vector<value_type>().swap(_entries); }

 private:
  iterator LowerBound(const K& key) {
    return std::lower_bound(_entries.begin(), _entries.end(), key,
                            [](const value_type& entry, const K& k) { return entry.first < k; });
  }

  std::vector<value_type> _entries;
};
