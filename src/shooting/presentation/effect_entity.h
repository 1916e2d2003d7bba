// One pooled effect instance of a shooting level: its record, its placement proxy, its clock and,
// once loaded, its view. `ShootEffectManager` owns every entity and recycles it for another effect
// once an owner marks it `unUse` or its lifetime runs out. Callers hold an `EffectHandle`, which
// stands for one use of the entity: after the entity is recycled the handle does nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/pool/pool_base.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "shooting/presentation/effect_info.h"
#include "shooting/presentation/l_transform.h"

namespace velk {
class Material;
class ParticleSystem;
class TrailRenderer;
class SceneObject;
class Tween;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

namespace NArtToolkit {
class NArtGFXPlayer;
}  // namespace NArtToolkit

namespace Velk::ShootingGame {

class ShootEffectManager;

class VELK_REFLECT EffectEntity : public IPoolElement {
 public:
  using BindTransformCallBack = velk::Delegate<void(velk::SceneObject*)>;

  VELK_NATIVE static constexpr const char* SHADER_COLOR_KEY = "_TinitColor";

  EffectEntity();
  ~EffectEntity() override;

  VELK_PROPERTY float GetSpeed() const { return _speed; }
  VELK_PROPERTY void SetSpeed(float speed);
  /// The override when set, else the record's lifetime (which is then kept as the override).
  VELK_PROPERTY float GetLifeTime();
  VELK_PROPERTY void SetLifeTime(float lifeTime) { _lifeTime = lifeTime; }
  VELK_PROPERTY float GetAlpha();
  VELK_PROPERTY void SetAlpha(float alpha);
  VELK_PROPERTY const std::string& GetPath() const { return info.prefabPath; }
  VELK_PROPERTY const std::string& GetBindPointName() const { return info.bindPointName; }
  VELK_PROPERTY bool GetIsBindTransform() const;
  VELK_PROPERTY NArtToolkit::NArtGFXPlayer* GetPlayer();
  /// Counts uses: it moves on whenever the entity is handed out or returned.
  VELK_PROPERTY uint32_t GetUseStamp() const { return _useStamp; }

  void SetEffectInfo(const EffectInfo& effectInfo) { info = effectInfo; }
  void BindTransform(velk::SceneObject* view);
  /// Calls back with the view at once when there is one, else when it arrives (one waiter).
  void GetBindTransform(BindTransformCallBack callBack);
  void SetViewActive(bool active);
  void SetLoop(bool loop);
  /// Fades the alpha to `toAlpha`; at the end `unUse` = `finishClose`.
  void FadeTo(float duration, float toAlpha, bool finishClose);
  /// Re-parents the proxy to the effect manager's object, keeping its world placement.
  void SetParentEffectManager();
  /// Ends a looping effect gracefully: no more looping, left where it is, recycled after the
  /// record's dissipation time.
  void Dissipation();
  /// Clears the recorded points of every trail under the view, inactive parts included.
  void ClearTrailRenderPoint();
  void Pause();
  void Resume();
  /// Prepares a pooled entity for its next use.
  void Reset();
  /// Releases the template load and destroys the view.
  void Destroy() override;

  VELK_NATIVE void NextUse() { ++_useStamp; }
  VELK_NATIVE velk::SceneObject* GetView() const;
  VELK_NATIVE const std::vector<velk::ParticleSystem*>& ParticleSystems();

  VELK_FIELD EffectInfo info;
  velk::Weak<velk::SceneObject> effectTRS;
  VELK_FIELD int32_t effectId = 0;
  velk::Ref<LTransform> effectLogicTRS;
  VELK_FIELD float timeElapsed = 0.0f;
  velk::Ref<Velk::Res::AssetReference> assetReference;
  VELK_FIELD bool unUse = false;

 private:
  /// The view's materials, copied for this entity on first use.
  const std::vector<velk::Material*>& Materials();
  void CopyMaterials(velk::SceneObject& view);

  std::vector<velk::Ref<velk::Material>> _particleRenderMaterial;
  std::vector<velk::Material*> _liveMaterials;
  bool _materialsCopied = false;
  velk::Weak<NArtToolkit::NArtGFXPlayer> _player;
  bool _playerLooked = false;
  std::vector<velk::Weak<velk::ParticleSystem>> _particleSystems;
  std::vector<velk::ParticleSystem*> _liveParticles;
  bool _particlesFound = false;
  std::vector<velk::Weak<velk::TrailRenderer>> _trails;
  bool _trailsFound = false;
  float _speed = 1.0f;
  float _alpha = 1.0f;
  float _lifeTime = 0.0f;
  BindTransformCallBack _bindTransformCallBack;
  velk::Weak<velk::Tween> _fadeTween;
  uint32_t _useStamp = 0;
};

/// One use of an `EffectEntity`: valid from its creation until the entity goes back to its pool.
/// Every operation on a stale or empty handle does nothing and every read gives the default.
class VELK_REFLECT EffectHandle {
 public:
  EffectHandle() = default;
  explicit EffectHandle(EffectEntity* entity);

  /// The entity while this use lasts, else null.
  EffectEntity* Get() const;
  VELK_PROPERTY bool IsValid() const { return Get() != nullptr; }
  explicit operator bool() const { return IsValid(); }

  /// Hands the effect back: the manager recycles it at its next update.
  void Close() const;
  VELK_PROPERTY LTransform* GetTransform() const;
  VELK_PROPERTY float GetLifeTime() const;
  VELK_PROPERTY void SetLifeTime(float lifeTime) const;
  VELK_PROPERTY void SetSpeed(float speed) const;
  VELK_PROPERTY void SetTimeElapsed(float time) const;
  void SetLoop(bool loop) const;
  void Dissipation() const;
  void FadeTo(float duration, float toAlpha, bool finishClose) const;
  /// Lets go of the entity.
  void Clear() { *this = EffectHandle(); }

 private:
  velk::Weak<EffectEntity> _entity;
  uint32_t _stamp = 0;
};

}  // namespace Velk::ShootingGame
