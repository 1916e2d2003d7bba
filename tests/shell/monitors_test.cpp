#include <gtest/gtest.h>

#include <string>

#include "../core/temp_folder.h"
#include "../script/script_fixture.h"
#include "core/events/event_manager.h"
#include "engine/base/clock.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/input/input.h"
#include "engine/io/stores.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_object.h"
#include "script/lua_event_manager.h"
#include "shell/monitor/game_battery.h"
#include "shell/monitor/game_fps.h"
#include "shell/quality/game_quality.h"
#include "shell/quality/nart_quality_feature.h"

namespace {

// The scripts record what the low-battery handlers did, in order.
constexpr const char* kQualityConfig = R"lua(
calls = {}
local function note(what) calls[#calls + 1] = what end
QualityConfig = {
  EnterIdleLowBatteryMode = function() note("idle") end,
  ExistLowBatteryMode = function() note("exit") end,
  EnterUserLowBatteryMode = function() note("user") end,
  GetGameFpsOverloadValue = function(grade) return 30 end,
}
GlobalConfig = { GetAnalysisAverageFPSDelay = function() return 10 end }
FsmSystem = { state = "FsmMain", GetCurStateName = function() return FsmSystem.state end }
-- The client asks for typed values by "Table.Function" through the entry table.
return {
  GetLuaValue = function(name, args)
    local owner, fn = string.match(name, "^(%w+)%.(%w+)$")
    return _G[owner][fn](table.unpack(args or {}))
  end,
}
)lua";

struct MonitorTest : ::testing::Test {
  void SetUp() override {
    velk::Time::SetSource(&clock);
    velk::Stores::Configure(
        {folder.Path() + "/content", folder.Path() + "/data", folder.Path() + "/data/.temp"});
    scripts.Add("main.lua", kQualityConfig);
    scripts.Add("framework/Release.lua", "");
    LuaManager::Instance()->Start();
    velk::Input::Reset();
    for (EEventType type : {EEventType::LowBatteryEvent, EEventType::NormalBateryEvent,
                            EEventType::GameOverLoadEvent}) {
      EventManager::Instance()->AddListener(
          type, MessageListener::Closure(nullptr, [this, type](IMessage*) {
            events += std::to_string(static_cast<int>(type)) + " ";
          }));
    }
  }
  void TearDown() override {
    GameBattery::Instance()->Destroy();
    if (GameQuality* quality = GameQuality::TryInstance()) quality->OnDestroy();
    if (EventManager* manager = EventManager::TryInstance()) manager->OnDestroy();
    velk::Input::Reset();
    velk::Time::SetSource(nullptr);
  }
  std::string Calls() {
    return LuaManager::Instance()
        ->LoadString("return table.concat(calls, ' ')")
        ->front()
        .AsString();
  }
  void Wait(double seconds) {
    clock.Advance(seconds);
    GameBattery::Instance()->Tick(0);
  }

  velk::ManualTimeSource clock;
  core_test::TempFolder folder;
  ScriptsInMemory scripts;
  std::string events;
};

TEST_F(MonitorTest, IdleLowBatteryModeComesAfterFiveMinutesAndEndsAtATouch) {
  GameBattery& battery = *GameBattery::Instance();
  battery.Init();
  battery.Start();
  Wait(299);
  EXPECT_FALSE(battery.IsInLowBatteryMode());
  Wait(1);
  EXPECT_TRUE(battery.IsInLongTimeIdleLowBatteryMode());
  Wait(10);  // still idle: entered once
  EXPECT_EQ(Calls(), "exit idle");
  EXPECT_EQ(events, "21 ");

  velk::Input::InjectTouch(1, velk::TouchPhase::Began, {5, 5});
  velk::Input::BeginFrame();
  Wait(0.1);
  EXPECT_FALSE(battery.IsInLowBatteryMode());
  EXPECT_EQ(Calls(), "exit idle exit");
  EXPECT_EQ(events, "21 22 ");
}

TEST_F(MonitorTest, ThePlayersModeSurvivesIdlingAndALevelSwitchEndsIt) {
  GameBattery& battery = *GameBattery::Instance();
  battery.Init();
  battery.Start();
  battery.EnterUserSetLowBatteryMode();
  Wait(300);
  EXPECT_EQ(Calls(), "exit user exit user idle");
  velk::Input::InjectTouch(1, velk::TouchPhase::Began, {5, 5});
  velk::Input::BeginFrame();
  Wait(0.1);
  EXPECT_EQ(Calls(), "exit user exit user idle exit user");
  EXPECT_TRUE(battery.IsInLowBatteryMode());
  EXPECT_FALSE(battery.IsInLongTimeIdleLowBatteryMode());
  EXPECT_EQ(events, "21 21 21 ");

  GameQuality::Instance()->SwitchLevel(QualityLevel::Low);
  EXPECT_FALSE(battery.IsInLowBatteryMode());

  battery.SetIgnoreIdle(true);
  Wait(10000);
  EXPECT_FALSE(battery.IsInLowBatteryMode());
}

TEST_F(MonitorTest, TenLowSecondsMakeAnOverloadAndLoadingNeitherCountsNorResets) {
  velk::SceneObject* host = velk::SceneObject::Create("fps");
  GameFPS* fps = host->AddComponent<GameFPS>();
  // Frames at a steady rate: `perSecond` frames a second for `seconds` seconds.
  auto run = [&](int perSecond, int seconds) {
    for (int i = 0; i < perSecond * seconds; ++i) {
      clock.Advance(1.0 / perSecond);
      velk::FrameLoop::Tick();
    }
  };
  run(60, 1);
  EXPECT_GT(fps->FPS(), 55.0f);
  fps->EnterAnalysis();
  run(25, 9);
  EXPECT_EQ(fps->CurFPSSate(), FPSState::Normal);
  LuaManager::Instance()->LoadString("FsmSystem.state = 'FsmLoading'");
  run(25, 3);
  EXPECT_EQ(fps->CurFPSSate(), FPSState::Normal);
  LuaManager::Instance()->LoadString("FsmSystem.state = 'FsmMain'");
  run(25, 2);
  EXPECT_EQ(fps->CurFPSSate(), FPSState::Overload);
  EXPECT_EQ(events, "19 ");
  fps->ExistAnalysis();
  EXPECT_EQ(fps->CurFPSSate(), FPSState::Normal);
  host->Destroy();
}

TEST_F(MonitorTest, TheQualityFeatureAppliesTheLevelToItsRenderers) {
  velk::SceneObject* root = velk::SceneObject::Create("building");
  velk::SceneObject* child = velk::SceneObject::Create("roof");
  child->GetTransform()->SetParent(root->GetTransform());
  auto* renderer = child->AddComponent<velk::MeshRenderer>();
  auto material = velk::MakeRef<velk::Material>(nullptr);
  velk::Material* shared[] = {material.Get()};
  renderer->SetSharedMaterials(shared);

  GameQuality::Instance()->SwitchLevel(QualityLevel::High);
  auto* feature = root->AddComponent<NArtQualityFeature>();
  feature->RenderLayer = {4, 8, 0, 16};
  feature->CastShadow = {false, true, true, true};
  feature->ReceiveShadow = {false, false, true, true};
  feature->ForeUpdateCurQuality();
  EXPECT_EQ(renderer->GetRenderingLayerMask(), 1u);  // 0 at High gives 1
  EXPECT_EQ(renderer->GetShadowCastingMode(), velk::ShadowCastingMode::On);
  EXPECT_FALSE(material->IsKeywordEnabled("_RECEIVE_SHADOWS_OFF"));

  GameQuality::Instance()->SwitchLevel(QualityLevel::Low);
  EXPECT_EQ(feature->CurQualityLevel, 0);
  EXPECT_EQ(renderer->GetRenderingLayerMask(), 4u);
  EXPECT_EQ(renderer->GetShadowCastingMode(), velk::ShadowCastingMode::Off);
  EXPECT_TRUE(material->IsKeywordEnabled("_RECEIVE_SHADOWS_OFF"));

  // A change while inactive is applied when it becomes active again; Max changes nothing.
  root->SetActive(false);
  GameQuality::Instance()->SwitchLevel(QualityLevel::Normal);
  EXPECT_EQ(renderer->GetRenderingLayerMask(), 4u);
  root->SetActive(true);
  EXPECT_EQ(renderer->GetRenderingLayerMask(), 8u);
  feature->UpdateFeature(static_cast<int32_t>(QualityLevel::Max), false);
  EXPECT_EQ(feature->CurQualityLevel, 4);
  EXPECT_EQ(renderer->GetRenderingLayerMask(), 8u);
  root->Destroy();
}

}  // namespace
