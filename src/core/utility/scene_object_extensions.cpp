/*
 * Gives callers plain-number access to scene nodes, mostly by passing one call on to the engine.
 * Node and Rect turn a null pointer into a NullReferenceError before it is used, while the show
 * and hide calls and SetPivot ignore null. The overloads that show or hide all end in the one for
 * scene objects, where an installed hook may take over. A second hook tells the path builder where
 * a panel begins. Both hooks are static and optional, and without them the code treats every
 * object as an ordinary one.
 */
#include "core/utility/scene_object_extensions.h"

#include "engine/base/error.h"
#include "engine/math/quaternion.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"

namespace {

// Each accessor below goes through this check, so a null node fails with a named error and leaves
// the outputs unwritten.
velk::Transform& Node(velk::Transform* node) {
  if (!node) throw velk::NullReferenceError("no scene node");
  return *node;
}

velk::RectTransform& Rect(velk::RectTransform* rect) {
  if (!rect) throw velk::NullReferenceError("no UI rectangle");
  return *rect;
}

void Split(velk::Vector3 v, float& x, float& y, float& z) {
  x = v.x;
  y = v.y;
  z = v.z;
}

}  // namespace

namespace {
constexpr int kTweenCapacity = 800;
constexpr int kSequenceCapacity = 50;
}  // namespace

void SceneObjectExtensions::InitUICustomSet() {
  velk::TweenManager::SetCapacity(kTweenCapacity, kSequenceCapacity);
}

void SceneObjectExtensions::SetUIActive(velk::SceneObject* go, bool visible) {
  if (!go) return;
  // The hook goes first, because a panel it handles must stay active; SetActive would switch off
  // the whole object. It returns false for ordinary objects, which then take the normal way.
  if (_panelVisibility && _panelVisibility(go, visible)) return;
  go->SetActive(visible);
}

void SceneObjectExtensions::SetUIActive(velk::Transform* node, bool visible) {
  if (node) SetUIActive(node->GetSceneObject(), visible);
}

void SceneObjectExtensions::SetUIActive(velk::Component* component, bool visible) {
  if (component) SetUIActive(component->GetSceneObject(), visible);
}

bool SceneObjectExtensions::IsUIActive(velk::Transform* node) {
  // A null node throws here, unlike in SetUIActive.
  return Node(node).GetSceneObject()->IsActiveInHierarchy();
}

int SceneObjectExtensions::CalReleativeDepthWithRoot(velk::Transform* node, velk::Transform* root) {
  int depth = 0;
  // For a node C under B under A, root A gives 2 and root C gives 0. If root is null or not an
  // ancestor, the loop runs off the top and counts the node and all its ancestors, here 3.
  for (velk::Transform* current = &Node(node); current && current != root;
       current = current->GetParent())
    ++depth;
  return depth;
}

void SceneObjectExtensions::GetTransformWorldPos(velk::Transform* node, float& x, float& y,
                                                 float& z) {
  Split(Node(node).GetPosition(), x, y, z);
}

void SceneObjectExtensions::GetTransformLocalPos(velk::Transform* node, float& x, float& y,
                                                 float& z) {
  Split(Node(node).GetLocalPosition(), x, y, z);
}

void SceneObjectExtensions::GetTransformForward(velk::Transform* node, float& x, float& y,
                                                float& z) {
  Split(Node(node).GetForward(), x, y, z);
}

void SceneObjectExtensions::GetTransformUp(velk::Transform* node, float& x, float& y, float& z) {
  Split(Node(node).GetUp(), x, y, z);
}

void SceneObjectExtensions::GetTransformEuler(velk::Transform* node, float& x, float& y, float& z) {
  Split(Node(node).GetEulerAngles(), x, y, z);
}

void SceneObjectExtensions::GetTransformLocalEuler(velk::Transform* node, float& x, float& y,
                                                   float& z) {
  Split(Node(node).GetLocalEulerAngles(), x, y, z);
}

void SceneObjectExtensions::GetTransformScale(velk::Transform* node, float& x, float& y, float& z) {
  Split(Node(node).GetLocalScale(), x, y, z);
}

void SceneObjectExtensions::SetTransformPos(velk::Transform* node, float x, float y, float z) {
  Node(node).SetPosition({x, y, z});
}

void SceneObjectExtensions::SetTransformLocalPos(velk::Transform* node, float x, float y, float z) {
  Node(node).SetLocalPosition({x, y, z});
}

void SceneObjectExtensions::SetTransformScale(velk::Transform* node, float x, float y, float z) {
  Node(node).SetLocalScale({x, y, z});
}

void SceneObjectExtensions::SetTransformForward(velk::Transform* node, float x, float y, float z) {
  Node(node).SetForward({x, y, z});
}

void SceneObjectExtensions::SetTransformUp(velk::Transform* node, float x, float y, float z) {
  Node(node).SetUp({x, y, z});
}

void SceneObjectExtensions::SetTransformRotation(velk::Transform* node, float x, float y, float z) {
  // Replaces the world rotation with the given angles; SetTransformRotate adds a turn to the
  // current one instead.
  Node(node).SetRotation(velk::Quaternion::Euler(x, y, z));
}

void SceneObjectExtensions::SetTransformLocalRotation(velk::Transform* node, float x, float y,
                                                      float z) {
  // The angles are relative to the parent, so the node keeps this rotation within a parent that
  // turns.
  Node(node).SetLocalRotation(velk::Quaternion::Euler(x, y, z));
}

void SceneObjectExtensions::SetTransformRotate(velk::Transform* node, float x, float y, float z) {
  Node(node).Rotate({x, y, z}, velk::Space::World);
}

void SceneObjectExtensions::SetTransformSelfRotate(velk::Transform* node, float x, float y,
                                                   float z) {
  Node(node).Rotate({x, y, z}, velk::Space::Self);
}

void SceneObjectExtensions::SetTransformLocalEuler(velk::Transform* node, float x, float y,
                                                   float z) {
  Node(node).SetLocalEulerAngles({x, y, z});
}

std::string SceneObjectExtensions::GetArtPathRoute(velk::Transform* node,
                                                   const std::string& splitter) {
  std::string route = Node(node).GetSceneObject()->GetName();
  // Starts at the parent, so a node that is itself a panel root still gets its ancestors' names.
  // With "/" as splitter, Icon under Box under a panel root gives "Box/Icon".
  for (velk::Transform* parent = node->GetParent(); parent; parent = parent->GetParent()) {
    velk::SceneObject* object = parent->GetSceneObject();
    // Without the hook nothing stops the walk, and the route begins at the scene root.
    if (_isPanelRoot && _isPanelRoot(object)) break;
    route = object->GetName() + splitter + route;
  }
  return route;
}

void SceneObjectExtensions::SetRectTransformSize(velk::RectTransform* rect, float x, float y) {
  Rect(rect).SetSizeDelta({x, y});
}

void SceneObjectExtensions::AnchorPosX(velk::RectTransform* rect, float x) {
  // Reads the whole position and writes it back with one coordinate changed. Rect has checked the
  // pointer, so the plain use of it below cannot meet null.
  velk::Vector2 position = Rect(rect).GetAnchoredPosition();
  position.x = x;
  rect->SetAnchoredPosition(position);
}

void SceneObjectExtensions::AnchorPosY(velk::RectTransform* rect, float y) {
  velk::Vector2 position = Rect(rect).GetAnchoredPosition();
  position.y = y;
  rect->SetAnchoredPosition(position);
}

void SceneObjectExtensions::SetPivot(velk::RectTransform* rect, velk::Vector2 pivot) {
  if (!rect) return;
  // Size and old pivot are read before the change, as the correction below needs both.
  const velk::Vector2 size = rect->GetRect().Size();
  const velk::Vector2 old = rect->GetPivot();
  rect->SetPivot(pivot);
  velk::Vector3 local = rect->GetLocalPosition();
  // A new pivot alone would shift the rectangle around its position, so the position moves by the
  // same share of the size. With width 100 and the pivot going from 0 to 0.5, x changes by -100 *
  // (0 - 0.5) = +50.
  local.x -= size.x * (old.x - pivot.x);
  local.y -= size.y * (old.y - pivot.y);
  rect->SetLocalPosition(local);
}

// Compares the channels exactly, alpha included, so two fully transparent colours with different
// red are not equal.
bool SceneObjectExtensions::Color32Equal(velk::Color32 color, velk::Color32 otherColor) {
  return color.r == otherColor.r && color.g == otherColor.g && color.b == otherColor.b &&
         color.a == otherColor.a;
}
