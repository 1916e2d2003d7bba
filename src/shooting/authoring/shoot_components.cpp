/*
 * Gives each authored map object its id, adds and removes the members of a group, keeps a view's
 * preview in step with its model, and builds the area outlines. On creation a component finds its
 * ShootRoot and trades the id it holds for the one the root grants; HeldId lets the shared base
 * write that into the subclass's own field. Previews are separate scene objects held weakly, so
 * the view has to destroy them itself.
 */
#include "shooting/authoring/shoot_components.h"

#include "engine/anim/template_instance.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "shooting/authoring/shoot_root.h"

namespace Velk::ShootingGame {

namespace {

const velk::Color kColliderColour(1.0f, 0.0f, 0.0f, 1.0f);
const velk::Color kObstacleColour(0.0f, 0.0f, 1.0f, 1.0f);

/// An area made with no size gets a unit one.
void ApplyAreaDefaults(velk::Vector3& size, float& radius) {
  // Only a size of zero on all three axes is replaced, so an authored (2, 0, 0) is kept. The
  // radius is judged separately.
  if (size.x == 0.0f && size.y == 0.0f && size.z == 0.0f) size = velk::Vector3::One();
  if (radius == 0.0f) radius = 1.0f;
}

template <class T>
void RemoveFrom(velk::SceneObject* object) {
  if (!object) return;
  if (T* component = object->GetComponent<T>()) component->Destroy();
}

}  // namespace

void ShootMapComponent::OnCreate() {
  velk::SceneObject* object = GetSceneObject();
  // An ancestor root comes first, so a component under one root does not register with another
  // elsewhere in the scene.
  ShootRoot* found = GetComponentInParent<ShootRoot>(true);
  if (!found) found = velk::SceneObject::FindObjectOfType<ShootRoot>(true);
  root = found;
  // Without a root the held id stays as it is and is recorded nowhere.
  if (!found || !object) return;
  int32_t& id = HeldId();
  // The held id goes in as a wish. The root returns it when it is free, or another one, and the
  // reference stores the answer in the subclass's field.
  id = found->GetParamIDByEnum(Kind(), ShootRoot::IdentityOf(*object), id);
}

void ShootMapComponent::SetConstID(int32_t id) {
  ShootRoot* owner = root.Get();
  velk::SceneObject* object = GetSceneObject();
  HeldId() =
      owner && object ? owner->SetParamIDByEnum(Kind(), ShootRoot::IdentityOf(*object), id) : id;
}

// HeldId is not const because OnCreate and SetConstID write through it; here it is only read.
int32_t ShootMapComponent::GetId() const { return const_cast<ShootMapComponent*>(this)->HeldId(); }

void ShootGroup::AddShootByEnum(EMapDynamicObjType dycType) {
  velk::SceneObject* object = GetSceneObject();
  switch (dycType) {
    case EMapDynamicObjType::View:
      object->AddComponent<ShootView>();
      break;
    case EMapDynamicObjType::Obstacle:
      object->AddComponent<ShootObstacle>();
      break;
    case EMapDynamicObjType::Collider:
      object->AddComponent<ShootCollider>();
      break;
    case EMapDynamicObjType::Enemy:
      object->AddComponent<ShootEnemy>();
      break;
    case EMapDynamicObjType::Group:
      break;
  }
}

void ShootGroup::DelShootShow() {
  ShootView* view = GetComponent<ShootView>();
  if (!view) return;
  // The view's OnDestroy does this as well; the second call finds resLoad empty and does nothing.
  view->DestoryPre();
  view->Destroy();
}

void ShootGroup::DelShootObstacle() { RemoveFrom<ShootObstacle>(GetSceneObject()); }
void ShootGroup::DelShootCollider() { RemoveFrom<ShootCollider>(GetSceneObject()); }
void ShootGroup::DelShootEnemy() { RemoveFrom<ShootEnemy>(GetSceneObject()); }

void ShootGroup::ClearAllScr() {
  DelShootShow();
  DelShootObstacle();
  DelShootCollider();
  DelShootEnemy();
}

void ShootView::DestoryPre() {
  if (velk::SceneObject* preview = resLoad.Get()) preview->Destroy();
  resLoad.Reset();
}

void ShootView::Update() {
  velk::Asset* shown = model.Get();
  // Clearing the model also takes its preview away.
  if (!shown) {
    DestoryPre();
    return;
  }
  velk::SceneObject* preview = resLoad.Get();
  // A changed model is noticed by name alone, so the preview must carry its asset's name; without
  // the SetName below, a differing name would rebuild it on every update.
  if (!preview || preview->GetName() != shown->GetName()) {
    DestoryPre();
    preview = velk::InstantiateTemplate(shown, GetTransform());
    // resLoad is still empty here, so the next update tries again.
    if (!preview) return;
    preview->SetName(shown->GetName());
    resLoad = preview;
  }
  velk::Transform* placed = preview->GetTransform();
  if (placed->GetParent() != GetTransform()) placed->SetParent(GetTransform(), false);
  // Done on every update, so a preview moved by hand returns to its group; move the group instead.
  placed->SetLocalPositionAndRotation(velk::Vector3::Zero(), velk::Quaternion::Identity());
  placed->SetLocalScale(velk::Vector3::One());
}

void ShootView::OnDestroy() {
  DestoryPre();
  ShootMapComponent::OnDestroy();
}

std::vector<OutlineLine> AreaOutline(const velk::Component& component, int32_t shape,
                                     velk::Vector3 size, float radius, velk::Color color) {
  std::vector<OutlineLine> lines;
  const velk::Transform* transform = component.GetTransform();
  const velk::Vector3 at = transform->GetPosition();
  if (shape == int32_t(EAuthoringShape::Capsule)) {
    // A capsule is drawn as a ring on the ground at height 0, whatever the object's height, and
    // needs no rotation. The box below keeps both height and rotation. Any other shape value gives
    // an empty list.
    AppendRing(lines, {at.x, 0.0f, at.z}, radius, color);
  } else if (shape == int32_t(EAuthoringShape::Box)) {
    AppendRectangle(lines, at, size.x, size.z, transform->GetRotation(), color);
  }
  return lines;
}

void ShootObstacle::OnCreate() {
  ApplyAreaDefaults(size, radius);
  ShootMapComponent::OnCreate();
}

std::vector<OutlineLine> ShootObstacle::Outline() const {
  return AreaOutline(*this, Shape, size, radius, kObstacleColour);
}

void ShootObstacle::DrawSelected() const { DrawOutline(Outline()); }

void ShootCollider::OnCreate() {
  ApplyAreaDefaults(size, radius);
  ShootMapComponent::OnCreate();
}

std::vector<OutlineLine> ShootCollider::Outline() const {
  return AreaOutline(*this, Shape, size, radius, kColliderColour);
}

void ShootCollider::DrawSelected() const { DrawOutline(Outline()); }

}  // namespace Velk::ShootingGame
