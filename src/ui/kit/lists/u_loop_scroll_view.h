// The loop list placed on screens: it maps the list's axis (horizontal or vertical, from
// `LoopHorizontal`) onto the pool's size and vector operations, and runs the recycling pass that
// drops and adds lines at either end as the content moves, with one jump over many lines when the
// content was flung far past its cells.
#pragma once

#include <cstdint>

#include "engine/reflect/macros.h"
#include "ui/kit/lists/u_loop_scroll_area_base.h"

namespace Velk::UI {

class VELK_REFLECT ULoopScrollView : public ULoopScrollAreaBase {
 public:
  /// A line is added at an end as soon as the view's edge comes this close to the content's.
  VELK_FIELD int32_t offectCount = 0;

 protected:
  void OnCreate() override;
  float GetSize(velk::RectTransform* item) override;
  float GetDimension(velk::Vector2 vector) override;
  velk::Vector2 GetVector(float value) override;
  bool UpdateItems(velk::Bounds viewBounds, velk::Bounds contentBounds) override;

 private:
  void InitH() { direction = LoopScrollAreaDirection::Horizontal; }
  void InitY() { direction = LoopScrollAreaDirection::Vertical; }
  float GetHSize(velk::RectTransform* item);
  float GetVSize(velk::RectTransform* item);
  /// A stretch of the list's axis, growing towards later items.
  struct Span {
    float min = 0.0f;
    float max = 0.0f;
  };

  bool UpdateItemsX(velk::Bounds view, velk::Bounds content);
  bool UpdateItemsY(velk::Bounds view, velk::Bounds content);
  /// The pass on the list's axis. The horizontal pass looks for a jump back first and keeps a
  /// forward jump on a line boundary; the vertical pass does neither.
  bool UpdateItemsAlong(Span view, Span content, bool backFirst);
  /// Moves the window past the lines between it and the view, which it no longer touches; the
  /// content moves with it and `content` becomes the empty span where the new lines start.
  bool Jump(Span view, Span& content, bool forward, bool floorLimit);
  /// Moves the content towards later items along the list.
  void MoveAlong(float distance);
  /// Drops lines at one end while `beyond(removed)` holds; true when any went.
  template <class Beyond>
  bool Prune(bool atEnd, Beyond&& beyond);
  /// Adds lines at one end while `short(added)` holds; true when any came.
  template <class Short>
  bool Grow(bool atEnd, Short&& shortBy);
};

}  // namespace Velk::UI
