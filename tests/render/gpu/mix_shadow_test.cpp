// The mixed direction shadow on the GPU: a static map drawn only on request from the proxy camera,
// the dynamic casters drawn over a copy of it every frame, and the main camera shaded with both.
#include <gtest/gtest.h>

#include "core/defines/game_define.h"
#include "engine/gfx/light.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"
#include "engine/scene/transform.h"
#include "gpu/gpu_fixture.h"
#include "render/feature/render_shaders.h"
#include "render/shadow/k_mix_direction_shadow_caster_pass.h"
#include "render/shadow/k_mix_direction_shadow_feature_render.h"

namespace render_test {
namespace {

using Velk::Rendering::EnumShadowPassType;
using Velk::Rendering::KMixDirectionShadowFeatureRender;
using Velk::Rendering::KMixDirectionShadowParams;

// Puts a building on the static shadow layer and a troop on the dynamic one, then reads the
// ground's brightness where each shadow should fall. The fixture wires a main camera, a proxy
// camera and two lights into a parameter object shared through a static accessor, and resets that
// object before and after each test. The tests change the mode or move the cubes, draw frames, and
// compare the pass's counts of static and dynamic draws with the picture. A change of shadow type
// takes a second frame to redraw the static map, which is why several tests draw twice before they
// measure.
constexpr velk::Vector3 kBuilding{-2, 1.5f, 0};
constexpr velk::Vector3 kTroop{2, 1.5f, 0};
// Where the sun (0.3, -1, 0.2) throws the shadow of a cube's centre 1.5 above the ground.
constexpr velk::Vector3 kShadowShift{0.45f, -1.5f, 0.3f};

// Holds the scene and the shared parameters. Cubes used with ShadowOf must be centred 1.5 above
// the ground, because the shadow's offset is worked out for that height.
class MixShadowTest : public GpuRenderTest {
 protected:
  void SetUp() override {
    GpuRenderTest::SetUp();
    if (!_device) return;
    velk::RenderSettings::ambientMode = velk::AmbientMode::Flat;
    velk::RenderSettings::SetAmbientLight({0.2f, 0.2f, 0.2f, 1});
    _asset->mainLightShadowmapResolution = 512;
    _asset->shadowDistance = 20.0f;
    velk::Shader::DisableKeyword("_MAIN_LIGHT_SHADOWS");
    // This object is not owned by the fixture and may carry values from an earlier test, so it is
    // reset before use.
    params = KMixDirectionShadowFeatureRender::K_Params();
    Defaults(*params);

    main = MakeCamera({0, 6, -6}, {0, 0, 0});
    main->Settings().useExternalShadow = true;
    main->Settings().featureMask |= 0x2;
    proxy = MakeCamera({0, 6, -6}, {0, 0, 0});
    proxy->GetSceneObject()->SetTag("Untagged");
    // The lower depth draws the proxy ahead of cameras with a higher one.
    proxy->SetDepth(-1);
    // An empty mask draws no objects: the proxy is there for its view and settings, not for a
    // picture.
    proxy->SetCullingMask(0);
    proxy->Settings().shadowProxy = true;
    proxy->Settings().useExternalShadow = true;
    proxy->Settings().featureMask |= 0x2;
    // A target of its own keeps the proxy's output off the picture under test. The member keeps
    // the texture referenced while the proxy draws to it.
    _scratch = velk::MakeRef<velk::RenderTexture>(16, 16, 16);
    proxy->SetTargetTexture(_scratch.Get());

    sun = MakeLight("Sun", 1.0f);
    // Intensity 0 adds no brightness to the ground. The light serves the dynamic casters' shadow
    // pass.
    assist = MakeLight("Assist", 0.0f);
    _lit = velk::MakeRef<velk::Material>(velk::Shader::Find("Velk/Lit"));
    // The ground sits on a layer that neither light casts.
    MakeRenderer(velk::Mesh::CreatePlane(10.0f).Get(), _lit.Get(), {0, 0, 0})
        ->SetRenderingLayerMask(0x4);
    // The masks that the camera helper gives a building's renderers and that a troop's carry.
    building = MakeRenderer(velk::Mesh::CreateCube(1.0f).Get(), _lit.Get(), kBuilding);
    building->SetRenderingLayerMask(GameDefine::U_STATICK_SHADOW_LAYERMASK);
    troop = MakeRenderer(velk::Mesh::CreateCube(1.0f).Get(), _lit.Get(), kTroop);
    troop->SetRenderingLayerMask(GameDefine::U_DYNAMIC_SHADOW_LAYERMASK);

    // The parameters outlive the scene, so cameras and lights are held weakly and Defaults clears
    // them at the end.
    params->mainCamera = velk::Weak<velk::Camera>(main);
    params->shadowCamera = velk::Weak<velk::Camera>(proxy);
    params->MainLight = velk::Weak<velk::Light>(sun);
    params->DynamicLight = velk::Weak<velk::Light>(assist);
    // Defaults has just turned this off. The tests count on the moving casters' pass being kept by
    // the configuration.
    params->SetConfigDynamicPass(true);

    feature = velk::MakeRef<KMixDirectionShadowFeatureRender>();
    // Mode, layers and copy shader are set before the feature is added and created, since the
    // first static draw already depends on them.
    feature->m_Settings.mix = true;
    feature->m_Settings.UseGameShadowLayers();
    feature->m_Settings.CopyDepthShader =
        velk::Ref<velk::Shader>(render_shaders::Find("Hidden/Velk/CopyDepth"));
    _asset->AddFeature(feature.Get());
    feature->EnsureCreated();
  }
  void TearDown() override {
    velk::Shader::DisableKeyword("_MAIN_LIGHT_SHADOWS");
    // params stays null when SetUp returned early for want of a device.
    if (params) Defaults(*params);
    GpuRenderTest::TearDown();
  }

  // Writes back the fields and switches that the tests change, along with others that must not
  // leak from one test into the next.
  static void Defaults(KMixDirectionShadowParams& p) {
    p.mainCamera = {};
    p.shadowCamera = {};
    p.MainLight = {};
    p.DynamicLight = {};
    p.mix = true;
    p.immediately = false;
    p.supportsMainLightShadows = true;
    p.supportsSoftShadows = true;
    p.UseConfigDynamicPass = true;
    // Registration hands out ids starting here; the last test expects 1 and then 2, whatever ran
    // before it.
    p.renderID = 1;
    p.SetEnableDynamicPass(true);
    p.SetConfigDynamicPass(false);
    p.SetIsHomeShadow(false);
    p.SetConfigDynamicPassIsOff(false);
  }

  velk::Light* MakeLight(const char* name, float intensity) {
    velk::SceneObject* object = velk::SceneObject::Create(name);
    // Both lights share this direction, so one offset serves for static and dynamic shadows. From
    // a height of 1.5 the ray travels 1.5 times (0.3, -1, 0.2), which is (0.45, -1.5, 0.3).
    object->GetTransform()->SetForward(velk::Vector3{0.3f, -1, 0.2f}.Normalized());
    velk::Light* light = object->AddComponent<velk::Light>();
    light->shadows = velk::LightShadows::Hard;
    light->intensity = intensity;
    return light;
  }

  /// Red of the ground where the shadow of a cube centred at `at` falls.
  int ShadowOf(const velk::RgbaImage& picture, velk::Vector3 at) {
    // For the building at (-2, 1.5, 0) this is the ground point (-1.55, 0, 0.3), for the troop at
    // (2, 1.5, 0) it is (2.45, 0, 0.3).
    velk::Vector3 p = main->WorldToScreenPoint(at + kShadowShift);
    return Channel(picture, static_cast<int>(p.x), static_cast<int>(p.y), 0);
  }
  int Static() const { return feature->Pass()->StaticDraws(); }
  int Dynamic() const { return feature->Pass()->DynamicDraws(); }

  KMixDirectionShadowParams* params = nullptr;
  velk::Camera* main = nullptr;
  velk::Camera* proxy = nullptr;
  velk::Light* sun = nullptr;
  velk::Light* assist = nullptr;
  velk::MeshRenderer* building = nullptr;
  velk::MeshRenderer* troop = nullptr;
  velk::Ref<KMixDirectionShadowFeatureRender> feature;
  velk::Ref<velk::Material> _lit;
  velk::Ref<velk::RenderTexture> _scratch;
};

TEST_F(MixShadowTest, TroopShadowsMoveEveryFrameWhileBuildingShadowsStayCached) {
  if (!_device) return;
  velk::RgbaImage first = Frame();
  Save(first, "mix_shadow_first");
  EXPECT_EQ(feature->ShadowType(), EnumShadowPassType::Mix);
  EXPECT_EQ(Static(), 1) << "creation draws the static map";
  EXPECT_EQ(Dynamic(), 1);
  Frame();
  EXPECT_EQ(Static(), 2) << "the first choice of type redraws one frame later";
  EXPECT_LT(ShadowOf(first, kBuilding), 80) << "the building's shadow from the static map";
  EXPECT_LT(ShadowOf(first, kTroop), 80) << "the troop's shadow drawn over the copy";
  // The offset turns this into the ground point (0.45, 0, -2.7), clear of both cubes' shadows.
  EXPECT_GT(ShadowOf(first, {0, 1.5f, -3}), 200) << "open ground";
  EXPECT_EQ(sun->renderingLayerMask, 0x2u) << "the camera helper's static mask";
  EXPECT_EQ(assist->renderingLayerMask, 0x1u);

  // Both move: the troop's shadow follows, the building's stays where the cached map has it.
  velk::Vector3 step{-1, 0, 0};
  // A unit cube's shadow reaches 0.65 from its middle along x, so a step of 1 takes it fully off
  // the old test point.
  troop->GetTransform()->SetPosition(kTroop + step);
  building->GetTransform()->SetPosition(kBuilding + step);
  velk::RgbaImage moved = Frame();
  Save(moved, "mix_shadow_moved");
  EXPECT_EQ(Static(), 2) << "a still camera redraws no static shadow";
  // One dynamic draw for each of the three frames so far, against two static ones.
  EXPECT_EQ(Dynamic(), 3);
  EXPECT_GT(ShadowOf(moved, kTroop), 200) << "the troop's old shadow is gone";
  EXPECT_LT(ShadowOf(moved, kTroop + step), 80) << "and drawn where it stands";
  EXPECT_LT(ShadowOf(moved, kBuilding), 80) << "the building's shadow stays cached";
  EXPECT_GT(ShadowOf(moved, kBuilding + step), 200);

  // Many requests in one frame cost one redraw, which picks the building up.
  params->immediately = true;
  params->immediately = true;
  velk::RgbaImage redrawn = Frame();
  // A second frame after the request shows that it was used up: the static count stops at 2 + 1 =
  // 3.
  Frame();
  EXPECT_EQ(Static(), 3);
  EXPECT_LT(ShadowOf(redrawn, kBuilding + step), 80);
  EXPECT_GT(ShadowOf(redrawn, kBuilding), 200);
}

TEST_F(MixShadowTest, InLowFrequencyModeAMarchingTroopLeavesNoShadowBehind) {
  if (!_device) return;
  Frame();
  // The second frame absorbs the static redraw that follows the first choice of type, so that it
  // is not mistaken for an effect of the mode change.
  Frame();
  // The view's detail band asks for low-frequency shadows while the quality keeps the moving
  // casters' pass.
  params->SetEnableDynamicPass(false);
  Frame();
  Frame();
  EXPECT_EQ(feature->ShadowType(), EnumShadowPassType::Mix);
  EXPECT_EQ(sun->renderingLayerMask, 0x2u) << "the kept map takes the static layer alone";

  // Taken as a base instead of a fixed number, because the mode change may have cost redraws of
  // its own.
  int redraws = Static();
  velk::Vector3 step{-1, 0, 0};
  troop->GetTransform()->SetPosition(kTroop + step);
  velk::RgbaImage marched = Frame();
  Save(marched, "mix_shadow_low_frequency_marched");
  EXPECT_EQ(Static(), redraws) << "a still view redraws no static map";
  EXPECT_GT(ShadowOf(marched, kTroop), 200) << "no shadow left where the troop stood";
  EXPECT_LT(ShadowOf(marched, kTroop + step), 80) << "its shadow goes along";
  EXPECT_LT(ShadowOf(marched, kBuilding), 80) << "the building's from the kept map";

  // The moving casters are drawn anew over a copy of the kept map, so a troop that is gone leaves
  // nothing behind, with no static redraw.
  troop->GetSceneObject()->SetActive(false);
  velk::RgbaImage fallen = Frame();
  EXPECT_EQ(Static(), redraws);
  EXPECT_GT(ShadowOf(fallen, kTroop + step), 200) << "nor where it fell";
  EXPECT_LT(ShadowOf(fallen, kBuilding), 80);
}

TEST_F(MixShadowTest, SingleLightModeAndLowFrequencyModeKeepTheirMaps) {
  if (!_device) return;
  Frame();
  params->mix = false;
  Frame();
  EXPECT_EQ(feature->ShadowType(), EnumShadowPassType::Static);
  // 0x3 is the static bit 0x2 and the dynamic bit 0x1 together: with a single map the sun has to
  // cast for the troop as well.
  EXPECT_EQ(sun->renderingLayerMask, 0x3u) << "the main light casts both layers";
  int redraws = Static();
  velk::RgbaImage single = Frame();
  EXPECT_EQ(Static(), redraws + 1) << "the change of type redraws one frame later";
  EXPECT_LT(ShadowOf(single, kBuilding), 80);
  EXPECT_LT(ShadowOf(single, kTroop), 80) << "one map from the main light with both layers";

  params->SetEnableDynamicPass(false);
  // The sum catches a draw of either kind during the three idle frames.
  int before = Static() + Dynamic();
  for (int i = 0; i < 3; ++i)
    Frame();
  EXPECT_EQ(Static() + Dynamic(), before) << "no trigger, no pass";

  // A camera drawn later in every frame binds a shadow map and matrix of its own: the main
  // camera still receives the kept map on the frames without a pass.
  velk::Camera* other = MakeCamera({20, 6, 20}, {20, 0, 30});
  other->GetSceneObject()->SetTag("Untagged");
  // Drawn after the main camera, so its shadow bindings are the ones left over when the next frame
  // begins.
  other->SetDepth(1);
  auto otherTarget = velk::MakeRef<velk::RenderTexture>(16, 16, 16);
  other->SetTargetTexture(otherTarget.Get());
  // This frame leaves the other camera's bindings behind; the next one shows whether the main
  // camera gets its own map back.
  Frame();
  velk::RgbaImage kept = Frame();
  EXPECT_EQ(Static() + Dynamic(), before);
  EXPECT_LT(ShadowOf(kept, kBuilding), 80) << "the kept map stays the main camera's";
  EXPECT_LT(ShadowOf(kept, kTroop), 80);
}

TEST_F(MixShadowTest, AnAssistLightOutOfSightSkipsOnlyTheDynamicCasters) {
  if (!_device) return;
  // The assist light is off: the frame lists the sun alone, and the stored index 1 reaches none.
  assist->GetSceneObject()->SetActive(false);
  velk::RgbaImage picture = Frame();
  EXPECT_EQ(Static(), 1);
  EXPECT_EQ(Dynamic(), 0);
  EXPECT_LT(ShadowOf(picture, kBuilding), 80);
  // The troop's layer is not in the static map, so without the dynamic pass its ground stays
  // bright.
  EXPECT_GT(ShadowOf(picture, kTroop), 200) << "no dynamic casters drawn";

  main->Settings().featureMask = 0;
  proxy->Settings().featureMask = 0;
  Frame();
  // With the bit set, a second frame would bring the static count to 2, as the first test shows.
  EXPECT_EQ(Static(), 1) << "cameras without the bit take no part";
  // A null argument still uses up an id.
  EXPECT_EQ(params->RegisterRender(nullptr), 1);
  EXPECT_EQ(params->RegisterRender(nullptr), 2);
}

}  // namespace
}  // namespace render_test
