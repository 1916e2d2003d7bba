// The render actor of one baked-animation figure. It holds the figure's model (the role object)
// and its `BakeRoleController`, and keeps what must survive the model coming and going: heading,
// last animation request, layer, animation speed and offsets. Animation requests go through the
// animation action queue; position, heading and scale live in the transform agent. `Soldier`
// replaces the model handling with the soldier manager's pooled bodies; figures that are not
// soldiers load their own model here. Owned by its manager, or by its pool while idle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/anim_type.h"
#include "world/actors/base/only_r_actor.h"
#include "world/troops/soldier/figure_place.h"

class BakeRoleController;
struct BakeRoleTickState;

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

namespace velk {
class SceneObject;
class Transform;
}  // namespace velk

class VELK_REFLECT RoleActor : public OnlyRActor {
 public:
  using Callback = velk::Delegate<void()>;
  using RoleLoadedCallback = velk::Delegate<void(velk::Transform* role)>;

  RoleActor();
  ~RoleActor() override;

  void SetUid(int64_t uid);
  void SetTargetLayour(int32_t layour);
  /// Keeps the callback; runs it at once when a role object exists.
  void SetResLoadedHandler(RoleLoadedCallback callBack);
  void SetAnimSpeed(float speed);
  bool CheckNeedCachePlay(AnimType animType);
  void UpdatePositionHeight(float height) { Place().height = height; }
  void UpdatePosition(velk::Transform* trans, velk::Vector3 position);
  /// The offset keeps the flying height, not the given y.
  void SetOffectPos(velk::Vector3 offect);
  void SetRootPos(velk::Vector3 pos);
  void SetParent(velk::Transform* parent);
  void ResetAlpha();
  AnimType GetCurrRoleAnim() const;
  void InitDir(velk::Vector3 end);
  velk::Vector3 GetDir() const { return Place().heading; }
  void SetArmPlayTimesIdle(bool play) { isPlayTimesIdle = play; }
  /// Hands a soldier back to the soldier manager; other figures are not pooled there.
  void DeleteSoldier();

  void SetLocalScale(velk::Vector3 scale) override;
  void Enable() override;
  void Disable() override;
  void Destroy() override;
  void Tick(float deltaTime) override;

  virtual void __OnAfterInstance() {}
  virtual void ClearRef();
  virtual void LoadRes(bool force);
  /// Places the role object under the drawn object, gathers its transforms and binds its
  /// controller; none for a model without one.
  VELK_NATIVE virtual BakeRoleController* SetBody(velk::Transform* _roleTran, bool resetParent,
                                                  bool resetRenderQueue);
  virtual void LoadEndPlayAnim();
  virtual void PlayAnim(AnimType aType);
  virtual void PlayDeath(Callback back);
  virtual void ToSetToTransparent(float start, float end, float time, Callback back);
  virtual void PlayAnimation(AnimType animType, bool useUpandDownPart, bool isOffect,
                             bool playEffect);
  virtual void UpdateMoveDir(velk::Vector3 dir);
  virtual void UpdateDir(velk::Vector3 dir);

  VELK_NATIVE BakeRoleController* RoleController() const;
  /// The role object: the model, or its child that carries the controller.
  VELK_NATIVE virtual velk::Transform* RoleTransform() const;
  VELK_NATIVE bool HaveRoleController() const { return _bHaveRoleController; }
  VELK_NATIVE AnimType LastPlayType() const { return _lastPlayType; }
  VELK_NATIVE int64_t ParentUid() const { return parentUid; }
  /// Offset of the figure from its group position.
  VELK_PROPERTY VELK_NAME("posOffect") velk::Vector3 PosOffect() const { return Place().offset; }
  VELK_PROPERTY VELK_NAME("posOffect") void PosOffect(velk::Vector3 value) {
    Place().offset = value;
  }

 protected:
  struct NoRoleObject {};
  /// For kinds that bring their own drawn object: no "Role" object is made.
  explicit RoleActor(NoRoleObject);

  virtual void _Init();
  /// Lists every transform under the drawn object, the drawn object first, as the ones
  /// `SetLayer` gives the layer to.
  virtual void ListBody(velk::Transform* drawn);
  /// Forgets the controller after disabling it.
  void ReleaseController();
  /// Holds `controller` (or none). A kind that keeps its controller's tick state (`LentTick`)
  /// lends it to the new controller and takes it back from the one held before.
  void HoldController(BakeRoleController* controller);
  /// Told when the held controller changed (`roleController`).
  virtual void OnControllerHeld() {}
  /// Keeps `role` as the role object (none forgets it); `controller` is the one it carries.
  VELK_NATIVE virtual void KeepRole(velk::Transform* role, BakeRoleController* controller);
  /// Where the kind keeps the held controller's tick state; none keeps the controller's own.
  /// Read only when a controller is taken or let go.
  virtual BakeRoleTickState* LentTick() { return nullptr; }
  /// The controller's uid in the animation action queue.
  static int32_t QueueUid(const BakeRoleController* controller);

  /// What the figure's own model load keeps: its reference, the handler told when it delivers
  /// and the path last loaded; and its place. Soldiers, whose bodies come from the soldier
  /// manager and whose places lie in their walked state, carry none of it.
  struct OwnLoad {
    velk::Ref<Velk::Res::AssetReference> assetRef;
    RoleLoadedCallback OnRoleLoadedHandler;
    std::string _lastRoleSkin;
    FigurePlace place;
  };
  /// The record of a figure that is not a soldier: made with the figure, and kept while it lives.
  struct RoleRecord : ExtraState {
    bool Idle() const override { return false; }

    OwnLoad load;
    velk::Weak<velk::Transform> role;
  };
  VELK_NATIVE std::unique_ptr<Record> NewRecord() const override;
  /// The own load, made by the first call. A kind whose record is another keeps it there.
  VELK_NATIVE virtual OwnLoad& Load();
  /// The own load, or none before the first `Load`.
  VELK_NATIVE virtual OwnLoad* LoadIfAny() const;
  /// Where the figure's heading and offset lie: its own load record's, made by the first read;
  /// a soldier keeps them in its walked state.
  virtual FigurePlace& Place() const { return const_cast<RoleActor*>(this)->Load().place; }

  // Grouped by size, so that a figure carries no padding. `roleController` comes last, beside
  // the soldier's walked state, which the soldier's tick reads with it.
 public:
  int32_t _currLayer = 0;
  float runSpeed = 1.0f;

 protected:
  AnimType _lastPlayType = AnimType::None;

 public:
  bool isPlayTimesIdle = false;

 protected:
  bool _bHaveRoleController = false;
  bool _bHaveRoleObj = false;
  int64_t parentUid = -1;
  /// Held, not observed: every soldier asks for it several times a frame, and a weak handle's
  /// table lookup was a large part of a crowd's tick. It is let go with the body; a controller
  /// destroyed with its model reads as null.
  velk::Ref<BakeRoleController> roleController;

 private:
  void OnRoleModelLoaded(velk::Object* asset);
};
