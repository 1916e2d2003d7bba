// The effects and sounds of a shooting level at their limits. Effects: a template with 20 live
// views, where a further effect of it starts no load; and effects that come and go through the
// pool, which keeps about 20 idle and then allocates nothing. Sounds: a crowd asking for one
// clip ten times a frame, which starts it at most once a frame and keeps at most five sounding.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_system.h"
#include "bench/common/allocation_count.h"
#include "bench/common/ratio.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/clock.h"
#include "engine/base/object.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/media_assets.h"
#include "engine/content/prefab_asset.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_manager.h"
#include "shooting/presentation/shoot_audio_manager.h"
#include "shooting/presentation/shoot_effect_manager.h"

namespace {

using namespace Velk::ShootingGame;

constexpr float kFrame = 1.0f / 30.0f;
constexpr const char* kView = "Effects/bench/spark";
constexpr const char* kClip = "Audio/bench/shot";
constexpr int kWarmFrames = 60;
constexpr int kMeasuredFrames = 30;
/// Effects made and handed back each frame of the churn.
constexpr int kChurn = 5;
/// One-shots of the same clip asked for each frame.
constexpr int kCrowd = 10;

void ServeView() {
  const std::string path = kView;
  const std::string json =
      R"({"format": "velk.prefab", "version": 1, "root": {"id": 1, "name": ")" + path +
      R"(", "components": [{"id": 2, "type": "ParticleSystem"}]}})";
  velk::BuiltinResources::Register(path, [path, json]() -> velk::Ref<velk::Asset> {
    std::string error;
    return velk::PrefabAsset::FromJson(path, json, error);
  });
}

/// A one-second tone at the loopback rate.
void ServeClip() {
  velk::BuiltinResources::Register(kClip, []() -> velk::Ref<velk::Asset> {
    velk::SoundData sound{1, uint32_t(velk::AudioEngine::kLoopbackFrequency), {}};
    sound.samples.resize(size_t(sound.frequency));
    for (size_t i = 0; i < sound.samples.size(); ++i) {
      const double t = double(i) / sound.frequency;
      sound.samples[i] = int16_t(9000.0 * std::sin(2.0 * std::numbers::pi * 330.0 * t));
    }
    return velk::MakeRef<velk::AudioClip>(kClip, std::move(sound));
  });
}

/// A level's effect and audio managers on the null backend, torn down at the end of the scope.
struct Stage {
  Stage() {
    velk::Time::SetSource(&clock);
    velk::Time::SetFixedStep(kFrame);
    velk::AudioEngine::Open(velk::AudioOutput::Loopback);
    Velk::Res::AssetSystem::ResetForTests();
    Velk::Res::AssetSystem::SetLoadMode(Velk::Res::EAssetLoadMode::ResourceMode);
    ServeView();
    ServeClip();
    effects = ShootEffectManager::Instance();
    audio = ShootAudioManager::Instance();
    audio->DoAwake();
  }
  ~Stage() {
    effects->DestroySelf();
    audio->DestroySelf();
    if (auto* resources = ResManager::TryInstance()) resources->End();
    Velk::Res::AssetSystem::ResetForTests();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
    velk::AudioEngine::Close();
    velk::Time::SetFixedStep(0.0f);
    velk::Time::SetSource(nullptr);
  }
  EffectHandle Make() const {
    return effects->CreateEffect(spark, velk::Vector3::Zero(), velk::Quaternion::Identity(), false);
  }
  /// A frame of the scene (the views' particles included) and of both managers.
  void Frame() {
    clock.Advance(kFrame);
    velk::FrameLoop::Tick();
    effects->DoUpdate(kFrame);
    AudioFrame();
  }
  /// A frame of the audio manager alone, with the loads that finished.
  void AudioFrame() {
    audio->DoUpdate(kFrame);
    for (int i = 0; i < 4; ++i)
      ResManager::Instance()->LateUpdate(0.0f);
    velk::ObjectHeap::FlushFrameEnd();
  }

  velk::ManualTimeSource clock;
  /// An endless effect of the served view, as a skill keeps its record.
  const EffectInfo spark{kView, "", -1.0f, false};
  /// The clip's path, as callers keep theirs.
  const std::string shot = kClip;
  ShootEffectManager* effects = nullptr;
  ShootAudioManager* audio = nullptr;
};

void BM_EffectAtTheViewCap(benchmark::State& state) {
  Stage stage;
  std::vector<EffectHandle> live;
  for (int i = 0; i < ShootEffectManager::kDefaultEachEffectMaxCount; ++i)
    live.push_back(stage.Make());
  for (int i = 0; i < 5; ++i)
    stage.Frame();
  int64_t loads = 0;
  for (auto _ : state) {
    EffectHandle extra = stage.Make();
    if (extra.Get()->assetReference) ++loads;
    extra.Close();
    stage.Frame();
  }
  state.counters["loads started"] = double(loads);
  state.counters["live views"] = double(stage.effects->GetEffectCount(kView));
}
BENCHMARK(BM_EffectAtTheViewCap);

void BM_EffectChurn(benchmark::State& state) {
  Stage stage;
  // Forty effects with views come back at once: the pool keeps about twenty of them.
  std::vector<EffectHandle> batch;
  for (int i = 0; i < 40; ++i)
    batch.push_back(stage.Make());
  for (int i = 0; i < 5; ++i)
    stage.Frame();
  for (const EffectHandle& effect : batch)
    effect.Close();
  stage.Frame();
  const int idle = stage.effects->GetIdleCount(kView);
  auto churn = [&stage] {
    for (int i = 0; i < kChurn; ++i)
      stage.Make().Close();
    stage.Frame();
  };
  for (int i = 0; i < kWarmFrames; ++i)
    churn();
  for (auto _ : state)
    churn();
  const uint64_t before = bench_alloc::Count();
  for (int i = 0; i < kMeasuredFrames; ++i)
    churn();
  state.counters["allocs/frame"] = double(bench_alloc::Count() - before) / kMeasuredFrames;
  state.counters["idle kept"] = double(idle);
}
BENCHMARK(BM_EffectChurn);

void BM_SoundCrowd(benchmark::State& state) {
  Stage stage;
  int most = 0;
  int mostSounding = 0;
  auto crowd = [&] {
    const int before = stage.audio->SoundingCount(stage.shot);
    for (int i = 0; i < kCrowd; ++i)
      stage.audio->PlaySound(stage.shot, nullptr, true);
    const int sounding = stage.audio->SoundingCount(stage.shot);
    most = std::max(most, sounding - before);
    mostSounding = std::max(mostSounding, sounding);
    stage.AudioFrame();
  };
  for (int i = 0; i < kWarmFrames; ++i)
    crowd();
  for (auto _ : state)
    crowd();
  const uint64_t before = bench_alloc::Count();
  for (int i = 0; i < kMeasuredFrames; ++i)
    crowd();
  state.counters["allocs/frame"] = double(bench_alloc::Count() - before) / kMeasuredFrames;
  state.counters["starts a frame"] = double(most);
  state.counters["sounding"] = double(mostSounding);
}
BENCHMARK(BM_SoundCrowd);

}  // namespace

VELK_COUNT("an effect of a template with 20 live views starts no load", "BM_EffectAtTheViewCap",
           "loads started", 0.0);
VELK_COUNT("a template's pool keeps about 20 idle", "BM_EffectChurn", "idle kept", 21.0);
VELK_COUNT("effects coming and going through their pool: allocations a frame", "BM_EffectChurn",
           "allocs/frame", 0.0);
VELK_COUNT("one clip asked for ten times a frame: starts a frame", "BM_SoundCrowd",
           "starts a frame", 1.0);
VELK_COUNT("one clip asked for ten times a frame: plays sounding at once", "BM_SoundCrowd",
           "sounding", 5.0);
VELK_COUNT("one clip asked for ten times a frame: allocations a frame", "BM_SoundCrowd",
           "allocs/frame", 0.0);
