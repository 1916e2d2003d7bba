/*
 * Turns buff ids into configured buff objects and spreads passive buffs over characters. The
 * record comes from `BuffInfoCache` or, on a miss, from the scripts; the class comes from
 * `buffTypeDict`, keyed by family. A cached passive buff serves as a template: JudgeAddPassiveBuff
 * tests its target rule, and AddCloneBuff gives each matching character a clone bound by Init, so
 * the template itself is not handed out.
 */
#include "shooting/skills/shoot_buff_manager.h"

#include <optional>
#include <utility>

#include "engine/base/log.h"
#include "script/lua_manager.h"
#include "shooting/events/shoot_script_functions.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/skills/base_buff_obj.h"

namespace Velk::ShootingGame {
namespace {

/// The class key that a family without a class of its own falls back to, by buff type.
std::optional<EBuffClassType> FallbackKey(int32_t buffType) {
  // Consulted only when the family has no class of its own. Other buff types give no key, and
  // CreateBuffObj then makes a plain BaseBuffObj.
  switch (buffType) {
    case BuffType::kDeathExplosion:
      return EBuffClassType::DeathExplosion;
    case BuffType::kRidicule:
      return EBuffClassType::Ridicule;
    case BuffType::kSustainedDamage:
      return EBuffClassType::SustainedDamage;
    case BuffType::kRestoreHP:
      return EBuffClassType::RestoreHP;
    default:
      return std::nullopt;
  }
}

/// The scripts' record of a buff, or none when they give no table or one that does not fit.
std::optional<BuffInfo> FetchBuffInfo(int32_t buffId) {
  std::optional<velk::LuaValue> row =
      ShootScriptFunctions::FirstResult(ShootScriptFunctions::kGetBuffCSharpInfo, {buffId});
  if (!row || row->GetKind() != velk::LuaValue::Kind::Table) return std::nullopt;
  // The conversion throws on a table that does not fit; catching it here makes a bad record look
  // like an absent one to the callers.
  try {
    return LuaManager::Instance()->ToNative<BuffInfo>(*row);
  } catch (const std::exception& error) {
    velk::LogError("{}({}) gave a table that is no buff record: {}",
                   ShootScriptFunctions::kGetBuffCSharpInfo, buffId, error.what());
    return std::nullopt;
  }
}

}  // namespace

ShootBuffManager::ShootBuffManager() : buffTypeDict(ShootClassTables::Get().Buffs()) {}

ShootBuffManager::~ShootBuffManager() = default;

BuffInfo ShootBuffManager::GetBuffConfigById(int32_t buffId) {
  // Returned by value, so a caller can change its record without touching the cache.
  if (const BuffInfo* cached = BuffInfoCache.Find(buffId)) return *cached;
  std::optional<BuffInfo> fetched = FetchBuffInfo(buffId);
  // The failure is not cached, so the next request for this id asks the scripts again.
  if (!fetched) return BuffInfo{};
  BuffInfoCache.Set(buffId, *fetched);
  return *std::move(fetched);
}

velk::Ref<BaseBuffObj> ShootBuffManager::CreateBuffObj(int32_t buffId) {
  BuffInfo info = GetBuffConfigById(buffId);
  velk::Ref<BaseBuffObj> buff;
  // Integer division drops the last two digits: 300703 becomes 300700, so all ids of one hundred
  // share a class while each keeps its own record.
  auto found = buffTypeDict.find(buffId / 100 * 100);
  if (found == buffTypeDict.end()) {
    if (std::optional<EBuffClassType> fallback = FallbackKey(info.buffType))
      found = buffTypeDict.find(int32_t(*fallback));
  }
  // Either lookup may have failed by now; the plain base object still carries the record, so the
  // result is not null.
  buff = found != buffTypeDict.end() ? found->second() : velk::MakeRef<BaseBuffObj>();
  buff->buffInfo = std::move(info);
  return buff;
}

velk::Ref<BaseBuffObj> ShootBuffManager::CreateBuffObj(ChaState* caster, int32_t buffId) {
  velk::Ref<BaseBuffObj> buff = CreateBuffObj(buffId);
  // `Init` copies the configuration again, as the record the object was made with.
  const BuffInfo info = buff->buffInfo;
  buff->Init(caster, info);
  return buff;
}

void ShootBuffManager::CachePassiveSkillBuff(BaseBuffObj* buff) {
  if (!buff) return;
  // The first buff kept under an id wins, and a later one with that id is ignored.
  PassiveSkillBuffDict.TryAdd(buff->buffInfo.id, velk::Ref<BaseBuffObj>(buff));
}

void ShootBuffManager::JudgeAddPassiveBuff(ChaState* character) {
  if (!character) return;
  for (auto& entry : PassiveSkillBuffDict)
    JudgeAddPassiveBuff(character, entry.value.Get());
}

bool ShootBuffManager::MatchesTarget(const ChaState& character, const BaseBuffObj& buff) {
  const CharacterInfo& info = character.characterInfo;
  const int32_t target = buff.buffInfo.targetType;
  // `targetType` holds either one of these rules or a character's config id. There is no default
  // case, so a value that is no rule falls through to the id comparison below.
  switch (EBuffTargetType(target)) {
    case EBuffTargetType::Self: {
      // Compared by `chaId`, not by address; a buff without a releaser matches nobody under this
      // rule.
      const ChaState* releaser = buff.GetReleaser();
      return releaser && releaser->chaId == character.chaId;
    }
    case EBuffTargetType::MainPlayer:
      return info.chaType == int32_t(EChaType::MainPlayer);
    case EBuffTargetType::Our:
      return info.camp == int32_t(ECamp::Our);
    case EBuffTargetType::OurTower:
      return info.camp == int32_t(ECamp::Our) && info.chaType == int32_t(EChaType::Tower);
    case EBuffTargetType::MainPlayerAndTeam:
      return character.IsMainPlayer() || info.chaType == int32_t(EChaType::TeamPlayer);
    case EBuffTargetType::Teammate:
      return info.chaType == int32_t(EChaType::TeamPlayer);
    case EBuffTargetType::AllEnemy:
      return info.camp == int32_t(ECamp::Enemy);
  }
  // A character config id; towers are matched by their family.
  const int32_t id = info.chaType == int32_t(EChaType::Tower) ? info.id / 100 * 100 : info.id;
  // A tower with id 2103 counts as 2100 and matches that target; any other character needs the
  // exact id.
  return id == target;
}

void ShootBuffManager::JudgeAddPassiveBuff(ChaState* character, BaseBuffObj* buff) {
  if (!character || !buff) return;
  if (MatchesTarget(*character, *buff)) AddCloneBuff(character, buff);
}

void ShootBuffManager::AddCloneBuff(ChaState* character, BaseBuffObj* buff) {
  if (!character || !buff) return;
  velk::Ref<BaseBuffObj> clone = buff->Clone();
  // A copy rather than a reference, because Init writes the clone's own `buffInfo`.
  const BuffInfo info = clone->buffInfo;
  clone->Init(character, info);
  // Added only after Init, so the character receives a buff that is already bound to it.
  character->AddBuff(clone.Get());
}

}  // namespace Velk::ShootingGame
