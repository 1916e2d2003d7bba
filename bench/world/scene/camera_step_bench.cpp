// A camera step of the big world: the world helper's tick while the camera pans two units a frame
// (the view, the preview, shadow and interest rectangles and the view report are recomputed), set
// against a tick of a camera standing still. A panning step allocates nothing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "bench/common/allocation_count.h"
#include "bench/common/ratio.h"
#include "core/defines/game_define.h"
#include "core/events/event_manager.h"
#include "core/prefs/u_player_prefs.h"
#include "engine/base/clock.h"
#include "engine/base/object.h"
#include "engine/device/preferences.h"
#include "engine/gfx/camera.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/scene/camera/world_camera_helper.h"
#include "world/scene/control/scene_camera_controller.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;

// Hands the global clock and preferences pointers to locals of this function, so both must be
// cleared again before it returns.
void RunCameraStep(benchmark::State& state, float panPerFrame) {
  velk::ManualTimeSource clock;
  velk::Time::SetSource(&clock);
  velk::Time::SetFixedStep(kFrame);
  GameDefine::SetScreenSizeSource([] { return velk::Vector2Int(1280, 720); });
  GameDefine::ResetScreenValues();
  const std::filesystem::path prefsFile =
      std::filesystem::temp_directory_path() /
      ("velk-camera-bench-" + std::to_string(::getpid()) + ".json");
  auto prefs = std::make_unique<velk::Preferences>(prefsFile.string());
  UPlayerPrefs::UseStore(prefs.get());

  velk::SceneObject* rig = velk::SceneObject::Create("camera");
  velk::SceneObject* lens = velk::SceneObject::Create("Main Camera", rig->GetTransform());
  velk::Camera* camera = lens->AddComponent<velk::Camera>();
  // The same shape as the 1280 by 720 screen set above.
  camera->SetAspect(16.0f / 9.0f);
  auto helper = velk::MakeRef<WorldCameraHelper>();
  helper->LoadCamera();
  SceneCameraController* controller = helper->GameCameraController();
  // Equal minimum and maximum leave no range to move in, which holds the field of view at 30 and
  // the tilt at 45. The values are set before UpdateCameraParams runs.
  controller->MinFov = controller->MaxFov = 30.0f;
  controller->MinRotation = controller->MaxRotation = 45.0f;
  helper->UpdateCameraParams();
  helper->SetServerAOILayer({0, 100, 300, 1000});
  velk::Transform* transform = camera->GetTransform();
  transform->SetPosition({0.0f, 40.0f, 0.0f});

  // Shared by the warm-up, timed and counted steps and never turned back: at two units a step the
  // warm-up ends at x = 80.
  float x = 0.0f;
  auto step = [&] {
    x += panPerFrame;
    // The still run makes the same call with an unchanged position, so the two benchmarks differ
    // only in whether the camera really moves.
    transform->SetPosition({x, 40.0f, 0.0f});
    velk::Time::BeginFrame();
    helper->Tick(kFrame);
  };
  // Forty unmeasured steps let first-use work and buffer growth happen before timing and counting.
  for (int i = 0; i < 40; ++i)
    step();
  for (auto _ : state)
    step();
  // Counted in a loop of its own, so the counter reads stay out of the timed steps. A single
  // allocation in the 100 steps shows as 0.01, which is already over the limit of 0.
  const uint64_t before = bench_alloc::Count();
  for (int i = 0; i < 100; ++i)
    step();
  state.counters["allocs/step"] = double(bench_alloc::Count() - before) / 100.0;

  // The helper goes before the scene that holds its camera, and the flush follows once both have
  // been let go.
  helper->Destory();
  helper.Reset();
  if (EventManager* bus = EventManager::TryInstance()) bus->OnDestroy();
  velk::SceneManager::Reset();
  velk::ObjectHeap::FlushFrameEnd();
  // Detached first, so the global store does not point at freed preferences.
  UPlayerPrefs::UseStore(nullptr);
  prefs.reset();
  std::filesystem::remove(prefsFile);
  velk::Time::SetFixedStep(0.0f);
  // The clock is a local, so the global source must drop it before the function ends.
  velk::Time::SetSource(nullptr);
}

void BM_CameraStepPanning(benchmark::State& state) { RunCameraStep(state, 2.0f); }
BENCHMARK(BM_CameraStepPanning);

void BM_CameraStepStill(benchmark::State& state) { RunCameraStep(state, 0.0f); }
BENCHMARK(BM_CameraStepStill);

}  // namespace

// An upper limit: a panning tick may cost up to twenty times a still one.
VELK_RATIO("world camera step, panning vs still", "BM_CameraStepPanning", "BM_CameraStepStill",
           20.0);
VELK_COUNT("allocations a panning camera step", "BM_CameraStepPanning", "allocs/step", 0);
VELK_COUNT("allocations a still camera step", "BM_CameraStepStill", "allocs/step", 0);
