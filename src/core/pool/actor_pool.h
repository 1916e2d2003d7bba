// Pools of actors whose look is chosen by a key: `ActorPoolManager` (elements of the class named at
// each hand-out), `ActorPoolKeyManager<TKey>` (one such pool per key, with moves between keys) and
// `PoolDicManager<TKey>` (list-ordered pools per key). The owning manager holds them.
#pragma once

#include <map>
#include <utility>

#include "core/pool/pool_base.h"

class ActorPoolManager : public CallablePool<IPoolElement> {
 public:
  explicit ActorPoolManager(int maxUnUseMaxLength) : CallablePool(maxUnUseMaxLength) {}

  /// Hands out an element of class T; the pool is only ever asked for one class. True when made.
  template <class T>
  bool Spwan(velk::Ref<T>& value) {
    RenumberWhenFull();
    bool made = false;
    if (_unUsePool.empty()) {
      value = velk::MakeRef<T>();
      value->PoolId(_creatIndex++);
      made = true;
    } else {
      velk::Ref<IPoolElement> reused = PoolPop();
      value = velk::Ref<T>(&dynamic_cast<T&>(*reused));
    }
    MarkInUse(value.Get());
    return made;
  }

  velk::Ref<IPoolElement> RemoveActor(uint64_t uid) { return RemoveInstance(uid); }
  velk::Ref<IPoolElement> RemoveActor(IPoolElement* element) { return RemoveInstance(element); }

  void Tick(float deltaTime) override {}
};

template <class TKey>
class ActorPoolKeyManager {
 public:
  explicit ActorPoolKeyManager(int keyPoolUnUseLength)
      : _keyPoolMaxUnUsedLength(keyPoolUnUseLength) {}
  ~ActorPoolKeyManager() { Destroy(); }
  ActorPoolKeyManager(const ActorPoolKeyManager&) = delete;
  ActorPoolKeyManager& operator=(const ActorPoolKeyManager&) = delete;

  template <class T>
  bool Spwan(const TKey& key, velk::Ref<T>& value) {
    return PoolOf(key).template Spwan<T>(value);
  }

  /// Returns an element under its key; a key without a pool ignores it.
  void Close(const TKey& key, IPoolElement* value) {
    auto it = _poolDic.find(key);
    if (it != _poolDic.end()) it->second->Close(value);
  }

  /// Moves a handed-out element to the pool of another key, where it gets the next id.
  template <class T>
  void MoveActorPool(const TKey& oldKey, T* value, const TKey& newKey) {
    if (oldKey == newKey) return;
    auto old = _poolDic.find(oldKey);
    if (old == _poolDic.end()) return;
    velk::Ref<IPoolElement> element = old->second->RemoveActor(value);
    ActorPoolManager& target = PoolOf(newKey);
    if (element) target.CacheInstance(element.Get());
  }

  void CheckDeadLineElement(float deadLine) {
    for (auto& [key, pool] : _poolDic)
      pool->CheckDeadLineElement(deadLine);
  }
  void CloseAllUnused() {
    for (auto& [key, pool] : _poolDic)
      pool->CloseAllUnused();
  }
  /// Destroys the idle elements of this manager's own pools (not every registered pool).
  void CollectOwnIdle() {
    for (auto& [key, pool] : _poolDic)
      pool->Collect(true);
  }
  void Tick(float deltaTime) {
    for (auto& [key, pool] : _poolDic)
      pool->Tick(deltaTime);
  }
  void Destroy() {
    auto pools = std::move(_poolDic);
    _poolDic.clear();
    for (auto& [key, pool] : pools)
      pool->Destroy();
  }
  void Dispose() { Destroy(); }

  /// The key's pool, or null when it has none yet.
  ActorPoolManager* FindPool(const TKey& key) const {
    auto it = _poolDic.find(key);
    return it == _poolDic.end() ? nullptr : it->second.get();
  }

 private:
  ActorPoolManager& PoolOf(const TKey& key) {
    auto it = _poolDic.find(key);
    if (it == _poolDic.end())
      it = _poolDic.emplace(key, std::make_unique<ActorPoolManager>(_keyPoolMaxUnUsedLength)).first;
    return *it->second;
  }

  std::map<TKey, std::unique_ptr<ActorPoolManager>> _poolDic;
  int _keyPoolMaxUnUsedLength = 50;
};
