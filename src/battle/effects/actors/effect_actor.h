// The drawn object of one battle effect: a pooled resource actor whose instance hangs under the
// effect manager's "EffectRoot" and carries an effect player, played at the manager's effect
// quality. The effect that shows it moves it through its transform agent; the manager defers its
// instantiation and start to per-frame budgets and pools it by asset path.
#pragma once

#include "battle/effects/actors/res_actor.h"

namespace NArtToolkit {
class NArtGFXPlayer;
}  // namespace NArtToolkit

class VELK_REFLECT EffectActor : public ResActor {
 public:
  EffectActor();

  /// Queues the loaded template with the effect manager, which instantiates within its budget.
  VELK_NATIVE void OnLoaded(velk::Object* asset) override;
  void OnInstance(velk::SceneObject* instance) override;
  void Enable() override;
  void Start() override;
  void Disable() override;
  void Destroy() override;

  /// Plays (at the effect manager's quality) or stops the player, once instance and player exist.
  void PlayPS(bool isPlay);
  void SyncStartState();
  /// The player's longest duration; 0 without player.
  float GetMaxDuration() const;

  VELK_PROPERTY VELK_NAME("maxDuration") float GetmaxDuration() const { return maxDuration; }
  VELK_PROPERTY VELK_NAME("rootTrans") velk::Transform* GetrootTrans() const;
  VELK_PROPERTY VELK_NAME("rootTrans") void SetrootTrans(velk::Transform* value);
  VELK_NATIVE NArtToolkit::NArtGFXPlayer* Player() const;

 private:
  velk::Weak<NArtToolkit::NArtGFXPlayer> gfxPlayer;
  float maxDuration = 0.0f;
  velk::Weak<velk::Transform> rootTrans;
};
