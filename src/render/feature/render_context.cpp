/*
 * Keeps a priority-ordered list of renders and runs it for each camera the pipeline announces.
 * Begin hooks the free function RenderForCamera to the event, and that forwards to Render on the
 * single instance; End unhooks it. The list holds plain pointers, so a render must be unregistered
 * before it is destroyed.
 */
#include "render/feature/render_context.h"

#include <algorithm>

#include "engine/gfx/pipeline/render_pipeline.h"

namespace {
void RenderForCamera(velk::ScriptableRenderContext* context, velk::Camera* camera) {
  RenderContext::Instance()->Render(context, camera);
}
}  // namespace

RenderContext* RenderContext::Instance() {
  static const velk::Ref<RenderContext> context = velk::MakeRef<RenderContext>();
  return context.Get();
}

void RenderContext::Begin() {
  if (_hasDelegate) return;
  velk::RenderPipeline::BeginCameraRendering().Add(&RenderForCamera);
  _hasDelegate = true;
}

void RenderContext::End() {
  if (!_hasDelegate) return;
  velk::RenderPipeline::BeginCameraRendering().Remove(&RenderForCamera);
  _hasDelegate = false;
}

void RenderContext::Register(ICommandBufferRender* render) {
  if (!render) return;
  if (std::find(cmdRenders.begin(), cmdRenders.end(), render) != cmdRenders.end()) return;
  // Priority is read only at registration; a later SetPriority does not move the entry.
  const int priority = render->GetPriority();
  auto at = std::find_if(cmdRenders.begin(), cmdRenders.end(), [&](ICommandBufferRender* entry) {
    return entry->GetPriority() >= priority;
  });
  // With priorities 10 and 20 listed, a new 20 goes before the old 20, and a 30 goes to the end.
  cmdRenders.insert(at, render);
}

void RenderContext::UnRegister(ICommandBufferRender* render) {
  auto at = std::find(cmdRenders.begin(), cmdRenders.end(), render);
  if (at != cmdRenders.end()) cmdRenders.erase(at);
}

void RenderContext::Release() { cmdRenders.clear(); }

void RenderContext::Render(velk::ScriptableRenderContext* context, velk::Camera* camera) {
  // A render may register or unregister others while it runs: walk a copy of the count taken now.
  const size_t count = cmdRenders.size();
  for (size_t i = 0; i < count && i < cmdRenders.size(); ++i)
    cmdRenders[i]->Render(context, camera);
}
