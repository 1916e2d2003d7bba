// What the world asks of the home base and the side modes, which build on the world and install
// their answers before the application starts. Until then, and for an entry left empty, a request
// does nothing, a module is not registered and a question answers the default stated here, so the
// world plays without them. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/base/delegate.h"
#include "engine/math/vector3.h"

namespace velk {
class Camera;
}  // namespace velk
class IEventCastHandler;
class IModuel;
class LActor;

struct WorldHomeHooks {
  // The modules that the world's scenes register, each the manager's current instance.
  /// Registered by both world scenes.
  std::function<IModuel*()> guideModule;
  /// Registered by both world scenes.
  std::function<IModuel*()> resLevelEffectModule;
  /// Registered by the big world only.
  std::function<IModuel*()> homeBuildingModule;
  /// Registered by both world scenes.
  std::function<IModuel*()> doorGameModule;
  /// The card scene's touch input, walked ahead of the camera registry.
  std::function<IModuel*()> cardInputModule;

  // The new-player guide.
  std::function<void(int32_t id)> setServerGuideId;
  std::function<void(int32_t id)> setCurGuideId;
  std::function<void(bool finish)> setNewGuideFinish;
  std::function<void(bool show)> setShowBuilderOutArea;
  /// The new-player guide is finished; true without an answer.
  std::function<bool()> newGuideFinish;
  /// The guide's new-player animation plays; false without an answer.
  std::function<bool()> isNewGuideAnimation;

  // The endless land.
  /// The live block of `uid`, or a new one placed at `pos`; null without an answer.
  std::function<LActor*(int32_t uid, int32_t posIndex, velk::Vector3 pos, bool isSelf)>
      spawnEndlessBlock;
  std::function<void(int32_t uid)> deleteEndlessBlock;
  std::function<void()> resetEndlessBlocks;
  std::function<void(int32_t uid, int64_t legionUid)> setEndlessBlockLegion;
  std::function<void(int32_t uid)> changeEndlessBlockSelect;
  std::function<void(bool max)> setLegionNumMax;
  std::function<void(bool visible, bool onlyHideEnemy)> setEndlessBlockVisible;
  /// The picking handler of the endless land's blocks while it has any, asked after the marks and
  /// ahead of the handler lists; null otherwise.
  std::function<const IEventCastHandler*()> endlessCastHandler;

  // Level maps, the resource-level overlay and the home's shadows.
  /// `back` receives the level id once the level has loaded.
  std::function<void(int32_t id, velk::Vector3 offset, velk::Delegate<void(int32_t)> back)>
      loadLevel;
  std::function<void()> unloadCurLevel;
  std::function<void(bool show)> setResLevelMaskVisible;
  /// Sets up the home's shadows for the home's main camera.
  std::function<void(velk::Camera* mainCamera)> initHomeShadows;
  std::function<void(bool visible)> setHomeShadowCameraVisible;

  bool NewGuideFinish() const { return newGuideFinish ? newGuideFinish() : true; }
  bool IsNewGuideAnimation() const { return isNewGuideAnimation && isNewGuideAnimation(); }
};

WorldHomeHooks& HomeHooks();
