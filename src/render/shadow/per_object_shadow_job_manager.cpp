/*
 * Gives each registered object a square in one shared shadow atlas, along with the matrices to
 * draw it and read it back. An update measures the live renderers, fits a light-aligned box around
 * each object and culls it in parallel, packs what is left one by one, then derives atlas
 * coordinates in parallel. Slices and their frame records are matched by index alone, so code that
 * adds, removes or reorders entries must treat both lists alike.
 */
#include "render/shadow/per_object_shadow_job_manager.h"

#include <algorithm>
#include <cmath>

#include "common/camera/camera_manager.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/jobs/parallel.h"
#include "engine/math/bounds.h"
#include "engine/particles/particle_system_renderer.h"
#include "engine/scene/transform.h"

namespace {

using Float3 = SliceDataPerFrame::Float3;

Float3 ToFloat3(velk::Vector3 v) { return {v.x, v.y, v.z}; }
velk::Vector3 ToVector3(Float3 v) { return {v.x, v.y, v.z}; }

std::vector<velk::Weak<velk::Renderer>> WithoutParticles(const std::vector<velk::Renderer*>& list) {
  std::vector<velk::Weak<velk::Renderer>> out;
  for (velk::Renderer* renderer : list) {
    if (!renderer || dynamic_cast<velk::ParticleSystemRenderer*>(renderer)) continue;
    out.emplace_back(renderer);
  }
  return out;
}

/// A skinned renderer's bounds grow with its root bone's scale; the slice fits the unscaled pose.
velk::Bounds MeasuredBounds(velk::Renderer& renderer) {
  velk::Bounds bounds = renderer.GetBounds();
  auto* skinned = dynamic_cast<velk::SkinnedMeshRenderer*>(&renderer);
  if (skinned && skinned->IsEnabled() && skinned->GetRootBone()) {
    velk::Vector3 scale = skinned->GetRootBone()->GetLossyScale();
    // Dividing by the smallest axis gives the largest result, so an uneven scale yields a roomy
    // box, not a tight one: scale (2, 4, 2) halves the extents on all axes. A scale near zero
    // skips the division.
    float smallest = std::min({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    if (smallest > 1e-6f) bounds.extents = bounds.extents / smallest;
  }
  return bounds;
}

/// The world-to-light view centred on `p` with rotation `q`; light space looks down +z.
velk::Matrix4x4 LightView(velk::Vector3 p, velk::Quaternion q) {
  return velk::Matrix4x4::Rotate(velk::Quaternion::Inverse(q)) * velk::Matrix4x4::Translate(-p);
}

// Measures the eight world corners in a light view centred on the bounds, then moves the view to
// the near face of that box, so that depth starts at 0 there.
void FitLightBox(SliceDataPerFrame& r, velk::Quaternion rotation, float padding,
                 float frustumExtend) {
  velk::Vector3 center = ToVector3(r.boundsWS_center);
  r.shadowViewToWorldMatrixForBounds = LightView(center, rotation).Inverse();
  velk::Matrix4x4 toView = LightView(center, rotation);
  velk::Vector3 lo = ToVector3(r.boundsWS_min);
  velk::Vector3 hi = ToVector3(r.boundsWS_max);
  velk::Vector3 vmin{1e30f, 1e30f, 1e30f};
  velk::Vector3 vmax{-1e30f, -1e30f, -1e30f};
  for (int i = 0; i < 8; ++i) {
    velk::Vector3 corner{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
    velk::Vector3 v = toView.MultiplyPoint(corner);
    vmin = velk::Vector3::Min(vmin, v);
    vmax = velk::Vector3::Max(vmax, v);
  }
  velk::Vector3 extents = (vmax - vmin) * 0.5f;
  velk::Vector3 boxCenter = (vmax + vmin) * 0.5f;
  r.boundsSVS_extents = ToFloat3(extents);
  r.boundsSVS_size = ToFloat3(extents * 2.0f);
  r.boundsSVS_center = ToFloat3(boxCenter);
  velk::Vector3 nearCenter = r.shadowViewToWorldMatrixForBounds.MultiplyPoint(
      {boxCenter.x, boxCenter.y, boxCenter.z - extents.z});
  r.nearPlaneCenterWS = ToFloat3(nearCenter);
  r.shadowViewMatrix = LightView(nearCenter, rotation);
  // Padding is in world units here, while Pack reads the same number as a fraction of the slot. A
  // positive padding also keeps the scale finite for bounds of zero size.
  float ex = extents.x + padding;
  float ey = extents.y + padding;
  float depth = std::max(2.0f * extents.z, 1e-4f);
  velk::Matrix4x4 proj = velk::Matrix4x4::Zero();
  proj.m00 = 1.0f / ex;
  proj.m11 = 1.0f / ey;
  // Maps view z from 0..depth to -1..1: with a depth of 10 the factor is 0.2, so z = 0 gives -1
  // and z = 10 gives 1.
  proj.m22 = 2.0f / depth;
  proj.m23 = -1.0f;
  proj.m33 = 1.0f;
  r.shadowProjMatrix = proj;
  // Scaling the columns of the inverse view turns the cube of FrustumCube into the light box. The
  // extension goes to the z column alone, so the box keeps its near face and reaches past the
  // object along the light, over what lies behind it.
  velk::Matrix4x4 box = r.shadowViewMatrix.Inverse();
  velk::Vector3 size = extents * 2.0f;
  box.m00 *= size.x;
  box.m10 *= size.x;
  box.m20 *= size.x;
  box.m01 *= size.y;
  box.m11 *= size.y;
  box.m21 *= size.y;
  box.m02 *= size.z + frustumExtend;
  box.m12 *= size.z + frustumExtend;
  box.m22 *= size.z + frustumExtend;
  r.frustumLocalToWorldMatrix = box;
}

bool Inside(velk::Vector4 area, float x, float z) {
  return x >= area.x && x <= area.z && z >= area.y && z <= area.w;
}

// An object stays when at least one corner of its ground rectangle is in the area; height plays no
// part. The flag is written anew each update, so a slice that Pack left out is tried again.
void Cull(SliceDataPerFrame& r, velk::Vector4 area) {
  const Float3& lo = r.boundsWS_min;
  const Float3& hi = r.boundsWS_max;
  r.disabled = !(Inside(area, lo.x, lo.z) || Inside(area, hi.x, hi.z) || Inside(area, lo.x, hi.z) ||
                 Inside(area, hi.x, lo.z));
}

void Resolve(SliceDataPerFrame& r, int atlas) {
  velk::Matrix4x4 clip = r.apiAwareProjMatrix * r.shadowViewMatrix;
  float* m = &clip.m00;
  // Each column: x and y from clip space to 0..1.
  for (int c = 0; c < 4; ++c) {
    // A column is four floats in a row, so `col[3]` belongs to the w row; adding it before halving
    // is the matrix form of (x + 1) / 2. Depth keeps its -1..1 range.
    float* col = m + c * 4;
    col[0] = (col[0] + col[3]) * 0.5f;
    col[1] = (col[1] + col[3]) * 0.5f;
  }
  float resolution = static_cast<float>(atlas);
  // Uses the drawn size, not the slot: 126 texels of a 512 atlas give 0.246, while an offset of
  // 128 gives 0.25.
  float extend = static_cast<float>(r.sliceResolution) / resolution;
  r.sliceUVOffsetExtend = {static_cast<float>(r.sliceOffset.x) / resolution,
                           static_cast<float>(r.sliceOffset.y) / resolution, extend, extend};
  r.worldToAtlasUVMatrix =
      velk::Matrix4x4::Translate({r.sliceUVOffsetExtend.x, r.sliceUVOffsetExtend.y, 0}) *
      velk::Matrix4x4::Scale({extend, extend, 1}) * clip;
}

}  // namespace

velk::Quaternion PerObjectShadowSettings::LightRotation() const {
  if (lightDirectionFrom != LightDirectionFrom::EulerAngles) return velk::Quaternion::Identity();
  return velk::Quaternion::Euler(eulerAngles);
}

int SliceData::SetRenders(std::vector<velk::Renderer*> list, bool replace, bool doubleRes) {
  // Ids count up from 1 over all slices, which leaves 0 for a record without an object; the array
  // getters skip those. Replacing keeps the id the caller holds.
  if (!replace) _id = ++_baseID;
  if (!list.empty() && list.front()) {
    if (auto* skinned = dynamic_cast<velk::SkinnedMeshRenderer*>(list.front())) {
      skinnedMeshRenderer = velk::Weak<velk::SkinnedMeshRenderer>(skinned);
    }
  }
  renderers = WithoutParticles(list);
  doubleResolution = doubleRes;
  return _id;
}

// The atlas size drops back to the configured one at once, undoing any growth by Pack; slots and
// matrices follow at the next update.
void PerObjectShadowJobManager::SetSetting(const PerObjectShadowSettings& settings) {
  _settingLightRotation = settings.LightRotation();
  _padding = settings.padding;
  _frustumExtend = settings.frustumExtend;
  _settingSliceResolution = static_cast<int>(settings.sliceResolution);
  _settingAtlasResolution = static_cast<int>(settings.atlasResolution);
  _currAtlasResolution = _settingAtlasResolution;
}

void PerObjectShadowJobManager::SetMainLightDirection(velk::Vector3 eulerAngles) {
  lightDirectionFrom = PerObjectShadowSettings::LightDirectionFrom::MainDirectionalLight;
  _mainLightRotation = velk::Quaternion::Euler(eulerAngles);
}

// Both lists grow together, so the object has the same index in each. Its record holds no usable
// matrices until the next update.
void PerObjectShadowJobManager::RegisterSliceData(std::vector<velk::Renderer*> renderers, int& id,
                                                  bool doubleResolution) {
  SliceData slice;
  id = slice.SetRenders(std::move(renderers), false, doubleResolution);
  _sliceDataList.push_back(std::move(slice));
  SliceDataPerFrame record;
  record.ID = id;
  _sliceDataPerFrameList.push_back(record);
}

void PerObjectShadowJobManager::ReplaceSliceData(std::vector<velk::Renderer*> renders, int id,
                                                 bool doubleResolution) {
  for (SliceData& slice : _sliceDataList) {
    if (slice.ID() != id) continue;
    slice.SetRenders(std::move(renders), true, doubleResolution);
    return;
  }
}

// The last entry fills the gap in both lists, which keeps the indices matched but changes the
// order, so callers should hold ids. An unknown id is ignored.
void PerObjectShadowJobManager::RemoveSliceData(int id) {
  for (size_t i = 0; i < _sliceDataList.size(); ++i) {
    if (_sliceDataList[i].ID() != id) continue;
    _sliceDataList[i] = std::move(_sliceDataList.back());
    _sliceDataList.pop_back();
    _sliceDataPerFrameList[i] = _sliceDataPerFrameList.back();
    _sliceDataPerFrameList.pop_back();
    return;
  }
}

void PerObjectShadowJobManager::UpdateSliceData() {
  // While paused, the records keep what the last update wrote, and the passes go on drawing with
  // the same slots and matrices.
  if (_sliceDataList.empty() || Pause) return;
  ViewPort port = CameraManager::Instance()->GetCurViewPort();
  UpdateSliceData({port.GetMin().x, port.GetMin().y, port.GetMax().x, port.GetMax().y});
}

// The phases depend on this order: measuring reads the renderers on the calling thread, culling
// decides what Pack must place, and Resolve needs the offsets and atlas size from Pack. Each
// parallel loop must be finished before the next phase reads its records.
void PerObjectShadowJobManager::UpdateSliceData(velk::Vector4 area) {
  if (_sliceDataList.empty() || Pause) return;
  _cameraViewArea = {area.x + _cameraOffset.x, area.y, area.z + _cameraOffset.x, area.w};
  for (size_t i = 0; i < _sliceDataList.size(); ++i)
    Prepare(_sliceDataList[i], _sliceDataPerFrameList[i]);
  velk::Quaternion rotation =
      lightDirectionFrom == PerObjectShadowSettings::LightDirectionFrom::MainDirectionalLight
          ? _mainLightRotation
          : _settingLightRotation;
  auto* records = _sliceDataPerFrameList.data();
  const velk::Vector4 viewArea = _cameraViewArea;
  const float padding = _padding;
  const float extend = _frustumExtend;
  velk::ParallelFor(_sliceDataPerFrameList.size(), 1, [&](size_t i) {
    FitLightBox(records[i], rotation, padding, extend);
    Cull(records[i], viewArea);
  });
  Pack();
  // Textures are drawn the right way up with the same depth range: no conversion.
  for (auto& record : _sliceDataPerFrameList) {
    if (!record.disabled) record.apiAwareProjMatrix = record.shadowProjMatrix;
  }
  const int atlas = _currAtlasResolution;
  velk::ParallelFor(_sliceDataPerFrameList.size(), 1, [&](size_t i) {
    if (!records[i].disabled) Resolve(records[i], atlas);
  });
}

void PerObjectShadowJobManager::Prepare(SliceData& slice, SliceDataPerFrame& record) const {
  velk::Bounds bounds({0, 0, 0}, {0, 0, 0});
  // The first live renderer sets the box even when it is disabled; growing the initial zero bounds
  // instead would stretch the box to the world origin. Later ones count only while enabled and
  // visible.
  bool first = true;
  for (const auto& weak : slice.renderers) {
    velk::Renderer* renderer = weak.Get();
    if (!renderer) continue;
    if (first) {
      bounds = MeasuredBounds(*renderer);
      first = false;
    } else if (renderer->IsEnabled() && renderer->IsVisible()) {
      bounds.Encapsulate(MeasuredBounds(*renderer));
    }
  }
  record.boundsWS_min = ToFloat3(bounds.Min());
  record.boundsWS_max = ToFloat3(bounds.Max());
  record.boundsWS_center = ToFloat3(bounds.center);
  // Set again on each update, because Pack overwrites it with the smaller drawn size.
  record.sliceResolution = _settingSliceResolution * (slice.doubleResolution ? 2 : 1);
}

void PerObjectShadowJobManager::Pack() {
  const int S = std::max(1, _settingSliceResolution);
  const int A = _settingAtlasResolution;
  const int perSide = A / S;
  const int capacity = perSide * perSide;
  int demand = 0;
  for (size_t i = 0; i < _sliceDataList.size(); ++i) {
    auto& record = _sliceDataPerFrameList[i];
    // A visible slice's shadow follows the pose even while its object is off screen.
    if (velk::SkinnedMeshRenderer* skinned = _sliceDataList[i].skinnedMeshRenderer.Get())
      skinned->SetUpdateWhenOffscreen(!record.disabled);
    if (!record.disabled) demand += record.sliceResolution > S ? 4 : 1;
  }
  if (demand == 0) return;
  // Demand is counted in small cells. A 512 atlas with 128 slices holds 16, so a demand of 17
  // doubles the side to 1024 and one of 65 makes it 2048, the largest step.
  _currAtlasResolution = demand > 4 * capacity ? 4 * A : demand > capacity ? 2 * A : A;
  const int R = _currAtlasResolution;
  // Slots never overlap nor leave the atlas: cells of the small slot size, taken once each. A
  // slice that finds no free slot is left out of this frame.
  const int cells = R / S;
  std::vector<bool> taken(static_cast<size_t>(cells) * cells, false);
  auto cell = [&](int cx, int cy) { return taken[static_cast<size_t>(cy) * cells + cx]; };
  auto take = [&](int x, int y, int size) {
    for (int cy = y / S; cy < (y + size) / S; ++cy)
      for (int cx = x / S; cx < (x + size) / S; ++cx)
        taken[static_cast<size_t>(cy) * cells + cx] = true;
  };
  // The offset stays at the slot's low corner while the size shrinks, leaving an empty strip
  // before the next slot in x and y: a slot of 128 with padding 0.01 loses ceil(1.28) = 2 and
  // draws 126.
  auto place = [&](SliceDataPerFrame& record, int x, int y, int slot) {
    record.sliceOffset = {x, y};
    record.sliceResolution = slot - static_cast<int>(std::ceil(_padding * slot));
  };
  // Doubled slices from the top-right corner leftwards, then the next row down.
  int big = 0;
  for (auto& record : _sliceDataPerFrameList) {
    if (record.disabled || record.sliceResolution <= S) continue;
    int s = record.sliceResolution;
    // With R = 512 and s = 256 a row holds two: the offsets run (256, 256), (0, 256), (256, 0),
    // (0, 0), and a fifth slice gets y = -256 and is disabled.
    int n = std::max(1, R / s);
    int c = big % n;
    int r = big / n;
    ++big;
    int x = R - s * (c + 1);
    int y = R - s * (r + 1);
    if (s > R || y < 0) {
      record.disabled = true;
      continue;
    }
    take(x, y, s);
    place(record, x, y, s);
  }
  // Small slices from the bottom-left corner rightwards, then the next row up, over free cells.
  int next = 0;
  for (auto& record : _sliceDataPerFrameList) {
    // A doubled slice placed above is still larger than S, for example 253 against 128, so it is
    // not placed again.
    if (record.disabled || record.sliceResolution > S) continue;
    // Cells before `next` are all taken, so the search goes on from there and never starts over.
    while (next < cells * cells && cell(next % cells, next / cells))
      ++next;
    if (next >= cells * cells) {
      record.disabled = true;
      continue;
    }
    int x = S * (next % cells);
    int y = S * (next / cells);
    take(x, y, S);
    place(record, x, y, S);
  }
}

velk::Vector2 PerObjectShadowJobManager::TexelSize() const {
  float texel = 1.0f / static_cast<float>(_currAtlasResolution);
  return {texel, texel};
}

int PerObjectShadowJobManager::validCount() const {
  int count = 0;
  for (const auto& record : _sliceDataPerFrameList)
    if (record.ID != 0 && !record.disabled) ++count;
  return count;
}

// This getter and the two below use the same test and order, so entry n is the same slice in all
// three. The reference is to a member that the next call refills.
const std::vector<velk::Matrix4x4>& PerObjectShadowJobManager::WorldToAtlasUVMatrixArray() {
  worldToAtlasUVMatrixArray.clear();
  for (const auto& record : _sliceDataPerFrameList)
    if (record.ID != 0 && !record.disabled)
      worldToAtlasUVMatrixArray.push_back(record.worldToAtlasUVMatrix);
  return worldToAtlasUVMatrixArray;
}

// The size changes only with the count, as each element is overwritten. validCount applies the
// loop's own test, which keeps `at` in range.
const std::vector<velk::Matrix4x4>& PerObjectShadowJobManager::FrustumLocalToWorldMatrixArray() {
  size_t count = static_cast<size_t>(validCount());
  if (frustumLocalToWorldMatrixArray.size() != count) frustumLocalToWorldMatrixArray.resize(count);
  size_t at = 0;
  for (const auto& record : _sliceDataPerFrameList)
    if (record.ID != 0 && !record.disabled)
      frustumLocalToWorldMatrixArray[at++] = record.frustumLocalToWorldMatrix;
  return frustumLocalToWorldMatrixArray;
}

const std::vector<velk::Vector4>& PerObjectShadowJobManager::SliceUVOffsetExtendArray() {
  sliceUVOffsetExtendArray.clear();
  for (const auto& record : _sliceDataPerFrameList)
    if (record.ID != 0 && !record.disabled)
      sliceUVOffsetExtendArray.push_back(record.sliceUVOffsetExtend);
  return sliceUVOffsetExtendArray;
}

// The flag stays up until the resolve pass has copied the colour into its material.
void PerObjectShadowJobManager::SetShadowColor(velk::Color color) {
  _shadowColor = color;
  _shadowColorChanged = true;
}

// The static keeps the reference, so callers do not own the mesh. Opposite faces list their
// corners in the same order, so one of each pair swaps two indices (4, 6, 5 against 0, 1, 2) to
// face outwards.
velk::Mesh* PerObjectShadowJobManager::FrustumCube() {
  static velk::Ref<velk::Mesh> cube = [] {
    constexpr float h = 0.5f;
    // Four corners a face, in the order the triangles below expect.
    const velk::Vector3 vertices[24] = {
        {-h, h, 1},  {-h, h, 0}, {-h, -h, 0}, {-h, -h, 1},  // x = -0.5
        {h, h, 1},   {h, h, 0},  {h, -h, 0},  {h, -h, 1},   // x = 0.5
        {-h, h, 1},  {h, h, 1},  {h, h, 0},   {-h, h, 0},   // y = 0.5
        {-h, -h, 1}, {h, -h, 1}, {h, -h, 0},  {-h, -h, 0},  // y = -0.5
        {-h, h, 0},  {h, h, 0},  {h, -h, 0},  {-h, -h, 0},  // z = 0
        {-h, h, 1},  {h, h, 1},  {h, -h, 1},  {-h, -h, 1},  // z = 1
    };
    // Outward faces wind clockwise.
    const int indices[36] = {0,  1,  2,  0,  2,  3,  4,  6,  5,  4,  7,  6,
                             8,  9,  10, 8,  10, 11, 12, 14, 13, 12, 15, 14,
                             16, 17, 18, 16, 18, 19, 20, 22, 21, 20, 23, 22};
    auto mesh = velk::MakeRef<velk::Mesh>();
    mesh->SetName("Frustum Cube");
    mesh->SetVertices(vertices);
    mesh->SetTriangles(indices);
    mesh->UploadMeshData();
    return mesh;
  }();
  return cube.Get();
}
