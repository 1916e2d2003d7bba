// Template bodies of the event dispatch, kept apart so the handler interfaces read on their own.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace velk::execute_events {

template <class Handler, class F>
bool Execute(SceneObject* object, F&& call) {
  if (!object || !object->IsAlive()) return false;
  std::vector<Weak<Component>> receivers;
  for (Component* component : object->GetAllComponents()) {
    if (dynamic_cast<Handler*>(component)) receivers.emplace_back(component);
  }
  bool handled = false;
  for (const Weak<Component>& weak : receivers) {
    Component* component = weak.Get();
    if (!component || !component->IsActiveAndEnabled()) continue;
    call(*dynamic_cast<Handler*>(component));
    handled = true;
  }
  return handled;
}

template <class Handler>
SceneObject* GetEventHandler(SceneObject* object) {
  for (Transform* at = object && object->IsAlive() ? object->GetTransform() : nullptr; at;
       at = at->GetParent()) {
    SceneObject* candidate = at->GetSceneObject();
    if (!candidate) continue;
    for (Component* component : candidate->GetAllComponents()) {
      if (dynamic_cast<Handler*>(component) && component->IsActiveAndEnabled()) return candidate;
    }
  }
  return nullptr;
}

}  // namespace velk::execute_events
