// The decoration tree of one block under a panning view: each frame asks the tree for the bodies
// under the view, resolves them and tells which entered and which left. A block with sixteen times
// the decorations outside the view must cost about the same, and warm frames allocate nothing.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/common/allocation_count.h"
#include "bench/common/interleave.h"
#include "bench/common/ratio.h"
#include "engine/base/object.h"
#include "world/map/config/map_config_manager.h"
#include "world/map/trees/map_quad_tree.h"

namespace {

constexpr float kBlock = 512.0f;
constexpr int kInView = 400;
// The view pans over the block's lower left eighth; the other decorations lie elsewhere.
constexpr float kViewArea = 64.0f;
constexpr float kViewSize = 48.0f;

// A block whose decorations are `inView` spread over the panned area and `elsewhere` spread over
// the rest of the block, in a tree built the way the content tools build it.
velk::Ref<MapQuadTree> MakeBlock(int inView, int elsewhere) {
  auto tree = velk::MakeRef<MapQuadTree>();
  tree->CreateLodTrees(1, {0, 0}, {kBlock, kBlock}, 6, 8);
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1u << 24);
  };
  for (int i = 0; i < inView + elsewhere; ++i) {
    auto body = velk::MakeRef<MapSTreeBody>();
    float x = next() * kViewArea;
    float z = next() * kViewArea;
    if (i >= inView) {
      // Outside the panned square: the rest of the block.
      x = kViewArea + next() * (kBlock - kViewArea);
      z = next() * kBlock;
    }
    body->AData.Position = {x, 0, z};
    body->GUIDHash = uint32_t(i + 1);
    tree->MSTBodies.push_back(body);
  }
  MapSTree& root = *tree->MapSTreeNodeLod[0]->MapSTreeNodes[0];
  auto resolve = [&](int32_t index) { return tree->MSTBodies[size_t(index)].Get(); };
  for (int i = 0; i < inView + elsewhere; ++i)
    root.AddBody(i, resolve, false, false);
  // Store the built tree as the flat list the asset keeps, then open it like a loaded one.
  std::vector<velk::Ref<MapSTree>> flat;
  std::vector<std::pair<MapSTree*, int>> stack{{&root, -1}};
  while (!stack.empty()) {
    auto [node, parent] = stack.back();
    stack.pop_back();
    auto stored = velk::MakeRef<MapSTree>();
    stored->ParentIdx = parent;
    stored->SetBounds(node->GetBounds());
    stored->Bodies = node->Bodies;
    const int index = int(flat.size());
    flat.push_back(stored);
    for (MapSTree* child : {node->ChildD(), node->ChildC(), node->ChildB(), node->ChildA()}) {
      if (child) stack.push_back({child, index == 0 ? -1 : index});
    }
  }
  tree->MapSTreeNodeLod[0]->MapSTreeNodes = std::move(flat);
  tree->Deserialize(0);
  return tree;
}

/// A block under the panning view, one frame a step: it asks the tree for the bodies under the
/// view, resolves them and tells which entered and which left.
class Panner {
 public:
  explicit Panner(int elsewhere) : _tree(MakeBlock(kInView, elsewhere)) {
    _lastView.reserve(4096);
    _entered.reserve(4096);
    _left.reserve(4096);
    for (int warm = 0; warm < 128; ++warm)
      Step();
  }

  void Step() {
    // The view sweeps back and forth over the panned area.
    const float t = float(_frame++ % 64) / 64.0f;
    const velk::Rect view(t * (kViewArea - kViewSize), t * 8.0f, kViewSize, kViewSize);
    const std::vector<int32_t>* bodies = nullptr;
    const MapSTree::GuidSet& guids = _tree->GetBodiesAndGuids(view, bodies, nullptr);
    _left.clear();
    for (uint32_t guid : _lastView) {
      if (!guids.Contains(guid)) _left.push_back(guid);
    }
    _entered.clear();
    for (int32_t index : *bodies) {
      MapSTreeBody* body = _tree->GetBodyByIndex(index);
      if (body) _entered.push_back(body->GUIDHash);
    }
    _lastView.assign(guids.Items().begin(), guids.Items().end());
    benchmark::DoNotOptimize(_left.data());
    benchmark::DoNotOptimize(_entered.data());
  }

 private:
  velk::Ref<MapQuadTree> _tree;
  std::vector<uint32_t> _lastView;
  std::vector<uint32_t> _entered;
  std::vector<uint32_t> _left;
  int _frame = 0;
};

void PanningFrames(benchmark::State& state, int elsewhere) {
  MapConfigManager::Instance()->SetCurWorldMode(WorldEnum::SmallWorld);
  {
    Panner panner(elsewhere);
    uint64_t allocations = 0;
    uint64_t frames = 0;
    for (auto _ : state) {
      const uint64_t before = bench_alloc::Count();
      panner.Step();
      allocations += bench_alloc::Count() - before;
      ++frames;
    }
    state.counters["allocs/frame"] = frames ? double(allocations) / double(frames) : 0.0;
  }
  MapConfigManager::Instance()->OnDestroy();
  velk::ObjectHeap::FlushFrameEnd();
}

void BM_PanningFrame(benchmark::State& state) { PanningFrames(state, 15 * kInView); }
BENCHMARK(BM_PanningFrame);

void BM_PanningFrame16xElsewhere(benchmark::State& state) {
  PanningFrames(state, 16 * 15 * kInView);
}
BENCHMARK(BM_PanningFrame16xElsewhere);

// Both blocks pan in turns, so that the load of the machine weighs on both alike.
void BM_PanningFrame16xVs1xInTurns(benchmark::State& state) {
  MapConfigManager::Instance()->SetCurWorldMode(WorldEnum::SmallWorld);
  {
    Panner one(15 * kInView);
    Panner many(16 * 15 * kInView);
    state.counters["16x vs 1x"] = velk::bench::InterleavedRatio(
        state, [&many] { many.Step(); }, [&one] { one.Step(); });
  }
  MapConfigManager::Instance()->OnDestroy();
  velk::ObjectHeap::FlushFrameEnd();
}
BENCHMARK(BM_PanningFrame16xVs1xInTurns);

}  // namespace

VELK_COUNT("panning frame, 16x the decorations elsewhere vs 1x (in turns)",
           "BM_PanningFrame16xVs1xInTurns", "16x vs 1x", 1.2);
VELK_COUNT("allocations a warm panning frame of tree queries", "BM_PanningFrame16xElsewhere",
           "allocs/frame", 0);
