// Timeline actions that change how the model's renderers draw: swapping the shader of their own
// material instances, swapping their material, and animating a colour and a float property of
// their materials over the action's length. Each puts the authored look back when it stops, unless
// its record keeps the change.
#pragma once

#include <vector>

#include "battle/modelskill/role_base_skill_action.h"
#include "engine/math/color.h"

namespace velk {
class Material;
class Renderer;
class Shader;
}  // namespace velk

/// The renderers that a swap works on, found once when the skill is built.
class RoleRendererAction : public RoleBaseSkillAction {
 public:
  RoleRendererAction(BaseSkillActionMgr* manager, skillActionData* data, float skillDuration);

 protected:
  std::vector<velk::Weak<velk::Renderer>> renderes;
};

/// Draws the renderers with another shader while it runs.
class RoleChangeShaderAction : public RoleRendererAction {
 public:
  RoleChangeShaderAction(BaseSkillActionMgr* manager, skillActionData* data, float skillDuration);
  ~RoleChangeShaderAction() override;

  /// Asks for the shader by name; no reference is held.
  void PreLoadRes() override;
  void OnResPrepare(velk::Object* resource) override;
  void PlayActionImmediate(bool bCross, float time) override;
  void StopPlayAction() override;
  void DestoryRes() override;

 private:
  velk::Ref<velk::Shader> replaceShader;
  std::vector<velk::Ref<velk::Shader>> defaultShaderes;
};

/// Draws the renderers with another material while it runs.
class RoleChangeMatAction : public RoleRendererAction {
 public:
  RoleChangeMatAction(BaseSkillActionMgr* manager, skillActionData* data, float skillDuration);
  ~RoleChangeMatAction() override;

  void OnResPrepare(velk::Object* resource) override;
  void PlayActionImmediate(bool bCross, float time) override;
  void StopPlayAction() override;
  void DestoryRes() override;

 private:
  velk::Ref<velk::Material> replaceMat;
  std::vector<velk::Ref<velk::Material>> defaultMats;
};

/// Animates a colour and a float property of the skinned renderers' materials over its length.
class RoleChangeMatParamAction : public RoleBaseSkillAction {
 public:
  RoleChangeMatParamAction(BaseSkillActionMgr* manager, skillActionData* data, float skillDuration);
  ~RoleChangeMatParamAction() override;

  void PreLoadRes() override { bResOk = true; }
  void PlayActionImmediate(bool bCross, float time) override;
  void TickSkillAction(float escapleTime) override;
  void StopPlayAction() override;
  void DestoryRes() override;

 private:
  void Collect();

  std::vector<velk::Weak<velk::Renderer>> renderes;
  std::vector<velk::Ref<velk::Material>> materials;
  float actionLastTime = 0.0f;
  std::vector<velk::Color> defaultGradientColors;
  std::vector<float> defaultCurveValues;
};
