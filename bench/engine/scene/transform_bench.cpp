#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/common/ratio.h"
#include "engine/base/object.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

using velk::SceneObject;
using velk::Transform;
using velk::Vector3;

// Moves every transform of a forest (roots with nine children each) and reads its world position
// back, as a frame of moving actors and the queries on them does. The cost per transform should
// not grow much with the size of the scene.
void BM_MoveTransforms(benchmark::State& state) {
  const auto count = static_cast<size_t>(state.range(0));
  std::vector<Transform*> transforms;
  transforms.reserve(count);
  Transform* root = nullptr;
  for (size_t i = 0; i < count; ++i) {
    if (i % 10 == 0) {
      root = SceneObject::Create("root")->GetTransform();
      transforms.push_back(root);
    } else {
      transforms.push_back(SceneObject::Create("child", root)->GetTransform());
    }
  }
  float step = 0.0f;
  for (auto _ : state) {
    step += 0.001f;
    for (Transform* transform : transforms) {
      const Vector3 position = transform->GetLocalPosition();
      transform->SetLocalPosition({position.x + step, position.y, position.z - step});
      benchmark::DoNotOptimize(transform->GetPosition());
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
  velk::SceneManager::Reset();
  velk::ObjectHeap::FlushFrameEnd();
}
// Both sizes are measured in short repetitions taken in turns, each on a forest of its own, and
// each counts its fastest: the two cost the same instructions a transform, and a ratio of two
// cases measured a few seconds apart followed the machine's speed rather than the forests' sizes.
constexpr int kRepetitions = 8;
constexpr double kRepetitionSeconds = 0.1;
BENCHMARK(BM_MoveTransforms)
    ->Arg(10000)
    ->Arg(100000)
    ->Repetitions(kRepetitions)
    ->MinTime(kRepetitionSeconds)
    ->Unit(benchmark::kMillisecond);

std::string Repeated(const char* name) {
  return velk::bench::RepeatedName(name, kRepetitionSeconds, kRepetitions);
}

}  // namespace

VELK_BENCH_IN_TURNS();
VELK_RATIO("moving 100,000 transforms vs 10,000", Repeated("BM_MoveTransforms/100000"),
           Repeated("BM_MoveTransforms/10000"), 12.0);
