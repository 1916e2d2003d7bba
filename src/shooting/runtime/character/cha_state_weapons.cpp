// The weapons of a character: holding, switching, the light saber, attacking and reloading.
#include <algorithm>
#include <cmath>
#include <string>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "engine/base/error.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "shooting/events/map_event_manager.h"
#include "shooting/presentation/shoot_audio_manager.h"
#include "shooting/presentation/unit_anim.h"
#include "shooting/presentation/unit_bind_manager.h"
#include "shooting/presentation/utils.h"
#include "shooting/runtime/bullet/bullet_info.h"
#include "shooting/runtime/bullet/bullet_manager.h"
#include "shooting/runtime/bullet/weapon_info.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/input/input_manager.h"
#include "shooting/runtime/level/game_define.h"
#include "shooting/runtime/level/map_event_show.h"
#include "shooting/runtime/level/shoot_game_manager.h"
#include "world/actors/base/actor_asset_loads.h"

namespace Velk::ShootingGame {

namespace {

// The config id that SwitchLightsaber looks up when the saber is first drawn. The saber never
// enters _currWeaponObjList; it lives in _lightSaberObj beside the two slots.
constexpr int32_t kLightSaberWeaponId = 1008;
// Compared with WeaponInfo::gunType in StartFillingBullets, where it selects the reload-time
// reduction taken from the character's properties.
constexpr int32_t kFlamethrower = 5;
/// Seconds the weapon of a camp-1 character stays raised beyond its shot cycle.
constexpr float kFirePoseExtra = 0.5f;

// The cast is unchecked, so it may only be given handles that came from PlayLoopSound.
ShootAudioManager::ShootAudioSourceObj* LoopOf(const velk::Ref<IPoolElement>& loop) {
  return static_cast<ShootAudioManager::ShootAudioSourceObj*>(loop.Get());
}

}  // namespace

// While the saber is drawn it hides the weapon in the slot, whose index stays untouched so the
// character can return to it. Pass true to reach the slot weapon regardless. Null means no weapon,
// which every caller has to expect.
WeaponObj* ChaState::GetCurrWeaponObj(bool ignoreLightSaber) const {
  if (_useLightSaber && !ignoreLightSaber) return _lightSaberObj.Get();
  if (_currUseWeaponIdx < 0 || size_t(_currUseWeaponIdx) >= _currWeaponObjList.size()) {
    return nullptr;
  }
  return _currWeaponObjList[size_t(_currUseWeaponIdx)].Get();
}

// The other slot is found as 1 minus the current index, so this works for two slots: 0 gives 1 and
// 1 gives 0, while an index of 2 would give -1 and so null. The saber is never returned.
WeaponObj* ChaState::GetWeaponInfoByIsCru(bool isCur) const {
  const int32_t index = isCur ? _currUseWeaponIdx : 1 - _currUseWeaponIdx;
  if (index < 0 || size_t(index) >= _currWeaponObjList.size()) return nullptr;
  return _currWeaponObjList[size_t(index)].Get();
}

// Appends without selecting: the current index stays as it is, and the caller chooses a weapon
// afterwards, as CreateMainPlayer does with SwitchWeapon(0, false). A null record throws before
// the list is touched.
void ChaState::AddWeapon(WeaponInfo* weaponInfo, PropertyInfo* weaponProp) {
  if (!weaponInfo) throw velk::NullReferenceError("ChaState.AddWeapon: no weapon record");
  velk::Ref<WeaponObj> weapon = velk::MakeRef<WeaponObj>(weaponInfo, weaponProp);
  _currWeaponObjList.push_back(weapon);
  LoadWeaponModel(weapon.Get());
}

// Replaces the weapon in the current slot, or appends when that slot does not exist yet. With an
// empty list and index -1 the index becomes 0 and the weapon is pushed there; with one weapon and
// index 1 it is pushed as the second.
void ChaState::CollectWeapon(WeaponInfo* weaponInfo, PropertyInfo* weaponProp) {
  if (!weaponInfo) throw velk::NullReferenceError("ChaState.CollectWeapon: no weapon record");
  velk::Ref<WeaponObj> weapon = velk::MakeRef<WeaponObj>(weaponInfo, weaponProp);
  if (_currUseWeaponIdx < 0) _currUseWeaponIdx = 0;
  if (size_t(_currUseWeaponIdx) < _currWeaponObjList.size()) {
    _currWeaponObjList[size_t(_currUseWeaponIdx)] = weapon;
  } else {
    _currUseWeaponIdx = int32_t(_currWeaponObjList.size());
    _currWeaponObjList.push_back(weapon);
  }
  // The weapon is already in its slot here, so the switch works with its data. A model that is
  // cached is shown by this call; one that has yet to load is shown by its own arrival, which
  // calls SwitchWeaponGO again.
  SwitchWeapon(_currUseWeaponIdx, true);
  LoadWeaponModel(weapon.Get());
  const ShootGameManager* level = ShootGameManager::TryInstance();
  if (level && level->GetMainPlayer() == this) MapEventShow::WeaponInfoChange();
}

void ChaState::CollectWeapon(WeaponInfo* weaponInfo, PropertyInfo* weaponProp,
                             bool createCollectWeaponEvent) {
  // Held by reference because the call below overwrites the slot and may drop the last other
  // owner, while the event still needs the old weapon. The saber is ignored since it is the slot
  // weapon that gets replaced.
  const velk::Ref<WeaponObj> previous(GetCurrWeaponObj(true));
  CollectWeapon(weaponInfo, weaponProp);
  if (createCollectWeaponEvent && previous) {
    MapEventManager::Instance()->CreateCollectWeaponEvent(this, previous.Get());
  }
}

// Keeps one model per path in _weaponObjCacheDict, so weapons with the same path share it. The
// load is asynchronous: weaponTRS is filled at once from the cache, or else when the model
// arrives.
void ChaState::LoadWeaponModel(WeaponObj* weapon) {
  const std::string path = weapon->GetWeaponInfo()->modelPath;
  if (path.empty()) return;
  if (velk::Weak<velk::SceneObject>* cached = _weaponObjCacheDict.Find(path)) {
    if (velk::SceneObject* model = cached->Get()) weapon->weaponTRS = model->GetTransform();
    return;
  }
  // Each creation gives a character a new chaId, so it identifies one life of a pooled object. A
  // load that answers after the character was reused sees a different id and attaches nothing.
  const uint32_t life = uint32_t(chaId);
  const velk::Weak<WeaponObj> target(weapon);
  auto arrived =
      ResManager::LoadCallback::Closure(this, [this, life, target, path](velk::Object* asset) {
        // The cache is checked again because two loads of one path can be under way together; the
        // first arrival fills the entry and the second makes no duplicate model.
        if (uint32_t(chaId) != life || _weaponObjCacheDict.Find(path)) return;
        velk::SceneObject* model = actor_assets::Instantiate(asset, nullptr, path);
        if (!model) return;
        // Without a gun bind point the model has nowhere to hang and is destroyed. The path stays
        // out of the cache, so a later LoadWeaponModel call tries again.
        velk::Transform* gun = GetBindPointTRS(GameDefine::BindPointNameGUN);
        if (!gun) {
          model->Destroy();
          return;
        }
        model->GetTransform()->SetParent(gun, false);
        _weaponObjCacheDict.Set(path, velk::Weak<velk::SceneObject>(model));
        if (WeaponObj* owner = target.Get()) owner->weaponTRS = model->GetTransform();
        // The weapon in hand may have changed during the load, so visibility follows the current
        // weapon and not the one that arrived. A model that comes late for a holstered weapon is
        // thereby switched off.
        if (const WeaponObj* current = GetCurrWeaponObj(false)) {
          SwitchWeaponGO(current->GetWeaponInfo()->modelPath);
        }
      });
  assetReferences.push_back(ResManager::Instance()->AsyncLoad(path, arrived));
}

// Destroys the models but leaves the weapon list alone. Dropping the saber object makes the next
// draw build it and request its model anew.
void ChaState::ClearWeaponModels() {
  for (auto& entry : _weaponObjCacheDict) {
    if (velk::SceneObject* model = entry.value.Get()) model->Destroy();
  }
  _weaponObjCacheDict.Clear();
  _lightSaberObj.Reset();
  _useLightSaber = false;
}

// Activates the model cached under this path and deactivates the rest; a path that is not cached
// hides them all. The second gun and the shadows follow, since both depend on which model is now
// shown.
void ChaState::SwitchWeaponGO(const std::string& modelPath) {
  for (auto& entry : _weaponObjCacheDict) {
    if (velk::SceneObject* model = entry.value.Get()) model->SetActive(entry.key == modelPath);
  }
  CheckTwoGun();
  SetShadowCasting(false);
  SetShadowCasting(true);
}

// Gives a two-gun weapon a copy of its model on the second bind point, and empties that point for
// other weapons. It does nothing on a character whose second point lacks a UnitBindPoint.
void ChaState::CheckTwoGun() {
  velk::Transform* point = GetBindPointTRS(GameDefine::BindPointNameGUN_01);
  velk::SceneObject* pointObject = point ? point->GetSceneObject() : nullptr;
  if (!pointObject || !pointObject->GetComponent<UnitBindPoint>()) return;
  const WeaponObj* weapon = GetCurrWeaponObj(false);
  if (!weapon || !weapon->GetWeaponInfo()->isTwoGun) {
    // Runs from the last child down, so the indices still to visit stay valid even if a destroyed
    // child leaves its parent at once.
    for (int i = point->ChildCount() - 1; i >= 0; --i) {
      point->GetChild(i)->GetSceneObject()->Destroy();
    }
    return;
  }
  velk::Weak<velk::SceneObject>* cached =
      _weaponObjCacheDict.Find(weapon->GetWeaponInfo()->modelPath);
  // The model may still be loading. Its arrival calls SwitchWeaponGO, which leads back here, and
  // the copy is made then.
  velk::SceneObject* model = cached ? cached->Get() : nullptr;
  if (!model) return;
  velk::SceneObject* copy = velk::SceneObject::Instantiate(*model);
  copy->GetTransform()->SetParent(point, false);
  copy->GetTransform()->SetLocalPosition(velk::Vector3::Zero());
  // The copy inherits the key of the original's bind point. The suffix keeps the two apart, so a
  // key "muzzle" becomes "muzzle01" on the second gun.
  if (UnitBindPoint* marker = copy->GetComponentInChildren<UnitBindPoint>(true)) {
    marker->key += "01";
  }
}

// The index is stored first because each later step asks GetCurrWeaponObj for the new weapon. A
// caller leaving the saber must clear _useLightSaber beforehand, or those steps would still see
// the saber. playerCall only decides whether the switch sound plays.
void ChaState::SwitchWeapon(int32_t index, bool playerCall) {
  if (IsDead || _currWeaponObjList.empty()) return;
  if (playerCall) {
    if (auto* audio = ShootAudioManager::TryInstance()) {
      audio->PlaySound(ShootAudioManager::MainPlayerSwitchWeapon, nullptr, true);
    }
  }
  _currUseWeaponIdx = index;
  const WeaponObj* current = GetCurrWeaponObj(false);
  SwitchWeaponGO(current ? current->GetWeaponInfo()->modelPath : std::string());
  DiscontinueFillingBullets();
  SwitchWeaponAnim();
  // Removing the last launcher makes RemoveBulletLauncher set _attackCD to the rest of the old
  // weapon's cycle. The cooldown is therefore zeroed after the cancel; in the other order the new
  // weapon would inherit the wait, and PassiveFillingBullets below would refuse to reload.
  CancelAttack(true);
  _attackCD = 0.0f;
  _attackTarget.Reset();
  AttrRecheck();
  if (WeaponObj* weapon = GetCurrWeaponObj(false); weapon && weapon->NeedFillingBullets()) {
    PassiveFillingBullets();
  }
}

bool ChaState::SwitchWeapon() {
  // Without a weapon in the other slot a switch would leave the character unarmed.
  if (!GetWeaponInfoByIsCru(false)) return false;
  const bool combo = IsMultistageAttacking();
  // A multistage attack may be left only at a point where its launcher allows it; until then the
  // request is refused and nothing changes.
  if (combo && !_bulletLauncherList.front()->GetIsMultistageCanPinchOff()) return false;
  if (combo || _useLightSaber) SwitchLightsaber(false, true, true);
  SwitchWeapon(1 - _currUseWeaponIdx, true);
  return true;
}

// Draws or puts away the saber, for a living main player and only on a real change. Drawing needs
// a shot boundary and no charge in progress, then attacks at once. Putting away can be declined,
// so callers cannot assume the gun is back.
void ChaState::SwitchLightsaber(bool useLightSaber, bool switchWeapon, bool pinchOff) {
  if (!IsMainPlayer() || IsDead || useLightSaber == _useLightSaber) return;
  if (useLightSaber) {
    if (!IsInAttackInterval() || IsInPowerStorage()) return;
    // The launchers go while _useLightSaber is still false; otherwise RemoveBulletLauncher would
    // treat the end of the gun's attack as the end of a saber attack.
    CancelAttack(true);
    if (!_lightSaberObj) {
      CharacterManager* registry = CharacterManager::Instance();
      WeaponInfo* saber = registry->GetWeaponConfigById(kLightSaberWeaponId);
      _lightSaberObj = velk::MakeRef<WeaponObj>(
          saber, registry->GetPropertyConfigById(saber->attributeId).Get());
      LoadWeaponModel(_lightSaberObj.Get());
    }
    SwitchWeaponGO(_lightSaberObj->GetWeaponInfo()->modelPath);
    DiscontinueFillingBullets();
    _attackTarget.Reset();
    // Set before StartAttack, which reads the ballistic ids of whatever GetCurrWeaponObj returns.
    // The cooldown is zeroed for the same call, since StartAttack refuses while it is positive.
    _useLightSaber = true;
    _attackCD = 0.0f;
    AttrRecheck();
    StartAttack();
    return;
  }
  CancelAttack(false);
  bool leave = false;
  // An unforced cancel can leave a launcher running. In that case only a permitted pinch-off ends
  // the saber; with no attack left, the caller's switchWeapon decides.
  if (IsAttacking()) {
    leave = pinchOff && _bulletLauncherList.front()->GetIsMultistageCanPinchOff();
  } else {
    leave = switchWeapon;
  }
  if (!leave) return;
  // Cleared before the switch so that SwitchWeapon resolves the gun in the slot kept during the
  // saber's use.
  _useLightSaber = false;
  SwitchWeapon(_currUseWeaponIdx, true);
}

void ChaState::AddUnlockWeaponPropertyIdList(PropertyInfo* property) {
  if (property) _currUnlockWeaponPropertyList.emplace_back(property);
}

void ChaState::StartAttack() {
  if (!GetControlState().canAttack || _attackCD > 0.0f || _isSkilling) return;
  const InputManager* input = InputManager::TryInstance();
  // A held saber button during a multistage attack advances the stage of the running launcher
  // instead of creating another.
  if (IsMultistageAttacking() && input && input->IsLightSaberAttackBtnHold) {
    _bulletLauncherList.front()->UpdateMultistageIndex();
    return;
  }
  WeaponObj* weapon = GetCurrWeaponObj(false);
  if (IsFillingBullets) {
    // Only a weapon that loads round by round can break off its reload to fire, and only with a
    // round in it. At ammo 0 the reload carries on.
    if (!weapon || !weapon->GetWeaponInfo()->singleFilling || weapon->ammo < 1) return;
    DiscontinueFillingBullets();
  }
  if (weapon && weapon->NeedFillingBullets()) {
    PassiveFillingBullets();
    return;
  }
  if (IsAttacking() || !weapon) return;
  _firePoseDuration = 0.0f;
  BulletManager* bullets = BulletManager::Instance();
  const WeaponInfo& info = *weapon->GetWeaponInfo();
  // Each ballistic id gets its own launcher, so a weapon with two ids attacks with two at once.
  // The attack lasts until the last of them is removed.
  for (int32_t id : info.ballistic) {
    if (BulletLauncher* launcher = bullets->CreateBulletLancher(int32_t(info.gunType), id, this)) {
      _bulletLauncherList.emplace_back(launcher);
    }
  }
}

void ChaState::CancelAttack(bool force) {
  if (!IsAttacking()) return;
  CancelLaunchers(force);
  const WeaponObj* weapon = GetCurrWeaponObj(false);
  // The pose is held for the cycle plus 0.5 seconds, but at least 1: a cycle of 0.2 gives 1.0 and
  // a cycle of 0.8 gives 1.3.
  if (characterInfo.camp == int32_t(ECamp::Our) && weapon && weapon->GetWeaponInfo()->hasFirePose) {
    _firePoseDuration = std::max(CurrentCycleTime() + kFirePoseExtra, 1.0f);
  }
}

void ChaState::CancelLaunchers(bool force) {
  // A walk over a copy: each removal calls back into `RemoveBulletLauncher`.
  const std::vector<velk::Ref<BulletLauncher>> launchers = _bulletLauncherList;
  BulletManager* bullets = BulletManager::TryInstance();
  for (const velk::Ref<BulletLauncher>& launcher : launchers) {
    if (!launcher) continue;
    // Without force, a launcher that cannot be removed yet is only marked and stays in the list,
    // so the character still counts as attacking. A reload in progress removes it like force does.
    if (!(force || launcher->GetCanRemove() || IsFillingBullets)) {
      launcher->isDestroy = true;
      continue;
    }
    const BulletInfo* info = launcher->GetBulletInfo();
    if (info && info->powerStorageMaxTime > 0.0f) MapEventShow::ClosePowerStorage();
    // Without a bullet manager there is nobody to call back, so the list entry is removed
    // directly.
    if (bullets) {
      bullets->RemoveBulletLancher(launcher.Get());
    } else {
      RemoveBulletLauncher(launcher.Get());
    }
  }
}

// The first ballistic id stands for the whole weapon. An unknown cycle gives 0, which leaves the
// one-second minimum in CancelAttack.
float ChaState::CurrentCycleTime() const {
  const WeaponObj* weapon = GetCurrWeaponObj(false);
  BulletManager* bullets = BulletManager::TryInstance();
  if (!weapon || !bullets || weapon->GetWeaponInfo()->ballistic.empty()) return 0.0f;
  const BulletInfo* info = bullets->GetBulletInfoById(weapon->GetWeaponInfo()->ballistic.front());
  return info ? info->totalTime : 0.0f;
}

void ChaState::RemoveBulletLauncher(BulletLauncher* launcher) {
  const auto found = std::find_if(
      _bulletLauncherList.begin(), _bulletLauncherList.end(),
      [launcher](const velk::Ref<BulletLauncher>& held) { return held.Raw() == launcher; });
  if (found == _bulletLauncherList.end()) return;
  // This reference keeps the launcher alive past the erase, since its record and elapsed time are
  // read below.
  const velk::Ref<BulletLauncher> ended = *found;
  _bulletLauncherList.erase(found);
  // While other launchers of the same attack remain, no cooldown starts; the last one to go sets
  // it.
  if (!_bulletLauncherList.empty()) return;
  const BulletInfo* info = ended->GetBulletInfo();
  const float cycle = info ? info->totalTime : 0.0f;
  // The cooldown is what remains of the running cycle. With a cycle of 0.5 and 1.3 elapsed, the
  // remainder of 1.2 is 0.2, which leaves 0.3 to wait.
  const float elapsed = ended->timeElapsed;
  // A cycle of 0 leaves no rest of a cycle to wait for.
  _attackCD = cycle > 0.0f ? cycle - std::fmod(elapsed - 0.1f, cycle) : 0.0f;
  if (_useLightSaber) SwitchLightsaber(false, false, true);
}

// Tells whether the attack is at a point where it may be changed: none is running, the newest
// launcher has not advanced yet, or its last step crossed the end of a cycle. Target search,
// reloads and drawing the saber wait for this.
bool ChaState::IsInAttackInterval() const {
  if (!IsAttacking()) return true;
  const BulletLauncher* last = _bulletLauncherList.back().Get();
  if (!last) return true;
  if (last->timeElapsed == 0.0f) return true;
  // The period includes the recovery animation: 0.8 and 0.2 are tested as 1.0. With 0.1 added to
  // both times, a step from 0.88 to 0.92 is tested as 0.98 to 1.02.
  const BulletInfo* info = last->GetBulletInfo();
  if (!info) return true;
  // A cycle of 0 never crosses a boundary (the interval test is false for it).
  return Utils::CheckInterval(last->timeElapsed + 0.1f, last->lastTimeElapsed + 0.1f,
                              info->totalTime + info->recoverAnimDuration);
}

// The front launcher speaks for the whole attack. IsAttacking has to be asked first, because
// front() on an empty list is undefined.
bool ChaState::IsMultistageAttacking() const {
  return IsAttacking() && _bulletLauncherList.front() &&
         _bulletLauncherList.front()->GetIsMultistage();
}

bool ChaState::IsInPowerStorage() const {
  return IsAttacking() && _bulletLauncherList.front() &&
         _bulletLauncherList.front()->GetIsInPowerStorage();
}

// Null clears the target, which is how the target search and a change of camp drop it.
void ChaState::SetAttackTarget(ChaState* target) { _attackTarget = ChaLink(target); }

ChaState* ChaState::GetAttackTarget() const { return _attackTarget.Get(); }

// The gate SearchTarget applies to each searcher. Characters other than the main player also need
// an AI type of at least 1.
bool ChaState::CheckCanAttack() const {
  const int32_t type = characterInfo.chaType;
  return GetControlState().canSearchTarget && !IsDead && !_isSkilling && IsBorn() &&
         characterInfo.camp != int32_t(ECamp::Neutral) && (IsMainPlayer() || GetAIType() >= 1) &&
         type != int32_t(EChaType::NPC) && type != int32_t(EChaType::Other);
}

// Starts a reload for the main player once the cooldown is over and the attack is at a cycle
// boundary, then hands its duration to the scripts.
void ChaState::PassiveFillingBullets() {
  if (_attackCD > 0.0f || !IsInAttackInterval() || !IsMainPlayer()) return;
  if (!GetControlState().canAttack && IsFillingBullets) return;
  // StartFillingBullets returns 0 both when it refuses and when the reload takes no time, so the
  // change of the flag, not the seconds, shows that a reload began.
  const bool wasFilling = IsFillingBullets;
  const float seconds = StartFillingBullets();
  // A reload of no time is still timed by the scripts, or it would never end.
  if (!wasFilling && IsFillingBullets) MapEventShow::AddBullet(seconds);
}

float ChaState::StartFillingBullets() {
  if (!GetControlState().canAttack || IsDead || IsFillingBullets || _useLightSaber) return 0.0f;
  const WeaponObj* weapon = GetCurrWeaponObj(false);
  if (!weapon) return 0.0f;
  const WeaponInfo& info = *weapon->GetWeaponInfo();
  // A loop that is already playing is kept, so a weapon loading round by round does not restart
  // the sound with every round.
  if (!info.ammunitionAudio.empty() && !fillingBulletAudioSource) {
    if (auto* audio = ShootAudioManager::TryInstance()) {
      fillingBulletAudioSource = audio->PlayLoopSound(info.ammunitionAudio);
    }
  }
  if (UnitAnim* anim = _unitAnim.Get()) anim->SetFillingBullets(true);
  IsFillingBullets = true;
  float seconds = info.ammunitionTime;
  // The property counts in ten-thousandths: 2500 turns a reload of 2.0 seconds into 1.5.
  if (int32_t(info.gunType) == kFlamethrower && _prop->flamethrowerFillingTimePer > 0.0f) {
    seconds *= 1.0f - _prop->flamethrowerFillingTimePer / 10000.0f;
  }
  return seconds;
}

void ChaState::FinishFillingBullets() {
  if (!IsMainPlayer()) return;
  WeaponObj* weapon = GetCurrWeaponObj(false);
  if (weapon) weapon->FillingBullets();
  // Must be cleared before the next round is requested below, because StartFillingBullets refuses
  // while a reload is marked as running.
  IsFillingBullets = false;
  if (weapon) {
    const WeaponInfo& info = *weapon->GetWeaponInfo();
    // A round-by-round weapon goes on until it is full. If the next round starts, the early return
    // leaves sound and animation running; if it is refused, the reload ends below.
    if (info.singleFilling && weapon->ammo < info.ammunitionNumber && _attackCD <= 0.0f &&
        IsInAttackInterval()) {
      PassiveFillingBullets();
      if (IsFillingBullets) return;
    }
  }
  StopFillingSound();
  if (UnitAnim* anim = _unitAnim.Get()) anim->SetFillingBullets(false);
}

// Breaks off a reload without adding rounds, unlike FinishFillingBullets. It is also called when
// no reload is running, as on every weapon switch.
void ChaState::DiscontinueFillingBullets() {
  if (!IsMainPlayer()) return;
  StopFillingSound();
  if (UnitAnim* anim = _unitAnim.Get()) anim->SetFillingBullets(false);
  MapEventShow::StopAddBullet();
  IsFillingBullets = false;
}

void ChaState::StopFillingSound() {
  if (!fillingBulletAudioSource) return;
  if (auto* audio = ShootAudioManager::TryInstance()) {
    audio->StopLoopSound(LoopOf(fillingBulletAudioSource));
  }
  // Dropped even without an audio manager, since a handle left here would keep the next reload
  // from starting its sound.
  fillingBulletAudioSource.Reset();
}

}  // namespace Velk::ShootingGame
