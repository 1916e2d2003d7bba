// Placing the world HUD costs in proportion to its labels: 1,000 follower-group labels against
// 100, placed by the HUD manager's late update while the camera pans, as on a busy world map.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/ratio.h"
#include "common/camera/camera_manager.h"
#include "core/defines/game_define.h"
#include "core/prefs/u_player_prefs.h"
#include "engine/base/clock.h"
#include "engine/device/preferences.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/device.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/rect_transform.h"
#include "ui/fx/hud_follow_group.h"
#include "ui/fx/hud_manager.h"

namespace {

using Velk::UI::HudManager;
using Velk::UI::UpdateHUDScreenPosGroup;

constexpr int kWidth = 1920;
// The screen size source and the null device both use these two constants, so the HUD works with
// one screen size throughout.
constexpr int kHeight = 1080;

/// A world camera over a map with `labels` fixed-point groups of one label each, all live.
struct Board {
  // Builds the scene in dependency order: device, screen size and preferences first, then the
  // camera, then the labels. It all happens before the timed loop starts.
  explicit Board(int labels) {
    velk::GraphicsDeviceOptions options;
    options.backend = velk::GraphicsBackend::Null;
    options.width = kWidth;
    options.height = kHeight;
    device = velk::GraphicsDevice::Create(options);
    // The lambda reads only constants, so it stays valid after the board is gone; the destructor
    // leaves it installed.
    GameDefine::SetScreenSizeSource([] { return velk::Vector2Int(kWidth, kHeight); });
    GameDefine::ResetScreenValues();
    // The process id keeps two bench processes running at once from sharing a file. Boards within
    // one process reuse the same path, which is why the destructor removes it.
    prefsFile = std::filesystem::temp_directory_path() /
                ("velk-hud-bench-" + std::to_string(::getpid()) + ".json");
    prefs = std::make_unique<velk::Preferences>(prefsFile.string());
    UPlayerPrefs::UseStore(prefs.get());
    velk::SceneObject* rig = velk::SceneObject::Create("camera");
    velk::SceneObject* lens = velk::SceneObject::Create("Main Camera", rig->GetTransform());
    lens->AddComponent<velk::Camera>()->SetFieldOfView(30.0f);
    lens->GetTransform()->SetEulerAngles({45, 0, 0});
    CameraManager::Instance()->LoadCamera(CamEnum::BIGWORLD);
    eye = rig->GetTransform();
    // From height 60 and z = -60, a view pitched 45 degrees meets the ground at z = 0, within the
    // depth that 1,000 labels cover.
    eye->SetPosition({0.0f, 60.0f, -60.0f});

    velk::SceneObject* ui = velk::RectTransform::CreateObject("ui");
    auto* root = static_cast<velk::RectTransform*>(ui->GetTransform());
    HudManager* hud = HudManager::Instance();
    hud->SetScaleFactory(root, 1.0f, 1.0f);
    for (int i = 0; i < labels; ++i) {
      velk::SceneObject* label = velk::RectTransform::CreateObject("label", root);
      UpdateHUDScreenPosGroup* group = hud->GetHUDFollow();
      group->SetUidAndType(i, UpdateHUDScreenPosGroup::HudType::followPos);
      // Rows of 40 labels, two units apart. Label 999 is column 39 of row 24, so it lands at x =
      // 38, z = 28; 100 labels fill only two and a half rows.
      const velk::Vector3 at{float(i % 40) * 2.0f - 40.0f, 0.0f, float(i / 40) * 2.0f - 20.0f};
      group->AddTrackPos(UpdateHUDScreenPosGroup::PosType::anchPos,
                         {static_cast<velk::RectTransform*>(label->GetTransform())}, at);
      hud->RegisterHUDFollow(group);
      group->SetHUDVisible(true);
    }
  }
  // The managers let go before the scene they work on is reset, and the store is unhooked before
  // its object is freed. The device is the first member, so it is destroyed last.
  ~Board() {
    if (auto* hud = HudManager::TryInstance()) hud->Dispose();
    if (auto* cameras = CameraManager::TryInstance()) cameras->OnDestroy();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
    UPlayerPrefs::UseStore(nullptr);
    prefs.reset();
    std::filesystem::remove(prefsFile);
  }
  /// One late frame with the camera panned a little.
  void Frame() {
    // A sawtooth: pan climbs by 0.05 to just past 10, then jumps back to -10, about 400 frames a
    // sweep.
    pan = pan > 10.0f ? -10.0f : pan + 0.05f;
    eye->SetPosition({pan, 60.0f, -60.0f});
    HudManager::Instance()->LateUpdate(1.0f / 30.0f);
  }

  std::unique_ptr<velk::GraphicsDevice> device;
  std::filesystem::path prefsFile;
  std::unique_ptr<velk::Preferences> prefs;
  velk::Transform* eye = nullptr;
  float pan = 0.0f;
};

void Place(benchmark::State& state, int labels) {
  Board board(labels);
  for (auto _ : state)
    board.Frame();
  // Read while the board still lives, since its destructor disposes of the HUD.
  state.counters["labels"] = double(HudManager::Instance()->LiveFollowCount());
}

void BM_HudLabels100(benchmark::State& state) { Place(state, 100); }
BENCHMARK(BM_HudLabels100);

void BM_HudLabels1000(benchmark::State& state) { Place(state, 1000); }
BENCHMARK(BM_HudLabels1000);

}  // namespace

// Ten times the labels should cost about ten times as much; 12 leaves a fifth on top for noise.
VELK_RATIO("HUD: placing 1,000 labels / 100 labels", "BM_HudLabels1000", "BM_HudLabels100", 12.0);
