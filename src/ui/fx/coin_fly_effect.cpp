/*
 * Runs two kinds of reward animation. A burst starts in Play, which turns distance and count into
 * timings, and lives as one routine that takes icons, moves them along quadratic curves and gives
 * them back; bursts share playIndex and stopFlag, and advance through Update. A single-icon flight
 * is a chain of callbacks instead: a hop in one variant, then asset loads, then trails moved by
 * tweens, with one shared Flight passed from step to step. The trail sent with the longest delay
 * ends the flight, calls finishCb and destroys the moving object.
 */
#include "ui/fx/coin_fly_effect.h"

#include <algorithm>
#include <cmath>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "common/audio/audio_manager.h"
#include "core/io/u_file.h"
#include "core/time/timer_system.h"
#include "core/utility/bezier.h"
#include "core/utility/hierarchy_helper.h"
#include "core/utility/scene_object_extensions.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/content/prefab_asset.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "shell/settings/game_settings.h"
#include "ui/kit/u_image.h"
#include "ui/kit/u_raw_image.h"

namespace Velk::UI {

namespace {

constexpr float kMinFlightTime = 0.1f;
constexpr float kMaxFlightTime = 0.5f;
// Speed at the source as a share of the speed at the target. It must stay above 0: progress feeds
// back into its own speed, so an icon starting at 0 would not move.
constexpr float kStartSpeedShare = 0.1f;
constexpr float kMaxGrowth = 0.4f;
constexpr int32_t kCountPerExtraSecond = 20;
constexpr int kTrailPathResolution = 10;
constexpr float kTrailLookAhead = 0.3f;
const velk::Vector3 kScreenNormal{0.0f, 0.0f, 1.0f};

velk::Vector3 Flat(velk::Vector3 point) { return {point.x, point.y, 0.0f}; }

void RequestHighFrameRate() { GameSettings::UseHighFrameRate(true, false); }
void ReleaseHighFrameRate() { GameSettings::UseHighFrameRate(false, false); }

/// A copy of a loaded template (a prefab or an object) under `parent`; null for anything else.
velk::SceneObject* Spawn(velk::Object* loaded, velk::Transform* parent) {
  if (auto* prefab = velk::Cast<velk::PrefabAsset>(loaded)) return prefab->Instantiate(parent);
  if (auto* object = dynamic_cast<velk::SceneObject*>(loaded)) {
    return velk::SceneObject::Instantiate(*object, parent);
  }
  return nullptr;
}

void PlaySound(const std::string& path) {
  if (path.empty()) return;
  if (AudioManager* audio = AudioManager::TryInstance()) audio->PlayUISound(path);
}

void SetSize(velk::RectTransform* rect, velk::Vector2 size) {
  if (rect) rect->SetSizeDelta(size);
}

/// A point of the trail path at an even speed: `lengths` holds the distance along the sampled
/// curve at each of its samples.
float EvenParameter(const std::vector<float>& lengths, float share) {
  // With lengths {0, 2, 6} and share 0.5 the wanted distance is 3. It lies a quarter of the way
  // into the second of two segments, so the result is (1 + 0.25) / 2 = 0.625. A path of no length
  // has nothing to even out and hands the share back.
  const float total = lengths.back();
  if (total <= 0.0f) return share;
  const float wanted = std::clamp(share, 0.0f, 1.0f) * total;
  const size_t segments = lengths.size() - 1;
  for (size_t i = 1; i <= segments; ++i) {
    if (lengths[i] < wanted) continue;
    const float span = lengths[i] - lengths[i - 1];
    const float inside = span > 0.0f ? (wanted - lengths[i - 1]) / span : 0.0f;
    return (static_cast<float>(i - 1) + inside) / static_cast<float>(segments);
  }
  return 1.0f;
}

}  // namespace

/// The fixed settings of one running burst.
struct CoinFlyEffect::Burst {
  velk::Weak<velk::SceneObject> temp;
  std::string iconPath;
  std::string bgStr;
  std::string frame;
  std::string arriveSoundPath;
  velk::Vector3 source;
  velk::Vector3 target;
  int32_t count = 0;
  bool needCache = false;
  bool needNativeSize = false;
  // Called with 0 when the first icon arrives, or on a stop before that with the transform of an
  // icon still in flight, and with 1 when the burst is over. A burst with a count of 0 reports
  // just the 1.
  FinishAction onFinish;
  velk::Vector2 itemSize;
  // A speed factor, not the seconds an icon is under way. Because of the 0.5 and the slow start in
  // OnAnimation an icon needs about 5.1 times this value, so 0.5 here means roughly 2.6 seconds in
  // the air.
  float flightTime = kMinFlightTime;
  float interval = 0.0f;
  float spreadRadius = 0.0f;
};

/// One single-icon flight: the moving object, its two points, what it owns and its callbacks.
struct CoinFlyEffect::Flight {
  velk::Weak<velk::SceneObject> mover;
  velk::Vector3 curPos;
  velk::Vector3 targetPos;
  std::string arriveSoundPath;
  std::string baoPath;
  std::string tailPath;
  Callback tailCb;
  Callback finishCb;
  // Released by the closure of the last trail, so that the assets stay referenced while copies of
  // them are on screen. PlayGfx leaves burstRef empty.
  velk::Ref<Velk::Res::AssetReference> burstRef;
  velk::Ref<Velk::Res::AssetReference> tailRef;
};

CoinFlyEffect::CoinFlyEffect() = default;
CoinFlyEffect::~CoinFlyEffect() = default;

void CoinFlyEffect::OnCreate() { gameObjectPool = GetTransform(); }

void CoinFlyEffect::Update() { _routines.Update(); }

void CoinFlyEffect::OnDestroy() {
  // Bursts are stopped before the pool goes, since a running one would put icons back into it.
  _routines.StopAll();
  velk::TweenManager::KillAll(this);
  DestroyPool();
}

velk::Vector3 CoinFlyEffect::Rotate(velk::Vector3 source, velk::Vector3 axis, float angle) {
  return velk::Quaternion::AngleAxis(angle, axis) * source;
}

int32_t CoinFlyEffect::PooledCount(const std::string& iconPath) const {
  auto found = objectPool.find(iconPath);
  return found == objectPool.end() ? 0 : static_cast<int32_t>(found->second.size());
}

void CoinFlyEffect::Play(velk::SceneObject* temp, const std::string& iconPath,
                         const std::string& bgStr, const std::string& frame,
                         const std::string& arriveSoundPath, velk::Vector3 source,
                         velk::Vector3 target, int32_t count, bool needCache, bool needNativeSize,
                         FinishAction onFinish, velk::Vector2 itemSize) {
  playIndex += 1;
  // The division is between integers: up to 19 icons are released over 0.5 seconds, 20 or more
  // over 1.5. So 10 icons leave 0.05 seconds apart and 20 icons 0.075.
  generateTime = static_cast<float>(std::clamp(count / kCountPerExtraSecond, 0, 1)) + 0.5f;
  Burst burst;
  burst.temp = temp;
  burst.iconPath = iconPath;
  burst.bgStr = bgStr;
  burst.frame = frame;
  burst.arriveSoundPath = arriveSoundPath;
  burst.source = Flat(source);
  burst.target = Flat(target);
  burst.count = count;
  burst.needCache = needCache;
  burst.needNativeSize = needNativeSize;
  burst.onFinish = std::move(onFinish);
  burst.itemSize = itemSize;
  const float dx = target.x - source.x;
  const float dy = target.y - source.y;
  const float distance = std::sqrt(dx * dx + dy * dy);
  burst.flightTime = std::clamp(distance / moveSpeed, kMinFlightTime, kMaxFlightTime);
  burst.interval = count > 0 ? generateTime / static_cast<float>(count) : generateTime;
  // explosionRadius is a percentage of the distance: with 80, a flight over 24 units gets a radius
  // of 19.2.
  burst.spreadRadius = distance * explosionRadius / 100.0f;
  _routines.Start(OnAnimation(std::move(burst)), this);
}

void CoinFlyEffect::StopPlay() {
  // Raised only while a burst is counted, because the flag is cleared by the last burst to end.
  // Set with none running, it would stay up and end the next burst at its start.
  if (playIndex > 0) stopFlag = true;
}

// The burst is taken by value so that it lives in the coroutine's frame; a reference could dangle
// once Play has returned. The vectors coins and offsets run in parallel, index for index, and have
// to grow and shrink together.
velk::Routine CoinFlyEffect::OnAnimation(Burst burst) {
  RequestHighFrameRate();
  std::vector<Coin> coins;
  std::vector<velk::Vector3> offsets;
  float releaseClock = 0.0f;
  int32_t released = 0;
  bool arrived = false;
  const float speed = 1.0f / burst.flightTime;
  for (;;) {
    const float dt = velk::Time::DeltaTime();
    if (stopFlag) {
      // One icon at most is reported here, and only if none has arrived yet. The callback comes
      // before ReleaseACoin, so that it sees the icon still in place rather than parked or
      // destroyed.
      for (size_t i = coins.size(); i-- > 0;) {
        if (!arrived && burst.onFinish) {
          arrived = true;
          burst.onFinish(0, coins[i].mTransform.Get());
        }
        ReleaseACoin(coins[i]);
      }
      coins.clear();
      offsets.clear();
      break;
    }
    if (released < burst.count) {
      releaseClock += dt;
      // The clock falls by one interval per icon while i rises, so a long frame releases part of
      // its backlog and carries the rest over. With an interval of 0.05 and a clock of 0.18 the
      // tests are 4 > 0, 3 > 1 and 2 > 2: two icons leave and 0.08 stays. A short first frame
      // releases one icon and drives the clock below 0, which holds back the next.
      for (int32_t i = 0; std::ceil(releaseClock / burst.interval) > static_cast<float>(i) &&
                          released < burst.count;
           ++i) {
        coins.push_back(GetACoin(burst));
        // The offsets of a burst are equally long, but their z parts differ, which makes the fan
        // on the screen uneven. An offset moves the control point of the curve; the icon bends
        // towards it without having to pass through it.
        const velk::Vector3 offset = velk::Random::OnUnitSphere() * burst.spreadRadius;
        // Compared with mMoveTime, which is progress from 0 to 1 and not seconds. An offset of
        // 19.2 at speed 60 gives 0.32, so the icon is fully grown when its progress reaches 0.32.
        coins.back().moveToctolTime = offset.Magnitude() / moveSpeed;
        offsets.push_back(offset);
        released += 1;
        releaseClock -= burst.interval;
      }
    }
    // Backwards, since arriving icons are erased from both vectors inside the loop.
    for (size_t i = coins.size(); i-- > 0;) {
      Coin& coin = coins[i];
      velk::RectTransform* rect = coin.mTransform.Get();
      // An icon whose object is gone is still carried on to its arrival, so that the burst can
      // finish.
      if (rect) {
        rect->SetPosition(Bezier::EvaluateQuadratic(burst.source, burst.source + offsets[i],
                                                    burst.target, coin.mMoveTime));
      }
      coin.mMoveTime +=
          0.5f * dt * speed *
          (kStartSpeedShare + (1.0f - kStartSpeedShare) * std::clamp(coin.mMoveTime, 0.0f, 1.0f));
      // At the source itself there is no spread to grow over: the icon takes its full size.
      const float growth = coin.moveToctolTime > 0.0f
                               ? std::clamp(coin.mMoveTime / coin.moveToctolTime, 0.0f, 1.0f)
                               : 1.0f;
      const float scale = 1.0f + kMaxGrowth * growth;
      if (rect) rect->SetLocalScale({scale, scale, scale});
      if (coin.mMoveTime < 1.0f) continue;
      if (!arrived) {
        arrived = true;
        if (burst.onFinish) burst.onFinish(0, nullptr);
      }
      PlaySound(burst.arriveSoundPath);
      ReleaseACoin(coin);
      coins.erase(coins.begin() + static_cast<std::ptrdiff_t>(i));
      offsets.erase(offsets.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (released >= burst.count && coins.empty()) break;
    co_yield velk::NextFrame{};
  }
  if (burst.onFinish) burst.onFinish(1, nullptr);
  playIndex -= 1;
  // The flag stays up until the last burst has ended, so that the others also get to see it.
  if (playIndex <= 0) {
    playIndex = 0;
    stopFlag = false;
  }
  ReleaseHighFrameRate();
}

CoinFlyEffect::Coin CoinFlyEffect::GetACoin(const Burst& burst) {
  Coin coin;
  if (burst.needCache) {
    // The pool is keyed by path alone, so an icon taken from it keeps the template and sprites it
    // was built with, whatever this burst names. Position, sizes and scale are set anew below. The
    // lookup creates an empty list on the first use of a path.
    std::vector<Coin>& idle = objectPool[burst.iconPath];
    // A pooled icon whose object went with its screen is dropped.
    while (!idle.empty() && !idle.front().mTransform)
      idle.erase(idle.begin());
    if (!idle.empty()) {
      coin = std::move(idle.front());
      idle.erase(idle.begin());
    } else {
      coin = InstantCoin(burst, true, "");
    }
  } else {
    coin = InstantCoin(burst, false, burst.bgStr);
  }
  velk::RectTransform* rect = coin.mTransform.Get();
  if (!rect) return coin;
  rect->GetSceneObject()->SetActive(true);
  rect->SetPosition(burst.source);
  SetSize(coin.imageRect.Get(), burst.itemSize);
  if (UImage* bg = coin.itemBg.Get()) {
    SetSize(dynamic_cast<velk::RectTransform*>(bg->GetTransform()), burst.itemSize);
  }
  if (UImage* frame = coin.itemFrame.Get()) {
    SetSize(dynamic_cast<velk::RectTransform*>(frame->GetTransform()), burst.itemSize);
  }
  // A pooled icon still has the scale of its last flight, up to 1.4.
  rect->SetLocalScale(velk::Vector3::One());
  return coin;
}

void CoinFlyEffect::ReleaseACoin(Coin& coin) {
  velk::RectTransform* rect = coin.mTransform.Get();
  if (!coin.cache) {
    if (rect) rect->GetSceneObject()->Destroy();
    return;
  }
  if (!rect) return;
  rect->SetLocalPosition(kParkedPosition);
  coin.mMoveTime = 0.0f;
  velk::SceneObject* object = rect->GetSceneObject();
  // The pool gets a copy that points to the same object, with the progress already back at 0 for
  // the next flight. The caller has to drop its own coin afterwards, or two holders would move one
  // icon.
  objectPool[coin.iconPath].push_back(coin);
  object->SetActive(false);
}

CoinFlyEffect::Coin CoinFlyEffect::InstantCoin(const Burst& burst, bool cache,
                                               const std::string& bgName) {
  Coin coin;
  coin.iconPath = burst.iconPath;
  coin.cache = cache;
  velk::SceneObject* temp = burst.temp.Get();
  if (!temp) {
    velk::LogError("CoinFlyEffect {}: the icon template is gone", GetName());
    return coin;
  }
  const std::string groupName = std::to_string(UFile::StableStringHash(burst.iconPath));
  velk::Transform* group = GetTransform()->Find(groupName);
  if (!group) {
    velk::SceneObject* made = velk::RectTransform::CreateObject(groupName, GetTransform());
    group = made->GetTransform();
    group->SetLocalPosition(velk::Vector3::Zero());
    group->SetLocalScale(velk::Vector3::One());
  }
  velk::SceneObject* copy =
      velk::SceneObject::Instantiate(*temp, burst.source, velk::Quaternion::Identity(), group);
  auto* rect = dynamic_cast<velk::RectTransform*>(copy->GetTransform());
  coin.mTransform = rect;
  if (velk::Transform* icon = HierarchyHelper::FindChild("icon", copy->GetTransform())) {
    if (auto* raw = icon->GetSceneObject()->GetComponent<URawImage>()) {
      raw->SetTexture(burst.iconPath, burst.needNativeSize);
    }
  }
  velk::Transform* node = copy->GetTransform();
  // Three children mean the framed layout, in which the image to be resized is child 1; otherwise
  // it is child 0. The order of the template's children therefore matters, although icon, bg and
  // frame are looked up by name.
  const bool framed = node->ChildCount() == 3;
  if (framed) {
    velk::Transform* bg = HierarchyHelper::FindChild("bg", node);
    velk::Transform* frame = HierarchyHelper::FindChild("frame", node);
    coin.itemBg = bg ? bg->GetSceneObject()->GetComponent<UImage>() : nullptr;
    coin.itemFrame = frame ? frame->GetSceneObject()->GetComponent<UImage>() : nullptr;
    if (UImage* image = coin.itemBg.Get()) image->SetSpriteName(bgName);
    if (UImage* image = coin.itemFrame.Get()) image->SetSpriteName(burst.frame);
  }
  if (node->ChildCount() > 0) {
    coin.imageRect = dynamic_cast<velk::RectTransform*>(node->GetChild(framed ? 1 : 0));
  }
  return coin;
}

void CoinFlyEffect::DestroyPool() {
  for (auto& [path, idle] : objectPool) {
    for (Coin& coin : idle) {
      if (velk::RectTransform* rect = coin.mTransform.Get()) rect->GetSceneObject()->Destroy();
    }
  }
  objectPool.clear();
}

void CoinFlyEffect::PlayGfxWithIcon(velk::SceneObject* tempObj, const std::string& iconPath,
                                    const std::string& arriveSoundPath, velk::Vector3 curPos,
                                    velk::Vector3 targetPos, const std::string& baoPath,
                                    const std::string& tailPath, Callback tailCb, Callback finishCb,
                                    const std::string& sColor) {
  RequestHighFrameRate();
  if (!tempObj) {
    velk::LogError("CoinFlyEffect {}: PlayGfxWithIcon without a template", GetName());
    ReleaseHighFrameRate();
    return;
  }
  // Shared by the closures of the hop, the loads and the trails, which outlive this call; the last
  // of them to go frees it.
  auto flight = std::make_shared<Flight>();
  flight->curPos = Flat(curPos);
  flight->targetPos = Flat(targetPos);
  flight->arriveSoundPath = arriveSoundPath;
  flight->baoPath = baoPath;
  flight->tailPath = tailPath;
  flight->tailCb = std::move(tailCb);
  flight->finishCb = std::move(finishCb);
  velk::SceneObject* mover = velk::SceneObject::Instantiate(*tempObj, gameObjectPool.Get(), true);
  mover->SetActive(true);
  flight->mover = mover;
  if (auto* raw = mover->GetTransform()->GetSceneObject()->GetComponentInChildren<URawImage>()) {
    raw->SetTexture(iconPath, false);
    if (!sColor.empty()) raw->SetColor(HierarchyHelper::HexToColor(sColor));
  }
  velk::Transform* node = mover->GetTransform();
  node->SetPosition(flight->curPos);
  velk::Vector3 hop = flight->curPos;
  // Without offsets the hop ends where it starts. The tween still runs for iconMoveOffsetTime,
  // because its completion is what starts the loads and trails.
  if (!iconOffsetVec3.empty()) {
    hop = hop + iconOffsetVec3[static_cast<size_t>(
                    velk::Random::Range(0, static_cast<int>(iconOffsetVec3.size())))];
  }
  velk::Weak<velk::Transform> moving = node;
  velk::TweenManager::To(
      node, [moving] { return moving ? moving->GetPosition() : velk::Vector3(); },
      [moving](velk::Vector3 at) {
        if (moving) moving->SetPosition(at);
      },
      hop, iconMoveOffsetTime)
      ->SetEase(velk::Ease::OutQuad)
      ->OnComplete(velk::Delegate<void()>::Closure(this, [this, flight] { OnHopArrived(flight); }));
}

void CoinFlyEffect::OnHopArrived(const std::shared_ptr<Flight>& flight) {
  velk::SceneObject* mover = flight->mover.Get();
  if (!mover) return;
  // Counted now, before the burst effect and the trails are added as further children, so that the
  // timer hides the parts of the icon and leaves the effects visible.
  const int children = mover->GetTransform()->ChildCount();
  velk::Weak<velk::Transform> node = mover->GetTransform();
  TimerSystem::Instance().DelaySeconds(
      hideIconTime, TimerCallback::Closure(this, [node, children] {
        velk::Transform* root = node.Get();
        if (!root) return;
        for (int i = 0; i < children && i < root->ChildCount(); ++i) {
          SceneObjectExtensions::SetUIActive(root->GetChild(i), false);
        }
      }));
  ResManager* resources = ResManager::Instance();
  flight->burstRef = resources->AsyncLoadAsset(
      flight->baoPath, ResManager::LoadCallback::Closure(this, [flight](velk::Object* loaded) {
        velk::SceneObject* owner = flight->mover.Get();
        velk::SceneObject* effect = owner ? Spawn(loaded, owner->GetTransform()) : nullptr;
        if (!effect) {
          ReleaseHighFrameRate();
          return;
        }
        effect->GetTransform()->SetLocalPosition(velk::Vector3::Zero());
        effect->GetTransform()->SetLocalScale(velk::Vector3::One());
      }));
  flight->tailRef = resources->AsyncLoadAsset(
      flight->tailPath,
      ResManager::LoadCallback::Closure(this, [this, flight](velk::Object* loaded) {
        if (!loaded || !flight->mover) {
          ReleaseHighFrameRate();
          return;
        }
        auto sound = [flight] { PlaySound(flight->arriveSoundPath); };
        auto sideTrail = Callback::Closure(this, [flight, sound] {
          if (flight->tailCb) flight->tailCb();
          sound();
        });
        // With the default times the straight trail leaves at once and arrives after 0.75 seconds,
        // this one leaves at 0.2 and arrives at 0.95, and the one with the negative angle leaves
        // at 0.4 and arrives at 1.15. tailCb runs for the first two arrivals, finishCb for the
        // last.
        LaunchTrail(*flight, Spawn(loaded, flight->mover->GetTransform()), ctrlAngle, false,
                    tailDelayTime, sideTrail);
        LaunchTrail(*flight, Spawn(loaded, flight->mover->GetTransform()), 0.0f, true, 0.0f,
                    sideTrail);
        // The clean-up hangs on this trail because it has the longest delay. The trails are
        // children of the mover, so destroying the mover earlier would cut off those still under
        // way.
        LaunchTrail(*flight, Spawn(loaded, flight->mover->GetTransform()), -ctrlAngle, false,
                    2.0f * tailDelayTime, Callback::Closure(this, [flight, sound] {
                      if (flight->finishCb) flight->finishCb();
                      if (flight->burstRef) flight->burstRef->Release();
                      if (flight->tailRef) flight->tailRef->Release();
                      if (velk::SceneObject* owner = flight->mover.Get()) owner->Destroy();
                      sound();
                      ReleaseHighFrameRate();
                    }));
      }));
}

void CoinFlyEffect::PlayGfx(velk::Vector3 curPos, velk::Vector3 targetPos,
                            const std::string& tailPath, const std::string& arriveSoundPath,
                            Callback finishCb) {
  RequestHighFrameRate();
  velk::SceneObject* temp = tempItemTemplate.Get();
  if (!temp) {
    velk::LogError("CoinFlyEffect {}: PlayGfx without tempItemTemplate", GetName());
    ReleaseHighFrameRate();
    return;
  }
  auto flight = std::make_shared<Flight>();
  flight->curPos = Flat(curPos);
  flight->targetPos = Flat(targetPos);
  flight->arriveSoundPath = arriveSoundPath;
  flight->tailPath = tailPath;
  flight->finishCb = std::move(finishCb);
  velk::SceneObject* mover = velk::SceneObject::Instantiate(*temp, gameObjectPool.Get());
  mover->SetActive(true);
  velk::Transform* node = mover->GetTransform();
  // The copy serves as a bare starting point. Its children are switched off before the trails are
  // added under it, or those would be switched off too.
  for (int i = 0; i < node->ChildCount(); ++i)
    node->GetChild(i)->GetSceneObject()->SetActive(false);
  node->SetPosition(flight->curPos);
  flight->mover = mover;
  flight->tailRef = ResManager::Instance()->AsyncLoadAsset(
      tailPath, ResManager::LoadCallback::Closure(this, [this, flight](velk::Object* loaded) {
        if (!loaded || !flight->mover) {
          ReleaseHighFrameRate();
          return;
        }
        auto sound = [flight] { PlaySound(flight->arriveSoundPath); };
        LaunchTrail(*flight, Spawn(loaded, flight->mover->GetTransform()), ctrlAngle, false,
                    tailDelayTime, Callback::Closure(this, sound));
        LaunchTrail(*flight, Spawn(loaded, flight->mover->GetTransform()), -ctrlAngle, false,
                    2.0f * tailDelayTime, Callback::Closure(this, [flight, sound] {
                      if (flight->finishCb) flight->finishCb();
                      if (flight->tailRef) flight->tailRef->Release();
                      if (velk::SceneObject* owner = flight->mover.Get()) owner->Destroy();
                      sound();
                      ReleaseHighFrameRate();
                    }));
      }));
}

void CoinFlyEffect::LaunchTrail(const Flight& flight, velk::SceneObject* effect, float angle,
                                bool straight, float delay, Callback arrived) {
  velk::SceneObject* mover = flight.mover.Get();
  if (!effect || !mover) return;
  velk::Transform* trail = effect->GetTransform();
  trail->SetLocalPosition(velk::Vector3::Zero());
  trail->SetLocalScale(velk::Vector3::One());
  const velk::Vector3 start = mover->GetTransform()->GetPosition();
  const velk::Vector3 end = flight.targetPos;
  const velk::Vector3 half = (end - start) * 0.5f;
  // Half the way to the target, turned by the angle, gives the bend. From (0, 0) to (10, 0) at 30
  // degrees the control point is about (4.33, 2.5), and at -30 it lies mirrored at (4.33, -2.5).
  // With control equal to start the curve is a straight line.
  const velk::Vector3 control =
      straight ? start : flight.curPos + Rotate(half, kScreenNormal, angle);
  // The curve is sampled so that the trail moves at an even speed along it.
  std::vector<float> lengths{0.0f};
  velk::Vector3 previous = start;
  for (int i = 1; i <= kTrailPathResolution; ++i) {
    const float t = static_cast<float>(i) / kTrailPathResolution;
    // The end point is given twice, which makes equal steps of t cover less and less ground near
    // the target; hence the measured lengths.
    const velk::Vector3 point = Bezier::EvaluateCubic(start, control, end, end, t);
    lengths.push_back(lengths.back() + (point - previous).Magnitude());
    previous = point;
  }
  const bool oriented = !straight;
  velk::Weak<velk::Transform> node = trail;
  auto place = [node, start, control, end, lengths, oriented](float share) {
    velk::Transform* at = node.Get();
    if (!at) return;
    const float t = EvenParameter(lengths, share);
    const velk::Vector3 point = Bezier::EvaluateCubic(start, control, end, end, t);
    at->SetPosition(point);
    if (!oriented) return;
    const float ahead = EvenParameter(lengths, std::min(1.0f, share + kTrailLookAhead));
    const velk::Vector3 direction = Bezier::EvaluateCubic(start, control, end, end, ahead) - point;
    // At the end of the path the point ahead is the trail's own position. A zero direction gives
    // no rotation, so the last one stays.
    if (direction.SqrMagnitude() > 0.0f) at->SetRotation(velk::Quaternion::LookRotation(direction));
  };
  // The tween's getter and setter need one common value that outlives this call. The ease acts on
  // the share of the length: OutQuad has covered 75 percent of the path at half of tailMoveTime.
  auto share = std::make_shared<float>(0.0f);
  velk::TweenManager::To(
      trail, [share] { return *share; },
      [share, place](float value) {
        *share = value;
        place(value);
      },
      1.0f, tailMoveTime)
      ->SetDelay(delay)
      ->SetEase(velk::Ease::OutQuad)
      ->OnComplete(std::move(arrived));
}

}  // namespace Velk::UI
