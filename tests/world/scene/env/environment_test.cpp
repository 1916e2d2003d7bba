/*
 * Drives the day and night blend, the world's end and a chain of light segments by hand-fed time,
 * and reads the outcome from a light's intensity. The fixture makes the light, loads the world
 * camera and gives the time manager its two phases, so a test only sends requests and ticks. Day
 * is 0, night is 1 and the blend lasts 1 s, so the intensity during a blend from day to night
 * equals the step reached. The manager is an instance shared between tests, hence its explicit
 * destruction after each one.
 */
#include <gtest/gtest.h>

#include "../camera/helper_fixture.h"
#include "engine/base/log.h"
#include "engine/gfx/light.h"
#include "engine/gfx/shader.h"
#include "engine/scene/frame_loop.h"
#include "world/scene/env/big_world_environment_manager.h"
#include "world/scene/env/enviroment_time_manager.h"

namespace {

/// Day is lit with intensity 0, night with 1: the intensity shows the blend's step.
velk::Ref<ETParam> Param() {
  // A change delay of 1 s makes seconds and blend steps the same number: 0.3 s into a blend is
  // step 0.3.
  auto param = velk::MakeRef<ETParam>();
  param->DayTFactor = {velk::Color(1, 1, 1, 1), velk::Color(1, 1, 1, 1), 0.0f};
  param->NightTFactor = {velk::Color(0, 0, 0, 1), velk::Color(0, 0, 1, 1), 1.0f};
  param->ChangeDelay = 1.0f;
  return param;
}

class EnvironmentTest : public helper_test::HelperTest {
 protected:
  void SetUp() override {
    HelperTest::SetUp();
    light = velk::SceneObject::Create("MainLight")->AddComponent<velk::Light>();
    CameraManager::Instance()->LoadCamera(CamEnum::BIGWORLD);
    time = EnviromentTimeManager::Instance();
    time->SetParam(Param());
  }
  void TearDown() override {
    // The manager goes first, while the scene that the base fixture tears down is still there.
    time->OnDestroy();
    HelperTest::TearDown();
  }

  // Neither pointer owns its object: the light belongs to its scene object, the manager to its
  // singleton.
  velk::Light* light = nullptr;
  EnviromentTimeManager* time = nullptr;
};

TEST_F(EnvironmentTest, APhaseAskedBeforeInitIsShownWholeAtTheFirstTick) {
  time->UpdateEnviroment(TimeEnum::Night);
  time->Init();
  EXPECT_TRUE(velk::Shader::IsKeywordEnabled("_NIGHT_PARAM"));
  time->Tick(0.1f);
  // A 1 s blend would have barely begun after 0.1 s, so exactly 1 means the night was applied in
  // one go.
  EXPECT_EQ(light->intensity, 1.0f);
  EXPECT_FALSE(time->IsChanging());
  time->UpdateEnviroment(TimeEnum::Night);
  EXPECT_FALSE(time->IsChanging()) << "the phase already shown starts nothing";
}

TEST_F(EnvironmentTest, ABlendStepsBelowItsLengthAndEndsWithoutAFullStep) {
  time->Init();
  time->SetEnviroment(TimeEnum::DayTime);
  // This tick shows the day whole, which leaves a settled phase for the blend to start from.
  time->Tick(0.3f);
  time->UpdateEnviroment(TimeEnum::Night);
  // A tick applies the step reached so far and only then adds its time, so the first one shows 0
  // although 0.3 s are passed in. The fourth shows 0.9 and brings the elapsed time to 1.2 s.
  for (float expected : {0.0f, 0.3f, 0.6f, 0.9f}) {
    time->Tick(0.3f);
    EXPECT_NEAR(light->intensity, expected, 1e-5f);
  }
  // At 1.2 s the length of 1 s is exceeded: this tick closes the blend and makes the night
  // current, but leaves the light at 0.9.
  time->Tick(0.3f);
  EXPECT_FALSE(time->IsChanging());
  EXPECT_EQ(time->GetCurTime(), TimeEnum::Night);
  EXPECT_NEAR(light->intensity, 0.9f, 1e-5f) << "the end applies nothing";
}

TEST_F(EnvironmentTest, ARedirectedBlendRestartsFromItsFormerTarget) {
  time->Init();
  time->SetEnviroment(TimeEnum::Night);
  time->Tick(0.3f);
  time->UpdateEnviroment(TimeEnum::DayTime);
  // The two ticks show steps 0 and 0.3 on the way from night to day, so the light stands near 0.7
  // when the blend is redirected.
  time->Tick(0.3f);
  time->Tick(0.3f);
  time->UpdateEnviroment(TimeEnum::Night);
  // The former target counts as the current phase from the request on, though only 0.3 of it had
  // been shown. The light therefore jumps from 0.7 to 0 at the next tick instead of turning back
  // smoothly.
  EXPECT_EQ(time->GetCurTime(), TimeEnum::DayTime);
  time->Tick(0.3f);
  EXPECT_NEAR(light->intensity, 0.0f, 1e-5f) << "the day's full lighting, at step 0";
}

TEST_F(EnvironmentTest, WhilePausedARequestIsOnlyRecorded) {
  time->Init();
  time->SetEnviroment(TimeEnum::DayTime);
  time->Tick(0.1f);
  time->Pause();
  time->UpdateEnviroment(TimeEnum::Night);
  time->Tick(0.1f);
  // Resuming without an argument does not start the night asked for during the pause; the phase
  // has to be handed to Resume, as further down.
  time->Resume();
  time->Tick(0.1f);
  EXPECT_FALSE(time->IsChanging());
  EXPECT_EQ(time->GetCurTime(), TimeEnum::DayTime);
  time->Pause();
  time->Resume(TimeEnum::Night);
  EXPECT_TRUE(time->IsChanging());

  // The capture has to exist before the call whose error it is to hold.
  velk::LogCapture log;
  time->SetEnviroment(TimeEnum::Max);
  EXPECT_TRUE(log.Contains("EnviromentTimeManager.SetEnviromentMax not find the key",
                           velk::LogLevel::Error));
  // A phase without parameters is reported as an error and still becomes the current one.
  EXPECT_EQ(time->GetCurTime(), TimeEnum::Max);
}

TEST_F(EnvironmentTest, TheWorldsEndKeepsThePhaseForTheNextWorld) {
  BigWorldEnvironmentManager* environment = BigWorldEnvironmentManager::Instance();
  environment->Init();
  time->SetEnviroment(TimeEnum::Night);
  environment->Tick(0.1f);
  EXPECT_EQ(light->intensity, 1.0f);
  environment->End();
  // TryInstance is compared with the pointer from the set-up to show that the same manager
  // outlived the world's end.
  EXPECT_EQ(EnviromentTimeManager::TryInstance(), time);
  EXPECT_EQ(time->GetCurTime(), TimeEnum::Night);
  // 0.5 is neither the day's 0 nor the night's 1, so a tick that still applied a phase would be
  // seen.
  light->intensity = 0.5f;
  time->Tick(0.1f);
  EXPECT_EQ(light->intensity, 0.5f) << "not initialised any more: the tick does nothing";
}

TEST_F(EnvironmentTest, TheLightChainPlaysForwardAndBackward) {
  velk::SceneObject* object = velk::SceneObject::Create("WorldLight");
  velk::Light* played = object->AddComponent<velk::Light>();
  auto* chain = object->AddComponent<BigWorldLightCtrl>();
  ColorLerpData first;
  // The two segments last 2 s and 3 s, 5 s together, and each runs from 0 to 1, so the intensity
  // falls back to 0 where the second begins.
  first.Length = 2.0f;
  first.LightIntensityTo = 1.0f;
  // A straight curve: the intensity shows where the segment is evaluated.
  first.AnimCurve = velk::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
  ColorLerpData second = first;
  second.Length = 3.0f;
  chain->CLDatas = {first, second};
  velk::Time::SetFixedStep(0.5f);
  // This frame passes before Play and is not part of the times counted below.
  velk::FrameLoop::Tick();
  chain->Play();
  velk::FrameLoop::Tick();
  velk::FrameLoop::Tick();
  EXPECT_NEAR(played->intensity, 0.5f, 1e-4f) << "1 s into the first segment of 2";
  velk::FrameLoop::Tick();
  velk::FrameLoop::Tick();
  velk::FrameLoop::Tick();
  EXPECT_NEAR(played->intensity, 1.0f / 6.0f, 1e-4f) << "2.5 s: 0.5 s into the second of 3";
  // Six more frames bring the time to 5.5 s, past the 5 s of the chain.
  for (int frame = 0; frame < 6; ++frame)
    velk::FrameLoop::Tick();
  EXPECT_FALSE(chain->IsPlaying());

  chain->PlayBack();
  velk::FrameLoop::Tick();
  velk::FrameLoop::Tick();
  // Playing back starts at the end of the second segment: after 1 s, 2 of its 3 s remain, which
  // gives 2/3.
  EXPECT_NEAR(played->intensity, 2.0f / 3.0f, 1e-4f);
}

}  // namespace
