/*
 * Renders the war fog in two steps inside one command buffer: the registry's ranges into a
 * temporary texture, then a ground plane that reads it into the camera's target. The material and
 * range mesh are taken from the settings' object once, when Create builds the pass.
 * AddRenderPasses checks the registry and queues the pass, Execute records both steps, and
 * FrameCleanup gives the temporary texture back.
 */
#include "render/fog/k_small_world_war_fog_render_feature.h"

#include <cmath>

#include "engine/gfx/command_buffer.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "render/feature/i_manual_update.h"
#include "render/fog/k_small_world_war_fog_render_helper.h"

namespace {
const int kWarFogTexture = velk::PropertyToID("_SmallWorldWarFogTexture");
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kPlaneCover = 8.0f;
}  // namespace

void KSmallWorldWarFogRenderFeature::Create() {
  m_ScriptablePass = velk::MakeRef<KSmallWorldWarFogRenderPass>(m_Settings);
}

void KSmallWorldWarFogRenderFeature::AddRenderPasses(velk::ScriptableRenderer& renderer,
                                                     velk::RenderingData& data) {
  if (!m_ScriptablePass || !feature_camera::IsBase(data.cameraData) || !m_Settings.Object) return;
  KSmallWorldWarFogRenderHelper* ranges = KSmallWorldWarFogRenderHelper::Instance();
  if (!ranges->GetEnable()) return;
  // The result is not used here: the call rebuilds the cached list if ranges have changed, so the
  // call in Execute finds it ready.
  ranges->GetMatrices();
  renderer.EnqueuePass(m_ScriptablePass.Get());
}

KSmallWorldWarFogRenderFeature::KSmallWorldWarFogRenderPass::KSmallWorldWarFogRenderPass(
    const Settings& settings)
    : rtSize(settings.rtSize), rtId(kWarFogTexture) {
  SetRenderPassEvent(velk::RenderPassEvent::kAfterRenderingOpaques);
  SetProfilingName("SmallWorldWarFog");
  velk::SceneObject* object = settings.Object.Get();
  if (!object) return;
  velk::Transform* root = object->GetTransform();
  if (auto* renderer = root->GetComponentInChildren<velk::MeshRenderer>(true))
    fogMaterial = velk::Ref<velk::Material>(renderer->GetSharedMaterial());
  if (auto* filter = root->GetComponentInChildren<velk::MeshFilter>(true))
    visibleRangeMesh = velk::Ref<velk::Mesh>(filter->GetSharedMesh());
}

void KSmallWorldWarFogRenderFeature::KSmallWorldWarFogRenderPass::Configure(velk::CommandBuffer&,
                                                                            velk::RenderingData&) {}

void KSmallWorldWarFogRenderFeature::KSmallWorldWarFogRenderPass::Execute(
    velk::ScriptableRenderContext& context, velk::RenderingData& data) {
  const auto& matrices = KSmallWorldWarFogRenderHelper::Instance()->GetMatrices();
  velk::Camera* camera = data.cameraData.camera;
  // Leaving here skips the plane as well as the ranges, so with no ranges the ground gets no fog
  // at all.
  if (matrices.empty() || !fogMaterial || !visibleRangeMesh || !camera) return;
  auto buffer = velk::CommandBufferPool::Get("SmallWorldWarFog");
  buffer->GetTemporaryRT(rtId, std::max(1, rtSize.x), std::max(1, rtSize.y), 0,
                         velk::FilterMode::Bilinear, velk::TextureFormat::R8);
  buffer->SetRenderTarget(rtId);
  buffer->ClearRenderTarget(true, true, velk::Color::Clear());
  // One material serves both steps: its pass 0 draws the ranges here and its pass 1 draws the
  // plane below.
  buffer->DrawMeshInstanced(visibleRangeMesh.Get(), 0, fogMaterial.Get(), 0, matrices);
  // Back to the camera's own colour target, whose depth keeps the fog under what stands on the
  // ground.
  buffer->SetRenderTarget(velk::RenderTargetIdentifier::CameraTarget());
  buffer->SetViewport({static_cast<float>(data.cameraData.pixelRect.x),
                       static_cast<float>(data.cameraData.pixelRect.y),
                       static_cast<float>(data.cameraData.pixelRect.width),
                       static_cast<float>(data.cameraData.pixelRect.height)});
  // Bound only after the target has changed, so the texture is not read while it is still being
  // drawn into.
  buffer->SetGlobalTexture(kWarFogTexture, velk::RenderTargetIdentifier(rtId));
  buffer->DrawMesh(PlaneMesh(), GetPlaneL2W(*camera), fogMaterial.Get(), 0, 1);
  context.ExecuteCommandBuffer(*buffer);
  velk::CommandBufferPool::Release(buffer.Get());
}

void KSmallWorldWarFogRenderFeature::KSmallWorldWarFogRenderPass::FrameCleanup(
    velk::CommandBuffer& buffer) {
  buffer.ReleaseTemporaryRT(rtId);
}

velk::Matrix4x4 KSmallWorldWarFogRenderFeature::KSmallWorldWarFogRenderPass::GetPlaneL2W(
    const velk::Camera& camera) {
  velk::Transform* transform = camera.GetTransform();
  velk::Vector3 position = transform->GetPosition();
  velk::Vector3 forward = transform->GetForward();
  // The view ray meets height 0 at position - forward * t. From (0, 10, 0) looking straight down,
  // forward is (0, -1, 0), t is -10 and ground is (0, 0, 0).
  float t = position.y / forward.y;
  velk::Vector3 ground = position - forward * t;
  float distance = (position - ground).Magnitude();
  // Half the field of view gives half the view's height at that distance. At distance 10 and 60
  // degrees, 10 * 0.577 * 8 is a side of about 46, four times the view's full height of 11.5.
  float side =
      distance * std::tan(camera.GetFieldOfView() * kDegreesToRadians * 0.5f) * kPlaneCover;
  return velk::Matrix4x4::TRS(ground, velk::Quaternion::Identity(), {side, 1.0f, side});
}

velk::Mesh* KSmallWorldWarFogRenderFeature::KSmallWorldWarFogRenderPass::PlaneMesh() {
  // Built on first use and then kept by the pass, so later frames draw the same mesh.
  if (_planeMesh) return _planeMesh.Get();
  _planeMesh = velk::MakeRef<velk::Mesh>();
  // A square of side 1 centred on the origin, so the x and z scale from GetPlaneL2W is its full
  // width in the world.
  const velk::Vector3 vertices[4] = {
      {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}};
  const velk::Vector2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  const int triangles[6] = {0, 1, 2, 2, 3, 0};
  _planeMesh->SetVertices(vertices);
  _planeMesh->SetUVs(0, uvs);
  _planeMesh->SetTriangles(triangles);
  _planeMesh->SetName("WarFogPlane");
  return _planeMesh.Get();
}
