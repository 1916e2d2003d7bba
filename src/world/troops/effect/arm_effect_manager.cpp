/*
 * Keeps one live effect per arm and asset path and recycles the effect objects through a pool.
 * Showing finds the entry or spawns one; hiding either tells the effect to close or queues its uid
 * and path in `deleteList`. Apart from Destroy, only Tick takes entries out: it drains the queue
 * first, then ticks what is left and queues the effects that wait to be received. A queued effect
 * can therefore still be found, and shown again, until the next tick.
 */
#include "world/troops/effect/arm_effect_manager.h"

#include <algorithm>

#include "core/pool/actor_pool.h"
#include "engine/base/log.h"
#include "engine/math/vector3.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_manager.h"
#include "world/troops/arm/arm_manager.h"

namespace {

/// The pool key: the path, and the kind, so a path used with two kinds never hands out the
/// wrong one.
std::string PoolKey(const std::string& path, ArmEffectType type) {
  return path + '#' + std::to_string(static_cast<int32_t>(type));
}

// Turns a value that is no enumerator, such as a bad number cast to the enumeration, into Common.
// This runs before the pool key is built, so the key, the class spawned and the kind stored on the
// effect all agree.
ArmEffectType KindOf(ArmEffectType type) {
  switch (type) {
    case ArmEffectType::Common:
    case ArmEffectType::MoveEffect:
    case ArmEffectType::EnmyEffect:
    case ArmEffectType::LineEffect:
    case ArmEffectType::ArmLodObj:
    case ArmEffectType::ArmPreObj:
    case ArmEffectType::NotFollowPos:
    case ArmEffectType::MoveDir:
      return type;
  }
  return ArmEffectType::Common;
}

template <class T>
velk::Ref<ArmEffectBase> SpawnKind(ActorPoolKeyManager<std::string>& pool, const std::string& key,
                                   ArmEffectType kind) {
  velk::Ref<T> made;
  pool.Spwan<T>(key, made);
  // Tick reads this kind back to rebuild the pool key, so it must be the kind that `key` was made
  // with.
  made->Kind(kind);
  return velk::Ref<ArmEffectBase>(made.Get());
}

}  // namespace

ArmEffectManager::ArmEffectManager()
    : _armEffectPool(std::make_unique<ActorPoolKeyManager<std::string>>(kIdleCap)) {}

// Defined here because the header only declares the pool class, and `unique_ptr` needs the
// complete type to delete it.
ArmEffectManager::~ArmEffectManager() = default;

void ArmEffectManager::Start() {
  ModuleManager::Start();
  // Start may run again, through GetRoot for one, so a root that still exists is kept.
  if (!_rArmRoot) {
    velk::SceneObject* root = velk::SceneObject::Create("ArmEffect");
    root->KeepAcrossSceneLoads();
    _rArmRoot = root;
  }
  ReadFightEffects();
}

void ArmEffectManager::ReadFightEffects() {
  // Cleared before the script checks, so without a usable table the map is empty and the fight
  // effect calls do nothing.
  _armTypeFightEffect.clear();
  LuaManager* scripts = LuaManager::TryInstance();
  if (!scripts || !scripts->LuaEnvExist()) return;
  auto results = scripts->CallLuaFunc("GlobalConfig.SoldierTypeEffect", {});
  if (!results || results->empty() || results->front().GetKind() != velk::LuaValue::Kind::Table)
    return;
  for (const auto& [key, value] : results->front().AsTable().Entries()) {
    if (key.GetKind() != velk::LuaValue::Kind::Integer ||
        value.GetKind() != velk::LuaValue::Kind::String) {
      velk::LogError(
          "ArmEffectManager: GlobalConfig.SoldierTypeEffect has a {} key with a {}, "
          "skipped",
          key.KindName(), value.KindName());
      // One bad entry costs only itself; the rest of the table is still read.
      continue;
    }
    _armTypeFightEffect[int32_t(key.AsInteger())] = value.AsString();
  }
}

velk::Transform* ArmEffectManager::GetRoot() {
  if (!_rArmRoot) {
    Start();
    velk::LogError("在注册前使用 ArmEffectManager");
  }
  velk::SceneObject* root = _rArmRoot.Get();
  return root ? root->GetTransform() : nullptr;
}

int32_t ArmEffectManager::IndexOf(const PathEffects& effects, const std::string& path) {
  for (size_t i = 0; i < effects.size(); ++i) {
    if (*effects[i].path == path) return int32_t(i);
  }
  return -1;
}

// Remembers only the last path: asking for A, A, B makes two strings, and asking for A again makes
// a third. Callers may share a string but must compare paths by text, as IndexOf does.
std::shared_ptr<const std::string> ArmEffectManager::SharePath(const std::string& path) {
  if (!_sharedPath || *_sharedPath != path) _sharedPath = std::make_shared<const std::string>(path);
  return _sharedPath;
}

ArmEffectBase* ArmEffectManager::Find(int64_t uid, const std::string& path) const {
  const PathEffects* effects = _armEffect.Find(uid);
  if (!effects) return nullptr;
  const int32_t at = IndexOf(*effects, path);
  return at < 0 ? nullptr : (*effects)[size_t(at)].effect.Get();
}

velk::Ref<ArmEffectBase> ArmEffectManager::Spawn(ArmEffectType effectType,
                                                 const std::string& path) {
  const ArmEffectType kind = KindOf(effectType);
  const std::string key = PoolKey(path, kind);
  ActorPoolKeyManager<std::string>& pool = *_armEffectPool;
  switch (kind) {
    case ArmEffectType::MoveEffect:
      return SpawnKind<ArmMoveEffect>(pool, key, kind);
    case ArmEffectType::EnmyEffect:
      return SpawnKind<ArmTargetEffect>(pool, key, kind);
    case ArmEffectType::LineEffect:
      return SpawnKind<ArmLineEffect>(pool, key, kind);
    case ArmEffectType::ArmLodObj:
      return SpawnKind<ArmLodEffect>(pool, key, kind);
    case ArmEffectType::ArmPreObj:
      return SpawnKind<ArmPreEffect>(pool, key, kind);
    case ArmEffectType::NotFollowPos:
      return SpawnKind<ArmNotFollowEffect>(pool, key, kind);
    case ArmEffectType::MoveDir:
      return SpawnKind<ArmFollowDirEffect>(pool, key, kind);
    case ArmEffectType::Common:
      break;
  }
  return SpawnKind<ArmCommonEffect>(pool, key, kind);
}

void ArmEffectManager::ShowArmEffect(int64_t uid, ArmEffectType effectType, const std::string& path,
                                     float scale, std::vector<ArmEffectParm> parms) {
  // An arm that is not known to the arm manager gets no effect.
  if (!ArmManager::Instance()->GetRArmy(uid)) return;
  if (ArmEffectBase* found = Find(uid, path)) {
    // A live effect is only shown again: the type, scale and parameters of this call are not
    // applied to it.
    found->ReShowEffectData();
    for (auto it = deleteList.rbegin(); it != deleteList.rend(); ++it) {
      if (it->first == uid && it->second == path) {
        // Takes back a pending removal, which would otherwise end the effect at the next tick. A
        // reverse iterator's `base()` lies one place behind its element: for the entry at index 1,
        // `it.base()` is index 2 and `std::next(it).base()` is index 1, the one to erase.
        deleteList.erase(std::next(it).base());
        break;
      }
    }
    return;
  }
  velk::Ref<ArmEffectBase> effect = Spawn(effectType, path);
  effect->Start();
  PathEffects* effects = _armEffect.Find(uid);
  if (!effects) effects = &_armEffect.Set(uid, PathEffects());
  effects->push_back({SharePath(path), effect});
  // Runs after the entry is listed, so a Find made from inside this call already meets the effect.
  effect->SetEffectData(uid, path, scale, std::move(parms));
}

// Only tells the effect to close. Its entry stays listed until Tick sees it waiting to be received
// and queues it.
void ArmEffectManager::Reveive(int64_t uid, const std::string& path, bool isIm) {
  ArmEffectBase* effect = Find(uid, path);
  if (!effect) return;
  if (isIm) {
    effect->CloseEffectImmediately();
  } else {
    effect->CloseEffect();
  }
}

void ArmEffectManager::ReveiveImmediately(int64_t uid, const std::string& path) {
  // Nothing is removed yet, which keeps this usable while the lists are being walked. A pair that
  // matches no live effect is skipped by Tick.
  deleteList.emplace_back(uid, path);
}

void ArmEffectManager::ReveiveAll(int64_t uid) {
  const PathEffects* effects = _armEffect.Find(uid);
  if (!effects) return;
  for (const PathEffect& entry : *effects) {
    if (dynamic_cast<const ArmNotFollowEffect*>(entry.effect.Get())) continue;
    deleteList.emplace_back(uid, *entry.path);
  }
}

void ArmEffectManager::ShowArmFightEffect(int32_t type, int64_t ArmId, ArmEffectType effectType,
                                          float scale) {
  auto found = _armTypeFightEffect.find(type);
  if (found == _armTypeFightEffect.end()) return;
  ShowArmEffect(ArmId, effectType, found->second, scale, std::vector<ArmEffectParm>());
}

void ArmEffectManager::HideArmFightEffect(int32_t type, int64_t ArmId) {
  auto found = _armTypeFightEffect.find(type);
  if (found == _armTypeFightEffect.end()) return;
  // Always the gradual close, never the immediate one.
  Reveive(ArmId, found->second, false);
}

void ArmEffectManager::Tick(float deltaTime) {
  // The two lists trade places, so that neither gives up its storage from frame to frame.
  _removals.swap(deleteList);
  // The swap brought in last tick's emptied list. Requests made while the removals below run land
  // in it and wait for the next tick, so the loop never walks a list that grows.
  deleteList.clear();
  bool removed = false;
  for (auto it = _removals.rbegin(); it != _removals.rend(); ++it) {
    PathEffects* effects = _armEffect.Find(it->first);
    if (!effects) continue;
    const int32_t at = IndexOf(*effects, it->second);
    // A pair queued twice ends here the second time, since its entry is already gone.
    if (at < 0) continue;
    // Holds the effect across the erase, which drops the list's own reference, until the pool has
    // taken it back.
    velk::Ref<ArmEffectBase> effect = (*effects)[size_t(at)].effect;
    effects->erase(effects->begin() + at);
    effect->Receive();
    effect->ForgetArm();
    _armEffectPool->Close(PoolKey(it->second, effect->Kind()), effect.Get());
    removed = true;
  }
  _removals.clear();
  // Only a removal empties an arm's list.
  if (removed) {
    _armEffect.RemoveIf([](int64_t, const PathEffects& effects) { return effects.empty(); });
  }
  // An effect's tick may show or hide effects: each step reads the lists where they are now.
  for (auto arm = _armEffect.begin(); arm != _armEffect.end(); ++arm) {
    for (size_t i = 0; i < arm->value.size(); ++i) {
      ArmEffectBase* effect = arm->value[i].effect.Get();
      if (!effect) continue;
      // Keeps the effect alive through its own tick, even if that tick takes it out of the list.
      const velk::Ref<ArmEffectBase> keep(effect);
      effect->Tick(deltaTime);
      if (!effect->IsWaitReceive()) continue;
      // The tick may have changed the list, so the slot must still hold this effect before its
      // path is queued. The removal itself comes at the start of the next tick.
      if (i >= arm->value.size() || arm->value[i].effect.Get() != effect) continue;
      deleteList.emplace_back(arm->key, *arm->value[i].path);
    }
  }
}

void ArmEffectManager::Destroy() {
  _armEffect.Clear();
  deleteList.clear();
  _sharedPath.reset();
  // The root is held weakly, so it may already be gone.
  if (velk::SceneObject* root = _rArmRoot.Get()) root->Destroy();
  _rArmRoot.Reset();
  _armEffectPool->Destroy();
}
