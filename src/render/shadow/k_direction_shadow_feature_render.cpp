/*
 * Draws the main light's casters into a pooled depth map and publishes that map, its matrix and
 * its filter values to the lit shaders. The feature enqueues its pass for base cameras that use
 * external shadows and tells it whether to draw or to keep the last map. Configure must run before
 * Execute: it prepares the light slice, settles which map is used and records success in a flag
 * that Execute obeys. The feature render manager tracks the map, so the pass asks it whether the
 * map is still its own before using it again.
 */
#include "render/shadow/k_direction_shadow_feature_render.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/log.h"
#include "engine/gfx/command_buffer.h"
#include "engine/gfx/light.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"
#include "engine/math/bounds.h"
#include "engine/scene/transform.h"
#include "render/feature/k_render_featrue_manager.h"

namespace Velk::Rendering {
namespace {

constexpr const char* kShadowsKeyword = "_MAIN_LIGHT_SHADOWS";
constexpr const char* kCascadeKeyword = "_MAIN_LIGHT_SHADOWS_CASCADE";
constexpr const char* kSoftKeyword = "_SHADOWS_SOFT";

/// Where the ray meets the plane; false when parallel or not in front of the ray's origin.
bool Hit(const velk::Plane& plane, const velk::Ray& ray, velk::Vector3& point) {
  // Solves dot(normal, point) + plane.distance = 0 along the ray. With an upward normal, plane
  // distance 0, an origin 10 units high and a direction whose y is -0.5, along is -0.5 and the hit
  // lies at -10 / -0.5 = 20 units.
  float along = velk::Vector3::Dot(plane.normal, ray.direction);
  float tolerance = std::max(1e-6f * std::abs(along), std::numeric_limits<float>::denorm_min() * 8);
  if (std::abs(along) <= tolerance) return false;
  float distance = -(velk::Vector3::Dot(plane.normal, ray.origin) + plane.distance) / along;
  if (distance <= 0.0f) return false;
  point = ray.GetPoint(distance);
  return true;
}

velk::Light* FrameMainLight(const velk::RenderingData& data) {
  int index = data.lightData.mainLightIndex;
  // An index outside the visible list, such as a negative one for no main light, yields null,
  // which the callers treat as nothing to draw.
  if (index < 0 || index >= static_cast<int>(data.lightData.visibleLights.size())) return nullptr;
  return data.lightData.visibleLights[index];
}

}  // namespace

void KDirectionShadowParams::Clear() {
  if (KDirectionShadowFeatureRender* owner = feature.Get()) owner->Cleanup();
}

KDirectionShadowParams* KDirectionShadowFeatureRender::K_Params() {
  static velk::Ref<KDirectionShadowParams> params = velk::MakeRef<KDirectionShadowParams>();
  return params.Get();
}

void KDirectionShadowFeatureRender::Create() {
  m_ScriptablePass = velk::MakeRef<KDirectionShadowCasterPass>(
      m_Settings.renderPassEvent, m_Settings.plane, m_Settings.ShadowDistance, m_Settings.offset);
  // Manual mode would otherwise bind a map it never drew: the first frame draws one.
  K_Params()->immediately = true;
}

void KDirectionShadowFeatureRender::AddRenderPasses(velk::ScriptableRenderer& renderer,
                                                    velk::RenderingData& data) {
  if (!m_ScriptablePass) return;
  // The pass object lives across frames, so the choice made for the previous camera or frame is
  // cleared before the early returns.
  m_ScriptablePass->Keep(false);
  const auto& camera = data.cameraData;
  if (!feature_camera::IsBase(camera) || !camera.useExternalShadow) return;
  // The frame's lights and casters are known only once the camera culled: the pass prepares in
  // its configuration step and does nothing when that fails.
  if (m_Settings.updateMode == UpdateFeatureMode::Manual && !K_Params()->Valid()) {
    m_ScriptablePass->Keep(true);
  }
  renderer.EnqueuePass(m_ScriptablePass.Get());
}

void KDirectionShadowFeatureRender::Cleanup() {
  // Only the map is given up. The pass stays usable, because Configure takes a new map when it
  // finds none.
  if (m_ScriptablePass) m_ScriptablePass->ReleaseShadowTexture();
}

KDirectionShadowCasterPass::KDirectionShadowCasterPass(int evt,
                                                       const LightFarPlane& farPlaneSettings, float,
                                                       velk::Vector3 settingsOffset)
    : m_MainLightShadowmap(velk::PropertyToID("_MainLightShadowmapTexture")),
      plane(main_light_shadow::ToPlane(farPlaneSettings)),
      offset(settingsOffset) {
  // The offset from the settings has replaced the member's default of 5, 5, 0, while farPlane
  // keeps its default of 10.
  SetRenderPassEvent(evt);
  SetProfilingName(m_ProfilerTag);
  m_MainLightShadowMatrices.fill(velk::Matrix4x4::Identity());
}

bool KDirectionShadowCasterPass::Setup(velk::RenderingData& data) {
  if (!data.shadowData.supportsMainLightShadows) return false;
  // The previous frame's matrix, split and slice are wiped before the remaining checks, so a
  // failure further down leaves no old slice behind.
  m_MainLightShadowMatrices[0] = velk::Matrix4x4::Identity();
  m_CascadeSplitDistances[0] = {};
  m_CascadeSlices[0].Clear();
  int index = data.lightData.mainLightIndex;
  velk::Light* light = FrameMainLight(data);
  if (!light || light->shadows == velk::LightShadows::None) return false;
  if (light->type != velk::LightType::Directional) {
    velk::LogWarning("Only directional lights are supported as main light.");
  }
  velk::Bounds bounds;
  // Without any caster in the culled set there is nothing to draw, and the whole frame is skipped.
  if (!data.cullResults.GetShadowCasterBounds(index, bounds)) return false;
  m_ShadowCasterCascadesCount = 1;
  // Both sides come from one resolution, so the map is square; Configure relies on this when it
  // compares only the height.
  m_ShadowmapWidth = data.shadowData.mainLightShadowmapResolution;
  m_ShadowmapHeight = data.shadowData.mainLightShadowmapResolution;
  // This slice is the fallback: Execute replaces its matrices when the fit to the ground plane
  // succeeds, and draws with it as it is otherwise.
  return main_light_shadow::ExtractCascade(data, *light, m_ShadowmapWidth, m_CascadeSlices[0],
                                           m_CascadeSplitDistances[0]);
}

void KDirectionShadowCasterPass::Configure(velk::CommandBuffer& cmd, velk::RenderingData& data) {
  _ready = Setup(data);
  if (!_ready) return;
  KRenderFeatrueManager* kept = KRenderFeatrueManager::Instance();
  // A map given back by a pipeline switch may already be somebody else's: forget it.
  if (m_MainLightShadowmapTexture && !kept->Holds(m_MainLightShadowmapTexture.Get())) {
    m_MainLightShadowmapTexture.Reset();
  }
  // Nothing to keep: this frame draws.
  if (m_Keep && !m_MainLightShadowmapTexture) m_Keep = false;
  // Returning before the target is set and cleared is what preserves the kept map's contents. A
  // changed resolution therefore takes effect only at the next frame that draws.
  if (m_Keep) return;
  // After a change from 1024 to 2048, for example, the old map goes back and the block below takes
  // one of the new size.
  if (m_MainLightShadowmapTexture && m_MainLightShadowmapTexture->Height() != m_ShadowmapHeight) {
    ReleaseShadowTexture();
  }
  if (!m_MainLightShadowmapTexture) {
    m_MainLightShadowmapTexture = velk::RenderTexture::GetTemporary(
        m_ShadowmapWidth, m_ShadowmapHeight, k_ShadowmapBufferBits, velk::TextureFormat::Depth16);
    m_MainLightShadowmapTexture->SetName("_MainLightShadowmapTexture");
    // Registration is what lets the Holds test above recognise the map in the next frame;
    // ReleaseShadowTexture hands it back through the same manager.
    kept->Add(m_MainLightShadowmapTexture.Get());
  }
  cmd.SetRenderTarget(m_MainLightShadowmapTexture.Get());
  // A pooled or reused map still carries earlier depths, which would cast shadows of objects that
  // are no longer there.
  cmd.ClearRenderTarget(true, true, velk::Color{0, 0, 0, 1});
}

void KDirectionShadowCasterPass::Execute(velk::ScriptableRenderContext& context,
                                         velk::RenderingData& data) {
  if (!_ready) return;
  if (m_Keep) {
    auto buffer = velk::CommandBufferPool::Get("Keep Shadow");
    // Only the texture and the main keyword are set again; the matrix and the shadow parameters
    // are whatever the globals already hold.
    buffer->SetGlobalTexture(m_MainLightShadowmap, m_MainLightShadowmapTexture.Get());
    buffer->EnableShaderKeyword(kShadowsKeyword);
    context.ExecuteCommandBuffer(*buffer);
    velk::CommandBufferPool::Release(buffer.Get());
    return;
  }
  velk::Light* light = FrameMainLight(data);
  velk::Camera* camera = data.cameraData.camera;
  if (!light || !camera || !m_MainLightShadowmapTexture) return;
  velk::Matrix4x4 view, projection;
  // The fit fails when a corner of the view misses the plane, for instance when the camera sees
  // the horizon over flat ground. The slice from Setup is then left unchanged.
  if (CaculateViewAndProjection(*camera, plane, farPlane, offset, *light, view, projection)) {
    auto& slice = m_CascadeSlices[0];
    slice.viewMatrix = view;
    slice.projectionMatrix = projection;
    slice.shadowTransform = main_light_shadow::ShadowTransform(view, projection);
  }
  RenderMainLightCascadeShadowmap(context, data, *light);
}

void KDirectionShadowCasterPass::RenderMainLightCascadeShadowmap(
    velk::ScriptableRenderContext& context, velk::RenderingData& data, velk::Light& light) {
  const auto& ids = main_light_shadow::Ids();
  // The caster draw binds the map, its matrix and the bias; the rest follows the frame's
  // support for soft shadows.
  main_light_shadow::DrawCasters(context, data, light, *m_MainLightShadowmapTexture,
                                 m_CascadeSlices[0], m_CascadeSplitDistances[0], 0xFFFFFFFFu);
  ++_draws;
  // Soft filtering needs both the light's own setting and the pipeline's support; the result
  // drives the keyword and the y component of the parameters below.
  bool soft = light.shadows == velk::LightShadows::Soft && data.shadowData.supportsSoftShadows;
  velk::Shader::EnableKeyword(kShadowsKeyword);
  // Setup sets the count to 1, so this switches the cascade keyword off if something else left it
  // on.
  velk::Shader::SetKeyword(kCascadeKeyword, m_ShadowCasterCascadesCount > 1);
  velk::Shader::SetKeyword(kSoftKeyword, soft);

  m_MainLightShadowMatrices[0] = m_CascadeSlices[0].shadowTransform;
  for (int i = 1; i <= k_MaxCascades; ++i)
    m_MainLightShadowMatrices[i] = main_light_shadow::NoOpShadowMatrix();
  auto buffer = velk::CommandBufferPool::Get(m_ProfilerTag);
  buffer->SetGlobalTexture(m_MainLightShadowmap, m_MainLightShadowmapTexture.Get());
  // The lit shaders read one cascade: entry 0 of the matrices.
  buffer->SetGlobalMatrix(ids.worldToShadow, m_MainLightShadowMatrices[0]);
  // x carries the shadow strength and y is 1 for soft or 0 for hard shadows.
  buffer->SetGlobalVector(ids.shadowParams, {light.shadowStrength, soft ? 1.0f : 0.0f, 0, 0});
  if (data.shadowData.supportsSoftShadows) {
    auto offsets = main_light_shadow::SoftOffsets(m_ShadowmapWidth, m_ShadowmapHeight);
    if (m_SupportsBoxFilterForShadows) {
      for (int i = 0; i < 4; ++i)
        buffer->SetGlobalVector(ids.offsets[i], offsets[i]);
    }
    float w = static_cast<float>(m_ShadowmapWidth);
    float h = static_cast<float>(m_ShadowmapHeight);
    // The layout is texel size, then map size: a 1024 map gives about 0.000977, 0.000977, 1024,
    // 1024.
    buffer->SetGlobalVector(ids.shadowmapSize, {1.0f / w, 1.0f / h, w, h});
  }
  context.ExecuteCommandBuffer(*buffer);
  velk::CommandBufferPool::Release(buffer.Get());
}

void KDirectionShadowCasterPass::ReleaseShadowTexture() {
  if (!m_MainLightShadowmapTexture) return;
  // Without the owner the map went back when the owner ended.
  if (KRenderFeatrueManager* kept = KRenderFeatrueManager::TryInstance()) {
    kept->Release(m_MainLightShadowmapTexture.Get());
  }
  // Dropping the reference makes a second release do nothing and makes the next Configure start
  // with a new map.
  m_MainLightShadowmapTexture.Reset();
}

bool KDirectionShadowCasterPass::CaculateViewAndProjection(
    const velk::Camera& camera, const velk::Plane& plane, float farplane, velk::Vector3 offset,
    const velk::Light& light, velk::Matrix4x4& view, velk::Matrix4x4& projection) {
  // The four corners of the view port in its 0 to 1 coordinates; their rays outline the patch of
  // the plane that the camera sees.
  const velk::Vector3 corners[4] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
  velk::Vector3 hits[4];
  for (int i = 0; i < 4; ++i) {
    // One missed corner leaves the patch unbounded, so the fit stops here with view and projection
    // not yet written.
    if (!Hit(plane, camera.ViewportPointToRay(corners[i]), hits[i])) return false;
  }
  velk::Vector3 middle = (hits[0] + hits[1] + hits[2] + hits[3]) * 0.25f;
  velk::Transform* lightTransform = light.GetTransform();
  velk::Quaternion rotation =
      lightTransform ? lightTransform->GetRotation() : velk::Quaternion::Identity();
  // A light space without scale, centred on the patch, so lengths measured in it are world
  // lengths.
  velk::Matrix4x4 lightToWorld = velk::Matrix4x4::TRS(middle, rotation, velk::Vector3::One());
  velk::Matrix4x4 worldToLight = lightToWorld.Inverse();
  // Starting from the origin does not enlarge the box: the origin is the mean of the four hits in
  // this space and so lies among them.
  velk::Bounds box({0, 0, 0}, {0, 0, 0});
  for (const auto& hit : hits)
    box.Encapsulate(worldToLight.MultiplyPoint(hit));
  velk::Vector3 size = box.extents * 2.0f;
  // One width serves both axes to suit the square map. A box of 12 by 8 by 3 with offsets of 0.1
  // gives max(8.1, 12.1) = 12.1, and a depth of 3.1.
  float width = std::max(size.y + offset.x, size.x + offset.y);
  float depth = size.z + offset.z;
  projection = velk::Matrix4x4::Ortho(-width / 2, width / 2, -width / 2, width / 2, 0.0f,
                                      std::max(depth, farplane));
  // The eye is moved back so that the far end of the padded box meets the far plane. With depth
  // 3.1 and farplane 10 it sits 8.45 before the centre, which leaves room for casters between the
  // light and the ground, and 10 - 8.45 = 1.55 is half the depth. With depth 30 it sits 15 back
  // and the range is 30, just the box.
  float back = std::max(farplane - depth / 2, depth / 2);
  velk::Vector3 position = lightToWorld.MultiplyPoint(box.center - velk::Vector3{0, 0, 1} * back);
  // The -1 on z turns the light's forward axis into the negative z that a view matrix looks along;
  // without it the patch would lie behind the eye.
  view = velk::Matrix4x4::TRS(position, rotation, {1, 1, -1}).Inverse();
  return true;
}

}  // namespace Velk::Rendering
