/*
 * Turns held launchers into volleys of bullets, moves the bullets and deals their hits. A launcher
 * keeps the charge, combo stage and clock of one holder's bullet config; when its clock passes a
 * fire time, bullets are made from that config, used ones from an idle list first. An update runs
 * the bullets before the launchers, so a new bullet first moves and hits in the next update.
 * Ending a bullet only marks it, and the following update removes it. Hit tests share character
 * positions that are read once per side and dropped as soon as a hit lands.
 */
#include "shooting/runtime/bullet/bullet_manager.h"

#include <algorithm>
#include <cmath>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "core/logging/logger.h"
#include "engine/content/data_asset.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "engine/math/rect.h"
#include "engine/scene/transform.h"
#include "sdk/sdk_manager.h"
#include "shooting/map/map_info.h"
#include "shooting/presentation/l_transform.h"
#include "shooting/presentation/shoot_audio_manager.h"
#include "shooting/presentation/shoot_camera_manager.h"
#include "shooting/presentation/shoot_effect_manager.h"
#include "shooting/presentation/utils.h"
#include "shooting/runtime/bullet/weapon_info.h"
#include "shooting/runtime/character/cha_control_state.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_info.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/runtime/combat/damage_manager.h"
#include "shooting/runtime/level/map_event_show.h"
#include "shooting/runtime/level/shoot_game_manager.h"
#include "shooting/skills/base_buff_obj.h"
#include "shooting/skills/shoot_buff_manager.h"

namespace Velk::ShootingGame {
namespace {

// Damage factors and percentage properties count in ten-thousandths: a factor of 10000 leaves
// damage as it is, and a property of 2500 adds a quarter.
constexpr float kFullFactor = 10000.0f;
/// A charge counts once it passes this many seconds.
constexpr float kChargeShown = 0.2f;
/// A combo may be broken off this long into its recovery.
constexpr float kPinchOffDelay = 0.2f;
/// The main player's straight bullets are not fired into a wall this close.
constexpr float kWallAhead = 1.5f;
/// A landing bullet has arrived within this distance.
constexpr float kArrived = 0.1f;
// Lift of the curve's control point above the midpoint between the start and the landing point.
constexpr float kParabolaHeight = 3.0f;
constexpr int32_t kParabolaPoints = 10;
/// Without a target, a landing bullet lands this far ahead of its caster.
constexpr float kLandingAhead = 3.0f;
// Stored as the hit cooldown when a row sets none. A float of this size moves in steps of 1, so
// taking a frame of 0.016 seconds off it leaves it unchanged and the cooldown does not run out.
constexpr float kNoRehit = 9999999.0f;
// Share of the shape's length by which a blocked bullet is held back from the wall: with length 2
// it stops 1.8 before the wall point.
constexpr float kPullBack = 0.9f;
constexpr int64_t kVibrateMs = 100;
constexpr float kVibrateAmplitude = 0.25f;
// World height of the surface hit effect for a bullet fired without an effect, whose own height
// says nothing about where it struck.
constexpr float kInvisibleHitHeight = 1.0f;
constexpr const char* kConfigMissing = "子弹配置找不到：Asset/shoot_bullet_config";
/// Ended bullets kept for later volleys.
constexpr size_t kIdleBullets = 512;
// Yaw offsets in degrees that replace the row's own while the holder's rifle scattering property
// is on: three bullets for one volley.
const std::vector<float> kRifleScattering{0.0f, -30.0f, 30.0f};

/// The configuration object of a loaded data asset: a private copy.
velk::Ref<BulletInfoScriptObj> CopyOf(velk::Object* loaded) {
  // Gives null unless the asset is a data asset whose value has the table's type. The clone
  // matters because buffs change records in place, which must not reach the loaded asset.
  if (auto* asset = velk::Cast<velk::DataAsset>(loaded)) {
    return velk::Cast<BulletInfoScriptObj>(asset->CloneValue());
  }
  return nullptr;
}

/// The character while it lives the life it had when it was stored.
template <class Holder>
ChaState* SameLife(const Holder& character, int32_t chaId) {
  // Characters are pooled, so a stored reference can point to an object that now lives as another.
  // Stored with id 7 and found with id 12, it counts as gone.
  ChaState* alive = character.Get();
  return alive && alive->chaId == chaId ? alive : nullptr;
}

velk::Vector3 Flat(velk::Vector3 v) { return {v.x, 0.0f, v.z}; }

// Degrees from the +Z axis toward +X: (0, 0, 1) gives 0 and (1, 0, 0) gives 90, which is why x
// comes first. A zero direction gives 0.
float YawOf(velk::Vector3 direction) {
  return std::atan2(direction.x, direction.z) * velk::Mathf::Rad2Deg;
}

// A zero direction has no rotation of its own, so it gets the identity instead of reaching
// LookRotation.
velk::Quaternion Facing(velk::Vector3 direction) {
  return direction.SqrMagnitude() > 0.0f ? velk::Quaternion::LookRotation(direction)
                                         : velk::Quaternion::Identity();
}

velk::Quaternion RotationOf(const ChaState* character) {
  velk::Transform* transform = character ? character->transform.Get() : nullptr;
  return transform ? transform->GetRotation() : velk::Quaternion::Identity();
}

velk::Vector3 TurnedAboutUp(velk::Vector3 v, float degrees) {
  return velk::Quaternion::AngleAxis(degrees, velk::Vector3::Up()) * v;
}

/// The way a bullet faces: its own (its effect's while that lives), or its caster's for a bullet
/// fired without an effect.
velk::Vector3 BulletFacing(const BulletObj* bullet, const ChaState* caster) {
  if (bullet->visible) return bullet->GetRotation() * velk::Vector3::Forward();
  return caster ? caster->GetForward() : velk::Vector3::Forward();
}

// Passes a null character through as null, so that callers need one check for both a missing
// character and missing properties.
PropertyInfo* PropOf(const ChaState* character) {
  return character ? character->GetProperty() : nullptr;
}

WeaponInfo* CurrentWeaponInfo(const ChaState* character) {
  WeaponObj* weapon = character ? character->GetCurrWeaponObj(false) : nullptr;
  return weapon ? weapon->GetWeaponInfo() : nullptr;
}

// Takes the slot by reference and empties it, because an empty slot is what lets the launcher
// start the loop again. Without an audio manager the reference is just dropped.
void StopLoop(velk::Ref<velk::Object>& loop) {
  if (!loop) return;
  if (ShootAudioManager* audio = ShootAudioManager::TryInstance()) {
    audio->StopLoopSound(velk::Cast<ShootAudioManager::ShootAudioSourceObj>(loop.Get()));
  }
  loop.Reset();
}

void PlayLimited(const std::string& path) {
  if (!path.empty()) ShootAudioManager::Instance()->PlaySound(path, nullptr, true);
}

}  // namespace

// Launchers.

BulletLauncher::BulletLauncher(int32_t gunType, BulletInfo* bulletInfo, ChaState* caster)
    : gunType(gunType),
      caster(caster),
      casterChaId(caster ? caster->chaId : 0),
      _bulletInfo(bulletInfo) {}

BulletLauncher::~BulletLauncher() = default;

// Asks the launcher's own row, not the current stage: the stage row that GetBulletInfo returns has
// a gun type of its own.
bool BulletLauncher::GetIsMultistage() const {
  return _bulletInfo && _bulletInfo->virtualGunType == EVirtualGunType::MeleeMultistageAttack;
}

// The row now in force: the current stage for a combo, else the launcher's own row. The index is
// clamped, so index 3 with three stages gives the last one. The result may be null if the stage's
// slot is empty.
BulletInfo* BulletLauncher::GetBulletInfo() const {
  if (!GetIsMultistage()) return _bulletInfo.Get();
  const std::vector<velk::Ref<BulletInfo>>& stages = _bulletInfo->multistageInfos;
  if (stages.empty()) return _bulletInfo.Get();
  size_t index =
      std::min(static_cast<size_t>(std::max(_currMultistageIndex, 0)), stages.size() - 1);
  return stages[index].Get();
}

// True strictly inside the recovery: with a totalTime of 0.6 and a recovery of 0.4, for clock
// values between 0.6 and 1.0. The clock is not wrapped here, so only the first recovery since the
// stage began counts.
bool BulletLauncher::GetIsInMultistageEnd() const {
  if (!GetIsMultistage()) return false;
  BulletInfo* stage = GetBulletInfo();
  if (!stage || stage->recoverAnimDuration <= 0.0f) return false;
  float past = timeElapsed - stage->totalTime;
  return past > 0.0f && past < stage->recoverAnimDuration;
}

// With a totalTime of 0.6 and a recovery of 0.4 this holds from 0.8 until just before 1.0. A
// recovery shorter than the delay is over before the combo could be broken off.
bool BulletLauncher::GetIsMultistageCanPinchOff() const {
  BulletInfo* stage = GetBulletInfo();
  return GetIsInMultistageEnd() && stage && timeElapsed >= stage->totalTime + kPinchOffDelay;
}

// A short tap charges too but is not reported as charging until it passes the threshold. Once
// isDestroy is set, the charge no longer counts as being held.
bool BulletLauncher::GetIsInPowerStorage() const {
  BulletInfo* b = GetBulletInfo();
  return b && b->powerStorageMaxTime > 0.0f && powerStorageCurrTime > kChargeShown && !isDestroy;
}

// A dead or replaced holder frees the launcher at once. Otherwise it must have fired, its charge
// must be spent, and the holder must be in its attack interval, so that a released charge still
// gets its shot.
bool BulletLauncher::GetCanRemove() const {
  ChaState* holder = SameLife(caster, casterChaId);
  if (!holder || holder->IsDead) return true;
  return fireOneTimes && powerStorageCurrTime <= 0.0f && holder->IsInAttackInterval();
}

// Records the wish for the next stage without changing the stage; CheckNextMultistage carries it
// out once the current stage's totalTime has passed. With a window of 0.3 to 0.9 and a totalTime
// of 0.6, a request at 0.4 waits until 0.6.
void BulletLauncher::UpdateMultistageIndex() {
  if (!GetIsMultistage()) return;
  int32_t stages = static_cast<int32_t>(_bulletInfo->multistageInfos.size());
  // On the last of three stages this compares 3 with 3 and goes on, so a request made there is
  // accepted and leads back to the first stage.
  if (_currMultistageIndex + 1 > stages) return;
  BulletInfo* stage = GetBulletInfo();
  if (!stage) return;
  if (timeElapsed >= stage->nextStageStartTime && timeElapsed <= stage->nextStageEndTime) {
    _nextMultistage = true;
    // A launcher already told to end stays for the requested stage.
    isDestroy = false;
  }
}

// Must run after the clock has advanced and before the row is used for this update, because it
// changes which row GetBulletInfo returns.
void BulletLauncher::CheckNextMultistage() {
  if (!GetIsMultistage() || !_nextMultistage) return;
  BulletInfo* stage = GetBulletInfo();
  if (!stage || timeElapsed < stage->totalTime) return;
  _nextMultistage = false;
  int32_t stages = static_cast<int32_t>(_bulletInfo->multistageInfos.size());
  // Wraps around: with three stages the index runs 0, 1, 2, 0.
  _currMultistageIndex = _currMultistageIndex + 1 < stages ? _currMultistageIndex + 1 : 0;
  // The new stage has not fired yet; until it does, GetCanRemove keeps the launcher for a living
  // holder.
  fireOneTimes = false;
  // Stage times count from the start of the stage, so both clock values restart together. Leaving
  // the old lastTimeElapsed would look like a wrapped cycle to CheckTime.
  timeElapsed = 0.0f;
  lastTimeElapsed = 0.0f;
}

// Bullets.

BulletObj::BulletObj() = default;
BulletObj::~BulletObj() = default;

// Ids and cooldowns are parallel lists matched by index. An id without a record, or one whose time
// has run down to 0 or below, may be hit again.
bool BulletObj::InDamageCD(int32_t chaId) const {
  for (size_t i = 0; i < hitRecordsChaId.size(); ++i) {
    if (hitRecordsChaId[i] == chaId) return i < hitRecordsCD.size() && hitRecordsCD[i] > 0.0f;
  }
  return false;
}

// A repeated hit renews the existing record, so that an id appears once and the first match in
// InDamageCD is the right one.
void BulletObj::AddDamageCD(int32_t chaId, float cd) {
  for (size_t i = 0; i < hitRecordsChaId.size(); ++i) {
    if (hitRecordsChaId[i] == chaId && i < hitRecordsCD.size()) {
      hitRecordsCD[i] = cd;
      return;
    }
  }
  hitRecordsChaId.push_back(chaId);
  // Brings the cooldown list to one less than the ids, so that the pushed time gets the new id's
  // index. With three ids and one stored time it is padded to two with a 0, which allows a hit.
  hitRecordsCD.resize(hitRecordsChaId.size() - 1);
  hitRecordsCD.push_back(cd);
}

void BulletObj::UpdateDamageCD(float dt) {
  // Values may fall below 0 and the records stay; the test is simply whether the time is above 0.
  for (float& cd : hitRecordsCD)
    cd -= dt;
}

// Prepares the bullet for reuse from the idle list. CreateBulletObj writes just the fields that a
// kind of bullet needs and relies on the rest being as left here, so a new field must be reset
// here too, or the next bullet inherits its old value.
void BulletObj::Reset() {
  effectBullet.Clear();
  effectSmoke.Clear();
  bulletInfo.Reset();
  caster.Reset();
  target.Reset();
  casterChaId = 0;
  targetChaId = 0;
  direction = velk::Vector3::Zero();
  hitRecordsChaId.clear();
  hitRecordsCD.clear();
  lastTimeElapsed = 0.0f;
  timeElapsed = 0.0f;
  life = 0;
  penetrationTimes = 0;
  movedDistance = 0.0f;
  isDestroy = false;
  effectRetrieve = false;
  shape = Shape();
  bulletDamageCalculateType = EBulletDamageCalculateType::Collider;
  lastPosition = velk::Vector3::Zero();
  moveTargetPoint = velk::Vector3::Zero();
  smokeIsFading = false;
  powerStorageTime = 0.0f;
  damageMultiply = kFullFactor;
  damgePer = 0.0f;
  ejectionWallTimes = 0;
  gunType = 0;
  pathStarted = false;
  muzzlePosition = velk::Vector3::Zero();
  visible = false;
  _position = velk::Vector3::Zero();
  _rotation = velk::Quaternion::Identity();
}

// Marks the bullet; DoUpdate takes it out of the list in the next update, so callers may go on
// using it after the call. With `retrieve`, the removal also closes its effect and fades its
// trail. A later call overrides the flag of an earlier one.
void BulletObj::Destroy(bool retrieve) {
  isDestroy = true;
  effectRetrieve = retrieve;
}

// While the effect lives its transform decides, since a landing bullet's path moves the effect
// directly. The stored position is just what SetPosition last wrote.
velk::Vector3 BulletObj::GetPosition() const {
  LTransform* transform = effectBullet.GetTransform();
  return transform ? transform->GetPosition() : _position;
}

// Writes both places, so that the stored position can take over when the effect is gone.
void BulletObj::SetPosition(velk::Vector3 position) {
  _position = position;
  if (LTransform* transform = effectBullet.GetTransform()) transform->SetPosition(position);
}

velk::Quaternion BulletObj::GetRotation() const {
  LTransform* transform = effectBullet.GetTransform();
  return transform ? transform->GetRotation() : _rotation;
}

void BulletObj::SetRotation(velk::Quaternion rotation) {
  _rotation = rotation;
  if (LTransform* transform = effectBullet.GetTransform()) transform->SetRotation(rotation);
}

// The manager.

BulletManager::BulletManager() = default;
BulletManager::~BulletManager() = default;

// Loads once: a table already set through SetConfig, or a load under way, makes this a no-op. The
// reference is kept so that Dispose can release the asset.
void BulletManager::DoAwake() {
  if (_config || _loading) return;
  _loading = true;
  assetReference = ResManager::Instance()->AsyncLoad(
      BulletConfigPath, ResManager::LoadCallback(this, &BulletManager::OnConfigLoaded));
}

// On failure the preload stays unfinished, so GetBulletInfoById keeps answering null and no
// launcher can be made.
void BulletManager::OnConfigLoaded(velk::Object* loaded) {
  velk::Ref<BulletInfoScriptObj> copy = CopyOf(loaded);
  if (!copy) {
    Logger::LogError(kConfigMissing);
    return;
  }
  SetConfig(copy.Get());
}

// The id map refers to the same records as the table, so a change made through one is seen through
// the other. A null table empties the map.
void BulletManager::SetConfig(BulletInfoScriptObj* config) {
  _config = velk::Ref<BulletInfoScriptObj>(config);
  bulletConfig.clear();
  if (!config) return;
  for (const velk::Ref<BulletInfo>& row : config->gunList) {
    // Empty rows are skipped, and emplace keeps the first row when two share an id.
    if (row) bulletConfig.emplace(row->id, row);
  }
  _preloadFinish = true;
}

void BulletManager::Dispose() {
  _idleBullets.clear();
  // The loops must be stopped while the launchers still exist, since the launchers hold the
  // references needed to stop them.
  for (const velk::Ref<BulletLauncher>& launcher : bulletLaunchers) {
    if (launcher) {
      StopLoop(launcher->audioOnAnimStartLoop);
      StopLoop(launcher->audioOnPowerStorageLoop);
    }
  }
  // A script may still hold the ended manager; it keeps nothing of the level.
  bulletLaunchers.clear();
  bulletObjs.clear();
  _launcherWalk.clear();
  // Released and then reset, so that a second call does not release the asset twice.
  if (assetReference) assetReference->Release();
  assetReference.Reset();
}

// Null while the table is not there yet and for an unknown id; callers must check.
BulletInfo* BulletManager::GetBulletInfoById(int32_t id) {
  if (!_preloadFinish) return nullptr;
  auto found = bulletConfig.find(id);
  if (found == bulletConfig.end() || !found->second) return nullptr;
  // Run on each lookup, because a record may have been changed in place since the last one and its
  // move and hit kinds must again match its gun type.
  found->second->Init();
  return found->second.Get();
}

// The manager's list owns the launcher; the plain pointer returned stays good while it is in that
// list or the caller holds its own reference.
BulletLauncher* BulletManager::CreateBulletLancher(int32_t gunType, int32_t bulletId,
                                                   ChaState* caster) {
  BulletInfo* info = GetBulletInfoById(bulletId);
  if (!info) return nullptr;
  // Refused here because GetBulletInfo would otherwise fall back to the combo row itself and fire
  // it as if it were a stage.
  if (info->virtualGunType == EVirtualGunType::MeleeMultistageAttack &&
      info->multistageInfos.empty()) {
    Logger::LogError(fmt::format("BulletManager: the combo bullet {} has no stages", bulletId));
    return nullptr;
  }
  auto launcher = velk::MakeRef<BulletLauncher>(gunType, info, caster);
  bulletLaunchers.push_back(launcher);
  return launcher.Get();
}

void BulletManager::RemoveBulletLancher(BulletLauncher* launcher) {
  if (!launcher || launcher->removed) return;
  // Erasing the list entry may drop the last other reference while the launcher is still in use
  // below.
  velk::Ref<BulletLauncher> keep(launcher);
  // Set before anything else, so that a call coming back from the holder returns at the first
  // line, and the walk in DoUpdate skips the launcher in its copied list.
  launcher->removed = true;
  RemoveEffectAndAudio(launcher);
  auto found = std::find_if(
      bulletLaunchers.begin(), bulletLaunchers.end(),
      [launcher](const velk::Ref<BulletLauncher>& item) { return item.Raw() == launcher; });
  if (found != bulletLaunchers.end()) bulletLaunchers.erase(found);
  // The holder is told even if it has begun another life, so that it does not keep a launcher that
  // has left the manager.
  if (ChaState* holder = launcher->caster.Get()) holder->RemoveBulletLauncher(launcher);
}

// True when a multiple of `length` lies after the old time and up to the new one: with length 0.5,
// going from 0.98 to 1.02 raises the whole count from 1 to 2. A length of 0, a negative one or NaN
// gives false.
bool BulletManager::CheckInterval(float newTime, float oldTime, float length) {
  if (!(length > 0.0f)) return false;
  return std::trunc(newTime / length) > std::trunc(oldTime / length);
}

// True when the cycle passed `t` in this step, with the old end left out and the new end included,
// so that two neighbouring steps do not both report it. Steps are expected to be shorter than a
// cycle: with length 1, a step from 0.2 to 1.4 compares just 0.2 and 0.4.
bool BulletManager::CheckTime(float newTime, float oldTime, float length, float t) {
  if (!(length > 0.0f)) return false;
  float a = std::fmod(newTime, length);
  float b = std::fmod(oldTime, length);
  if (a < b) {
    // The step crossed the end of a cycle. With length 1 and a step from 0.95 to 1.05, `t` 0.98
    // lies before the wrap and the new end becomes 1.05; `t` 0.03 lies after it and the old end
    // becomes -0.05. Both are met.
    if (t > a) {
      a += length;
    } else {
      b -= length;
    }
  }
  return b < t && t <= a;
}

void BulletManager::DoUpdate(float deltaTime) {
  // A hit can lead to the end of the level. The reference keeps this object valid long enough for
  // the IsAlive tests to be made.
  velk::Ref<BulletManager> keep(this);
  // The characters have moved since the last update: their hit test entries are read afresh.
  _hitOursRead = false;
  _hitEnemiesRead = false;
  // Walks by index, since a hit may add bullets and move the list's storage. After a removal the
  // next bullet sits at the same index, so `i` is not advanced.
  for (size_t i = 0; i < bulletObjs.size();) {
    velk::Ref<BulletObj> bullet = bulletObjs[i];
    bullet->lastTimeElapsed = bullet->timeElapsed;
    bullet->timeElapsed += deltaTime;
    if (bullet->isDestroy) {
      // Once this has erased the list entry, the local reference is the one remaining if nobody
      // else holds the bullet, hence the count of 1 tested below.
      RemoveBulletObj(bullet.Get());
      // A bullet that nobody else holds (a script, a skill) flies again later.
      if (bullet->RefCount() == 1 && _idleBullets.size() < kIdleBullets) {
        bullet->Reset();
        _idleBullets.push_back(std::move(bullet));
      }
      continue;
    }
    UpdateBullet(bullet.Get(), deltaTime);
    if (!IsAlive()) return;
    ++i;
  }

  // Launchers are added and removed by their holders while this walk runs.
  _launcherWalk.assign(bulletLaunchers.begin(), bulletLaunchers.end());
  // The copy stays fixed during the walk: launchers added meanwhile wait for the next update, and
  // those removed are recognised by their flag.
  for (const velk::Ref<BulletLauncher>& launcher : _launcherWalk) {
    if (!launcher || launcher->removed) continue;
    UpdateLauncher(launcher.Get(), deltaTime);
    if (!IsAlive()) return;
  }
  // Drops the copied references, which would otherwise keep removed launchers alive until the next
  // update.
  _launcherWalk.clear();
  _hitOursRead = false;
  _hitEnemiesRead = false;
}

// Cooldowns run first, so one that expires in this step allows a hit in the same update. The move
// comes before the hit test because the test sweeps from lastPosition to the new place. A bullet
// ended by its move makes no hit test for that last step.
void BulletManager::UpdateBullet(BulletObj* bullet, float dt) {
  bullet->UpdateDamageCD(dt);
  CheckSmoke(bullet);
  UpdateBulletPosition(bullet, dt);
  if (bullet->isDestroy) return;
  CalculateHit(bullet, dt);
}

// Works in a fixed order: charging, the pause for reloading or switching, the clock and combo
// stage, the start of a cycle, the lunge, the volley, and the removal. The early returns leave the
// later steps untouched, which is how a charge or a reload holds the attack back.
void BulletManager::UpdateLauncher(BulletLauncher* launcher, float dt) {
  ChaState* caster = SameLife(launcher->caster, launcher->casterChaId);
  if (!caster) {
    // The holder went back to its pool, perhaps to live again as another.
    RemoveBulletLancher(launcher);
    return;
  }
  PropertyInfo* prop = caster->GetProperty();
  // Attack speed scales the launcher's whole timeline, its charge included: at 1.5, a frame of
  // 0.02 seconds counts as 0.03. Bullets already fired run on unscaled time.
  float step = dt * (prop ? prop->GetAttackSpeedMultiply() : 1.0f);
  BulletInfo* b = launcher->GetBulletInfo();
  if (!b) return;

  if (b->powerStorageMaxTime > 0.0f && caster->IsInAttackInterval()) {
    // The charge grows until it is full or isDestroy is set; in either case the code falls
    // through, and the volley uses the charge reached so far.
    if (launcher->powerStorageCurrTime < b->powerStorageMaxTime && !launcher->isDestroy &&
        !caster->IsFillingBullets) {
      if (!launcher->audioOnPowerStorageLoop && !b->audioOnPowerStorageLoop.empty()) {
        launcher->audioOnPowerStorageLoop =
            ShootAudioManager::Instance()->PlayLoopSound(b->audioOnPowerStorageLoop);
      }
      if (launcher->GetIsInPowerStorage() && !launcher->effectOnPowerStorage) {
        launcher->effectOnPowerStorage = ShootEffectManager::Instance()->CreateEffect(
            b->effectOnPowerStorage, caster, RotationOf(caster), false);
      }
      launcher->powerStorageCurrTime =
          std::min(b->powerStorageMaxTime, launcher->powerStorageCurrTime + step);
      MapEventShow::PowerStorageProcess(launcher->powerStorageCurrTime / b->powerStorageMaxTime);
      // The clock does not advance while charging, so no fire time can be passed before the charge
      // is let go.
      return;
    }
    MapEventShow::ClosePowerStorage();
    // Checked again in case the event ended the manager or removed the launcher.
    if (!IsAlive() || launcher->removed) return;
  }

  // Reached when no charging goes on in this update. For a launcher that never charged, the slots
  // are empty and nothing happens.
  StopLoop(launcher->audioOnPowerStorageLoop);
  launcher->effectOnPowerStorage.Close();
  launcher->effectOnPowerStorage.Clear();

  // Reloading or changing weapons pauses the launcher: the clock keeps its value and goes on from
  // there, and the launcher is not removed meanwhile.
  if (caster->IsFillingBullets || caster->IsSwitchingWeapons) {
    RemoveEffectAndAudio(launcher);
    return;
  }

  launcher->lastTimeElapsed = launcher->timeElapsed;
  launcher->timeElapsed += step;
  if (LTransform* dissipate = launcher->effectOnFireAndDissipate.GetTransform()) {
    dissipate->SetRotation(RotationOf(caster));
  }

  launcher->CheckNextMultistage();
  // Read again, as the line above may have moved on to another stage; the row from before would
  // bring the old stage's times.
  b = launcher->GetBulletInfo();
  if (!b) return;

  float length = b->CycleLength();
  // A clock starting from 0 does not cross a multiple of the cycle in its first step, so the
  // second test counts that step as the start of a cycle.
  bool cycleStart = CheckInterval(launcher->timeElapsed, launcher->lastTimeElapsed, length) ||
                    launcher->lastTimeElapsed == 0.0f;
  // A launcher that is about to be removed at the end of this method does not start another
  // animation.
  if (cycleStart && !(launcher->isDestroy && launcher->GetCanRemove())) {
    CreateAnimStartEffect(launcher, b);
  }

  if (b->moveDistance > 0.0f &&
      CheckTime(launcher->timeElapsed, launcher->lastTimeElapsed, length, b->moveStartTime)) {
    caster->AddForceMove(MovePreorder(caster->GetForward() * b->moveDistance, b->moveTimeDuration));
  }

  // At most one volley per update: fire times of 0.10 and 0.11 that both fall into a step from
  // 0.09 to 0.12 give a single volley.
  for (float fireTime : b->fireTimeList) {
    if (!CheckTime(launcher->timeElapsed, launcher->lastTimeElapsed, length, fireTime)) continue;
    CreateBulletObj(launcher);
    // Firing can run code that ends the manager or removes this launcher, after which neither may
    // be touched.
    if (!IsAlive() || launcher->removed) return;
    // Cleared after the volley, because the new bullets copy the charge; GetCanRemove also waits
    // for it to be 0.
    launcher->powerStorageCurrTime = 0.0f;
    break;
  }

  // Comes last, so that a launcher told to end still fires a volley that falls due in this update.
  if (launcher->isDestroy && launcher->GetCanRemove()) RemoveBulletLancher(launcher);
}

void BulletManager::CreateAnimStartEffect(BulletLauncher* launcher, BulletInfo* b) {
  ChaState* caster = launcher->caster.Get();
  ShootEffectManager* effects = ShootEffectManager::Instance();
  PropertyInfo* prop = PropOf(caster);
  float speed = prop ? prop->GetAttackSpeedMultiply() : 1.0f;
  if (b->effectOnAnimStart.IsNotNull()) {
    launcher->effectOnAnimStart =
        effects->CreateEffect(b->effectOnAnimStart, caster, RotationOf(caster), false);
    // Played at the attack speed, so that the effect keeps pace with the launcher's scaled clock.
    launcher->effectOnAnimStart.SetSpeed(speed);
  }
  if (b->effectOnAnimStart2.IsNotNull()) {
    launcher->effectOnAnimStart2 =
        effects->CreateEffect(b->effectOnAnimStart2, caster, RotationOf(caster), false);
    launcher->effectOnAnimStart2.SetSpeed(speed);
  }
  PlayLimited(b->audioOnAnimStart);
  // This runs at the start of a cycle, but the loop is started just once, while its slot is empty;
  // a second start would lose the reference needed to stop the first.
  if (!launcher->audioOnAnimStartLoop && !b->audioOnAnimStartLoop.empty()) {
    launcher->audioOnAnimStartLoop =
        ShootAudioManager::Instance()->PlayLoopSound(b->audioOnAnimStartLoop);
  }
}

// Quiets the launcher without making it unusable: it also runs in each update of a reload or
// weapon switch, so it has to cope with empty slots, and the next cycle or volley fills them
// again.
void BulletManager::RemoveEffectAndAudio(BulletLauncher* launcher) {
  launcher->effectOnAnimStart.Close();
  launcher->effectOnAnimStart2.Close();
  launcher->effectOnFireAndDissipate.Dissipation();
  // Emptied so that the next shot creates the effect anew; CreateOnFire does so just for an empty
  // slot.
  launcher->effectOnFireAndDissipate.Clear();
  launcher->effectOnPowerStorage.Close();
  launcher->effectOnPowerStorage.Clear();
  StopLoop(launcher->audioOnAnimStartLoop);
  StopLoop(launcher->audioOnPowerStorageLoop);
}

// The rifle scattering property comes first, then the row's own offsets, then the single shot. The
// result is a reference and may point into a shared record, so it should not be kept beyond the
// volley.
const std::vector<float>& BulletManager::GetBulletScatteringOffsetList(BulletLauncher* launcher) {
  PropertyInfo* prop = PropOf(launcher->caster.Get());
  if (launcher->gunType == int32_t(EGunType::Rifles) && prop && prop->rifleScattering) {
    return kRifleScattering;
  }
  BulletInfo* b = launcher->GetBulletInfo();
  if (b && !b->offsetList.empty()) return b->offsetList;
  return _singleOffset;
}

// Picks every n-th launch of the main player's rifle: with rifleBulletReplace at 5, launch counts
// 5, 10 and 15. CreateBulletObj asks once per volley, after consuming the ammunition, so the
// bullets of one volley share the answer.
bool BulletManager::RifleBulletReplace(BulletLauncher* launcher) const {
  ChaState* caster = launcher->caster.Get();
  if (!caster || !caster->IsMainPlayer()) return false;
  PropertyInfo* prop = caster->GetProperty();
  WeaponObj* weapon = caster->GetCurrWeaponObj(false);
  WeaponInfo* info = weapon ? weapon->GetWeaponInfo() : nullptr;
  if (!prop || prop->rifleBulletReplace <= 0 || !info || info->gunType != EGunType::Rifles) {
    return false;
  }
  return weapon->launchCount > 0 && weapon->launchCount % prop->rifleBulletReplace == 0;
}

// Called for each bullet of a volley, so three offsets play the sound and the muzzle effect three
// times.
void BulletManager::CreateOnFire(BulletLauncher* launcher, BulletInfo* b) {
  ChaState* caster = launcher->caster.Get();
  if (!b->audioOnFire.empty()) ShootAudioManager::Instance()->PlaySound(b->audioOnFire);
  ShootEffectManager* effects = ShootEffectManager::Instance();
  velk::Vector3 forward = caster->GetForward();
  // Made once and then kept looping with a lifetime of -1 over later volleys, until
  // RemoveEffectAndAudio dissolves it. UpdateLauncher keeps it turned with the caster.
  if (!launcher->effectOnFireAndDissipate && b->effectOnFireAndDissipate.IsNotNull()) {
    launcher->effectOnFireAndDissipate =
        effects->CreateEffect(b->effectOnFireAndDissipate, caster, RotationOf(caster), false);
    launcher->effectOnFireAndDissipate.SetLifeTime(-1.0f);
    launcher->effectOnFireAndDissipate.SetLoop(true);
    if (LTransform* transform = launcher->effectOnFireAndDissipate.GetTransform()) {
      transform->SetForward(forward);
    }
  }
  if (b->effectOnFireInfo.IsNotNull()) {
    EffectHandle fire =
        effects->CreateEffect(b->effectOnFireInfo, caster, RotationOf(caster), false);
    if (LTransform* transform = fire.GetTransform()) transform->SetForward(forward);
  }
  if (b->cameraShakeIdOnFire > 0) {
    ShootCameraManager::Instance()->CameraShakeById(b->cameraShakeIdOnFire);
  }
}

// Returns the direction and also fills `muzzle`, the place where the bullet starts. The volley
// offset and the recoil are then applied as turns about the up axis.
velk::Vector3 BulletManager::GetFireDirection(BulletLauncher* launcher, BulletInfo* b, float offset,
                                              ChaState* target, velk::Vector3& muzzle) const {
  ChaState* caster = launcher->caster.Get();
  const EffectInfo& effect = b->effectBulletInfo;
  velk::Vector3 direction;
  // A bullet without an effect that has a target goes from character to character, with any height
  // difference kept; no muzzle is visible, so none is looked up.
  if (target && effect.prefabPath.empty()) {
    direction = target->Position() - caster->Position();
    muzzle = caster->Position();
  } else {
    velk::Transform* point = caster->GetBindPointTRS(effect.bindPointName);
    muzzle = point ? point->GetPosition() : caster->Position();
    // The shot is aimed at the target only beyond this distance. With a value of 2, a target 5
    // away is aimed at from the muzzle, while one 1.5 away gets the caster's facing, since so
    // close the line from the muzzle could point well off it. A value of 0 uses the facing at any
    // distance.
    float toTarget = caster->characterInfo.bulletDirToTarget;
    if (target && toTarget > 0.0f &&
        velk::Vector3::Distance(caster->Position(), target->Position()) > toTarget) {
      direction = Flat(target->Position() - muzzle);
    } else {
      direction = Flat(caster->GetForward());
    }
  }
  direction = TurnedAboutUp(direction.Normalized(), offset);
  WeaponInfo* weapon = CurrentWeaponInfo(caster);
  int32_t recoil = weapon ? weapon->recoilForce : 0;
  if (recoil > 0) {
    // Spreads in whole degrees around the aim: a recoil of 10 subtracts 5 from the roll, so the
    // lowest turn is -5.
    int32_t spread = velk::Random::Range(0, recoil) - recoil / 2;
    direction = TurnedAboutUp(direction, static_cast<float>(spread));
  }
  return direction;
}

void BulletManager::CreateBulletObj(BulletLauncher* launcher) {
  ChaState* caster = launcher->caster.Get();
  if (!caster) return;
  // Only the main player uses ammunition, and one volley costs one ConsumeBullet call however many
  // bullets it has. Without a weapon, or when it needs reloading, nothing is fired.
  if (caster->IsMainPlayer()) {
    WeaponObj* weapon = caster->GetCurrWeaponObj(false);
    if (!weapon || weapon->NeedFillingBullets()) return;
    weapon->ConsumeBullet();
    // Consuming the bullet may have consequences elsewhere, so the manager, the launcher and the
    // caster are checked before they are used again.
    if (!IsAlive() || launcher->removed || !launcher->caster) return;
  }
  const bool replaced = RifleBulletReplace(launcher);
  const std::vector<float>& offsets = GetBulletScatteringOffsetList(launcher);
  ShootEffectManager* effects = ShootEffectManager::Instance();
  ShootGameManager* level = ShootGameManager::TryInstance();
  MapInfo* map = level ? level->mapInfo.Get() : nullptr;

  for (size_t i = 0; i < offsets.size(); ++i) {
    float offset = offsets[i];
    BulletInfo* b = launcher->GetBulletInfo();
    ChaState* target = caster->GetAttackTarget();
    // Set even if the volley is broken off just below; otherwise a launcher told to end would wait
    // for a shot that cannot happen and GetCanRemove would hold it.
    launcher->fireOneTimes = true;
    // A delayed hit needs its target within reach at the moment of firing; failing that, the rest
    // of the volley is dropped too.
    if (b->bulletDamageCalculateType == EBulletDamageCalculateType::Delay &&
        !caster->AICheckAttackTargetDistnace()) {
      break;
    }
    CreateOnFire(launcher, b);
    // Tested after CreateOnFire, so a shot straight into a wall still sounds and flashes but sends
    // out no bullet.
    if (caster->IsMainPlayer() && b->bulletMoveType == EBulletMoveType::FixedDirection && map) {
      velk::Vector3 wall;
      if (map->CheckBoxColliderByRay(caster->Position(), caster->GetForward(), kWallAhead, wall)) {
        break;
      }
    }

    velk::Vector3 muzzle;
    velk::Vector3 direction = GetFireDirection(launcher, b, offset, target, muzzle);
    velk::Quaternion facing = Facing(direction);
    velk::Ref<BulletObj> bullet;
    // Idle bullets were reset before they were stored, so a reused one starts out like a new one.
    if (_idleBullets.empty()) {
      bullet = velk::MakeRef<BulletObj>();
    } else {
      bullet = std::move(_idleBullets.back());
      _idleBullets.pop_back();
    }
    const EffectInfo& look = replaced && b->effectBulletRifleReplaceInfo.IsNotNull()
                                 ? b->effectBulletRifleReplaceInfo
                                 : b->effectBulletInfo;
    if (!look.prefabPath.empty()) {
      bullet->effectBullet = effects->CreateEffect(look, muzzle, facing, false);
      // Stays true even if the effect ends early: it says that the bullet was fired with an effect
      // and therefore moves and has a place of its own.
      bullet->visible = true;
    }
    bullet->SetPosition(muzzle);
    bullet->SetRotation(facing);
    bullet->muzzlePosition = muzzle;
    bullet->damageMultiply = kFullFactor;
    bullet->caster = velk::Ref<ChaState>(caster);
    bullet->casterChaId = caster->chaId;
    bullet->bulletInfo = velk::Ref<BulletInfo>(b);
    bullet->life = b->life;
    bullet->penetrationTimes = b->penetrationTimes;
    // A copy of the hit area, because UpdateBulletScale enlarges it for a charged shot and the
    // record is shared with other bullets.
    bullet->shape = b->shape;
    bullet->bulletDamageCalculateType = b->bulletDamageCalculateType;
    // Taken now, since the launcher's charge is cleared right after the volley.
    bullet->powerStorageTime = launcher->powerStorageCurrTime;
    bullet->gunType = launcher->gunType;
    WeaponInfo* weapon = CurrentWeaponInfo(caster);
    bullet->damgePer = weapon ? weapon->DamagePerOfStage(launcher->GetCurrMultistageIndex()) : 0.0f;
    if (b->effectSmokeInfo.IsNotNull()) {
      bullet->effectSmoke = effects->CreateEffect(b->effectSmokeInfo, muzzle, facing, false);
    }
    // Needs the full factor, the row and the charge already stored in the bullet.
    CalculateBulletDamageMultiply(launcher, bullet.Get(), replaced);
    // Stores what the hit kind needs later. Only the first two kinds remember a target, so a
    // bullet that moves by Track must use one of them; without a target it ends at its first move.
    switch (b->bulletDamageCalculateType) {
      case EBulletDamageCalculateType::Delay:
      case EBulletDamageCalculateType::MoveComplete:
        bullet->target = velk::Ref<ChaState>(target);
        bullet->targetChaId = target ? target->chaId : 0;
        break;
      case EBulletDamageCalculateType::Collider:
        bullet->direction = direction;
        break;
      case EBulletDamageCalculateType::MoveCompleteCollider:
        // The landing point is fixed at the moment of firing, so a target that walks on can leave
        // the area.
        bullet->moveTargetPoint =
            target ? target->Position() : caster->Position() + caster->GetForward() * kLandingAhead;
        bullet->direction = direction;
        break;
      case EBulletDamageCalculateType::IntervalTime:
        break;
    }
    bulletObjs.push_back(bullet);
    // Called once per bullet, after the shape and the effect are in place.
    UpdateBulletScale(bullet.Get());
  }
}

// Builds the factor from the launcher's gun type and the caster's properties. Without properties
// the factor stays at full, which is damage as configured.
void BulletManager::CalculateBulletDamageMultiply(BulletLauncher* launcher, BulletObj* bullet,
                                                  bool replaced) {
  ChaState* caster = launcher->caster.Get();
  PropertyInfo* a = PropOf(caster);
  if (!a) return;
  float& factor = bullet->damageMultiply;
  switch (static_cast<EGunType>(launcher->gunType)) {
    case EGunType::Rifles:
      // The bonus is added before the percentage applies: 10000 plus 5000, with a rifleDamagePer
      // of 2000, gives 18000, or 1.8 times the damage.
      if (replaced) factor += a->rifleReplaceBulletDamagePer;
      factor *= 1.0f + a->rifleDamagePer / kFullFactor;
      break;
    case EGunType::Sniper:
      factor *= 1.0f + a->snipeDamagePer / kFullFactor;
      break;
    case EGunType::Shotgun:
      factor *= 1.0f + a->shotgunDamagePer / kFullFactor;
      break;
    case EGunType::Flamethrower:
      factor *= 1.0f + a->flamethrowerDamagePer / kFullFactor;
      break;
    case EGunType::LaserGun: {
      BulletInfo* b = bullet->bulletInfo.Get();
      float charge = bullet->powerStorageTime;
      if (b && charge > 0.0f && b->powerStorageMaxTime > 0.0f) {
        // Goes in a straight line from the full factor to the factor at full charge: half a charge
        // with a maximum damage of 3 gives 0.5 * (30000 - 10000) + 10000 = 20000, which is double
        // damage. An uncharged shot keeps 10000.
        factor = charge / b->powerStorageMaxTime *
                     (b->PowerStorageMaxDamage(caster) * kFullFactor - kFullFactor) +
                 kFullFactor;
      }
      factor *= 1.0f + a->laserGunDamagePer / kFullFactor;
      break;
    }
    default:
      break;
  }
}

// Enlarges the effect and the hit area alike, so that what is seen matches what is hit. It
// multiplies the bullet's shape, so a second call would enlarge it again. Bullets without a live
// effect or a charge time keep their size.
void BulletManager::UpdateBulletScale(BulletObj* bullet) {
  BulletInfo* b = bullet->bulletInfo.Get();
  LTransform* transform = bullet->effectBullet.GetTransform();
  if (bullet->isDestroy || !transform || !b || b->powerStorageMaxTime <= 0.0f) return;
  float share = bullet->powerStorageTime / b->powerStorageMaxTime;
  // Does not go below normal size: half a charge with a maximum width of 3 gives 1.5, while a
  // fifth would give 0.6 and is raised to 1.
  float width = std::max(1.0f, share * b->PowerStorageMaxWidth(bullet->caster.Get()));
  float length = std::max(1.0f, share * b->powerStorageMaxLength);
  transform->SetLocalScale(velk::Vector3(width, 1.0f, length));
  bullet->shape.size.x *= width;
  bullet->shape.size.z *= length;
}

void BulletManager::UpdateBulletPosition(BulletObj* bullet, float dt) {
  BulletInfo* b = bullet->bulletInfo.Get();
  // A bullet fired with an effect moves; should the effect go first, it flies on unseen from
  // where the effect last was.
  if (!b || !bullet->visible || bullet->isDestroy || b->bulletSpeed == 0.0f ||
      b->bulletMoveType == EBulletMoveType::None) {
    return;
  }
  float step = b->bulletSpeed * dt;
  velk::Vector3 position = bullet->GetPosition();
  switch (b->bulletMoveType) {
    case EBulletMoveType::Parabola: {
      LTransform* transform = bullet->effectBullet.GetTransform();
      if (!transform) {
        // The curve is walked by the effect: without it the bullet lands at once.
        bullet->SetPosition(bullet->moveTargetPoint);
        break;
      }
      // The path is handed over once, in the bullet's first update; a second start would begin a
      // new curve from the middle of the flight.
      if (!bullet->pathStarted && bullet->lastTimeElapsed == 0.0f) {
        bullet->pathStarted = true;
        velk::Vector3 control =
            (position + bullet->moveTargetPoint) * 0.5f + velk::Vector3::Up() * kParabolaHeight;
        std::vector<velk::Vector3> path =
            Utils::Bezier2Path(position, control, bullet->moveTargetPoint, kParabolaPoints);
        // Time for the straight distance: 6 apart at speed 12 takes 0.5 seconds. The curve is
        // longer than that line, so the effect covers it faster than the set speed.
        float duration =
            velk::Vector3::Distance(position, bullet->moveTargetPoint) / std::fabs(b->bulletSpeed);
        transform->DOPath(path, duration, {});
      }
      // The path moves the effect by itself between updates; here the bullet just turns to face
      // along the distance covered since the last one.
      velk::Vector3 travel = position - bullet->lastPosition;
      if (travel.SqrMagnitude() > 0.0f) bullet->SetRotation(Facing(travel.Normalized()));
      bullet->lastPosition = position;
      break;
    }
    case EBulletMoveType::Track: {
      bullet->lastPosition = position;
      ChaState* target = SameLife(bullet->target, bullet->targetChaId);
      if (!target) {
        // Fired without a target, or the target is gone: the bullet ends without a hit.
        bullet->Destroy(true);
        return;
      }
      // Aims afresh in each update at the body point, or at the character's position if it has
      // none, so the bullet follows a moving target.
      velk::Transform* body = target->GetBindPointTRS(BindPointNameBody);
      velk::Vector3 aim = body ? body->GetPosition() : target->Position();
      velk::Vector3 toward = (aim - position).Normalized();
      bullet->SetRotation(Facing(toward));
      bullet->SetPosition(position + toward * step);
      break;
    }
    case EBulletMoveType::FixedDirection: {
      bullet->lastPosition = position;
      float length = bullet->bulletInfo->shape.GetLength();
      velk::Vector3 wall;
      ShootGameManager* level = ShootGameManager::TryInstance();
      MapInfo* map = level ? level->mapInfo.Get() : nullptr;
      // The ray starts at the front of the shape and covers this step, so the bullet is held
      // before its front goes through a wall.
      bool blocked = map && map->CheckBoxColliderByRay(position + bullet->direction * length,
                                                       bullet->direction, step, wall);
      if (!blocked) {
        bullet->SetPosition(position + bullet->direction * step);
      } else if (b->bulletSpeed > 0.0f) {
        bullet->SetPosition(wall - bullet->direction * (kPullBack * length));
      }
      // The trail is a separate effect and has to be moved along; its clock is set back with each
      // step, so it does not age while the bullet flies.
      if (LTransform* smoke = bullet->effectSmoke.GetTransform()) {
        smoke->SetPosition(bullet->GetPosition());
        bullet->effectSmoke.SetTimeElapsed(0.0f);
      }
      break;
    }
    case EBulletMoveType::None:
      break;
  }
  // Counts the full step even when a wall held the bullet back. A ricochet sets the count to 0,
  // which gives the bullet its whole range again.
  bullet->movedDistance += step;
  if (b->bulletLifeDistance > 0.0f && bullet->movedDistance >= b->bulletLifeDistance) {
    bullet->Destroy(true);
  }
}

void BulletManager::CalculateHit(BulletObj* bullet, float dt) {
  // A bullet whose life is used up looks for nothing more, neither characters nor walls.
  if (bullet->life <= 0) return;
  BulletInfo* b = bullet->bulletInfo.Get();
  ChaState* caster = SameLife(bullet->caster, bullet->casterChaId);
  if (!b) return;
  switch (bullet->bulletDamageCalculateType) {
    case EBulletDamageCalculateType::Delay:
      // Lands in the first update at or past the delay and ends the bullet either way: if the
      // target has died or been reused, nothing is hit. The caster may be null here, which OnHit
      // accepts.
      if (bullet->timeElapsed >= b->damageDelayTime) {
        ChaState* target = SameLife(bullet->target, bullet->targetChaId);
        if (target) OnHit(caster, target, bullet);
        bullet->Destroy(false);
      }
      break;
    case EBulletDamageCalculateType::MoveComplete: {
      if (!bullet->visible) break;
      ChaState* target = SameLife(bullet->target, bullet->targetChaId);
      if (!target) break;
      velk::Transform* body = target->GetBindPointTRS(BindPointNameBody);
      velk::Vector3 aim = body ? body->GetPosition() : target->Position();
      // Arrival means being within the target's body radius, measured from the same point that a
      // Track move aims at.
      if (velk::Vector3::Distance(bullet->GetPosition(), aim) <= target->characterInfo.bodyRadius) {
        OnHit(caster, target, bullet);
        bullet->Destroy(true);
      }
      break;
    }
    // This kind finds no targets here.
    case EBulletDamageCalculateType::IntervalTime:
      break;
    case EBulletDamageCalculateType::Collider:
    case EBulletDamageCalculateType::MoveCompleteCollider:
      CalculateBulletHitCollider(bullet, dt);
      break;
  }
}

// Places the hit area for this update, tests the opposing side against it, ends the bullet where
// its kind calls for that, and looks for a wall only if no character was struck.
void BulletManager::CalculateBulletHitCollider(BulletObj* bullet, float dt) {
  BulletInfo* b = bullet->bulletInfo.Get();
  ChaState* caster = SameLife(bullet->caster, bullet->casterChaId);
  // Camp, facing and damage all come from the caster, so the bullet ends without a hit once its
  // caster is gone.
  if (!caster) {
    bullet->Destroy(true);
    return;
  }
  if (bullet->bulletDamageCalculateType == EBulletDamageCalculateType::MoveCompleteCollider) {
    // A landing bullet hits nothing on its way; characters under the curve are passed over.
    if (velk::Vector3::Distance(bullet->GetPosition(), bullet->moveTargetPoint) > kArrived) return;
    if (b->effectOnMoveComplete.IsNotNull()) {
      ShootEffectManager::Instance()->CreateEffect(b->effectOnMoveComplete, bullet->moveTargetPoint,
                                                   velk::Quaternion::Identity(), false);
    }
    PlayLimited(b->audioOnMoveComplete);
    // Marked as ended before the area test. The mark takes effect in the next update, so the
    // landing still hits once below.
    bullet->Destroy(true);
  }

  const velk::Vector3 point = bullet->visible ? bullet->GetPosition() : caster->Position();
  velk::Vector3 start = point;
  // A moving bullet is tested along the whole step, so that a fast one cannot jump over a
  // character between two updates.
  if (bullet->visible && b->bulletSpeed > 0.0f) start = bullet->lastPosition;
  // Radius of the invisible front: at speed 8 and age 0.5 it has reached 4.
  const float reach = b->virtualMoveSpeed * bullet->timeElapsed;
  const float yaw = YawOf(bullet->direction);
  const velk::Vector3 facing = BulletFacing(bullet, caster);
  const Shape& shape = bullet->shape;
  const bool sweep = b->bulletMoveType == EBulletMoveType::FixedDirection;
  const int32_t casterCamp = caster->characterInfo.camp;

  // The area is placed once; a candidate whose body cannot reach the circle around it is passed
  // over before the exact test, which keeps a crowd's hit tests cheap and their results the same.
  const bool circle = shape.shapeType == EShape::Circular;
  enum class Area { Rect, Shape } area = Area::Shape;
  velk::Vector3 centre = point;
  float width = 0.0f;
  float length = 0.0f;
  // The step is covered by one rectangle. For a box of length 1 that moved 0.4, the length is 1.4
  // and the centre lies 0.2 + 0.5 = 0.7 from the start.
  if (sweep) {
    velk::Vector3 d = point - start;
    centre = start + d * 0.5f;
    // A box reaches forward from the bullet's position, so its rectangle is shifted by half its
    // length; a circle lies around the position and needs no shift.
    if (!circle) centre = centre + facing * (shape.size.z * 0.5f);
    width = circle ? 2.0f * shape.radius : shape.size.x;
    length = d.Magnitude() + (circle ? 2.0f * shape.radius : shape.size.z);
    area = Area::Rect;
  } else if (shape.shapeType == EShape::Box) {
    centre = point + facing * (0.5f * shape.size.z);
    width = shape.size.x;
    length = shape.size.z;
    area = Area::Rect;
  }
  // Radius of a circle around the whole area: for a rectangle of 3 by 4, half the diagonal, which
  // is 2.5. Other shapes lie within their own radius of the bullet.
  const float bound =
      area == Area::Rect ? 0.5f * std::sqrt(width * width + length * length) : shape.radius;
  const velk::Rect rect(centre.x, centre.z, width, length);

  CharacterManager* characters = CharacterManager::Instance();
  // A bullet tests one list only: the enemies for a caster of our camp, our characters for a
  // caster of another camp. The camp check further down still passes over neutral characters.
  const bool enemies = casterCamp == int32_t(ECamp::Our);
  const auto& side = enemies ? characters->enemysChars : characters->ourChars;
  // Every bullet of the update tests the same characters: their positions (a walk up their
  // transforms) are read once for the side, filed by place, and reused until a hit lands.
  std::vector<HitCandidate>& read = enemies ? _hitEnemies : _hitOurs;
  BodyGrid& grid = enemies ? _gridEnemies : _gridOurs;
  bool& isRead = enemies ? _hitEnemiesRead : _hitOursRead;
  if (!isRead) {
    read.clear();
    grid.Clear();
    for (const velk::Ref<ChaState>& cha : side) {
      ChaState* c = cha.Get();
      if (c) {
        read.push_back({c, c->Position(), c->characterInfo.bodyRadius, c->characterInfo.camp});
      } else {
        // An empty slot still gets an entry, so that an index in the read list and the grid means
        // the same character as in the side's list.
        read.push_back({nullptr, velk::Vector3::Zero(), 0.0f, 0});
      }
      grid.Add(read.back().position.x, read.back().position.z, read.back().radius);
    }
    grid.Build();
    isRead = true;
  }

  enum class Outcome { Missed, Hit, Ended, Gone };
  bool hitAny = false;
  // A hit only queues damage, but its buff or a script event may change the list, which is read
  // afresh at every step; from a hit on, and for an entry that no longer stands for the same
  // character, the character itself is read.
  auto test = [&](size_t i) {
    ChaState* candidate = side[i].Get();
    if (!candidate) return Outcome::Missed;
    // The stored values count only while they are valid and the slot still holds the same
    // character; otherwise the character is asked directly.
    const HitCandidate* known =
        isRead && i < read.size() && read[i].cha == candidate ? &read[i] : nullptr;
    int32_t camp = known ? known->camp : candidate->characterInfo.camp;
    if (camp == int32_t(ECamp::Neutral) || camp == casterCamp) return Outcome::Missed;
    velk::Vector3 body = known ? known->position : candidate->Position();
    float radius = known ? known->radius : candidate->characterInfo.bodyRadius;
    float dx = body.x - centre.x;
    float dz = body.z - centre.z;
    float reachOfArea = bound + radius;
    if (dx * dx + dz * dz > reachOfArea * reachOfArea) return Outcome::Missed;
    if (candidate->IsCannotBeSelected() || bullet->InDamageCD(candidate->chaId)) {
      return Outcome::Missed;
    }
    // The front must have reached the centre of the body: with a reach of 4, a character 4.5 away
    // is left for a later update even if it stands inside the shape.
    if (b->virtualMoveSpeed > 0.0f && velk::Vector3::Distance(Flat(body), Flat(point)) > reach) {
      return Outcome::Missed;
    }
    bool hit = area == Area::Rect ? Utils::CircleHitRect(body, radius, rect, yaw)
                                  : Utils::CircleHitOther(body, radius, point, yaw, shape);
    if (!hit) return Outcome::Missed;
    hitAny = true;
    // Keeps the character alive through the hit, since its position is still read below.
    velk::Ref<ChaState> struck(candidate);
    OnHit(caster, candidate, bullet);
    if (!IsAlive()) return Outcome::Gone;
    // Other kinds go on to the next character, limited by the bullet's life. A Trailing bullet
    // also counts its hits: with penetrationTimes at 2, the first hit leaves 1 and the second ends
    // it, and with 0 or 1 the first hit does.
    if (b->virtualGunType != EVirtualGunType::Trailing) return Outcome::Hit;
    bullet->penetrationTimes -= 1;
    if (bullet->penetrationTimes > 0) return Outcome::Hit;
    if (sweep && shape.shapeType != EShape::Sector) {
      float back = circle ? shape.radius : shape.size.z;
      velk::Vector3 muzzle = Flat(bullet->muzzlePosition);
      // The ended bullet is drawn back by the size of its shape, so that its front stops at about
      // the struck character. When the target is closer to the muzzle than that, it would end up
      // behind the gun, so the muzzle is used.
      if (velk::Vector3::Distance(muzzle, candidate->Position()) < back) {
        bullet->SetPosition(bullet->muzzlePosition);
      } else {
        bullet->SetPosition(bullet->GetPosition() - facing * back);
      }
    }
    bullet->Destroy(true);
    return Outcome::Ended;
  };

  // While the side stands as it was read, only the entries near the area can pass the bounding
  // test: they are tested in list order, as the walk below would meet them. The first hit may
  // change anything, so the walk of the live list goes on after it.
  size_t walkFrom = 0;
  bool walk = true;
  // If the lists differ in length or the grid cannot answer, `walk` stays true and the whole side
  // is tested.
  if (isRead && read.size() == side.size() && grid.Near(centre.x, centre.z, bound, _nearby)) {
    walk = false;
    for (size_t k = 0; k < _nearby.size(); ++k) {
      const size_t i = _nearby[k];
      // The list has changed under the grid, so the full walk starts from the beginning. The
      // entries tested so far were misses, so none is struck twice.
      if (side[i].Get() != read[i].cha) {
        walk = true;
        walkFrom = 0;
        break;
      }
      const Outcome outcome = test(i);
      if (outcome == Outcome::Gone) return;
      if (outcome == Outcome::Ended) break;
      if (outcome == Outcome::Hit) {
        walk = true;
        // Goes on after the struck entry; those before it were either tested and missed or too far
        // away for the bounding test.
        walkFrom = i + 1;
        break;
      }
    }
  }
  for (size_t i = walkFrom; walk && i < side.size(); ++i) {
    const Outcome outcome = test(i);
    if (outcome == Outcome::Gone) return;
    if (outcome == Outcome::Ended) break;
  }

  // Kinds that strike in one moment end after their first test, and their effect is left to play
  // out. Kinds not listed fly on until their range, a wall or their hit count ends them.
  switch (b->virtualGunType) {
    case EVirtualGunType::RayPenetrate:
    case EVirtualGunType::PowerStorage:
    case EVirtualGunType::MeleeMultistageAttack:
      bullet->Destroy(false);
      break;
    case EVirtualGunType::FrontRange:
      // A growing front is tested in each update until it passes virtualLifeDistance: at speed 8
      // and distance 4, after half a second. Without a front speed a single test is enough.
      if (b->virtualMoveSpeed == 0.0f || reach > b->virtualLifeDistance) bullet->Destroy(false);
      break;
    case EVirtualGunType::Parabola:
      bullet->Destroy(true);
      break;
    default:
      break;
  }

  // A character hit in this step takes precedence, so a bullet that struck someone does not also
  // bounce or end at a wall in the same update.
  if (!hitAny) {
    ShootGameManager* level = ShootGameManager::TryInstance();
    MapInfo* map = level ? level->mapInfo.Get() : nullptr;
    velk::Vector3 wall;
    velk::Vector3 normal;
    std::string tag;
    if (map && map->CheckBoxColliderByRay(start, bullet->direction, b->bulletSpeed * dt, wall,
                                          normal, tag)) {
      PropertyInfo* prop = caster->GetProperty();
      int32_t ricochets = prop ? prop->trailingEjectionWall : 0;
      // With trailingEjectionWall at 2 the bullet bounces off two walls and ends at the third. The
      // direction is mirrored at the wall, and the bullet and its trail go on from the point of
      // contact.
      if (ricochets > 0 && bullet->ejectionWallTimes < ricochets) {
        bullet->movedDistance = 0.0f;
        bullet->ejectionWallTimes += 1;
        bullet->direction = velk::Vector3::Reflect(bullet->direction, normal).Normalized();
        bullet->SetPosition(wall);
        if (LTransform* smoke = bullet->effectSmoke.GetTransform()) smoke->SetPosition(wall);
        bullet->SetRotation(Facing(bullet->direction));
      } else {
        // Set back by the shape's length, so that the front of the bullet rests at the wall.
        bullet->SetPosition(wall - bullet->direction * shape.GetLength());
        bullet->Destroy(true);
      }
      if (b->effectOnHitInfo.IsNotNull()) {
        ShootEffectManager::Instance()->CreateEffect(
            b->effectOnHitInfo, wall, velk::Quaternion::Inverse(bullet->GetRotation()), false);
      }
      ShootAudioManager::Instance()->PlayBulletHitBoxCollider(tag);
    }
  }

  // One vibration per test, however many characters were struck.
  if (hitAny && b->vibrate) SDKManager::Instance()->VibrateOnce(kVibrateMs, kVibrateAmplitude);
}

// Carries out one hit: effects, knock-back, damage, the cooldown against a repeat, then the
// splash. The attacker may be null when a delayed hit outlives its caster.
void BulletManager::OnHit(ChaState* attacker, ChaState* defender, BulletObj* bullet) {
  if (!defender) return;
  // The hit's knock-back, buff or script event may move or change characters at once.
  _hitOursRead = false;
  _hitEnemiesRead = false;
  BulletInfo* b = bullet->bulletInfo.Get();
  WeaponObj* weapon = attacker ? attacker->GetCurrWeaponObj(false) : nullptr;
  WeaponInfo* weaponInfo = weapon ? weapon->GetWeaponInfo() : nullptr;
  PropertyInfo* a = PropOf(attacker);
  ShootEffectManager* effects = ShootEffectManager::Instance();

  // The hit effect faces back the way the bullet came: a yaw of 270 becomes 450 and wraps to 90.
  float yaw = bullet->visible ? bullet->GetRotation().EulerAngles().y
                              : RotationOf(attacker).EulerAngles().y;
  velk::Quaternion hitRotation =
      velk::Quaternion::Euler(0.0f, std::fmod(yaw + 180.0f, 360.0f), 0.0f);
  const float radius = defender->characterInfo.bodyRadius;
  const velk::Vector3 at = defender->Position();

  if (b->effectOnHitInfo.IsNotNull()) {
    // At this bind point the effect is put on the side of the body that the bullet struck, one
    // body radius before the centre, and then parented so that it moves with the character. Other
    // bind points are left to the effect manager.
    if (b->effectOnHitInfo.bindPointName == BindPointNameHit) {
      float height = bullet->visible ? bullet->GetPosition().y : kInvisibleHitHeight;
      velk::Vector3 surface(at.x - bullet->direction.x * radius, height,
                            at.z - bullet->direction.z * radius);
      EffectHandle hit = effects->CreateEffect(b->effectOnHitInfo, surface, hitRotation, false);
      if (LTransform* transform = hit.GetTransform()) {
        transform->SetParent(defender->transform.Get(), true);
      }
    } else {
      effects->CreateEffect(b->effectOnHitInfo, defender, hitRotation, false);
    }
  }
  if (defender->characterInfo.hitEffect > 0) {
    effects->CreateEffect(defender->characterInfo.hitEffect, defender, hitRotation, false);
  }

  const RepelInfo& repel = b->repelInfo;
  // The probability is out of 100: a value of 30 passes for rolls from 0 to 29. A minimum distance
  // of 0 switches the knock-back off.
  if (defender->characterInfo.canattackRepel && repel.repelMinDistance > 0.0f &&
      repel.repelProbability > static_cast<float>(velk::Random::Range(0, 100))) {
    float distance = velk::Random::Range(repel.repelMinDistance, repel.repelMaxDistance);
    if (weaponInfo && weaponInfo->gunType == EGunType::Shotgun && a && a->shotgunRepelPer > 0.0f) {
      // A shotgunRepelPer of 2500 turns a distance of 2 into 2.5.
      distance *= 1.0f + a->shotgunRepelPer / kFullFactor;
    }
    defender->AddForceMove(MovePreorder(bullet->direction * distance, repel.repelDuration));
  }

  DoDamage(attacker, defender, weapon, bullet);
  // Recorded under the life's id, so a pooled character that returns as another can be hit anew.
  bullet->AddDamageCD(defender->chaId, b->damageCD > 0.0f ? b->damageCD : kNoRehit);

  if (b->rangDamageRadius > 0.0f) {
    PlayLimited(b->audioAfterHitRangeDamage);
    // The splash draws on the same life as the direct hit: with a life of 3, the struck character
    // takes one and at most two others are damaged.
    if (bullet->life >= 1) {
      // Centred on the struck side of the body. The search is given the defender's camp and its
      // id, as the defender has already been damaged.
      velk::Vector3 centre = at - bullet->direction * radius;
      const auto& found = CharacterManager::Instance()->SearchTargetByPos(
          Shape(b->rangDamageRadius), centre, 0.0f, defender->characterInfo.camp, defender->chaId,
          false);
      // The results are copied into held references first, because damage and buffs may start
      // another search or remove characters while this loop runs.
      std::vector<velk::Ref<ChaState>> splashed(found.begin(), found.end());
      for (const velk::Ref<ChaState>& other : splashed) {
        if (other) DoDamage(attacker, other.Get(), weapon, bullet);
      }
    }
  }
}

// Each call uses up one life, so `life` caps the damage dealt by a direct hit and its splash
// together. Once it is spent, neither damage nor a buff is given.
void BulletManager::DoDamage(ChaState* attacker, ChaState* defender, WeaponObj* weapon,
                             BulletObj* bullet) {
  if (bullet->life <= 0) return;
  bullet->life -= 1;
  BulletInfo* b = bullet->bulletInfo.Get();
  PropertyInfo* a = PropOf(attacker);
  WeaponInfo* info = weapon ? weapon->GetWeaponInfo() : nullptr;
  float percent = bullet->damgePer;
  if (info && info->gunType == EGunType::Flamethrower && defender->characterInfo.isZerg == 1 && a) {
    percent *= 1.0f + a->flamethrowerDamageToZergPer / kFullFactor;
  }
  // The weapon's share times the bullet's factor, brought back from ten-thousandths: 1.2 * 18000 /
  // 10000 gives 2.16.
  DamageInfo* record = DamageManager::Instance()->DoDamage(
      attacker, a, defender, info ? info->fixedDamage : 0,
      percent * bullet->damageMultiply / kFullFactor, EDamageType::Attack, false);
  record->weaponId = info ? info->id : 0;

  int32_t buffId = 0;
  // The row's own buff has precedence. A laser shot gets the property's buff only if the row has
  // none and the shot was fully charged.
  if (b->buffIdOnHit >= 1) {
    buffId = b->buffIdOnHit;
  } else if (bullet->gunType == int32_t(EGunType::LaserGun) && b->powerStorageMaxTime > 0.0f &&
             bullet->powerStorageTime >= b->powerStorageMaxTime && a &&
             a->laserGunPowerStorageMaxAddBuffId > 0) {
    buffId = a->laserGunPowerStorageMaxAddBuffId;
  }
  if (buffId <= 0) return;
  velk::Ref<BaseBuffObj> buff = ShootBuffManager::Instance()->CreateBuffObj(defender, buffId);
  // No buff object could be made for this character; the damage stands.
  if (!buff) return;
  // Set before the buff is added, so that the releaser is known when the buff starts on the
  // character.
  buff->SetReleaser(attacker);
  defender->AddBuff(buff.Get());
}

// Starts the fade once, when the bullet's age passes smokeDestroyTime. At 0 the trail is left to
// RemoveBulletObj.
void BulletManager::CheckSmoke(BulletObj* bullet) {
  BulletInfo* b = bullet->bulletInfo.Get();
  if (!b || bullet->smokeIsFading || b->smokeDestroyTime <= 0.0f) return;
  if (bullet->timeElapsed <= b->smokeDestroyTime || !bullet->effectSmoke) return;
  bullet->smokeIsFading = true;
  // A looping effect may have a negative lifetime, so the fade time is kept at 0 or above.
  bullet->effectSmoke.FadeTo(std::max(bullet->effectSmoke.GetLifeTime(), 0.0f), 0.0f, true);
}

void BulletManager::RemoveBulletObj(BulletObj* bullet) {
  // The list entry erased below may hold the last other reference, while the bullet's effects are
  // still to be handled.
  velk::Ref<BulletObj> keep(bullet);
  auto found =
      std::find_if(bulletObjs.begin(), bulletObjs.end(),
                   [bullet](const velk::Ref<BulletObj>& item) { return item.Raw() == bullet; });
  if (found != bulletObjs.end()) bulletObjs.erase(found);
  // Without this flag the effects are not cut short and play to their own end.
  if (!bullet->effectRetrieve) return;
  bullet->effectBullet.Close();
  // A trail already fading is left alone; a second fade would start it over.
  if (bullet->effectSmoke && !bullet->smokeIsFading) {
    bullet->smokeIsFading = true;
    bullet->effectSmoke.FadeTo(std::max(bullet->effectSmoke.GetLifeTime(), 0.0f), 0.0f, true);
  }
}

}  // namespace Velk::ShootingGame
