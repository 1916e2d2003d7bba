/*
 * Binds a buff to its holder and turns its configured arguments into attributes, a shield or lost
 * permissions. `Init` does this once per binding, and the results stay in `_propInfo` and
 * `controlState` for the holder to read. `DoStart` and `DoDestroy` then bracket the looping sound,
 * sharing the handle and the stamp that tells this use of it from a later one. Holder and releaser
 * are kept as weak references paired with a character id, so a buff may outlive both.
 */
#include "shooting/skills/base_buff_obj.h"

#include <cmath>
#include <variant>

#include "engine/base/convert.h"
#include "engine/base/log.h"
#include "shooting/presentation/effect_entity.h"
#include "shooting/presentation/shoot_audio_manager.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/skills/shoot_buff_manager.h"

namespace Velk::ShootingGame {
namespace {

using LoopSound = ShootAudioManager::ShootAudioSourceObj;

// The weak reference alone is not enough, since the same object can come back under another id. A
// buff bound to id 12 gets null once that object carries id 40.
ChaState* Resolve(const velk::Weak<ChaState>& ref, int32_t chaId) {
  ChaState* character = ref.Get();
  return character && character->chaId == chaId ? character : nullptr;
}

/// A script number read as an integer: the nearest, halves to even, saturating.
int32_t ArgToInt(double value) { return velk::SaturateToInt<int32_t>(velk::RoundHalfEven(value)); }

/// An attribute a type-1 buff writes: an integer field, a float field, or a flag set to 1.
struct AttributeSlot {
  int32_t id;
  std::variant<int32_t PropertyInfo::*, float PropertyInfo::*> field;
  bool flag = false;
};

// Ids missing here, such as 10 to 12, are accepted in a configuration but change nothing. Each id
// appears once, because the lookup stops at the first match.
constexpr AttributeSlot kAttributes[] = {
    {1, &PropertyInfo::attackFixed},
    {2, &PropertyInfo::attackPer},
    {3, &PropertyInfo::hpFixed},
    {4, &PropertyInfo::hpPer},
    {5, &PropertyInfo::moveSpeed},
    {6, &PropertyInfo::moveSpeedPer},
    {7, &PropertyInfo::critPer},
    {8, &PropertyInfo::critDamagePer},
    {9, &PropertyInfo::resistancePer},
    {13, &PropertyInfo::weaponAttack},
    {14, &PropertyInfo::weaponAttackPer},
    {15, &PropertyInfo::attackSpeedPerAnim},
    {16, &PropertyInfo::moveSpeedPerAnim},
    {17, &PropertyInfo::leechPer},
    {18, &PropertyInfo::cdReductionPer},
    {19, &PropertyInfo::powerConsumeReductionFixed},
    {20, &PropertyInfo::finalDamagePer},
    {21, &PropertyInfo::finalDamageReducePer},
    {22, &PropertyInfo::immune, true},
    {23, &PropertyInfo::cannotBeSelected, true},
    {24, &PropertyInfo::confusion, true},
    {25, &PropertyInfo::injuredPerLimit},
    {26, &PropertyInfo::powerConsumeProbabilityReturn},
    {27, &PropertyInfo::powerGetPer},
    {28, &PropertyInfo::finalDamagePerToBoss},
    {29, &PropertyInfo::absorbItemRangePer},
    {101, &PropertyInfo::rifleDamagePer},
    {102, &PropertyInfo::rifleBulletReplace},
    {103, &PropertyInfo::rifleReplaceBulletDamagePer},
    {104, &PropertyInfo::rifleWeaponAttackPer},
    {105, &PropertyInfo::rifleWeaponAttackFixed},
    {201, &PropertyInfo::snipeDamagePer},
    {301, &PropertyInfo::shotgunDamagePer},
    {302, &PropertyInfo::shotgunRepelPer},
    {401, &PropertyInfo::flamethrowerDamagePer},
    {402, &PropertyInfo::flamethrowerFillingTimePer},
    {403, &PropertyInfo::flamethrowerDamageToZergPer},
    {501, &PropertyInfo::laserGunDamagePer},
    {502, &PropertyInfo::laserGunPowerStorageEffectPer},
};

/// Writes one (attribute id, value) pair; ids without a field are ignored.
void WriteAttribute(PropertyInfo& prop, int32_t id, int32_t value) {
  for (const AttributeSlot& slot : kAttributes) {
    if (slot.id != id) continue;
    // A flag becomes 1 whatever its configured value, so the pair (22, 0) still sets `immune`.
    const int32_t stored = slot.flag ? 1 : value;
    std::visit(
        [&](auto member) {
          using Field = std::remove_reference_t<decltype(prop.*member)>;
          // Assigns and does not add: with the arguments 1, 50, 1, 70 `attackFixed` ends at 70.
          // Float fields receive whole numbers too, as the value was rounded before it came here.
          prop.*member = Field(stored);
        },
        slot.field);
    return;
  }
}

}  // namespace

BaseBuffObj::BaseBuffObj() = default;

// Defined here because the header only forward-declares `EffectHandle`, and destroying
// `effectList` needs the full type.
BaseBuffObj::~BaseBuffObj() = default;

ChaState* BaseBuffObj::GetCaster() const { return Resolve(_caster, _casterChaId); }

void BaseBuffObj::SetCaster(ChaState* caster) {
  _caster = caster;
  // The id is copied now, not read later through the pointer; that is what lets `Resolve` notice a
  // change. A null caster stores 0.
  _casterChaId = caster ? caster->chaId : 0;
}

ChaState* BaseBuffObj::GetReleaser() const { return Resolve(_releaser, _releaserChaId); }

void BaseBuffObj::SetReleaser(ChaState* releaser) {
  _releaser = releaser;
  _releaserChaId = releaser ? releaser->chaId : 0;
}

PropertyInfo* BaseBuffObj::GetPropInfo() const { return _propInfo.Get(); }

void BaseBuffObj::SetPropInfo(velk::Ref<PropertyInfo> prop) { _propInfo = std::move(prop); }

// The releaser is left untouched, so one set before binding, as `Clone` does, survives. `duration`
// and `justStart` are not reset either.
void BaseBuffObj::Init(ChaState* caster, const BuffInfo& info) {
  SetCaster(caster);
  buffInfo = info;
  timeElapsed = 0.0f;
  stack = 1;
  controlState = ChaControlState::origin;
  const std::vector<double>& args = buffInfo.args;
  if (args.size() < 2) {
    // Every buff reads two arguments; without them it stays inert and leaves at the next step.
    velk::LogError("shooting buff {} has {} arguments, needs at least 2; it does nothing",
                   buffInfo.id, args.size());
    _propInfo.Reset();
    isFinish = true;
    return;
  }
  const int32_t a0 = ArgToInt(args[0]);
  const int32_t a1 = ArgToInt(args[1]);
  switch (buffInfo.buffType) {
    case BuffType::kAttribute: {
      // A new object for each binding, so no attribute of an earlier `Init` remains. The arguments
      // 1, 50, 22, 1 give `attackFixed` 50 and `immune` 1.
      _propInfo = velk::MakeRef<PropertyInfo>();
      // Pairs of (attribute id, value); an odd last element is ignored.
      for (size_t i = 1; i < args.size(); i += 2)
        WriteAttribute(*_propInfo, ArgToInt(args[i - 1]), ArgToInt(args[i]));
      break;
    }
    case BuffType::kShield: {
      _propInfo = velk::MakeRef<PropertyInfo>();
      const double hpLimit = caster ? double(caster->GetProperty()->GetHPLimit()) : 0.0;
      // `a0` is in ten-thousandths of the holder's HP limit and `a1` is a flat amount. With 1500,
      // 5 and a limit of 333 the sum is 49.95 + 5 = 54.95, cut to 54. The limit is read only at
      // binding, so later changes to it do not resize this value; without a caster just `a1`
      // remains.
      _propInfo->shield = velk::SaturateToInt<int32_t>(std::trunc(a0 / 10000.0 * hpLimit + a1));
      break;
    }
    case BuffType::kNoSearchTarget:
      // Takes away this one permission and keeps the others of `origin`, whereas a stun replaces
      // the whole set.
      controlState.canSearchTarget = false;
      break;
    case BuffType::kStun:
      controlState = ChaControlState::stun;
      break;
    default:
      break;
  }
}

velk::Ref<BaseBuffObj> BaseBuffObj::Clone() const {
  // Made from the id alone, so elapsed time and the binding are not carried over.
  velk::Ref<BaseBuffObj> copy = ShootBuffManager::Instance()->CreateBuffObj(buffInfo.id);
  // `GetReleaser` resolves first: a releaser whose id has changed is passed on as null, not as a
  // stale reference.
  copy->SetReleaser(GetReleaser());
  copy->stack = stack;
  return copy;
}

// Each early return leaves the handle null, which `DoDestroy` reads as nothing to stop.
void BaseBuffObj::DoStart() {
  if (buffInfo.audioPath.empty()) return;
  ShootAudioManager* audio = ShootAudioManager::TryInstance();
  if (!audio) return;
  velk::Ref<LoopSound> sound = audio->PlayLoopSound(buffInfo.audioPath);
  if (!sound) return;
  _loopSoundStamp = sound->UseStamp();
  shootAudioSourceObj1 = velk::Ref<velk::Object>(sound.Get());
}

void BaseBuffObj::DoDestroy() {
  if (!shootAudioSourceObj1) return;
  auto* sound = velk::Cast<LoopSound>(shootAudioSourceObj1.Get());
  // At the level's end the audio may have gone first; a handle handed on since is another's.
  ShootAudioManager* audio = ShootAudioManager::TryInstance();
  // If the buff noted stamp 7 and the handle now reports 8, the sound belongs to someone else and
  // keeps playing.
  if (audio && sound && sound->UseStamp() == _loopSoundStamp) audio->StopLoopSound(sound);
  // Dropped even when nothing was stopped, so a second `DoDestroy` returns at once.
  shootAudioSourceObj1.Reset();
}

}  // namespace Velk::ShootingGame
