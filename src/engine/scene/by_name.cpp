// What reaches components by the name of their class or of a method, through the class tables:
// the script-facing searches, adding a component by class name, and messages to an object.
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/reflect/class_info.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scene_world.h"
#include "engine/scene/transform.h"

namespace velk {

namespace detail {

// Makes an object through the first constructor in the table that takes no arguments and whose
// result type has operations to read it by. Null when there is none, which callers must expect:
// `AddComponent` below turns it into an error, and the copying of trees skips the component or
// falls back to a plain transform.
Ref<Object> ConstructByTable(const ClassInfo& type) {
  for (const MethodInfo& constructor : type.constructors) {
    if (!constructor.params.empty() || !constructor.result || !constructor.result->ops) continue;
    // Raw room that the constructor fills with its result, so nothing destroys that value but the
    // explicit call below.
    alignas(alignof(std::max_align_t)) unsigned char storage[sizeof(Ref<Object>) * 2];
    constructor.invoke(nullptr, nullptr, storage);
    // Takes its own reference before the stored result is destroyed, or the new object could go
    // with it.
    Ref<Object> made(constructor.result->ops->getObject(storage));
    if (constructor.result->ops->destroy) constructor.result->ops->destroy(storage);
    return made;
  }
  return nullptr;
}

}  // namespace detail

namespace {

// Resolves the name once, before any search, so an unknown name throws while a known class that
// nobody carries simply finds nothing. The result also matches classes derived from the named one.
ComponentType TypeNamed(std::string_view className) {
  const ClassInfo* info = FindClass(className);
  if (!info) throw ArgumentError(fmt::format("no class is named '{}'", className));
  return ComponentType::OfClass(*info);
}

}  // namespace

Component* SceneObject::GetComponent(std::string_view className) const {
  return GetComponent(TypeNamed(className));
}

// An empty list means that no component matched, not that the name was wrong.
std::vector<Component*> SceneObject::GetComponents(std::string_view className) const {
  std::vector<Component*> found;
  GetComponents(TypeNamed(className), found);
  return found;
}

Component* SceneObject::GetComponentInChildren(std::string_view className,
                                               bool includeInactive) const {
  return GetComponentInChildren(TypeNamed(className), includeInactive);
}

std::vector<Component*> SceneObject::GetComponentsInChildren(std::string_view className,
                                                             bool includeInactive) const {
  std::vector<Component*> found;
  GetComponentsInChildren(TypeNamed(className), includeInactive, found);
  return found;
}

Component* SceneObject::GetComponentInParent(std::string_view className,
                                             bool includeInactive) const {
  return GetComponentInParent(TypeNamed(className), includeInactive);
}

std::vector<Component*> SceneObject::FindObjectsOfType(std::string_view className,
                                                       bool includeInactive) {
  std::vector<Component*> found;
  FindObjectsOfType(TypeNamed(className), includeInactive, found);
  return found;
}

// Looks the class up itself instead of through `TypeNamed`, because it needs the table to
// construct from and not just a test.
Component* SceneObject::AddComponent(std::string_view className) {
  const ClassInfo* info = FindClass(className);
  if (!info) throw ArgumentError(fmt::format("no class is named '{}'", className));
  Ref<Object> made = detail::ConstructByTable(*info);
  Ref<Component> component = Cast<Component>(made);
  // Catches three cases at once: nothing could be constructed, the object is no component, or it
  // is a transform of whatever subclass.
  if (!component || dynamic_cast<Transform*>(component.Get())) {
    // The object exists by now although it is refused, so its life is ended here before the throw.
    if (made) made->Destroy();
    throw ArgumentError(fmt::format("'{}' cannot be added as a component", className));
  }
  return AddComponent(component);
}

// The name is resolved before the owner is looked up: an unknown one throws even on a component
// without an object, where a known one gives null.
Component* Component::GetComponent(std::string_view className) const {
  return GetComponent(TypeNamed(className));
}

Component* Component::GetComponentInChildren(std::string_view className,
                                             bool includeInactive) const {
  return GetComponentInChildren(TypeNamed(className), includeInactive);
}

Component* Component::GetComponentInParent(std::string_view className, bool includeInactive) const {
  return GetComponentInParent(TypeNamed(className), includeInactive);
}

// Calls at most one method on each live component and tells whether any was called. A method fits
// when it is not static and takes nothing, or a single string or string view; one that takes
// nothing is called without the text.
bool SceneObject::SendMessage(std::string_view method, std::string_view text) {
  if (!IsAlive()) detail::ThrowNullReference(typeid(SceneObject).name());
  // A receiver may destroy this object, whose name is still needed for the warning at the end.
  Ref<SceneObject> keep(this);
  bool received = false;
  for (Component* component : GetAllComponents()) {
    // An earlier receiver may have destroyed this component.
    if (!component->IsAlive()) continue;
    const ClassInfo* info = ClassOf(component);
    if (!info) continue;
    for (const MethodInfo& overload : info->FindMethodsInChain(method)) {
      if (overload.IsStatic() || overload.params.size() > 1) continue;
      // A fresh copy for each candidate, so a method that changes its string does not change what
      // the next receiver gets.
      std::string textCopy(text);
      std::string_view textView = textCopy;
      void* arguments[1] = {nullptr};
      if (overload.params.size() == 1) {
        const ValueKind kind = overload.params[0].type->kind;
        if (kind == ValueKind::String) {
          arguments[0] = &textCopy;
        } else if (kind == ValueKind::StringView) {
          arguments[0] = &textView;
        } else {
          // Another kind of parameter rules out this overload only: with one taking a number and
          // one taking a string, the search goes on to the second.
          continue;
        }
      }
      InvokeForEffect(overload, *info, component, arguments);
      received = true;
      // The first fitting overload wins, so a component with both a plain and a text version hears
      // the message once.
      break;
    }
  }
  if (!received) LogWarning("'{}' has no receiver for the message {}", GetName(), method);
  return received;
}

}  // namespace velk
