// Bakes a city's land with its roads into a texture: on each request it draws the land mesh from a
// fixed orthographic virtual camera into the road texture and, with shadow baking on, draws it
// again with the main light's shadows into a final texture; the land's material samples both. The
// city builder that shows the changed land owns the bake while its flag is on; the scripts can
// pause it. One instance for the whole run.
#pragma once

#include <cstdint>
#include <vector>

#include "core/framework/manager_base.h"
#include "engine/base/object.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/texture.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"
#include "engine/reflect/macros.h"
#include "render/feature/render_context.h"
#include "render/land/pause_bake_key.h"
#include "render/shadow/i_after_caster_shaodow.h"

namespace velk {
class Camera;
class CommandBuffer;
struct RenderingData;
class ScriptableRenderContext;
}  // namespace velk

class CityBuildingBuilder;

class VELK_REFLECT BakeCityRoadRender : public velk::Object,
                                        public Singleton<BakeCityRoadRender>,
                                        public ICommandBufferRender,
                                        public Velk::Rendering::IAfterCasterShaodow {
 public:
  VELK_NATIVE static constexpr const char* _BAKELAND = "_BAKELAND";
  VELK_NATIVE static constexpr const char* _BAKESHADOW = "_BAKESHADOW";
  VELK_NATIVE static constexpr const char* _BakeCityRoad = "_BakeCityRoad";
  VELK_NATIVE static constexpr const char* _BakeCityShadow = "_BakeCityShadow";
  VELK_NATIVE static constexpr const char* _MAIN_LIGHT_SHADOWS = "_MAIN_LIGHT_SHADOWS";
  VELK_NATIVE static constexpr const char* _InsideLandBakeTexture = "_InsideLandBakeTexture";
  VELK_NATIVE static constexpr const char* _InsideLandFinalTexture = "_InsideLandFinalTexture";

  /// Stored for the quality settings; the bake does not read it.
  inline static bool Enable = true;
  inline static bool isBakeShadow = false;
  /// Texels on a side of both bake textures; read when they are made.
  inline static int size = 1024;

  /// Scripts reach the one instance through `Instance`.
  VELK_NATIVE BakeCityRoadRender();
  ~BakeCityRoadRender() override;

  /// Switches the bake and sets its texture size, then refreshes it.
  static void ChangeConfig(bool enable, bool bakeShadow, int mapSize);
  void RefreshAll();
  void init();
  /// Asks for a bake at the next served camera render.
  void Bake();
  /// The same, and takes or gives up the builder as the bake's owner by its flag.
  void Bake(CityBuildingBuilder* cityBuildingBuilder);
  void Release();
  /// Draws the shadow bake at every after-shadow-caster step (`yes`) or once more.
  void UpdateShadow(bool yes);
  void UpdateCenterPos();
  void UpdateCenterPos(velk::Vector3 center, velk::Vector3 angle);
  void UpdateFrustom();
  void UpdateFrustom(float left, float right, float bottom, float top, float zNear, float zFar);
  void AddPauseBakeKey(PauseBakeKey key);
  /// Removing the last key asks for a bake.
  void RemovePauseBakeKey(PauseBakeKey key);
  VELK_PROPERTY VELK_NAME("renderTarget") velk::RenderTexture* GetrenderTarget() const;
  VELK_PROPERTY VELK_NAME("renderTarget") void SetrenderTarget(velk::RenderTexture* texture);
  VELK_NATIVE velk::RenderTexture* FinalTexture() const;

  VELK_NATIVE void Render(velk::ScriptableRenderContext* context, velk::Camera* camera) override;
  int GetPriority() const override { return priority; }
  void SetPriority(int value) override { priority = value; }
  int GetExcuteTimes() const override { return excuteTimes; }
  void SetExcuteTimes(int value) override { excuteTimes = value; }
  /// The after-shadow-caster step: draws the shadow bake when one is due.
  VELK_NATIVE void Execute(velk::ScriptableRenderContext& context,
                           velk::RenderingData& data) override;

  VELK_NATIVE const std::vector<PauseBakeKey>& PauseKeys() const { return externalPauseKeys; }
  VELK_NATIVE const velk::Matrix4x4& View() const { return view; }
  VELK_NATIVE const velk::Matrix4x4& Frustum() const { return frustum; }
  VELK_NATIVE int ShadowRenderID() const { return shadowRenderID; }
  VELK_NATIVE bool DrawShadowOne() const { return drawShadowOne; }
  VELK_NATIVE CityBuildingBuilder* Owner() const;
  VELK_NATIVE velk::Renderer* GetLandRenderer() const;
  VELK_NATIVE void SetLandRenderer(velk::Renderer* renderer);

  VELK_FIELD velk::Vector4 frustumQuad;
  VELK_FIELD velk::Vector2 frustumDistanceRange;
  VELK_FIELD velk::Vector3 viewPoint;
  VELK_FIELD velk::Vector3 viewAngle;
  VELK_FIELD bool drawShadow = false;

 private:
  bool IsServedCamera(const velk::Camera* camera) const;
  bool OwnerShowsLand() const;
  bool CanDrawLand() const;
  void DrawShadow(velk::ScriptableRenderContext& context);
  static void Run(velk::ScriptableRenderContext* context, velk::CommandBuffer& buffer);
  static velk::Ref<velk::RenderTexture> MakeTexture();

  std::vector<PauseBakeKey> externalPauseKeys;
  velk::Ref<velk::RenderTexture> renderTarget;
  velk::Matrix4x4 view = velk::Matrix4x4::Identity();
  velk::Matrix4x4 frustum = velk::Matrix4x4::Identity();
  velk::Ref<velk::Mesh> mesh;
  velk::Ref<velk::Material> roadMaterial;
  velk::Weak<velk::Renderer> LandRenderer;
  int shadowRenderID = 0;
  velk::Weak<CityBuildingBuilder> _cityBuildingBuilder;
  int excuteTimes = 0;
  bool _lastOpenChangeLand = true;
  bool _lastEnableBakeShadow = true;
  bool drawShadowOne = false;
  int priority = 1;
  velk::Ref<velk::RenderTexture> finalTexture;
};
