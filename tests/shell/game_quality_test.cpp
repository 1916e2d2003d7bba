/*
 * Exercises the quality settings: picking a level at start-up, saving and clearing the player's
 * choices, temporary locks, and the profile lookup for post-process volumes. Choices go through
 * the preference store, and their effects are read from the graphics settings, shader keywords,
 * events and the scripts. Nearly all of this is process-wide state, so the fixture installs a
 * store of its own and resets the asset system around each test. Init is called only where the
 * start-up choice matters; the other tests work on the bare instance.
 */
#include "shell/quality/game_quality.h"

#include <gtest/gtest.h>

#include "../core/temp_folder.h"
#include "../script/script_fixture.h"
#include "assets/system/asset_system.h"
#include "core/defines/game_define.h"
#include "core/events/event_manager.h"
#include "core/prefs/u_player_prefs.h"
#include "core/utility/game_utility.h"
#include "engine/base/log.h"
#include "engine/content/asset.h"
#include "engine/content/builtin_resources.h"
#include "engine/device/device.h"
#include "engine/device/preferences.h"
#include "engine/gfx/pipeline/post_process.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/shader.h"
#include "engine/io/stores.h"
#include "engine/scene/scene_object.h"
#include "render/pipeline/change_render_pipline.h"
#include "script/lua_manager.h"
#include "shell/device/device_verify.h"

namespace {

using Switch = GameQuality::SwitchEnum;
using Custom = GameQuality::GameCustomEnum;

struct GameQualityTest : ::testing::Test {
  void SetUp() override {
    velk::Stores::Configure(
        {folder.Path() + "/content", folder.Path() + "/data", folder.Path() + "/data/.temp"});
    UPlayerPrefs::UseStore(&store);
    Velk::Res::AssetSystem::ResetForTests();
    // Counts the quality events, so a test can tell a switch that was announced from one that was
    // silent.
    EventManager::Instance()->AddListener(
        EEventType::GameQualityChangeEvent,
        MessageListener::Closure(nullptr, [this](IMessage*) { ++qualityEvents; }));
  }
  void TearDown() override {
    // The quality settings are destroyed before the event manager, and both before the preference
    // store is detached, so that anything they do while ending still finds its partners.
    if (GameQuality* quality = GameQuality::TryInstance()) quality->OnDestroy();
    if (EventManager* events = EventManager::TryInstance()) events->OnDestroy();
    Velk::Res::AssetSystem::ResetForTests();
    UPlayerPrefs::UseStore(nullptr);
    // Shader keywords outlive the quality object, so the one the lock test turns on is cleared
    // here for later tests.
    velk::Shader::DisableKeyword("_SHADOWS_SOFT_EXCLUDE");
  }
  GameQuality& Q() { return *GameQuality::Instance(); }
  std::string Saved(const char* key) { return UPlayerPrefs::GetString(key); }

  core_test::TempFolder folder;
  velk::Preferences store{folder / "prefs.json"};
  int qualityEvents = 0;
};

TEST_F(GameQualityTest, AnUnreadableDeviceListOrStoredLevelStillInitialisesAtNormal) {
  // The device list is no JSON, and the stored choice is no level at all.
  velk::BuiltinResources::RegisterText(GameDefine::DeviceInfoPath, velk::AssetKind::Text,
                                       "{ not json");
  UPlayerPrefs::SetString(GameQuality::kCustomGameQualityKey, "Fancy");
  velk::LogCapture log;
  Q().Init();
  EXPECT_EQ(Q().GetCurQualityLv(), QualityLevel::Normal);
  EXPECT_TRUE(Velk::Res::AssetSystem::Initialized());
  EXPECT_TRUE(log.Contains("stored quality level cannot be read", velk::LogLevel::Error));
  EXPECT_TRUE(log.Contains("taking Normal", velk::LogLevel::Error));
  // The bad choice is gone; the next boot asks the device again.
  EXPECT_EQ(Saved(GameQuality::kCustomGameQualityKey), "None");
  // Going back to the device's level with the same list keeps Normal too.
  Q().SetDefaultQuality();
  EXPECT_EQ(Q().GetCurQualityLv(), QualityLevel::Normal);
}

TEST_F(GameQualityTest, ASavedChoiceWinsOverTheDeviceGrade) {
  // No device list is registered here, and the saved High alone decides the level.
  UPlayerPrefs::SetEnum(GameQuality::kCustomGameQualityKey, QualityLevel::High);
  Q().Init();
  EXPECT_EQ(Q().GetCurQualityLv(), QualityLevel::High);
  EXPECT_TRUE(Velk::Res::AssetSystem::Initialized());
}

TEST_F(GameQualityTest, SwitchingLevelsKeepsOrClearsTheSavedChoices) {
  // Both choices are applied as well as saved. Neither raises the quality event: the count is just
  // 1 after the SwitchLevel that follows.
  Q().SetCustomSettings(Custom::GameQuality, static_cast<int32_t>(QualityLevel::High));
  Q().SetCustomSettings(Custom::Bloom, static_cast<int32_t>(Switch::Off));
  EXPECT_EQ(Q().GetCurQualityLv(), QualityLevel::High);
  EXPECT_TRUE(Q().IsBloomCustom());

  Q().SwitchLevel(QualityLevel::High);  // the saved level: both choices stay
  EXPECT_EQ(Saved(GameQuality::kCustomGameQualityKey), "High");
  EXPECT_EQ(Saved(GameQuality::kCustomBloomKey), "Off");
  EXPECT_EQ(qualityEvents, 1);

  // Both end markers of the enum are ignored as levels yet are still announced, which takes the
  // count from 1 to 3.
  Q().SwitchLevel(QualityLevel::None);  // not a level: only the event
  Q().SwitchLevel(QualityLevel::Max);
  EXPECT_EQ(Q().GetCurQualityLv(), QualityLevel::High);
  EXPECT_EQ(qualityEvents, 3);

  Q().SwitchLevel(QualityLevel::Low);  // another level clears both first
  EXPECT_EQ(Q().GetCurQualityLv(), QualityLevel::Low);
  EXPECT_EQ(Saved(GameQuality::kCustomGameQualityKey), "None");
  EXPECT_EQ(Saved(GameQuality::kCustomBloomKey), "None");

  // A number outside the levels is refused with an error, whereas asking for the None setting
  // simply gives an empty result.
  EXPECT_THROW(Q().SetCustomSettings(Custom::GameQuality, 9), velk::ArgumentError);
  EXPECT_FALSE(Q().GetCustomSettings(Custom::None).has_value());
}

TEST_F(GameQualityTest, LocksHoldAValueAndGiveTheWishBack) {
  // While the lock holds true, the request for false is remembered but not shown. Cancelling the
  // lock then brings out that false, both in the getter and in the pipeline.
  Q().LockSetBloom(true);
  Q().SetBloomEnable(false);
  EXPECT_TRUE(Q().GetIsBloomEnable());
  Q().CancelLockSetBloom();
  EXPECT_FALSE(Q().GetIsBloomEnable());
  EXPECT_FALSE(velk::GraphicsSettings::IsBloomEnabled()) << "the pipeline's own switch";
  // A lock may also hold the effect off, and that case has its own query.
  Q().LockSetBloom(false);
  EXPECT_TRUE(Q().IsLockBloomDisable());
  Q().CancelLockSetBloom();

  // The second argument picks the global scale, and cancelling must name the same kind, or the
  // forced scale stays.
  Q().LockSceneCameraResolution(0.5f, true);
  EXPECT_TRUE(velk::GraphicsSettings::IsForceGlobalRenderScale());
  Q().CancelLockSceneCameraResolution(false);
  EXPECT_TRUE(velk::GraphicsSettings::IsForceGlobalRenderScale()) << "only a global cancel clears";
  Q().CancelLockSceneCameraResolution(true);
  EXPECT_FALSE(velk::GraphicsSettings::IsForceGlobalRenderScale());

  // The wish is set before the lock here, unlike with bloom, and it still comes back on
  // cancelling.
  Q().SetTrackAvailable(false);
  Q().LockTrackAvailable(true);
  EXPECT_TRUE(Q().GetIsTrackAvailable());
  Q().CancelLockTrackAvailable();
  EXPECT_FALSE(Q().GetIsTrackAvailable());

  // Soft shadows are switched through a keyword that excludes them.
  Q().SetSoftShadowMap(false);
  // The sense is inverted: the keyword being on means soft shadows are off.
  EXPECT_TRUE(velk::Shader::IsKeywordEnabled("_SHADOWS_SOFT_EXCLUDE"));
  EXPECT_FALSE(Q().IsSoftShadowEnable());
  Q().LockSoftShadowMap(true);
  EXPECT_TRUE(Q().IsSoftShadowEnable());
  Q().CancelLockSoftShadowMap();
  EXPECT_FALSE(Q().IsSoftShadowEnable());

  // The stored shader level wins over a change made elsewhere.
  const int lod = velk::Shader::GlobalMaximumLOD();
  velk::Shader::SetGlobalMaximumLOD(100);
  // Asking for the level that held before the outside change does not undo that change, so 100
  // remains.
  Q().SetShaderLod(lod);
  EXPECT_EQ(Q().GetCurShaderLod(), 100);
  // Under the lock at 300 the request for 200 waits, and cancelling applies 200 rather than the
  // 100 from before the lock.
  Q().LockShaderLod(300);
  Q().SetShaderLod(200);
  EXPECT_EQ(Q().GetCurShaderLod(), 300);
  Q().CancelLockShaderLod();
  EXPECT_EQ(Q().GetCurShaderLod(), 200);
  velk::Shader::SetGlobalMaximumLOD(lod);
}

TEST_F(GameQualityTest, PlainSwitches) {
  // A request for 8 samples ends up as 2, so callers cannot rely on getting the number they asked
  // for.
  Q().SetRenderTextureAA(8);
  EXPECT_EQ(GameQuality::RenderTextureAA, 2);
  // The list holds a usable entry at index 1, but the result stays 0 for the reason given below.
  Q().SetCutEffectLOD(1, std::vector<int32_t>(10, 3));
  EXPECT_EQ(Q().GetCutEffectLv(), 0);  // no detail level is current
  int styleEvents = 0;
  EventManager::Instance()->AddListener(
      EEventType::ArmShadowStyleChange,
      MessageListener::Closure(nullptr, [&](IMessage*) { ++styleEvents; }));
  Q().SetShadowStyle(GameQuality::EShadowStyle::AnimBake);
  // Setting the same style again raises no second event. The cross-fade below follows the same
  // rule for its callback.
  Q().SetShadowStyle(GameQuality::EShadowStyle::AnimBake);
  EXPECT_EQ(styleEvents, 1);
  int crossFades = 0;
  Q().OnBakeAnimCrossFadeChange = velk::Delegate<void()>::Closure(nullptr, [&] { ++crossFades; });
  Q().SetAnimCrossFade(true);
  Q().SetAnimCrossFade(true);
  EXPECT_EQ(crossFades, 1);
  EXPECT_TRUE(velk::Shader::IsKeywordEnabled("_Blend_CROSSFADE_ON"));
  // Turns the shader keyword off again so that it does not leak into other tests.
  Q().SetAnimCrossFade(false);
  EXPECT_EQ(Q().GetCurEffectLv(), -1);

  // The brightness lock scales the window's brightness and gives the system's back.
  velk::SetDevice(std::make_unique<velk::DesktopDevice>(true));
  // The lock is a factor on the current brightness: 0.8 * 0.5 = 0.4. Cancelling goes to 1.0 and
  // not back to the 0.8 set here.
  GameUtility::SetScreenBrightness(0.8f);
  Q().LockScreenBrightness(0.5f);
  EXPECT_FLOAT_EQ(GameUtility::GetScreenBrightness(), 0.4f);
  Q().CancelLockScreenBrightness();
  EXPECT_FLOAT_EQ(GameUtility::GetScreenBrightness(), 1.0f);
  velk::SetDevice(nullptr);
}

TEST_F(GameQualityTest, ARegisteringVolumeAsksTheScriptsOnceForItsPipelinesProfile) {
  ScriptsInMemory scripts;
  // The client asks for typed values by "Table.Function" through the entry table.
  scripts.Add("main.lua", R"lua(
asked = {}
GlobalConfig = {
  GetVolumeProfilePath = function(name) asked[#asked + 1] = name; return "" end,
}
return {
  GetLuaValue = function(name, args)
    local owner, fn = string.match(name, "^(%w+)%.(%w+)$")
    return _G[owner][fn](table.unpack(args or {}))
  end,
}
)lua");
  scripts.Add("framework/Release.lua", "");
  LuaManager* lua = LuaManager::Instance();
  lua->Start();
  // Initialised twice, as after a return to login: one registration still.
  Q().AddVolumeRegisterCallBack();
  Q().AddVolumeRegisterCallBack();
  velk::SceneObject* object = velk::SceneObject::Create("volume");
  // Adding the component registers the volume, which triggers the question to the scripts at once.
  // A doubled callback would put the name in the list twice.
  velk::Volume* volume = object->AddComponent<velk::Volume>();
  EXPECT_EQ(lua->LoadString("return table.concat(asked, ' ')")->front().AsString(),
            "standardpipelineasset");
  EXPECT_EQ(volume->GetProfile(), nullptr);
  // A volume beside a pipeline switch asks for the profile of the pipeline it switches to.
  velk::SceneObject* city = velk::SceneObject::Create("city volume");
  auto pipeline = velk::MakeRef<velk::RenderPipelineAsset>();
  pipeline->SetName("citypipeline");
  // The pipeline switch has to be on the object before the volume is added, because the volume
  // asks as soon as it registers.
  city->AddComponent<ChangeRenderPipline>()->targetAsset = pipeline;
  city->AddComponent<velk::Volume>();
  EXPECT_EQ(lua->LoadString("return table.concat(asked, ' ')")->front().AsString(),
            "standardpipelineasset citypipeline");
  city->Destroy();

  // Once the quality settings end, a new volume asks nothing.
  Q().OnDestroy();
  object->AddComponent<velk::Volume>();
  // The count stays at the two earlier questions, which shows that OnDestroy removed the callback.
  EXPECT_EQ(lua->LoadString("return #asked")->front().AsInteger(), 2);
  object->Destroy();
}

}  // namespace
