/*
 * Connects a pooled battle effect with its player component. A finished load goes into the
 * manager's queue, and the instance that arrives through OnInstance is hung under the manager's
 * root, has its player initialised and is then matched to whether the actor is enabled by now.
 * Start and Disable also go through PlayPS, which does nothing until both the instance and its
 * player exist.
 */
#include "battle/effects/actors/effect_actor.h"

#include "battle/effects/effect_mngr.h"
#include "common/effects/n_art_gfx_player.h"
#include "core/defines/game_define.h"
#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

EffectActor::EffectActor() = default;

NArtToolkit::NArtGFXPlayer* EffectActor::Player() const { return gfxPlayer.Get(); }

velk::Transform* EffectActor::GetrootTrans() const { return rootTrans.Get(); }

void EffectActor::SetrootTrans(velk::Transform* value) {
  rootTrans = velk::Weak<velk::Transform>(value);
}

void EffectActor::OnLoaded(velk::Object* asset) {
  if (isDestroyed) return;
  if (EffectMngr* manager = EffectMngr::TryInstance()) manager->PushInstQueue(this, asset);
}

void EffectActor::OnInstance(velk::SceneObject* instance) {
  // The base call comes first because it sets transform and isValid, which the lines below and
  // PlayPS depend on.
  ResActor::OnInstance(instance);
  velk::Transform* root = transform.Get();
  rootTrans = velk::Weak<velk::Transform>(root);
  if (EffectMngr* manager = EffectMngr::TryInstance(); manager && root) {
    root->SetParent(manager->GetRoot(), true);
  }
  auto* player = instance->GetComponent<NArtToolkit::NArtGFXPlayer>();
  gfxPlayer = velk::Weak<NArtToolkit::NArtGFXPlayer>(player);
  if (player) {
    player->Init();
    maxDuration = player->maxDuration;
  } else {
    velk::LogError("{}没有挂 NArtGFXPlayer 脚本", instance->GetName());
    maxDuration = 0.0f;
  }
  // Catches up on a Start that came before the instance, when PlayPS had no player to play.
  SyncStartState();
}

void EffectActor::SyncStartState() {
  // An instance that arrives after its actor was given back stays hidden with the actor.
  if (!isEnable) {
    if (velk::Transform* root = transform.Get()) {
      root->SetPosition(GameDefine::InvalidatePosition);
      root->GetSceneObject()->SetActive(false);
    }
  }
  PlayPS(isEnable);
}

void EffectActor::PlayPS(bool isPlay) {
  NArtToolkit::NArtGFXPlayer* player = gfxPlayer.Get();
  if (!isValid || !player) return;
  if (!isPlay) {
    player->Stop();
    return;
  }
  EffectMngr* manager = EffectMngr::TryInstance();
  // Without a manager the effect plays at High quality.
  const auto quality = manager ? manager->GetNArtEffectQuality() : NArtToolkit::GFXQuality::High;
  player->Play(quality, false);
}

float EffectActor::GetMaxDuration() const {
  const NArtToolkit::NArtGFXPlayer* player = gfxPlayer.Get();
  return player ? player->maxDuration : 0.0f;
}

void EffectActor::Enable() { ResActor::Enable(); }

void EffectActor::Start() {
  Actor::Start();
  PlayPS(true);
}

void EffectActor::Disable() {
  ResActor::Disable();
  // Hiding leaves isValid set, so PlayPS can still reach the player and stop it.
  PlayPS(false);
}

void EffectActor::Destroy() { ResActor::Destroy(); }
