// A drawn actor without a logic half: one scene transform (its target) and a transform agent that
// caches where the target should be. Owners and scripts set position, rotation, scale, parent,
// layer and visibility whether or not the target exists yet; values given before it exists wait
// in the agent, and a callback tells the owner when the resource is there. Map decorations, clouds
// and the figures of marching troops derive it. Owned by its manager, or by its pool while idle.
#pragma once

#include <string>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/actor.h"
#include "world/actors/base/trans_agent.h"

namespace velk {
class Transform;
}  // namespace velk

class ParentSpace;

class VELK_REFLECT OnlyRActor : public Actor {
 public:
  OnlyRActor();
  ~OnlyRActor() override;

  /// Where disabled actors wait.
  VELK_NATIVE static constexpr velk::Vector3 inVisiblePos{10000.0f, 10000.0f, 10000.0f};

  VELK_NATIVE virtual velk::Transform* GetTarget() const;
  /// Set by the kind when its model exists.
  VELK_NATIVE virtual void SetTarget(velk::Transform* value);
  /// Re-parents the target when it exists; the parent is kept for a later target.
  virtual void SetTargetRoot(velk::Transform* parent);
  virtual velk::Transform* GetTargetRoot() const;
  /// With a target: its local or world position, read back as the world position. Without one a
  /// world position waits in the agent and a local one is lost.
  virtual void SetPosition(velk::Vector3 pos, bool isLocal);
  /// This class's `SetPosition(pos, false)`, for a walk that moves many actors whose targets
  /// share a parent: `space` keeps what the move would look up of it.
  VELK_NATIVE void SetWorldPositionIn(ParentSpace& space, const velk::Vector3& pos);
  virtual void SetTargetName(const std::string& name) {}
  virtual std::string GetTargetName() const;
  virtual bool IsResReady() const;
  virtual void SetLocalScale(velk::Vector3 scale);
  virtual velk::Vector3 GetLocalScale() const { return transAgent.GetLocalScale(); }
  virtual void SetRotation(velk::Quaternion rot);
  virtual void SetLocalRotation(velk::Quaternion rot);
  /// Activates or deactivates the target's object when it exists; always remembered.
  virtual void SetVisible(bool visible);
  /// Gives every transform of the child list (not the target itself) the layer.
  virtual void SetLayer(int layer);
  virtual velk::Vector3 GetForward() const { return transAgent.GetForward(); }
  /// Re-parents `child` under the target when the target exists.
  virtual void SetChild(velk::Transform* child);
  /// Calls the resource callback; kinds call this when their model is ready.
  VELK_NATIVE virtual void OnResLoaded();

  velk::Vector3 GetPosition() const { return transAgent.GetPosition(); }
  velk::Quaternion GetRotation() const { return transAgent.GetRotation(); }
  velk::Quaternion GetLocalRotation() const { return transAgent.GetLocalRotation(); }
  /// Keeps the callback; runs it at once when the target already exists.
  void SetResLoadedHandler(velk::Delegate<void()> callback);
  /// Renames the target's object when it exists.
  void SetTransformName(const std::string& name);
  /// Writes the agent's pending changes to the target.
  void SyncTRS();
  VELK_NATIVE TransAgent& Agent() { return transAgent; }

  /// Enables and shows.
  void Start() override;
  void Enable() override;
  /// Parks the actor far away and drops the resource callback; visibility stays.
  void Disable() override;
  void Update() override;
  /// Destroys the target's object unless `holdTarget` is set.
  void Destroy() override;

  /// Set by kinds whose model belongs to another pool.
  bool holdTarget = false;

 protected:
  /// Beside `holdTarget`, in the base's tail padding.
  bool isVisible = false;
  /// Held, not observed: crowds write their figures' targets every frame, and a weak handle's
  /// table lookup cost a cache miss each. A target destroyed with its model reads as null; the
  /// actor lets go of it when it drops or destroys the model.
  velk::Ref<velk::Transform> target;
  /// Beside the target: a crowd's walk reads both for every figure.
  TransAgent transAgent;
  velk::Weak<velk::Transform> parent;

  /// The record's part of this class: the name reported by `GetTargetName`, the resource
  /// callback and the transforms that `SetLayer` gives the layer to. A crowd's figures use none
  /// of them.
  struct ExtraState : Record {
    bool Idle() const override;

    std::string transformName;
    velk::Delegate<void()> OnResLoadedHandler;
    std::vector<velk::Weak<velk::Transform>> children;
  };
  VELK_NATIVE std::unique_ptr<Record> NewRecord() const override;
  VELK_NATIVE ExtraState& Extras() { return static_cast<ExtraState&>(MakeRecord()); }
  VELK_NATIVE ExtraState* ExtrasIfAny() const { return static_cast<ExtraState*>(RecordIfAny()); }
  /// The transforms that `SetLayer` gives the layer to, the drawn object's own or its kind's; the
  /// list is made by the first call.
  VELK_NATIVE std::vector<velk::Weak<velk::Transform>>& Children() { return Extras().children; }
};
