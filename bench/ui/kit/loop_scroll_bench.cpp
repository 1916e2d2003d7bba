// Scrolling a loop list costs the same whatever its length: a list of 100,000 rows against one of
// 100, each moved by the same steps through the list's own position setter (which runs the
// recycling pass), with the number of cells alive reported beside the time.
#include <benchmark/benchmark.h>

#include "bench/common/interleave.h"
#include "bench/common/ratio.h"
#include "engine/base/clock.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "ui/kit/lists/u_loop_cell.h"
#include "ui/kit/lists/u_loop_scroll_view.h"

namespace {

using namespace velk;

constexpr float kRow = 60.0f;
constexpr float kStep = 23.0f;

RectTransform* MakeRect(const char* name, Transform* parent, Vector2 size) {
  SceneObject* object = RectTransform::CreateObject(name, parent);
  auto* rect = static_cast<RectTransform*>(object->GetTransform());
  rect->SetSizeDelta(size);
  return rect;
}

/// A vertical list of 400 by 600 over rows of 60, filled with `count` rows and shown from row
/// `first`; it scrolls through the same number of rows from there in either list.
struct Board {
  static constexpr int kRowsScrolled = 80;

  Board(int count, int firstRow) : first(firstRow) {
    RectTransform* view = MakeRect("list", nullptr, {400.0f, 600.0f});
    view->GetSceneObject()->SetActive(false);
    RectTransform* content = MakeRect("content", view, {0.0f, 0.0f});
    content->SetAnchorMin({0.0f, 1.0f});
    content->SetAnchorMax({1.0f, 1.0f});
    content->SetPivot({0.5f, 1.0f});
    content->SetAnchoredPosition({});
    auto* column = content->GetSceneObject()->AddComponent<VerticalLayoutGroup>();
    column->SetChildForceExpand(true, false);
    column->SetChildControlSize(true, false);
    content->GetSceneObject()->AddComponent<ContentSizeFitter>()->SetVerticalFit(
        ContentSizeFitter::FitMode::PreferredSize);
    RectTransform* cell = MakeRect("cell", view, {400.0f, kRow});
    cell->GetSceneObject()->AddComponent<ULoopCell>();
    list = view->GetSceneObject()->AddComponent<Velk::UI::ULoopScrollView>();
    list->LoopHorizontal = false;
    list->SetHorizontal(false);
    list->SetVertical(true);
    list->SetContent(content);
    list->cellItem = cell->GetSceneObject();
    view->GetSceneObject()->SetActive(true);
    list->InitWithData(count, {}, nullptr);
    Restart();
  }
  ~Board() { SceneManager::Reset(); }

  void Restart() {
    list->RefillCells(first, false, false, false);
    LayoutRebuilder::ForceRebuildLayoutImmediate(list->GetContent());
  }
  /// One step further down the list; back to the first row once far enough.
  void Step() {
    if (list->GetItemTypeStart() >= first + kRowsScrolled) {
      Restart();
      return;
    }
    RectTransform* content = list->GetContent();
    list->SetContentAnchoredPosition(content->GetAnchoredPosition() + Vector2{0.0f, kStep});
  }

  int first;
  Velk::UI::ULoopScrollView* list = nullptr;
};

void Scroll(benchmark::State& state, int rows, int first) {
  Board board(rows, first);
  for (auto _ : state)
    board.Step();
  state.counters["cells alive"] = board.list->CellCount();
}

void BM_ScrollLoopList100(benchmark::State& state) { Scroll(state, 100, 0); }
BENCHMARK(BM_ScrollLoopList100);

void BM_ScrollLoopList100000(benchmark::State& state) { Scroll(state, 100000, 50000); }
BENCHMARK(BM_ScrollLoopList100000);

// Both lists scroll in turns, so that the load of the machine weighs on both alike.
void BM_ScrollLoopList100000Vs100InTurns(benchmark::State& state) {
  Board small(100, 0);
  Board large(100000, 50000);
  state.counters["100,000 vs 100"] = velk::bench::InterleavedRatio(
      state, [&large] { large.Step(); }, [&small] { small.Step(); });
}
BENCHMARK(BM_ScrollLoopList100000Vs100InTurns);

}  // namespace

VELK_COUNT("loop list: scrolling 100,000 rows / 100 rows (in turns)",
           "BM_ScrollLoopList100000Vs100InTurns", "100,000 vs 100", 1.2);
VELK_COUNT("loop list cells alive, 100,000 rows", "BM_ScrollLoopList100000", "cells alive", 12);
