// What one kind of map object does when the camera enters, leaves or moves within a detail band:
// an action pairs a behaviour record (data) with the result it computes for the band. The detail
// band manager owns and drives every action; a map-actor action's result goes to the decorations
// of its kind, an actor-kind action's result to the callbacks registered with it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "world/map/data/lod_change_behaviour.h"

class LodData;

/// The result of an action.
struct VELK_REFLECT ActionReslut {
  bool IsVisible = true;
  float Scale = 1.0f;
  /// The model to show instead of the object's own; empty for its own.
  std::string ReplaceTargetName;
  /// The decoration kind of that model; -1 for none.
  int32_t ReplaceMapActorId = -1;
};

using LodActionCallback = velk::Delegate<void(LodChangeBehaviourEnum, ActionReslut)>;

class VELK_REFLECT LodChangeAction : public velk::Object {
 public:
  /// For a map-actor action, the decoration kind it belongs to.
  int32_t TargetMapActorId = 0;
  velk::Ref<LodChangeBehaviour> LCBehaviours;
  /// The callbacks of an actor-kind action, by key; absent for a map-actor action.
  VELK_NATIVE std::optional<std::map<int32_t, LodActionCallback>> RuningOtherTargets;
  ActionReslut ActionRet;

  virtual void Enter(LodData* preLod) {}
  virtual void Leave(LodData* nextLod) {}
  virtual void InLod() {}
  /// Takes over another action's result.
  virtual void PassRet(const ActionReslut& aRet) { ActionRet = aRet; }

  /// Makes the action of a behaviour's kind; none for kind NONE.
  VELK_NATIVE static velk::Ref<LodChangeAction> Create(LodChangeBehaviourEnum kind);

 protected:
  /// Map-actor results are carried out by the manager and the decorations.
  virtual void ProcessActionRet() {}
  /// Calls every set callback of an actor-kind action, in table order.
  virtual void ProcessRunTimeActionRet();
  /// Both hand-offs of a new result.
  void Deliver();
};

/// Scales across the band with the camera's height, from the record's `Min` to its `Max`.
class VELK_REFLECT LodChangeActionScale : public LodChangeAction {
 public:
  void Enter(LodData* preLod) override { InLod(); }
  void Leave(LodData* nextLod) override;
  void InLod() override;
};

/// Shows or hides on entering the band.
class VELK_REFLECT LodChangeActionVisible : public LodChangeAction {
 public:
  void Enter(LodData* preLod) override;
};

/// Swaps the model on entering the band and back on leaving it downward.
class VELK_REFLECT LodChangeActionReplace : public LodChangeAction {
 public:
  void Enter(LodData* preLod) override;
  void Leave(LodData* nextLod) override;
};
