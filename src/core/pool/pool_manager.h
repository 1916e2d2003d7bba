// List-ordered actor pools: every element, in use first and idle behind, the latest return last.
// `PoolManager<T>` keeps one list, `PoolDicManager<TKey>` one per key. T is an actor kind: a
// pooled element with a parameterless constructor, `ID(int)` and `Tick(float)`.
#pragma once

#include <algorithm>
#include <map>
#include <vector>

#include "core/pool/pool_base.h"

namespace pool_detail {

template <class T, class E>
bool SpwanFromList(std::vector<velk::Ref<E>>& list, int id, velk::Ref<T>& value) {
  bool made = false;
  if (!list.empty() && list.back() && !list.back()->IsInUse()) {
    value = velk::Ref<T>(&dynamic_cast<T&>(*list.back()));
    list.pop_back();
    list.insert(list.begin(), velk::Ref<E>(value.Get()));
  } else {
    value = velk::MakeRef<T>();
    list.push_back(velk::Ref<E>(value.Get()));
    made = true;
  }
  value->IsInUse(true);
  value->ID(id);
  return made;
}

template <class E>
void CloseInList(std::vector<velk::Ref<E>>& list, E* value) {
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.Raw() == value; });
  if (it == list.end()) return;
  velk::Ref<E> keep = std::move(*it);
  list.erase(it);
  keep->IsInUse(false);
  list.push_back(std::move(keep));
}

template <class E>
void DestroyList(std::vector<velk::Ref<E>>& list) {
  auto doomed = std::move(list);
  list.clear();
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
    if (*it) (*it)->Destroy();
}

}  // namespace pool_detail

template <class T>
class PoolManager {
 public:
  PoolManager() = default;
  ~PoolManager() = default;
  PoolManager(const PoolManager&) = delete;
  PoolManager& operator=(const PoolManager&) = delete;

  /// Reuses the last element when it is idle (it moves to the front), else makes one. True when
  /// made.
  bool Spwan(int id, velk::Ref<T>& value) { return pool_detail::SpwanFromList(_pool, id, value); }
  void Close(T* value) { pool_detail::CloseInList(_pool, value); }
  void CloseAll() {
    for (auto& element : _pool)
      if (element) element->IsInUse(false);
  }
  int GetPoolCount() const { return int(_pool.size()); }
  T* GetElement(int index) const {
    if (index < 0 || index >= int(_pool.size())) return nullptr;
    return _pool[size_t(index)].Get();
  }
  /// Ticks the elements in use, which lead the list.
  void Tick(float deltaTime) {
    for (size_t i = 0; i < _pool.size(); ++i) {
      T* element = _pool[i].Get();
      if (!element || !element->IsInUse()) break;
      element->Tick(deltaTime);
    }
  }
  void Destroy() { pool_detail::DestroyList(_pool); }
  void Dispose() { Destroy(); }

 private:
  std::vector<velk::Ref<T>> _pool;
};

/// `PoolManager` per key. E is the common actor class of all keys.
template <class TKey, class E = IPoolElement>
class PoolDicManager {
 public:
  PoolDicManager() = default;
  ~PoolDicManager() = default;
  PoolDicManager(const PoolDicManager&) = delete;
  PoolDicManager& operator=(const PoolDicManager&) = delete;

  template <class T>
  bool Spwan(int id, const TKey& key, velk::Ref<T>& value) {
    return pool_detail::SpwanFromList(_pool[key], id, value);
  }
  void Close(const TKey& key, E* value) {
    auto it = _pool.find(key);
    if (it != _pool.end()) pool_detail::CloseInList(it->second, value);
  }
  int GetPoolCount(const TKey& key) const {
    auto it = _pool.find(key);
    return it == _pool.end() ? 0 : int(it->second.size());
  }
  template <class T>
  T* GetElement(const TKey& key, int index) const {
    auto it = _pool.find(key);
    if (it == _pool.end() || index < 0 || index >= int(it->second.size())) return nullptr;
    return dynamic_cast<T*>(it->second[size_t(index)].Get());
  }
  void Destroy() {
    auto lists = std::move(_pool);
    _pool.clear();
    for (auto& [key, list] : lists)
      pool_detail::DestroyList(list);
  }
  void Dispose() { Destroy(); }

 private:
  std::map<TKey, std::vector<velk::Ref<E>>> _pool;
};
