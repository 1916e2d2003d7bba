// Scene-wide rendering state: the shader detail level by camera height and the lightmapped scenes
// of the shooting levels.
#include <gtest/gtest.h>

#include "../../core/temp_folder.h"
#include "../../script/script_fixture.h"
#include "core/events/event_manager.h"
#include "engine/base/log.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/device.h"
#include "engine/gfx/light.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"
#include "engine/io/stores.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "render/feature/i_manual_update.h"
#include "render/lighting/light_map_references.h"
#include "render/lighting/lod_shader_manager.h"
#include "shell/quality/game_quality.h"

namespace {

// Both functions ignore their level and mapId arguments, so any quality level or map yields the
// same numbers. The bands adjoin without gaps from 0 to 10000: a height of 150 lies in band 1 (100
// to 300) and gets Middle, which is 200.
constexpr const char* kBands = R"lua(
QualityConfig = {
  GetShaderLod = function(level) return { Far = 100, Middle = 200, Near = 300 } end,
  GetShaderDistance = function(mapId, band)
    local bands = { [0] = { Min = 0, Max = 100 }, [1] = { Min = 100, Max = 300 },
                    [2] = { Min = 300, Max = 10000 } }
    return bands[band]
  end,
}
return {}
)lua";

// Runs the detail-level manager against scripts held in memory and a temporary folder. The global
// maximum level belongs to the process, so the fixture saves it and puts it back.
class LodShaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    velk::Stores::Configure(
        {folder.Path() + "/content", folder.Path() + "/data", folder.Path() + "/data/.temp"});
    _keptLod = velk::Shader::GlobalMaximumLOD();
    // 600 differs from the 100, 200 and 300 of the script table, so a test can tell an untouched
    // level from a band's level. It must be set before the manager starts, because the manager
    // keeps the level it finds then.
    velk::Shader::SetGlobalMaximumLOD(600);
  }
  void TearDown() override {
    // TryInstance hands back null where a test made no such singleton, so the teardown does not
    // create one just to end it.
    if (LodShaderManager* lods = LodShaderManager::TryInstance()) lods->OnDestroy();
    if (GameQuality* quality = GameQuality::TryInstance()) quality->OnDestroy();
    if (EventManager* events = EventManager::TryInstance()) events->OnDestroy();
    // The level the process had, not a fixed one: every later shader draws under it.
    velk::Shader::SetGlobalMaximumLOD(_keptLod);
  }
  // The order matters: the scripts have to be registered before LuaManager starts, and the manager
  // under test starts last, once the script state it asks is running.
  LodShaderManager& Start(const char* main) {
    scripts.Add("main.lua", main);
    scripts.Add("framework/Release.lua", "");
    LuaManager::Instance()->Start();
    LodShaderManager* lods = LodShaderManager::Instance();
    lods->Start();
    return *lods;
  }

  core_test::TempFolder folder;
  ScriptsInMemory scripts;
  int _keptLod = 0;
};

TEST_F(LodShaderTest, TheHeightBandPicksTheDetailLevelAndOnlyALeftBandChangesIt) {
  LodShaderManager& lods = Start(kBands);
  struct Case {
    float height;
    int level;
  };
  // The first three heights fall into bands 0, 1 and 2. 20000 lies above the last Max of 10000 and
  // must come after 350: it shows that a height outside the bands leaves the previous level, 100,
  // in force.
  for (Case c : {Case{50, 300}, Case{150, 200}, Case{350, 100}, Case{20000, 100}}) {
    lods.UpdateShaderLodByHeight(c.height);
    EXPECT_EQ(velk::Shader::GlobalMaximumLOD(), c.level) << "height " << c.height;
  }
  EXPECT_EQ(lods.GetCurrentBand(), ShaderDistanceEnum::Far) << "20000 lies in no band";
  // The band is still Far here, so reading the levels again for the new quality gives Far, 100,
  // and not a level chosen afresh from a height.
  lods.OnGameQualityChange(nullptr);
  EXPECT_EQ(velk::Shader::GlobalMaximumLOD(), 100) << "a quality change keeps the band in use";
}

TEST_F(LodShaderTest, WithoutTheScriptsTableNoHeightChangesTheLevel) {
  LodShaderManager& lods = Start("return {}");
  // These heights would hit three different bands if the table existed, so an unchanged 600 shows
  // that none of the lookups took effect.
  for (float height : {50.0f, 150.0f, 350.0f})
    lods.UpdateShaderLodByHeight(height);
  EXPECT_EQ(velk::Shader::GlobalMaximumLOD(), 600);
  EXPECT_EQ(lods.CurrentLodData().Near, 600) << "every band keeps the level found at start";
}

// Builds small lightmapped scenes on a graphics device with the Null backend. The lightmap list
// and the fog settings are static, so they would leak into the next test unless the teardown
// resets them.
class LightMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    velk::GraphicsDeviceOptions options;
    options.backend = velk::GraphicsBackend::Null;
    _device = velk::GraphicsDevice::Create(options);
    velk::SceneObject* lens = velk::SceneObject::Create("Main Camera");
    lens->SetTag("MainCamera");
    camera = lens->AddComponent<velk::Camera>();
  }
  void TearDown() override {
    // The scene goes first and the frame-end flush follows, so that destroyed objects are released
    // while the device still exists. The device is reset last for the same reason.
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
    velk::LightmapSettings::lightmaps.clear();
    velk::RenderSettings::fog = false;
    _device.reset();
  }
  // Builds a level root with one texture and one placed mesh, then ticks once so that the
  // components act on the fields set here. The fields must be filled before the tick; the caller
  // can check the installed lighting right after the return.
  LightMapReferences* Scene(velk::Color fogColor, bool water) {
    velk::SceneObject* root = velk::SceneObject::Create("Level");
    auto* references = root->AddComponent<LightMapReferences>();
    references->textures.push_back(velk::Ref<velk::Texture>(velk::Texture::Gray()));
    references->fog = true;
    references->fogColor = fogColor;
    references->activeWater = water;
    velk::SceneObject* rock = velk::SceneObject::Create("Rock", root->GetTransform());
    rock->AddComponent<velk::MeshFilter>();
    auto* renderer = rock->AddComponent<velk::MeshRenderer>();
    auto* placed = rock->AddComponent<MeshRendererLightmapData>();
    placed->meshRenderer = velk::Weak<velk::MeshRenderer>(renderer);
    // The root lists one texture, so 0 is the one index that is in range.
    placed->LightmapIndex = 0;
    placed->LightmapScaleOffset = {0.5f, 0.5f, 0.25f, 0};
    velk::FrameLoop::Tick();
    return references;
  }
  std::unique_ptr<velk::GraphicsDevice> _device;
  velk::Camera* camera = nullptr;
};

TEST_F(LightMapTest, ScenesInstallTheirLightingAndTheLastOneToGoClearsIt) {
  LightMapReferences* first = Scene(velk::Color::Red(), true);
  EXPECT_EQ(velk::LightmapSettings::lightmaps.size(), 1u);
  EXPECT_TRUE(velk::RenderSettings::fog);
  auto* rock =
      first->GetSceneObject()->GetTransform()->GetChild(0)->GetComponent<velk::MeshRenderer>();
  EXPECT_EQ(rock->GetLightmapIndex(), 0);
  EXPECT_EQ(rock->GetLightmapScaleOffset(), velk::Vector4(0.5f, 0.5f, 0.25f, 0));
  const int water = static_cast<int>(EnumFeatureMask::WaterActive);
  EXPECT_NE(camera->Settings().featureMask & water, 0);

  // The second scene is installed while the first still exists. It takes the next key, and its
  // lack of water overrides the bit the first scene had set on the same camera.
  LightMapReferences* second = Scene(velk::Color::Blue(), false);
  EXPECT_EQ(camera->Settings().featureMask & water, 0) << "the water bit is cleared too";
  EXPECT_EQ(second->KeyInLightMapList(), first->KeyInLightMapList() + 1);
  // Removing the older scene must not disturb the newer one: fog stays on and the colour stays the
  // blue that the second scene brought.
  first->GetSceneObject()->Destroy();
  EXPECT_TRUE(velk::RenderSettings::fog) << "one lightmapped scene is left";
  EXPECT_EQ(velk::RenderSettings::fogColor, velk::Color::Blue());
  second->GetSceneObject()->Destroy();
  EXPECT_FALSE(velk::RenderSettings::fog);
  EXPECT_TRUE(velk::LightmapSettings::lightmaps.empty());

  velk::LogCapture log;
  // Both scenes are gone by now, so no entry is left under this key. The removal reports the key
  // as an error and does not crash.
  LightMapList::Instance()->RemoveLightMap(1);
  EXPECT_TRUE(log.Contains("key: 1", velk::LogLevel::Error));
}

}  // namespace
