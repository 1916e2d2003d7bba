// The logic half of an actor pair: the position, rotation, direction, scale and state that the
// rules give an actor. It never draws; the managers and the scripts hold it. Its render half
// installs twelve handlers on it, through which every change and every numbered message reaches
// the render actor; handlers that are not set are skipped, so a logic actor without a render actor
// still keeps all its values. Owned by its manager, or by its pool while idle.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector_int.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/actor.h"
#include "world/actors/base/actor_queue.h"

/// What the world input's ray found. Defined with the world input.
enum class WorldRayTarget : int32_t;

/// One argument of a numbered actor message, as the sender built it.
using ActorMsgParam =
    std::variant<std::monostate, bool, int64_t, double, std::string, velk::Vector2, velk::Vector3,
                 velk::Ref<velk::Object>, velk::Color, velk::Quaternion, velk::Vector2Int,
                 velk::Delegate<void()>>;
using ActorMsgParams = std::vector<ActorMsgParam>;

class VELK_REFLECT LActor : public Actor {
 public:
  LActor();
  /// Also starts the actor, for actors made outside a pool.
  explicit LActor(int id);

  /// Hands a numbered message to the render actor; nothing happens without one.
  virtual void SendMessage(int message, const ActorMsgParams& ps);
  /// Queues a state that differs from the current one, then notifies every queued state, oldest
  /// first, including those queued by the notifications themselves.
  virtual void ChangeState(int state);
  /// Called when a new state is queued, before it is notified.
  virtual void OnStateChange() {}
  void NotifyStateChange(int state);
  virtual int GetCurState() { return curState; }

  velk::Vector3 GetCurPosition() const { return current; }
  velk::Quaternion GetCurRotation() const { return rotation; }
  velk::Vector3 GetCurDir() const { return dir; }
  float GetCurScale() const { return scale; }
  /// Stores the position and reports it as a logic (simulation) or a world position.
  virtual void SetCurPosition(velk::Vector3 pos, bool isLogic);
  /// Stores the direction; only a logic direction is reported.
  virtual void SetCurDir(velk::Vector3 dir, bool isLogic);
  virtual void SetCurScale(float scale);
  virtual void SetCurRotation(velk::Quaternion ro, bool isLocal);
  /// Tells the render actor that the detail level of this actor's kind changed.
  void TransformLodChangeCallBack();

  /// A press on this actor; true when the kind takes it.
  virtual bool OnTouchBegin() { return false; }
  /// A tap or the end of a drag, with what lies under the finger.
  VELK_NATIVE virtual void OnTouchEnd(WorldRayTarget rayType, LActor* rayActor,
                                      velk::Vector3 clickPoint) {}
  /// A drag of this actor; true when the kind follows it.
  virtual bool OnTouchDrag(float deltaTime) { return false; }
  virtual void ResetState() {}

  void Destroy() override;
  /// The current action, then the one-shot `NextFrameDelegate`.
  void Tick(float deltaTime) override;
  void OnIdChanged() override;
  /// Enables, tells the render actor, then faces (0, 0, 1) again.
  void Enable() override;
  /// Sets the state to -1, so the next state after reuse always counts as a change.
  void Disable() override;
  void Start() override;

  VELK_NATIVE velk::Delegate<bool(int, const ActorMsgParams&)> MessageHandler;
  VELK_NATIVE velk::Delegate<bool(int)> StateChangeHandler;
  VELK_NATIVE velk::Delegate<void(velk::Vector3)> TransformPositionLogicChangeHandler;
  VELK_NATIVE velk::Delegate<void(velk::Vector3)> TransformPositionWorldChangeHandler;
  VELK_NATIVE velk::Delegate<void(velk::Quaternion)> TransformRotationLocalChangeHandler;
  VELK_NATIVE velk::Delegate<void(velk::Quaternion)> TransformRotationWorldChangeHandler;
  VELK_NATIVE velk::Delegate<void(float)> TransformRScaleLocalChangeHandler;
  VELK_NATIVE velk::Delegate<void(velk::Vector3)> TransformDirWorldChangeHandler;
  VELK_NATIVE velk::Delegate<void()> OnEnableHandler;
  VELK_NATIVE velk::Delegate<void()> OnDisableHandler;
  VELK_NATIVE velk::Delegate<void()> OnIDChangedHandler;
  VELK_NATIVE velk::Delegate<void()> TransformLodChangeHandler;

  /// Kept for the scripts; nothing here reads them.
  float AnimDelay = 0.0f;
  std::string AnimName;
  /// One-shot work run at the end of the next Tick.
  velk::Delegate<void()> NextFrameDelegate;

 protected:
  velk::Vector3 current;
  velk::Quaternion rotation{0.0f, 0.0f, 0.0f, 0.0f};
  velk::Vector3 dir = velk::Vector3::Forward();
  float scale = 0.0f;
  ActorQueue<int> stateChangeQueue;
};
