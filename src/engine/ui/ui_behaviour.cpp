/*
 * Passes a rectangle's size changes on to active components, and runs the canvas update over two
 * queues of waiting elements. PerformUpdate works through the layout queue first, then recomputes
 * clipping, then takes the graphic queue, so each step builds on the places or clips settled
 * before it.
 */
#include "engine/ui/ui_behaviour.h"

#include <algorithm>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace velk {

RectTransform* UIBehaviour::GetRectTransform() const { return RectTransform::Of(GetTransform()); }

void UIBehaviour::OnEnable() {
  if (RectTransform* rect = GetRectTransform()) {
    rect->DimensionsChanged().Add(Delegate<void()>(this, &UIBehaviour::HandleDimensionsChanged));
  }
}

// The delegate names the same object and method as in OnEnable, so that it matches the one added
// there. Overrides of either method need to call the base.
void UIBehaviour::OnDisable() {
  if (RectTransform* rect = GetRectTransform()) {
    rect->DimensionsChanged().Remove(Delegate<void()>(this, &UIBehaviour::HandleDimensionsChanged));
  }
}

void UIBehaviour::HandleDimensionsChanged() {
  if (IsActive()) OnRectTransformDimensionsChange();
}

namespace {

struct Queue {
  // The weak component reveals that an element was destroyed; the raw pointer is compared by
  // address and dereferenced only after that check.
  std::vector<std::pair<CanvasElement*, Weak<Component>>> entries;

  void Add(CanvasElement& element) {
    for (const auto& entry : entries) {
      if (entry.first == &element) return;
    }
    entries.emplace_back(&element, Weak<Component>(element.ElementComponent()));
  }
  void Remove(CanvasElement& element) {
    std::erase_if(entries, [&](const auto& entry) { return entry.first == &element; });
  }
};

Queue& LayoutQueue() {
  static Queue queue;
  return queue;
}

Queue& GraphicQueue() {
  static Queue queue;
  return queue;
}

bool gRebuildingLayout = false;
bool gRebuildingGraphics = false;

/// Runs the stages on a snapshot: elements registered during the update wait for the next one.
void RunQueue(Queue& queue, std::initializer_list<CanvasUpdate> stages, bool layout) {
  auto snapshot = std::move(queue.entries);
  // A moved-from vector has unspecified contents, so it is emptied explicitly before new
  // registrations arrive.
  queue.entries.clear();
  for (CanvasUpdate stage : stages) {
    // With elements A and B, both get Prelayout before either gets Layout. The component is
    // checked again at each stage because a Rebuild may destroy another element.
    for (const auto& [element, component] : snapshot) {
      if (component.Get()) element->Rebuild(stage);
    }
  }
  for (const auto& [element, component] : snapshot) {
    if (!component.Get()) continue;
    if (layout) {
      element->LayoutComplete();
    } else {
      element->GraphicUpdateComplete();
    }
  }
}

}  // namespace

void CanvasUpdateRegistry::RegisterForLayoutRebuild(CanvasElement& element) {
  LayoutQueue().Add(element);
}

void CanvasUpdateRegistry::RegisterForGraphicRebuild(CanvasElement& element) {
  GraphicQueue().Add(element);
}

void CanvasUpdateRegistry::Unregister(CanvasElement& element) {
  LayoutQueue().Remove(element);
  GraphicQueue().Remove(element);
}

bool CanvasUpdateRegistry::IsRebuildingLayout() { return gRebuildingLayout; }

bool CanvasUpdateRegistry::IsRebuildingGraphics() { return gRebuildingGraphics; }

void CanvasUpdateRegistry::PerformUpdate() {
  gRebuildingLayout = true;
  RunQueue(LayoutQueue(), {CanvasUpdate::Prelayout, CanvasUpdate::Layout, CanvasUpdate::PostLayout},
           true);
  gRebuildingLayout = false;
  // Clips follow the places that layout just gave; the graphics whose clip changed rebuild below.
  RectMask2D::PerformAllClipping();
  gRebuildingGraphics = true;
  // Graphics registered during layout or clipping still join this run, since the queue is taken
  // only now.
  RunQueue(GraphicQueue(), {CanvasUpdate::PreRender}, false);
  gRebuildingGraphics = false;
}

}  // namespace velk
