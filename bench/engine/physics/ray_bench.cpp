/*
 * Times a downward raycast into a grid of box colliders at two scene sizes and relates the two
 * times. RayAmong builds the grid outside the timed loop, casts one ray per iteration, then
 * empties the scene so the next case starts without its boxes.
 */
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/common/ratio.h"
#include "engine/base/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

using namespace velk;

// A square grid of unit boxes two units apart; rays fall straight down onto the boxes in turn.
void RayAmong(benchmark::State& state, int count) {
  int side = static_cast<int>(std::sqrt(static_cast<float>(count)));
  for (int i = 0; i < side * side; ++i) {
    SceneObject* object = SceneObject::Create("box");
    object->GetTransform()->SetPosition({2.0f * (i % side), 0.0f, 2.0f * (i / side)});
    object->AddComponent<BoxCollider>();
  }
  Physics::SyncTransforms();
  int next = 0;
  for (auto _ : state) {
    // 7919 shares no factor with 100 or 10,000, so every box is hit once before any repeats: with
    // 100 boxes, 19, 38, 57.
    next = (next + 7919) % (side * side);
    Ray ray({2.0f * (next % side), 10.0f, 2.0f * (next / side)}, {0.0f, -1.0f, 0.0f});
    RaycastHit hit;
    benchmark::DoNotOptimize(Physics::Raycast(ray, hit));
  }
  SceneManager::Reset();
  ObjectHeap::FlushFrameEnd();
}

void BM_RayAmong100(benchmark::State& state) { RayAmong(state, 100); }
BENCHMARK(BM_RayAmong100);

void BM_RayAmong10000(benchmark::State& state) { RayAmong(state, 10000); }
BENCHMARK(BM_RayAmong10000);

}  // namespace

VELK_RATIO("ray among 10,000 colliders vs among 100", "BM_RayAmong10000", "BM_RayAmong100", 5.0);
