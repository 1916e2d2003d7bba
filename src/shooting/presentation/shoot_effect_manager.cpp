#include "shooting/presentation/shoot_effect_manager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>

#include "assets/system/asset_reference.h"
#include "battle/effects/effect_mngr.h"
#include "common/effects/n_art_gfx_player.h"
#include "engine/base/convert.h"
#include "engine/base/log.h"
#include "engine/lua/lua_value.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_manager.h"
#include "script/lua_value_to.h"
#include "shooting/events/shoot_script_functions.h"
#include "shooting/runtime/character/cha_state.h"
#include "world/actors/base/actor_asset_loads.h"

namespace Velk::ShootingGame {

namespace {

/// `path` in lower case, written into `into`, whose storage is kept from call to call.
const std::string& Lowered(const std::string& path, std::string& into) {
  into.assign(path);
  std::transform(into.begin(), into.end(), into.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return into;
}

/// Emptied lists of removed keys kept for later keys, at most.
constexpr size_t kMaxSpareLists = 64;

NArtToolkit::GFXQuality EffectQuality() {
  const EffectMngr* effects = EffectMngr::TryInstance();
  return effects ? effects->GetNArtEffectQuality() : NArtToolkit::GFXQuality::High;
}

}  // namespace

/// The entities of one template: those handed out, each at its place in a list, and the idle
/// ones, the most recently returned last: those with a view, and apart from them those that never
/// load one (made at the cap of live views), which are only a clock and a proxy. Lists rather than
/// nodes, so that a warm level recycles its effects without allocating. Registered with the other
/// pools, so that a memory trim reaches its idle entities.
class ShootEffectManager::EffectPool : public PoolBase {
 public:
  explicit EffectPool(int idleCap) { _unUseMaxBase = idleCap; }

  /// The most recently returned idle entity with a view, else one without, else a new one.
  velk::Ref<EffectEntity> Spwan() {
    velk::Ref<EffectEntity> entity;
    if (!_idle.empty()) {
      entity = std::move(_idle.back());
      _idle.pop_back();
    } else if (!_blind.empty()) {
      entity = std::move(_blind.back());
      _blind.pop_back();
    } else {
      entity = velk::MakeRef<EffectEntity>();
    }
    entity->PoolId(_inUse.size());
    entity->IsInUse(true);
    _inUse.push_back(entity);
    return entity;
  }

  /// Takes a handed-out entity back: kept idle within the cap, else destroyed.
  void Close(EffectEntity* entity) {
    velk::Ref<EffectEntity> kept = Forget(entity);
    if (!kept) {
      velk::LogWarning("effect {} handed back twice", entity->GetPath());
      return;
    }
    // Those without a view are only a clock and a proxy, and a template at its view cap needs as
    // many of them again for its next volley as came back from its last: they are all kept
    // while the cap lets any element be kept.
    const bool viewed = kept->GetIsBindTransform();
    std::vector<velk::Ref<EffectEntity>>& idle = viewed ? _idle : _blind;
    if (int(idle.size()) <= unUseMaxLength() || (!viewed && unUseMaxLength() > 0)) {
      idle.push_back(std::move(kept));
    } else {
      kept->Destroy();
    }
  }

  /// Lets go of a handed-out entity without keeping it; null when it is not handed out.
  velk::Ref<EffectEntity> Forget(EffectEntity* entity) {
    const size_t at = size_t(entity->PoolId());
    if (!entity->IsInUse() || at >= _inUse.size() || _inUse[at].Get() != entity) return nullptr;
    velk::Ref<EffectEntity> kept = std::move(_inUse[at]);
    if (at + 1 != _inUse.size()) {
      _inUse[at] = std::move(_inUse.back());
      _inUse[at]->PoolId(at);
    }
    _inUse.pop_back();
    entity->IsInUse(false);
    return kept;
  }

  /// Discards the oldest idle entities: all, or at most half the cap.
  void Collect(bool all) override {
    size_t count = _idle.size();
    if (!all) count = std::min(count, size_t(std::ceil(float(unUseMaxLength()) * 0.5f)));
    std::vector<velk::Ref<EffectEntity>> doomed(
        std::make_move_iterator(_idle.begin()),
        std::make_move_iterator(_idle.begin() + std::ptrdiff_t(count)));
    _idle.erase(_idle.begin(), _idle.begin() + std::ptrdiff_t(count));
    for (const velk::Ref<EffectEntity>& entity : doomed)
      entity->Destroy();
    // Those without a view hold nothing worth keeping through a trim.
    const std::vector<velk::Ref<EffectEntity>> blind = std::move(_blind);
    _blind.clear();
    for (const velk::Ref<EffectEntity>& entity : blind)
      entity->Destroy();
  }

  /// Destroys every entity, handed out or idle.
  void Destroy() override {
    for (auto* list : {&_inUse, &_idle, &_blind}) {
      const std::vector<velk::Ref<EffectEntity>> doomed = std::move(*list);
      list->clear();
      for (const velk::Ref<EffectEntity>& entity : doomed)
        if (entity) entity->Destroy();
    }
    PoolBase::Destroy();
  }

  /// Makes entities without a view until the pool holds `count`, handed out and idle, and
  /// makes room to hand all of them out. Each already holds a copy of `info`, so that handing it
  /// out copies the record into storage it has. They stay kept through returns, as those without
  /// a view are, and go with a memory trim.
  void Reserve(size_t count, const EffectInfo& info) {
    if (unUseMaxLength() <= 0) return;
    _inUse.reserve(count);
    _blind.reserve(count);
    while (Count() < count) {
      velk::Ref<EffectEntity> made = velk::MakeRef<EffectEntity>();
      made->SetEffectInfo(info);
      _blind.push_back(std::move(made));
    }
  }

  /// Idle entities with a view.
  int UnUseCount() const { return int(_idle.size()); }
  /// Every entity, handed out or idle.
  size_t Count() const { return _inUse.size() + IdleCount(); }
  /// Idle entities, with a view or without.
  size_t IdleCount() const { return _idle.size() + _blind.size(); }

 private:
  std::vector<velk::Ref<EffectEntity>> _inUse;
  std::vector<velk::Ref<EffectEntity>> _idle;
  std::vector<velk::Ref<EffectEntity>> _blind;
};

ShootEffectManager::ShootEffectManager() { effectConfig.reserve(64); }

ShootEffectManager::~ShootEffectManager() = default;

void ShootEffectManager::DoAwake() {
  // Without an answer the cap stays as it is.
  std::optional<double> count =
      ShootScriptFunctions::Number(ShootScriptFunctions::kGetShootEachEffectMaxCount, {});
  if (!count) return;
  // A script number read as an integer goes to the nearest, halves to even.
  eachEffectMaxCount = velk::SaturateToInt<int32_t>(velk::RoundHalfEven(*count));
}

ShootEffectManager::EffectPool& ShootEffectManager::PoolOf(const std::string& path) {
  const std::string& key = Lowered(path, _loweredPath);
  if (auto* pool = _effectPool.Find(key)) return **pool;
  auto made = std::make_unique<EffectPool>(kPoolIdleCap);
  EffectPool& pool = *made;
  _effectPool.Set(key, std::move(made));
  return pool;
}

EffectEntity* ShootEffectManager::CreateEntity(const EffectInfo& effectInfo, velk::Vector3 position,
                                               velk::Quaternion rotation, bool playDirect) {
  const std::string& path = effectInfo.prefabPath;
  velk::Ref<EffectEntity> entity = PoolOf(path).Spwan();
  entity->NextUse();
  entity->Reset();
  entity->effectId = ++_id;
  int32_t& count = effectCountRecord.try_emplace(path, 0).first->second;

  if (!path.empty() && !entity->GetIsBindTransform() && effectSwitch &&
      count < eachEffectMaxCount && !entity->assetReference) {
    velk::Weak<ShootEffectManager> self(this);
    velk::Weak<EffectEntity> target(entity.Get());
    const uint32_t stamp = entity->GetUseStamp();
    entity->assetReference = actor_assets::AsyncLoad(
        path, actor_assets::LoadCallback::Closure(this, [self, target, stamp](velk::Object* asset) {
          ShootEffectManager* manager = self.Get();
          EffectEntity* loaded = target.Get();
          if (manager && loaded) manager->OnViewLoaded(loaded, stamp, asset);
        }));
  }

  entity->SetEffectInfo(effectInfo);
  LTransform& proxy = *entity->effectLogicTRS;
  proxy.SetParent(GetTransform(), true);
  proxy.SetPositionAndRotation(position, rotation);
  proxy.SetLocalScale(velk::Vector3::One());

  if (entity->GetIsBindTransform()) {
    if (NArtToolkit::NArtGFXPlayer* player = entity->GetPlayer()) {
      player->Init();
      player->Play(EffectQuality(), playDirect);
    }
    ++count;
  }
  entity->ClearTrailRenderPoint();
  return entity.Get();
}

void ShootEffectManager::OnViewLoaded(EffectEntity* entity, uint32_t stamp, velk::Object* asset) {
  // A released handle's completion never comes; the stamp also guards a reissued entity.
  if (!asset || entity->GetUseStamp() != stamp || entity->GetIsBindTransform()) return;
  velk::SceneObject* view =
      actor_assets::Instantiate(asset, GetTransform(), entity->info.prefabPath);
  if (!view) return;
  entity->BindTransform(view);
  ++effectCountRecord[entity->info.prefabPath];
}

EffectHandle ShootEffectManager::CreateEffect(const EffectInfo& effectInfo, velk::Vector3 position,
                                              velk::Quaternion rotation, bool playDirect,
                                              int32_t key) {
  if (effectInfo.isSingle && !effectInfo.bindPointName.empty()) {
    if (EffectHandle found = ContainsEffect(effectInfo, key)) return found;
  }
  EffectEntity* entity = CreateEntity(effectInfo, position, rotation, playDirect);
  auto* list = effects.Find(key);
  if (!list) {
    std::vector<velk::Ref<EffectEntity>> fresh;
    if (!_spareLists.empty()) {
      fresh = std::move(_spareLists.back());
      _spareLists.pop_back();
    }
    list = &effects.Set(key, std::move(fresh));
  }
  list->emplace_back(entity);
  return EffectHandle(entity);
}

void ShootEffectManager::Reserve(int32_t effectId, int32_t count) {
  const EffectInfo* info = FindEffectInfo(effectId);
  if (!info || count <= 0) return;
  EffectPool& pool = PoolOf(info->prefabPath);
  pool.Reserve(size_t(count), *info);
  // The free-standing list holds the other templates' effects too: room for every entity of the
  // pool that is not out yet.
  auto* list = effects.Find(0);
  if (!list) list = &effects.Set(0, {});
  list->reserve(list->size() + pool.IdleCount());
}

EffectHandle ShootEffectManager::CreateEffect(const EffectInfo& effectInfo, ChaState* chaState,
                                              velk::Vector3 position, velk::Quaternion rotation,
                                              bool playDirect) {
  if (!chaState) throw velk::NullReferenceError("ShootEffectManager.CreateEffect: no character");
  velk::Transform* bindPoint = chaState->GetBindPointTRS(effectInfo.bindPointName);
  if (!bindPoint)
    throw velk::NullReferenceError("ShootEffectManager.CreateEffect: no character view");
  EffectHandle handle = CreateEffect(effectInfo, bindPoint->GetPosition() + position, rotation,
                                     playDirect, chaState->chaId);
  if (LTransform* proxy = handle.GetTransform()) {
    proxy->SetParent(bindPoint, true);
    proxy->SetLocalScale(velk::Vector3::One());
  }
  return handle;
}

EffectHandle ShootEffectManager::CreateEffect(const EffectInfo& effectInfo, ChaState* chaState,
                                              velk::Quaternion rotation, bool playDirect) {
  return CreateEffect(effectInfo, chaState, velk::Vector3::Zero(), rotation, playDirect);
}

EffectHandle ShootEffectManager::CreateEffect(int32_t effectId, velk::Vector3 position,
                                              velk::Quaternion rotation, bool playDirect) {
  const EffectInfo* info = FindEffectInfo(effectId);
  if (!info) return {};
  return CreateEffect(*info, position, rotation, playDirect, 0);
}

EffectHandle ShootEffectManager::CreateEffect(int32_t effectId, ChaState* chaState,
                                              velk::Quaternion rotation, bool playDirect) {
  const EffectInfo* info = FindEffectInfo(effectId);
  if (!info) return {};
  return CreateEffect(*info, chaState, velk::Vector3::Zero(), rotation, playDirect);
}

std::optional<EffectInfo> ShootEffectManager::GetEffectInfoByConfigId(int32_t effectId) {
  const EffectInfo* info = FindEffectInfo(effectId);
  return info ? std::optional<EffectInfo>(*info) : std::nullopt;
}

const EffectInfo* ShootEffectManager::FindEffectInfo(int32_t effectId) {
  if (auto found = effectConfig.find(effectId); found != effectConfig.end()) return &found->second;
  std::optional<velk::LuaValue> row =
      ShootScriptFunctions::FirstResult(ShootScriptFunctions::kGetEffectCSharpInfo, {effectId});
  if (!row || row->GetKind() != velk::LuaValue::Kind::Table) return nullptr;
  EffectInfo info;
  try {
    info = LuaValueTo<EffectInfo>(LuaManager::Instance()->Env(), *row);
  } catch (const std::exception& error) {
    velk::LogError("{}({}): {}", ShootScriptFunctions::kGetEffectCSharpInfo, effectId,
                   error.what());
    return nullptr;
  }
  // The map's nodes stay where they are, so the record may be handed out by address.
  return &effectConfig.emplace(effectId, std::move(info)).first->second;
}

EffectHandle ShootEffectManager::ContainsEffect(const EffectInfo& effectInfo, int32_t key) {
  const auto* list = effects.Find(key);
  if (!list) return {};
  for (const auto& entity : *list) {
    if (entity->GetPath() == effectInfo.prefabPath &&
        entity->GetBindPointName() == effectInfo.bindPointName)
      return EffectHandle(entity.Get());
  }
  return {};
}

void ShootEffectManager::DoUpdate(float deltaTime) {
  for (auto& entry : effects) {
    auto& list = entry.value;
    if (list.empty()) {
      toRemoveKey.push_back(entry.key);
      continue;
    }
    for (size_t i = 0; i < list.size();) {
      velk::Ref<EffectEntity> entity = list[i];
      entity->timeElapsed += entity->GetSpeed() * deltaTime;
      const float lifeTime = entity->GetLifeTime();
      // An effect ends when its clock has reached its lifetime, so that one timed to a flight
      // lasts the whole flight.
      const bool ended = entity->unUse || (lifeTime > 0.0f && lifeTime <= entity->timeElapsed);
      if (!ended) {
        ++i;
        continue;
      }
      list.erase(list.begin() + std::ptrdiff_t(i));
      PoolClose(entity.Get());
    }
  }
  for (int32_t key : toRemoveKey) {
    auto* list = effects.Find(key);
    if (list && list->empty() && _spareLists.size() < kMaxSpareLists) {
      _spareLists.push_back(std::move(*list));
    }
    effects.Remove(key);
  }
  toRemoveKey.clear();
}

void ShootEffectManager::PoolClose(EffectEntity* effectEntity) {
  if (!effectEntity) return;
  velk::Ref<EffectEntity> keep(effectEntity);
  EffectPool& pool = PoolOf(effectEntity->GetPath());
  effectEntity->NextUse();
  if (!effectEntity->GetIsBindTransform() && effectEntity->assetReference) {
    // A view still on its way (or one that failed) must never arrive for a later use.
    effectEntity->Destroy();
    pool.Forget(effectEntity);
    return;
  }
  if (effectEntity->GetIsBindTransform()) --effectCountRecord[effectEntity->GetPath()];
  effectEntity->unUse = true;
  if (NArtToolkit::NArtGFXPlayer* player = effectEntity->GetPlayer()) player->Stop();
  effectEntity->effectLogicTRS->SetActive(false);
  if (effectEntity->IsInUse()) pool.Close(effectEntity);
}

template <class F>
void ShootEffectManager::ForEachLive(F&& visit) {
  for (auto& entry : effects) {
    const auto snapshot = entry.value;
    for (const auto& entity : snapshot)
      if (!entity->unUse) visit(*entity);
  }
}

void ShootEffectManager::PauseAll() {
  ForEachLive([](EffectEntity& entity) { entity.Pause(); });
}

void ShootEffectManager::ResumeAll() {
  ForEachLive([](EffectEntity& entity) { entity.Resume(); });
}

int32_t ShootEffectManager::GetEffectCount(const std::string& path) const {
  auto found = effectCountRecord.find(path);
  return found == effectCountRecord.end() ? 0 : found->second;
}

int32_t ShootEffectManager::GetLiveCount(int32_t key) const {
  const auto* list = effects.Find(key);
  return list ? int32_t(list->size()) : 0;
}

int32_t ShootEffectManager::GetIdleCount(const std::string& path) const {
  std::string lowered;
  const auto* pool = _effectPool.Find(Lowered(path, lowered));
  return pool ? (*pool)->UnUseCount() : 0;
}

int32_t ShootEffectManager::GetPooledCount(const std::string& path) const {
  std::string lowered;
  const auto* pool = _effectPool.Find(Lowered(path, lowered));
  return pool ? int32_t((*pool)->Count()) : 0;
}

void ShootEffectManager::OnDestroy() {
  auto pools = std::move(_effectPool);
  _effectPool.Clear();
  for (auto& entry : pools)
    entry.value->Destroy();
  auto listed = std::move(effects);
  effects.Clear();
  for (auto& entry : listed) {
    for (auto& entity : entry.value) {
      entity->NextUse();
      if (entity->assetReference) {
        entity->assetReference->Release();
        entity->assetReference = nullptr;
      }
    }
  }
  MonoSingleton<ShootEffectManager>::OnDestroy();
}

}  // namespace Velk::ShootingGame
