// The selection effects of the world map: one shared effect per kind, a pool of rings for the
// player's own arms (several may be selected at once) and the table of which map actor shows which
// kind. A world module, registered by the world scenes.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "core/framework/manager_base.h"
#include "engine/base/ordered_map.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "world/troops/arm/select_effect.h"

namespace velk {
class Transform;
}  // namespace velk

class VELK_REFLECT ActorSelectEffectManager : public ModuleManager<ActorSelectEffectManager> {
 public:
  using ShowCallback = velk::Delegate<void()>;

  /// The parking root of hidden effects, made on first use and shared by every later manager.
  VELK_PROPERTY velk::Transform* GetRoot();

  void Show(SelectType type, int64_t uid, velk::Transform* parent, const std::string& path,
            float scale, ShowCallback callback = nullptr);
  /// Shows a kind at the castle of `uid`, else on the arm of `uid`.
  void ShowTimeBackEffect(int64_t uid, SelectType type, const std::string& path, float scale);
  void ShowTerrainEffect(SelectType type, const std::string& path, velk::Vector3 worldPos,
                         float start, float end, float duration);
  /// Plays the fixed press-and-breathe tween of the kind; the numbers given are not used.
  void PlayTweenByType(SelectType type, float start, float endf, float duration, float breathScale,
                       float breathDuration);
  velk::Ref<SelectEffect> CreatNewEffect(SelectType type, const std::string& path);
  void HideByUID(int64_t id);
  void HideByType(SelectType type);
  /// Hides every shown effect of the exclusive kinds 3 to 16.
  void CloseAll();
  void CloseArmSlelectEffect(int64_t uid);

  void Tick(float deltaTime) override;
  void Destroy() override;

  // Scripts read and write these; the ordered maps keep their order of insertion there too.
  std::map<SelectType, velk::Ref<SelectEffect>> selectEffectDict;
  velk::OrderedMap<int64_t, SelectType> showItem;
  velk::OrderedMap<int64_t, velk::Ref<SelectEffect>> myArmSelect;
  std::deque<velk::Ref<SelectEffect>> myArmSelectPool;

 private:
  friend class ManagerBase<ActorSelectEffectManager>;
  ActorSelectEffectManager() = default;

  velk::Weak<velk::SceneObject> root;
};
