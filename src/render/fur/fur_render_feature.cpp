/*
 * Draws the filtered renderers repeatedly in one pass, raising a global shader value between the
 * draws. Create builds the pass from the settings and records the feature as the current instance;
 * queue range, layer mask and pass names are fixed then, while AddRenderPasses hands the layer
 * count over again whenever it runs.
 */
#include "render/fur/fur_render_feature.h"

#include "engine/gfx/command_buffer.h"

namespace {
const int kFurStep = velk::PropertyToID("_FurStep");
}  // namespace

void FurRenderFeature::Create() {
  _instance = velk::Weak<FurRenderFeature>(this);
  m_ScriptablePass = velk::MakeRef<FurRenderPass>(settings);
  m_ScriptablePass->SetRenderPassEvent(settings.PassEvent);
}

void FurRenderFeature::AddRenderPasses(velk::ScriptableRenderer& renderer, velk::RenderingData&) {
  if (!m_ScriptablePass) return;
  m_ScriptablePass->SetLayerNum(settings.PassLayerNum);
  renderer.EnqueuePass(m_ScriptablePass.Get());
}

FurRenderFeature::FurRenderPass::FurRenderPass(const PassSettings& settings)
    : m_ProfilerTag(settings.passTag),
      _layers(settings.PassLayerNum),
      m_ShaderTagIdList(settings.filterSettings.PassNames) {
  SetProfilingName(m_ProfilerTag);
  filter.renderQueueRange = {settings.QueueMin, settings.QueueMax};
  filter.layerMask = settings.filterSettings.LayerMask;
}

void FurRenderFeature::FurRenderPass::Execute(velk::ScriptableRenderContext& context,
                                              velk::RenderingData& data) {
  _lastShells = 0;
  if (m_ShaderTagIdList.empty()) return;
  auto buffer = velk::CommandBufferPool::Get(m_ProfilerTag);
  // Only the first pass name is drawn: the fur shader's shell pass.
  velk::DrawingSettings drawing;
  drawing.passNames = {m_ShaderTagIdList.front()};
  drawing.sorting = velk::SortingCriteria::CommonOpaque;
  const int shells = _layers;
  const float step = shells > 0 ? 1.0f / static_cast<float>(shells) : 0.0f;
  // The i == 0 test gives one draw even for a count of zero or less, with step 0. A count of 20
  // makes step 0.05 and the values 0, 0.05 and so on up to 0.95.
  for (int i = 0; i == 0 || i < shells; ++i) {
    // The buffer is reused, so it is emptied first; otherwise each shell would submit the earlier
    // values again.
    buffer->Clear();
    buffer->SetGlobalFloat(kFurStep, static_cast<float>(i) * step);
    // Submitted before DrawRenderers, so that this shell's value is in force for its draw.
    context.ExecuteCommandBuffer(*buffer);
    context.DrawRenderers(data.cullResults, drawing, filter);
    ++_lastShells;
  }
  velk::CommandBufferPool::Release(buffer.Get());
}
