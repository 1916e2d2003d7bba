/*
 * Two kinds of flight share one pool of logs. Flights to a character are records in _updateFlyData
 * that Update moves on through Step; flights to the building are tweens kept in _plantTweens,
 * which hand their log to WoodPoolClose on completion. DropFlightsOf and KillPlantTween take a log
 * out of either kind, and they run before it is sent to the building or pooled, so that two movers
 * do not pull at it. LoadWoodRes has to come before the first flight that finds the pool empty.
 */
#include "home/interactions/home_wood_fly_helper.h"

#include <algorithm>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_operation_handle.h"
#include "core/logging/logger.h"
#include "engine/anim/template_instance.h"
#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/math/quaternion.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"

namespace {

/// A yaw in [0, 360).
float Yaw(const velk::Transform& transform) {
  // fmod keeps the sign of its input, hence the correction below: -30 stays -30 and then becomes
  // 330, while 390 becomes 30.
  float yaw = std::fmod(transform.GetEulerAngles().y, 360.0f);
  if (yaw < 0.0f) yaw += 360.0f;
  return yaw;
}

}  // namespace

void HomeWoodFlyHelper::LoadWoodRes(const std::string& path) {
  if (_woodObj) return;
  Velk::Res::AssetOperationHandle* handle = nullptr;
  _assetReference = ResManager::Instance()->LoadSync(path, handle);
  velk::Object* loaded = handle ? handle->AssetObject() : nullptr;
  if (!loaded || !velk::IsTemplateAsset(loaded)) {
    Logger::LogError("HomeWoodFlyHelper.LoadWoodRes: no log template at " + path);
    // The reference is given back on failure and _woodObj stays empty, so a later call can try
    // another path.
    if (_assetReference) _assetReference->Release();
    _assetReference.Reset();
    return;
  }
  _woodObj = velk::Ref<velk::Object>(loaded);
}

// Takes from the back of the pool. Entries whose log has been destroyed in the meantime are
// dropped on the way, and the template is needed only when no idle log is left.
velk::SceneObject* HomeWoodFlyHelper::TakeLog() {
  while (!_woodPool.empty()) {
    velk::SceneObject* idle = _woodPool.back().Get();
    _woodPool.pop_back();
    if (!idle) continue;
    idle->SetActive(true);
    return idle;
  }
  if (!_woodObj) throw velk::StateError("HomeWoodFlyHelper: LoadWoodRes comes first");
  return velk::InstantiateTemplate(_woodObj.Get());
}

velk::SceneObject* HomeWoodFlyHelper::FlyWoodToChaState(velk::Transform* treeRootTRS,
                                                        velk::Transform* treeTRS,
                                                        velk::Transform* chaBindPointTRS,
                                                        float treeEndPosY, float scale) {
  if (!treeRootTRS || !treeTRS || !chaBindPointTRS)
    throw velk::NullReferenceError("HomeWoodFlyHelper.FlyWoodToChaState: a transform is nil");
  // Taken only after the nil check, so a refused call does not remove a log from the pool.
  velk::SceneObject* log = TakeLog();
  velk::Transform* wood = log->GetTransform();
  wood->SetParent(treeRootTRS, true);
  // Fixed once in world space: the curve's start stays put even if the tree moves, unlike its
  // other two points.
  const velk::Vector3 start = treeTRS->TransformPoint(treeStartPos);
  wood->SetPosition(start);
  wood->SetRotation(velk::Quaternion::Euler(0.0f, 0.0f, kStartRoll));
  wood->SetLocalScale(velk::Vector3(scale, scale, scale));

  WoodFlyToChaStateData flight;
  flight.startWorldPos = start;
  flight.endLocalPos = velk::Vector3(0.0f, treeEndPosY, 0.0f);
  flight.woodTRS = wood;
  flight.treeTRS = treeTRS;
  flight.chaBindPointRoot = chaBindPointTRS;
  flight.scale = scale;
  // The first step is taken here, so the log is already on its curve when the caller gets it. With
  // a duration of 0 or less it arrives within this call and no record is stored.
  if (Step(flight, velk::Time::DeltaTime())) _updateFlyData.push_back(flight);
  return log;
}

bool HomeWoodFlyHelper::Step(WoodFlyToChaStateData& flight, float dt) {
  velk::Transform* wood = flight.woodTRS.Get();
  velk::Transform* carrier = flight.chaBindPointRoot.Get();
  if (!wood || !flight.treeTRS || !carrier) return false;
  // The curve follows a moving character: its ends are taken from the carrier each frame.
  const velk::Vector3 control = carrier->TransformPoint(controlPos);
  const velk::Vector3 end = carrier->TransformPoint(flight.endLocalPos);
  flight.currTime += dt;
  // With a duration of 0.5 and 0.125 seconds flown, t is 0.25. The start, control and end points
  // then weigh 0.5625, 0.375 and 0.0625, which add up to 1, and the roll is 90 - 22.5 = 67.5
  // degrees.
  const float t = duration > 0.0f ? std::min(flight.currTime / duration, 1.0f) : 1.0f;
  const float u = 1.0f - t;
  wood->SetPosition(flight.startWorldPos * (u * u) + control * (2.0f * u * t) + end * (t * t));
  wood->SetRotation(velk::Quaternion::Euler(0.0f, Yaw(*carrier), kStartRoll - kStartRoll * t));
  if (t < 1.0f) return true;
  // The parent changes first, because the rotation and scale set next are meant in the carrier's
  // space.
  wood->SetParent(carrier, true);
  wood->SetLocalRotation(velk::Quaternion::Identity());
  wood->SetLocalScale(velk::Vector3(flight.scale, flight.scale, flight.scale));
  return false;
}

void HomeWoodFlyHelper::Update() {
  const float dt = velk::Time::DeltaTime();
  // Newest first; a flight that ends is taken out where it stands.
  for (size_t i = _updateFlyData.size(); i-- > 0;) {
    // The size is read again on each turn, so a list that became shorter during a Step is not
    // indexed past its end.
    if (i >= _updateFlyData.size()) continue;
    // Erasing moves only the later records, which have already been stepped in this pass, so none
    // is skipped or stepped twice.
    if (!Step(_updateFlyData[i], dt)) _updateFlyData.erase(_updateFlyData.begin() + long(i));
  }
}

void HomeWoodFlyHelper::DropFlightsOf(const velk::Transform* wood) {
  std::erase_if(_updateFlyData, [wood](const WoodFlyToChaStateData& flight) {
    // Flights whose log no longer exists are cleared along with those of the given log.
    return !flight.woodTRS || flight.woodTRS.Get() == wood;
  });
}

// The key is the log's Transform. A SceneObject pointer would compile as well, but would find
// nothing.
void HomeWoodFlyHelper::KillPlantTween(const velk::Object* wood) {
  auto found = _plantTweens.find(wood);
  if (found == _plantTweens.end()) return;
  // Copied before the erase destroys the entry. The entry goes before Kill, so the map no longer
  // lists the tween by the time it is stopped.
  velk::Weak<velk::Tween> tween = found->second;
  _plantTweens.erase(found);
  if (velk::Tween* pending = tween.Get()) pending->Kill();
}

void HomeWoodFlyHelper::FlyWoodToWoodProcessingPlant(velk::Transform* treeRootTRS,
                                                     const std::vector<velk::SceneObject*>& woods,
                                                     velk::Vector3 endPos) {
  if (!treeRootTRS) throw velk::NullReferenceError("HomeWoodFlyHelper: the tree root is nil");
  for (size_t i = 0; i < woods.size(); ++i) {
    velk::SceneObject* log = woods[i];
    if (!log) continue;
    velk::Transform* wood = log->GetTransform();
    DropFlightsOf(wood);
    KillPlantTween(wood);
    wood->SetParent(treeRootTRS, true);
    // Weak handles, since the log may be destroyed while its tween is waiting or running.
    velk::Weak<velk::Transform> target = wood;
    velk::Weak<velk::SceneObject> owner = log;
    // The tween belongs to the log: it ends with it, and with its return to the pool.
    velk::Tween* tween = velk::TweenManager::To(
        wood, [target] { return target ? target->GetLocalPosition() : velk::Vector3(); },
        [target](velk::Vector3 at) {
          if (velk::Transform* moved = target.Get()) moved->SetLocalPosition(at);
        },
        endPos, duration);
    // The delay follows the index in the list: the fourth log starts after 0.03 seconds. A null
    // entry is skipped but still uses up its place.
    tween->SetDelay(float(i) * kPlantStagger);
    tween->OnComplete(velk::Delegate<void()>::Closure(this, [this, owner, wood] {
      // Removed before WoodPoolClose, whose KillPlantTween then finds no entry and leaves the
      // tween that is just completing alone.
      _plantTweens.erase(wood);
      if (velk::SceneObject* arrived = owner.Get()) WoodPoolClose(arrived);
    }));
    _plantTweens[wood] = tween;
  }
}

void HomeWoodFlyHelper::WoodPoolClose(velk::SceneObject* wood) {
  if (!wood) return;
  for (const velk::Weak<velk::SceneObject>& idle : _woodPool) {
    // A second entry for the same log would let TakeLog hand it to two flights at once.
    if (idle.Get() == wood) return;
  }
  velk::Transform* transform = wood->GetTransform();
  KillPlantTween(transform);
  DropFlightsOf(transform);
  transform->SetParent(GetTransform(), true);
  wood->SetActive(false);
  _woodPool.push_back(wood);
}

void HomeWoodFlyHelper::WoodPoolCloseAll(const std::vector<velk::SceneObject*>& woods) {
  for (velk::SceneObject* wood : woods)
    WoodPoolClose(wood);
}

void HomeWoodFlyHelper::OnDisable() {
  _updateFlyData.clear();
  // Ends because KillPlantTween erases the entry it is given, even when the tween itself is gone.
  // The logs stay where they are and are not pooled here.
  while (!_plantTweens.empty())
    KillPlantTween(_plantTweens.begin()->first);
}

// May run twice, from a script and again from OnDestroy; the second run finds both handles empty.
// Idle logs remain in the pool.
void HomeWoodFlyHelper::DestroyHelper() {
  if (_assetReference) _assetReference->Release();
  _assetReference.Reset();
  _woodObj.Reset();
}

void HomeWoodFlyHelper::OnDestroy() { DestroyHelper(); }
