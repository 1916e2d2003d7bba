/*
 * Draws the casters of each visible slice into the shadow atlas, then draws the slices' light
 * boxes with a material that turns the atlas into shadows on the scene. Each feature creates its
 * pass once and enqueues it for cameras that qualify. The two passes meet only in the job manager
 * and in global shader properties: the atlas pass updates the manager while it is configured, and
 * the resolve reads the resulting arrays, so the atlas pass has to come first in the frame.
 */
#include "render/shadow/per_object_shadow_renderer_feature.h"

#include <algorithm>

#include "engine/gfx/command_buffer.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/math/rect.h"
#include "render/feature/i_manual_update.h"

namespace Velk::RenderFeature {
namespace {

const int kShadowColor = velk::PropertyToID("_ShadowColor");
const int kWorldToUV = velk::PropertyToID(PerObjectShadowJobManager::s_WorldToUVMatrix);
const int kSliceUVOffsetExtend =
    velk::PropertyToID(PerObjectShadowJobManager::s_SliceUVOffsetExtend);
const int kTexelSize = velk::PropertyToID(PerObjectShadowJobManager::s_TexelSize);

/// A pooled buffer that goes back to the pool however the pass leaves.
class PooledBuffer {
 public:
  explicit PooledBuffer(const char* name) : _buffer(velk::CommandBufferPool::Get(name)) {}
  ~PooledBuffer() { velk::CommandBufferPool::Release(_buffer.Get()); }
  // A copy would release the same buffer to the pool twice.
  PooledBuffer(const PooledBuffer&) = delete;
  PooledBuffer& operator=(const PooledBuffer&) = delete;
  velk::CommandBuffer* operator->() const { return _buffer.Get(); }
  velk::CommandBuffer& operator*() const { return *_buffer; }

 private:
  velk::Ref<velk::CommandBuffer> _buffer;
};

}  // namespace

// Both features ask this one question, so a camera gets the atlas and the resolve together or
// neither.
bool TakesPerObjectShadows(const velk::CameraData& camera) {
  return feature_camera::IsBase(camera) && camera.useExternalShadow &&
         feature_camera::HasBit(camera, EnumFeatureMask::HomePerObjShadow);
}

// Building the pass is also what hands the settings to the job manager, through the constructor.
void PerObjectShadowRendererFeature::Create() {
  perObjectShadowPass =
      velk::MakeRef<PerObjectShadowPass>(perObjectShadowSettings, renderPassEvent);
}

void PerObjectShadowRendererFeature::AddRenderPasses(velk::ScriptableRenderer& renderer,
                                                     velk::RenderingData& data) {
  if (!perObjectShadowPass || !TakesPerObjectShadows(data.cameraData)) return;
  renderer.EnqueuePass(perObjectShadowPass.Get());
}

PerObjectShadowPass::PerObjectShadowPass(const PerObjectShadowSettings& passSettings,
                                         int renderPassEvent)
    : atlasHandle(velk::PropertyToID(PerObjectShadowJobManager::s_PerObjectShadowAtlas)),
      settings(passSettings) {
  SetRenderPassEvent(renderPassEvent);
  SetProfilingName(kProfilingName);
  PerObjectShadowJobManager::Instance()->SetSetting(settings);
}

// The slices are updated before the texture is requested because packing may enlarge the atlas:
// with 512 and 128 configured, 17 visible small slices need a 1024 texture. Clearing all of it
// also empties the strips between slots.
void PerObjectShadowPass::Configure(velk::CommandBuffer& cmd, velk::RenderingData&) {
  const int atlas = static_cast<int>(settings.atlasResolution);
  const int slice = static_cast<int>(settings.sliceResolution);
  // A slice larger than the atlas leaves the frame without an atlas; the execution then draws
  // nothing.
  _hasAtlas = slice > 0 && atlas / slice >= 1;
  if (!_hasAtlas) return;
  PerObjectShadowJobManager* manager = PerObjectShadowJobManager::Instance();
  manager->UpdateSliceData();
  const int resolution = manager->GetAtlasResolution().x;
  cmd.GetTemporaryRT(atlasHandle, resolution, resolution, 16, velk::FilterMode::Bilinear,
                     velk::TextureFormat::Depth16);
  atlasTextureId = velk::RenderTargetIdentifier(atlasHandle);
  cmd.SetRenderTarget(atlasTextureId);
  cmd.ClearRenderTarget(true, true, velk::Color{0, 0, 0, 1});
}

void PerObjectShadowPass::Execute(velk::ScriptableRenderContext& context,
                                  velk::RenderingData& data) {
  // Reset ahead of the early return, so a frame without an atlas reports no draws.
  _draws = 0;
  PerObjectShadowJobManager* manager = PerObjectShadowJobManager::Instance();
  if (!_hasAtlas || manager->GetSliceDataList().empty()) return;
  PooledBuffer buffer(kProfilingName);
  buffer->SetGlobalTexture(atlasHandle, atlasTextureId);
  const auto& slices = manager->GetSliceDataList();
  std::span<SliceDataPerFrame> records = manager->GetSliceDataPerFrameList();
  velk::Material* depth = settings.depthMaterial.Get();
  for (size_t i = 0; i < slices.size() && i < records.size(); ++i) {
    // The same index names the same object in both lists, so the record's slot and matrices belong
    // to the renderers drawn below.
    const SliceDataPerFrame& record = records[i];
    if (record.disabled) continue;
    const auto size = static_cast<float>(record.sliceResolution);
    buffer->SetViewport({static_cast<float>(record.sliceOffset.x),
                         static_cast<float>(record.sliceOffset.y), size, size});
    buffer->SetViewProjectionMatrices(record.shadowViewMatrix, record.shadowProjMatrix);
    // Submits this slice's viewport and matrices, preceded by the draws recorded for the slice
    // before it; the last slice's draws leave with the final submit after the loop. Without the
    // clear that follows, earlier commands would be submitted again.
    context.ExecuteCommandBuffer(*buffer);
    buffer->Clear();
    if (!depth) continue;
    for (const auto& weak : slices[i].renderers) {
      velk::Renderer* renderer = weak.Get();
      if (!renderer || !renderer->IsEnabled()) continue;
      buffer->DrawRenderer(renderer, depth, 0, 0);
      ++_draws;
    }
  }
  // Puts the camera's matrices back, as later passes would otherwise draw with the last slice's
  // light view.
  buffer->SetViewProjectionMatrices(data.cameraData.view, data.cameraData.projection);
  context.ExecuteCommandBuffer(*buffer);
}

void PerObjectShadowResolveRendererFeature::Create() {
  perObjectShadowResolvePass =
      velk::MakeRef<PerObjectShadowResolvePass>(perObjectShadowResolveSettings);
}

void PerObjectShadowResolveRendererFeature::AddRenderPasses(velk::ScriptableRenderer& renderer,
                                                            velk::RenderingData& data) {
  if (!perObjectShadowResolvePass || !TakesPerObjectShadows(data.cameraData)) return;
  // The resolve finds each covered pixel's world position from the scene's depth.
  data.cameraData.requiresDepthTexture = true;
  renderer.EnqueuePass(perObjectShadowResolvePass.Get());
}

PerObjectShadowResolvePass::PerObjectShadowResolvePass(
    const PerObjectShadowResolveSettings& settings)
    : Impl(PerObjectShadowJobManager::Instance()),
      sssmHandle(velk::PropertyToID(PerObjectShadowJobManager::s_ScreenSpaceShadowmap)),
      resolveSettings(settings),
      block(velk::MakeRef<velk::MaterialPropertyBlock>()) {
  SetRenderPassEvent(settings.renderPassEvent);
  SetProfilingName(kProfilingName);
}

// Without the render texture no target is set here, and the boxes go to whatever is bound. The
// size is at least 1 by 1 even for an empty pixel rectangle, and white remains wherever no box is
// drawn.
void PerObjectShadowResolvePass::Configure(velk::CommandBuffer& cmd, velk::RenderingData& data) {
  if (!resolveSettings.resolveToRenderTexture) return;
  const velk::RectInt& target = data.cameraData.pixelRect;
  cmd.GetTemporaryRT(sssmHandle, std::max(1, target.width), std::max(1, target.height), 0,
                     velk::FilterMode::Bilinear, resolveSettings.renderTextureFormat);
  sssmTextureId = velk::RenderTargetIdentifier(sssmHandle);
  cmd.SetRenderTarget(sssmTextureId);
  cmd.ClearRenderTarget(true, true, velk::Color{1, 1, 1, 1});
}

void PerObjectShadowResolvePass::Execute(velk::ScriptableRenderContext& context,
                                         velk::RenderingData&) {
  _boxes = 0;
  velk::Material* material = resolveSettings.resolveMat.Get();
  // Leaving here keeps the colour flag raised, so a change of colour waits until there is a
  // material to take it.
  if (!material) return;
  PerObjectShadowJobManager* manager = Impl;
  PooledBuffer buffer(kProfilingName);
  if (resolveSettings.resolveToRenderTexture) buffer->SetGlobalTexture(sssmHandle, sssmTextureId);
  const std::vector<velk::Matrix4x4>& toUV = manager->WorldToAtlasUVMatrixArray();
  // The material is written only after a change; until SetShadowColor is first called it keeps its
  // own colour.
  if (manager->ShadowColorChanged()) {
    material->SetColor(kShadowColor, manager->ShadowColor());
    manager->SetShadowColorChanged(false);
  }
  // With no visible slice nothing is drawn, yet the buffer is still submitted, so shaders can read
  // the cleared texture when one is used.
  if (!toUV.empty()) {
    // Instance n takes its box, atlas matrix and slot rectangle from entry n of three arrays,
    // which match because the manager filters them alike.
    const std::vector<velk::Matrix4x4>& boxes = manager->FrustumLocalToWorldMatrixArray();
    const std::vector<velk::Vector4>& extents = manager->SliceUVOffsetExtendArray();
    // The block is kept between frames, so the last frame's values are dropped first.
    block->Clear();
    block->Values().SetMatrixArray(kWorldToUV, toUV);
    block->Values().SetVectorArray(kSliceUVOffsetExtend, extents);
    const velk::Vector2 texel = manager->TexelSize();
    buffer->SetGlobalVector(kTexelSize, {texel.x, texel.y, 0, 0});
    buffer->DrawMeshInstanced(PerObjectShadowJobManager::FrustumCube(), 0, material, 0, boxes,
                              block.Get());
    _boxes = static_cast<int>(boxes.size());
  }
  context.ExecuteCommandBuffer(*buffer);
}

}  // namespace Velk::RenderFeature
