// Fades, blocks or disables a whole subtree of UI at once: the alpha multiplies into every graphic
// below, and the flags switch raycasts and interaction off for everything below. Groups nest
// unless one ignores its parents.
#pragma once

#include "engine/reflect/macros.h"
#include "engine/ui/ui_behaviour.h"

namespace velk {

class Transform;

class VELK_REFLECT CanvasGroup : public UIBehaviour {
 public:
  float GetAlpha() const { return _alpha; }
  void SetAlpha(float alpha);
  bool GetInteractable() const { return _interactable; }
  void SetInteractable(bool interactable);
  bool GetBlocksRaycasts() const { return _blocksRaycasts; }
  void SetBlocksRaycasts(bool blocks);
  bool GetIgnoreParentGroups() const { return _ignoreParentGroups; }
  void SetIgnoreParentGroups(bool ignore);

  /// What the enabled groups from `at` upwards make of alpha, interaction and raycasts, up to and
  /// including the first that ignores its parents.
  struct Effect {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
  };
  VELK_NATIVE static Effect EffectAt(const Transform* at);
  /// Groups enabled on active objects, process-wide: with none, walks need not look for them.
  static int EnabledCount() { return _enabledCount; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  /// Tells every UI component below that the group changed.
  void NotifyBelow() const;

  VELK_FIELD float _alpha = 1.0f;
  VELK_FIELD bool _interactable = true;
  VELK_FIELD bool _blocksRaycasts = true;
  VELK_FIELD bool _ignoreParentGroups = false;
  static inline int _enabledCount = 0;
};

}  // namespace velk
