// The render half of an actor pair. It owns the drawn object of one logic actor: the root
// transform of a model instance (the target), placed under a parent that the owner gives. Models
// load later than the logic actor's first orders, so the render actor keeps the numbered messages
// that arrive before its target exists and replays them in order once it does; transform changes
// made meanwhile are dropped, and the logic actor's state is caught up when the target arrives.
// Owned by its manager, or by its pool while idle.
#pragma once

#include <cstddef>
#include <memory>

#include "engine/reflect/macros.h"
#include "world/actors/base/actor_queue.h"
#include "world/actors/base/dynamic_actor.h"
#include "world/actors/base/l_actor.h"

namespace velk {
class Transform;
}  // namespace velk

class VELK_REFLECT RActor : public DynamicActor {
 public:
  /// A message received while the resource was not ready.
  struct MsgData {
    int MsgType = 0;
    ActorMsgParams Params;
  };

  RActor();
  /// Binds the logic actor, then starts, for render actors made outside a pool.
  RActor(int id, LActor* logicActor);

  VELK_PROPERTY velk::Transform* GetParent() const;
  VELK_PROPERTY void SetParent(velk::Transform* value);
  VELK_PROPERTY LActor* GetLogicActor() const { return _logicActor.Get(); }
  /// The handle of the bound logic actor: it changes whenever another actor, or none, is bound.
  VELK_NATIVE velk::ObjectHandle LogicActorHandle() const { return _logicActor.Handle(); }
  /// Takes the logic actor's id and installs this actor's handlers on it.
  VELK_PROPERTY void SetLogicActor(LActor* value);
  VELK_PROPERTY velk::Transform* GetTarget() const;
  /// A new transform runs OnResLoaded, then catches up with the logic actor's state.
  VELK_PROPERTY void SetTarget(velk::Transform* value);

  velk::Transform* Root() const override;
  bool RootIsValid() const override;

  /// Puts the twelve handlers on the bound logic actor, overwriting any earlier ones.
  void SetHandlers();
  /// Clears all twelve handlers on the bound logic actor.
  void ClearHandlers();

  /// The message entry: applied when ready, else cached. True when applied.
  bool OnMessage(int message, const ActorMsgParams& ps);
  /// The state entry: applies the logic actor's current state when ready. True when applied.
  bool OnStateChange(int state);
  void OnLogicTransformPositionChange(velk::Vector3 value);
  void OnWorldTransformPositionChange(velk::Vector3 value);
  void OnLocalTransformRotationChange(velk::Quaternion value);
  void OnWorldTransformRotationChange(velk::Quaternion value);
  void OnWorldTransformScaleChange(float value);
  void OnTransformDirChange(velk::Vector3 value);

  virtual void OnResLoaded() {}
  virtual void LogicTransformPositionChange(velk::Vector3 value) {}
  virtual void WorldTransformPositionChange(velk::Vector3 value) {}
  virtual void LocalTransformRotationChange(velk::Quaternion value) {}
  virtual void WorldTransformScaleChange(float value) {}
  virtual void TransformDirChange(velk::Vector3 value) {}
  virtual void WorldTransformRotationChange(velk::Quaternion value) {}
  virtual void TransformLodChange() {}
  virtual void ProcessStateChange(int state) {}
  /// Applies the logic actor's state when it differs from the last one applied and ready.
  virtual void CheckSyncLogic();
  /// The kind's message table.
  virtual void OnReceiveMsg(int message, const ActorMsgParams& ps) {}
  /// True while the target exists.
  virtual bool IsResReady() const;
  /// Shows or hides the target's object when there is one; always remembered.
  virtual void SetVisible(bool visible);

  bool IsNeedSync() const;
  /// Messages waiting for the target.
  VELK_NATIVE size_t CachedMessageCount() const { return _cacheMsg.size(); }

  void Destroy() override;
  void Start() override;
  /// Replays cached messages, then advances the current action.
  void Tick(float deltaTime) override;
  void Enable() override;
  /// Writes pending transform changes, hides, and forgets the logic actor (whose handlers stay).
  void Disable() override;

 protected:
  bool isVisible = false;
  /// Always equals (target is none) after a change through `SetTarget`.
  bool targetIsNull = true;

 private:
  /// Equals (`_cacheMsg` is not empty).
  bool _msgCached = false;

 protected:
  velk::Weak<velk::Transform> target;

 private:
  void ReplayCachedMessages();

  /// The bodies of the twelve handlers, bound to this actor: made once, in one block, and shared
  /// by every logic actor this actor is bound to.
  struct HandlerBodies;

  velk::Weak<LActor> _logicActor;
  velk::Weak<velk::Transform> _parent;
  ActorQueue<MsgData> _cacheMsg;
  std::shared_ptr<const HandlerBodies> _handlerBodies;
};
