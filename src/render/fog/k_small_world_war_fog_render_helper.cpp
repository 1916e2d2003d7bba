/*
 * Keeps the visible ranges as matrices keyed by id and serves them as a flat list for instanced
 * drawing. Adding or removing a range changes the map and raises the dirty flag; GetMatrices
 * copies the map's values into the list when next called, so several changes between two calls
 * cost one rebuild.
 */
#include "render/fog/k_small_world_war_fog_render_helper.h"

#include "engine/gfx/camera.h"
#include "render/feature/i_manual_update.h"

KSmallWorldWarFogRenderHelper* KSmallWorldWarFogRenderHelper::Instance() {
  static const velk::Ref<KSmallWorldWarFogRenderHelper> registry =
      velk::MakeRef<KSmallWorldWarFogRenderHelper>();
  return registry.Get();
}

void KSmallWorldWarFogRenderHelper::Init(velk::Camera* mainCamera) {
  if (!mainCamera) return;
  mainCamera->Settings().featureMask |= static_cast<int>(EnumFeatureMask::WarFog);
}

void KSmallWorldWarFogRenderHelper::AddVisibleRangeData(int64_t id, velk::Vector3 position,
                                                        float radius) {
  _isDirty = true;
  velk::Matrix4x4 matrix = velk::Matrix4x4::Identity();
  // Radius 5 at (10, 0, 20) gives 5 on the diagonal and 10, 0, 20 in the last column: scale first,
  // then move.
  matrix.m00 = radius;
  matrix.m11 = radius;
  matrix.m22 = radius;
  matrix.m03 = position.x;
  matrix.m13 = position.y;
  matrix.m23 = position.z;
  _matricesDict.Set(id, matrix);
}

void KSmallWorldWarFogRenderHelper::AddVisibleRangeData(const std::vector<WarFogData>& datas) {
  for (const WarFogData& data : datas)
    AddVisibleRangeData(data.id, data.position, data.radius);
}

void KSmallWorldWarFogRenderHelper::DelVisibleRangeData(int64_t id) {
  _isDirty = true;
  _matricesDict.Remove(id);
}

const std::vector<velk::Matrix4x4>& KSmallWorldWarFogRenderHelper::GetMatrices() {
  if (_isDirty) {
    _matricesList = _matricesDict.Values();
    _isDirty = false;
  }
  return _matricesList;
}
