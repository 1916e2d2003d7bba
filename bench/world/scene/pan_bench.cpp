// Fast pans of the world camera as the world input drives it: a finger drags across the screen,
// lets go and the camera flings to a rest, over and over, through the touch state, the world
// input, the world camera controller and its camera helper, on the null drawing device. The
// slowest 1% of frames may cost at most 4 times the frames around the median, and a warm drag step
// allocates nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <numeric>
#include <vector>

#include "bench/common/allocation_count.h"
#include "bench/common/ratio.h"
#include "common/camera/camera_manager.h"
#include "core/defines/game_define.h"
#include "core/prefs/u_player_prefs.h"
#include "engine/base/clock.h"
#include "engine/base/object.h"
#include "engine/device/preferences.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/device.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/shader.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "tests/world/scene/control/script_fixture.h"
#include "ui/kit/u_input.h"
#include "world/map/config/map_config_manager.h"
#include "world/scene/control/scene_camera_controller.h"
#include "world/scene/input/big_world_input_manager.h"

namespace {

using velk::Input;
using velk::TouchPhase;
using velk::Vector2;
using velk::Vector3;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr float kFrame = 1.0f / 30.0f;
constexpr int kTerrainLayer = 8;
constexpr Vector3 kStart{2000, 50, 1800};
/// One pan: the finger goes down, drags this many frames at this many pixels a frame, lets go and
/// the camera flings on for the rest of the cycle.
constexpr int kDragFrames = 24;
constexpr float kDragSpeed = 48.0f;
constexpr int kCycleFrames = 120;
constexpr int kCycles = 4;
constexpr int kBoxesPerSide = 40;
constexpr float kBoxSpacing = 100.0f;

/// The world of the pans, made once for the whole program.
class PanWorld {
 public:
  PanWorld() {
    velk::GraphicsDeviceOptions options;
    options.backend = velk::GraphicsBackend::Null;
    options.width = kWidth;
    options.height = kHeight;
    _device = velk::GraphicsDevice::Create(options);
    GameDefine::SetScreenSizeSource([] { return velk::Vector2Int(kWidth, kHeight); });
    velk::Time::SetSource(&_clock);
    velk::Time::SetFixedStep(kFrame);
    _prefs = std::make_unique<velk::Preferences>(
        (std::filesystem::temp_directory_path() / "velk-pan-bench-prefs.json").string());
    UPlayerPrefs::UseStore(_prefs.get());
    velk::Layers::SetLayerName(kTerrainLayer, GameDefine::TERRIAN_LAYER);

    velk::SceneObject* ground = velk::SceneObject::Create("ground");
    ground->SetLayer(kTerrainLayer);
    ground->GetTransform()->SetPosition({2000, -1, 2000});
    ground->AddComponent<velk::BoxCollider>()->SetSize({8000, 2, 8000});
    // A field of boxes to draw, so that a frame carries the cost of culling and drawing a view.
    _box = velk::Mesh::CreateCube(4.0f);
    _material = velk::MakeRef<velk::Material>(velk::Shader::Find("Velk/Unlit"));
    for (int i = 0; i < kBoxesPerSide * kBoxesPerSide; ++i) {
      velk::SceneObject* box = velk::SceneObject::Create("box");
      box->GetTransform()->SetPosition(
          {kBoxSpacing * float(i % kBoxesPerSide), 2.0f, kBoxSpacing * float(i / kBoxesPerSide)});
      box->AddComponent<velk::MeshFilter>()->SetSharedMesh(_box.Get());
      box->AddComponent<velk::MeshRenderer>()->SetSharedMaterial(_material.Get());
    }
    velk::SceneObject* rig = velk::SceneObject::Create("camera");
    velk::SceneObject* lens = velk::SceneObject::Create("Main Camera", rig->GetTransform());
    _camera = lens->AddComponent<velk::Camera>();
    lens->GetTransform()->SetLocalPosition(kStart);

    MapConfigManager* map = MapConfigManager::Instance();
    map->SetMinCameraRotationX(40);
    map->SetMaxCameraRotationX(60);
    map->SetMinCameraHeight(10);
    map->SetMaxCameraHeight(110);
    map->SetMinCameraFov(4);
    map->SetMaxCameraFov(30);
    map->SetOutCityCamHeight(30);
    map->SetCameraCtrlHeight(60);
    map->SetCamMinScaleSpeed(1);
    map->SetCamMaxScaleSpeed(3);
    map->SetCamStaticScaleSpeed(1);
    map->SetBigWorldCityHeight(20);
    // The pans roam a 4000 unit square.
    _scripts.Run("values['GlobalConfig.GetCameraMoveArea'] = {x = 4000, y = 4000}");
    _scripts.Run(R"(
      GlobalConfig = {GetServerAOILayer = function() return {0, 100, 1000} end}
      for name, value in pairs({GetPreivewScale = 2, GetLodScale = 3, GetAOIFireScale = 0.5,
          GetPreviewViewFireScale = 0.5, GetZoomOutScale = 1.5, GetZoomInScale = 1,
          GetPreviewMinSize = 10, GetDefShadowScale = 2, GetDefaultCameraHeight = 60,
          GetUpdateViewCheckInterval = 0.1}) do
        values['GlobalConfig.' .. name] = value
      end
      values['GlobalConfig.GetAoiMinSize'] = {x = 10, y = 10}
    )");
    CameraManager::Instance()->LoadCamera(CamEnum::BIGWORLD);
    _controller = CameraManager::Instance()->GetCurCameraController();
    _input = BigWorldInputManager::Instance();
  }

  void Restart() {
    Input::Reset();
    _camera->GetTransform()->SetLocalPosition(kStart);
    _controller->StopCamera();
    _controller->StopMoveCamera();
  }

  /// Frame `index` of a pan cycle.
  void Frame(int index) {
    InjectFinger(index);
    _clock.Advance(kFrame);
    velk::Time::BeginFrame();
    Input::BeginFrame();
    _input->Tick(kFrame);
    CameraManager::Instance()->Tick(kFrame);
    velk::TweenManager::Update(kFrame, kFrame);
    velk::RenderPipeline::RenderFrame();
    velk::ObjectHeap::FlushFrameEnd();
  }

  static void InjectFinger(int index) {
    const float y = kHeight * 0.8f - kDragSpeed * float(index);
    if (index == 0) Input::InjectTouch(1, TouchPhase::Began, {kWidth * 0.5f, y});
    if (index > 0 && index <= kDragFrames) {
      Input::InjectTouch(1, TouchPhase::Moved, {kWidth * 0.5f + 3.0f * index, y});
    }
    if (index == kDragFrames + 1) {
      Input::InjectTouch(1, TouchPhase::Ended, {kWidth * 0.5f + 3.0f * kDragFrames, y});
    }
  }

  /// The same frame, counting the allocations of the camera controller's step alone.
  uint64_t CountedFrame(int index) {
    InjectFinger(index);
    _clock.Advance(kFrame);
    velk::Time::BeginFrame();
    Input::BeginFrame();
    UInput::Instance()->Tick(kFrame);
    const uint64_t before = bench_alloc::Count();
    _controller->Tick(kFrame);
    const uint64_t step = bench_alloc::Count() - before;
    CameraManager::Instance()->Tick(kFrame);
    velk::ObjectHeap::FlushFrameEnd();
    return step;
  }

 private:
  camera_test::TestScripts _scripts;
  std::unique_ptr<velk::GraphicsDevice> _device;
  velk::ManualTimeSource _clock;
  std::unique_ptr<velk::Preferences> _prefs;
  velk::Ref<velk::Mesh> _box;
  velk::Ref<velk::Material> _material;
  velk::Camera* _camera = nullptr;
  SceneCameraController* _controller = nullptr;
  BigWorldInputManager* _input = nullptr;
};

PanWorld& World() {
  static PanWorld* world = new PanWorld();
  return *world;
}

/// Which frames of the pan cycles are the slowest 1% and which lie around the median, judged by
/// the fastest of several timed runs of each frame.
struct FrameSets {
  std::vector<bool> slowest;
  std::vector<bool> median;
};

const FrameSets& Sets() {
  static const FrameSets sets = [] {
    PanWorld& world = World();
    const int frames = kCycles * kCycleFrames;
    std::vector<double> best(static_cast<size_t>(frames), 1e30);
    for (int run = 0; run < 7; ++run) {
      for (int cycle = 0; cycle < kCycles; ++cycle) {
        world.Restart();
        for (int i = 0; i < kCycleFrames; ++i) {
          const auto start = std::chrono::steady_clock::now();
          world.Frame(i);
          const double took =
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
          double& slot = best[size_t(cycle * kCycleFrames + i)];
          slot = std::min(slot, took);
        }
      }
    }
    std::vector<int> order(static_cast<size_t>(frames));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return best[a] < best[b]; });
    const int share = std::max(1, frames / 100);
    FrameSets made{std::vector<bool>(size_t(frames)), std::vector<bool>(size_t(frames))};
    for (int i = 0; i < share; ++i) {
      made.slowest[size_t(order[size_t(frames - 1 - i)])] = true;
      made.median[size_t(order[size_t(frames / 2 - share / 2 + i)])] = true;
    }
    return made;
  }();
  return sets;
}

/// Replays the pan cycles, timing only the frames of one set.
void TimeFrames(benchmark::State& state, const std::vector<bool>& timed) {
  PanWorld& world = World();
  for (auto _ : state) {
    state.PauseTiming();
    for (int cycle = 0; cycle < kCycles; ++cycle) {
      world.Restart();
      for (int i = 0; i < kCycleFrames; ++i) {
        const bool mine = timed[size_t(cycle * kCycleFrames + i)];
        if (mine) state.ResumeTiming();
        world.Frame(i);
        if (mine) state.PauseTiming();
      }
    }
    state.ResumeTiming();
  }
}

void BM_PanSlowestFrames(benchmark::State& state) { TimeFrames(state, Sets().slowest); }
BENCHMARK(BM_PanSlowestFrames)->Iterations(8);

void BM_PanMedianFrames(benchmark::State& state) { TimeFrames(state, Sets().median); }
BENCHMARK(BM_PanMedianFrames)->Iterations(8);

/// Warm drag frames: the finger keeps moving across the ground. The controller's step is counted
/// on its own: it allocates nothing.
void BM_DragFrame(benchmark::State& state) {
  PanWorld& world = World();
  world.Restart();
  for (int i = 0; i <= 4; ++i)
    world.Frame(i);
  int index = 4;
  for (auto _ : state) {
    index = index >= kDragFrames ? 1 : index + 1;
    if (index == 1) world.Restart();
    world.Frame(index == 1 ? 0 : index);
  }
  world.Restart();
  for (int i = 0; i <= 4; ++i)
    world.Frame(i);
  uint64_t steps = 0;
  for (int i = 5; i <= 14; ++i)
    steps += world.CountedFrame(i);
  state.counters["step allocs"] = double(steps) / 10.0;
}
BENCHMARK(BM_DragFrame);

}  // namespace

VELK_RATIO("pan: slowest 1% of frames vs frames around the median",
           "BM_PanSlowestFrames/iterations:8", "BM_PanMedianFrames/iterations:8", 4.0);
