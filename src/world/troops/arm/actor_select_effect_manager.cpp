/*
 * Shows and hides the selection effects of map actors. Show clears the exclusive effects when
 * needed, then takes a pooled ring for the Human kind or reuses the one effect stored for any
 * other kind, loading it if absent. showItem ties a uid to its kind, and Tick, HideByUID and
 * CloseAll reach shared effects through it, so an effect shown without an entry is outside their
 * reach. Destroy empties the tables and the ring pool but leaves the parking root alone.
 */
#include "world/troops/arm/actor_select_effect_manager.h"

#include <vector>

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "world/actors/castle/castle_manager.h"
#include "world/actors/castle/l_castle.h"
#include "world/actors/castle/r_castle.h"
#include "world/troops/arm/arm_manager.h"
#include "world/troops/arm/r_arm.h"

namespace {

const velk::Vector3 kParkingPosition{-1000.0f, -1000.0f, 0.0f};

// The scale runs from 1.2 to 0.4 in 0.2 seconds, then swings between 0.4 and 0.6, one second each
// way. The breath starts where the press ends, so the size does not jump.
constexpr float kPressFrom = 1.2f;
constexpr float kPressTo = 0.4f;
constexpr float kPressSeconds = 0.2f;
constexpr float kBreathTo = 0.6f;
constexpr float kBreathSeconds = 1.0f;

// Showing kind 5 while kind 9 is recorded hides 9 first; a kind outside the range hides nothing
// and is left alone. The test uses the enum's numbers, so renumbering SelectType changes which
// kinds exclude one another.
bool IsExclusive(SelectType type) { return int32_t(type) >= 3 && int32_t(type) <= 16; }

// The parking root is kept across scene loads and outlives the manager that made it, which ends
// with every world scene: each later manager parks under the same one, so that visits to the world
// do not leave a root apiece behind.
velk::Weak<velk::SceneObject>& SharedParking() {
  // Held weakly: if the root object is destroyed, this tests as empty and GetRoot makes a new one.
  static velk::Weak<velk::SceneObject> parking;
  return parking;
}

}  // namespace

velk::Transform* ActorSelectEffectManager::GetRoot() {
  if (!root) {
    velk::Weak<velk::SceneObject>& shared = SharedParking();
    if (!shared) {
      velk::SceneObject* parking = velk::SceneObject::Create("SelectEffect");
      parking->KeepAcrossSceneLoads();
      parking->GetTransform()->SetPosition(kParkingPosition);
      shared = parking;
    }
    root = shared;
  }
  return root->GetTransform();
}

velk::Ref<SelectEffect> ActorSelectEffectManager::CreatNewEffect(SelectType type,
                                                                 const std::string& path) {
  auto effect = velk::MakeRef<SelectEffect>(path, type);
  effect->Load();
  return effect;
}

void ActorSelectEffectManager::Show(SelectType type, int64_t uid, velk::Transform* parent,
                                    const std::string& path, float scale, ShowCallback callback) {
  if (IsExclusive(type)) {
    // The uids are collected first because HideByUID removes entries from showItem, which must not
    // change during the walk.
    std::vector<int64_t> shown;
    for (const auto& entry : showItem)
      if (IsExclusive(entry.value)) shown.push_back(entry.key);
    for (int64_t shownUid : shown)
      HideByUID(shownUid);
  }
  if (type == SelectType::Human) {
    // A uid that already has a ring keeps it as it is; the new parent and scale are ignored.
    if (myArmSelect.Contains(uid)) return;
    velk::Ref<SelectEffect> ring;
    if (!myArmSelectPool.empty()) {
      // A pooled ring keeps the asset it was made with; path counts only when the pool is empty.
      ring = std::move(myArmSelectPool.front());
      myArmSelectPool.pop_front();
    } else {
      ring = CreatNewEffect(SelectType::Human, path);
    }
    ring->SetParent(parent);
    ring->SetTargetId(uid);
    ring->Show(scale);
    myArmSelect.Set(uid, std::move(ring));
    return;
  }
  SelectEffect* effect = nullptr;
  if (auto found = selectEffectDict.find(type); found != selectEffectDict.end()) {
    effect = found->second.Get();
    // An entry can hold null, as scripts may write this map. Show then gives up, while
    // ShowTerrainEffect fills such an entry.
    if (!effect) return;
    effect->SetParent(parent);
    effect->Show(scale);
    // A show that closes itself returns before showItem.Set, so it leaves no entry for HideByUID
    // to find.
    if (int32_t(type) > int32_t(SelectType::LongPass)) {
      effect->ShowAutoClose();
      return;
    }
  } else {
    velk::Ref<SelectEffect> made = CreatNewEffect(type, path);
    effect = made.Get();
    selectEffectDict[type] = std::move(made);
    effect->SetParent(parent);
    effect->Show(scale);
    // A first show of TimeClose does not close itself.
    if (int32_t(type) > int32_t(SelectType::TimeClose)) {
      effect->ShowAutoClose();
      return;
    }
  }
  effect->SetTargetId(uid);
  showItem.Set(uid, type);
}

void ActorSelectEffectManager::ShowTimeBackEffect(int64_t uid, SelectType type,
                                                  const std::string& path, float scale) {
  if (auto* castles = CastleManager::TryInstance()) {
    if (RCastle* castle = castles->GetRCastle(uid)) {
      // Shown under -1 instead of the castle's uid, so this effect is hidden by kind, not by that
      // uid.
      Show(type, -1, GetRoot(), path, scale);
      // Show returns nothing, so the effect is looked up again; it hangs under the parking root
      // and is then placed at the castle.
      if (auto found = selectEffectDict.find(type);
          found != selectEffectDict.end() && found->second)
        found->second->SetPos(castle->transAgent().GetPosition());
      return;
    }
  }
  RArm* arm = ArmManager::Instance()->GetRArmy(uid);
  if (!arm) return;
  Show(type, -1, arm->GetTarget(), path, scale);
}

void ActorSelectEffectManager::ShowTerrainEffect(SelectType type, const std::string& path,
                                                 velk::Vector3 worldPos, float start, float end,
                                                 float duration) {
  // Indexing creates a null entry for a new kind, and the reference lets the next line fill it in
  // place. No uid is recorded, so HideByType is the way to hide this effect.
  velk::Ref<SelectEffect>& effect = selectEffectDict[type];
  if (!effect) effect = CreatNewEffect(type, path);
  effect->Show(start, end, duration, nullptr, velk::Ease::OutBack, velk::LoopType::Restart, 0);
  effect->SetPos(worldPos);
}

void ActorSelectEffectManager::PlayTweenByType(SelectType type, float start, float endf,
                                               float duration, float breathScale,
                                               float breathDuration) {
  auto found = selectEffectDict.find(type);
  if (found == selectEffectDict.end() || !found->second) return;
  velk::Ref<SelectEffect> effect = found->second;
  // The press shrinks the effect, then it breathes for as long as it shows.
  effect->PlayTweenScale(
      kPressFrom, kPressTo, kPressSeconds,
      velk::Delegate<void()>::Closure(effect.Get(),
                                      [weak = velk::Weak<SelectEffect>(effect)] {
                                        // The weak capture keeps the effect from owning itself
                                        // through its own tween callback, and skips the breath if
                                        // the effect is gone when the press ends.
                                        if (SelectEffect* pressed = weak.Get())
                                          pressed->PlayTweenScale(
                                              kPressTo, kBreathTo, kBreathSeconds, nullptr,
                                              velk::Ease::Linear, velk::LoopType::Yoyo, -1);
                                      }),
      velk::Ease::Linear, velk::LoopType::Restart, 0);
}

void ActorSelectEffectManager::HideByUID(int64_t id) {
  // kind points into showItem, so its last use must come before the Remove below.
  const SelectType* kind = showItem.Find(id);
  if (!kind) return;
  if (auto found = selectEffectDict.find(*kind); found != selectEffectDict.end() && found->second)
    found->second->Hide();
  showItem.Remove(id);
}

void ActorSelectEffectManager::HideByType(SelectType type) {
  auto found = selectEffectDict.find(type);
  if (found == selectEffectDict.end() || !found->second) return;
  // The uid is noted and removed after the loop, which keeps showItem unchanged while it is
  // walked. Hide runs even without a record, as for terrain effects.
  bool recorded = false;
  int64_t shownUid = 0;
  for (const auto& entry : showItem) {
    if (entry.value != type) continue;
    recorded = true;
    shownUid = entry.key;
  }
  found->second->Hide();
  if (recorded) showItem.Remove(shownUid);
}

void ActorSelectEffectManager::CloseAll() {
  std::vector<int64_t> shown;
  for (const auto& entry : showItem)
    if (IsExclusive(entry.value)) shown.push_back(entry.key);
  for (int64_t uid : shown)
    HideByUID(uid);
}

void ActorSelectEffectManager::CloseArmSlelectEffect(int64_t uid) {
  velk::Ref<SelectEffect>* ring = myArmSelect.Find(uid);
  if (!ring) return;
  // The reference is moved out before Remove, which would otherwise drop the ring that is about to
  // be pooled.
  velk::Ref<SelectEffect> kept = std::move(*ring);
  myArmSelect.Remove(uid);
  if (!kept) return;
  kept->Hide();
  myArmSelectPool.push_back(std::move(kept));
}

void ActorSelectEffectManager::Tick(float deltaTime) {
  for (auto& entry : myArmSelect)
    if (entry.value) entry.value->Tick();
  for (auto& entry : showItem) {
    auto found = selectEffectDict.find(entry.value);
    if (found != selectEffectDict.end() && found->second) found->second->Tick();
  }
}

void ActorSelectEffectManager::Destroy() {
  showItem.Clear();
  // Each table is moved aside and emptied before its effects are destroyed, so a Destroy that
  // reaches back into this manager finds empty tables. The clear is needed because a moved-from
  // container is not guaranteed to be empty.
  auto rings = std::move(myArmSelect);
  myArmSelect.Clear();
  for (auto& entry : rings)
    if (entry.value) entry.value->Destroy();
  auto effects = std::move(selectEffectDict);
  selectEffectDict.clear();
  for (auto& [type, effect] : effects)
    if (effect) effect->Destroy();
  auto idle = std::move(myArmSelectPool);
  myArmSelectPool.clear();
  for (auto& ring : idle)
    if (ring) ring->Destroy();
}
