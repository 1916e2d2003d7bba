// Small operations on scene nodes, scene objects and colours, mostly for the scripts: showing and
// hiding panels, and reading and writing a node's position, rotation and scale as plain numbers.
// Angles are degrees.
#pragma once

#include <string>

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace velk {
class Component;
class RectTransform;
class SceneObject;
class Transform;
}  // namespace velk

class VELK_REFLECT SceneObjectExtensions {
 public:
  /// Room for 800 tweens and 50 sequences in the tween library; the boot calls it once.
  static void InitUICustomSet();

  /// Shows or hides a UI panel kept active (a panel root with its manifest): true when `go` was
  /// one. Installed by the UI kit, which owns the manifest.
  using PanelVisibility = bool (*)(velk::SceneObject* go, bool visible);
  VELK_NATIVE static void SetPanelVisibility(PanelVisibility hook) { _panelVisibility = hook; }
  /// Whether the object is a UI panel root (carries its manifest). Installed by the UI kit.
  using PanelRootTest = bool (*)(velk::SceneObject* go);
  VELK_NATIVE static void SetPanelRootTest(PanelRootTest hook) { _isPanelRoot = hook; }

  /// The node's name behind the names of its ancestors, each followed by `splitter`, up to the
  /// nearest panel root (not included) or else from the scene root (included).
  static std::string GetArtPathRoute(velk::Transform* node, const std::string& splitter);

  /// Shows or hides; null does nothing.
  static void SetUIActive(velk::SceneObject* go, bool visible);
  VELK_NATIVE static void SetUIActive(velk::Transform* node, bool visible);
  VELK_NATIVE static void SetUIActive(velk::Component* component, bool visible);
  /// Whether the node's object and all its ancestors are active.
  static bool IsUIActive(velk::Transform* node);
  /// Parent steps from `node` up to `root` (itself or an ancestor).
  static int CalReleativeDepthWithRoot(velk::Transform* node, velk::Transform* root);

  static void GetTransformWorldPos(velk::Transform* node, float& x, float& y, float& z);
  static void GetTransformLocalPos(velk::Transform* node, float& x, float& y, float& z);
  static void GetTransformForward(velk::Transform* node, float& x, float& y, float& z);
  static void GetTransformUp(velk::Transform* node, float& x, float& y, float& z);
  /// World rotation, each angle in [0, 360).
  static void GetTransformEuler(velk::Transform* node, float& x, float& y, float& z);
  static void GetTransformLocalEuler(velk::Transform* node, float& x, float& y, float& z);
  static void GetTransformScale(velk::Transform* node, float& x, float& y, float& z);
  static void SetTransformPos(velk::Transform* node, float x, float y, float z);
  static void SetTransformLocalPos(velk::Transform* node, float x, float y, float z);
  static void SetTransformScale(velk::Transform* node, float x, float y, float z);
  static void SetTransformForward(velk::Transform* node, float x, float y, float z);
  static void SetTransformUp(velk::Transform* node, float x, float y, float z);
  static void SetTransformRotation(velk::Transform* node, float x, float y, float z);
  static void SetTransformLocalRotation(velk::Transform* node, float x, float y, float z);
  /// Rotates about the world axes.
  static void SetTransformRotate(velk::Transform* node, float x, float y, float z);
  /// Rotates about the node's own axes.
  static void SetTransformSelfRotate(velk::Transform* node, float x, float y, float z);
  static void SetTransformLocalEuler(velk::Transform* node, float x, float y, float z);

  /// The rectangle's size beyond the span of its anchors.
  static void SetRectTransformSize(velk::RectTransform* rect, float x, float y);
  /// One coordinate of the anchored position; the other stays.
  static void AnchorPosX(velk::RectTransform* rect, float x);
  static void AnchorPosY(velk::RectTransform* rect, float y);
  /// Moves the pivot and keeps the rectangle where it is; null does nothing.
  static void SetPivot(velk::RectTransform* rect, velk::Vector2 pivot);

  static bool Color32Equal(velk::Color32 color, velk::Color32 otherColor);

  /// The T of the object or of its nearest ancestor that has one, active or not.
  template <class T>
  VELK_NATIVE static T* GetComponentInParentIngoreHide(velk::SceneObject* go);

 private:
  inline static PanelVisibility _panelVisibility = nullptr;
  inline static PanelRootTest _isPanelRoot = nullptr;
};

template <class T>
T* SceneObjectExtensions::GetComponentInParentIngoreHide(velk::SceneObject* go) {
  for (velk::SceneObject* current = go; current;) {
    if (T* found = current->GetComponent<T>()) return found;
    velk::Transform* parent = current->GetTransform()->GetParent();
    current = parent ? parent->GetSceneObject() : nullptr;
  }
  return nullptr;
}
