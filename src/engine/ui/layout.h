// Automatic layout: elements report minimum, preferred and flexible sizes; layout groups place
// their children from them (in a row, a column or a grid) and content size fitters size their own
// rectangle. A rebuild runs sizes bottom-up and placement top-down, widths before heights.
#pragma once

#include <vector>

#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "engine/ui/ui_behaviour.h"

namespace velk {

class RectTransform;

/// Reports its sizes to the layout; negative values leave the decision to other sources.
class LayoutElementSource {
 public:
  virtual void CalculateLayoutInputHorizontal() {}
  virtual void CalculateLayoutInputVertical() {}
  virtual float GetMinWidth() const { return -1.0f; }
  virtual float GetPreferredWidth() const { return -1.0f; }
  virtual float GetFlexibleWidth() const { return -1.0f; }
  virtual float GetMinHeight() const { return -1.0f; }
  virtual float GetPreferredHeight() const { return -1.0f; }
  virtual float GetFlexibleHeight() const { return -1.0f; }
  /// Among sources on one object, the highest priority wins.
  virtual int GetLayoutPriority() const { return 0; }

 protected:
  ~LayoutElementSource() = default;
};

/// Places rectangles: its own (a fitter) or its children's (a group).
class LayoutController {
 public:
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
  /// Controllers of their own rectangle run before those of their children.
  virtual bool ControlsSelf() const { return false; }

 protected:
  ~LayoutController() = default;
};

enum class VELK_REFLECT TextAnchor : uint8_t {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

/// Padding in layout groups: left, right, top, bottom.
struct VELK_REFLECT RectOffset {
  VELK_FIELD int left = 0;
  VELK_FIELD int right = 0;
  VELK_FIELD int top = 0;
  VELK_FIELD int bottom = 0;

  int Horizontal() const { return left + right; }
  int Vertical() const { return top + bottom; }
};

/// The sizes that an object's layout sources report together.
class VELK_REFLECT LayoutUtility {
 public:
  /// Axis 0 is horizontal, 1 vertical.
  static float GetMinSize(RectTransform* rect, int axis);
  static float GetPreferredSize(RectTransform* rect, int axis);
  static float GetFlexibleSize(RectTransform* rect, int axis);
};

/// Runs layout now, or marks it for the next canvas update.
class VELK_REFLECT LayoutRebuilder {
 public:
  static void ForceRebuildLayoutImmediate(RectTransform* root);
  /// Marks the topmost rectangle whose layout depends on `rect` for the next update.
  static void MarkLayoutForRebuild(RectTransform* rect);
};

/// Overrides the sizes an object reports, or takes it out of its parent's layout.
class VELK_REFLECT LayoutElement : public UIBehaviour, public LayoutElementSource {
 public:
  bool GetIgnoreLayout() const { return _ignoreLayout; }
  void SetIgnoreLayout(bool ignore);
  void SetMinWidth(float value) { Change(_minWidth, value); }
  void SetPreferredWidth(float value) { Change(_preferredWidth, value); }
  void SetFlexibleWidth(float value) { Change(_flexibleWidth, value); }
  void SetMinHeight(float value) { Change(_minHeight, value); }
  void SetPreferredHeight(float value) { Change(_preferredHeight, value); }
  void SetFlexibleHeight(float value) { Change(_flexibleHeight, value); }
  void SetLayoutPriority(int priority);

  float GetMinWidth() const override { return _minWidth; }
  float GetPreferredWidth() const override { return _preferredWidth; }
  float GetFlexibleWidth() const override { return _flexibleWidth; }
  float GetMinHeight() const override { return _minHeight; }
  float GetPreferredHeight() const override { return _preferredHeight; }
  float GetFlexibleHeight() const override { return _flexibleHeight; }
  int GetLayoutPriority() const override { return _layoutPriority; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Change(float& field, float value);
  void MarkDirty() const;

  VELK_FIELD bool _ignoreLayout = false;
  VELK_FIELD float _minWidth = -1.0f;
  VELK_FIELD float _minHeight = -1.0f;
  VELK_FIELD float _preferredWidth = -1.0f;
  VELK_FIELD float _preferredHeight = -1.0f;
  VELK_FIELD float _flexibleWidth = -1.0f;
  VELK_FIELD float _flexibleHeight = -1.0f;
  VELK_FIELD int _layoutPriority = 1;
};

/// The base of layout groups: padding, alignment and the children that take part.
class VELK_REFLECT LayoutGroup : public UIBehaviour,
                                 public LayoutElementSource,
                                 public LayoutController,
                                 public CanvasElement {
 public:
  RectOffset GetPadding() const { return _padding; }
  void SetPadding(RectOffset padding);
  TextAnchor GetChildAlignment() const { return _childAlignment; }
  void SetChildAlignment(TextAnchor alignment);

  void CalculateLayoutInputHorizontal() override;
  float GetMinWidth() const override { return _totalMin[0]; }
  float GetPreferredWidth() const override { return _totalPreferred[0]; }
  float GetFlexibleWidth() const override { return _totalFlexible[0]; }
  float GetMinHeight() const override { return _totalMin[1]; }
  float GetPreferredHeight() const override { return _totalPreferred[1]; }
  float GetFlexibleHeight() const override { return _totalFlexible[1]; }

  VELK_NATIVE void Rebuild(CanvasUpdate stage) override;
  VELK_NATIVE Component* ElementComponent() override { return this; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnRectTransformDimensionsChange() override;
  void SetDirty();

  /// The active children that take part, in sibling order.
  const std::vector<RectTransform*>& RectChildren() const { return _rectChildren; }
  void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
  /// Where a block of `requiredSpaceWithoutPadding` starts along `axis`, by the alignment.
  float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
  float GetAlignmentOnAxis(int axis) const;
  float GetTotalPreferredSize(int axis) const { return _totalPreferred[axis]; }
  float GetTotalMinSize(int axis) const { return _totalMin[axis]; }
  float GetTotalFlexibleSize(int axis) const { return _totalFlexible[axis]; }
  /// Pins a child to the top left and places it at `pos` from there, with `size` when given.
  static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size = -1.0f);

  VELK_FIELD RectOffset _padding;
  VELK_FIELD TextAnchor _childAlignment = TextAnchor::UpperLeft;

 private:
  std::vector<RectTransform*> _rectChildren;
  float _totalMin[2] = {0, 0};
  float _totalPreferred[2] = {0, 0};
  float _totalFlexible[2] = {0, 0};
};

/// Children in a row (horizontal) or a column (vertical), with spacing, optional control of
/// their sizes and expansion into spare room.
class VELK_REFLECT HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float GetSpacing() const { return _spacing; }
  void SetSpacing(float spacing);
  void SetChildForceExpand(bool width, bool height);
  void SetChildControlSize(bool width, bool height);

 protected:
  void CalcAlongAxis(int axis, bool isVertical);
  void SetChildrenAlongAxis(int axis, bool isVertical);

  VELK_FIELD float _spacing = 0.0f;
  VELK_FIELD bool _childForceExpandWidth = true;
  VELK_FIELD bool _childForceExpandHeight = true;
  VELK_FIELD bool _childControlWidth = true;
  VELK_FIELD bool _childControlHeight = true;

 private:
  void GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand, float& min,
                     float& preferred, float& flexible) const;
};

class VELK_REFLECT HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

class VELK_REFLECT VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

/// Children in cells of one size, filled row by row or column by column from a corner.
class VELK_REFLECT GridLayoutGroup : public LayoutGroup {
 public:
  enum class Corner : uint8_t { UpperLeft, UpperRight, LowerLeft, LowerRight };
  enum class Axis : uint8_t { Horizontal, Vertical };
  enum class Constraint : uint8_t { Flexible, FixedColumnCount, FixedRowCount };

  Vector2 GetCellSize() const { return _cellSize; }
  void SetCellSize(Vector2 size);
  Vector2 GetSpacing() const { return _spacing; }
  void SetSpacing(Vector2 spacing);
  void SetStartCorner(Corner corner);
  void SetStartAxis(Axis axis);
  /// A count below 1 counts as 1.
  void SetConstraint(Constraint constraint, int count);
  Constraint GetConstraint() const { return _constraint; }
  int GetConstraintCount() const { return _constraintCount; }

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
  void SetLayoutVertical() override { SetCellsAlongAxis(1); }

 private:
  void SetCellsAlongAxis(int axis);

  VELK_FIELD Corner _startCorner = Corner::UpperLeft;
  VELK_FIELD Axis _startAxis = Axis::Horizontal;
  VELK_FIELD Vector2 _cellSize{100.0f, 100.0f};
  VELK_FIELD Vector2 _spacing;
  VELK_FIELD Constraint _constraint = Constraint::Flexible;
  VELK_FIELD int _constraintCount = 2;
};

/// Sizes its own rectangle to what its content reports.
class VELK_REFLECT ContentSizeFitter : public UIBehaviour,
                                       public LayoutController,
                                       public CanvasElement {
 public:
  enum class FitMode : uint8_t { Unconstrained, MinSize, PreferredSize };

  FitMode GetHorizontalFit() const { return _horizontalFit; }
  void SetHorizontalFit(FitMode mode);
  FitMode GetVerticalFit() const { return _verticalFit; }
  void SetVerticalFit(FitMode mode);

  void SetLayoutHorizontal() override { Fit(0); }
  void SetLayoutVertical() override { Fit(1); }
  bool ControlsSelf() const override { return true; }
  VELK_NATIVE void Rebuild(CanvasUpdate stage) override;
  VELK_NATIVE Component* ElementComponent() override { return this; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Fit(int axis);
  void SetDirty();

  VELK_FIELD FitMode _horizontalFit = FitMode::Unconstrained;
  VELK_FIELD FitMode _verticalFit = FitMode::Unconstrained;
};

}  // namespace velk
