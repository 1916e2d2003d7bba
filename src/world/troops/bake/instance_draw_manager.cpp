/*
 * Keeps instances grouped by tag and submits each drawable group once a frame. Registering stores
 * an instance's property block and transform under a key taken from the transform; a conversion
 * then copies the blocks' values into the group's combined block, and Tick pairs that block with
 * freshly computed matrices. Animation values therefore change on screen only after a conversion,
 * while movement needs none. Both managers run the same templates over their own group tables and
 * differ in the material a new group gets.
 */
#include "world/troops/bake/instance_draw_manager.h"

#include <map>

#include "engine/gfx/command_buffer.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/shader.h"
#include "engine/scene/transform.h"

namespace {

constexpr int kShadowQueue = 3000;
constexpr float kShadowFalloff = 0.1f;

/// The key of an instance: the hash code of its transform.
int32_t KeyOf(const velk::Transform* tran) { return static_cast<int32_t>(tran->InstanceId()); }

/// The matrix of an instance. A transform destroyed behind the manager's back keeps its place with
/// a matrix that collapses the mesh to a point, so instance i still meets element i of every
/// per-instance array and nothing is drawn for it.
velk::Matrix4x4 MatrixOf(const velk::Weak<velk::Transform>& tran) {
  if (velk::Transform* alive = tran.Get()) return alive->GetLocalToWorldMatrix();
  return velk::Matrix4x4::Scale(velk::Vector3::Zero());
}

/// The groups in tag order, so the draws of a frame come in a fixed order.
template <class Map>
auto Sorted(const Map& groups) {
  std::map<std::string, decltype(groups.begin()->second.Get())> sorted;
  for (const auto& [tag, group] : groups)
    sorted.emplace(tag, group.Get());
  return sorted;
}

// The mesh and material reach the group only through make, which runs for the first instance of a
// tag. A null transform returns 0 before the table is touched, so it leaves no empty group behind.
template <class Group, class Map, class Make>
int32_t AddInstance(Map& groups, const std::string& tag, velk::Transform* tran,
                    velk::MaterialPropertyBlock* mpb, bool isNeedConvert, Make&& make) {
  if (!tran) return 0;
  velk::Ref<Group>& group = groups[tag];
  if (!group) group = make();
  const int32_t key = KeyOf(tran);
  // A transform already in the group keeps its first block and the new one is ignored; unregister
  // it first to swap blocks. Both tables are filled together so that they list the instances in
  // the same order.
  if (!group->RenderMPBlock.Contains(key)) {
    group->RenderMPBlock.Set(key, velk::Ref<velk::MaterialPropertyBlock>(mpb));
    group->TranDic.Set(key, velk::Weak<velk::Transform>(tran));
  }
  // A conversion walks the whole group. Registering 100 new transforms in an empty group with the
  // flag set visits 1 + 2 + ... + 100 = 5050 entries; passing false and calling
  // ForceConvertAllToMPB once visits 100.
  if (isNeedConvert) group->ConvertAllToMPB();
  return key;
}

template <class Map>
void RemoveInstance(Map& groups, const std::string& tag, int32_t key, bool isNeedConvert) {
  auto found = groups.find(tag);
  if (found == groups.end()) return;
  // This counted copy keeps the group alive through the erase below, since the conversion at the
  // end still uses it.
  auto group = found->second;
  if (group->RenderMPBlock.Contains(key)) {
    group->RenderMPBlock.Remove(key);
    group->TranDic.Remove(key);
    if (group->RenderMPBlock.Empty()) groups.erase(found);
  }
  // Without a conversion the combined block still has the removed instance's element. Dropping the
  // second of three leaves two matrices against three values, so the third instance would draw
  // with the second's values until the next conversion.
  if (isNeedConvert) group->ConvertAllToMPB();
}

template <class Map>
void DrawGroups(const Map& groups) {
  for (const auto& [tag, group] : Sorted(groups)) {
    // A shadow group made with ShadowType::NONE has no material: it keeps its instances but is
    // passed over here.
    if (!group->RenderMat || !group->RenderMesh) continue;
    const std::vector<velk::Matrix4x4>& matrices = group->ConvertAllMatrix();
    if (matrices.empty()) continue;
    velk::Graphics::DrawMeshInstanced(group->RenderMesh.Get(), 0, group->RenderMat.Get(), matrices,
                                      group->ConvertMPB.Get());
  }
}

}  // namespace

DrawData::~DrawData() = default;

std::vector<velk::Matrix4x4>& DrawData::ConvertAllMatrix() {
  TranMatrix.clear();
  for (const auto& entry : TranDic)
    TranMatrix.push_back(MatrixOf(entry.value));
  return TranMatrix;
}

SoldierDrawData::SoldierDrawData() = default;

SoldierDrawData::~SoldierDrawData() = default;

void SoldierDrawData::Read(int32_t key, const velk::MaterialPropertyBlock& block) {
  timeOffset.Set(key, block.GetFloat("_OffsetSeconds"));
  animSpeed.Set(key, block.GetFloat("_Speed"));
  frameCount.Set(key, block.GetFloat("_FrameCount"));
  animAlpha.Set(key, block.GetFloat("_AlphaScale"));
  beginTime.Set(key, block.GetFloat("_StartFrame"));
  endTime.Set(key, block.GetFloat("_EndFrame"));
}

// Clearing first drops anything else set on the combined block. The elements follow
// RenderMPBlock's order, not that of the value tables, and an instance without a value gets 0 to
// hold its place: speeds 1, none and 2 become 1, 0, 2.
void SoldierDrawData::WriteArrays() {
  ConvertMPB->Clear();
  const struct {
    const velk::OrderedMap<int32_t, float>* values;
    const char* name;
  } arrays[] = {{&timeOffset, "_OffsetSeconds"}, {&animSpeed, "_Speed"},
                {&frameCount, "_FrameCount"},    {&animAlpha, "_AlphaScale"},
                {&beginTime, "_StartFrame"},     {&endTime, "_EndFrame"}};
  std::vector<float> list;
  for (const auto& array : arrays) {
    if (array.values->Empty()) continue;
    list.clear();
    for (const auto& entry : RenderMPBlock) {
      const float* value = array.values->Find(entry.key);
      list.push_back(value ? *value : 0.0f);
    }
    ConvertMPB->SetFloatArray(array.name, list);
  }
}

velk::MaterialPropertyBlock* SoldierDrawData::ConvertAllToMPB() {
  if (!ConvertMPB) ConvertMPB = velk::MakeRef<velk::MaterialPropertyBlock>();
  for (auto* map : {&timeOffset, &animSpeed, &frameCount, &animAlpha, &beginTime, &endTime})
    map->Clear();
  TranMatrix.clear();
  for (const auto& entry : RenderMPBlock) {
    if (entry.value) Read(entry.key, *entry.value);
    const velk::Weak<velk::Transform>* tran = TranDic.Find(entry.key);
    TranMatrix.push_back(tran ? MatrixOf(*tran) : MatrixOf({}));
  }
  WriteArrays();
  return ConvertMPB.Get();
}

// Rereads one instance's block, yet rebuilds the arrays for the whole group because WriteArrays
// clears them. The other instances keep the values of their last read, even if their blocks have
// changed since.
velk::MaterialPropertyBlock* SoldierDrawData::ConvertToMPB(int32_t key) {
  if (!ConvertMPB) ConvertMPB = velk::MakeRef<velk::MaterialPropertyBlock>();
  if (const velk::Ref<velk::MaterialPropertyBlock>* block = RenderMPBlock.Find(key);
      block && *block)
    Read(key, **block);
  WriteArrays();
  return ConvertMPB.Get();
}

InstanceDrawManager::~InstanceDrawManager() = default;

// The table owns the group; the pointer is good until the last instance is unregistered or Destroy
// runs, unless the caller holds its own reference.
SoldierDrawData* InstanceDrawManager::Group(const std::string& tag) const {
  auto found = _drawDatas.find(tag);
  return found == _drawDatas.end() ? nullptr : found->second.Get();
}

int32_t InstanceDrawManager::Register(const std::string& tag, velk::Mesh* renderMesh,
                                      velk::Material* renderMat, velk::Transform* tran,
                                      velk::MaterialPropertyBlock* mpb, bool isNeedConvert) {
  return AddInstance<SoldierDrawData>(_drawDatas, tag, tran, mpb, isNeedConvert, [&] {
    auto group = velk::MakeRef<SoldierDrawData>();
    group->RenderMat = velk::Ref<velk::Material>(renderMat);
    group->RenderMesh = velk::Ref<velk::Mesh>(renderMesh);
    return group;
  });
}

void InstanceDrawManager::Unregister(const std::string& tag, int32_t key, bool isNeedConvert) {
  RemoveInstance(_drawDatas, tag, key, isNeedConvert);
}

// Converts at once rather than marking the instance for later. An unknown tag or key does nothing.
void InstanceDrawManager::SetInstanceDirty(const std::string& tag, int32_t key) {
  if (SoldierDrawData* group = Group(tag); group && group->RenderMPBlock.Contains(key))
    group->ConvertToMPB(key);
}

void InstanceDrawManager::ForceConvertAllToMPB(const std::string& tag) {
  if (SoldierDrawData* group = Group(tag)) group->ConvertAllToMPB();
}

void InstanceDrawManager::Tick(float deltaTime) { DrawGroups(_drawDatas); }

void InstanceDrawManager::Destroy() { _drawDatas.clear(); }

InstanceShadowManager::~InstanceShadowManager() = default;

SoldierShadowData* InstanceShadowManager::Group(const std::string& tag) const {
  auto found = _drawDatas.find(tag);
  return found == _drawDatas.end() ? nullptr : found->second.Get();
}

// Each call for SOLDIER makes a separate material; Register calls it once per new group. The
// shadow settings come after the copy so that values copied from the model's material cannot
// replace them.
velk::Ref<velk::Material> InstanceShadowManager::GetShadowMaterialByType(
    ShadowType shadowType, velk::Material* renderMat) {
  if (shadowType != ShadowType::SOLDIER) return {};
  auto material = velk::MakeRef<velk::Material>(velk::Shader::Find(kShadowShader));
  if (renderMat) material->CopyPropertiesFromMaterial(*renderMat);
  material->SetRenderQueue(kShadowQueue);
  material->SetColor("_ShadowColor", {0.0f, 0.0f, 0.0f, 1.0f});
  material->SetFloat("_ShadowFalloff", kShadowFalloff);
  material->SetFloat("_GroundHeight", 0.0f);
  return material;
}

int32_t InstanceShadowManager::Register(const std::string& tag, velk::Mesh* renderMesh,
                                        velk::Material* renderMat, velk::Transform* tran,
                                        velk::MaterialPropertyBlock* mpb, ShadowType shadowType,
                                        bool isNeedConvert) {
  return AddInstance<SoldierShadowData>(_drawDatas, tag, tran, mpb, isNeedConvert, [&] {
    auto group = velk::MakeRef<SoldierShadowData>();
    group->RenderMat = GetShadowMaterialByType(shadowType, renderMat);
    group->RenderMesh = velk::Ref<velk::Mesh>(renderMesh);
    return group;
  });
}

void InstanceShadowManager::Unregister(const std::string& tag, int32_t key, bool isNeedConvert) {
  RemoveInstance(_drawDatas, tag, key, isNeedConvert);
}

void InstanceShadowManager::SetInstanceDirty(const std::string& tag, int32_t key) {
  if (SoldierShadowData* group = Group(tag); group && group->RenderMPBlock.Contains(key))
    group->ConvertToMPB(key);
}

void InstanceShadowManager::ForceConvertAllToMPB(const std::string& tag) {
  if (SoldierShadowData* group = Group(tag)) group->ConvertAllToMPB();
}

void InstanceShadowManager::Tick(float deltaTime) { DrawGroups(_drawDatas); }

void InstanceShadowManager::Destroy() { _drawDatas.clear(); }
