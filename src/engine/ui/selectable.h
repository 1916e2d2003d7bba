// The base of every control that the pointer can press: it tracks hover, press and selection,
// honours the interactable flags of itself and of the canvas groups above, and shows its state on
// a target graphic by a colour tint or a sprite swap. Controls (and the game's UI kit) override the
// pointer handlers and `DoStateTransition`, calling the base first.
#pragma once

#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/math/color.h"
#include "engine/reflect/macros.h"
#include "engine/ui/event_data.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_behaviour.h"

namespace velk {

/// The tint for each state, multiplied into the target graphic's colour.
struct VELK_REFLECT ColorBlock {
  VELK_FIELD Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
  VELK_FIELD Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
  VELK_FIELD Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  VELK_FIELD Color selectedColor{0.96f, 0.96f, 0.96f, 1.0f};
  VELK_FIELD Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  VELK_FIELD float colorMultiplier = 1.0f;
  /// Seconds that a tint takes to fade in.
  VELK_FIELD float fadeDuration = 0.1f;

  friend bool operator==(const ColorBlock&, const ColorBlock&) = default;
};

/// The sprites that a sprite swap shows; a null one keeps the normal sprite.
struct VELK_REFLECT SpriteState {
  Ref<Sprite> highlightedSprite;
  Ref<Sprite> pressedSprite;
  Ref<Sprite> selectedSprite;
  Ref<Sprite> disabledSprite;
};

class VELK_REFLECT Selectable : public UIBehaviour,
                                public PointerEnterHandler,
                                public PointerExitHandler,
                                public PointerDownHandler,
                                public PointerUpHandler,
                                public SelectHandler,
                                public DeselectHandler {
 public:
  enum class Transition : uint8_t { None, ColorTint, SpriteSwap, Animation };
  enum class SelectionState : uint8_t { Normal, Highlighted, Pressed, Selected, Disabled };

  /// Every enabled selectable, in the order enabled.
  VELK_NATIVE static const std::vector<Weak<Selectable>>& AllSelectables();
  /// The selectable that received the last press or `Select`, or null.
  static Selectable* CurrentSelected();

  bool GetInteractable() const { return _interactable; }
  void SetInteractable(bool interactable);
  /// Its own flag and those of the canvas groups above.
  virtual bool IsInteractable() const;

  Transition GetTransition() const { return _transition; }
  void SetTransition(Transition transition);
  Graphic* GetTargetGraphic() const { return _targetGraphic.Get(); }
  void SetTargetGraphic(Graphic* graphic);
  ColorBlock GetColors() const { return _colors; }
  void SetColors(const ColorBlock& colors);
  VELK_NATIVE const SpriteState& GetSpriteState() const { return _spriteState; }
  VELK_NATIVE void SetSpriteState(SpriteState state);

  SelectionState GetCurrentSelectionState() const;
  bool IsPointerInside() const { return _pointerInside; }
  bool IsPointerDown() const { return _pointerDown; }
  bool IsHighlighted() const;
  bool IsPressed() const;

  /// Makes this the selected control (deselecting the previous one).
  virtual void Select();

  VELK_NATIVE void OnPointerEnter(PointerEventData& eventData) override;
  VELK_NATIVE void OnPointerExit(PointerEventData& eventData) override;
  VELK_NATIVE void OnPointerDown(PointerEventData& eventData) override;
  VELK_NATIVE void OnPointerUp(PointerEventData& eventData) override;
  VELK_NATIVE void OnSelect(BaseEventData& eventData) override;
  VELK_NATIVE void OnDeselect(BaseEventData& eventData) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnCanvasGroupChanged() override;

  /// Shows a state on the target graphic; `instant` skips the fade. Runs whenever the state
  /// changes, and once on enabling.
  virtual void DoStateTransition(SelectionState state, bool instant);
  /// Works out the state from the flags and shows it.
  void EvaluateAndTransitionToSelectionState();
  void InstantClearState();

  VELK_FIELD bool _interactable = true;
  VELK_FIELD Transition _transition = Transition::ColorTint;
  VELK_FIELD Weak<Graphic> _targetGraphic;
  VELK_FIELD ColorBlock _colors;
  SpriteState _spriteState;

 private:
  void StartColorTween(Color target, bool instant) const;
  void DoSpriteSwap(Sprite* sprite) const;

  bool _pointerInside = false;
  bool _pointerDown = false;
  bool _hasSelection = false;
  bool _groupsAllowInteraction = true;
};

}  // namespace velk
