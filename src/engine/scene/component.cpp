/*
 * Drives a component's callbacks from flags that record what it has been told so far. Enabling and
 * activation meet in `Activate`, disabling and destruction in `Deactivate`, and each sets its flag
 * before it calls out, so callbacks may re-enter these methods. Searches are passed on to the
 * owning object and give null without one.
 */
#include "engine/scene/component.h"

#include "engine/base/error.h"
#include "engine/reflect/class_info.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scene_world.h"
#include "engine/scene/transform.h"

namespace velk {

static_assert(sizeof(Component) <= sizeof(Object) + sizeof(Weak<SceneObject>),
              "a component's flags and frame place lie in the object's last word");

using detail::Guarded;
using detail::SceneWorld;

// Keeps only the address of `type`, which must outlive the result. A component whose class has no
// table never matches.
ComponentType ComponentType::OfClass(const ClassInfo& type) {
  return {[](const Component& component, const void* context) {
            const ClassInfo* own = ClassOf(&component);
            return own && own->IsA(*static_cast<const ClassInfo*>(context));
          },
          &type};
}

Component::~Component() {
  if (_frameSlot < 0) return;
  if (SceneWorld* world = SceneWorld::TryGet()) world->Unlist(*this);
}

SceneObject* Component::GetSceneObject() const { return Owner(); }

Transform* Component::GetTransform() const {
  SceneObject* owner = Owner();
  return owner ? owner->GetTransform() : nullptr;
}

const std::string& Component::GetName() const {
  SceneObject* owner = Owner();
  if (!owner) detail::ThrowNullReference(typeid(SceneObject).name());
  return owner->GetName();
}

void Component::SetEnabled(bool enabled) {
  if (_isTransform) {
    if (!enabled) throw StateError("a transform cannot be disabled");
    return;
  }
  if (_enabled == enabled || !IsAlive()) return;
  // Stored before the object is checked: on an inactive one only the flag changes, and a later
  // `Activate` reads it.
  _enabled = enabled;
  SceneObject* owner = Owner();
  if (!owner || !owner->IsActiveInHierarchy()) return;
  if (enabled) {
    Activate();
  } else {
    Deactivate();
  }
}

void Component::Activate() {
  if (!IsAlive() || !Owner()) return;
  if (!_created) {
    _created = true;
    Guarded(*this, "OnCreate", [](Component& c) { c.OnCreate(); });
  }
  // Everything is checked again, since `OnCreate` may have destroyed, disabled or deactivated. If
  // it disables and re-enables the component, the nested call has already run `OnEnable`, and
  // `_enableCalled` stops this one.
  SceneObject* owner = Owner();
  if (!IsAlive() || !owner || !owner->IsActiveInHierarchy()) return;
  if (!_enabled || _enableCalled || _isTransform) return;
  _enableCalled = true;
  if (_framed) SceneWorld::Get().List(*this);
  Guarded(*this, "OnEnable", [](Component& c) { c.OnEnable(); });
}

void Component::Deactivate() {
  if (!_enableCalled) return;
  // Cleared first, so a nested call returns at once and `OnDisable` runs once for each enabling.
  _enableCalled = false;
  if (SceneWorld* world = SceneWorld::TryGet()) world->Unlist(*this);
  Guarded(*this, "OnDisable", [](Component& c) { c.OnDisable(); });
}

void Component::EndLife() {
  // The base version is named on purpose: `Component::Destroy` would come back here without end.
  Guarded(*this, "OnDestroy", [](Component& c) { c.Object::Destroy(); });
}

void Component::Destroy() {
  if (!IsAlive()) return;
  if (_isTransform) throw StateError("a transform is destroyed only with its object");
  // Leaving the object's list below may drop the last other reference.
  Ref<Component> keep(this);
  Deactivate();
  // `OnDisable` may have destroyed the component already.
  if (!IsAlive()) return;
  EndLife();
  if (SceneObject* owner = Owner()) {
    owner->_links.EraseComponentsIf([&](const Component* c) { return c == this; });
  }
}

void Component::DestroyLater() {
  if (_isTransform) throw StateError("a transform is destroyed only with its object");
  if (!IsAlive() || _destroyQueued) return;
  // Keeps a second request from queueing it twice.
  _destroyQueued = true;
  SceneWorld::Get().QueueDestroy(*this);
}

Component* Component::GetComponent(ComponentType type) const {
  SceneObject* owner = Owner();
  return owner ? owner->GetComponent(type) : nullptr;
}

Component* Component::GetComponentInChildren(ComponentType type, bool includeInactive) const {
  SceneObject* owner = Owner();
  return owner ? owner->GetComponentInChildren(type, includeInactive) : nullptr;
}

Component* Component::GetComponentInParent(ComponentType type, bool includeInactive) const {
  SceneObject* owner = Owner();
  return owner ? owner->GetComponentInParent(type, includeInactive) : nullptr;
}

}  // namespace velk
