/*
 * Plays effects made of three groups of scene objects and particle systems. A normal play spreads
 * the activations through the action queue under each group's Uid, while a direct play performs
 * them at once. The player caps the requested quality by the device level, starts the groups and
 * holds the screen grab under its own key. Init must give the groups their keys before a queued
 * play, and stopping or destroying withdraws what is still queued. A quality change replays a
 * running effect from the quality last requested.
 */
#include "common/effects/n_art_gfx_player.h"

#include <algorithm>
#include <atomic>

#include "common/effects/effect_player_hooks.h"
#include "core/events/event_manager.h"
#include "core/events/event_type.h"
#include "core/sequence/action_sequence_manager.h"
#include "engine/anim/animation.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/particles/particle_system.h"
#include "engine/particles/particle_system_renderer.h"
#include "engine/scene/scene_object.h"

namespace NArtToolkit {

namespace {

// Keys of players (grab registrations) and groups (action queues): unique for the process.
std::atomic<int32_t> gNextKey{1};

// Returns the value before the increment, so the first key is 1. Players and groups draw from the
// same counter and never share a key until it wraps.
int32_t NextKey() { return gNextKey.fetch_add(1); }

void SetActive(const velk::Weak<velk::SceneObject>& member, bool active) {
  if (velk::SceneObject* object = member.Get()) object->SetActive(active);
}

}  // namespace

// The group counts as playing as soon as its actions are queued, before its members are visible. A
// repeated call therefore queues nothing more.
void GFXLevel::Play() {
  if (_isPlay) {
    UnRegisterBatch();
    return;
  }
  ActionSequenceManager* queue = ActionSequenceManager::TryInstance();
  // Withdraws leftovers of an earlier play under this key, which would otherwise run in addition
  // to the new ones.
  if (queue) queue->RemoveAction(ActionSeqEnum::GFXPlayer, Uid);
  for (const auto& member : res) {
    if (!member) continue;
    if (!queue) {
      SetActive(member, true);
      continue;
    }
    // The action holds a weak reference, so a member destroyed before its turn is skipped.
    velk::Weak<velk::SceneObject> weak = member;
    queue->AppendAction(
        ActionSeqEnum::GFXPlayer, Uid,
        ActionSequenceManager::Action::Closure(nullptr, [weak] { SetActive(weak, true); }));
  }
  // Systems are queued after the objects, so that activation comes first and Play does not meet an
  // object that is still inactive.
  for (const auto& weak : pss) {
    velk::ParticleSystem* system = weak.Get();
    if (!system) continue;
    // One that plays on wake starts when its object is activated.
    if (system->GetPlayOnAwake() || !queue) {
      system->SetEmissionEnabled(true);
      // Reached without a queue as well; a system that plays on wake was started by its object's
      // activation and must not be started twice.
      if (!system->GetPlayOnAwake()) system->Play();
      continue;
    }
    velk::Weak<velk::ParticleSystem> later = weak;
    queue->AppendAction(ActionSeqEnum::GFXPlayer, Uid,
                        ActionSequenceManager::Action::Closure(nullptr, [later] {
                          if (velk::ParticleSystem* system = later.Get()) {
                            system->SetEmissionEnabled(true);
                            system->Play();
                          }
                        }));
  }
  _isPlay = true;
}

// A spread play still in the queue already counts as playing, so this call leaves it to finish
// there.
void GFXLevel::PlayDirect() {
  if (_isPlay) return;
  for (const auto& member : res)
    SetActive(member, true);
  for (const auto& weak : pss) {
    velk::ParticleSystem* system = weak.Get();
    if (!system) continue;
    system->SetEmissionEnabled(true);
    if (!system->GetPlayOnAwake()) system->Play(true);
  }
  _isPlay = true;
}

void GFXLevel::StopDirect(bool isForce) {
  // Activations still queued from a spread play would show members of a stopped effect.
  if (ActionSequenceManager* queue = ActionSequenceManager::TryInstance()) {
    queue->RemoveAction(ActionSeqEnum::GFXPlayer, Uid);
  }
  // With isForce the members are switched off even if the group was never played, for example when
  // they were active in the scene from the start.
  if (isForce || _isPlay) {
    for (const auto& member : res)
      SetActive(member, false);
    for (const auto& weak : pss) {
      velk::ParticleSystem* system = weak.Get();
      if (!system) continue;
      system->SetEmissionEnabled(false);
      system->Stop(true, velk::ParticleSystemStopBehavior::StopEmittingAndClear);
    }
    _isPlay = false;
  }
  UnRegisterBatch();
}

void GFXLevel::Destroy() {
  if (ActionSequenceManager* queue = ActionSequenceManager::TryInstance()) {
    // Must precede the reset of Uid, since the queued actions can be found only under the old key.
    queue->RemoveAction(ActionSeqEnum::GFXPlayer, Uid);
  }
  Uid = -1;
  UnRegisterBatch();
}

NArtGFXPlayer::NArtGFXPlayer() = default;

NArtGFXPlayer::~NArtGFXPlayer() = default;

// Prepares what later calls rely on: SetRunSpeed uses the block without a null check, and
// _hashCode identifies this player when it holds or releases the grab. The lists are weak, so
// children destroyed later are skipped.
void NArtGFXPlayer::OnCreate() {
  block = velk::MakeRef<velk::MaterialPropertyBlock>();
  _hashCode = NextKey();
  allPs.clear();
  allAnimation.clear();
  if (velk::SceneObject* object = GetSceneObject()) {
    for (velk::ParticleSystem* system : object->GetComponentsInChildren<velk::ParticleSystem>(true))
      allPs.emplace_back(system);
    for (velk::Animation* clips : object->GetComponentsInChildren<velk::Animation>(true))
      allAnimation.emplace_back(clips);
  }
}

// A player on the object itself takes precedence over one further down.
NArtGFXPlayer* NArtGFXPlayer::Of(velk::SceneObject* object) {
  if (!object) return nullptr;
  if (auto* own = object->GetComponent<NArtGFXPlayer>()) return own;
  return object->GetComponentInChildren<NArtGFXPlayer>(true);
}

GFXQuality NArtGFXPlayer::WorldQuality() {
  const EffectPlayerHooks& hooks = EffectPlayer();
  return hooks.worldQuality ? static_cast<GFXQuality>(hooks.worldQuality()) : GFXQuality::High;
}

void NArtGFXPlayer::PlayWorld(velk::SceneObject* object, bool init) {
  NArtGFXPlayer* player = Of(object);
  if (!player) return;
  if (init) player->Init();
  player->Play(WorldQuality(), false);
}

void NArtGFXPlayer::StopOf(velk::SceneObject* object) {
  if (NArtGFXPlayer* player = Of(object)) player->Stop();
}

// Uid is the key under which a group queues and withdraws its actions. Distinct keys keep the stop
// of one group from removing the activations of another.
void NArtGFXPlayer::Init() {
  for (GFXLevel* group : {&LODHigh, &LODMedium, &LODLow}) {
    group->Uid = NextKey();
    group->IsUseBatch = IsStatic;
  }
}

void NArtGFXPlayer::Play(GFXQuality quality, bool playDirect) {
  // Keeps the request before the device cap. If the device level falls from 2 to 1 and later
  // returns to 2, a request for 2 can then be restored by OnQualityChange.
  _lastSetPlayQuality = quality;
  if (velk::SceneObject* object = GetSceneObject()) object->SetActive(true);
  int32_t level = static_cast<int32_t>(quality);
  const EffectPlayerHooks& hooks = EffectPlayer();
  if (std::optional<int32_t> device =
          hooks.deviceLevel ? hooks.deviceLevel(affectedByTerrainLOD) : std::nullopt) {
    // The device can lower the request but not raise it: device 1 with request 2 gives 1, and
    // device 2 with request 1 also gives 1.
    level = std::min(*device, level);
  }
  // A negative level, such as a device level of -1, ends the call before any group plays or the
  // grab is held. With allowDisable off, the effect plays regardless.
  if (level < 0 && allowDisable) return;
  _isPlay = true;
  Quality = level;
  for (GFXLevel* group : {&LODHigh, &LODMedium, &LODLow}) {
    if (playDirect) {
      group->PlayDirect();
    } else {
      group->Play();
    }
  }
  if (IsNeedGrab && hooks.holdGrab) hooks.holdGrab(_hashCode);
}

void NArtGFXPlayer::Stop() {
  _isPlay = false;
  for (GFXLevel* group : {&LODHigh, &LODMedium, &LODLow})
    group->Stop();
  ReleaseGrab();
}

// Stop, OnDisable and DestroyPlayer all come here, so the same key can be released repeatedly or
// without having been held; the installed hook has to accept that.
void NArtGFXPlayer::ReleaseGrab() {
  if (!IsNeedGrab) return;
  if (const EffectPlayerHooks& hooks = EffectPlayer(); hooks.releaseGrab) {
    hooks.releaseGrab(_hashCode);
  }
}

void NArtGFXPlayer::PlayAnimation() {
  for (const auto& weak : allAnimation) {
    if (velk::Animation* clips = weak.Get()) clips->Play();
  }
}

void NArtGFXPlayer::StopAnimation() {
  for (const auto& weak : allAnimation) {
    if (velk::Animation* clips = weak.Get()) clips->Stop();
  }
}

// Any speed below 1 counts as slow: 0.5 sets _EnableDark to 1 and _AniSpeed to 0, while 1 or 2
// sets them to 0 and 1. Particles and animation states take the exact speed.
void NArtGFXPlayer::SetRunSpeed(float speed) {
  const bool slow = speed < 1.0f;
  for (const auto& weak : allPs) {
    velk::ParticleSystem* system = weak.Get();
    if (!system) continue;
    if (velk::ParticleSystemRenderer* renderer = system->GetRenderer()) {
      // The block is shared by all systems, so it is refilled from each renderer first; this keeps
      // the renderer's other properties and avoids carrying over those of the previous one.
      renderer->GetPropertyBlock(*block);
      block->SetFloat("_EnableDark", slow ? 1.0f : 0.0f);
      block->SetFloat("_AniSpeed", slow ? 0.0f : 1.0f);
      renderer->SetPropertyBlock(block.Get());
    }
    system->SetSimulationSpeed(speed);
  }
  for (const auto& weak : allAnimation) {
    velk::Animation* clips = weak.Get();
    if (!clips) continue;
    for (velk::AnimationState* state : clips->GetStates())
      state->SetSpeed(speed);
  }
}

void NArtGFXPlayer::UnRegisterBatch() {
  for (GFXLevel* group : {&LODHigh, &LODMedium, &LODLow})
    group->UnRegisterBatch();
}

void NArtGFXPlayer::DestroyPlayer() {
  ReleaseGrab();
  for (GFXLevel* group : {&LODHigh, &LODMedium, &LODLow})
    group->Destroy();
}

void NArtGFXPlayer::RunTimeContextMenuPlayHigh() {
  // Stopping comes first because a group that is still playing would return early from Play.
  Stop();
  Play(GFXQuality::High, false);
}

void NArtGFXPlayer::RunTimeContextMenuPlayMiddle() {
  Stop();
  Play(GFXQuality::Medium, false);
}

void NArtGFXPlayer::RunTimeContextMenuPlayLow() {
  Stop();
  Play(GFXQuality::Low, false);
}

void NArtGFXPlayer::OnEnable() {
  if (IsAutoPlay) {
    Init();
    Play(GFXQuality::High, false);
  }
  // Guards against a second registration, which would make one quality change call the handler
  // twice.
  if (_listening) return;
  EventManager::Instance()->AddListener(EEventType::GameQualityChangeEvent,
                                        MessageListener(this, &NArtGFXPlayer::OnQualityChange));
  _listening = true;
}

void NArtGFXPlayer::OnDisable() {
  UnRegisterBatch();
  ReleaseGrab();
  if (!_listening) return;
  _listening = false;
  // The event manager may already be gone at shutdown, and asking with TryInstance avoids creating
  // it again. The listener is rebuilt from the same object and method so that it matches the one
  // added.
  if (EventManager* events = EventManager::TryInstance()) {
    events->RemoveListener(int32_t(EEventType::GameQualityChangeEvent),
                           MessageListener(this, &NArtGFXPlayer::OnQualityChange));
  }
}

void NArtGFXPlayer::OnDestroy() {
  DestroyPlayer();
  velk::Component::OnDestroy();
}

void NArtGFXPlayer::OnQualityChange(IMessage*) {
  // A stopped effect ignores the change; it is capped by the new device level when it next plays.
  if (_isPlay) Play(_lastSetPlayQuality, true);
}

void NArtPropsBlock::OnEnable() {
  if (isBake) return;
  auto fresh = velk::MakeRef<velk::MaterialPropertyBlock>();
  SetMaterailProperty(fresh.Get());
}

// Values and renderers are paired by index: {3, 7} gives the first renderer 3 and the second 7. If
// the lengths differ, nothing is applied, and a missing renderer is skipped without shifting the
// pairs after it.
void NArtPropsBlock::SetMaterailProperty(velk::MaterialPropertyBlock* block) {
  if (!block || PropName.empty() || PropInts.empty()) return;
  if (PropInts.size() != MeshRenderers.size()) return;
  for (size_t i = 0; i < PropInts.size(); ++i) {
    block->SetInt(PropName, PropInts[i]);
    if (velk::MeshRenderer* renderer = MeshRenderers[i].Get()) renderer->SetPropertyBlock(block);
  }
}

}  // namespace NArtToolkit
