// A small world for the camera controllers: a null drawing device of 1000 x 500 pixels, a ground
// collider on the terrain layer at height 0, a camera rig ("camera" with its child "Main Camera"),
// a fixed 1/30 s frame clock and injected touches.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/camera/camera_manager.h"
#include "core/defines/game_define.h"
#include "core/events/event_manager.h"
#include "core/prefs/u_player_prefs.h"
#include "core/utility/game_utility.h"
#include "engine/base/clock.h"
#include "engine/base/object.h"
#include "engine/device/preferences.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/device.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "script_fixture.h"
#include "ui/kit/u_input.h"
#include "world/map/config/map_config_manager.h"
#include "world/scene/control/scene_camera_controller.h"

namespace camera_test {

constexpr int kWidth = 1000;
constexpr int kHeight = 500;
constexpr float kStep = 1.0f / 30.0f;
constexpr int kTerrainLayer = 8;

/// Opens the settings that the map configuration and the subclasses give, for tests.
template <class Base>
class Exposed : public Base {
 public:
  using Base::_bigWorldCityHeight;
  using Base::_bottomSpringSpeed;
  using Base::_camDistance;
  using Base::_cameraCtrlHeight;
  using Base::_curMinHeight;
  using Base::_curViewArea;
  using Base::_inertiaSpeed;
  using Base::_isMoving2Pos;
  using Base::_maxScaleSpeed;
  using Base::_minScaleSpeed;
  using Base::_staticScaleSpeed;
  using Base::_trackPos;
  using Base::_viewArea;
  using Base::Base;
  using Base::PlaceZoomed;
};

using TestController = Exposed<SceneCameraController>;

/// Records the posts of one bus id.
struct BusRecorder {
  explicit BusRecorder(EEventType id) : id(id) {
    EventManager::Instance()->AddListener(id, listener);
  }
  ~BusRecorder() {
    if (EventManager* bus = EventManager::TryInstance()) bus->RemoveListener(id, listener);
  }
  EEventType id;
  std::vector<LodDiveMsg> dives;
  std::vector<bool> moving;
  MessageListener listener = MessageListener::Closure(nullptr, [this](IMessage* message) {
    if (auto* dive = dynamic_cast<LodDiveMsg*>(message)) dives.push_back(*dive);
    if (auto* move = dynamic_cast<LongMovMsg*>(message)) moving.push_back(move->IsMoving);
  });
};

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    velk::GraphicsDeviceOptions options;
    options.backend = velk::GraphicsBackend::Null;
    options.width = kWidth;
    options.height = kHeight;
    _device = velk::GraphicsDevice::Create(options);
    GameDefine::SetScreenSizeSource([] { return velk::Vector2Int(kWidth, kHeight); });
    GameDefine::ResetScreenValues();
    velk::Time::SetSource(&_clock);
    velk::Time::SetFixedStep(kStep);
    velk::Input::Reset();
    _prefsFile = std::filesystem::temp_directory_path() /
                 ("velk-camera-prefs-" + std::to_string(::getpid()) + ".json");
    std::filesystem::remove(_prefsFile);
    _prefs = std::make_unique<velk::Preferences>(_prefsFile.string());
    UPlayerPrefs::UseStore(_prefs.get());
    velk::Layers::SetLayerName(kTerrainLayer, GameDefine::TERRIAN_LAYER);

    velk::SceneObject* ground = velk::SceneObject::Create("ground");
    ground->SetLayer(kTerrainLayer);
    ground->GetTransform()->SetPosition({0.0f, -1.0f, 0.0f});
    ground->AddComponent<velk::BoxCollider>()->SetSize({4000.0f, 2.0f, 4000.0f});

    velk::SceneObject* rig = velk::SceneObject::Create("camera");
    velk::SceneObject* lens = velk::SceneObject::Create("Main Camera", rig->GetTransform());
    camera = lens->AddComponent<velk::Camera>();
  }

  void TearDown() override {
    controller.Reset();
    if (MapConfigManager* map = MapConfigManager::TryInstance()) map->Dispose();
    if (UInput* input = UInput::TryInstance()) input->Dispose();
    velk::TweenManager::KillAll();
    velk::SceneManager::Reset();
    velk::Input::Reset();
    GameUtility::ResetScreenCenterToTerrainPos();
    velk::ObjectHeap::FlushFrameEnd();
    velk::Time::SetFixedStep(0.0f);
    velk::Time::SetSource(nullptr);
    UPlayerPrefs::UseStore(nullptr);
    _prefs.reset();
    std::filesystem::remove(_prefsFile);
    _device.reset();
  }

  /// The map's camera settings: heights 10 to 110 with pitch 40 to 60 degrees, an out-of-city
  /// height of 30, a control height of 60, and a 1000 x 1000 area.
  template <class C = TestController>
  C* Make() {
    ConfigureMap();
    auto made = velk::MakeRef<C>(camera);
    // The base leaves heights and area to the modes.
    made->MinCameraHeight = 10.0f;
    made->MaxCameraHeight = 110.0f;
    made->_viewArea = velk::Rect(0.0f, 0.0f, 1000.0f, 1000.0f);
    controller = made;
    return made.Get();
  }

  static void ConfigureMap() {
    MapConfigManager* map = MapConfigManager::Instance();
    map->SetMinCameraRotationX(40.0f);
    map->SetMaxCameraRotationX(60.0f);
    map->SetMinCameraHeight(10.0f);
    map->SetMaxCameraHeight(110.0f);
    map->SetMinCameraFov(4.0f);
    map->SetMaxCameraFov(30.0f);
    map->SetOutCityCamHeight(30.0f);
    map->SetCameraCtrlHeight(60.0f);
    map->SetCamBottomSpringSpeed(0.3f);
    map->SetCamStaticScaleSpeed(1.0f);
    map->SetCamMinScaleSpeed(1.0f);
    map->SetCamMaxScaleSpeed(3.0f);
    map->SetBigWorldCityHeight(20.0f);
  }

  /// The world map's camera as the world's input finds it: the scripts' global settings that its
  /// view and detail levels read, the map's camera settings, and the rig over (500, 400) made the
  /// current camera.
  void LoadWorldCamera(TestScripts& scripts) {
    scripts.Run("values['GlobalConfig.GetCameraMoveArea'] = {x = 1000, y = 1000}");
    scripts.Run("function GetIntListGlobalOption(name) return {60, 100} end");
    scripts.Run(R"(
      GlobalConfig = {GetServerAOILayer = function() return {0, 100, 1000} end}
      for name, value in pairs({GetPreivewScale = 2, GetLodScale = 3, GetAOIFireScale = 0.5,
          GetPreviewViewFireScale = 0.5, GetZoomOutScale = 1.5, GetZoomInScale = 1,
          GetPreviewMinSize = 10, GetDefShadowScale = 2, GetDefaultCameraHeight = 60,
          GetUpdateViewCheckInterval = 0.1}) do
        values['GlobalConfig.' .. name] = value
      end
      values['GlobalConfig.GetAoiMinSize'] = {x = 10, y = 10}
    )");
    ConfigureMap();
    camera->GetTransform()->SetLocalPosition({500, 50, 400});
    CameraManager::Instance()->LoadCamera(CamEnum::BIGWORLD);
  }

  /// Puts the camera at `localPosition` with the pitch and field of view of that height.
  void Place(SceneCameraController* c, velk::Vector3 localPosition) {
    camera->GetTransform()->SetLocalPosition(localPosition);
    c->UpdateCameraParams();
    camera->GetTransform()->SetLocalPosition(localPosition);
    c->UpdateCameraViewCenter(localPosition);
  }

  velk::Vector3 Local() const { return camera->GetTransform()->GetLocalPosition(); }

  /// The ground point on the view axis.
  velk::Vector3 Focus() const {
    GameUtility::UpdateScreenCenterToTerrainPos(camera);
    return GameUtility::GetScreenCenterToTerrainPos();
  }

  /// One frame: the clock, the queued touches, the touch state, the controller's step and the
  /// tweens.
  bool Frame(SceneCameraController* c) {
    velk::Time::BeginFrame();
    velk::Input::BeginFrame();
    UInput::Instance()->Tick(kStep);
    const bool moving = c->Tick(kStep);
    velk::TweenManager::Update(kStep, kStep);
    return moving;
  }
  /// Frames until the controller rests (at most `limit`); the number of frames it moved.
  int RunUntilRest(SceneCameraController* c, int limit = 600) {
    for (int frame = 0; frame < limit; ++frame) {
      if (!Frame(c)) return frame;
    }
    return limit;
  }

  velk::Camera* camera = nullptr;
  velk::Ref<SceneCameraController> controller;

 private:
  velk::ManualTimeSource _clock;
  std::filesystem::path _prefsFile;
  std::unique_ptr<velk::Preferences> _prefs;
  std::unique_ptr<velk::GraphicsDevice> _device;
};

}  // namespace camera_test
