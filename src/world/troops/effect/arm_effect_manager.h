// Keeps the effects that follow arms on the map, per arm and per asset path: shows them (loading
// each asset once), ticks them, removes finished ones at the start of the next tick and pools them
// by path. The scripts show and hide them through the world facade and directly; render arms show
// their move dust and far-view model. A world module.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/framework/manager_base.h"
#include "core/pool/slot_map.h"
#include "engine/base/inline_list.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "world/troops/effect/arm_effect.h"

template <class TKey>
class ActorPoolKeyManager;

namespace velk {
class SceneObject;
class Transform;
}  // namespace velk

class VELK_REFLECT ArmEffectManager : public ModuleManager<ArmEffectManager> {
 public:
  /// Idle effects a path keeps; one more is destroyed.
  VELK_NATIVE static constexpr int kIdleCap = 50;

  ~ArmEffectManager() override;

  void Start() override;
  void Tick(float deltaTime) override;
  void Destroy() override;

  /// Shows the effect of `path` on the arm, or shows its effect there again. Each kind reads
  /// the parameters it knows; one of another type counts as absent.
  void ShowArmEffect(int64_t uid, ArmEffectType effectType, const std::string& path, float scale,
                     std::vector<ArmEffectParm> parms);
  void Reveive(int64_t uid, const std::string& path, bool isIm);
  void ReveiveImmediately(int64_t uid, const std::string& path);
  /// Every effect of the arm goes, except those that stay where they were placed.
  void ReveiveAll(int64_t uid);
  void ShowArmFightEffect(int32_t type, int64_t ArmId, ArmEffectType effectType, float scale);
  void HideArmFightEffect(int32_t type, int64_t ArmId);
  velk::Transform* GetRoot();

  /// The live effect of an arm at a path, or null.
  VELK_NATIVE ArmEffectBase* Find(int64_t uid, const std::string& path) const;
  /// The path as a text that its holders share: every arm's move dust names the same asset, and
  /// a copy of its name each cost an arm three blocks.
  VELK_NATIVE std::shared_ptr<const std::string> SharePath(const std::string& path);
  VELK_NATIVE size_t PendingRemovals() const { return deleteList.size(); }

  std::string armMovePath = "Models/Prefabs/gfx_common_dust";

 private:
  friend class ManagerBase<ArmEffectManager>;
  ArmEffectManager();

  /// One live effect of an arm and its asset path.
  struct PathEffect {
    std::shared_ptr<const std::string> path;
    velk::Ref<ArmEffectBase> effect;
  };
  /// An arm's live effects by path, in the order they were shown. Most arms have one, which the
  /// list keeps inside itself: a map of its own cost every arm four blocks.
  using PathEffects = velk::InlineList<PathEffect, 1>;

  velk::Ref<ArmEffectBase> Spawn(ArmEffectType effectType, const std::string& path);
  void ReadFightEffects();
  /// The place of `path` in `effects`, or -1.
  static int32_t IndexOf(const PathEffects& effects, const std::string& path);

  velk::Weak<velk::SceneObject> _rArmRoot;
  velk::SlotMap<int64_t, PathEffects> _armEffect;
  std::unique_ptr<ActorPoolKeyManager<std::string>> _armEffectPool;
  std::vector<std::pair<int64_t, std::string>> deleteList;
  /// The tick's copy of `deleteList`, kept for its storage.
  std::vector<std::pair<int64_t, std::string>> _removals;
  std::unordered_map<int32_t, std::string> _armTypeFightEffect;
  /// The path shared last.
  std::shared_ptr<const std::string> _sharedPath;
};
