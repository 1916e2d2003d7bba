// The per-level manager of shooting buffs: it fetches buff configurations from the scripts, makes
// buff objects by family or buff type, and hands the cached passive buffs to the characters they
// are meant for. A singleton component made on first use in a level and destroyed with its caches
// at the level's end.
#pragma once

#include <cstdint>
#include <map>

#include "core/framework/mono_singleton.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/reflect/macros.h"
#include "shooting/skills/buff_info.h"
#include "shooting/skills/shoot_class_tables.h"

namespace Velk::ShootingGame {

class BaseBuffObj;
class ChaState;

class VELK_REFLECT ShootBuffManager : public MonoSingleton<ShootBuffManager> {
 public:
  ShootBuffManager();
  ~ShootBuffManager() override;

  /// Configurations fetched from the scripts.
  VELK_NATIVE velk::OrderedMap<int32_t, BuffInfo> BuffInfoCache;
  /// Passive buffs for every matching character, by buff id, in the order they were cached.
  VELK_NATIVE velk::OrderedMap<int32_t, velk::Ref<BaseBuffObj>> PassiveSkillBuffDict;
  /// The buff classes by class key, copied from the class tables when the manager is made.
  VELK_NATIVE std::map<int32_t, ShootClassTables::BuffFactory> buffTypeDict;

  /// The configuration of an id; an empty record (not kept) when the scripts know none.
  BuffInfo GetBuffConfigById(int32_t buffId);
  /// A new object of the buff's class carrying its configuration, not bound to a character.
  velk::Ref<BaseBuffObj> CreateBuffObj(int32_t buffId);
  /// The same, bound to `caster` by `Init` (inert, logged, when the configuration is unusable).
  velk::Ref<BaseBuffObj> CreateBuffObj(ChaState* caster, int32_t buffId);
  /// Keeps a passive buff under its id unless that id is kept already.
  void CachePassiveSkillBuff(BaseBuffObj* buff);
  /// Offers every kept passive buff to `character`, in the order they were kept.
  void JudgeAddPassiveBuff(ChaState* character);
  /// Offers one buff to one character by its target rule.
  void JudgeAddPassiveBuff(ChaState* character, BaseBuffObj* buff);
  /// Gives the character its own bound copy of `buff`.
  void AddCloneBuff(ChaState* character, BaseBuffObj* buff);
  /// Whether a passive buff's target rule takes `character`.
  VELK_NATIVE static bool MatchesTarget(const ChaState& character, const BaseBuffObj& buff);
};

}  // namespace Velk::ShootingGame
