#include "core/pool/pool_base.h"

#include <algorithm>

void PoolBase::AppendInst(PoolBase* pool) {
  if (std::find(_poolList.begin(), _poolList.end(), pool) == _poolList.end())
    _poolList.push_back(pool);
}

void PoolBase::RemoveInst(PoolBase* pool) {
  auto it = std::find(_poolList.begin(), _poolList.end(), pool);
  if (it != _poolList.end()) _poolList.erase(it);
}

void PoolBase::CollectAll(bool all) {
  // An element's teardown may end other pools; the walk only visits pools still registered.
  const std::vector<PoolBase*> pools = _poolList;
  for (PoolBase* pool : pools) {
    if (std::find(_poolList.begin(), _poolList.end(), pool) == _poolList.end()) continue;
    pool->Collect(all);
  }
}
