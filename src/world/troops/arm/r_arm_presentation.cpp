// The render arm's sounds, touch collider, castle collision arena and move effect.
#include <algorithm>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "battle/audio/audio_source_actor.h"
#include "battle/audio/effect_audio_actor.h"
#include "battle/audio/effect_audio_manager.h"
#include "battle/skills/skill_config_manager.h"
#include "core/defines/game_define.h"
#include "engine/anim/template_instance.h"
#include "engine/base/log.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/troops/arm/arm_config_manager.h"
#include "world/troops/arm/arm_manager.h"
#include "world/troops/arm/l_arm.h"
#include "world/troops/arm/r_arm.h"
#include "world/troops/arm/r_arm_group.h"
#include "world/troops/effect/arm_effect_manager.h"
#include "world/troops/soldier/soldier.h"

namespace {

using ArmRState = GameDefine::ArmRState;

// A size at or below this counts as not configured, and RushBoxSize then falls back on the arm's
// bounds.
constexpr float kFlatSize = 0.00001f;
// Smallest width and depth of a box taken from the bounds: an arm 1.2 wide gets 3. The height has
// no such floor.
constexpr float kMinBoxSide = 3.0f;
constexpr float kMinMoveSpeed = 0.1f;
constexpr int32_t kFlyingSoldierType = 14;
constexpr int32_t kInfantrySoldierType = 1;
const velk::Vector3 kArenaRaise{0.0f, 0.1f, 0.0f};

// Ends each persistent sound of the map with its emitter and empties it.
void ReleaseSounds(SmallMap<int32_t, velk::Weak<EffectAudioActor>>& sounds) {
  // Without a manager nothing is released, but the map is still emptied, so no role counts as
  // playing afterwards.
  if (auto* effects = EffectAudioManager::TryInstance()) {
    for (auto& [role, sound] : sounds) {
      if (EffectAudioActor* actor = sound.Get()) effects->ReleasePersistentEffectAudio(actor, true);
    }
  }
  sounds.clear();
}

}  // namespace

// Starts a role's looping sound on an emitter that rides on the arm, and keeps it under the role.
void RArm::StartRoleSound(SmallMap<int32_t, velk::Weak<EffectAudioActor>>& sounds, AudioGroup group,
                          int32_t role, const std::string& path) {
  // Each early return leaves the map untouched, so the role counts as silent and the next check
  // tries again.
  EffectAudioManager* effects = EffectAudioManager::TryInstance();
  if (path.empty() || !effects) return;
  EffectAudioActor* sound = effects->SpwanPersistentEffectAudio(group, path, 0.0f, nullptr, true);
  AudioSourceActor* source = sound ? sound->GetArmyAudioSource() : nullptr;
  if (!source) return;
  source->SetRoot(target.Get(), velk::Vector3{});
  // The entry is weak, but callers test only its key: a role whose emitter is gone still counts as
  // playing until its entry is erased.
  sounds[role] = velk::Weak<EffectAudioActor>(sound);
}

// Plays one loop per soldier id, not per soldier: once the first of ten soldiers with id 5 has
// started its sound, the key in playingFightSound makes the other nine skip.
void RArm::CheckPlayBattleSound() {
  if (!isInitSoldier) return;
  if (_curRState != ArmRState::IN_FIGHT && _curRState != ArmRState::FightMove) {
    CloseAllBattleSound();
    return;
  }
  const bool moving = _curRState == ArmRState::FightMove;
  for (const velk::Ref<RArmGroup>& group : groupList) {
    if (!group) continue;
    for (const SoldierSlot& slot : group->GetSoldierSlots()) {
      // A slot outlives its soldier until the group's next walk, so null is normal here.
      const Soldier* soldier = slot.Get();
      if (!soldier) continue;
      const int32_t key = soldier->GetID();
      // Foot soldiers fall silent while their arm closes in; so does every role after them.
      if (soldier->Type == kInfantrySoldierType && moving) {
        if (auto found = playingFightSound.find(key); found != playingFightSound.end()) {
          EffectAudioManager* effects = EffectAudioManager::TryInstance();
          if (EffectAudioActor* sound = found->second.Get(); effects && sound)
            effects->ReleasePersistentEffectAudio(sound, true);
          // Erased even when the emitter is already gone; otherwise the role would stay silent
          // when the arm returns to IN_FIGHT.
          playingFightSound.erase(found);
        }
        return;
      }
      if (playingFightSound.contains(key) || !ArmManager::Instance()->IsShowAudio()) continue;
      StartRoleSound(playingFightSound, AudioGroup::War, key,
                     SkillConfigManager::Instance()->GetRoleAttackSound(key));
    }
  }
}

void RArm::CloseAllBattleSound() { ReleaseSounds(playingFightSound); }

// Runs in every state but IDLE and IN_FIGHT, so in FightMove the march loops can sound beside the
// battle loops.
void RArm::CheckPlayRunSound() {
  if (!isInitSoldier) return;
  if (_curRState == ArmRState::IDLE || _curRState == ArmRState::IN_FIGHT) {
    CloseAllRunSound();
    return;
  }
  // Asked only after the stop above, so running sounds can end while audio is switched off.
  if (!ArmManager::Instance()->IsShowAudio()) return;
  for (const velk::Ref<RArmGroup>& group : groupList) {
    if (!group) continue;
    for (const SoldierSlot& slot : group->GetSoldierSlots()) {
      const Soldier* soldier = slot.Get();
      if (!soldier || playingRunSound.contains(soldier->GetID())) continue;
      StartRoleSound(playingRunSound, AudioGroup::March, soldier->GetID(),
                     SkillConfigManager::Instance()->GetRoleRunSound(soldier->GetID()));
    }
  }
}

void RArm::CloseAllRunSound() { ReleaseSounds(playingRunSound); }

// The touch box gives way to the arena and to stealth. Without a logic arm, only the arena flag
// decides.
bool RArm::CheckBoxShow() const {
  const LArm* arm = _lArm();
  return !bShowCollisionArena && !(arm && arm->_isStealth);
}

// Sizes the box in two stages: first from the stand group for the current level, then from the
// bounds if the width is still flat. With a configured size of (0, 0, 0) and bounds of (1, 2, 5),
// the first stage sets the height to 2, and the second gives (3, 2, 5) with the centre at height
// 1.
void RArm::RushBoxSize() {
  velk::BoxCollider* collider = _boxCollider.Get();
  const LArm* arm = _lArm();
  if (!collider || !arm) return;
  if (arm->formatGroupId > 0) {
    FormationGroupData* group = ArmConfigManager::Instance()->GetStandGroup(arm->formatGroupId);
    // An unknown stand group leaves the box exactly as it was, skipping the bounds too.
    if (!group) return;
    velk::Vector3 center = group->boxColliderOffect;
    velk::Vector3 size = group->boxColliderSize;
    if (currFormat == Format::Lodest) {
      center = group->boxColliderLodestOffect;
      size = group->boxColliderLodestSize;
    } else if (currFormat == Format::Lod) {
      center = group->boxColliderLodOffect;
      size = group->boxColliderLodSize;
    }
    // Only the height is flat here: it comes from the bounds, and the centre moves to half of it
    // so the box stands on the ground plane.
    if (size.y <= kFlatSize) {
      size.y = _bounds.Size().y;
      center.y = size.y * 0.5f;
    }
    collider->SetCenter(center);
    collider->SetSize(size);
  }
  // Reads the collider back, so an arm without a stand group keeps a width it already has. At
  // Lodest a flat width stays flat.
  if (collider->GetSize().x < kFlatSize && currFormat != Format::Lodest) {
    const velk::Vector3 bounds = _bounds.Size();
    const velk::Vector3 size{std::max(kMinBoxSide, bounds.x), bounds.y,
                             std::max(kMinBoxSide, bounds.z)};
    velk::Vector3 center = collider->GetCenter();
    center.y = size.y * 0.5f;
    collider->SetSize(size);
    collider->SetCenter(center);
  }
}

void RArm::ShowCastleCollisionArena(bool visible) {
  // Set first, because CheckBoxShow below and OnArenaLoaded later both read it.
  bShowCollisionArena = visible;
  LArm* arm = _lArm();
  if (!arm) return;
  int32_t scale = 0;
  std::string arenaPath;
  ArmManager::Instance()->GetPlaceArmArena(arm->luaArmType, 0, scale, arenaPath);
  if (velk::BoxCollider* collider = _boxCollider.Get()) collider->SetEnabled(CheckBoxShow());
  // A scale of 0 means no arena for this arm type; the touch box has already been switched by
  // then.
  if (scale == 0) return;
  velk::Transform* arena = castleArena.Get();
  if (!visible) {
    if (arena) {
      // Hidden by scale rather than destroyed, so the next show reuses it without a load.
      arena->SetLocalScale(velk::Vector3::Zero());
      arm->collisionSize = 0.0f;
    }
    return;
  }
  if (!arena) {
    const std::string key = GameDefine::CASTLEARENA_PATH;
    if (auto held = _releaseRef.find(key); held != _releaseRef.end()) {
      // The earlier load under this key is released before its entry is replaced, so the arm holds
      // one at most.
      if (held->second) held->second->Release();
      _releaseRef.erase(held);
    }
    // Kept for OnArenaLoaded, which is not passed a scale, and stored before the load is
    // requested.
    _pendingArenaScale = float(scale);
    _releaseRef[key] = ResManager::Instance()->AsyncLoad(
        key, ResManager::LoadCallback(this, &RArm::OnArenaLoaded));
    return;
  }
  ApplyArenaScale(float(scale));
}

void RArm::ApplyArenaScale(float scale) {
  LArm* arm = _lArm();
  velk::Transform* arena = castleArena.Get();
  if (!arm || !arena) return;
  // Hidden soldiers hide the arena but keep its collision size: scale 4 then draws at 0 while
  // collisionSize is 4.
  arena->SetLocalScale(velk::Vector3::One() * scale * (arm->isShowSolider ? 1.0f : 0.0f));
  arm->collisionSize = scale;
}

void RArm::OnArenaLoaded(velk::Object* loaded) {
  // The arena was hidden while loading. Nothing is instantiated, and the next show requests it
  // again.
  if (!bShowCollisionArena) return;
  // One arena per arm: a second load that finishes finds the first one in place.
  if (castleArena) return;
  // The arena may be a prefab or a model asset; both instantiate the same way.
  velk::Transform* root = Root();
  if (!velk::IsTemplateAsset(loaded)) {
    velk::LogError("RArm: {} did not load", GameDefine::CASTLEARENA_PATH);
    return;
  }
  if (!root) return;
  velk::SceneObject* instance = velk::InstantiateTemplate(loaded, root);
  if (!instance) return;
  velk::Transform* arena = instance->GetTransform();
  arena->SetLocalPosition(GameDefine::CITY_OFFSET_View + kArenaRaise);
  // Must precede the two calls below, which return at once while castleArena is null.
  castleArena = arena;
  ApplyArenaScale(_pendingArenaScale);
  ShowCollisionState(true);
  _releaseGameObjs[GameDefine::CASTLEARENA_PATH] = instance;
}

// Tints the arena white when true and pure red when false, since only green and blue follow the
// flag.
void RArm::ShowCollisionState(bool vaild) {
  velk::Transform* arena = castleArena.Get();
  if (!arena) return;
  auto* renderer = arena->GetSceneObject()->GetComponentInChildren<velk::MeshRenderer>(true);
  instancRenderer = renderer;
  if (!renderer) return;
  if (!arenaMPB) arenaMPB = velk::MakeRef<velk::MaterialPropertyBlock>();
  renderer->GetPropertyBlock(*arenaMPB);
  const float v = vaild ? 1.0f : 0.0f;
  arenaMPB->SetColor("_Color", velk::Color(1.0f, v, v, 1.0f));
  renderer->SetPropertyBlock(arenaMPB.Get());
}

void RArm::ShowMoveEffect() {
  const LArm* arm = _lArm();
  if (!arm || arm->AType == ArmType::NEWCITYHUMEN) return;
  if (arm->Speed < kMinMoveSpeed || currFormat == Format::Disable || arm->_isStealth) return;
  bool walksOnGround = false;
  for (const auto& data : formatData) {
    if (!data) continue;
    for (const PositionNewParam& stand : data->PositionParams)
      walksOnGround = walksOnGround || stand.soldierData.TypeId != kFlyingSoldierType;
  }
  // One stand of another type is enough: a mixed formation shows the effect, while one made only
  // of type 14, or without stands, does not.
  if (!walksOnGround) return;
  if (arm->AType == ArmType::MONSTER && !arm->isInFighting) return;
  ArmEffectManager::Instance()->ShowArmEffect(GetArmId(), ArmEffectType::MoveEffect,
                                              CurMoveEffectPath(), 1.0f,
                                              std::vector<ArmEffectParm>());
}

// Returns a reference, so the empty case needs a static string that outlives the call.
const std::string& RArm::CurMoveEffectPath() const {
  static const std::string kNone;
  return _curMoveEffectPath ? *_curMoveEffectPath : kNone;
}

void RArm::ReceiveMoveEffect() {
  if (ArmEffectManager* effects = ArmEffectManager::TryInstance())
    effects->Reveive(GetArmId(), CurMoveEffectPath(), false);
}

void RArm::ChangeMoveEffect(const std::string& path) {
  if (path.empty() || path == CurMoveEffectPath()) return;
  // Comes before the path changes, because ReceiveMoveEffect takes back the effect under the
  // current path.
  ReceiveMoveEffect();
  _curMoveEffectPath = ArmEffectManager::Instance()->SharePath(path);
  ShowMoveEffect();
}

void RArm::RushBoxSizeUnlessDisabled() {
  if (!_boxCollider) return;
  if (currFormat == Format::Disable) {
    EmptyBox();
    return;
  }
  // The qualified name bypasses virtual dispatch; an override that calls this helper would
  // otherwise recurse without end.
  RArm::RushBoxSize();
}

// Leaves the enabled flag alone. The zero width also makes a later RArm::RushBoxSize measure the
// bounds again, except at Lodest.
void RArm::EmptyBox() {
  if (velk::BoxCollider* collider = _boxCollider.Get()) collider->SetSize(velk::Vector3::Zero());
}
