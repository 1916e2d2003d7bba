// The render actors of map decorations (trees, rocks, animals). `MapTreeActor` is a detail-level
// actor that can show another kind's model in place of its own and takes its scale and visibility
// from the detail band; `MapAnimTreeActor` also plays baked idle and walk animations and hands
// itself to the scripts, which make it wander around where it was spawned. The decoration manager
// owns both, its pools the idle ones. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "world/map/detail/lod_r_actor.h"

namespace velk {
class Component;
}  // namespace velk

struct ActionReslut;

class VELK_REFLECT MapTreeActor : public LodRActor {
 public:
  /// Loads the replacement or the own model while visible.
  void LoadRes();
  void SetTargetRoot(velk::Transform* parent) override;
  velk::Transform* GetTargetRoot() const override;
  /// Renames the root; the name is kept for a root made later.
  void SetTargetName(const std::string& name) override;
  std::string GetTargetName() const override;
  /// Shows another kind's model; nothing when it is already in force.
  void ReplaceTarget(const std::string& path, int32_t mapActorId);
  /// Back to the own model.
  void RecoveryTarget();
  /// With a root: parks or restores it and joins or leaves the detail registry.
  void SetVisible(bool visible) override;
  /// The visibility that the detail band sets.
  virtual void LodUpdateVisible(bool visible);
  void CheckLodVisible() { LodUpdateVisible(_isLodVisible); }
  void Enable() override;
  void Disable() override;
  /// The current band's result for this decoration's kind.
  void AdjustCurLod();
  void SetRootScale(velk::Vector3 scale);
  void SetRotation(velk::Quaternion rotation) override;
  /// The root's world position, or with `isLocal` its position in its parent's space.
  void SetPosition(velk::Vector3 position, bool isLocal) override;
  /// A band result: its scale, then its replacement model or the own one.
  void ProcessLodRet(const ActionReslut& aRet);
  /// The pool's discard.
  void Destroy() override;
  /// A model that arrives casts its shadow: the static shadow map is drawn again.
  void OnResLoaded() override;

  VELK_NATIVE bool GetIsLodVisible() const { return _isLodVisible; }

  /// The kind's type name.
  VELK_FIELD std::string MapActorTypeName;
  /// The kind's own model.
  VELK_FIELD std::string TargetName;
  /// The replacement model in force; empty for the own model.
  VELK_FIELD std::string LastReplacePrefabName;
  /// The decoration kind; -1 while free.
  VELK_FIELD int32_t MapActorId = -1;
  /// The kind of the replacement model; -1 for none.
  VELK_FIELD int32_t ReplaceMapActorId = -1;

 private:
  void LoadReplaceRes();
  void LoadNormalRes();
  void LoadNamed(const std::string& wanted, int32_t mapActorId);

  std::string _rootName;
  bool _isLodVisible = true;
};

class VELK_REFLECT MapAnimTreeActor : public MapTreeActor {
 public:
  MapAnimTreeActor();

  void Start() override;
  void Enable() override;
  /// Tells the scripts it is gone (9121), forgets its state and its controller.
  void Disable() override;
  void Destroy() override;
  void SetPosition(velk::Vector3 position, bool isLocal) override;
  /// Binds the model's baked-animation controller and replays the last state.
  void OnResLoaded() override;
  /// Also tells the scripts: 9120 when shown, 9121 when hidden.
  void LodUpdateVisible(bool visible) override;

  void PlayIdle();
  void PlayWalk();
  /// Faces the root against `direction`.
  void SetDir(velk::Vector3 direction);
  void SetSpwanPosition(velk::Vector3 position) { _spwanPos = position; }
  velk::Vector3 GetSpwanPosition() const { return _spwanPos; }
  float GetMoveRadius() const { return _moveRadius; }
  /// The key the scripts know this decoration by; -1 while free.
  int32_t GetObjHashCode() const { return _objHashCode; }
  /// 0 none, 1 idle, 2 walking.
  VELK_NATIVE int32_t GetLastState() const { return _lastState; }

 private:
  static float AnimMoveRadius();

  /// The model's baked-animation controller (`MapAnimals()`), or none.
  velk::Weak<velk::Component> _brCtrl;
  float _moveRadius = 0.0f;
  float _radius = 0.0f;
  int32_t _objHashCode = -1;
  int32_t _hashCode = 0;
  velk::Vector3 _spwanPos;
  int32_t _lastState = 0;
};
