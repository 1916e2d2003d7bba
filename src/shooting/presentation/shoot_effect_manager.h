// Hands out every effect of a shooting level: it makes an entity at once, places it through its
// proxy, loads its view asynchronously (capped per template), ages it with the game's scaled time
// and returns finished ones to a pool per template. A per-level singleton component, started,
// ticked, paused and ended by the level manager; it owns every entity.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/framework/mono_singleton.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/presentation/effect_entity.h"
#include "shooting/presentation/effect_info.h"

namespace Velk::ShootingGame {

class ChaState;

class VELK_REFLECT ShootEffectManager : public MonoSingleton<ShootEffectManager> {
 public:
  VELK_NATIVE static constexpr int32_t kDefaultEachEffectMaxCount = 20;
  VELK_NATIVE static constexpr int32_t kPoolIdleCap = 20;
  /// Loading views on or off, for the whole program.
  VELK_NATIVE static inline bool effectSwitch = true;

  ShootEffectManager();
  ~ShootEffectManager() override;

  /// Level start: reads the per-template cap from the scripts.
  void DoAwake();
  /// Ages and recycles the entities; `deltaTime` is the scaled frame time.
  void DoUpdate(float deltaTime);

  /// A free-standing effect (key 0) or one listed under an owner's key. A single effect with a
  /// bind point that already lives under the key is handed back as it is.
  EffectHandle CreateEffect(const EffectInfo& effectInfo, velk::Vector3 position,
                            velk::Quaternion rotation, bool playDirect, int32_t key = 0);
  /// At the character's bind point, shifted by `position` along world axes, parented to it.
  EffectHandle CreateEffect(const EffectInfo& effectInfo, ChaState* chaState,
                            velk::Vector3 position, velk::Quaternion rotation, bool playDirect);
  EffectHandle CreateEffect(const EffectInfo& effectInfo, ChaState* chaState,
                            velk::Quaternion rotation, bool playDirect);
  /// By effect configuration id; an empty handle when the id has no record.
  EffectHandle CreateEffect(int32_t effectId, velk::Vector3 position, velk::Quaternion rotation,
                            bool playDirect);
  EffectHandle CreateEffect(int32_t effectId, ChaState* chaState, velk::Quaternion rotation,
                            bool playDirect);
  /// Readies the template of an effect configuration id to have `count` free-standing effects
  /// out at once without allocating: entities made ahead in its pool (they load their views when
  /// handed out, as new ones do) and room in the lists. For an owner that knows how many of its
  /// effects can live at once and would otherwise grow to that over many frames. Nothing for an
  /// id without a record.
  void Reserve(int32_t effectId, int32_t count);

  /// The record of an effect configuration id, fetched from the scripts once and cached.
  std::optional<EffectInfo> GetEffectInfoByConfigId(int32_t effectId);
  /// The first entity under `key` of the same template and bind point, recycled ones included.
  EffectHandle ContainsEffect(const EffectInfo& effectInfo, int32_t key);
  void PoolClose(EffectEntity* effectEntity);
  void PauseAll();
  void ResumeAll();

  VELK_PROPERTY int32_t GetEachEffectMaxCount() const { return eachEffectMaxCount; }
  VELK_PROPERTY void SetEachEffectMaxCount(int32_t count) { eachEffectMaxCount = count; }
  /// Live views of a template path as written; 0 for an unknown path.
  VELK_NATIVE int32_t GetEffectCount(const std::string& path) const;
  /// Entities listed under `key`.
  VELK_NATIVE int32_t GetLiveCount(int32_t key) const;
  /// Idle entities pooled for a template path (any letter case).
  VELK_NATIVE int32_t GetIdleCount(const std::string& path) const;
  /// Entities of a template path (any letter case), handed out and idle, with and without a view.
  VELK_NATIVE int32_t GetPooledCount(const std::string& path) const;

 protected:
  void OnDestroy() override;

 private:
  class EffectPool;

  EffectEntity* CreateEntity(const EffectInfo& effectInfo, velk::Vector3 position,
                             velk::Quaternion rotation, bool playDirect);
  /// The pool of a template path, in any letter case; made when missing.
  VELK_NATIVE EffectPool& PoolOf(const std::string& path);
  /// The cached record of an effect configuration id, fetched on a miss; null without one.
  const EffectInfo* FindEffectInfo(int32_t effectId);
  void OnViewLoaded(EffectEntity* entity, uint32_t stamp, velk::Object* loaded);
  template <class F>
  void ForEachLive(F&& visit);

  std::unordered_map<int32_t, EffectInfo> effectConfig;
  velk::OrderedMap<std::string, std::unique_ptr<EffectPool>> _effectPool;
  velk::OrderedMap<int32_t, std::vector<velk::Ref<EffectEntity>>> effects;
  std::unordered_map<std::string, int32_t> effectCountRecord;
  VELK_FIELD int32_t eachEffectMaxCount = kDefaultEachEffectMaxCount;
  std::vector<int32_t> toRemoveKey;
  /// The emptied lists of removed keys, whose storage serves keys listed later.
  std::vector<std::vector<velk::Ref<EffectEntity>>> _spareLists;
  VELK_FIELD int32_t _id = 0;
  /// The storage of the lower-cased template path that finds a pool.
  std::string _loweredPath;
};

}  // namespace Velk::ShootingGame
