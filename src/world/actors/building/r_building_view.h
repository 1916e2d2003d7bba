// Draws one city building's model inside the node of its render building: loads the model by its
// asset path, drives the renderers its `BuildManifest` lists (scale, rotation, render queue,
// build-up shader, shadows, upgrade colour and hit flash through one property block), plays its
// skills and baked animation, and holds its props and effects. Owned by the render building, made
// once and reused while that sits in its pool; the model stays between uses of the same path.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/math/vector_int.h"
#include "world/actors/base/model_conf_info.h"

namespace velk {
class MaterialPropertyBlock;
class Renderer;
class SceneObject;
class Shader;
class Transform;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

class BakeRoleController;
class BuildManifest;
class LCityBuilding;
class MotionActorSkillActonMgr;
class RenderEntity;
class TransAgent;

/// A request held until the model has loaded.
class BuildDelayActionData {
 public:
  virtual ~BuildDelayActionData() = default;
  virtual void Excute() = 0;
};

class RBuildingView : public velk::Object {
 public:
  using Callback = velk::Delegate<void()>;
  using ShaderSwap = std::function<void(const std::string&, const std::string&, Callback)>;

  /// A shader swap asked for before the model existed.
  struct ChangeShaderActionData final : BuildDelayActionData {
    std::string srcShaderName;
    std::string desShaderName;
    Callback finishCb;
    ShaderSwap excuteActionMethod;
    void Excute() override { excuteActionMethod(srcShaderName, desShaderName, finishCb); }
  };

  static constexpr int kRenderQueueStep = 1600;
  static constexpr float kUpgradeFresnelPower = 4.0f;

  RBuildingView(bool bHdModel, velk::Transform* root);
  ~RBuildingView() override;

  void SetRootData(LCityBuilding* lcityBuilding, TransAgent* transAgent);
  void OnEnable(Callback loadModelCb);
  void OnDisable();
  void Destory();
  void DestoryModel();
  void OnModelIdChanged(int32_t newmodelid);
  void ChangeModelSkin(const std::string& skin);
  void LoadRes();
  void CreateBuildingModel(velk::Object* go, const std::string& skin);
  void InitBuildObject(velk::SceneObject* buildGo);
  void RefreshBuildState();
  void UpdateBuildingSize();
  void InitBuilding();
  void SetScale(float scale);
  void SetRotate(float rotate);
  void UpdateModelPosition(float x, float z);
  void OnShowBuilding(bool show);
  void ChangeRenderQueue(bool addFlag);
  void ChangeRenderShader(const std::string& srcShaderName, const std::string& shaderName,
                          Callback finishCb);
  void ResetDefaultShader();
  void ChangeBuildingUpAction(const std::string& srcShaderName, const std::string& shaderName,
                              float leftTime, float timeCd, bool bShowBuildingProcess,
                              bool forward);
  void UpdateBuildingProcess(float deltaTime);
  void ResetBuildingUpState();
  void TickBuilding(float deltaTime);
  void OpBuildingShadow(bool hideCast);
  void HideBuildingShadow(bool hideCast);
  void ResetBuildingShadow();
  void ChangeRenderesShadowPass(bool bDynamic);
  /// The instantiated model, or null.
  velk::SceneObject* GetRoot() const;

  // Upgrade colour, hit flash, skills, animation, props, effects and free shader values.
  void BeginBuildUpColor(velk::Color color);
  void ResetBuildUpColor();
  void OnHitEffect(float hitLeftTime, bool closeEmssion);
  void TickHitEffect();
  void ResetFromHit(bool Immediate);
  void PlayBuildSkillAction(int32_t index, Callback finishCb);
  void GuidePlayBuildingSkillAction(int32_t index, Callback finishCb);
  void StopBuildSkillAction();
  void SetBuildStaging(bool isShow, const std::string& path, float scale, bool isShowAnim,
                       int32_t skillIndex);
  void PlayBuildingEffect(const std::string& effectPath, velk::Vector3 scale, velk::Vector3 offset);
  void StopPlayEffect(const std::string& effectPath);
  void SetTransVisiable(const std::string& name, bool visiable);
  void SetShaderValue(const std::string& name, int32_t index);
  void PlayAnimation(int32_t animType, bool useUpandDownPart, bool isOffect, bool playEffect);
  void SetAnimSpeed(float speed);
  void SetPlayIdleFlag(bool playidle);
  void SetPlayEndAnimCallBack(int32_t count, Callback action);

  // State that callers and tests read.
  bool ModelLoaded() const { return bModelLoaded; }
  bool IsEnabled() const { return bInit; }
  bool RenderQueueRaised() const { return bChangeRenderQueue; }
  bool ShaderReplaced() const { return bReplaceShader; }
  bool BuildUpTicking() const { return bTickUpingShaderProcess; }
  float BuildUpElapsed() const { return escapleUpingTime; }
  bool HitFlashRunning() const { return bTickHitEffect; }
  bool HitFlashFading() const { return bWillExistHit; }
  const std::string& WantedSkin() const { return buildSkin; }
  int BuildingRendererCount() const { return int(buildingMeshRender.size()); }
  int HeldRequestCount() const { return int(_delayModelLoadAction.size()); }
  velk::SceneObject* PropHolder(const std::string& path) const;

 private:
  /// Reads a renderer's block, lets `change` edit it and writes it back.
  using BlockChange = std::function<void(velk::Renderer&, velk::MaterialPropertyBlock&)>;
  void EachBuildingBlock(const BlockChange& change);
  velk::Vector2Int FootprintSize() const;
  float ProgressNow() const;
  void WriteBuildUpValues(bool writeProgress, float progress, bool writeMotion, bool forward);
  MotionActorSkillActonMgr* SkillManager();
  void PlaySkillAction(MotionActorSkillActonMgr* mgr, int32_t index, Callback finishCb);
  void OnShaderLoaded(velk::Object* shader, const std::string& srcShaderName, Callback finishCb);
  void OnPropLoaded(velk::Object* asset, const std::string& path, float scale, int32_t skillIndex);
  void OnEffectLoaded(velk::Object* asset, const std::string& path, velk::Vector3 scale,
                      velk::Vector3 offset);
  void ReleaseProps();
  /// The loaded prop or effect under its holder, or null (its reference given back) when the
  /// load failed or the holder went meanwhile.
  velk::SceneObject* InstantiateHeld(velk::Object* asset, const std::string& path);

  velk::Weak<BuildManifest> _buildManifest;
  velk::Ref<velk::MaterialPropertyBlock> buildMPB;
  std::vector<std::unique_ptr<RenderEntity>> buildingMeshRender;
  std::vector<std::unique_ptr<RenderEntity>> gfxMeshRender;
  bool bChangeRenderQueue = false;
  bool bModelLoaded = false;
  bool needToAsyncState = false;
  bool needToAsyncAddQueue = false;
  velk::Weak<velk::SceneObject> _curBuildModel;
  std::string _lastBuildSkin;
  std::string buildSkin;
  velk::Ref<Velk::Res::AssetReference> modelAssetRef;
  bool bHDModel = false;
  velk::Weak<velk::Transform> modelRoot;
  ModelConfInfo _confInfo;
  bool bInit = false;
  Callback _loadModelCb;
  float m_runSpeed = 1.0f;
  std::vector<std::unique_ptr<BuildDelayActionData>> _delayModelLoadAction;
  velk::OrderedMap<std::string, velk::Weak<velk::SceneObject>> _releaseGameObjs;
  velk::OrderedMap<std::string, velk::Ref<Velk::Res::AssetReference>> _releaseRef;
  velk::Weak<LCityBuilding> _lCityBuilding;
  bool bActiveSelf = false;
  velk::Weak<BakeRoleController> roleController;
  bool _bHaveRoleController = false;
  TransAgent* _transAgent = nullptr;
  velk::Weak<velk::Object> _transAgentOwner;
  bool bReplaceShader = false;
  bool needHideShadow = false;
  velk::Weak<MotionActorSkillActonMgr> skillMgr;
  int32_t needPlayBuildSkill = -1;
  Callback needPlayFinishCb;
  bool bTickUpingShaderProcess = false;
  float buildUpTime = 0.0f;
  float escapleUpingTime = 0.0f;
  int _fresnelState;
  int _fresnelColor;
  int _fresnelPower;
  int _modelHeight;
  int _progress;
  int _vertexMotion;
  int _emissionColorId;
  float hitEscapleTime = 0.0f;
  bool bTickHitEffect = false;
  bool bWillExistHit = false;
  float HitEffectChangeSpeed = 4.0f;
  float playHitLifeTime = 0.1f;
  float hitPower = 4.0f;
  float colorHit = 1.0f;
  velk::Color _emssionColor;
  bool bCloseEmssion = false;
};
