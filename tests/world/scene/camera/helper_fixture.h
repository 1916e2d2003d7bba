// A small scene for the camera helpers: a null drawing device, a fixed frame clock, a preference
// store for the controllers and a camera rig ("camera" with its child "Main Camera") pitched 45
// degrees down with a field of view of 30.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/camera/camera_manager.h"
#include "core/defines/game_define.h"
#include "core/events/event_manager.h"
#include "core/prefs/u_player_prefs.h"
#include "engine/base/clock.h"
#include "engine/base/object.h"
#include "engine/device/preferences.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/device.h"
#include "engine/gfx/texture.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/scene/control/scene_camera_controller.h"

namespace helper_test {

/// Every height of the controller gives the rig's own optics.
inline void FixOptics(SceneCameraController* controller) {
  controller->MinFov = controller->MaxFov = 30.0f;
  controller->MinRotation = controller->MaxRotation = 45.0f;
}

class HelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    velk::GraphicsDeviceOptions options;
    options.backend = velk::GraphicsBackend::Null;
    options.width = 64;
    options.height = 64;
    _device = velk::GraphicsDevice::Create(options);
    GameDefine::SetScreenSizeSource([] { return velk::Vector2Int(64, 64); });
    GameDefine::ResetScreenValues();
    // Pool counts start from nothing, whatever earlier tests gave back.
    velk::RenderTexture::ClearTemporaryPool();
    velk::Time::SetSource(&_clock);
    velk::Time::SetFixedStep(0.05f);
    _prefsFile = std::filesystem::temp_directory_path() /
                 ("velk-helper-prefs-" + std::to_string(::getpid()) + ".json");
    _prefs = std::make_unique<velk::Preferences>(_prefsFile.string());
    UPlayerPrefs::UseStore(_prefs.get());
    velk::SceneObject* rig = velk::SceneObject::Create("camera");
    velk::SceneObject* lens = velk::SceneObject::Create("Main Camera", rig->GetTransform());
    camera = lens->AddComponent<velk::Camera>();
    camera->SetFieldOfView(30.0f);
    camera->SetAspect(16.0f / 9.0f);
    lens->GetTransform()->SetEulerAngles({45, 0, 0});
  }
  void TearDown() override {
    if (CameraManager* cameras = CameraManager::TryInstance()) cameras->OnDestroy();
    if (EventManager* bus = EventManager::TryInstance()) bus->OnDestroy();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
    velk::Time::SetFixedStep(0.0f);
    velk::Time::SetSource(nullptr);
    UPlayerPrefs::UseStore(nullptr);
    _prefs.reset();
    std::filesystem::remove(_prefsFile);
    _device.reset();
  }
  std::unique_ptr<velk::GraphicsDevice> _device;
  velk::ManualTimeSource _clock;
  std::filesystem::path _prefsFile;
  std::unique_ptr<velk::Preferences> _prefs;
  velk::Camera* camera = nullptr;
};

}  // namespace helper_test
