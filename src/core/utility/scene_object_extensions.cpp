#include "core/utility/scene_object_extensions.h"

#include "engine/base/error.h"
#include "engine/math/quaternion.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"

namespace {

velk::Transform& Node(velk::Transform* node) {
  if (!node) throw velk::NullReferenceError("no scene node");
  return *node;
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
  return Node(node).GetSceneObject()->IsActiveInHierarchy();
}

int SceneObjectExtensions::CalReleativeDepthWithRoot(velk::Transform* node, velk::Transform* root) {
  int depth = 0;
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
  Node(node).SetRotation(velk::Quaternion::Euler(x, y, z));
}

void SceneObjectExtensions::SetTransformLocalRotation(velk::Transform* node, float x, float y,
                                                      float z) {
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

bool SceneObjectExtensions::Color32Equal(velk::Color32 color, velk::Color32 otherColor) {
  return color.r == otherColor.r && color.g == otherColor.g && color.b == otherColor.b &&
         color.a == otherColor.a;
}
