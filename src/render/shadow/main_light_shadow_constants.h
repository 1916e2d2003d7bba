// What the direction shadow passes share: the receiver constants they publish for the lit shaders
// and the fit of one cascade by the pipeline's own shadow utility.
#pragma once

#include <array>

#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/plane.h"
#include "engine/math/vector4.h"
#include "engine/reflect/macros.h"

namespace Velk::Rendering {

/// A ground plane given by its normal and a point on it.
struct VELK_REFLECT LightFarPlane {
  VELK_FIELD velk::Vector3 normal{0, 1, 0};
  VELK_FIELD velk::Vector3 pos{0, 0, 0};
};

}  // namespace Velk::Rendering

namespace Velk::Rendering::main_light_shadow {

/// The plane of the settings: normal normalised (zero when too short), through `pos`.
velk::Plane ToPlane(const LightFarPlane& settings);

/// Shader property ids of the main-light shadow constants.
struct MainLightShadowConstantBuffer {
  int worldToShadow;
  int shadowParams;
  std::array<int, 4> splitSpheres;
  int splitSphereRadii;
  std::array<int, 4> offsets;
  int shadowmapSize;
  int shadowmapTexture;
  int shadowBias;
  int lightDirection;
};
const MainLightShadowConstantBuffer& Ids();

/// A cascade: the matrices of one slice of the map and where it sits in the map.
struct ShadowSlice {
  velk::Matrix4x4 viewMatrix = velk::Matrix4x4::Identity();
  velk::Matrix4x4 projectionMatrix = velk::Matrix4x4::Identity();
  velk::Matrix4x4 shadowTransform = velk::Matrix4x4::Identity();
  int offsetX = 0;
  int offsetY = 0;
  int resolution = 0;
  void Clear() { *this = ShadowSlice{}; }
};

/// World to shadow-map texture space ([0, 1] on every axis) for a light view and projection.
velk::Matrix4x4 ShadowTransform(const velk::Matrix4x4& view, const velk::Matrix4x4& projection);

/// The matrix that leaves a receiver unshadowed: all zero but the depth entry (0 here, the depth
/// buffer is not reversed).
velk::Matrix4x4 NoOpShadowMatrix();

/// The four soft-shadow sample offsets of a map, half a texel around the sample.
std::array<velk::Vector4, 4> SoftOffsets(int width, int height);

/// Fills slice 0 and the culling sphere for the frame's camera with the pipeline's own fit.
bool ExtractCascade(const velk::RenderingData& data, const velk::Light& light, int resolution,
                    ShadowSlice& slice, velk::Vector4& splitSphere);

/// Depth and normal bias of the light's casters, in world units, for a map of that resolution
/// covering the sphere.
velk::Vector4 Bias(const velk::Light& light, const velk::Vector4& splitSphere, int resolution);

/// Draws the light's casters (those whose rendering layers meet `renderingLayerMask`) into
/// the bound `target` with the slice's matrices, over what it holds; sets the bias and light
/// direction that the casters read.
void DrawCasters(velk::ScriptableRenderContext& context, velk::RenderingData& data,
                 velk::Light& light, velk::RenderTexture& target, const ShadowSlice& slice,
                 const velk::Vector4& splitSphere, uint32_t renderingLayerMask);

}  // namespace Velk::Rendering::main_light_shadow
