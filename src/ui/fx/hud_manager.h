// The world HUD's module: it ticks the follower groups that hang UI over arms, castles and marks
// on the world map, keeps the HUD scale that follows the camera height through the scripts'
// bands, and keeps the fighting head portraits apart. Owned by the module host of the world
// scene, which ends it when the scene is left; main thread only, in the late phase.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/framework/manager_base.h"
#include "core/pool/pool_base.h"
#include "engine/base/ordered_map.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "ui/fx/hud_follow_group.h"

class IHudPortrait;
class IMessage;

namespace velk {
class RectTransform;
}

namespace Velk::UI {

class SafeArea;
class UpdateHUDScreenPos;

/// Angles between directions for the HUD's placement code.
struct VELK_REFLECT Float3Extend {
  /// The unsigned angle in degrees; 0 when either direction is (nearly) zero.
  static float CalculateAngle(velk::Vector3 from, velk::Vector3 to);
};

class VELK_REFLECT HudManager : public ModuleManager<HudManager> {
 public:
  /// One camera-height band of the HUD scale.
  struct VELK_REFLECT ScaleStruct {
    VELK_FIELD int32_t camera_low = 0;
    VELK_FIELD int32_t camera_high = 0;
    VELK_FIELD float scale_init = 1.0f;
    VELK_FIELD float scale_end = 1.0f;
  };

  HudManager();

  /// Reads the scripts' height bands and follows camera height changes.
  void Start() override;
  void LateUpdate(float deltaTime) override;
  /// Stores the UI root's factors from screen pixels to root units.
  void SetScaleFactory(velk::RectTransform* uiRoot, float x, float y);
  VELK_PROPERTY float scale_factory_x() const { return _scaleFactoryX; }
  VELK_PROPERTY float scale_factory_y() const { return _scaleFactoryY; }
  velk::Vector2 GetLastSafeArenaRect() const { return lastSafeRect; }

  /// A pooled group stamped with the next running index; it is not live until registered.
  UpdateHUDScreenPosGroup* GetHUDFollow();
  /// Makes the group live; an index that is live already is an error and changes nothing.
  void RegisterHUDFollow(UpdateHUDScreenPosGroup* group);
  /// Drops the live group and gives it back to the pool.
  void UnRegisterHUDFollow(int64_t index);
  VELK_NATIVE size_t LiveFollowCount() const { return _aliveFollow.Count(); }
  /// The view that the late frame's walk places the live groups with; null outside the walk.
  VELK_NATIVE const HudFollowView* WalkView() const { return _walking ? &_walkView : nullptr; }

  /// Recomputes the HUD scale for a camera height; the last matching band wins.
  void GetScale(float cameraHeight);
  float GetHUDScale() const { return hudScale; }
  /// Installs the height bands (what `Start` reads from the scripts).
  VELK_NATIVE void SetScaleBands(std::vector<ScaleStruct> bands);

  /// Registers a head portrait; a negative level is replaced by the next free one.
  VELK_NATIVE void ResignAnim(IHudPortrait* portrait, int32_t& avoidLevel);
  VELK_NATIVE void UnResignAnim(int32_t key);
  /// Whether `portrait` must give way at `position` to a portrait registered with a lower level.
  VELK_NATIVE bool CheckMove(const IHudPortrait* portrait, velk::Vector3 position) const;

  /// Puts a home-base tracker in the set that the home pass places every late frame.
  void AddUpdateHUDScreenPos(UpdateHUDScreenPos* tracker);
  void RemoveUpdateHUDScreenPos(UpdateHUDScreenPos* tracker);
  VELK_NATIVE size_t HomeTrackerCount() const { return _cityActiveFollowSet.Count(); }
  /// The home pass, which the late update runs while the player is in the home base: every
  /// tracker of the set placed through one parallel projection.
  VELK_NATIVE void PlaceHomeTrackers();
  /// The length the home pass's arrays were made for; -1 before the first pass.
  VELK_NATIVE int32_t HomeArrayLength() const { return _lastElementCount; }

  /// Ends the groups and forgets the bands and portraits.
  void Destroy() override;

 private:
  void OnCameraLodChange(IMessage* message);
  /// The world pass: every group live as it starts, ticked in the table's order.
  void TickFollowers(float deltaTime);
  void ReleaseHomeArrays();

  ObjectPoolManager<UpdateHUDScreenPosGroup> _followPool;
  velk::OrderedMap<int64_t, velk::Ref<UpdateHUDScreenPosGroup>> _aliveFollow;
  int64_t findIndex = 0;
  std::optional<std::vector<ScaleStruct>> scaleArrer;
  float hudScale = 1.0f;
  float _scaleFactoryX = 0.0f;
  float _scaleFactoryY = 0.0f;
  velk::Weak<SafeArea> safeArenaRect;
  velk::Vector2 lastSafeRect;
  float _lastCameraHeight = 0.0f;
  velk::OrderedMap<int32_t, velk::Weak<velk::Component>> aliveFightObj;
  velk::OrderedSet<velk::Weak<UpdateHUDScreenPos>> _cityActiveFollowSet;
  // The home pass's job arrays, made anew only when the number of trackers changes.
  std::unique_ptr<velk::Vector3[]> _cachedWorldPositions;
  std::unique_ptr<bool[]> _cachedResults;
  std::unique_ptr<velk::Vector2[]> _cachedResultPos;
  std::unique_ptr<float[]> _cachedResultScale;
  int32_t _lastElementCount = -1;
  int32_t headID = 0;
  bool _listening = false;
  // The world pass's list of the groups to tick and the view it places them with, kept between
  // frames only so that a frame allocates nothing.
  std::vector<UpdateHUDScreenPosGroup*> _walk;
  HudFollowView _walkView;
  bool _walking = false;
};

}  // namespace Velk::UI
