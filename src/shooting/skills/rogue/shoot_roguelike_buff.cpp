/*
 * Holds what the roguelike upgrades share. A start, a new stack or a changed modifier level leads
 * to ReloadBuff, which fetches a row of numbers from a script function, lets the subclass apply it
 * and then calls AfterReload. Otherwise DoUpdate hands the time since the last accepted step to
 * the subclass's Step, which uses the helpers here for searching, damage, effects and sound. A
 * failed load makes the upgrade inert until a later one succeeds. The burst class at the end adds
 * a cooldown cycle on top.
 */
#include "shooting/skills/rogue/shoot_roguelike_buff.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/convert.h"
#include "engine/base/log.h"
#include "engine/gfx/camera.h"
#include "engine/math/random.h"
#include "engine/scene/transform.h"
#include "shooting/events/shoot_script_functions.h"
#include "shooting/presentation/shoot_audio_manager.h"
#include "shooting/presentation/shoot_camera_manager.h"
#include "shooting/presentation/shoot_effect_manager.h"
#include "shooting/presentation/utils.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/character/shape.h"
#include "shooting/runtime/combat/damage_manager.h"
#include "shooting/runtime/level/shoot_game_manager.h"
#include "shooting/skills/rogue/shoot_roguelike_upgrades.h"

namespace Velk::ShootingGame {
namespace {

using LoopSource = ShootAudioManager::ShootAudioSourceObj;

// Vectors no longer than this count as having no direction, which avoids dividing by a length near
// zero.
constexpr float kTinyLength = 0.00001f;
/// Room for the rounding of a turned shape beside the bounds of the bodies it is tested against.
constexpr float kBoundsSlack = 0.01f;

/// The radius of the circle about its pivot that holds the whole shape, whatever its yaw.
float BoundingRadius(const Shape& shape) {
  switch (shape.shapeType) {
    case EShape::Circular:
    case EShape::Sector:
      return std::abs(shape.radius);
    case EShape::Box:
      return 0.5f * std::hypot(shape.size.x, shape.size.z);
  }
  return 0.0f;
}

// The id under which the holder's buff table keeps the modifier. Modifier() casts the buff found
// there to the class of the same number, so the two switches must stay in step.
constexpr int32_t ModifierId(RogueModifier which) {
  switch (which) {
    case RogueModifier::ReduceCD:
      return 302001;
    case RogueModifier::AddDuration:
      return 302201;
    case RogueModifier::AddRange:
      return 302601;
    case RogueModifier::AddSpeed:
      return 302701;
  }
  return 0;
}

}  // namespace

// Yields a row only if it is a table of numbers with at least count entries; extra entries are
// kept. That check is what lets ApplyConfig read its fixed indexes, since a row that is too short
// would make at() throw.
std::optional<RogueConfigRow> RogueConfigRow::Fetch(const std::string& function, int32_t level,
                                                    size_t count) {
  // A missing function is logged where it is called; the upgrade then does nothing.
  if (!ShootScriptFunctions::Exists(function)) return std::nullopt;
  std::optional<velk::LuaValue> row = ShootScriptFunctions::FirstResult(function, {level});
  if (!row || row->GetKind() != velk::LuaValue::Kind::Table) {
    velk::LogError("{}({}) gave no configuration array; the upgrade does nothing", function, level);
    return std::nullopt;
  }
  const velk::LuaTable table = row->AsTable();
  const int64_t length = table.Length();
  std::vector<double> values;
  values.reserve(size_t(std::max<int64_t>(length, 0)));
  // Lua arrays start at 1, so entry 1 of the table becomes index 0 of the row.
  for (int64_t i = 1; i <= length; ++i) {
    const velk::LuaValue value = table.Get(i);
    const velk::LuaValue::Kind kind = value.GetKind();
    if (kind != velk::LuaValue::Kind::Integer && kind != velk::LuaValue::Kind::Number) {
      velk::LogError("{}({}): value {} is a {}, not a number; the upgrade does nothing", function,
                     level, i, value.KindName());
      return std::nullopt;
    }
    values.push_back(value.ToNumber());
  }
  if (values.size() < count) {
    velk::LogError("{}({}) gave {} values, needs {}; the upgrade does nothing", function, level,
                   values.size(), count);
    return std::nullopt;
  }
  return RogueConfigRow(std::move(values));
}

// Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, and values beyond the int32_t
// range stop at its limits.
int32_t RogueConfigRow::Int(size_t index) const {
  return velk::SaturateToInt<int32_t>(velk::RoundHalfEven(_values.at(index)));
}

float RogueConfigRow::Float(size_t index) const { return float(_values.at(index)); }

// Does not stop a loop started earlier, whose source would be forgotten here; check IsPlaying or
// call Stop first. Without an audio manager or a source nothing is recorded.
void RogueLoopSound::Start(const std::string& path) {
  ShootAudioManager* audio = ShootAudioManager::TryInstance();
  if (!audio) return;
  velk::Ref<LoopSource> source = audio->PlayLoopSound(path);
  if (!source) return;
  // Remembered so that Stop can tell whether the source is still in the same use.
  _stamp = source->UseStamp();
  _source = velk::Ref<velk::Object>(source.Get());
}

// Silences the source only while its stamp matches the one from Start; otherwise it just lets go
// of it. A second call does nothing.
void RogueLoopSound::Stop() {
  if (!_source) return;
  auto* source = velk::Cast<LoopSource>(_source.Get());
  ShootAudioManager* audio = ShootAudioManager::TryInstance();
  if (audio && source && source->UseStamp() == _stamp) audio->StopLoopSound(source);
  _source.Reset();
}

// Times run on below zero; DropExpired and TryHit read zero or less as run out.
void RogueHitCooldowns::Tick(float dt) {
  for (float& left : damageTimeList)
    left -= dt;
}

// Closes the gaps in place and keeps the order and the pairing of the two lists: times of 0.2,
// -0.1 and 0.5 leave 0.2 and 0.5 with their units. The flag decides only about an entry at exactly
// 0.
void RogueHitCooldowns::DropExpired(bool inclusive) {
  size_t kept = 0;
  for (size_t i = 0; i < cacheEnemys.size(); ++i) {
    const float left = damageTimeList[i];
    if (inclusive ? left <= 0.0f : left < 0.0f) continue;
    cacheEnemys[kept] = cacheEnemys[i];
    damageTimeList[kept] = left;
    ++kept;
  }
  cacheEnemys.resize(kept);
  damageTimeList.resize(kept);
}

// Answers whether the unit may be hurt now and, if so, starts its cooldown in the same call, so
// ask only when the hit will follow. A unit not in the list is always accepted.
bool RogueHitCooldowns::TryHit(int32_t chaId, float cooldown, bool rearm) {
  const auto found = std::find(cacheEnemys.begin(), cacheEnemys.end(), chaId);
  if (found == cacheEnemys.end()) {
    cacheEnemys.push_back(chaId);
    damageTimeList.push_back(cooldown);
    return true;
  }
  float& left = damageTimeList[size_t(found - cacheEnemys.begin())];
  // Without rearm a listed unit is refused even when its time has run out, until DropExpired or
  // Clear removes it. With rearm, 0.1 left refuses and 0 accepts.
  if (!rearm || left > 0.0f) return false;
  left = cooldown;
  return true;
}

void RogueHitCooldowns::Clear() {
  cacheEnemys.clear();
  damageTimeList.clear();
}

ShootRoguelikeBuffBase::ShootRoguelikeBuffBase(std::string configFunction, size_t configCount,
                                               std::initializer_list<RogueModifier> watched)
    : _configFunction(std::move(configFunction)), _configCount(configCount), _watched(watched) {}

ShootRoguelikeBuffBase::~ShootRoguelikeBuffBase() = default;

void ShootRoguelikeBuffBase::DoStart() { ReloadBuff(); }

// Stops at the maximum: 4 plus 3 with a limit of 6 gives 6. The reload runs even if the stack did
// not change, which for a burst upgrade restarts the cycle.
void ShootRoguelikeBuffBase::UpdateStack(int32_t add) {
  stack = std::min(stack + add, buffInfo.maxStack);
  ReloadBuff();
}

void ShootRoguelikeBuffBase::ReloadBuff() {
  // AfterReload is skipped on failure, so it can rely on fields that were just loaded.
  if (LoadConfig(stack)) AfterReload();
}

bool ShootRoguelikeBuffBase::LoadConfig(int32_t level) {
  std::optional<RogueConfigRow> row = RogueConfigRow::Fetch(_configFunction, level, _configCount);
  // On failure the fields keep their former values, but DoUpdate no longer calls Step.
  _inert = !row;
  if (row) ApplyConfig(*row);
  return row.has_value();
}

int32_t& ShootRoguelikeBuffBase::LevelField(RogueModifier which) {
  switch (which) {
    case RogueModifier::ReduceCD:
      return _has302001Level;
    case RogueModifier::AddDuration:
      return _has302201Level;
    case RogueModifier::AddRange:
      return _has302601Level;
    case RogueModifier::AddSpeed:
      return _has302701Level;
  }
  return _has302001Level;
}

// Records the new level of the first changed modifier and stops there. If two changed at once, the
// second is found in the next update and causes another reload. Modifiers the holder does not have
// are passed over.
bool ShootRoguelikeBuffBase::CheckNeedUpdateBuff() {
  const ChaState* holder = GetCaster();
  if (!holder) return false;
  for (RogueModifier which : _watched) {
    const BaseBuffObj* modifier = holder->GetBuffObj(ModifierId(which));
    if (!modifier) continue;
    int32_t& seen = LevelField(which);
    if (modifier->stack != seen) {
      seen = modifier->stack;
      return true;
    }
  }
  return false;
}

void ShootRoguelikeBuffBase::DoUpdate() {
  // The time mark stays as it was, so the time of this update is not lost: with the mark at 0.98,
  // a reload at 1.00 and a step at 1.02, that step gets a dt of 0.04.
  if (CheckNeedUpdateBuff()) {
    ReloadBuff();
    return;
  }
  if (_inert || !GetCaster()) {
    // Moves the mark along while idle; otherwise the first step after a later successful load
    // would get the whole idle time as one dt.
    lastTimeElapsed = timeElapsed;
    return;
  }
  // Each step gathers the enemies anew at its first search, and later searches in the same step
  // share that list.
  _candidatesFresh = false;
  if (Step(timeElapsed - lastTimeElapsed)) lastTimeElapsed = timeElapsed;
}

// Empty if there is no holder, no such buff, or a buff of another class under that id. The factor
// methods below take the empty case as no change.
std::optional<float> ShootRoguelikeBuffBase::Modifier(RogueModifier which) const {
  const ChaState* holder = GetCaster();
  if (!holder) return std::nullopt;
  const BaseBuffObj* buff = holder->GetBuffObj(ModifierId(which));
  if (!buff) return std::nullopt;
  switch (which) {
    case RogueModifier::ReduceCD:
      if (auto* m = dynamic_cast<const ShootRoguelikeBuff302001*>(buff)) return m->reduceCD;
      break;
    case RogueModifier::AddDuration:
      if (auto* m = dynamic_cast<const ShootRoguelikeBuff302201*>(buff)) return m->addDuration;
      break;
    case RogueModifier::AddRange:
      if (auto* m = dynamic_cast<const ShootRoguelikeBuff302601*>(buff)) return m->addRange;
      break;
    case RogueModifier::AddSpeed:
      if (auto* m = dynamic_cast<const ShootRoguelikeBuff302701*>(buff)) return m->addSpeed;
      break;
  }
  return std::nullopt;
}

// A reduction of 0.2 gives 0.8. From 1 upwards the factor is zero or negative, and a burst with
// such a cooldown is ready again as soon as it ends.
float ShootRoguelikeBuffBase::CooldownFactor() const {
  return 1.0f - Modifier(RogueModifier::ReduceCD).value_or(0.0f);
}

float ShootRoguelikeBuffBase::DurationFactor() const {
  return 1.0f + Modifier(RogueModifier::AddDuration).value_or(0.0f);
}

// Stays optional, unlike the other factors, so that a caller can leave its scale alone when the
// modifier is absent. A bonus of 0.3 gives 1.3.
std::optional<float> ShootRoguelikeBuffBase::RangeFactor() const {
  std::optional<float> range = Modifier(RogueModifier::AddRange);
  if (!range) return std::nullopt;
  return 1.0f + *range;
}

float ShootRoguelikeBuffBase::SpeedFactor() const {
  return 1.0f + Modifier(RogueModifier::AddSpeed).value_or(0.0f);
}

void ShootRoguelikeBuffBase::Hit(ChaState* target, EDamageType type, bool withProperty,
                                 int32_t fixedDamage, float damagePer) {
  DamageManager* damage = DamageManager::TryInstance();
  ChaState* holder = GetCaster();
  if (!damage || !holder || !target) return;
  // Without the property the damage call gets a null property and has only the fixed and
  // percentage values passed here.
  PropertyInfo* prop = withProperty ? holder->GetProperty() : nullptr;
  DamageInfo* record =
      damage->DoDamage(holder, prop, target, fixedDamage, damagePer, type, /*isHeal=*/false);
  // Set after DoDamage has returned, so the id is not yet on the record while that call runs.
  record->damageId = buffInfo.id;
}

// Returns a member list that the next search overwrites; finish with it, or copy it, before
// searching again. The first search in a step stores each selectable, non-neutral unit with its
// position and body radius, and later ones test against those stored values, even if a unit has
// moved or changed since.
const std::vector<ChaState*>& ShootRoguelikeBuffBase::SearchEnemies(const Shape& shape,
                                                                    velk::Vector3 pivot,
                                                                    float degree) {
  if (!_candidatesFresh) {
    _candidatesFresh = true;
    _candidates.clear();
    // Inverted bounds: with no candidates they stay infinite, the test below fails for any pivot,
    // and the search ends with an empty list.
    _candidatesMinX = _candidatesMinZ = std::numeric_limits<float>::infinity();
    _candidatesMaxX = _candidatesMaxZ = -std::numeric_limits<float>::infinity();
    if (const CharacterManager* registry = CharacterManager::TryInstance()) {
      for (const velk::Ref<ChaState>& unit : registry->enemysChars) {
        if (!unit || unit->IsCannotBeSelected()) continue;
        if (unit->characterInfo.camp == int32_t(ECamp::Neutral)) continue;
        const Candidate candidate{unit.Get(), unit->Position(), unit->characterInfo.bodyRadius};
        _candidates.push_back(candidate);
        // A negative body radius must not shrink the bounds.
        const float body = std::max(candidate.radius, 0.0f);
        _candidatesMinX = std::min(_candidatesMinX, candidate.position.x - body);
        _candidatesMaxX = std::max(_candidatesMaxX, candidate.position.x + body);
        _candidatesMinZ = std::min(_candidatesMinZ, candidate.position.z - body);
        _candidatesMaxZ = std::max(_candidatesMaxZ, candidate.position.z + body);
      }
    }
  }
  _found.clear();
  const float reach = BoundingRadius(shape) + kBoundsSlack;
  // Rejects a search far from all enemies without testing them singly. If the bounds end at x =
  // 10.5 and the reach is 2.01, a pivot at x = 13 is beyond 12.51 and finds nothing. Written as a
  // negation so that a NaN pivot is rejected too.
  if (!(pivot.x >= _candidatesMinX - reach && pivot.x <= _candidatesMaxX + reach &&
        pivot.z >= _candidatesMinZ - reach && pivot.z <= _candidatesMaxZ + reach))
    return _found;
  for (const Candidate& candidate : _candidates) {
    if (Utils::CircleHitOther(candidate.position, candidate.radius, pivot, degree, shape))
      _found.push_back(candidate.unit);
  }
  return _found;
}

// The first boss in the list wins, then a random unit of it. With nobody found, the point lies in
// a square about the holder, not a circle: for a radius of 4 each axis runs from -4 to 4, so a
// corner is about 5.66 away.
velk::Vector3 ShootRoguelikeBuffBase::PickStrikePoint(const std::vector<ChaState*>& found,
                                                      float radius) const {
  for (const ChaState* unit : found) {
    if (unit->characterInfo.chaType == int32_t(EChaType::BossEnemy)) return unit->Position();
  }
  if (!found.empty()) return found[size_t(velk::Random::Range(0, int(found.size())))]->Position();
  const float a = velk::Random::Range(0.0f, 2.0f * radius);
  const float b = velk::Random::Range(0.0f, 2.0f * radius);
  return HolderPosition() + velk::Vector3(a - radius, 0.0f, b - radius);
}

// A live effect in the slot is only moved; the effect id and rotation count only when a new one is
// made. Growing the list may leave empty handles before the index. The result is null if no effect
// could be made.
EffectEntity* ShootRoguelikeBuffBase::ReuseEffect(std::vector<EffectHandle>& list, size_t index,
                                                  int32_t effectId, velk::Vector3 position,
                                                  velk::Quaternion rotation) {
  if (index < list.size()) {
    if (EffectEntity* kept = list[index].Get()) {
      kept->effectLogicTRS->SetPosition(position);
      return kept;
    }
    // Recycled by the effect manager since (its lifetime ran out): the slot gets a new one.
    list[index] = MakeEffect(effectId, position, rotation);
    return list[index].Get();
  }
  list.resize(index + 1);
  list[index] = MakeEffect(effectId, position, rotation);
  return list[index].Get();
}

EffectHandle ShootRoguelikeBuffBase::MakeEffect(int32_t effectId, velk::Vector3 position,
                                                velk::Quaternion rotation) const {
  ShootEffectManager* effects = ShootEffectManager::TryInstance();
  if (!effects) return {};
  return effects->CreateEffect(effectId, position, rotation, false);
}

EffectHandle ShootRoguelikeBuffBase::MakeEffectOn(int32_t effectId, ChaState* unit) const {
  ShootEffectManager* effects = ShootEffectManager::TryInstance();
  if (!effects || !unit) return {};
  return effects->CreateEffect(effectId, unit, velk::Quaternion::Identity(), false);
}

// This and the next two helpers do nothing for a handle whose effect is gone, so callers need not
// test it.
void ShootRoguelikeBuffBase::PlaceEffect(const EffectHandle& effect, velk::Vector3 position) {
  if (LTransform* proxy = effect.GetTransform()) proxy->SetPosition(position);
}

void ShootRoguelikeBuffBase::ShowEffect(const EffectHandle& effect, bool visible) {
  if (EffectEntity* entity = effect.Get()) entity->SetViewActive(visible);
}

void ShootRoguelikeBuffBase::ScaleEffect(const EffectHandle& effect, float scale) {
  if (LTransform* proxy = effect.GetTransform()) proxy->SetLocalScale(velk::Vector3::One() * scale);
}

velk::Vector3 ShootRoguelikeBuffBase::EffectPosition(const EffectHandle& effect) {
  const LTransform* proxy = effect.GetTransform();
  // A vanished effect gives the origin, which cannot be told from an effect that really stands
  // there.
  return proxy ? proxy->GetPosition() : velk::Vector3::Zero();
}

void ShootRoguelikeBuffBase::PlaySoundOnce(const std::string& path) {
  if (ShootAudioManager* audio = ShootAudioManager::TryInstance())
    audio->PlaySound(path, nullptr, true);
}

velk::Vector3 ShootRoguelikeBuffBase::HolderPosition() const {
  const ChaState* holder = GetCaster();
  return holder ? holder->Position() : velk::Vector3::Zero();
}

velk::Vector3 ShootRoguelikeBuffBase::HolderForward() const {
  const ChaState* holder = GetCaster();
  return holder ? holder->GetForward() : velk::Vector3::Forward();
}

velk::Vector3 ShootRoguelikeBuffBase::CameraForward() const {
  // Only a level that made its camera has one; without one, or with a camera looking straight
  // down, which has no direction on the ground, the holder's facing serves.
  ShootGameManager* level = ShootGameManager::TryInstance();
  if (level && ShootCameraManager::TryInstance()) {
    if (velk::Camera* camera = level->GetShootMainCamera()) {
      const velk::Transform* node = camera->GetTransform();
      const velk::Vector3 forward = node ? node->GetForward() : velk::Vector3::Zero();
      // Returned with its vertical part; a caller that needs a ground direction has to flatten it.
      if (FlatDirection(forward) != velk::Vector3::Zero()) return forward;
    }
  }
  return HolderForward();
}

// Turns about the vertical axis and keeps the height. Positive angles go from +Z towards +X: (0,
// 0, 1) turned by 90 becomes (1, 0, 0).
velk::Vector3 ShootRoguelikeBuffBase::Turn(velk::Vector3 v, float degrees) {
  const float radians = degrees * float(M_PI) / 180.0f;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  return {v.x * c + v.z * s, v.y, v.z * c - v.x * s};
}

// Gives unit length on the ground, or zero for a vertical or zero vector, so callers can compare
// with Zero() to detect a missing direction.
velk::Vector3 ShootRoguelikeBuffBase::FlatDirection(velk::Vector3 v) {
  const velk::Vector3 flat(v.x, 0.0f, v.z);
  const float length = flat.Magnitude();
  return length <= kTinyLength ? velk::Vector3::Zero() : flat / length;
}

// The angle by which Turn brings +Z onto the direction, from 0 up to but not including 360: +X
// gives 90, and -X gives -90 and then 270.
float ShootRoguelikeBuffBase::Yaw(velk::Vector3 direction) {
  float degrees = std::atan2(direction.x, direction.z) * 180.0f / float(M_PI);
  if (degrees < 0.0f) degrees += 360.0f;
  // A tiny negative angle plus 360 can round to exactly 360, which is the same as 0.
  return degrees >= 360.0f ? 0.0f : degrees;
}

// With no cooldown left and step at 0, the next StartBurstIfReady opens a burst at once, whatever
// state the reload interrupted.
void ShootRoguelikeBurstBuff::AfterReload() {
  currCD = 0.0f;
  step = 0;
}

// Returns true only in the update that opens the burst. The subclass must put step back to 0 when
// its burst is over, or no further one starts.
bool ShootRoguelikeBurstBuff::StartBurstIfReady(float dt) {
  if (step != 0) return false;
  if (currCD <= 0.0f) {
    step = 1;
    // Filled at the start but counted down only while step is 0, so the cooldown follows the
    // burst: a burst of 2 seconds with a cooldown of 3 repeats about every 5.
    currCD = _cd;
    currDuration = 0.0f;
    return true;
  }
  // The test comes before the subtraction, so the burst opens in the update after the one that
  // uses up the time.
  currCD -= dt;
  return false;
}

}  // namespace Velk::ShootingGame
