// Steady spring-bone frames: chains of ten bones with an end point swing under a force. Ten times
// the chains may cost at most twelve times as much: the chains run on parallel jobs.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/common/ratio.h"
#include "engine/base/object.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "render/spring/spring_bone_job.h"
#include "render/spring/spring_bone_job_manager.h"

namespace {

// Each case builds its chains, times BeginFrame and Simulate as one frame, then resets the scene
// and flushes the object heap before the next case.
constexpr int kBones = 10;
constexpr float kFrame = 1.0f / 30.0f;

void MakeChain(int index) {
  velk::SceneObject* model = velk::SceneObject::Create("Model" + std::to_string(index));
  // Twenty models to a row, 2 units apart: index 57 stands at x = 34, z = 4.
  model->GetTransform()->SetPosition({float(index % 20) * 2.0f, 0, float(index / 20) * 2.0f});
  // Kept inactive until Root, Force and EndLength are set, so the component never runs active with
  // them unfilled.
  model->SetActive(false);
  velk::Transform* parent = model->GetTransform();
  velk::Transform* root = nullptr;
  for (int i = 0; i < kBones; ++i) {
    velk::SceneObject* bone = velk::SceneObject::Create("Bone", parent);
    // The first bone sits at the model's origin; the ninth below it ends 1.8 units down.
    bone->GetTransform()->SetLocalPosition({0, i == 0 ? 0.0f : -0.2f, 0});
    if (!root) root = bone->GetTransform();
    parent = bone->GetTransform();
  }
  auto* chain = model->AddComponent<SpringBoneJob>();
  chain->Root = velk::Weak<velk::Transform>(root);
  chain->Force = {0, -0.001f, 0};
  chain->EndLength = 0.5f;
  model->SetActive(true);
}

void RunChains(benchmark::State& state) {
  const int chains = int(state.range(0));
  for (int i = 0; i < chains; ++i)
    MakeChain(i);
  SpringBoneJobManager* manager = SpringBoneJobManager::Instance();
  // Outside the timed loop, so the first call after spawning is not measured.
  manager->BeginFrame();
  for (auto _ : state) {
    manager->BeginFrame();
    manager->Simulate(kFrame);
  }
  // Read before the reset below, while the chains still exist.
  state.counters["chains"] = double(manager->ChainCount());
  velk::SceneManager::Reset();
  velk::ObjectHeap::FlushFrameEnd();
}

void BM_SpringChains20(benchmark::State& state) { RunChains(state); }
void BM_SpringChains200(benchmark::State& state) { RunChains(state); }

}  // namespace

// Arg reaches state.range(0) and is appended to the case name, so the ratio's strings must change
// with it.
BENCHMARK(BM_SpringChains20)->Arg(20);
BENCHMARK(BM_SpringChains200)->Arg(200);

VELK_RATIO("spring-bone frame, 200 chains vs 20", "BM_SpringChains200/200", "BM_SpringChains20/20",
           12.0);
