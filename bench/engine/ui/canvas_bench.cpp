// A masked canvas of 1,000 graphics: an unchanged frame against one in which a graphic moved, with
// the mesh rebuilds, batch rebuilds and allocations of an unchanged frame, and the draw calls of
// 1,000 labels that share the glyph atlas and a font, alone and between images.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/common/allocation_count.h"
#include "bench/common/ratio.h"
#include "engine/gfx/device.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"

namespace {

using namespace velk;

constexpr int kGraphics = 1000;
constexpr int kColumns = 40;
constexpr float kCell = 40.0f;

/// A canvas filled with labels, or labels and images taking turns in the hierarchy.
struct Board {
  explicit Board(bool withImages) {
    GraphicsDeviceOptions options;
    options.backend = GraphicsBackend::Null;
    device = GraphicsDevice::Create(options);
    SceneObject* root = RectTransform::CreateObject("canvas");
    canvas = root->AddComponent<Canvas>();
    canvas->SetScreenSize({kColumns * kCell, (kGraphics / kColumns + 1) * kCell});
    // A mask over everything: its clipping runs every frame as well.
    mask = root->AddComponent<RectMask2D>();
    auto* parent = static_cast<RectTransform*>(root->GetTransform());
    for (int i = 0; i < kGraphics; ++i) {
      SceneObject* object = RectTransform::CreateObject("cell", parent);
      auto* rect = static_cast<RectTransform*>(object->GetTransform());
      rect->SetAnchorMin({0.0f, 0.0f});
      rect->SetAnchorMax({0.0f, 0.0f});
      rect->SetSizeDelta({kCell - 4.0f, kCell - 4.0f});
      rect->SetAnchoredPosition(
          {(float(i % kColumns) + 0.5f) * kCell, (float(i / kColumns) + 0.5f) * kCell});
      if (withImages && i % 2 == 1) {
        object->AddComponent<Image>();
      } else {
        auto* label = object->AddComponent<TextLabel>();
        label->SetFontSize(14.0f);
        label->SetText(std::to_string(i));
        labels.push_back(rect);
      }
    }
    mask->PerformClipping();
    Canvas::ForceUpdateCanvases();
  }
  /// What a frame does for the canvas: clipping, then the canvas update.
  void Frame() const {
    mask->PerformClipping();
    Canvas::ForceUpdateCanvases();
  }
  ~Board() {
    SceneManager::Reset();
    ObjectHeap::FlushFrameEnd();
    device.reset();
  }

  /// Mesh rebuilds of every graphic so far.
  int MeshRebuilds() const {
    int total = 0;
    for (const Graphic* graphic : canvas->GetSceneObject()->GetComponentsInChildren<Graphic>()) {
      total += graphic->MeshRebuildCount();
    }
    return total;
  }

  std::unique_ptr<GraphicsDevice> device;
  Canvas* canvas = nullptr;
  RectMask2D* mask = nullptr;
  std::vector<RectTransform*> labels;
};

void BM_UnchangedCanvas(benchmark::State& state) {
  Board board(false);
  const int meshes = board.MeshRebuilds();
  const int batches = board.canvas->BatchRebuildCount();
  const uint64_t news = bench_alloc::Count();
  for (auto _ : state) {
    board.Frame();
  }
  // Read first: what follows allocates.
  const uint64_t allocations = bench_alloc::Count() - news;
  const double frames = static_cast<double>(state.iterations());
  state.counters["mesh_rebuilds/frame"] = (board.MeshRebuilds() - meshes) / frames;
  state.counters["batch_rebuilds/frame"] = (board.canvas->BatchRebuildCount() - batches) / frames;
  state.counters["allocs/frame"] = static_cast<double>(allocations) / frames;
}
// The two cases of the ratio are measured in short repetitions taken in turns, each on a board of
// its own, and each counts its fastest: measured a few seconds apart, they met the machine at
// different speeds.
constexpr int kRepetitions = 5;
constexpr double kRepetitionSeconds = 0.1;

std::string Repeated(const char* name) {
  return velk::bench::RepeatedName(name, kRepetitionSeconds, kRepetitions);
}

BENCHMARK(BM_UnchangedCanvas)->Repetitions(kRepetitions)->MinTime(kRepetitionSeconds);

void BM_OneGraphicMoved(benchmark::State& state) {
  Board board(false);
  float x = 0.0f;
  for (auto _ : state) {
    x = x == 0.0f ? 1.0f : 0.0f;
    board.labels[0]->SetAnchoredPosition({kCell * 0.5f + x, kCell * 0.5f});
    board.Frame();
  }
}
BENCHMARK(BM_OneGraphicMoved)->Repetitions(kRepetitions)->MinTime(kRepetitionSeconds);

void DrawBoard(benchmark::State& state, bool withImages) {
  Board board(withImages);
  uint64_t draws = 0;
  for (auto _ : state) {
    board.device->ResetStats();
    board.canvas->Render();
    draws = board.device->Stats().draws;
  }
  state.counters["draws"] = static_cast<double>(draws);
  state.counters["batches"] = board.canvas->BatchCount();
}

void BM_DrawLabelsSharingAtlas(benchmark::State& state) { DrawBoard(state, false); }
BENCHMARK(BM_DrawLabelsSharingAtlas);

void BM_DrawLabelsBetweenImages(benchmark::State& state) { DrawBoard(state, true); }
BENCHMARK(BM_DrawLabelsBetweenImages);

}  // namespace

VELK_BENCH_IN_TURNS();
VELK_RATIO("unchanged canvas of 1000 graphics / one graphic moved", Repeated("BM_UnchangedCanvas"),
           Repeated("BM_OneGraphicMoved"), 0.2);
VELK_COUNT("mesh rebuilds a frame, unchanged canvas of 1000 graphics",
           Repeated("BM_UnchangedCanvas"), "mesh_rebuilds/frame", 0);
VELK_COUNT("allocations a frame, unchanged canvas of 1000 graphics", Repeated("BM_UnchangedCanvas"),
           "allocs/frame", 0);
VELK_COUNT("draw calls, 1000 labels sharing an atlas and a font", "BM_DrawLabelsSharingAtlas",
           "draws", 10);
