// The placement of a UI element: a rectangle laid out inside its parent's rectangle by anchors
// (fractions of the parent's rectangle), a pivot (a fraction of its own), a size delta (what the
// rectangle adds to the span between its anchors) and an anchored position (the pivot's offset from
// the anchors' reference point). Made with its object through `RectTransform::CreateObject`; a
// scene object owns it like any transform.
#pragma once

#include <array>
#include <string>
#include <typeinfo>

#include "engine/base/delegate.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/transform.h"

namespace velk {

class SceneObject;

class VELK_REFLECT RectTransform : public Transform {
 public:
  enum class Edge : uint8_t { Left, Right, Top, Bottom };
  enum class Axis : uint8_t { Horizontal, Vertical };

  RectTransform() = default;

  /// A new active object whose transform is a rectangle, under `parent` (null: at the root of the
  /// active scene).
  static SceneObject* CreateObject(std::string name, Transform* parent = nullptr);
  /// `transform` as a rectangle, or null. Asked for every graphic in every frame: a transform made
  /// as a rectangle is told by its class alone, where a cast walks the class hierarchy.
  VELK_NATIVE static RectTransform* Of(Transform* transform) {
    if (transform && &typeid(*transform) == &typeid(RectTransform)) {
      return static_cast<RectTransform*>(transform);
    }
    return dynamic_cast<RectTransform*>(transform);
  }
  VELK_NATIVE static const RectTransform* Of(const Transform* transform) {
    return Of(const_cast<Transform*>(transform));
  }

  Vector2 GetAnchorMin() const { return _anchorMin; }
  void SetAnchorMin(Vector2 anchor);
  Vector2 GetAnchorMax() const { return _anchorMax; }
  void SetAnchorMax(Vector2 anchor);
  Vector2 GetPivot() const { return _pivot; }
  /// The anchored position stays, so the rectangle moves around the pivot.
  void SetPivot(Vector2 pivot);
  Vector2 GetSizeDelta() const { return _sizeDelta; }
  void SetSizeDelta(Vector2 sizeDelta);
  /// The pivot's offset from the anchors' reference point, in the parent's rectangle.
  Vector2 GetAnchoredPosition() const;
  void SetAnchoredPosition(Vector2 position);
  Vector3 GetAnchoredPosition3D() const;
  void SetAnchoredPosition3D(Vector3 position);
  /// The corners of the rectangle relative to the anchors.
  Vector2 GetOffsetMin() const;
  void SetOffsetMin(Vector2 offset);
  Vector2 GetOffsetMax() const;
  void SetOffsetMax(Vector2 offset);

  /// The rectangle in local space: its origin is at the pivot.
  Rect GetRect() const;
  /// Sets the size along one axis, keeping the anchors: the size delta takes up the difference.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  /// Pins the rectangle to one edge of its parent at `inset`, with the given size.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

  /// Bottom left, top left, top right, bottom right, in local and in world space.
  VELK_NATIVE std::array<Vector3, 4> LocalCorners() const;
  VELK_NATIVE std::array<Vector3, 4> WorldCorners() const;
  /// The rectangle of the parent, or an empty one at the origin when the parent is no rectangle.
  Rect ParentRect() const;

  /// Raised after the rectangle's size changed; the UI elements of the object listen to it.
  VELK_NATIVE MulticastDelegate<void()>& DimensionsChanged() { return _dimensionsChanged; }

 private:
  /// The anchors' reference point in the parent's local space for a given parent rectangle.
  Vector2 AnchorReference(const Rect& parentRect) const;
  /// Runs `change` on this rectangle and keeps the anchored position of every child rectangle
  /// (their local positions follow this rectangle's new size).
  template <class F>
  void ChangeRect(F&& change);
  void NotifyDimensions(Vector2 oldSize);

  VELK_FIELD Vector2 _anchorMin{0.5f, 0.5f};
  VELK_FIELD Vector2 _anchorMax{0.5f, 0.5f};
  VELK_FIELD Vector2 _pivot{0.5f, 0.5f};
  VELK_FIELD Vector2 _sizeDelta{100.0f, 100.0f};
  MulticastDelegate<void()> _dimensionsChanged;
};

}  // namespace velk
