// The owner of a shooting level's views: models loaded from asset paths, placed under this
// manager's object and shown while their switches are on; it also plays their animations. A
// per-level singleton component, woken, updated and destroyed by the level manager; the level
// starts once the map's views have loaded (or failed to).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/framework/mono_singleton.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/skills/shoot_pre_ani_action_mgr.h"
#include "world/actors/base/anim_type.h"

namespace Velk::ShootingGame {

class MapDynamicView;
class MapInfo;

class VELK_REFLECT DynamicViewManager : public MonoSingleton<DynamicViewManager> {
 public:
  using Callback = velk::Delegate<void()>;

  /// Ids of views made during play start above this, or above the map's highest.
  static constexpr int32_t kFirstViewId = 2000;

  DynamicViewManager();
  ~DynamicViewManager() override;

  /// Takes the views of the level's map and starts loading them.
  void DoAwake();
  VELK_NATIVE void DoAwake(MapInfo* map);
  /// Shows or hides the created views whose switches changed.
  void DoUpdate();
  /// Every view of the map has loaded or failed to.
  VELK_PROPERTY bool GetPreloadFinish() const { return _preloadCount == 0; }

  /// A view in a new group of its own, with the next id; its model takes the given rotation and
  /// scale.
  MapDynamicView* CreateNewView(bool isEnable, velk::Vector3 position, velk::Quaternion rotation,
                                velk::Vector3 scale, const std::string& path);
  /// The same, keeping the model's own rotation and scale.
  MapDynamicView* CreateNewView(bool isEnable, velk::Vector3 position, const std::string& path);
  void SetViewEnable(int32_t id, bool enable);
  void SetViewActive(int32_t id, bool active);
  /// Plays a model animation on every created view with this id; without a player,
  /// `finishCallBack` runs at once.
  void PlayViewAnim(int32_t id, ShootPreAniType aniType, Callback finishCallBack);
  /// Plays a baked animation on every created view with this id, then runs `finishCallBack`.
  void PlayBakeAnim(int32_t id, AnimType aniType, Callback finishCallBack);
  /// Where the first created view with this id stands; the zero vector without one.
  velk::Vector3 GetWorldPosById(int32_t id) const;

  /// The views: the very view list of the level's map.
  VELK_NATIVE const std::vector<velk::Ref<MapDynamicView>>& GetDynamicViews() const;

 protected:
  void OnDestroy() override;

 private:
  MapDynamicView* NewView(bool isEnable, velk::Vector3 position, velk::Quaternion rotation,
                          velk::Vector3 scale, const std::string& path, bool keepTemplatePose);
  void CreateView(MapDynamicView* view, bool preload);
  void OnViewLoaded(MapDynamicView* view, bool preload, velk::Object* asset);

  velk::Ref<MapInfo> _map;
  /// The counter of new views.
  int32_t _viewId = kFirstViewId;
  /// Views of the map whose load has not ended.
  int32_t _preloadCount = 0;
};

}  // namespace Velk::ShootingGame
