/*
 * Places a pickup's model where it dropped, shows it after a delay and flies it to the main
 * player, who gets the item on arrival. SetData has to come before Enable, because loading reads
 * the path, scale and parent it stores. DoUpdate drives the phases through _appearTime, _bFollow
 * and _bStartMove. Disable hides a finished model for the next life, while Destroy removes it and
 * releases its asset.
 */
#include "shooting/runtime/power/shoot_power.h"

#include <cmath>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "core/logging/logger.h"
#include "engine/anim/template_instance.h"
#include "engine/base/clock.h"
#include "engine/math/quaternion.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "shooting/presentation/shoot_audio_manager.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/runtime/level/game_define.h"
#include "shooting/runtime/level/shoot_game_manager.h"
#include "shooting/runtime/power/shoot_power_manager.h"

using namespace Velk::ShootingGame;

namespace {

/// After the drop the model shows after this long, and is attractable after this much more.
constexpr float kShowDelay = 0.3f;
constexpr float kFollowDelay = 0.5f;
/// The flight speeds up by the acceleration times this per second.
constexpr float kAccelerationScale = 3.0f;
constexpr float kFlightHeight = 1.0f;

void SetModelShown(velk::Transform* model, bool shown) {
  if (velk::SceneObject* object = model ? model->GetSceneObject() : nullptr)
    object->SetActive(shown);
}

}  // namespace

ShootPower::ShootPower() = default;
ShootPower::~ShootPower() = default;

void ShootPower::SetData(velk::Transform* root, velk::Vector3 origin, velk::Vector3 drop,
                         const ShootItem& item) {
  _dropPos = drop;
  _bDrop = true;
  _bFollow = false;
  _root = root;
  _originPos = origin;
  shootItem = item;
  modelPath = item.model;
  _scale = item.scale;
}

void ShootPower::Start() {
  // Lets a pickup that was destroyed earlier accept a loaded model again.
  _destroyed = false;
  Actor::Start();
}

void ShootPower::Enable() {
  Actor::Enable();
  // A model kept from an earlier life is reused with the scale it was given when made.
  if (_transform) {
    DoDropMove();
  } else {
    LoadModel();
  }
}

velk::Transform* ShootPower::GetModel() const { return _transform.Get(); }

void ShootPower::LoadModel() {
  // A held reference means that a load is under way or done, so a second one is not started.
  if (_modelRef) return;
  uint32_t stamp = LifeStamp();
  _loadStamp = stamp;
  _modelRef = ResManager::Instance()->AsyncLoad(
      modelPath, ResManager::LoadCallback::Closure(
                     this, [this, stamp](velk::Object* loaded) { OnModelLoaded(stamp, loaded); }));
}

void ShootPower::OnModelLoaded(uint32_t stamp, velk::Object* loaded) {
  // Drops an answer that comes after Destroy, one whose stamp CancelPending has outdated, and one
  // that would make a second model.
  if (_destroyed || stamp != _loadStamp || _transform) return;
  velk::SceneObject* model = loaded ? velk::InstantiateTemplate(loaded, _root.Get()) : nullptr;
  if (!model) {
    // Without a model the pickup stays listed and never moves.
    Logger::LogError("ShootPower: the pickup model could not be loaded: " + modelPath);
    return;
  }
  _transform = model->GetTransform();
  _transform->SetLocalScale(velk::Vector3(_scale, _scale, _scale));
  model->SetActive(false);
  // If the pickup is not enabled at this moment, the next Enable starts the drop instead.
  if (GetIsEnable()) DoDropMove();
}

void ShootPower::DoDropMove() {
  _bStartMove = false;
  _transform->SetLocalPosition(_dropPos);
  // The delays count from here, after loading, so a slow load does not shorten them.
  _appearTime = velk::Time::GameTime();
}

void ShootPower::UpdateAppearance() {
  // A negative time means that no appearance is pending.
  if (_appearTime < 0.0f) return;
  float since = velk::Time::GameTime() - _appearTime;
  if (since >= kShowDelay) SetModelShown(_transform.Get(), true);
  // With 0.3 and 0.5 seconds, the model shows 0.3 seconds after the drop and can be attracted from
  // 0.8 seconds on. One long frame may pass both tests at once.
  if (since >= kShowDelay + kFollowDelay) {
    _bFollow = true;
    _appearTime = -1.0f;
  }
}

void ShootPower::CancelPending() {
  _appearTime = -1.0f;
  // A load still under way answers a later life of this pickup no more.
  ++_loadStamp;
  // Releases the asset when no model was made from it; a finished model still needs it and keeps
  // it until Destroy.
  if (!_transform && _modelRef) {
    _modelRef->Release();
    _modelRef.Reset();
  }
}

void ShootPower::StartPickUp() {
  // A repeated call must not reset the start time, which would throw the flight back to its
  // initial speed.
  if (_bStartMove) return;
  _bStartMove = true;
  _startMoveTime = velk::Time::GameTime();
}

void ShootPower::DoUpdate(float dt) {
  velk::Transform* model = _transform.Get();
  if (!model) return;
  UpdateAppearance();
  ShootGameManager* level = ShootGameManager::TryInstance();
  ChaState* player = level ? level->GetMainPlayer() : nullptr;
  if (!player) return;
  velk::Vector3 position = player->Position();
  // The flight aims at a fixed height above the player's x and z, whatever the player's own
  // height.
  velk::Vector3 target(position.x, kFlightHeight, position.z);
  if (!_bStartMove) {
    PropertyInfo* prop = player->GetProperty();
    float range = prop ? prop->GetAbsorbItemRange() : 0.0f;
    if (_bFollow && velk::Vector3::Distance(model->GetPosition(), position) <= range) StartPickUp();
    if (!_bStartMove) return;
  }
  velk::Vector3 toward = target - model->GetPosition();
  // At zero distance there is no direction to look along, so the rotation stays.
  if (toward.SqrMagnitude() > 0.0f) model->SetRotation(velk::Quaternion::LookRotation(toward));
  // The length of this update's step. With a start velocity of 0.1 and an acceleration of 0.2,
  // half a second of flight gives 0.1 + 0.5 x 0.2 x 3 = 0.4.
  float speed = _startVelocity + (velk::Time::GameTime() - _startMoveTime) * _acceleratedVelocity *
                                     kAccelerationScale;
  velk::Vector3 step = model->GetForward() * speed;
  // Tested before moving, so that the model cannot overshoot and circle the player: with 0.3 left
  // and a step of 0.4 it is set on the target.
  if (velk::Vector3::Distance(model->GetPosition(), target) <= step.Magnitude()) {
    model->SetPosition(target);
    // Keeps this pickup alive until the return, even if the manager lets go of it in ReceiveDrop.
    velk::Ref<ShootPower> keep(this);
    ShootAudioManager::Instance()->PlaySound(GameDefine::SHOOT_POWER_AUDIO);
    ShootRoguelikeManager::Instance()->MazeGetItem(shootItem);
    if (ShootPowerManager* manager = ShootPowerManager::TryInstance()) manager->ReceiveDrop(this);
    return;
  }
  model->SetPosition(model->GetPosition() + step);
}

void ShootPower::Disable() {
  Actor::Disable();
  // Ends a pending appearance and outdates a running load, so that neither acts on a disabled
  // pickup.
  CancelPending();
  if (velk::Transform* model = _transform.Get()) {
    SetModelShown(model, false);
    model->SetLocalRotation(velk::Quaternion::Identity());
  }
  // With the flags cleared, the next life has to pass the delay and the range test again.
  _bDrop = false;
  _bFollow = false;
  _bStartMove = false;
  _smoothTime = 0.1f;
  _velocity = velk::Vector3::Zero();
}

void ShootPower::Destroy() {
  if (_destroyed) return;
  // Makes a second call do nothing and a late load answer return early.
  _destroyed = true;
  CancelPending();
  if (velk::Transform* model = _transform.Get()) {
    // The instance goes before the asset it was made from is released below.
    if (velk::SceneObject* object = model->GetSceneObject()) object->Destroy();
  }
  _transform.Reset();
  // Still set just when a model had been made; CancelPending has already released and cleared it
  // otherwise, so it is not released twice.
  if (_modelRef) _modelRef->Release();
  _modelRef.Reset();
  _bDrop = false;
  _bFollow = false;
}
