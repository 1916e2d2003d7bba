// A timeline action that shows a copy of an effect model on the model, at a named node or on the
// model object itself, with the model's layer, and plays it at the world effects' quality. The copy
// is made once, when its model has loaded, and kept hidden between plays; it is destroyed when the
// action's resources are released.
#pragma once

#include <vector>

#include "battle/modelskill/role_base_skill_action.h"

namespace NArtToolkit {
class NArtGFXPlayer;
}  // namespace NArtToolkit

namespace velk {
class Animation;
class MaterialPropertyBlock;
class ParticleSystem;
}  // namespace velk

class ParticleAudioSource;

class RoleEffectAction : public RoleBaseSkillAction {
 public:
  RoleEffectAction(BaseSkillActionMgr* manager, skillActionData* data, float skillDuration);
  ~RoleEffectAction() override;

  void OnResPrepare(velk::Object* resource) override;
  void PlayActionImmediate(bool bCross, float time) override;
  /// Leaves the effect running when the record keeps its change.
  void StopPlayAction() override;
  void DestoryRes() override;
  void SetRunSpeed(float speed) override;

  /// The copy of the effect model; null until it has loaded.
  VELK_NATIVE velk::SceneObject* Copy() const;

 private:
  velk::Weak<velk::SceneObject> particleObj;
  velk::Weak<NArtToolkit::NArtGFXPlayer> _gfxPlayer;
  /// The copy's particle systems when it has no player, and its clip players.
  std::vector<velk::Weak<velk::ParticleSystem>> particleSystem;
  std::vector<velk::Weak<velk::Animation>> _animations;
  velk::Ref<velk::MaterialPropertyBlock> block;
  std::vector<velk::Weak<ParticleAudioSource>> _audioSources;
};
