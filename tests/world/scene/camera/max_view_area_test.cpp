#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "helper_fixture.h"
#include "map_fixture.h"

#include "common/camera/camera_manager.h"
#include "common/lod/map_lod.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/device.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/map/data/map_actor.h"
#include "world/scene/camera/world_camera_helper.h"

namespace {

/// The big world of the map tests with three detail bands, the highest ending at 100, and a
/// widest field of view of 30 degrees; the world camera is pitched 45 degrees at aspect 2.
class MaxViewAreaTest : public world_map_test::MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    velk::GraphicsDeviceOptions options;
    options.backend = velk::GraphicsBackend::Null;
    options.width = 64;
    options.height = 64;
    _device = velk::GraphicsDevice::Create(options);
    _prefsFile = std::filesystem::temp_directory_path() /
                 ("velk-max-view-prefs-" + std::to_string(::getpid()) + ".json");
    _prefs = std::make_unique<velk::Preferences>(_prefsFile.string());
    UPlayerPrefs::UseStore(_prefs.get());
    MapLod lod;
    const float bands[][2] = {{0, 30}, {30, 60}, {60, 100}};
    for (int i = 0; i < 3; ++i) {
      auto band = velk::MakeRef<LodData>();
      band->Min = bands[i][0];
      band->Max = bands[i][1];
      band->Id = i;
      lod.LodDatas.push_back(band);
    }
    LoadBigWorld(MapActor(), lod, "GetMaxCameraFov = function() return 30 end,");
    velk::SceneObject* rig = velk::SceneObject::Create("camera");
    velk::SceneObject* lens = velk::SceneObject::Create("Main Camera", rig->GetTransform());
    camera = lens->AddComponent<velk::Camera>();
    camera->SetAspect(2.0f);
  }
  void TearDown() override {
    if (CameraManager* cameras = CameraManager::TryInstance()) cameras->OnDestroy();
    if (LuaManager* lua = LuaManager::TryInstance()) lua->End();
    velk::SceneManager::Reset();
    MapFixture::TearDown();
    UPlayerPrefs::UseStore(nullptr);
    _prefs.reset();
    std::filesystem::remove(_prefsFile);
    _device.reset();
  }

  std::unique_ptr<velk::GraphicsDevice> _device;
  std::filesystem::path _prefsFile;
  std::unique_ptr<velk::Preferences> _prefs;
  velk::Camera* camera = nullptr;
};

TEST_F(MaxViewAreaTest, TheWidestViewIsSeenFromTheTopOfTheHighestBand) {
  CameraManager* cameras = CameraManager::Instance();
  EXPECT_EQ(cameras->CalMaxCameraViewAreaSize(), velk::Vector2(0, 0)) << "no mode yet";
  cameras->LoadCamera(CamEnum::BIGWORLD);
  helper_test::FixOptics(cameras->GetCurCameraController());
  cameras->GetWorldCamHelper()->UpdateCameraParams();
  // Seen from 100 with the lower edge at 30 and the upper at 60 degrees from the vertical: the
  // far edge lies 200 away along the slant, where the half width is tan(28.19) of it.
  const velk::Vector2 size = cameras->CalMaxCameraViewAreaSize();
  EXPECT_NEAR(size.x, 214.359f, 1e-2f);
  EXPECT_NEAR(size.y, 115.470f, 1e-2f);
}

}  // namespace
