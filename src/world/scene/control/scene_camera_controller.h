// The base of the per-mode camera controllers. A camera helper makes one for its mode and hands it
// the mode's camera; from then on the controller is the only code that moves that camera in normal
// play. Each `Tick` that the world input asks for runs one motion step: a glide to a point or a
// height, a follow, a fling that springs back into the allowed area, a drag of the ground or a zoom
// toward the pinch centre. The camera never turns about the vertical axis: it looks along +z,
// pitched down, and its field of view and pitch follow its height. Owned by its camera helper; main
// thread only.
#pragma once

#include <optional>

#include "common/camera/camera_messages.h"
#include "core/events/event_type.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/math/plane.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace velk {
class Camera;
class Sequence;
class Transform;
class Tween;
}  // namespace velk
class TransAgent;

class VELK_REFLECT SceneCameraController : public velk::Object {
 public:
  using MoveCallback = velk::Delegate<void()>;
  using LodCallback = velk::Delegate<void(float rate, float height)>;

  /// The running dive.
  struct LodTargetData {
    velk::Vector3 TargetPos;
    /// The height rate of the dive's end height.
    float Process = 0.0f;
    /// No dive is pending.
    bool IsLodChangeDone = true;
    /// The dive rises.
    bool IsUpOrDown = false;
  };

  /// The map's camera settings are read once, here.
  explicit SceneCameraController(velk::Camera* camera);
  ~SceneCameraController() override;

  VELK_PROPERTY velk::Camera* GetCam() const;
  /// Takes the camera's transform along.
  VELK_PROPERTY void SetCam(velk::Camera* camera);
  VELK_NATIVE velk::Transform* CameraTransform() const;

  /// One motion step, unless scripted control holds the camera. True asks for another step in the
  /// next frame.
  bool Tick(float deltaTime);
  /// Drags and pinches are ignored while set.
  VELK_PROPERTY bool GetFreezeCamMove() const { return _freezeCamMove; }
  VELK_PROPERTY void SetFreezeCamMove(bool freeze) { _freezeCamMove = freeze; }

  // The mode's hooks, called through the base everywhere (its own algorithms included).
  /// May move the target's height (and z); returns the lowest allowed height there.
  virtual float UpdateCameraHeight(VELK_REF velk::Vector3& targetPos);
  /// May change the drag target after a drag step.
  virtual void UpdateDragCameraHeight(velk::Vector3 targetPos, VELK_REF velk::Vector3& trackPos);
  /// Clamps a camera position so that its view centre stays in the allowed area.
  virtual velk::Vector3 AdjustView(velk::Vector3 pos, VELK_REF bool& bClamp);
  /// One motion step; true while the camera moves.
  virtual bool MoveCamera(float deltaTime);
  /// Starts a glide to a height (a dive above the control height); always true.
  virtual bool SetTargetHeight(float targetHeight, MoveCallback moveFinishCb, MoveCallback breakCb);
  /// Marks field of view and pitch for recomputation at the end of the step.
  virtual void SetCameraParamsChange(bool scaleCamera);
  /// Sets field of view and pitch from the height, keeping the view's ground focus.
  virtual void UpdateCameraParams();
  /// The mode's camera report, called by the helper in each of its ticks.
  virtual void FireCameraEvent();

  /// The smoothing time of a near glide and its arrival threshold (squared smoothing speed).
  void SetCameraMoveTime(float time, float dis);
  /// Glides so that the ground point `pos` comes under the screen centre; always true.
  bool SetTargetPos(velk::Vector3 pos, MoveCallback moveFinishCb, MoveCallback breakCb);
  /// Jumps so that `srcPos` is under the screen centre, then glides to `targetPos`.
  bool SetTargetPosWithResPos(velk::Vector3 srcPos, velk::Vector3 targetPos,
                              MoveCallback moveFinishCb, MoveCallback breakCb);
  /// Places the camera at once above `pos` at `targetHeight`.
  void LookAtPosAndTarget(velk::Vector3 pos, float targetHeight);
  /// Interrupts a running glide (its break callback runs).
  void StopMoveCamera();
  /// Drops the fling and the smoothing; a running glide goes on.
  void StopCamera();
  VELK_NATIVE bool TrackTransform(TransAgent* worldObj, float damp);
  /// Follows `worldObj`, at `targetHeight` when above 0.1; always true.
  VELK_NATIVE bool TrackTransform(TransAgent* worldObj, float targetHeight, float trackDamp);
  /// Stops following; always false.
  bool ClearTrackObject();
  /// The followed agent while its actor lives; null (and the follow cleared) once it is gone.
  VELK_NATIVE TransAgent* TrackedAgent();
  /// Scrolls toward the finger (while an actor is dragged near the screen edge).
  void MoveCamraToDir(float deltaTime);
  velk::Vector3 AdjustView(velk::Vector3 pos);
  /// Sets the view centre to the ground point that a camera at `pos` looks at.
  void UpdateCameraViewCenter(velk::Vector3 pos);
  /// The spring target of the view centre inside the spring band, or zero when none is needed.
  velk::Vector3 CheckSpringArea(bool& needSpring);
  /// The view centre lies on or outside the border of the allowed area.
  bool CheckIsOutBounds() const;

  // Height, field of view and pitch.
  /// The height rate of the camera's current height: 0 at the lowest, 1 at the highest.
  float GetCurrRat() const;
  float GetRatByHeight(float height) const;
  /// Horizontal distance from the camera to its view centre per unit of height.
  VELK_PROPERTY float camTanValue() const;
  float GetCamTanVal(float h) const;
  float CamOffsetZDueY(float offsetY) const;
  float GetFovByRate(float rate) const;
  float GetRotateByRate(float rate) const;
  /// The zoom speed of the current height and field of view.
  VELK_PROPERTY float CameraScaleSpeed() const;
  void UpdateCameraFarPlane(float distance);
  void SendCameraDiveEvent(float targetHeight, bool isDive, bool isStop, bool isSendUpdateLod);
  void SendNeedUpdateLod();
  void SendCamLongMoveEvent(bool isMoving);

  // Shakes and scripted moves.
  /// Shakes the camera (its parent when it has one) on x and z; at once `finishCb` when shakes are
  /// switched off.
  void ShakeCamera(float duration, float strength, int vibrato, MoveCallback finishCb);
  VELK_PROPERTY bool GetCanShakeCam() const { return _canShakeCam; }
  /// Stored in the player's preferences.
  VELK_PROPERTY void SetCanShakeCam(bool canShake);
  /// Position, rotation and field of view as one timed sequence; each starts at its own time.
  void MoveCameraPosAndFov(float pos, velk::Vector3 targetPos, float duration1, float anglePos,
                           velk::Vector3 angle, float duration2, float fPos, float fov,
                           float duration3, MoveCallback moveFinishCb);
  /// The same with a turn toward the world point `angle` instead of a rotation.
  void MoveCameraLookAtPos(float pos, velk::Vector3 targetPos, float duration1, float anglePos,
                           velk::Vector3 angle, float duration2, float fPos, float fov,
                           float duration3, MoveCallback moveFinishCb);
  /// Whether the ground would cut into the near clip distance along the bottom edge of the view
  /// with the camera at `targetPos`; `dis` is how far.
  bool IntersectPlane(velk::Camera* cam, velk::Vector3 targetPos, VELK_REF float& dis);

  /// Scripted control holds the camera: `Tick` does nothing.
  VELK_FIELD bool LockCamPos = false;
  /// The answer of the last `Tick` that ran a step.
  VELK_FIELD bool IsTick = false;
  /// Called after each parameter update; the camera helper installs it.
  MoveCallback OnCameraParamChange;
  /// Asks to re-evaluate detail levels; the camera helper installs it.
  LodCallback OnNeedUpdateLod;

  VELK_FIELD float camSmoothTime = 0.001f;
  VELK_FIELD float decelerationRate = 0.1f;
  VELK_FIELD float move2PosDur = 0.1f;
  VELK_FIELD float flowTarCount = 1.0f;
  VELK_FIELD float flowTarRate = 1.0f;
  VELK_FIELD float m_screenEdgeSpeed = 10.0f;
  VELK_FIELD float springLength = 0.0f;
  VELK_FIELD float MinRotation = 0.0f;
  VELK_FIELD float MaxRotation = 0.0f;
  VELK_FIELD float MinFov = 4.0f;
  VELK_FIELD float MaxFov = 30.0f;
  VELK_FIELD float MinCameraHeight = 0.0f;
  VELK_FIELD float MaxCameraHeight = 0.0f;
  VELK_FIELD float dragTime = 0.0f;
  VELK_FIELD velk::Vector2 dragOffset;
  VELK_NATIVE LodTargetData diveTargetData;
  VELK_NATIVE LodDiveMsg lodDiveMsg;
  VELK_NATIVE LongMovMsg longMoveMsg;
  /// The ground, for `IntersectPlane`.
  VELK_FIELD velk::Plane plane{velk::Vector3::Up(), 0.0f};

 protected:
  /// The ranges that a mode's constructor sets: spring band, field of view, height, zoom speed.
  struct ModeRanges {
    float springLength = 0.0f;
    velk::Vector2 fov;
    velk::Vector2 height;
    velk::Vector2 scaleSpeed;
  };
  void ApplyModeRanges(const ModeRanges& ranges);

  /// Moves the camera's local position; the home mode moves its rig instead.
  virtual void PlaceCamera(velk::Vector3 localPosition);
  /// The local position of what the motion moves.
  virtual velk::Vector3 CameraLocalPosition() const;
  /// The ground point under a screen point, or zero when the ray meets no ground.
  velk::Vector3 ScreenToGround(velk::Vector2 screenPos, int layerMask) const;
  /// The arrival work of a glide: settings back, long move and dive ended, callbacks.
  void FinishGlide(float height, velk::Vector3 trackPos);
  /// Calls and drops the stored break callback.
  void BreakPendingGlide();

  float _CameraScaleSpeed = 2.0f;
  velk::Vector3 _smoothVelocity;
  velk::Vector3 _inertiaSpeed;
  velk::Vector3 _trackPos;
  bool _isMoving2Pos = false;
  float _moveSpeed = 0.0f;
  float _moveTime = 0.4f;
  float _moveMinSpeed = 120.0f;
  float _camDistance = 0.8f;
  bool _needUpdate = false;
  /// The allowed area of the view centre: x and z as x and y.
  velk::Rect _viewArea;
  velk::Vector2 _curViewArea;
  float _bound = 0.3f;
  float _curMinHeight = 0.0f;
  velk::Vector3 _scaleBeginPoint;
  velk::Vector3 _scaleEndPoint;
  velk::Vector3 _scaleDir{1.0f, 1.0f, 1.0f};
  bool _isInitalScalePoint = false;
  float _lerpValue = 0.0f;
  float _minScaleSpeed = 0.0f;
  float _maxScaleSpeed = 0.0f;
  float _staticScaleSpeed = 0.0f;
  float _bottomSpringSpeed = 0.0f;
  MoveCallback _moveCameraFinishCb;
  MoveCallback _moveCameraBreakCb;
  float _bigWorldCityHeight = 0.0f;
  float _curFov = 0.0f;
  int _raycastLayer = 0;
  /// The followed agent and the actor it belongs to: once that actor is gone the follow ends
  /// (`TrackedAgent`), so the agent is never read after its actor.
  TransAgent* _trackAgent = nullptr;
  velk::Weak<velk::Object> _trackOwner;
  bool _trackOwned = false;
  float _trackAgentHeight = 0.0f;
  bool _needUpdateCamParam = false;
  bool _canShakeCam = true;
  bool _freezeCamMove = false;
  velk::Weak<velk::Camera> _cam;
  float _cameraCtrlHeight = 0.0f;
  velk::Weak<velk::Transform> _camTrs;
  velk::Ref<velk::Tween> _skakeTweener;
  velk::Ref<velk::Sequence> _sequence;

  void FollowStep(velk::Vector3 current, float deltaTime);
  /// The moving part of a fling: decay, spring back and placement; it stops below `stopSqr`
  /// (squared speed) outside the spring band.
  void FlingMove(velk::Vector3 current, float deltaTime, float stopSqr);
  /// The ground movement under the finger since the last drag step, and the fling speed it
  /// leaves; nothing when the frame's movement lies outside the touch state's thresholds.
  std::optional<velk::Vector3> DragDelta(float deltaTime, int groundMask);
  /// The later steps of a drag: the camera follows the moved target.
  void FollowDrag(velk::Vector3 current, velk::Vector3 delta);
  /// A zoom candidate kept within the height range, placed when the mode allows its height.
  void PlaceZoomed(velk::Vector3 current, velk::Vector3 candidate);

 private:
  void GlideStep(velk::Vector3 current);
  void FlingStep(velk::Vector3 current, float deltaTime);
  /// False on a drag's first step, which only primes the offset.
  bool DragStep(velk::Vector3 current, float deltaTime);
  void ZoomStep(velk::Vector3 current);
  void StartSequence(float pos, velk::Vector3 targetPos, float duration1, float anglePos,
                     velk::Tween* turn, float fPos, float fov, float duration3,
                     MoveCallback moveFinishCb);
};
