/*
 * Runs a pooled effect whose view may arrive after the effect is already in use. Placement and
 * active state go to the proxy `effectLogicTRS`, which carries them over to the view in
 * `BindTransform`. Particle systems, trails and materials are looked up on first need once a view
 * exists, then cached. `Reset` readies the entity for another use, and the use stamp tells the
 * uses apart: handles and fade callbacks compare the stamp they kept with the current one before
 * they touch the entity.
 */
#include "shooting/presentation/effect_entity.h"

#include "assets/system/asset_reference.h"
#include "common/effects/n_art_gfx_player.h"
#include "engine/gfx/line_renderer.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/math/color.h"
#include "engine/particles/particle_system.h"
#include "engine/particles/particle_system_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "shooting/presentation/shoot_effect_manager.h"

namespace Velk::ShootingGame {

namespace {
constexpr const char* kAniSpeed = "_AniSpeed";
}  // namespace

EffectEntity::EffectEntity() : effectLogicTRS(velk::MakeRef<LTransform>()) {
  // The proxy's path moves hold a reference to this entity while they run, so it outlives a move
  // in progress.
  effectLogicTRS->SetHolder(this);
}

EffectEntity::~EffectEntity() = default;

velk::SceneObject* EffectEntity::GetView() const { return effectTRS.Get(); }

bool EffectEntity::GetIsBindTransform() const { return GetView() != nullptr; }

void EffectEntity::SetSpeed(float speed) {
  if (speed == _speed) return;
  _speed = speed;
  for (velk::ParticleSystem* system : ParticleSystems())
    system->SetSimulationSpeed(speed);
}

float EffectEntity::GetLifeTime() {
  // Zero means no override. A negative, endless lifetime is kept like any other value.
  if (_lifeTime == 0.0f) _lifeTime = info.lifeTime;
  return _lifeTime;
}

float EffectEntity::GetAlpha() {
  // The first material with the colour property answers for the whole effect, and a fade starts
  // from this value.
  for (velk::Material* material : Materials())
    if (material->HasProperty(SHADER_COLOR_KEY)) return material->GetColor(SHADER_COLOR_KEY).a;
  return 0.0f;
}

void EffectEntity::SetAlpha(float alpha) {
  for (velk::Material* material : Materials())
    material->SetColor(SHADER_COLOR_KEY, velk::Color(1.0f, 1.0f, 1.0f, alpha));
  // Kept so that `Reset` can tell whether the alpha has to be restored.
  _alpha = alpha;
}

NArtToolkit::NArtGFXPlayer* EffectEntity::GetPlayer() {
  velk::SceneObject* view = GetView();
  if (!view) return nullptr;
  // The flag also remembers that no player was found, so a view without one is searched just once.
  if (!_playerLooked) {
    _player = view->GetComponent<NArtToolkit::NArtGFXPlayer>();
    _playerLooked = true;
  }
  return _player.Get();
}

// The returned list is a member refilled by each call: use it before calling again, and do not
// keep it. The search is marked done only with a view present, so a call made before loading does
// not fix the list as empty.
const std::vector<velk::ParticleSystem*>& EffectEntity::ParticleSystems() {
  _liveParticles.clear();
  velk::SceneObject* view = GetView();
  if (!view) return _liveParticles;
  if (!_particlesFound) {
    for (velk::ParticleSystem* system : view->GetComponentsInChildren<velk::ParticleSystem>(true))
      _particleSystems.emplace_back(system);
    _particlesFound = true;
  }
  for (const auto& system : _particleSystems)
    if (velk::ParticleSystem* live = system.Get()) _liveParticles.push_back(live);
  return _liveParticles;
}

const std::vector<velk::Material*>& EffectEntity::Materials() {
  velk::SceneObject* view = GetView();
  if (!_materialsCopied && view) CopyMaterials(*view);
  _liveMaterials.clear();
  // These copies are held by strong references, so the raw pointers handed out stay good while the
  // entity keeps them.
  for (const auto& material : _particleRenderMaterial)
    _liveMaterials.push_back(material.Get());
  return _liveMaterials;
}

void EffectEntity::CopyMaterials(velk::SceneObject& view) {
  _materialsCopied = true;
  // Each entity draws with copies of its own, so that fades and pauses of one never show on
  // another entity of the same template.
  for (velk::Renderer* renderer : view.GetComponentsInChildren<velk::Renderer>(true)) {
    auto* particles = dynamic_cast<velk::ParticleSystemRenderer*>(renderer);
    velk::Material* main = renderer->GetSharedMaterial();
    if (particles && particles->GetTrailMaterial()) {
      velk::Material* trail = particles->GetTrailMaterial();
      velk::Ref<velk::Material> mainCopy;
      if (main) {
        mainCopy = velk::Material::Copy(*main);
        renderer->SetSharedMaterial(mainCopy.Get());
        _particleRenderMaterial.push_back(mainCopy);
      }
      // A trail whose material has the same name as the main one shares its copy, giving one list
      // entry. A differing name gives two entries, and a renderer with no main material gives the
      // trail's copy alone.
      if (main && main->GetName() == trail->GetName()) {
        particles->SetTrailMaterial(mainCopy.Get());
      } else {
        velk::Ref<velk::Material> trailCopy = velk::Material::Copy(*trail);
        particles->SetTrailMaterial(trailCopy.Get());
        _particleRenderMaterial.push_back(trailCopy);
      }
    } else if (main) {
      velk::Ref<velk::Material> copy = velk::Material::Copy(*main);
      renderer->SetSharedMaterial(copy.Get());
      _particleRenderMaterial.push_back(copy);
    }
  }
}

void EffectEntity::BindTransform(velk::SceneObject* view) {
  effectTRS = view;
  if (!view) return;
  // The proxy is bound before the waiter is called, so the waiter receives a view that already has
  // its placement, layer and active state.
  effectLogicTRS->BindTransform(view->GetTransform());
  if (_bindTransformCallBack) {
    // Called through a local copy, because the waiter may itself replace or clear the stored
    // callback.
    BindTransformCallBack waiter = _bindTransformCallBack;
    waiter(view);
  }
}

void EffectEntity::GetBindTransform(BindTransformCallBack callBack) {
  if (velk::SceneObject* view = GetView()) {
    if (callBack) callBack(view);
    return;
  }
  _bindTransformCallBack = std::move(callBack);
}

void EffectEntity::SetViewActive(bool active) { effectLogicTRS->SetActive(active); }

void EffectEntity::SetLoop(bool loop) {
  for (velk::ParticleSystem* system : ParticleSystems()) {
    system->SetLoop(loop);
    // A system that has already stopped would not start by the loop flag alone, so it is rewound
    // and played. Running systems keep their current time.
    if (loop && !system->GetIsPlaying()) {
      system->SetTime(0.0f);
      system->Play(false);
    }
  }
}

void EffectEntity::FadeTo(float duration, float toAlpha, bool finishClose) {
  // The earlier fade is dropped without completing, so its `finishClose` cannot decide the fate of
  // this one.
  if (velk::Tween* running = _fadeTween.Get()) running->Kill(false);
  const uint32_t stamp = _useStamp;
  velk::Weak<EffectEntity> self(this);
  auto* tween = velk::TweenManager::To(
      this, [this]() { return GetAlpha(); }, [this](float alpha) { SetAlpha(alpha); }, toAlpha,
      duration);
  tween->OnComplete(velk::Delegate<void()>::Closure(this, [self, stamp, finishClose]() {
    EffectEntity* entity = self.Get();
    // The stamp guards against a fade that finishes after recycling. If it began at stamp 3 and
    // the entity has moved on to 4, the new use's `unUse` is left untouched.
    if (entity && entity->_useStamp == stamp) entity->unUse = finishClose;
  }));
  _fadeTween = tween;
}

void EffectEntity::SetParentEffectManager() {
  ShootEffectManager* manager = ShootEffectManager::TryInstance();
  // The proxy's `SetParent` throws on a null parent, so without a manager the entity stays where
  // it is attached.
  if (!manager) return;
  effectLogicTRS->SetParent(manager->GetTransform(), true);
}

void EffectEntity::Dissipation() {
  SetLoop(false);
  SetParentEffectManager();
  // The clock restarts together with the shorter lifetime. With a dissipation time of 1.5, the
  // effect gets 1.5 from this moment, however long it had already run.
  timeElapsed = 0.0f;
  _lifeTime = info.dissipationTime;
}

void EffectEntity::ClearTrailRenderPoint() {
  velk::SceneObject* view = GetView();
  if (!view) return;
  // Inactive parts too, found once: a reused view draws no trail from its old place when they
  // show again.
  if (!_trailsFound) {
    for (velk::TrailRenderer* trail : view->GetComponentsInChildren<velk::TrailRenderer>(true))
      _trails.emplace_back(trail);
    _trailsFound = true;
  }
  for (const auto& trail : _trails)
    if (velk::TrailRenderer* live = trail.Get()) live->Clear();
}

void EffectEntity::Pause() {
  if (!GetView()) return;
  // Only playing systems are paused, so that `Resume`, which restarts only paused ones, does not
  // revive a system that had already finished.
  for (velk::ParticleSystem* system : ParticleSystems())
    if (system->GetIsPlaying()) system->Pause(false);
  for (velk::Material* material : Materials())
    material->SetFloat(kAniSpeed, 0.0f);
}

void EffectEntity::Resume() {
  if (!GetView()) return;
  for (velk::ParticleSystem* system : ParticleSystems())
    if (system->GetIsPaused()) system->Play(false);
  for (velk::Material* material : Materials())
    material->SetFloat(kAniSpeed, 1.0f);
}

void EffectEntity::Reset() {
  unUse = false;
  timeElapsed = 0.0f;
  SetSpeed(1.0f);
  // Skipped at full alpha, because `SetAlpha` would copy the view's materials for an entity that
  // may never need its own.
  if (_alpha != 1.0f) SetAlpha(1.0f);
  SetViewActive(true);
  // Undoes the `SetLoop(false)` of `Dissipation`. The record read is the one the entity holds at
  // the time of this call.
  if (info.dissipationTime > 0.0f) SetLoop(true);
  effectLogicTRS->Reset();
  if (velk::Tween* fade = _fadeTween.Get()) fade->Kill(false);
  _fadeTween.Reset();
  // A lifetime kept from an earlier use (its record's, a written one or a dissipation time) would
  // end the new effect at the old time.
  _lifeTime = 0.0f;
  // A waiter left from the previous use must not receive the next view.
  _bindTransformCallBack = nullptr;
}

void EffectEntity::Destroy() {
  // The reference is cleared once released, so a second call does not release it again.
  if (assetReference) {
    assetReference->Release();
    assetReference = nullptr;
  }
  if (velk::SceneObject* view = GetView()) view->Destroy();
  effectTRS.Reset();
}

EffectHandle::EffectHandle(EffectEntity* entity)
    : _entity(entity), _stamp(entity ? entity->GetUseStamp() : 0) {}

// Null in two cases: the entity is gone, or its stamp has moved on. A handle made at stamp 5 stops
// answering as soon as `NextUse` makes it 6.
EffectEntity* EffectHandle::Get() const {
  EffectEntity* entity = _entity.Get();
  if (!entity || entity->GetUseStamp() != _stamp) return nullptr;
  return entity;
}

void EffectHandle::Close() const {
  if (EffectEntity* entity = Get()) entity->unUse = true;
}

// The proxy belongs to the entity and serves its later uses too, so fetch it through the handle
// each time instead of storing the pointer.
LTransform* EffectHandle::GetTransform() const {
  EffectEntity* entity = Get();
  return entity ? entity->effectLogicTRS.Get() : nullptr;
}

float EffectHandle::GetLifeTime() const {
  EffectEntity* entity = Get();
  return entity ? entity->GetLifeTime() : 0.0f;
}

void EffectHandle::SetLifeTime(float lifeTime) const {
  // Writing 0 removes the override, and the next read takes the record's lifetime again.
  if (EffectEntity* entity = Get()) entity->SetLifeTime(lifeTime);
}

void EffectHandle::SetSpeed(float speed) const {
  if (EffectEntity* entity = Get()) entity->SetSpeed(speed);
}

void EffectHandle::SetTimeElapsed(float time) const {
  if (EffectEntity* entity = Get()) entity->timeElapsed = time;
}

void EffectHandle::SetLoop(bool loop) const {
  if (EffectEntity* entity = Get()) entity->SetLoop(loop);
}

void EffectHandle::Dissipation() const {
  if (EffectEntity* entity = Get()) entity->Dissipation();
}

void EffectHandle::FadeTo(float duration, float toAlpha, bool finishClose) const {
  if (EffectEntity* entity = Get()) entity->FadeTo(duration, toAlpha, finishClose);
}

}  // namespace Velk::ShootingGame
