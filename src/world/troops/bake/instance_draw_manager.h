// Draws many copies of one baked-animation mesh with one instanced draw per group:
// `InstanceDrawManager` draws the models and `InstanceShadowManager` their projected shadows. A
// caller registers each instance under a group tag with the mesh, the material, the instance's
// transform and its own property block (its baked-animation values); the manager turns the values
// into per-instance arrays of one combined block on registration changes or on request, and each
// frame draws the group with the transforms' current matrices. Groups above the 1023 instances of
// one draw are split into several draws by the renderer. Module singletons that no scene
// registers.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/framework/manager_base.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/math/matrix4x4.h"
#include "engine/reflect/macros.h"

namespace velk {
class Material;
class MaterialPropertyBlock;
class Mesh;
class Transform;
}  // namespace velk

/// Kinds of projected shadow.
enum class VELK_REFLECT ShadowType : int32_t { NONE = 0, SOLDIER = 1 };

/// One draw group: the instances of one mesh and material.
class DrawData : public velk::Object {
 public:
  ~DrawData() override;

  virtual velk::MaterialPropertyBlock* ConvertAllToMPB() = 0;
  virtual velk::MaterialPropertyBlock* ConvertToMPB(int32_t key) = 0;
  virtual std::vector<velk::Matrix4x4>& ConvertAllMatrix();

  std::string Tag;
  velk::Ref<velk::Material> RenderMat;
  velk::Ref<velk::Mesh> RenderMesh;
  /// The instance table, in one order: element i of every per-instance array is instance i.
  velk::OrderedMap<int32_t, velk::Ref<velk::MaterialPropertyBlock>> RenderMPBlock;
  velk::OrderedMap<int32_t, velk::Weak<velk::Transform>> TranDic;
  std::vector<velk::Matrix4x4> TranMatrix;
};

/// A group of baked soldiers: six per-instance animation values.
class SoldierDrawData : public DrawData {
 public:
  SoldierDrawData();
  ~SoldierDrawData() override;

  velk::MaterialPropertyBlock* ConvertAllToMPB() override;
  velk::MaterialPropertyBlock* ConvertToMPB(int32_t key) override;

  velk::Ref<velk::MaterialPropertyBlock> ConvertMPB;
  velk::OrderedMap<int32_t, float> timeOffset;
  velk::OrderedMap<int32_t, float> animSpeed;
  velk::OrderedMap<int32_t, float> frameCount;
  velk::OrderedMap<int32_t, float> animAlpha;
  velk::OrderedMap<int32_t, float> beginTime;
  velk::OrderedMap<int32_t, float> endTime;

 private:
  void Read(int32_t key, const velk::MaterialPropertyBlock& block);
  void WriteArrays();
};

class SoldierShadowData : public SoldierDrawData {};

class VELK_REFLECT InstanceDrawManager : public ModuleManager<InstanceDrawManager> {
 public:
  ~InstanceDrawManager() override;

  /// Adds an instance; the first registration of a tag fixes its mesh and material.
  VELK_NATIVE int32_t Register(const std::string& tag, velk::Mesh* renderMesh,
                               velk::Material* renderMat, velk::Transform* tran,
                               velk::MaterialPropertyBlock* mpb, bool isNeedConvert);
  VELK_NATIVE void Unregister(const std::string& tag, int32_t key, bool isNeedConvert);
  VELK_NATIVE void SetInstanceDirty(const std::string& tag, int32_t key);
  VELK_NATIVE void ForceConvertAllToMPB(const std::string& tag);
  void Tick(float deltaTime) override;
  void Destroy() override;

  VELK_NATIVE SoldierDrawData* Group(const std::string& tag) const;

 protected:
  std::unordered_map<std::string, velk::Ref<SoldierDrawData>> _drawDatas;

 private:
  friend class ManagerBase<InstanceDrawManager>;
  InstanceDrawManager() = default;
};

class VELK_REFLECT InstanceShadowManager : public ModuleManager<InstanceShadowManager> {
 public:
  static constexpr const char* kShadowShader = "Velk/AnimSampler/AnimSamplerShadow";

  ~InstanceShadowManager() override;

  VELK_NATIVE int32_t Register(const std::string& tag, velk::Mesh* renderMesh,
                               velk::Material* renderMat, velk::Transform* tran,
                               velk::MaterialPropertyBlock* mpb, ShadowType shadowType,
                               bool isNeedConvert);
  VELK_NATIVE void Unregister(const std::string& tag, int32_t key, bool isNeedConvert);
  VELK_NATIVE void SetInstanceDirty(const std::string& tag, int32_t key);
  VELK_NATIVE void ForceConvertAllToMPB(const std::string& tag);
  void Tick(float deltaTime) override;
  void Destroy() override;
  /// A new shadow material made from the model's, or null for a kind without one.
  VELK_NATIVE velk::Ref<velk::Material> GetShadowMaterialByType(ShadowType shadowType,
                                                                velk::Material* renderMat);

  VELK_NATIVE SoldierShadowData* Group(const std::string& tag) const;

 private:
  friend class ManagerBase<InstanceShadowManager>;
  InstanceShadowManager() = default;

  std::unordered_map<std::string, velk::Ref<SoldierShadowData>> _drawDatas;
};
