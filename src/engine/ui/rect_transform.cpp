/*
 * Computes a UI rectangle on demand from its anchors, pivot and size delta, reading the parent's
 * rectangle recursively up to the first parent that is no rectangle. The anchored position is not
 * stored: it is the local position minus a reference point that moves with the parent's rectangle.
 * Setters of anchors, pivot and size therefore pass through ChangeRect, which restores the
 * anchored positions of this rectangle and those below before it announces size changes.
 */
#include "engine/ui/rect_transform.h"

#include <vector>

#include "engine/base/object.h"
#include "engine/scene/scene_object.h"

namespace velk {

SceneObject* RectTransform::CreateObject(std::string name, Transform* parent) {
  return SceneObject::Create(std::move(name), parent, MakeRef<RectTransform>());
}

// With the empty rectangle, anchors contribute nothing: the size equals the size delta and the
// anchored position equals the local position.
Rect RectTransform::ParentRect() const {
  const RectTransform* parent = Of(GetParent());
  return parent ? parent->GetRect() : Rect{};
}

// The pivot picks the point between the anchors. Anchors 0.2 and 0.6 with pivot 0.5 give 0.4; in a
// parent from x = -100 with width 200 that is -20.
Vector2 RectTransform::AnchorReference(const Rect& parentRect) const {
  const Vector2 anchor = _anchorMin + Vector2::Scale(_anchorMax - _anchorMin, _pivot);
  return {parentRect.x + anchor.x * parentRect.width, parentRect.y + anchor.y * parentRect.height};
}

Rect RectTransform::GetRect() const {
  const Rect parent = ParentRect();
  // Anchors 0 and 1 in a parent 800 wide with a size delta of -20 give width 780; pivot 0.5 then
  // puts x at -390.
  const Vector2 size{(_anchorMax.x - _anchorMin.x) * parent.width + _sizeDelta.x,
                     (_anchorMax.y - _anchorMin.y) * parent.height + _sizeDelta.y};
  return {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

Vector2 RectTransform::GetAnchoredPosition() const {
  const Vector3 local = GetLocalPosition();
  const Vector2 reference = AnchorReference(ParentRect());
  return {local.x - reference.x, local.y - reference.y};
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
  const Vector2 reference = AnchorReference(ParentRect());
  SetLocalPosition({reference.x + position.x, reference.y + position.y, GetLocalPosition().z});
}

Vector3 RectTransform::GetAnchoredPosition3D() const {
  const Vector2 anchored = GetAnchoredPosition();
  return {anchored.x, anchored.y, GetLocalPosition().z};
}

void RectTransform::SetAnchoredPosition3D(Vector3 position) {
  const Vector2 reference = AnchorReference(ParentRect());
  SetLocalPosition({reference.x + position.x, reference.y + position.y, position.z});
}

namespace {

struct KeptRect {
  RectTransform* rect;
  Vector2 anchored;
  Vector2 size;
};

void CollectDescendants(const Transform& parent, std::vector<KeptRect>& kept) {
  for (int i = 0; i < parent.ChildCount(); ++i) {
    auto* child = dynamic_cast<RectTransform*>(parent.GetChild(i));
    // A child that is no rectangle ends the branch: rectangles below it see an empty parent
    // rectangle, so this change cannot move their reference points.
    if (!child) continue;
    const Rect rect = child->GetRect();
    kept.push_back({child, child->GetAnchoredPosition(), {rect.width, rect.height}});
    CollectDescendants(*child, kept);
  }
}

}  // namespace

template <class F>
void RectTransform::ChangeRect(F&& change) {
  // Every rectangle below keeps its anchored position; parents come first in the list, so each
  // child is placed against its parent's final rectangle.
  std::vector<KeptRect> kept;
  // Positions and sizes must be read before the change, as both are derived from the values it
  // replaces.
  CollectDescendants(*this, kept);
  const Vector2 anchored = GetAnchoredPosition();
  const Rect oldRect = GetRect();
  change();
  SetAnchoredPosition(anchored);
  for (const KeptRect& entry : kept)
    entry.rect->SetAnchoredPosition(entry.anchored);
  // Listeners run only after the whole subtree is placed, so they see final rectangles.
  NotifyDimensions({oldRect.width, oldRect.height});
  for (const KeptRect& entry : kept) {
    if (entry.rect->IsAlive()) entry.rect->NotifyDimensions(entry.size);
  }
}

void RectTransform::NotifyDimensions(Vector2 oldSize) {
  const Rect rect = GetRect();
  // Moving alone raises nothing; only a different width or height does.
  if (rect.width == oldSize.x && rect.height == oldSize.y) return;
  _dimensionsChanged();
}

void RectTransform::SetAnchorMin(Vector2 anchor) {
  if (anchor == _anchorMin) return;
  ChangeRect([&] { _anchorMin = anchor; });
}

void RectTransform::SetAnchorMax(Vector2 anchor) {
  if (anchor == _anchorMax) return;
  ChangeRect([&] { _anchorMax = anchor; });
}

void RectTransform::SetSizeDelta(Vector2 sizeDelta) {
  if (sizeDelta == _sizeDelta) return;
  ChangeRect([&] { _sizeDelta = sizeDelta; });
}

void RectTransform::SetPivot(Vector2 pivot) {
  if (pivot == _pivot) return;
  ChangeRect([&] { _pivot = pivot; });
}

Vector2 RectTransform::GetOffsetMin() const {
  return GetAnchoredPosition() - Vector2::Scale(_sizeDelta, _pivot);
}

void RectTransform::SetOffsetMin(Vector2 offset) {
  const Vector2 delta = offset - GetOffsetMin();
  const Vector2 sizeDelta = _sizeDelta - delta;
  // The opposite corner stays put. With size delta 100, pivot 0.5 and anchored position 0, moving
  // the minimum from -50 to -30 gives size delta 80 and position 10, so the maximum remains 50.
  const Vector2 anchored = GetAnchoredPosition() + Vector2::Scale(delta, Vector2::One() - _pivot);
  SetSizeDelta(sizeDelta);
  SetAnchoredPosition(anchored);
}

Vector2 RectTransform::GetOffsetMax() const {
  return GetAnchoredPosition() + Vector2::Scale(_sizeDelta, Vector2::One() - _pivot);
}

void RectTransform::SetOffsetMax(Vector2 offset) {
  const Vector2 delta = offset - GetOffsetMax();
  const Vector2 sizeDelta = _sizeDelta + delta;
  const Vector2 anchored = GetAnchoredPosition() + Vector2::Scale(delta, _pivot);
  // The size goes first because its setter puts the old anchored position back.
  SetSizeDelta(sizeDelta);
  SetAnchoredPosition(anchored);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const int i = axis == Axis::Horizontal ? 0 : 1;
  const Rect parent = ParentRect();
  const float parentSize = i == 0 ? parent.width : parent.height;
  Vector2 sizeDelta = _sizeDelta;
  // Anchors 0.25 and 0.75 in a parent of 400 already span 200, so a size of 250 needs a delta of
  // 50.
  sizeDelta[i] = size - parentSize * (_anchorMax[i] - _anchorMin[i]);
  SetSizeDelta(sizeDelta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  const int axis = edge == Edge::Left || edge == Edge::Right ? 0 : 1;
  const bool fromEnd = edge == Edge::Right || edge == Edge::Top;
  const float anchor = fromEnd ? 1.0f : 0.0f;
  Vector2 anchorMin = _anchorMin;
  Vector2 anchorMax = _anchorMax;
  // Both anchors meet on the edge, so the size delta on this axis is the size itself; the other
  // axis keeps its values.
  anchorMin[axis] = anchor;
  anchorMax[axis] = anchor;
  SetAnchorMin(anchorMin);
  SetAnchorMax(anchorMax);
  Vector2 sizeDelta = _sizeDelta;
  sizeDelta[axis] = size;
  SetSizeDelta(sizeDelta);
  Vector2 anchored = GetAnchoredPosition();
  // For the right edge with inset 10, size 100 and pivot 0.5, the pivot lies at -60, which leaves
  // the rectangle's right side at -10.
  anchored[axis] = fromEnd ? -inset - size * (1.0f - _pivot[axis]) : inset + size * _pivot[axis];
  SetAnchoredPosition(anchored);
}

std::array<Vector3, 4> RectTransform::LocalCorners() const {
  const Rect r = GetRect();
  return {Vector3{r.XMin(), r.YMin(), 0.0f}, Vector3{r.XMin(), r.YMax(), 0.0f},
          Vector3{r.XMax(), r.YMax(), 0.0f}, Vector3{r.XMax(), r.YMin(), 0.0f}};
}

std::array<Vector3, 4> RectTransform::WorldCorners() const {
  std::array<Vector3, 4> corners = LocalCorners();
  // One look at the cached world matrix serves all four corners.
  const Matrix4x4& toWorld = GetLocalToWorldMatrix();
  for (Vector3& corner : corners)
    corner = toWorld.MultiplyPoint3x4(corner);
  return corners;
}

}  // namespace velk
