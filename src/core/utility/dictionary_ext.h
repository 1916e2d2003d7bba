// Merging of dictionaries and the first element of a set.
#pragma once

#include <any>
#include <map>
#include <optional>
#include <unordered_map>

class DictionaryExt {
 public:
  /// Adds the pairs of `otherDic` whose keys `dic` lacks; keys already in `dic` keep their values.
  template <class Map, class OtherMap>
  static void AddRange(Map& dic, const OtherMap& otherDic) {
    for (const auto& [key, value] : otherDic)
      dic.try_emplace(key, value);
  }
  /// The same into a dictionary of general values.
  template <class TKey, class OtherMap>
  static void AddRange(std::unordered_map<TKey, std::any>& dic, const OtherMap& otherDic) {
    for (const auto& [key, value] : otherDic)
      dic.try_emplace(key, std::any(value));
  }
  /// The first element in the set's order, or the empty value when the set is empty.
  template <class Set>
  static typename Set::value_type GetFirstElement(const Set& hashSet) {
    if (hashSet.begin() == hashSet.end()) return typename Set::value_type{};
    return *hashSet.begin();
  }
};
