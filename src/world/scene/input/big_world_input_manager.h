// The world's touch module. Once a frame it reads the touch state, decides what a touch means on
// the map and turns it into camera motion, touches on actors and numbered script events: a touch
// that begins over the UI belongs to the UI; one that begins on the world is ray-cast to find a
// mark, an actor or the terrain; drags and pinches move the camera through the current controller
// unless a pressed actor takes the drag. It also runs the scripted camera moves and the card mode's
// touches. Registered by the world scenes just before the camera registry, so input runs first in
// each frame; main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/input/event_cast_handler.h"
#include "core/framework/manager_base.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace velk {
class Camera;
class SceneObject;
}  // namespace velk
class LActor;
class TransAgent;

class VELK_REFLECT BigWorldInputManager : public ModuleManager<BigWorldInputManager> {
 public:
  using Action = velk::Delegate<void()>;

  /// A camera move that waits for the server's data of its target area.
  struct CameraWaitMoveData {
    velk::Vector3 TargetWorldPos;
    Action FinishCB;
    Action BreakCB;
  };

  /// One slot of a handler list. A handler that is an object is held weakly, so that a manager
  /// that has ended is skipped rather than called.
  class HandlerSlot {
   public:
    HandlerSlot() = default;
    explicit HandlerSlot(IEventCastHandler* handler);
    /// The handler, or null when the slot is empty or its manager has ended.
    IEventCastHandler* Get() const;
    bool Holds(const IEventCastHandler* handler) const { return handler && _handler == handler; }

   private:
    IEventCastHandler* _handler = nullptr;
    velk::Weak<velk::Object> _owner;
  };

  static constexpr int kHomeHandlerSlots = 3;
  static constexpr int kWorldHandlerSlots = 2;

  /// Reads the camera height band of terrain presses from the scripts.
  void Start() override;
  /// Empties both handler lists and drops the pending move.
  void End() override;
  void Tick(float deltaTime) override;

  /// Puts `module` into slot `cityIndex` of the home list and slot `worldIndex` of the world list
  /// (a negative index leaves that list alone; a list never holds it twice).
  VELK_NATIVE void RegisterEventModule(IEventCastHandler* module, int cityIndex, int worldIndex);
  /// The home list while the player is at home in the big world, else the world list.
  VELK_NATIVE const std::vector<HandlerSlot>& curCastEventStack() const;

  /// Flies the camera to a position: a glide when it is near, a jump and a glide otherwise; with
  /// `isWaitAoi` only once the server's data for the target area has come.
  VELK_NATIVE void MoveCameraToWorldPos(velk::Vector3 worldPos, Action finishCb, Action breakCb,
                                        bool isWaitAoi);
  /// Runs the pending move now.
  VELK_NATIVE void OnRecevieWaitAoiData();
  /// Drops the pending move; only its break callback runs.
  VELK_NATIVE void OnCancelWaitAoi();
  VELK_NATIVE void MoveCameraToHeight(float height, Action finishCb, Action breakCb,
                                      bool isWaitAoi);
  VELK_NATIVE void TrackWorldTransform(TransAgent* agent, float damp, float height);
  VELK_NATIVE void ClearTrackObj();
  /// The camera is being moved by the input this frame.
  VELK_PROPERTY bool isCurCameraMoving() const { return _bCameraNeedUpdate || _bCameraMovingToDir; }
  /// Scrolls the camera toward the finger for this frame (an actor dragged to the screen edge).
  VELK_NATIVE void MoveCamraToDir(float deltaTime);
  /// Passes the scripts' height band to the world camera controller.
  void LimitCamHeight(bool shouldLimit, float min, float max);
  /// Frames of camera motion between two view-centre events.
  void SetLuaEventInterval(int tickNum);
  /// A troop dragged from the UI onto the map takes the coming drag and release.
  VELK_NATIVE void SetUiDargLegion(int64_t uid);
  /// Ends the touch of a pressed actor when the application pauses.
  VELK_NATIVE void OnApplicationPause(bool isPause);

  // Rays into the world.
  /// A mark, then actors, then the terrain; `rayPoint` is the terrain point of a terrain hit.
  VELK_NATIVE WorldRayTarget OnRayToWorld(velk::Camera* camera, velk::Vector2 screenPos,
                                          std::vector<LActor*>& targetListActor,
                                          velk::Vector3& rayPoint, bool canRayFog, bool rayCastAll);
  /// The actors under the point, asked of the handlers in slot order; the first of them.
  VELK_NATIVE LActor* RayWorldGameActor(velk::Camera* camera, velk::Vector2 screenPos,
                                        bool bRayCastAll, std::vector<LActor*>* allRayLActorList);
  VELK_NATIVE LActor* CheckRayInMarkActor(velk::Camera* camera, velk::Vector2 screenPos);
  VELK_NATIVE bool RayToTerrian(velk::Camera* camera, velk::Vector2 screenPos,
                                velk::Vector3& rayPoint);
  VELK_NATIVE velk::SceneObject* CheckRayInCardBlock(velk::Camera* camera, velk::Vector2 screenPos);
  /// The card mode's touches.
  VELK_NATIVE void CardInputTick(float deltaTime);
  /// Nothing to do: the current controller is asked for afresh every frame.
  void UpdateCameraController() {}

  /// The camera heights between which a terrain press is reported.
  VELK_FIELD int pressTerrainLow = 0;
  VELK_FIELD int pressTerrainHight = 0;
  velk::Weak<LActor> pressActor;
  VELK_FIELD int tickCount = 0;

 private:
  friend class ManagerBase<BigWorldInputManager>;
  BigWorldInputManager();

  void HandlePress(velk::Camera* camera);
  void HandleDrag(float deltaTime);
  void HandlePinch();
  void HandleRelease(velk::Camera* camera);
  /// A tap that ended where it began: the actor, the terrain or several troops.
  void HandleTap(velk::Camera* camera);
  void TickCamera(float deltaTime);
  /// The player is at home in the big world.
  bool IsInHome() const;
  /// Starts the fly once the blocks around the target are loaded.
  void StartFly(velk::Vector3 worldPos, std::optional<velk::Vector3> jumpFrom, Action finishCb,
                Action breakCb);

  std::vector<HandlerSlot> _castEventInHomeStack;
  std::vector<HandlerSlot> _castEventWorldStack;
  bool _bPressInUI = false;
  bool _bScreenMoving = false;
  bool _bCameraNeedUpdate = false;
  bool _bCameraMovingToDir = false;
  bool _bPressRay = false;
  bool _isCameraLastMove = false;
  bool _isCameraAutoMove = false;
  bool _isScreenScaled = false;
  int _tickInterval = 10;
  std::optional<CameraWaitMoveData> _cameraWaitMoveData;
  /// The actors of the latest ray, read only within the call that cast it.
  std::vector<LActor*> m_RayCastActors;
};
