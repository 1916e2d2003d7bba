/*
 * Measures and places rectangles of a UI tree so that groups can arrange their children in rows,
 * columns or grids and rectangles can fit their own content. A change to a group, element or
 * fitter goes through the rebuilder, which climbs to the topmost enclosing group and registers one
 * controller there with the canvas update registry. When the registry calls that controller back
 * at the layout stage, four walks of the subtree follow: measure widths, set widths, measure
 * heights, set heights. Measuring runs from children to parents and setting from parents to
 * children. Groups collect their child list while measuring widths, and the three later walks
 * depend on that list, so the order of the walks is fixed.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/rect_transform.h"

namespace velk {

namespace {

float SizeOf(const RectTransform& rect, int axis) {
  const Rect r = rect.GetRect();
  return axis == 0 ? r.width : r.height;
}

// Collects the components of type T on one object that are active and enabled; T can be an
// interface, since the match is a dynamic_cast. A null rectangle, or one without a scene object,
// gives an empty list, so callers fall back to their defaults without a test of their own.
template <class T>
std::vector<T*> ActiveOn(const RectTransform* rect) {
  std::vector<T*> found;
  const SceneObject* object = rect ? rect->GetSceneObject() : nullptr;
  if (!object) return found;
  for (Component* component : object->GetAllComponents()) {
    auto* typed = dynamic_cast<T*>(component);
    if (typed && component->IsActiveAndEnabled()) found.push_back(typed);
  }
  return found;
}

/// The value of the highest-priority sources that report one (negative values do not count).
template <class Getter>
float LayoutProperty(RectTransform* rect, Getter get, float fallback) {
  float value = fallback;
  int bestPriority = INT32_MIN;
  for (LayoutElementSource* source : ActiveOn<LayoutElementSource>(rect)) {
    const float reported = get(*source);
    // This test must precede the priority test: a high-priority source that reports -1 for this
    // property must not raise `bestPriority` and shut out a lower one that has a value.
    if (reported < 0.0f) continue;
    const int priority = source->GetLayoutPriority();
    if (priority > bestPriority) {
      bestPriority = priority;
      value = reported;
    } else if (priority == bestPriority && reported > value) {
      value = reported;
    }
  }
  return value;
}

// One active element with the flag is enough. A disabled element does not count, so disabling it
// brings the rectangle back into its parent's layout.
bool IgnoresLayout(const RectTransform* rect) {
  for (LayoutElement* element : ActiveOn<LayoutElement>(rect)) {
    if (element->GetIgnoreLayout()) return true;
  }
  return false;
}

// Refreshes the layout inputs of a whole subtree for one axis. A child that is not a RectTransform
// becomes null in the cast and ends its branch at the first test, as an inactive one does.
void CalculateInputs(RectTransform* rect, bool horizontal) {
  if (!rect || !rect->GetSceneObject()->IsActiveInHierarchy()) return;
  // Sizes depend on the children's, so children go first.
  for (int i = 0; i < rect->ChildCount(); ++i)
    CalculateInputs(dynamic_cast<RectTransform*>(rect->GetChild(i)), horizontal);
  for (LayoutElementSource* source : ActiveOn<LayoutElementSource>(rect)) {
    if (horizontal) {
      source->CalculateLayoutInputHorizontal();
    } else {
      source->CalculateLayoutInputVertical();
    }
  }
}

// Applies sizes and positions for one axis, parents first, because a group divides its own final
// size among its children. It reads what CalculateInputs stored for the same axis, so that walk
// has to come before it.
void ControlLayout(RectTransform* rect, bool horizontal) {
  if (!rect || !rect->GetSceneObject()->IsActiveInHierarchy()) return;
  // A rectangle's own size is settled before its children are placed inside it.
  auto controllers = ActiveOn<LayoutController>(rect);
  // The partition is stable, so controllers of the same kind keep their component order.
  std::stable_partition(controllers.begin(), controllers.end(),
                        [](const LayoutController* c) { return c->ControlsSelf(); });
  for (LayoutController* controller : controllers) {
    if (horizontal) {
      controller->SetLayoutHorizontal();
    } else {
      controller->SetLayoutVertical();
    }
  }
  for (int i = 0; i < rect->ChildCount(); ++i)
    ControlLayout(dynamic_cast<RectTransform*>(rect->GetChild(i)), horizontal);
}

}  // namespace

// Axis 0 is width; any other value is taken as height. The same holds for the two methods below.
float LayoutUtility::GetMinSize(RectTransform* rect, int axis) {
  return axis == 0 ? LayoutProperty(
                         rect, [](auto& s) { return s.GetMinWidth(); }, 0.0f)
                   : LayoutProperty(
                         rect, [](auto& s) { return s.GetMinHeight(); }, 0.0f);
}

float LayoutUtility::GetPreferredSize(RectTransform* rect, int axis) {
  const float preferred = axis == 0
                              ? LayoutProperty(
                                    rect, [](auto& s) { return s.GetPreferredWidth(); }, 0.0f)
                              : LayoutProperty(
                                    rect, [](auto& s) { return s.GetPreferredHeight(); }, 0.0f);
  // Keeps the preferred size from falling below the minimum, even when they come from different
  // sources: a minimum of 120 and a preferred size of 80 give 120. The groups interpolate from
  // minimum to preferred and rely on this order.
  return std::max(GetMinSize(rect, axis), preferred);
}

float LayoutUtility::GetFlexibleSize(RectTransform* rect, int axis) {
  return axis == 0 ? LayoutProperty(
                         rect, [](auto& s) { return s.GetFlexibleWidth(); }, 0.0f)
                   : LayoutProperty(
                         rect, [](auto& s) { return s.GetFlexibleHeight(); }, 0.0f);
}

// The horizontal axis is finished before the vertical one starts, because heights can depend on
// final widths: a grid without a fixed count works out its rows from the width it was given.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
  if (!root) return;
  CalculateInputs(root, true);
  ControlLayout(root, true);
  CalculateInputs(root, false);
  ControlLayout(root, false);
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
  if (!rect || !rect->GetSceneObject()) return;
  // The root is the topmost of an unbroken chain of parents that lay out their children.
  RectTransform* root = rect;
  // Climbs while each parent has an active layout group, since a child's size can change that
  // group's size and so the group above it. A parent without one stops the climb, even if there is
  // another group higher up.
  for (auto* parent = dynamic_cast<RectTransform*>(rect->GetParent()); parent;
       parent = dynamic_cast<RectTransform*>(parent->GetParent())) {
    if (ActiveOn<LayoutGroup>(parent).empty()) break;
    root = parent;
  }
  // One registered controller is enough, because the rebuild of a group or a fitter covers the
  // whole subtree of its rectangle. If the root has no active controller that is also a canvas
  // element, nothing is queued.
  for (LayoutController* controller : ActiveOn<LayoutController>(root)) {
    if (auto* element = dynamic_cast<CanvasElement*>(controller)) {
      CanvasUpdateRegistry::RegisterForLayoutRebuild(*element);
      return;
    }
  }
}

void LayoutElement::SetIgnoreLayout(bool ignore) {
  if (ignore == _ignoreLayout) return;
  _ignoreLayout = ignore;
  MarkDirty();
}

void LayoutElement::SetLayoutPriority(int priority) {
  if (priority == _layoutPriority) return;
  _layoutPriority = priority;
  MarkDirty();
}

// Writes through the reference to one of the element's fields. An equal value returns early, so it
// queues no rebuild.
void LayoutElement::Change(float& field, float value) {
  if (value == field) return;
  field = value;
  MarkDirty();
}

void LayoutElement::MarkDirty() const {
  if (IsActive()) LayoutRebuilder::MarkLayoutForRebuild(GetRectTransform());
}

void LayoutElement::OnEnable() {
  UIBehaviour::OnEnable();
  MarkDirty();
}

// Marks directly, not through MarkDirty, so the request does not depend on IsActive while the
// element is being disabled. It comes before the base class's own disabling.
void LayoutElement::OnDisable() {
  LayoutRebuilder::MarkLayoutForRebuild(GetRectTransform());
  UIBehaviour::OnDisable();
}

void LayoutGroup::SetPadding(RectOffset padding) {
  _padding = padding;
  SetDirty();
}

void LayoutGroup::SetChildAlignment(TextAnchor alignment) {
  if (alignment == _childAlignment) return;
  _childAlignment = alignment;
  SetDirty();
}

// Rebuilds the list of children this group arranges, leaving out inactive ones, those that ignore
// layout and those that are not RectTransforms. Derived groups must call this before they measure,
// as the other passes reuse the list and do not filter again.
void LayoutGroup::CalculateLayoutInputHorizontal() {
  _rectChildren.clear();
  RectTransform* rect = GetRectTransform();
  if (!rect) return;
  for (int i = 0; i < rect->ChildCount(); ++i) {
    auto* child = dynamic_cast<RectTransform*>(rect->GetChild(i));
    if (!child || !child->GetSceneObject()->IsActiveInHierarchy() || IgnoresLayout(child)) {
      continue;
    }
    _rectChildren.push_back(child);
  }
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible,
                                        int axis) {
  _totalMin[axis] = totalMin;
  _totalPreferred[axis] = totalPreferred;
  _totalFlexible[axis] = totalFlexible;
}

// Turns the alignment into 0, 0.5 or 1 along the axis, for start, middle or end. Value 5 is column
// 2 and row 1, which gives 1 horizontally and 0.5 vertically.
float LayoutGroup::GetAlignmentOnAxis(int axis) const {
  const int anchor = static_cast<int>(_childAlignment);
  // The alignments are a 3 x 3 grid read by rows.
  const int column = anchor % 3;
  const int row = anchor / 3;
  return float(axis == 0 ? column : row) * 0.5f;
}

// Distance from the left or top edge to where the content begins. With 200 available, padding of
// 10 on both sides and 100 required, the surplus is 80, so centred content starts at 10 + 40 = 50.
// The surplus turns negative when the content does not fit; start-aligned content then still
// begins at the padding, while other alignments move back past it.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
  const float padding = float(axis == 0 ? _padding.Horizontal() : _padding.Vertical());
  const RectTransform* rect = GetRectTransform();
  const float available = rect ? SizeOf(*rect, axis) : 0.0f;
  const float surplus = available - (requiredSpaceWithoutPadding + padding);
  return float(axis == 0 ? _padding.left : _padding.top) + surplus * GetAlignmentOnAxis(axis);
}

// Places a child by the distance `pos` from the parent's left or top edge to the child's nearest
// edge. A negative `size` keeps the child's present size and only moves it.
void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
  if (!child) return;
  // Both anchors go to the parent's top left corner. With the anchors at one point, the size delta
  // is the child's size, and the anchored position is measured from that corner.
  child->SetAnchorMin({0.0f, 1.0f});
  child->SetAnchorMax({0.0f, 1.0f});
  if (size >= 0.0f) {
    Vector2 sizeDelta = child->GetSizeDelta();
    sizeDelta[axis] = size;
    child->SetSizeDelta(sizeDelta);
  } else {
    size = child->GetSizeDelta()[axis];
  }
  Vector2 anchored = child->GetAnchoredPosition();
  const Vector2 pivot = child->GetPivot();
  // The anchored position refers to the pivot, so the part of the child before the pivot is added.
  // Y grows upwards while `pos` grows downwards, hence the minus signs: pos 10, size 40 and
  // pivot.y 0.5 give -10 - 20 = -30.
  anchored[axis] = axis == 0 ? pos + size * pivot.x : -pos - size * (1.0f - pivot.y);
  child->SetAnchoredPosition(anchored);
}

void LayoutGroup::Rebuild(CanvasUpdate stage) {
  if (stage == CanvasUpdate::Layout)
    LayoutRebuilder::ForceRebuildLayoutImmediate(GetRectTransform());
}

void LayoutGroup::SetDirty() {
  if (IsActive()) LayoutRebuilder::MarkLayoutForRebuild(GetRectTransform());
}

void LayoutGroup::OnEnable() {
  UIBehaviour::OnEnable();
  SetDirty();
}

void LayoutGroup::OnDisable() {
  // Drops this group's own pending rebuild first. The mark below is made without SetDirty's
  // IsActive test, so that an enclosing group can close the gap.
  CanvasUpdateRegistry::Unregister(*this);
  _rectChildren.clear();
  LayoutRebuilder::MarkLayoutForRebuild(GetRectTransform());
  UIBehaviour::OnDisable();
}

void LayoutGroup::OnRectTransformDimensionsChange() {
  // A size that this group's own rebuild set needs no second pass.
  if (!CanvasUpdateRegistry::IsRebuildingLayout()) SetDirty();
}

void HorizontalOrVerticalLayoutGroup::SetSpacing(float spacing) {
  if (spacing == _spacing) return;
  _spacing = spacing;
  SetDirty();
}

void HorizontalOrVerticalLayoutGroup::SetChildForceExpand(bool width, bool height) {
  _childForceExpandWidth = width;
  _childForceExpandHeight = height;
  SetDirty();
}

void HorizontalOrVerticalLayoutGroup::SetChildControlSize(bool width, bool height) {
  _childControlWidth = width;
  _childControlHeight = height;
  SetDirty();
}

// Reports what one child asks for on an axis. Without size control the child's current size serves
// as both minimum and preferred, so it is never squeezed or stretched. Forced expansion raises the
// flexible weight to at least 1, which gives every child a share of the surplus, while a larger
// weight of its own is kept.
void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform* child, int axis,
                                                    bool controlSize, bool forceExpand, float& min,
                                                    float& preferred, float& flexible) const {
  if (controlSize) {
    min = LayoutUtility::GetMinSize(child, axis);
    preferred = LayoutUtility::GetPreferredSize(child, axis);
    flexible = LayoutUtility::GetFlexibleSize(child, axis);
  } else {
    min = child->GetSizeDelta()[axis];
    preferred = min;
    flexible = 0.0f;
  }
  if (forceExpand) flexible = std::max(flexible, 1.0f);
}

// Adds up the children's sizes along the direction of the row or column, and takes the largest
// across it. Children preferring 50 and 70 with spacing 10 and total padding 20 give 20 + 60 + 80
// - 10 = 140 along, and 70 + 20 = 90 across.
void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
  const float padding = float(axis == 0 ? _padding.Horizontal() : _padding.Vertical());
  const bool controlSize = axis == 0 ? _childControlWidth : _childControlHeight;
  const bool forceExpand = axis == 0 ? _childForceExpandWidth : _childForceExpandHeight;
  float totalMin = padding;
  float totalPreferred = padding;
  float totalFlexible = 0.0f;
  // True when the axis runs across the group's direction: width for a vertical group, height for a
  // horizontal one.
  const bool alongOtherAxis = isVertical != (axis == 1);
  const auto& children = RectChildren();
  for (RectTransform* child : children) {
    float min = 0.0f;
    float preferred = 0.0f;
    float flexible = 0.0f;
    GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
    if (alongOtherAxis) {
      totalMin = std::max(min + padding, totalMin);
      totalPreferred = std::max(preferred + padding, totalPreferred);
      totalFlexible = std::max(flexible, totalFlexible);
    } else {
      totalMin += min + _spacing;
      totalPreferred += preferred + _spacing;
      totalFlexible += flexible;
    }
  }
  // The loop added a spacing after every child, so the last one is taken off. An empty group added
  // none, and without the test its total would drop below its padding.
  if (!alongOtherAxis && !children.empty()) {
    totalMin -= _spacing;
    totalPreferred -= _spacing;
  }
  totalPreferred = std::max(totalMin, totalPreferred);
  SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

// Sets the children from the totals that CalcAlongAxis stored for this axis. Across the group's
// direction each child is sized and aligned on its own; along it, the children share the size and
// follow each other.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
  const RectTransform* rect = GetRectTransform();
  if (!rect) return;
  const float size = SizeOf(*rect, axis);
  const bool controlSize = axis == 0 ? _childControlWidth : _childControlHeight;
  const bool forceExpand = axis == 0 ? _childForceExpandWidth : _childForceExpandHeight;
  const float alignment = GetAlignmentOnAxis(axis);
  const float padding = float(axis == 0 ? _padding.Horizontal() : _padding.Vertical());
  const bool alongOtherAxis = isVertical != (axis == 1);
  const auto& children = RectChildren();
  if (alongOtherAxis) {
    const float innerSize = size - padding;
    for (RectTransform* child : children) {
      float min = 0.0f;
      float preferred = 0.0f;
      float flexible = 0.0f;
      GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
      const float required = std::clamp(innerSize, min, flexible > 0.0f ? size : preferred);
      const float start = GetStartOffset(axis, required);
      if (controlSize) {
        SetChildAlongAxis(child, axis, start, required);
      } else {
        // A child that keeps its own size is aligned inside the space reserved for it. With 200
        // reserved, a child of 100 and centre alignment, it moves 50 further in.
        const float inCell = (required - child->GetSizeDelta()[axis]) * alignment;
        SetChildAlongAxis(child, axis, start + inCell);
      }
    }
    return;
  }
  float pos = float(axis == 0 ? _padding.left : _padding.top);
  float flexibleMultiplier = 0.0f;
  // Space beyond the preferred total goes to flexible children by weight: size 300, preferred 200
  // and a flexible total of 2 give 50 per unit of weight. With no flexible child, the whole row or
  // column is moved by the alignment instead.
  const float surplus = size - GetTotalPreferredSize(axis);
  if (surplus > 0.0f) {
    if (GetTotalFlexibleSize(axis) == 0.0f) {
      // The total includes the padding and GetStartOffset adds it again, so it is taken off here.
      pos = GetStartOffset(axis, GetTotalPreferredSize(axis) - padding);
    } else {
      flexibleMultiplier = surplus / GetTotalFlexibleSize(axis);
    }
  }
  // How far the children get from minimum to preferred size. A size of 150 between totals of 100
  // and 200 gives 0.5, so each child gets half of its own range. Below the minimum total the clamp
  // holds them at their minimum and they run past the edge. Equal totals skip the division, and 0
  // is right then, as each child's two sizes are the same.
  float minMaxLerp = 0.0f;
  if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis)) {
    minMaxLerp = Clamp01((size - GetTotalMinSize(axis)) /
                         (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)));
  }
  for (RectTransform* child : children) {
    float min = 0.0f;
    float preferred = 0.0f;
    float flexible = 0.0f;
    GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
    const float childSize = Lerp(min, preferred, minMaxLerp) + flexible * flexibleMultiplier;
    if (controlSize) {
      SetChildAlongAxis(child, axis, pos, childSize);
    } else {
      const float inCell = (childSize - child->GetSizeDelta()[axis]) * alignment;
      SetChildAlongAxis(child, axis, pos + inCell);
    }
    // Advances by the reserved size, not the child's own, so children that keep their size still
    // sit in evenly computed cells.
    pos += childSize + _spacing;
  }
}

// The base call fills the child list that CalcAlongAxis reads, so it has to come first. The
// horizontal and vertical groups differ only in the flag they pass on.
void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, false);
}

void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }

void HorizontalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, false); }

void HorizontalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, false); }

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, true);
}

void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }

void VerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, true); }

void VerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, true); }

void GridLayoutGroup::SetCellSize(Vector2 size) {
  _cellSize = size;
  SetDirty();
}

void GridLayoutGroup::SetSpacing(Vector2 spacing) {
  _spacing = spacing;
  SetDirty();
}

void GridLayoutGroup::SetStartCorner(Corner corner) {
  _startCorner = corner;
  SetDirty();
}

void GridLayoutGroup::SetStartAxis(Axis axis) {
  _startAxis = axis;
  SetDirty();
}

void GridLayoutGroup::SetConstraint(Constraint constraint, int count) {
  _constraint = constraint;
  // The count is a divisor in the row and column calculations, so it must not drop below 1.
  _constraintCount = std::max(1, count);
  SetDirty();
}

// Works out the width from a number of columns. A fixed row count rounds up: 7 children in 3 rows
// need (7 + 3 - 1) / 3 = 3 columns. Without a constraint the minimum is one column and the
// preferred shape is near square: 10 children prefer 4.
void GridLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  const int n = static_cast<int>(RectChildren().size());
  int minColumns = 1;
  int preferredColumns = 1;
  if (_constraint == Constraint::FixedColumnCount) {
    minColumns = preferredColumns = _constraintCount;
  } else if (_constraint == Constraint::FixedRowCount) {
    minColumns = preferredColumns = (n + _constraintCount - 1) / _constraintCount;
  } else {
    preferredColumns = std::max(1, int(std::ceil(std::sqrt(float(n)))));
  }
  const float padding = float(_padding.Horizontal());
  // Each column brings one spacing and the last is taken off: 3 columns of 100 with spacing 10
  // take 320 plus padding. The -1 for flexible size follows the rule that negative values do not
  // count as reported.
  SetLayoutInputForAxis(padding + (_cellSize.x + _spacing.x) * float(minColumns) - _spacing.x,
                        padding + (_cellSize.x + _spacing.x) * float(preferredColumns) - _spacing.x,
                        -1.0f, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
  const int n = static_cast<int>(RectChildren().size());
  int rows = 1;
  if (_constraint == Constraint::FixedColumnCount) {
    rows = (n + _constraintCount - 1) / _constraintCount;
  } else if (_constraint == Constraint::FixedRowCount) {
    rows = _constraintCount;
  } else {
    // The width is already final here, since the horizontal setting walk has run. At width 330
    // without padding, cells of 100 and spacing 10 give 340 / 110, so 3 columns, and 10 children
    // need 4 rows. The small added amount keeps an exact fit from losing a column to rounding.
    const RectTransform* rect = GetRectTransform();
    const float width = rect ? SizeOf(*rect, 0) : 0.0f;
    const int columns =
        std::max(1, int(std::floor((width - float(_padding.Horizontal()) + _spacing.x + 0.001f) /
                                   (_cellSize.x + _spacing.x))));
    rows = (n + columns - 1) / columns;
  }
  const float total =
      float(_padding.Vertical()) + (_cellSize.y + _spacing.y) * float(rows) - _spacing.y;
  SetLayoutInputForAxis(total, total, -1.0f, 1);
}

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
  const RectTransform* rect = GetRectTransform();
  const auto& children = RectChildren();
  if (!rect) return;
  // Sizes go in the horizontal pass; positions need both sizes, so they wait for the vertical.
  if (axis == 0) {
    for (RectTransform* child : children) {
      child->SetAnchorMin({0.0f, 1.0f});
      child->SetAnchorMax({0.0f, 1.0f});
      child->SetSizeDelta(_cellSize);
    }
    return;
  }
  const int n = static_cast<int>(children.size());
  if (n == 0) return;
  const float width = SizeOf(*rect, 0);
  const float height = SizeOf(*rect, 1);
  int cellsX = 1;
  int cellsY = 1;
  if (_constraint == Constraint::FixedColumnCount) {
    cellsX = _constraintCount;
    cellsY = (n + cellsX - 1) / cellsX;
  } else if (_constraint == Constraint::FixedRowCount) {
    cellsY = _constraintCount;
    cellsX = (n + cellsY - 1) / cellsY;
  } else {
    const auto fit = [](float space, float cell, float spacing) {
      return cell + spacing <= 0.0f
                 ? INT32_MAX
                 : std::max(1, int(std::floor((space + spacing + 0.001f) / (cell + spacing))));
    };
    cellsX = fit(width - float(_padding.Horizontal()), _cellSize.x, _spacing.x);
    cellsY = fit(height - float(_padding.Vertical()), _cellSize.y, _spacing.y);
  }
  const bool horizontalFirst = _startAxis == Axis::Horizontal;
  // Number of cells filled along the start axis before moving on to the next row or column.
  const int perMainAxis = horizontalFirst ? cellsX : cellsY;
  // The cells really occupied, which can be fewer than fit: 2 children where 5 columns fit occupy
  // 2. The alignment offsets below use these counts, so it is the filled block that gets centred,
  // not the empty cells.
  int actualX = 1;
  int actualY = 1;
  if (horizontalFirst) {
    actualX = std::clamp(cellsX, 1, n);
    actualY = std::clamp(cellsY, 1, (n + perMainAxis - 1) / perMainAxis);
  } else {
    actualY = std::clamp(cellsY, 1, n);
    actualX = std::clamp(cellsX, 1, (n + perMainAxis - 1) / perMainAxis);
  }
  const float requiredX = float(actualX) * _cellSize.x + float(actualX - 1) * _spacing.x;
  const float requiredY = float(actualY) * _cellSize.y + float(actualY - 1) * _spacing.y;
  const float startX = GetStartOffset(0, requiredX);
  const float startY = GetStartOffset(1, requiredY);
  const int corner = static_cast<int>(_startCorner);
  for (int i = 0; i < n; ++i) {
    int x = horizontalFirst ? i % perMainAxis : i / perMainAxis;
    int y = horizontalFirst ? i / perMainAxis : i % perMainAxis;
    // Mirrors the index for the other corners. Odd corner values count columns from the right and
    // values 2 and 3 count rows from the bottom: with 3 columns in use, column 0 becomes 2.
    if (corner % 2 == 1) x = actualX - 1 - x;
    if (corner / 2 == 1) y = actualY - 1 - y;
    SetChildAlongAxis(children[size_t(i)], 0, startX + (_cellSize.x + _spacing.x) * float(x),
                      _cellSize.x);
    SetChildAlongAxis(children[size_t(i)], 1, startY + (_cellSize.y + _spacing.y) * float(y),
                      _cellSize.y);
  }
}

void ContentSizeFitter::SetHorizontalFit(FitMode mode) {
  if (mode == _horizontalFit) return;
  _horizontalFit = mode;
  SetDirty();
}

void ContentSizeFitter::SetVerticalFit(FitMode mode) {
  if (mode == _verticalFit) return;
  _verticalFit = mode;
  SetDirty();
}

// Sizes the rectangle from the layout sources on that same rectangle, whose inputs the measuring
// walk has just refreshed. An unconstrained axis keeps its size.
void ContentSizeFitter::Fit(int axis) {
  RectTransform* rect = GetRectTransform();
  const FitMode mode = axis == 0 ? _horizontalFit : _verticalFit;
  if (!rect || mode == FitMode::Unconstrained) return;
  const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rect, axis)
                                              : LayoutUtility::GetPreferredSize(rect, axis);
  rect->SetSizeWithCurrentAnchors(
      axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
}

// Acts at the layout stage only and lays out the whole subtree, so groups on or below this
// rectangle need no registration of their own.
void ContentSizeFitter::Rebuild(CanvasUpdate stage) {
  if (stage == CanvasUpdate::Layout)
    LayoutRebuilder::ForceRebuildLayoutImmediate(GetRectTransform());
}

void ContentSizeFitter::SetDirty() {
  if (IsActive()) LayoutRebuilder::MarkLayoutForRebuild(GetRectTransform());
}

void ContentSizeFitter::OnEnable() {
  UIBehaviour::OnEnable();
  SetDirty();
}

void ContentSizeFitter::OnDisable() {
  CanvasUpdateRegistry::Unregister(*this);
  LayoutRebuilder::MarkLayoutForRebuild(GetRectTransform());
  UIBehaviour::OnDisable();
}

}  // namespace velk
