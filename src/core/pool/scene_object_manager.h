// A stock of empty scene objects made in advance, which render actors take as roots for their
// models and give back, so that making a root costs nothing during play. The stock refills itself
// in batches. Handed-out objects belong to their users.
#pragma once

#include <cstdint>
#include <list>
#include <unordered_set>

#include "core/framework/manager_base.h"

namespace velk {
class SceneObject;
}  // namespace velk

class SceneObjectManager : public ManagerBase<SceneObjectManager> {
 public:
  /// `Spawn` refills when fewer than this many objects are stocked.
  static constexpr int Threshold = 20;
  static constexpr int kRefillCount = 80;

  /// Destroys the stock and makes `count` new empty objects.
  void Preload(int count);
  /// An empty object with a reset pose (world origin, no rotation, unit scale).
  velk::SceneObject* Spawn();
  /// Stocks a bare object again, parked on layer "Default"; one with children or components is
  /// destroyed. An object already stocked is ignored.
  void Close(velk::SceneObject* go);

  int StockCount() const { return int(_unUsePool.size()); }

 protected:
  void Destroy() override;

 private:
  friend class ManagerBase<SceneObjectManager>;
  SceneObjectManager() = default;

  void MakeStock(int count);
  void DestroyStock();

  struct Stocked {
    velk::Weak<velk::SceneObject> object;
    int64_t id = 0;
  };
  std::list<Stocked> _unUsePool;
  std::unordered_set<int64_t> _unUseGoHashSet;
};
