// Ordinary effects shown by the scripts through a configured id: an effect asset with a show time,
// a loop flag and an optional bind point below the target object. Finished instances are
// deactivated and kept per id for reuse; a non-looping effect closes itself once its show time has
// passed. A singleton component on its own persistent object, which also holds the idle instances.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/framework/mono_singleton.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace velk {
class SceneObject;
class Transform;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

namespace NArtToolkit {
class NArtGFXPlayer;
}  // namespace NArtToolkit

/// One configured effect.
struct VELK_REFLECT CommonEffectConfigData {
  int32_t id = 0;
  std::string path;
  /// Seconds of showing of a non-looping effect.
  float duration = 0.0f;
  /// Runs until it is closed.
  bool loop = false;
  /// The name of the child of the target to attach to; empty for the target itself.
  std::string bind_point;
};

/// One effect instance, running or idle.
class VELK_REFLECT EffectRunData : public velk::Object {
 public:
  /// Marks the effect for closing at the next frame.
  void Retrieve() { retrieve = true; }
  /// The instance's root object; null once it was destroyed with its target.
  VELK_PROPERTY velk::SceneObject* GetInstance() const { return _instance.Get(); }

  /// The effect player on the instance's root; null when the effect has none.
  VELK_FIELD velk::Weak<NArtToolkit::NArtGFXPlayer> player;
  VELK_FIELD int32_t id = 0;
  VELK_FIELD float currTime = 0.0f;
  VELK_FIELD bool loop = false;
  VELK_FIELD bool retrieve = false;

 private:
  friend class CommonEffectPool;
  velk::Weak<velk::SceneObject> _instance;
  bool _running = false;
};

class VELK_REFLECT CommonEffectPool : public MonoSingleton<CommonEffectPool> {
 public:
  using EffectAction = velk::Delegate<void(EffectRunData* runData)>;

  CommonEffectPool();
  ~CommonEffectPool() override;

  /// The id of a path, registering it (show time 0, looping, no bind point) when new.
  int32_t GetEffectPathId(const std::string& path);
  /// The id of a path, registering it with these settings when new.
  int32_t GetEffectPathId(const std::string& path, float duration, bool loop,
                          const std::string& bindPoint);

  /// An effect of `id` at the top level, at the origin.
  void CreateEffect(int32_t id, EffectAction action);
  void CreateEffect(int32_t id, velk::Vector3 localPosition, velk::Quaternion localRotation,
                    velk::Transform* parent, EffectAction action);
  void CreateEffect(int32_t id, velk::Vector3 localPosition, velk::Quaternion localRotation,
                    velk::Transform* parent, const std::string& bindPoint, EffectAction action);
  void CreateEffect(int32_t id, velk::Vector3 localPosition, velk::Quaternion localRotation,
                    velk::Transform* parent, bool loop, EffectAction action);
  void CreateEffect(int32_t id, velk::Vector3 localPosition, velk::Quaternion localRotation,
                    velk::Transform* parent, const std::string& bindPoint, bool loop,
                    EffectAction action);

  /// Marks every running effect of `id` for closing at the next frame.
  void CloseEffect(int32_t id);
  /// Returns one instance to the idle list of `id` at once.
  void CloseEffect(int32_t id, EffectRunData* runData);
  /// Releases every load, forgets every effect and destroys the pool's object.
  void Destroy();
  /// Releases every load and forgets every effect.
  VELK_NATIVE void Dispose() override;

  /// The configuration by id, read from the scripts on first use.
  VELK_NATIVE const std::map<int32_t, CommonEffectConfigData>& EffectConfig();
  VELK_NATIVE size_t RunningCount() const { return _runEffectList.size(); }
  VELK_NATIVE size_t IdleCount(int32_t id) const;
  /// The last id handed out for a registered path; -1 until the first one.
  VELK_NATIVE static int32_t LastId() { return _id; }
  VELK_NATIVE static void ResetIdsForTests() { _id = -1; }

 protected:
  void Update() override;

 private:
  struct Request {
    int32_t id = 0;
    velk::Vector3 localPosition;
    velk::Quaternion localRotation;
    velk::Weak<velk::Transform> parent;
    bool hasParent = false;
    std::string bindPoint;
    bool loop = false;
    EffectAction action;
  };

  void Create(Request request);
  void SpawnEffect(Request request);
  void LoadEffect(Request request);
  void Run(EffectRunData* runData, const Request& request);
  static velk::Transform* GetBindPointTRS(velk::Transform* trs, const std::string& bindPoint);
  int32_t GetNextId();
  void ReadConfig();

  std::map<int32_t, std::vector<velk::Ref<EffectRunData>>> _effectPool;
  std::map<int32_t, CommonEffectConfigData> _effectConfig;
  bool _configRead = false;
  bool _destroying = false;
  std::map<int32_t, std::vector<velk::Ref<Velk::Res::AssetReference>>> _assetReferences;
  std::vector<velk::Ref<EffectRunData>> _runEffectList;
  inline static int32_t _id = -1;
};
