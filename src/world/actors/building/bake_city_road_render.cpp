/*
 * Baking runs in two steps driven by the render loop. Bake only counts a request; Render, called
 * for a served camera, uses it up, draws the road texture and marks the shadow as due, and Execute
 * then draws the shadow texture. Execute depends on the registration made in init, and both draws
 * use the matrices from UpdateCenterPos and UpdateFrustom, which are identity until those are
 * called. The owner's flag and the pause keys decide whether the road is drawn.
 */
#include "world/actors/building/bake_city_road_render.h"

#include <algorithm>

#include "common/camera/camera_manager.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/command_buffer.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/pipeline/render_pass.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"
#include "engine/scene/scene_object.h"
#include "render/shadow/k_mix_direction_shadow_feature_render.h"
#include "world/actors/building/city_building_builder.h"

namespace {

constexpr int kDepthBits = 8;
// Pass indices in the land material's shader; they must match the order of the passes there.
constexpr int kRoadPass = 1;
constexpr int kShadowPass = 3;
/// The shadow bake clears to green: no shadow where the land is not drawn.
const velk::Color kShadowClear{0.0f, 1.0f, 0.0f, 1.0f};

bool IsActiveCamera(const velk::Camera* served, const velk::Camera* camera) {
  if (!served || served != camera) return false;
  const velk::SceneObject* object = served->GetSceneObject();
  return object && object->IsActiveInHierarchy();
}

}  // namespace

BakeCityRoadRender::BakeCityRoadRender() = default;

BakeCityRoadRender::~BakeCityRoadRender() = default;

void BakeCityRoadRender::ChangeConfig(bool enable, bool bakeShadow, int mapSize) {
  Enable = enable;
  size = mapSize;
  isBakeShadow = bakeShadow;
  if (!enable) velk::Shader::DisableKeyword(_BAKELAND);
  if (!bakeShadow) velk::Shader::DisableKeyword(_BAKESHADOW);
  Instance()->RefreshAll();
}

void BakeCityRoadRender::RefreshAll() {
  init();
  Bake();
}

void BakeCityRoadRender::init() {
  // A non-zero id means already registered, so repeated calls from RefreshAll and Bake do not
  // register twice.
  if (shadowRenderID != 0) return;
  shadowRenderID =
      Velk::Rendering::KMixDirectionShadowFeatureRender::K_Params()->RegisterRender(this);
}

velk::Ref<velk::RenderTexture> BakeCityRoadRender::MakeTexture() {
  auto texture = velk::MakeRef<velk::RenderTexture>(size, size, kDepthBits);
  texture->SetWrapMode(velk::TextureWrapMode::Repeat);
  return texture;
}

void BakeCityRoadRender::Bake() {
  // Render tests this for zero and then clears it, so three requests before the next served render
  // still cost one draw.
  excuteTimes += 1;
  if (!renderTarget) renderTarget = MakeTexture();
  // With shadow baking off no final texture is made here, which is why DrawShadow tests for it.
  if (!finalTexture && isBakeShadow) finalTexture = MakeTexture();
}

void BakeCityRoadRender::Bake(CityBuildingBuilder* cityBuildingBuilder) {
  // Runs before the null check, so a call without a builder still counts as a request.
  Bake();
  if (!cityBuildingBuilder) return;
  if (cityBuildingBuilder->GetopenChangeLand()) {
    _cityBuildingBuilder = velk::Weak<CityBuildingBuilder>(cityBuildingBuilder);
    // Needed again because Release, run when an earlier owner gave up the bake, drops the
    // registration.
    init();
  } else if (_cityBuildingBuilder.Get() == cityBuildingBuilder) {
    // Reached only by the current owner; another builder whose flag is off leaves the ownership
    // alone.
    _cityBuildingBuilder.Reset();
    Release();
  }
}

void BakeCityRoadRender::Release() {
  // The textures stay: a later bake draws into them again.
  externalPauseKeys.clear();
  // Back to zero so that a later init registers again.
  shadowRenderID = 0;
  Velk::Rendering::KMixDirectionShadowFeatureRender::K_Params()->UnRegisterRender(this);
}

void BakeCityRoadRender::UpdateShadow(bool yes) {
  drawShadow = yes;
  drawShadowOne = !yes;
}

void BakeCityRoadRender::UpdateCenterPos() { UpdateCenterPos(viewPoint, viewAngle); }

void BakeCityRoadRender::UpdateCenterPos(velk::Vector3 center, velk::Vector3 angle) {
  const velk::Quaternion lookDown =
      velk::Quaternion::LookRotation(velk::Vector3::Down(), velk::Vector3::Forward());
  const velk::Quaternion rotation = velk::Quaternion::Euler(angle) * lookDown;
  // World to camera: move the centre to the origin, undo the rotation, then flip z, since view
  // space looks along negative z. With centre (0, 10, 0) and zero angles the camera looks straight
  // down with world +z at the top, so the point (0, 0, 3) becomes (0, 3, -10): three up and ten
  // ahead.
  view = velk::Matrix4x4::Scale({1.0f, 1.0f, -1.0f}) *
         velk::Matrix4x4::Rotate(velk::Quaternion::Inverse(rotation)) *
         velk::Matrix4x4::Translate(-center);
}

void BakeCityRoadRender::UpdateFrustom() {
  UpdateFrustom(frustumQuad.x, frustumQuad.y, frustumQuad.z, frustumQuad.w, frustumDistanceRange.x,
                frustumDistanceRange.y);
}

void BakeCityRoadRender::UpdateFrustom(float left, float right, float bottom, float top,
                                       float zNear, float zFar) {
  frustum = velk::Matrix4x4::Ortho(left, right, bottom, top, zNear, zFar);
}

void BakeCityRoadRender::AddPauseBakeKey(PauseBakeKey key) {
  // Keys form a set and are not counted: adding one twice still takes a single removal to lift it.
  if (std::find(externalPauseKeys.begin(), externalPauseKeys.end(), key) ==
      externalPauseKeys.end()) {
    externalPauseKeys.push_back(key);
  }
}

void BakeCityRoadRender::RemovePauseBakeKey(PauseBakeKey key) {
  auto found = std::find(externalPauseKeys.begin(), externalPauseKeys.end(), key);
  // Removing a key that is not held must not ask for a bake.
  if (found == externalPauseKeys.end()) return;
  externalPauseKeys.erase(found);
  if (externalPauseKeys.empty()) Bake();
}

velk::RenderTexture* BakeCityRoadRender::GetrenderTarget() const { return renderTarget.Get(); }

void BakeCityRoadRender::SetrenderTarget(velk::RenderTexture* texture) {
  // Passing null drops the texture, and the next Bake makes a new one.
  renderTarget = velk::Ref<velk::RenderTexture>(texture);
}

velk::RenderTexture* BakeCityRoadRender::FinalTexture() const { return finalTexture.Get(); }

CityBuildingBuilder* BakeCityRoadRender::Owner() const { return _cityBuildingBuilder.Get(); }

velk::Renderer* BakeCityRoadRender::GetLandRenderer() const { return LandRenderer.Get(); }

void BakeCityRoadRender::SetLandRenderer(velk::Renderer* renderer) {
  LandRenderer = velk::Weak<velk::Renderer>(renderer);
}

bool BakeCityRoadRender::IsServedCamera(const velk::Camera* camera) const {
  const CameraManager* cameras = CameraManager::TryInstance();
  if (!cameras || !camera) return false;
  return IsActiveCamera(cameras->GetBigWorldCamera(), camera) ||
         IsActiveCamera(cameras->GetEditorCityCamera(), camera);
}

bool BakeCityRoadRender::OwnerShowsLand() const {
  const CityBuildingBuilder* owner = _cityBuildingBuilder.Get();
  return owner && owner->GetopenChangeLand();
}

bool BakeCityRoadRender::CanDrawLand() const {
  const velk::Renderer* land = LandRenderer.Get();
  return land && land->GetSharedMaterial();
}

void BakeCityRoadRender::Run(velk::ScriptableRenderContext* context, velk::CommandBuffer& buffer) {
  if (context) {
    context->ExecuteCommandBuffer(buffer);
  } else {
    velk::Graphics::ExecuteCommandBuffer(&buffer);
  }
  // The buffer returns to its pool here, so callers finish recording first and must not use it
  // afterwards.
  velk::CommandBufferPool::Release(&buffer);
}

void BakeCityRoadRender::Render(velk::ScriptableRenderContext* context, velk::Camera* camera) {
  if (!IsServedCamera(camera)) return;
  CityBuildingBuilder* owner = _cityBuildingBuilder.Get();
  if (OwnerShowsLand() && externalPauseKeys.empty()) {
    // Leaves the count untouched when the land cannot be drawn, so the request waits for a later
    // render.
    if (!CanDrawLand() || excuteTimes == 0) return;
    // Cleared before the owner's hook, so a request made inside that hook survives for the next
    // render.
    excuteTimes = 0;
    owner->ChangeBakeParams();
    _lastOpenChangeLand = true;
    velk::Renderer* land = LandRenderer.Get();
    // The owner's hook may have changed the land.
    if (!CanDrawLand()) return;
    velk::Material* material = land->GetSharedMaterial();
    velk::Ref<velk::CommandBuffer> buffer = velk::CommandBufferPool::Get(_BakeCityRoad);
    buffer->SetRenderTarget(renderTarget.Get());
    buffer->ClearRenderTarget(true, true, velk::Color::White());
    buffer->SetViewProjectionMatrices(view, frustum);
    // Keeps the main light's shadows out of the road texture; DrawShadow turns the keyword on for
    // its own draw.
    buffer->DisableShaderKeyword(_MAIN_LIGHT_SHADOWS);
    buffer->EnableShaderKeyword(_BAKELAND);
    buffer->DisableShaderKeyword(_BAKESHADOW);
    buffer->DrawRenderer(land, material, 0, kRoadPass);
    // The road texture is changing, so the shadow texture is due again at the next Execute.
    drawShadowOne = true;
    material->SetTexture(_InsideLandBakeTexture, renderTarget.Get());
    Run(context, *buffer);
    return;
  }
  if (owner && !owner->GetopenChangeLand() && !_lastOpenChangeLand) return;
  // Lets the keyword be switched off once per stop: the first served render after baking ends or
  // is paused disables _BAKELAND and clears the flag, and later ones return here until another
  // bake sets it.
  if (!_lastOpenChangeLand) return;
  velk::Ref<velk::CommandBuffer> buffer = velk::CommandBufferPool::Get(_BakeCityRoad);
  buffer->DisableShaderKeyword(_BAKELAND);
  _lastOpenChangeLand = false;
  Run(context, *buffer);
}

void BakeCityRoadRender::Execute(velk::ScriptableRenderContext& context, velk::RenderingData&) {
  if (Velk::Rendering::KMixDirectionShadowFeatureRender::K_Params()->updateBaseMap) {
    drawShadowOne = true;
  }
  if (drawShadow || drawShadowOne) {
    // Returns before the reset below, so a single draw that is due stays due until the land can be
    // drawn and shadow baking is on.
    if (!CanDrawLand() || !isBakeShadow) return;
    DrawShadow(context);
  }
  drawShadowOne = false;
}

void BakeCityRoadRender::DrawShadow(velk::ScriptableRenderContext& context) {
  const bool dynamicPass =
      Velk::Rendering::KMixDirectionShadowFeatureRender::K_Params()->GetConfigDynamicPass();
  if (!dynamicPass && OwnerShowsLand() && finalTexture) {
    // Used without a null check because Execute calls CanDrawLand first; a new caller must do the
    // same.
    velk::Renderer* land = LandRenderer.Get();
    velk::Material* material = land->GetSharedMaterial();
    material->SetTexture(_InsideLandBakeTexture, renderTarget.Get());
    velk::Ref<velk::CommandBuffer> buffer = velk::CommandBufferPool::Get(_BakeCityShadow);
    buffer->EnableShaderKeyword(_BAKESHADOW);
    buffer->SetRenderTarget(finalTexture.Get());
    buffer->ClearRenderTarget(true, true, kShadowClear);
    buffer->SetViewProjectionMatrices(view, frustum);
    buffer->EnableShaderKeyword(_MAIN_LIGHT_SHADOWS);
    buffer->DrawRenderer(land, material, 0, kShadowPass);
    material->SetTexture(_InsideLandFinalTexture, finalTexture.Get());
    _lastEnableBakeShadow = true;
    Run(&context, *buffer);
    return;
  }
  // The same one-time switch as in Render: _BAKESHADOW is disabled on the first call that does not
  // bake, and the flag stays down until the next shadow bake.
  if (!_lastEnableBakeShadow) return;
  velk::Ref<velk::CommandBuffer> buffer = velk::CommandBufferPool::Get(_BakeCityShadow);
  buffer->DisableShaderKeyword(_BAKESHADOW);
  _lastEnableBakeShadow = false;
  Run(&context, *buffer);
}
