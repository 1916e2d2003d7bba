// The city road bake: when it bakes (one bake for many requests, only for the world cameras, not
// while paused), what it switches, and the picture it draws from its virtual camera on the GPU.

#include <gtest/gtest.h>

#include "../../scene/camera/helper_fixture.h"
#include "engine/base/error.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/pipeline/render_pass.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/rgba_image.h"
#include "engine/gfx/shader.h"
#include "world/actors/building/bake_city_road_render.h"
#include "world/actors/building/city_building_builder.h"

namespace {

// Pass 1 draws the road colour, pass 3 the shadow colour; pass 0 is the land's own look.
constexpr const char* kLandShader = R"(@shader Test/BakedLand
@property _Color color 1 1 1 1
@property _Shadow color 0 0 0 1
@common
#include "velk.glsl"

@pass Forward
@vertex
void main() { gl_Position = VelkWorldToClip(VelkObjectToWorld(in_Position)); }
@fragment
out vec4 o_Color;
void main() { o_Color = vec4(1.0); }

@pass Road
@cull off
@vertex
void main() { gl_Position = VelkWorldToClip(VelkObjectToWorld(in_Position)); }
@fragment
uniform vec4 _Color;
out vec4 o_Color;
void main() { o_Color = _Color; }

@pass Unused
@vertex
void main() { gl_Position = VelkWorldToClip(VelkObjectToWorld(in_Position)); }
@fragment
out vec4 o_Color;
void main() { o_Color = vec4(1.0); }

@pass Shadow
@cull off
@vertex
void main() { gl_Position = VelkWorldToClip(VelkObjectToWorld(in_Position)); }
@fragment
uniform vec4 _Shadow;
out vec4 o_Color;
void main() { o_Color = _Shadow; }
)";

class BakeCityRoadTest : public helper_test::HelperTest {
 protected:
  void SetUp() override {
    HelperTest::SetUp();
    velk::GraphicsDeviceOptions options;
    options.width = 64;
    options.height = 64;
    // One device at a time: the GPU one replaces the null one when EGL starts.
    _device.reset();
    try {
      _device = velk::GraphicsDevice::Create(options);
      _gpu = true;
    } catch (const velk::StateError&) {
      _gpu = false;  // the bake's logic runs on the null device too
    }
    if (!_gpu) {
      options.backend = velk::GraphicsBackend::Null;
      _device = velk::GraphicsDevice::Create(options);
    }
    CameraManager::Instance()->LoadCamera(CamEnum::BIGWORLD);
    bake = BakeCityRoadRender::Instance();
    BakeCityRoadRender::size = 32;
    BakeCityRoadRender::isBakeShadow = false;
    velk::SceneObject* root = velk::SceneObject::Create("city");
    builder = velk::MakeRef<CityBuildingBuilder>(9001, 1, root->GetTransform(), true);
    builder->SetopenChangeLand(true);
    shader = velk::Shader::Parse(kLandShader, "test");
    material = velk::MakeRef<velk::Material>(shader.Get());
    material->SetColor("_Color", velk::Color::Blue());
    velk::SceneObject* land = velk::SceneObject::Create("land");
    plane = velk::Mesh::CreatePlane(10.0f);
    land->AddComponent<velk::MeshFilter>()->SetSharedMesh(plane.Get());
    auto* renderer = land->AddComponent<velk::MeshRenderer>();
    renderer->SetSharedMaterial(material.Get());
    bake->SetLandRenderer(renderer);
    bake->UpdateCenterPos({0.0f, 10.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    bake->UpdateFrustom(-2.5f, 2.5f, -2.5f, 2.5f, 0.1f, 20.0f);
  }
  void TearDown() override {
    builder->SetopenChangeLand(false);
    bake->Bake(builder.Get());
    bake->SetExcuteTimes(0);
    bake->drawShadow = false;
    bake->SetLandRenderer(nullptr);
    bake->SetrenderTarget(nullptr);
    material.Reset();
    plane.Reset();
    shader.Reset();
    builder.Reset();
    HelperTest::TearDown();
  }
  /// A render for the big-world camera.
  void Render() { bake->Render(nullptr, camera); }
  static bool Is(const velk::RgbaImage& image, int x, int y, velk::Color colour) {
    const float want[] = {colour.r, colour.g, colour.b};
    for (int c = 0; c < 3; ++c)
      if (std::abs(image.Channel(x, y, c) - want[c] * 255.0f) > 8.0f) return false;
    return true;
  }

  BakeCityRoadRender* bake = nullptr;
  velk::Ref<CityBuildingBuilder> builder;
  velk::Ref<velk::Shader> shader;
  velk::Ref<velk::Material> material;
  velk::Ref<velk::Mesh> plane;
  bool _gpu = false;
};

TEST_F(BakeCityRoadTest, ManyRequestsMakeOneBakeForTheWorldCameraOnly) {
  // The bake lives for the process and keeps its textures; one may be left by an earlier test.
  velk::RenderTexture* keptFinal = bake->FinalTexture();
  bake->Bake(builder.Get());
  bake->Bake();
  bake->Bake();
  EXPECT_EQ(bake->Owner(), builder.Get());
  EXPECT_NE(bake->ShadowRenderID(), 0);
  EXPECT_EQ(bake->GetExcuteTimes(), 3);

  // Another camera changes nothing and keeps the request.
  velk::SceneObject* ui = velk::SceneObject::Create("ui");
  bake->Render(nullptr, ui->AddComponent<velk::Camera>());
  EXPECT_EQ(bake->GetExcuteTimes(), 3);

  Render();
  EXPECT_EQ(bake->GetExcuteTimes(), 0);
  EXPECT_TRUE(velk::Shader::IsKeywordEnabled(BakeCityRoadRender::_BAKELAND));
  EXPECT_EQ(material->GetTexture(BakeCityRoadRender::_InsideLandBakeTexture),
            bake->GetrenderTarget());
  EXPECT_TRUE(bake->DrawShadowOne());          // the shadow follows once
  EXPECT_EQ(bake->FinalTexture(), keptFinal);  // shadow baking is off: none is made

  // Giving the bake up releases it; the texture stays.
  builder->SetopenChangeLand(false);
  bake->Bake(builder.Get());
  EXPECT_EQ(bake->Owner(), nullptr);
  EXPECT_EQ(bake->ShadowRenderID(), 0);
  EXPECT_NE(bake->GetrenderTarget(), nullptr);
}

TEST_F(BakeCityRoadTest, APauseSwitchesTheRoadOffOnceAndItsEndBakesAgain) {
  bake->Bake(builder.Get());
  bake->AddPauseBakeKey(PauseBakeKey::CameraShake);
  bake->AddPauseBakeKey(PauseBakeKey::CameraShake);
  bake->AddPauseBakeKey(PauseBakeKey::EnvChange);
  EXPECT_EQ(bake->PauseKeys().size(), 2u);
  Render();
  EXPECT_FALSE(velk::Shader::IsKeywordEnabled(BakeCityRoadRender::_BAKELAND));
  EXPECT_EQ(bake->GetExcuteTimes(), 1);

  bake->RemovePauseBakeKey(PauseBakeKey::CameraShake);
  EXPECT_EQ(bake->GetExcuteTimes(), 1);
  bake->RemovePauseBakeKey(PauseBakeKey::EnvChange);
  EXPECT_EQ(bake->GetExcuteTimes(), 2);
  Render();
  EXPECT_EQ(bake->GetExcuteTimes(), 0);
  EXPECT_TRUE(velk::Shader::IsKeywordEnabled(BakeCityRoadRender::_BAKELAND));

  // Switching the bake off through the settings turns the road off at once and asks again.
  BakeCityRoadRender::ChangeConfig(false, false, 32);
  EXPECT_FALSE(velk::Shader::IsKeywordEnabled(BakeCityRoadRender::_BAKELAND));
  EXPECT_EQ(bake->GetExcuteTimes(), 1);
}

TEST_F(BakeCityRoadTest, ShadowBakeFollowsRoadBakesOrEveryStepWhenAsked) {
  BakeCityRoadRender::ChangeConfig(true, true, 32);
  ASSERT_NE(bake->FinalTexture(), nullptr);
  bake->Bake(builder.Get());
  Render();
  velk::RenderingData data{};
  velk::ScriptableRenderContext context(data);
  bake->Execute(context, data);
  EXPECT_EQ(material->GetTexture(BakeCityRoadRender::_InsideLandFinalTexture),
            bake->FinalTexture());
  EXPECT_FALSE(bake->DrawShadowOne());
  EXPECT_TRUE(velk::Shader::IsKeywordEnabled(BakeCityRoadRender::_BAKESHADOW));

  bake->UpdateShadow(true);
  EXPECT_FALSE(bake->DrawShadowOne());
  bake->UpdateShadow(false);
  EXPECT_TRUE(bake->DrawShadowOne());
  bake->Execute(context, data);
  EXPECT_FALSE(bake->DrawShadowOne());
}

TEST_F(BakeCityRoadTest, TheRoadTextureShowsTheLandFromAbove) {
  if (!_gpu) GTEST_SKIP() << "no GPU context";
  // Inside the plane: all road. A wider view shows the white clear around the 10-unit land.
  for (float half : {2.5f, 10.0f}) {
    bake->UpdateFrustom(-half, half, -half, half, 0.1f, 20.0f);
    bake->Bake(builder.Get());
    Render();
    const velk::RgbaImage image = bake->GetrenderTarget()->ReadPixels();
    ASSERT_EQ(image.width, 32);
    EXPECT_TRUE(Is(image, 16, 16, velk::Color::Blue())) << half;
    EXPECT_TRUE(Is(image, 1, 1, half > 5.0f ? velk::Color::White() : velk::Color::Blue())) << half;
    EXPECT_TRUE(Is(image, 30, 30, half > 5.0f ? velk::Color::White() : velk::Color::Blue()))
        << half;
  }
}

}  // namespace
