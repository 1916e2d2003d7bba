/*
 * Checks that a weather request is recorded apart from being shown, and what rain does to the
 * shader state, the camera's colour grading and the units laid around the view. The weather
 * manager takes requests after Init and shows them once resumed. The tests read the results from
 * global shader values and from the camera's volume profile. Managers and scene outlive a test
 * unless they are cleared, so the fixture destroys whichever managers exist and resets the scene.
 */
#include <gtest/gtest.h>

#include "engine/base/object.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/pipeline/post_process.h"
#include "engine/gfx/property_sheet.h"
#include "engine/gfx/shader.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "render/pipeline/post_process_manager.h"
#include "world/scene/env/rain_manager.h"
#include "world/scene/env/weather_manager.h"

namespace {

class WeatherTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // TryInstance is tested for null, so a test that used only one of the managers can share this
    // tear-down.
    if (WeatherManager* weather = WeatherManager::TryInstance()) weather->OnDestroy();
    if (RainManager* rain = RainManager::TryInstance()) rain->OnDestroy();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
  }
  // The rainy look needs both the keyword and the global value; one without the other does not
  // count.
  static bool Rainy() {
    return velk::Shader::IsKeywordEnabled("_RAINY") &&
           velk::Shader::Globals().GetFloat(velk::PropertyToID("_Rainy")) == 1.0f;
  }
};

TEST_F(WeatherTest, TheWeatherIsRecordedWhileStoppedAndResumedLater) {
  WeatherManager* weather = WeatherManager::Instance();
  weather->ChangeWeather(WeatherEnum::Rain);
  EXPECT_EQ(weather->GetCurWeather(), WeatherEnum::None) << "not initialised: ignored";
  weather->Init();
  weather->ChangeWeather(WeatherEnum::Rain);
  EXPECT_EQ(weather->GetCurWeather(), WeatherEnum::Rain);
  EXPECT_FALSE(Rainy()) << "not running: no rain yet";
  weather->Resume();
  EXPECT_TRUE(Rainy()) << "resuming brings the rainy look at once";
  // Pausing with a weather records that weather and ends the rainy look in the same call.
  weather->Pause(WeatherEnum::Fine);
  EXPECT_FALSE(Rainy());
  weather->Resume(true);
  EXPECT_EQ(weather->GetCurWeather(), WeatherEnum::Fine);
  weather->Resume(false);
  EXPECT_EQ(weather->GetCurWeather(), WeatherEnum::Fine);
}

TEST_F(WeatherTest, RainGradesTheWorldCamerasVolumeAndFineWeatherGivesItBack) {
  velk::SceneObject* eye = velk::SceneObject::Create("World camera");
  velk::Camera* camera = eye->AddComponent<velk::Camera>();
  auto* grading =
      eye->AddComponent<velk::Volume>()->GetOrCreateProfile()->Add<velk::ColorAdjustments>();
  // The post process manager must know the camera before the rain resumes, since the grading is
  // reached through that camera's volume.
  PostProcessManager::Instance()->Init(camera);
  RainManager* rain = RainManager::Instance();
  rain->Resume();
  EXPECT_EQ(grading->colorFilter, rain->RainyColor);
  EXPECT_EQ(grading->contrast, -16.0f);
  EXPECT_EQ(grading->saturation, 45.0f);
  rain->Pause();
  EXPECT_EQ(grading->colorFilter, rain->FineColor);
  EXPECT_EQ(grading->contrast, 20.0f);
  EXPECT_EQ(grading->saturation, 5.0f);
  // The fixture does not clear this manager, and its camera goes with the scene, so the test
  // destroys it itself.
  PostProcessManager::Instance()->Destroy();
}

TEST_F(WeatherTest, NearRainTilesTheViewAndRelaysOnlyPastAUnitDiagonal) {
  RainManager::RainInNear near;
  velk::SceneObject* effect = velk::SceneObject::Create("rain effect");
  near.UseRainEffect(*effect);
  EXPECT_TRUE(near.LoadFinished());
  EXPECT_EQ(near.IdleCount(), 1u) << "the warm-up leaves one idle unit";
  // The view has to be set before Enter, which lays the units around it.
  near.curViewPort.SetCenter({500, 300});
  near.curViewPort.SetSize({100, 40});
  RainManager* rain = RainManager::Instance();
  near.Enter(*rain);
  // Eight columns of 15 span 120 for a width of 100, and four rows span 60 for a height of 40, so
  // the units reach past the view.
  EXPECT_EQ(near.Units().size(), 32u) << "8 columns by 4 rows of 15";
  EXPECT_FLOAT_EQ(near.Units().front().center.y, 3.0f) << "at the rain layer";
  const velk::Vector3 first = near.Units().front().center;
  // The diagonal of a unit is 15 times the square root of 2, about 21.2: a shift of 21 stays below
  // it and 22 goes beyond.
  near.curViewPort.SetCenter({521, 300});
  near.Tick(*rain, 0.1f);
  EXPECT_EQ(near.Units().front().center, first) << "a shift of 21 leaves the units";
  // The shift is measured from 500, where the units were last laid, and not from the last tick's
  // 521; otherwise this step of 1 would do nothing.
  near.curViewPort.SetCenter({522, 300});
  near.Tick(*rain, 0.1f);
  EXPECT_NEAR(near.Units().front().center.x, first.x + 22.0f, 1e-3) << "22 lays them again";
  near.Exit(*rain);
  EXPECT_TRUE(near.Units().empty());
  // The units go back to the idle store. It holds 32 and not 33, so the warmed-up unit was among
  // those laid.
  EXPECT_EQ(near.IdleCount(), 32u);
  // This object is local to the test, so the fixture's tear-down does not reach it.
  near.OnDistroy();
}

}  // namespace
