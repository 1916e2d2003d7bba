/*
 * Hands out attack effects and bullets, drives them while they live and pools returned bullets by
 * kind and asset path. GetSkillShowItem checks the limits, then reuses a queued bullet or makes
 * one; ReceiveSkillShowItem takes it back into the queue. Effects are not pooled: DeleteEffectC
 * just takes them off the live list. Tick reaches bullets only through their effects, while Update
 * walks both live lists.
 */
#include "battle/effects/classic/role_anim_effect_manager.h"

#include <algorithm>

#include "battle/effects/classic/role_anim_effect.h"
#include "battle/effects/classic/role_effect_bullets.h"
#include "engine/base/clock.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

/// The kinds that have a counter map, in the order they are made; lasting effects have none.
constexpr BulletType kCountedKinds[] = {BulletType::showEffect,    BulletType::laserBullet,
                                        BulletType::missileBullet, BulletType::levelBullet,
                                        BulletType::tailBullet,    BulletType::paraBullet};

bool IsPoolKind(int32_t type) { return type >= 0 && type < int32_t(BulletType::COUNT); }

}  // namespace

RoleAnimEffectManager::RoleAnimEffectManager() {
  // Indexing alone creates the empty map. CheckIdle refuses a kind without one, so
  // GetSkillShowItem gives out no lasting effects.
  for (BulletType kind : kCountedKinds)
    skillEffectCounter[int32_t(kind)];
  velk::SceneObject* root = velk::SceneObject::Create("RoleAnimEffectRoot");
  root->KeepAcrossSceneLoads();
  _skillRoot = velk::Weak<velk::SceneObject>(root);
}

RoleAnimEffectManager::~RoleAnimEffectManager() = default;

velk::Transform* RoleAnimEffectManager::GetRoot() const {
  velk::SceneObject* root = _skillRoot.Get();
  return root ? root->GetTransform() : nullptr;
}

RoleAnimEffect* RoleAnimEffectManager::SpwanEffectC() {
  auto effect = velk::MakeRef<RoleAnimEffect>();
  // The effect has to be in the live list before the local reference ends, since the caller gets
  // only a bare pointer.
  ResignEffectC(effect.Get());
  return effect.Get();
}

CityAnimEffect* RoleAnimEffectManager::SpwanCityEffectC() {
  auto effect = velk::MakeRef<CityAnimEffect>();
  ResignEffectC(effect.Get());
  return effect.Get();
}

void RoleAnimEffectManager::ResignEffectC(RoleAnimEffect* effect) {
  if (!effect || effect->IsInUse()) return;
  effect->IsInUse(true);
  liveEffectC.Add(effect);
}

void RoleAnimEffectManager::DeleteEffectC(RoleAnimEffect* effect) {
  // An index of -1 marks an effect that is not in the live list.
  if (!effect || effect->index() == -1) return;
  liveEffectC.Remove(effect);
  effect->IsInUse(false);
}

bool RoleAnimEffectManager::CheckIdle(int32_t type, const std::string& name) {
  if (currEffectCount > totalEffectMaxSize) return false;
  auto kind = skillEffectCounter.find(type);
  if (kind == skillEffectCounter.end()) return false;
  // A path seen for the first time gets a count of 0 here and so passes any positive limit.
  return kind->second[name] < effectMaxSize;
}

void RoleAnimEffectManager::IncreaseEffect(int32_t type, const std::string& name) {
  auto kind = skillEffectCounter.find(type);
  if (kind == skillEffectCounter.end()) return;
  kind->second[name] += 1;
  currEffectCount += 1;
}

void RoleAnimEffectManager::DecreaseEffect(int32_t type, const std::string& name) {
  auto kind = skillEffectCounter.find(type);
  if (kind == skillEffectCounter.end()) return;
  int32_t& count = kind->second[name];
  count = std::max(count - 1, 0);
  currEffectCount -= 1;
}

int32_t RoleAnimEffectManager::CountOf(int32_t type, const std::string& name) const {
  auto kind = skillEffectCounter.find(type);
  if (kind == skillEffectCounter.end()) return 0;
  // Looks up without indexing, so asking about an unknown path adds no entry.
  auto found = kind->second.find(name);
  return found == kind->second.end() ? 0 : found->second;
}

RoleEffectBase* RoleAnimEffectManager::GetSkillShowItem(int32_t type, const std::string& name,
                                                        bool& successful) {
  successful = false;
  // The limits come before the pool, so even a waiting bullet is refused while its path is full.
  if (!IsPoolKind(type) || !CheckIdle(type, name)) return nullptr;
  if (PathQueues* pool = skillShowPool[size_t(type)].get()) {
    auto queue = pool->find(name);
    if (queue != pool->end() && !queue->second.empty()) {
      // The local reference keeps the bullet alive between leaving the queue and joining the live
      // list.
      velk::Ref<RoleEffectBase> bullet = queue->second.front();
      queue->second.pop_front();
      bullet->IsInUse(true);
      liveBulletC.Add(bullet.Get());
      successful = true;
      return bullet.Get();
    }
  }
  const BulletType kind = static_cast<BulletType>(type);
  velk::Ref<RoleEffectBase> bullet =
      RoleEffectJobsLight::isUSE_JOBS ? MakeJobsBullet(kind) : MakeClassicBullet(kind);
  // A kind without a bullet class ends here, before any counter or list has changed.
  if (!bullet) return nullptr;
  bullet->IsInUse(true);
  liveBulletC.Add(bullet.Get());
  IncreaseEffect(type, name);
  successful = true;
  return bullet.Get();
}

void RoleAnimEffectManager::ReceiveSkillShowItem(RoleEffectBase* bullet) {
  // A second take-back does nothing; otherwise the bullet would be queued twice and could be
  // handed to two effects at once.
  if (!bullet || !bullet->IsInUse()) return;
  // Held from here on, because leaving the live list could drop the last reference before the
  // bullet reaches its queue.
  velk::Ref<RoleEffectBase> held(bullet);
  bullet->IsInUse(false);
  if (bullet->index() != -1) liveBulletC.Remove(bullet);
  const auto type = static_cast<int32_t>(bullet->showType());
  DecreaseEffect(type, bullet->GetAseetName());
  std::unique_ptr<PathQueues>& pool = skillShowPool[size_t(type)];
  if (!pool) pool = std::make_unique<PathQueues>();
  (*pool)[bullet->GetAseetName()].push_back(held);
}

velk::Ref<RoleEffectBase> RoleAnimEffectManager::MakeClassicBullet(BulletType type) {
  switch (type) {
    case BulletType::showEffect:
      return velk::MakeRef<RoleEffectShowItem>();
    case BulletType::levelBullet:
      return velk::MakeRef<RoleEffectLevelBullet>();
    case BulletType::paraBullet:
      return velk::MakeRef<RoleEffectParaBullet>();
    case BulletType::missileBullet:
      return velk::MakeRef<RoleEffectMissileBullet>();
    case BulletType::laserBullet:
      return velk::MakeRef<RoleEffectLaserBullet>();
    case BulletType::tailBullet:
      return velk::MakeRef<RoleEffectTileBullet>();
    default:
      return {};
  }
}

void RoleAnimEffectManager::AppendShow(RoleEffectBase* bullet) {
  // The queue holds weak references: waiting to be shown does not keep a bullet alive.
  if (bullet) showQueue.emplace_back(bullet);
}

void RoleAnimEffectManager::ProessShowQueue() {
  // The count is fixed before the loop, so bullets appended while others are shown wait for the
  // next call. A bullet that has gone meanwhile still uses up one of the places.
  const size_t count = std::min(showQueue.size(), size_t(MAX_START_PREFRAME));
  for (size_t i = 0; i < count; ++i) {
    velk::Weak<RoleEffectBase> next = showQueue.front();
    showQueue.pop_front();
    if (RoleEffectBase* bullet = next.Get()) bullet->SmartShow();
  }
}

void RoleAnimEffectManager::TryTightArray() {
  const float now = velk::Time::RealtimeSinceStartup();
  // Compacting waits until more than kTightSeconds of real time have passed since the last one;
  // calls in between cost only this test.
  if (now - lastTight <= kTightSeconds) return;
  lastTight = now;
  liveEffectC.Tight();
  liveBulletC.Tight();
}

void RoleAnimEffectManager::Tick(float deltaTime) {
  ModuleManager::Tick(deltaTime);
  // An effect can take itself off the list during its own Tick, so the loop goes by index, reads
  // the count anew and tests each slot for null.
  for (int i = 0; i < liveEffectC.ArrayCount(); ++i)
    if (RoleAnimEffect* effect = liveEffectC[i]) effect->Tick(deltaTime);
}

void RoleAnimEffectManager::Update() {
  ModuleManager::Update();
  for (int i = 0; i < liveEffectC.ArrayCount(); ++i)
    if (RoleAnimEffect* effect = liveEffectC[i]) effect->Update();
  // Bullets get only their Update here; their Tick comes from the owning effect's TickItem, on
  // that effect's animation clock.
  for (int i = 0; i < liveBulletC.ArrayCount(); ++i)
    if (RoleEffectBase* bullet = liveBulletC[i]) bullet->Update();
}

void RoleAnimEffectManager::Destroy() {
  ModuleManager::Destroy();
  // Effects are destroyed while the list still holds them, and only then is it cleared.
  for (int i = 0; i < liveEffectC.ArrayCount(); ++i)
    if (RoleAnimEffect* effect = liveEffectC[i]) effect->Destroy();
  liveEffectC.Clear();
  liveBulletC.Clear();
  for (std::unique_ptr<PathQueues>& pool : skillShowPool) {
    if (!pool) continue;
    // Clearing the queues would only drop references, so each pooled bullet is destroyed
    // explicitly first.
    for (auto& [path, queue] : *pool)
      for (const velk::Ref<RoleEffectBase>& bullet : queue)
        bullet->Destroy();
    pool->clear();
  }
  showQueue.clear();
  if (velk::SceneObject* root = _skillRoot.Get()) root->Destroy();
  _skillRoot.Reset();
}
