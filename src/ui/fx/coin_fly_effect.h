// Rewards flying to their counter: a burst of icons springs out of a source point, fans out and
// flies along curved paths into a target, with a sound per arriving icon; and two single-icon
// variants in which one icon sends trails of effect objects to the target. The scripts place one
// in a screen and call it. Icons are pooled per icon path under the component, which owns them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/base/routine.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {
class RectTransform;
class SceneObject;
class Transform;
}  // namespace velk

namespace Velk::UI {

class UImage;

class VELK_REFLECT CoinFlyEffect : public velk::Component {
 public:
  using FinishAction = velk::Delegate<void(int32_t, velk::Transform*)>;
  using Callback = velk::Delegate<void()>;

  /// One icon object of a burst, pooled by its icon path.
  struct Coin {
    std::string iconPath;
    bool cache = false;
    float mMoveTime = 0.0f;
    float moveToctolTime = 0.0f;
    velk::Weak<velk::RectTransform> mTransform;
    velk::Weak<velk::RectTransform> imageRect;
    velk::Weak<UImage> itemBg;
    velk::Weak<UImage> itemFrame;
  };

  /// The settings of one running burst, and of one single-icon flight.
  struct Burst;
  struct Flight;

  /// Where idle pooled icons wait.
  VELK_NATIVE static constexpr velk::Vector3 kParkedPosition{-100.0f, -100.0f, -100.0f};

  CoinFlyEffect();
  ~CoinFlyEffect() override;

  void Play(velk::SceneObject* temp, const std::string& iconPath, const std::string& bgStr,
            const std::string& frame, const std::string& arriveSoundPath, velk::Vector3 source,
            velk::Vector3 target, int32_t count, bool needCache, bool needNativeSize,
            FinishAction onFinish, velk::Vector2 itemSize);
  /// Ends every running burst at its next frame.
  void StopPlay();
  void PlayGfxWithIcon(velk::SceneObject* tempObj, const std::string& iconPath,
                       const std::string& arriveSoundPath, velk::Vector3 curPos,
                       velk::Vector3 targetPos, const std::string& baoPath,
                       const std::string& tailPath, Callback tailCb, Callback finishCb,
                       const std::string& sColor);
  void PlayGfx(velk::Vector3 curPos, velk::Vector3 targetPos, const std::string& tailPath,
               const std::string& arriveSoundPath, Callback finishCb);
  static velk::Vector3 Rotate(velk::Vector3 source, velk::Vector3 axis, float angle);
  /// Destroys every pooled icon and forgets the pool.
  void DestroyPool();

  /// Idle pooled icons of that path.
  VELK_NATIVE int32_t PooledCount(const std::string& iconPath) const;

  VELK_FIELD float generateTime = 1.0f;
  VELK_FIELD float explosionRadius = 80.0f;
  VELK_FIELD float moveSpeed = 60.0f;
  VELK_FIELD float hideIconTime = 0.15f;
  VELK_FIELD velk::Weak<velk::Transform> gameObjectPool;
  VELK_NATIVE std::unordered_map<std::string, std::vector<Coin>> objectPool;
  VELK_FIELD bool stopFlag = false;
  VELK_FIELD int32_t playIndex = 0;
  VELK_FIELD velk::Weak<velk::SceneObject> tempItemTemplate;
  VELK_FIELD std::vector<velk::Vector3> iconOffsetVec3;
  VELK_FIELD float iconMoveOffsetTime = 0.5f;
  VELK_FIELD float ctrlAngle = 30.0f;
  VELK_FIELD float tailMoveTime = 0.75f;
  VELK_FIELD float tailDelayTime = 0.2f;

 protected:
  void OnCreate() override;
  void Update() override;
  void OnDestroy() override;

 private:
  velk::Routine OnAnimation(Burst burst);
  Coin GetACoin(const Burst& burst);
  Coin InstantCoin(const Burst& burst, bool cache, const std::string& bgName);
  void ReleaseACoin(Coin& coin);
  /// Sends a trail copy of `effect` from the moving object to the target.
  void LaunchTrail(const Flight& flight, velk::SceneObject* effect, float angle, bool straight,
                   float delay, Callback arrived);
  void OnHopArrived(const std::shared_ptr<Flight>& flight);

  velk::RoutineRunner _routines;
};

}  // namespace Velk::UI
