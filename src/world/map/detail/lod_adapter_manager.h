// The registry of render actors with detail models, by decoration kind; the current
// resource-change point; and the settings those actors read (detail models per actor, the height
// step between model levels). The detail-level manager notifies it when the camera crosses a
// resource-change height, and every actor registered under the listed kind then switches its
// model level. A module that the world scene managers register once the map configuration has
// loaded; ending it drops the instance. Main thread only.
#pragma once

#include <cstdint>
#include <map>

#include "core/framework/manager_base.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/reflect/macros.h"

class LodRActor;

/// How an actor with detail models picks its level: by camera height in steps of the height
/// distance, or from the resource-change point of its kind.
enum class VELK_REFLECT LodChangeMode : int32_t { HeightDistance = 0, LodChange = 1 };

class VELK_REFLECT LodAdapterManager : public ModuleManager<LodAdapterManager> {
 public:
  /// Module start, then `Init`.
  void Start() override;
  /// Reads the height step from the scripts' global configuration.
  void Init();
  void Destroy() override;

  /// Files the actor under its current kind and global id and gives it the manager's change mode;
  /// an actor already filed there is left alone.
  void Register(LodRActor* loadAdapter);
  void Unregister(LodRActor* loadAdapter);
  /// The number of actors filed under the kind.
  VELK_NATIVE int32_t RegisteredCount(int32_t mapActorId) const;

  /// Records the resource-change point, then has the actors registered under the kind switch to
  /// the level their table assigns to it.
  void NotifyLodChange(int32_t mapActorId, int32_t lodResId);

  VELK_PROPERTY float GetLodDistance() const { return _lodDistance; }
  VELK_PROPERTY void SetLodDistance(float value) { _lodDistance = value; }
  VELK_PROPERTY int32_t GetCurResLodId() const { return _curResLodId; }
  VELK_PROPERTY void SetCurResLodId(int32_t value) { _curResLodId = value; }
  VELK_NATIVE LodChangeMode GetLodChangeMode() const { return _curLodChangeMode; }

  /// Detail models per actor.
  int32_t GlobalLodCount = 3;

 private:
  friend class ManagerBase<LodAdapterManager>;
  LodAdapterManager() = default;

  std::map<int32_t, velk::OrderedMap<uint64_t, velk::Weak<LodRActor>>> _registerLodActor;
  int32_t _curResLodId = 0;
  LodChangeMode _curLodChangeMode = LodChangeMode::LodChange;
  float _lodDistance = 1.0f;
};
