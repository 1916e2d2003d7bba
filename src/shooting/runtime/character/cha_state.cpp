/*
 * Runs a character's life from creation through birth and frame steps to death and its return to
 * the pool. Init sets record, attributes and hit points at once, while whatever needs a model
 * waits for SetView. DoUpdate runs the timers first; a corpse or a character still being born then
 * takes its own short step, and the others go through buffs, input, movement and sound. Damage
 * enters through ModResource, which hands a character at 0 to Kill; once IsDead is set, later
 * frames run the corpse step up to PoolClose.
 */
#include "shooting/runtime/character/cha_state.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "assets/system/asset_reference.h"
#include "engine/anim/animator.h"
#include "engine/base/convert.h"
#include "engine/base/log.h"
#include "engine/gfx/material.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "shooting/events/shoot_script_functions.h"
#include "shooting/presentation/effect_entity.h"
#include "shooting/presentation/shoot_audio_manager.h"
#include "shooting/presentation/shoot_effect_manager.h"
#include "shooting/presentation/unit_anim.h"
#include "shooting/presentation/unit_bind_manager.h"
#include "shooting/presentation/unit_move.h"
#include "shooting/presentation/unit_rotate.h"
#include "shooting/presentation/utils.h"
#include "shooting/runtime/bullet/bullet_manager.h"
#include "shooting/runtime/bullet/weapon_info.h"
#include "shooting/runtime/character/buff_walk.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/input/input_manager.h"
#include "shooting/runtime/level/map_event_show.h"
#include "shooting/runtime/level/shoot_game_manager.h"
#include "shooting/skills/base_buff_obj.h"
#include "shooting/skills/base_skill_obj.h"
#include "shooting/skills/shoot_buff_manager.h"
#include "shooting/skills/shoot_skill_manager.h"
#include "shooting/skills/skill_info.h"
#include "world/actors/base/render_entity.h"

namespace Velk::ShootingGame {

namespace {

constexpr int32_t kWaterEffectId = 329;
constexpr const char* kBossLayer = "ShootBoss";
constexpr const char* kSeparationBindPoint = "Separation";
constexpr const char* kResurrectionFunction = "ShootMazeCheckPlayerResurrection";
/// Seconds before the end of a camp-1 corpse at which it starts to fade, and the fade's length.
constexpr float kCorpseFadeTime = 2.0f;
/// Seconds before the end of another corpse at which it starts to sink, at one unit a second.
constexpr float kCorpseSinkTime = 1.0f;

// How InitSkill treats a skill: 1 is played and dropped, 2 is created and held without being
// played, 3 and 4 are added as active skills, 5 is played and held. Another value grants nothing.
enum class SkillType : int32_t { RunOnce = 1, Kept = 2, Active = 3, ActiveAlt = 4, RunAndKept = 5 };

// The 64-bit input lets callers add a change to hit points without overflow. std::clamp needs an
// upper bound no lower than the lower one, so a negative limit counts as 0. With a limit of 100,
// 130 gives 100 and -20 gives 0.
int32_t ClampHp(int64_t value, int32_t limit) {
  return int32_t(std::clamp<int64_t>(value, 0, std::max(limit, 0)));
}

float DecreaseToZero(float value, float deltaTime) { return std::max(value - deltaTime, 0.0f); }

ShootGameManager* Level() { return ShootGameManager::TryInstance(); }

void PlayOnce(const std::string& path) {
  if (path.empty()) return;
  if (auto* audio = ShootAudioManager::TryInstance()) audio->PlaySound(path, nullptr, true);
}

}  // namespace

ChaState::ChaState() : resource(velk::MakeRef<ChaResource>(1, 0, 0)) {
  _prop = velk::MakeRef<PropertyInfo>();
  _baseProp = velk::MakeRef<PropertyInfo>();
}

ChaState::~ChaState() = default;

void ChaState::Init(const CharacterInfo& chaInfo, PropertyInfo* baseProp, bool use) {
  SetBaseInfo(chaInfo, baseProp);
  _isUse = use;
  if (!use) return;
  // The order matters: InitResource reads the limit from the set that AttrRecheck rebuilds. Born
  // only sets the birth time as long as no model is attached.
  AttrRecheck();
  InitResource();
  Born();
}

void ChaState::SetBaseInfo(const CharacterInfo& chaInfo, PropertyInfo* baseProp) {
  characterInfo = chaInfo;
  _baseProp = baseProp ? velk::Ref<PropertyInfo>(baseProp) : velk::MakeRef<PropertyInfo>();
}

void ChaState::InitResource() { resource = velk::MakeRef<ChaResource>(_prop->GetHPLimit(), 0, 0); }

void ChaState::SetAdditionalProp(const std::vector<velk::Ref<PropertyInfo>>& list) {
  _playerEquipProp = list;
  AttrRecheck();
  InitResource();
}

void ChaState::InitPhysics() {
  const ShootGameManager* level = Level();
  if (!level || !level->EnablePhysics) return;
  _navMeshAgentEnabled = characterInfo.camp == int32_t(ECamp::Enemy) &&
                         characterInfo.chaType != int32_t(EChaType::BossEnemy) &&
                         characterInfo.aiType != 0;
}

void ChaState::InitSkill() {
  if (!IsSetViewed) return;
  InitSkill({characterInfo.skillId1, characterInfo.skillId2, characterInfo.skillId3,
             characterInfo.activeSkillId});
  if (auto* buffs = ShootBuffManager::TryInstance()) buffs->JudgeAddPassiveBuff(this);
}

void ChaState::InitSkill(const std::vector<int32_t>& skillIds) {
  ShootSkillManager* manager = ShootSkillManager::Instance();
  for (int32_t id : skillIds) {
    if (id <= 0) continue;
    const SkillInfo& config = manager->GetSkillConfigById(id);
    if (config.id <= 0) continue;
    switch (SkillType(config.skillType)) {
      case SkillType::RunOnce:
        manager->PlaySkill(this, id);
        break;
      case SkillType::Kept:
        if (!skills.Contains(id)) skills.Set(id, manager->CreateSkillObjById(this, id, true));
        break;
      case SkillType::Active:
      case SkillType::ActiveAlt:
        manager->AddActiveSkill(this, id);
        break;
      case SkillType::RunAndKept: {
        velk::Ref<BaseSkillObj> skill = manager->PlaySkill(this, id);
        // PlaySkill may return null, and a skill already held under this id is not replaced,
        // though the new one has been played.
        if (skill && !skills.Contains(id)) skills.Set(id, skill);
        break;
      }
      default:
        break;
    }
  }
}

void ChaState::InitBlood() {
  const int32_t type = characterInfo.chaType;
  const bool always = type == int32_t(EChaType::MainPlayer) ||
                      type == int32_t(EChaType::BossEnemy) || type == int32_t(EChaType::Other);
  if (always || resource->hp < _prop->GetHPLimit()) SendHpChange();
}

void ChaState::SendHpChange() {
  MapEventShow::HpChange(chaId, characterInfo.chaType, resource->hp, _prop->GetHPLimit(),
                         characterInfo.hpUIHeigth, characterInfo.hpUIWidth, GetShield(), false);
}

void ChaState::SetView(velk::SceneObject* view) {
  velk::Transform* root = transform.Get();
  if (!view || !root) return;
  IsSetViewed = true;
  view->GetTransform()->SetParent(root, false);
  // Most of these lookups search the children, so the model must hang under the root first; the
  // Init call below needs the _unitAnim found here.
  SynchronizedUnits();
  if (UnitAnim* anim = _unitAnim.Get()) anim->Init();
  InitRenderers();
  // A model that arrives after its character went back to the pool is only attached.
  if (_isUse && IsInUse()) {
    // When Init ran before the model came, its Born call only set the birth time; this one starts
    // that time afresh and adds the effects, sound and animation.
    Born();
    InitSkill();
  }
}

void ChaState::SynchronizedUnits() {
  velk::SceneObject* object = transform ? transform->GetSceneObject() : nullptr;
  if (!object) return;
  if (!_unitAnim) _unitAnim = object->GetComponent<UnitAnim>();
  if (!_animator) _animator = object->GetComponentInChildren<velk::Animator>();
  if (!_bindPoints) _bindPoints = object->GetComponentInChildren<UnitBindManager>();
  if (!_unitMove) {
    _unitMove = object->GetComponentInChildren<UnitMove>();
    if (UnitMove* move = _unitMove.Get()) move->SetEnabled(true);
  }
  // Rotation comes last because this return skips everything below once the component is known.
  if (_unitRotate) return;
  _unitRotate = object->GetComponentInChildren<UnitRotate>();
  UnitRotate* rotate = _unitRotate.Get();
  if (!rotate) return;
  rotate->SetEnabled(true);
  // A tower hands the rotation a node of its own; rotateAxis 1 turns it about right, 2 about
  // forward and other values about up.
  if (characterInfo.chaType == int32_t(EChaType::Tower)) {
    _rotateNode = GetBindPointTRS(kSeparationBindPoint);
    const velk::Vector3 axis = characterInfo.rotateAxis == 1   ? velk::Vector3::Right()
                               : characterInfo.rotateAxis == 2 ? velk::Vector3::Forward()
                                                               : velk::Vector3::Up();
    rotate->SetRotateNode(_rotateNode.Get(), axis);
  }
  // Passes on an order given before the component was there.
  rotate->RotateTo(_rotateToOrder);
}

void ChaState::Born() {
  _bornDuration = characterInfo.bornDuration;
  if (!IsSetViewed) return;
  velk::Transform* root = transform.Get();
  const velk::Quaternion rotation = root ? root->GetRotation() : velk::Quaternion::Identity();
  ShootGameManager* level = Level();
  ShootEffectManager* effects = ShootEffectManager::TryInstance();
  if (effects && level && level->ActiveWater) {
    effects->CreateEffect(kWaterEffectId, this, velk::Quaternion::Identity(), true);
  }
  // Born can run twice in a life, and a birth effect still alive is not doubled.
  if (effects && characterInfo.bornEffectId > 0 && !bornEffect.Get()) {
    bornEffect = effects->CreateEffect(characterInfo.bornEffectId, this, rotation, true);
    if (characterInfo.chaType == int32_t(EChaType::BossEnemy)) {
      const int layer = velk::Layers::NameToLayer(kBossLayer);
      LTransform* proxy = bornEffect.GetTransform();
      if (proxy && layer >= 0) proxy->SetLayer(layer);
    }
  }
  PlayOnce(characterInfo.bornAudio);
  if (_bornDuration > 0.0f) {
    if (UnitAnim* anim = _unitAnim.Get()) anim->SetBorn();
    SetShadowCasting(false);
  }
}

void ChaState::BornDurationUpdate(float deltaTime) {
  _bornDuration -= deltaTime;
  if (_bornDuration <= 0.0f) SetShadowCasting(true);
  // DoUpdate stops after this step, so a waiting rotation order has to be passed on here; an order
  // of 0 is not sent.
  if (_rotateToOrder != 0.0f) {
    if (UnitRotate* rotate = _unitRotate.Get()) rotate->RotateTo(_rotateToOrder);
  }
}

void ChaState::Reset() {
  _attackCD = 0.0f;
  _firePoseDuration = 0.0f;
  _immuneTime = 0.0f;
  _currLifeTime = 0.0f;
  _bornDuration = 0.0f;
  _removeDuration = 0.0f;
  _additionalMove.clear();
  _attackTarget.Reset();
  _followTarget.Reset();
  _moveByOrder = velk::Vector3::Zero();
  _bEventControlMove = false;
  _eventMoveToOrder = velk::Vector3::Zero();
  _eventMoveToCallBack = {};
  _skillMoveToOrder = velk::Vector3::Zero();
  _skillMoveSpeed = 0.0f;
  _skillRotateToOrder = 0.0f;
  _burningDeath = false;
  IsDead = false;
  timelineControlState.Origin();
  SetIsSkilling(false);
  // A previous life's launchers, controllers and held skills belong to that life.
  _bulletLauncherList.clear();
  _aniControllerDict.Clear();
  ++_animSwitchStamp;
  IsSwitchingWeapons = false;
  skills.Clear();
  // Companions and weapons belong to the last life too: kept, a reused leader's death would kill
  // its old companions' successors, and a reused character would fight with its last weapon.
  subordinateList.clear();
  ClearWeaponModels();
  _currWeaponObjList.clear();
  _currUseWeaponIdx = 0;
  if (velk::Transform* root = transform.Get()) root->SetRotation(velk::Quaternion::Identity());
  ResetMaterial();
  ChangeSelectEffect(false);
  ChangeTimeEffect(false);
  if (UnitAnim* anim = _unitAnim.Get()) anim->Reset();
  isFadeToing = false;
  _corpseFadeStarted = false;
  _createCallback = {};
}

void ChaState::Destroy() {
  SetShadowCasting(false);
  for (const velk::Ref<Velk::Res::AssetReference>& handle : assetReferences) {
    if (handle) handle->Release();
  }
  velk::Object::Destroy();
}

void ChaState::DoUpdate(float deltaTime) {
  // Without a model, or with AI off, even the timers stand still; the main player ignores the AI
  // switch.
  if (!IsSetViewed || !(AIEnabled || IsMainPlayer())) return;
  _immuneTime = DecreaseToZero(_immuneTime, deltaTime);
  _attackCD = DecreaseToZero(_attackCD, deltaTime);
  _firePoseDuration = DecreaseToZero(_firePoseDuration, deltaTime);
  _skillIntervalCD = DecreaseToZero(_skillIntervalCD, deltaTime);
  beAttacked = DecreaseToZero(beAttacked, deltaTime);
  changeAttackTargetCD -= deltaTime;
  if (IsDead) {
    DeathRemoveDurationUpdate(deltaTime);
    return;
  }
  if (!IsBorn() && _unitAnim) {
    BornDurationUpdate(deltaTime);
    return;
  }
  if (characterInfo.maxLifeTime > 0.0f) {
    _currLifeTime += deltaTime;
    if (_currLifeTime > characterInfo.maxLifeTime) Kill(true, false);
  }
  UpdateSkillBuff(deltaTime);
  if (IsMainPlayer()) {
    // Asked every frame without any button, so PassiveFillingBullets is called as long as the
    // magazine stays empty.
    if (WeaponObj* weapon = GetCurrWeaponObj(false); weapon && weapon->NeedFillingBullets()) {
      PassiveFillingBullets();
    }
    if (const InputManager* input = InputManager::TryInstance()) {
      // The ordinary attack button wins when both are held. The weapon is switched before
      // StartAttack so that the attack begins with the right one.
      if (input->IsAttackBtnHold) {
        if (_useLightSaber) SwitchLightsaber(false, true, true);
        StartAttack();
      } else if (input->IsLightSaberAttackBtnHold) {
        if (!_useLightSaber) SwitchLightsaber(true, true, true);
        StartAttack();
      }
    }
  }
  // Tested after the buff step and the input, since a buff may have taken canAttack away in this
  // very frame; an attack just started is cancelled too.
  if (IsAttacking() && (!GetControlState().canAttack || _isSkilling)) CancelAttack(true);
  ForcedMoveAndRotate();
  UpdateMovement(deltaTime);
  UpdateRotation(deltaTime);
  UpdateAnimParams();
  UpdateSounds(deltaTime);
}

void ChaState::UpdateSounds(float deltaTime) {
  ShootAudioManager* audio = ShootAudioManager::TryInstance();
  if (!audio) return;
  const int32_t type = characterInfo.chaType;
  // Clearing the handle lets the loop start again later, as the branches below start one only
  // while its handle is null. The cast relies on handles that came from PlayLoopSound.
  const auto stop = [audio](velk::Ref<IPoolElement>& loop) {
    if (!loop) return;
    audio->StopLoopSound(static_cast<ShootAudioManager::ShootAudioSourceObj*>(loop.Get()));
    loop.Reset();
  };
  if (type == int32_t(EChaType::MainPlayer) || type == int32_t(EChaType::TeamPlayer)) {
    // Walking back has its own loop only while attacking or in the fire pose. A pure sidestep
    // (share 0), or a backward walk without either, matches no branch and leaves the running loop
    // as it is.
    if (_isMoving && _moveForwardShare < 0.0f && (IsAttacking() || IsFirePose())) {
      if (!moveBackAudioSource) {
        moveBackAudioSource = audio->PlayLoopSound(ShootAudioManager::MainPlayerMoveBack);
        stop(moveForwardAudioSource);
      }
    } else if (_isMoving && _moveForwardShare > 0.0f) {
      if (!moveForwardAudioSource) {
        moveForwardAudioSource = audio->PlayLoopSound(ShootAudioManager::MainPlayerMoveForward);
        stop(moveBackAudioSource);
      }
    } else if (!_isMoving) {
      stop(moveForwardAudioSource);
      stop(moveBackAudioSource);
    }
    return;
  }
  if (characterInfo.roarAudio.empty()) return;
  // Below 0 the countdown has run out and the roar sounds; a fresh 0 only draws the first wait.
  // With 0.01 left and a step of 0.02, this frame reaches -0.01 and the next one roars.
  if (roarInterval < 0.0f) PlayOnce(characterInfo.roarAudio);
  if (roarInterval <= 0.0f) {
    float low = 0.0f;
    float high = 0.0f;
    audio->GetRoarInterval(low, high);
    roarInterval = high > low ? velk::Random::Range(low, high) : low;
  } else {
    roarInterval -= deltaTime;
  }
}

PropertyInfo* ChaState::GetProperty() const { return _prop.Get(); }
PropertyInfo* ChaState::GetBaseProp() const { return _baseProp.Get(); }

bool ChaState::IsCannotBeSelected() const {
  return _prop->cannotBeSelected >= 1 || characterInfo.cannotBeSelected || !IsBorn() || IsDead;
}

bool ChaState::IsConfusion() const { return _prop->confusion >= 1; }

void ChaState::ModResource(ChaResource* value, bool burning) {
  if (!value) throw velk::NullReferenceError("ChaState.ModResource: no change");
  const int32_t before = resource->hp;
  int64_t change = value->hp;
  if (change < 0 && buffs.Count() > 0) {
    // Shields absorb in table order, and the BuffWalk temporary lives until the loop ends. With
    // -60 against shields of 30 and 50, the first drops to 0 and leaves -30, the second keeps 20
    // and the change becomes 0.
    for (const velk::Ref<BaseBuffObj>& buff : BuffWalk(buffs)) {
      PropertyInfo* prop = buff->GetPropInfo();
      if (!prop || prop->shield < 1) continue;
      const int64_t rest = int64_t(prop->shield) + change;
      if (rest >= 0) {
        prop->shield = int32_t(rest);
        change = 0;
        break;
      }
      change = rest;
      prop->shield = 0;
    }
  }
  const int32_t limit = _prop->GetHPLimit();
  value->hp = int32_t(std::max<int64_t>(change, std::numeric_limits<int32_t>::min()));
  // Healing at full hit points ends here: no bar update is sent, and value keeps the whole amount.
  if (before >= limit && change >= 1) return;
  if (change < 0 && _prop->injuredPerLimit > 0.0f) {
    // injuredPerLimit counts ten-thousandths of the limit: 2000 with a limit of 1000 gives a cap
    // of -200, so -500 becomes -200. The larger of two negative numbers is the smaller loss.
    const int32_t cap = velk::TruncToInt(_prop->injuredPerLimit * -float(limit) / 10000.0f);
    change = std::max<int64_t>(change, cap);
    value->hp = int32_t(change);
  }
  int32_t hp = ClampHp(int64_t(before) + change, limit);
  const ShootGameManager* level = Level();
  // On level 1 damage leaves our side at least a tenth of its limit: with 1000, a deadly hit
  // leaves 100.
  if (level && level->LevelId == 1 && characterInfo.camp == int32_t(ECamp::Our)) {
    hp = std::max(hp, limit / 10);
  }
  resource->hp = hp;
  if (change != 0) SendHpChange();
  if (hp <= 0) {
    // Set before Kill, which picks the animation, effect and corpse time by it.
    _burningDeath = burning;
    Kill(true, false);
  } else if (hp < before) {
    beAttacked = kBeAttackedTime;
  }
}

void ChaState::ForceChangeHP(int32_t hp) { resource->hp = hp; }

void ChaState::SetImmuneTime(float value) {
  if (value <= 0.0f) {
    _immuneTime = 0.0f;
    return;
  }
  _immuneTime = std::max(_immuneTime, value);
}

void ChaState::Kill(bool hasRemoveAnim, bool ignoreResurrection) {
  // The script is asked before anything else changes: if it answers yes, the player is not marked
  // dead and no death effect or corpse follows.
  if (!ignoreResurrection && IsMainPlayer() && !IsDead) {
    if (ShootScriptFunctions::Test(kResurrectionFunction, {})) {
      MapEventShow::NotifyPlayerResurrection();
      return;
    }
  }
  // A kill that no hit took (a skill, a companion's leader, a level script) still leaves the
  // character at 0: the bars hear of it before they are taken away.
  if (!IsDead && resource && resource->hp > 0) {
    resource->hp = 0;
    SendHpChange();
  }
  MapEventShow::HpRecover(chaId);
  if (IsDead) return;
  // Set before the companions are killed: one that links back to this character then ends at the
  // test above instead of recursing.
  IsDead = true;
  if (IsMainPlayer()) DiscontinueFillingBullets();
  if (UnitAnim* anim = _unitAnim.Get()) {
    anim->SetIsDead(true, _burningDeath);
    const int32_t effectId =
        _burningDeath ? characterInfo.burningDeathEffectId : characterInfo.deathEffectId;
    velk::Transform* root = transform.Get();
    if (effectId > 0 && root) {
      if (auto* effects = ShootEffectManager::TryInstance()) {
        effects->CreateEffect(effectId, this, root->GetRotation(), true);
      }
    }
  }
  // The handle is cleared as well, since Born makes a new effect only while it gives none.
  bornEffect.Close();
  bornEffect.Clear();
  PlayOnce(characterInfo.deathAudio);
  // A copy, so that a nested kill which changes subordinateList cannot disturb the loop. A link
  // whose character has moved on to another life gives null and is skipped.
  const std::vector<ChaLink> companions = subordinateList;
  for (const ChaLink& link : companions) {
    if (ChaState* companion = link.Get()) companion->Kill(true, false);
  }
  if (IsAttacking()) CancelAttack(true);
  const float corpse = _burningDeath ? characterInfo.burningCorpseTime : characterInfo.corpseTime;
  // The extra second lengthens the corpse time: 3 gives 4. Without the animation the time is 0, so
  // the next corpse step can pool the character at once.
  _removeDuration = hasRemoveAnim ? corpse + 1.0f : 0.0f;
  _navMeshAgentEnabled = false;
  if (characterInfo.camp == int32_t(ECamp::Enemy)) {
    if (ShootGameManager* level = Level()) {
      level->AddScore(characterInfo.rankPoint);
      level->AddKillCount();
    }
  }
  // DoUpdate no longer reaches the buff step for a corpse, so it runs once here with IsDead set
  // and no time passed.
  UpdateSkillBuff(0.0f);
}

void ChaState::DeathRemoveDurationUpdate(float deltaTime) {
  // A boss corpse stays: its time is not counted and this step never pools it.
  if (characterInfo.chaType == int32_t(EChaType::BossEnemy)) return;
  if (_removeDuration > 0.0f) {
    _removeDuration -= deltaTime;
    if (characterInfo.camp == int32_t(ECamp::Our)) {
      // The flag makes FadeTo start once, not on each remaining frame.
      if (_removeDuration <= kCorpseFadeTime && !_corpseFadeStarted) {
        _corpseFadeStarted = true;
        FadeTo(kCorpseFadeTime, {});
      }
    } else if (_removeDuration <= kCorpseSinkTime) {
      if (velk::Transform* root = transform.Get()) {
        root->SetPosition(root->GetPosition() + velk::Vector3::Down() * deltaTime);
      }
    }
  }
  // Tested after the countdown, so a corpse is pooled in the same frame in which its time ends.
  if (_removeDuration > 0.0f) return;
  if (characterInfo.chaType == int32_t(EChaType::TeamPlayer)) {
    MapEventShow::NotifyTeamPlayerDie(characterInfo.id);
  }
  if (auto* registry = CharacterManager::TryInstance()) registry->PoolClose(this);
}

void ChaState::SetShadowCasting(bool cast) {}

velk::Vector3 ChaState::Position() const {
  velk::Transform* root = transform.Get();
  return root ? root->GetPosition() : velk::Vector3::Zero();
}

// Height is ignored. Centres 5 apart with radii 1 and 0.5 give 3.5; overlapping bodies give a
// negative gap.
float ChaState::GroundGap(const ChaState& a, const ChaState& b) {
  velk::Vector3 delta = a.Position() - b.Position();
  delta.y = 0.0f;
  return delta.Magnitude() - a.characterInfo.bodyRadius - b.characterInfo.bodyRadius;
}

}  // namespace Velk::ShootingGame
