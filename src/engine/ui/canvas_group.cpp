/*
 * A group's state is pushed down and its effect pulled up: the setters and the enable hooks call
 * NotifyBelow, while EffectAt walks from a transform towards the root and combines the groups it
 * meets. No combined result is stored here, so a query reads the fields as they are at that
 * moment. The enabled count is shared by the whole process.
 */
#include "engine/ui/canvas_group.h"

#include <algorithm>

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace velk {

void CanvasGroup::SetAlpha(float alpha) {
  alpha = std::clamp(alpha, 0.0f, 1.0f);
  if (alpha == _alpha) return;
  _alpha = alpha;
  NotifyBelow();
}

void CanvasGroup::SetInteractable(bool interactable) {
  if (interactable == _interactable) return;
  _interactable = interactable;
  NotifyBelow();
}

void CanvasGroup::SetBlocksRaycasts(bool blocks) {
  if (blocks == _blocksRaycasts) return;
  _blocksRaycasts = blocks;
  NotifyBelow();
}

void CanvasGroup::SetIgnoreParentGroups(bool ignore) {
  if (ignore == _ignoreParentGroups) return;
  _ignoreParentGroups = ignore;
  NotifyBelow();
}

void CanvasGroup::OnEnable() {
  ++_enabledCount;
  UIBehaviour::OnEnable();
  NotifyBelow();
}

void CanvasGroup::OnDisable() {
  // The count drops before the notification, so a listener that asks for it no longer counts this
  // group.
  --_enabledCount;
  NotifyBelow();
  UIBehaviour::OnDisable();
}

CanvasGroup::Effect CanvasGroup::EffectAt(const Transform* at) {
  Effect effect;
  for (; at; at = at->GetParent()) {
    const SceneObject* object = at->GetSceneObject();
    if (!object) break;
    bool stop = false;
    for (CanvasGroup* group : object->GetComponents<CanvasGroup>()) {
      if (!group->IsActiveAndEnabled()) continue;
      effect.alpha *= group->_alpha;
      effect.interactable = effect.interactable && group->_interactable;
      effect.blocksRaycasts = effect.blocksRaycasts && group->_blocksRaycasts;
      // The walk stops only after this object's remaining groups have been read too.
      stop = stop || group->_ignoreParentGroups;
    }
    if (stop) break;
  }
  return effect;
}

void CanvasGroup::NotifyBelow() const {
  const SceneObject* object = GetSceneObject();
  if (!object) return;
  for (UIBehaviour* behaviour : object->GetComponentsInChildren<UIBehaviour>()) {
    if (behaviour->IsActive()) behaviour->NotifyCanvasGroupChanged();
  }
}

}  // namespace velk
