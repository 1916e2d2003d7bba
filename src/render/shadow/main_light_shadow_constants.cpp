/*
 * Fits a directional light's shadow to the camera and draws its casters into a depth map, with
 * small helpers for the shader constants involved. ExtractCascade fills a slice and a split
 * sphere; DrawCasters takes both, sets the globals the caster shader reads and issues the draw.
 * Both sides of the shadow use the property ids from Ids, so casters and receivers name the same
 * constants. Apart from that id table, no state is kept here.
 */
#include "render/shadow/main_light_shadow_constants.h"

#include <algorithm>

#include "engine/gfx/draw_context.h"
#include "engine/gfx/light.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"

namespace Velk::Rendering::main_light_shadow {

velk::Plane ToPlane(const LightFarPlane& settings) {
  velk::Plane out;
  float length = settings.normal.Magnitude();
  // A normal shorter than 1e-5 gives a zero normal and so a zero distance, instead of a division
  // by nearly zero. Otherwise, normal (0, 2, 0) at pos (0, 5, 0) gives (0, 1, 0) and distance -5.
  out.normal = length > 1e-5f ? settings.normal / length : velk::Vector3::Zero();
  out.distance = -velk::Vector3::Dot(out.normal, settings.pos);
  return out;
}

const MainLightShadowConstantBuffer& Ids() {
  // Looked up once, on the first call. The values are positional, so their order must follow the
  // fields of the struct.
  static const MainLightShadowConstantBuffer ids{
      velk::PropertyToID("_MainLightWorldToShadow"),
      velk::PropertyToID("_MainLightShadowParams"),
      {velk::PropertyToID("_CascadeShadowSplitSpheres0"),
       velk::PropertyToID("_CascadeShadowSplitSpheres1"),
       velk::PropertyToID("_CascadeShadowSplitSpheres2"),
       velk::PropertyToID("_CascadeShadowSplitSpheres3")},
      velk::PropertyToID("_CascadeShadowSplitSphereRadii"),
      {velk::PropertyToID("_MainLightShadowOffset0"), velk::PropertyToID("_MainLightShadowOffset1"),
       velk::PropertyToID("_MainLightShadowOffset2"),
       velk::PropertyToID("_MainLightShadowOffset3")},
      velk::PropertyToID("_MainLightShadowmapSize"),
      velk::PropertyToID("_MainLightShadowmapTexture"),
      velk::PropertyToID("_ShadowBias"),
      velk::PropertyToID("_LightDirection")};
  return ids;
}

velk::Matrix4x4 ShadowTransform(const velk::Matrix4x4& view, const velk::Matrix4x4& projection) {
  // Scales by a half, then shifts by a half: clip -1 lands on 0 and clip 1 on 1, so the result can
  // be used as texture coordinates.
  velk::Matrix4x4 toTexture =
      velk::Matrix4x4::Translate({0.5f, 0.5f, 0.5f}) * velk::Matrix4x4::Scale({0.5f, 0.5f, 0.5f});
  return toTexture * projection * view;
}

velk::Matrix4x4 NoOpShadowMatrix() { return velk::Matrix4x4::Zero(); }

std::array<velk::Vector4, 4> SoftOffsets(int width, int height) {
  // Half a texel in texture space, about 0.000488 for a width of 1024. Both sizes must be
  // non-zero.
  float hx = 0.5f / static_cast<float>(width);
  float hy = 0.5f / static_cast<float>(height);
  return {velk::Vector4{-hx, -hy, 0, 0}, velk::Vector4{hx, -hy, 0, 0}, velk::Vector4{-hx, hy, 0, 0},
          velk::Vector4{hx, hy, 0, 0}};
}

bool ExtractCascade(const velk::RenderingData& data, const velk::Light& light, int resolution,
                    ShadowSlice& slice, velk::Vector4& splitSphere) {
  const velk::Camera* camera = data.cameraData.camera;
  // On failure the slice and sphere are left untouched, so the caller must check the result before
  // drawing.
  if (!camera || resolution <= 0) return false;
  auto fit = velk::ShadowUtils::ComputeDirectionalShadow(
      *camera, light.Direction(), data.shadowData.shadowDistance, resolution);
  slice.viewMatrix = fit.view;
  slice.projectionMatrix = fit.projection;
  slice.shadowTransform = fit.worldToShadow;
  slice.offsetX = 0;
  slice.offsetY = 0;
  slice.resolution = resolution;
  splitSphere = fit.splitSphere;
  return true;
}

void DrawCasters(velk::ScriptableRenderContext& context, velk::RenderingData& data,
                 velk::Light& light, velk::RenderTexture& target, const ShadowSlice& slice,
                 const velk::Vector4& splitSphere, uint32_t renderingLayerMask) {
  const auto& ids = Ids();
  // No clear here: the mixed map draws its casters over the copied static depth.
  auto& draw = velk::DrawContext::Get();
  draw.SetRenderTarget(&target);
  draw.SetViewProjection(slice.viewMatrix, slice.projectionMatrix);
  auto& globals = velk::Shader::Globals();
  // Negated, so the shader gets the direction towards the light rather than the one it shines in.
  velk::Vector3 towards = -light.Direction().Normalized();
  globals.SetVector(ids.lightDirection, {towards.x, towards.y, towards.z, 0});
  globals.SetVector(ids.shadowBias, Bias(light, splitSphere, target.Width()));
  velk::DrawingSettings drawing;
  drawing.passNames = {"ShadowCaster"};
  drawing.shadowCastersOnly = true;
  // Sorted as opaques so that equal casters lie together and instance; depth alone does not
  // depend on the order.
  drawing.sorting = velk::SortingCriteria::CommonOpaque;
  velk::FilteringSettings filtering;
  // A caster must pass both masks; the rendering layers let the caller draw static and dynamic
  // casters separately.
  filtering.layerMask = light.cullingMask;
  filtering.renderingLayerMask = renderingLayerMask;
  filtering.renderQueueRange = velk::RenderQueueRange::Opaque();
  context.DrawRenderers(data.cullResults, drawing, filtering);
  globals.SetVector(ids.splitSpheres[0], splitSphere);
  context.RestoreCameraTarget();
}

velk::Vector4 Bias(const velk::Light& light, const velk::Vector4& splitSphere, int resolution) {
  // The sphere's w is its radius, so this is the world size of one texel: radius 50 over 1000
  // texels gives 0.1, and a shadowBias of 1 then becomes 1.0.
  float texel = 2.0f * splitSphere.w / static_cast<float>(std::max(resolution, 1));
  return {light.shadowBias * texel * 10.0f, light.shadowNormalBias * texel * 1.5f, 0, 0};
}

}  // namespace Velk::Rendering::main_light_shadow
