/*
 * Turns pointer and selection events into one of five visual states and shows that state on a
 * target graphic. Handlers and setters change flags, then call
 * EvaluateAndTransitionToSelectionState, which ranks the flags into a state and passes it to the
 * virtual DoStateTransition for a tint or a sprite. Two statics are shared by all controls: the
 * registry of enabled ones and the single current selection, both held weakly. Overrides of
 * OnEnable and OnDisable must call this base, which keeps the registry and the cached canvas group
 * answer up to date.
 */
#include "engine/ui/selectable.h"

#include <algorithm>

#include "engine/gfx/sprite_renderer.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"

namespace velk {

namespace {

std::vector<Weak<Selectable>>& Registry() {
  static std::vector<Weak<Selectable>> all;
  return all;
}

Weak<Selectable> gCurrentSelected;

}  // namespace

const std::vector<Weak<Selectable>>& Selectable::AllSelectables() {
  // Entries whose object has died are dropped on each call. The result refers to the live list,
  // which enabling or disabling a control changes, so copy it before running code that may do
  // either.
  std::erase_if(Registry(), [](const Weak<Selectable>& entry) { return !entry.Get(); });
  return Registry();
}

Selectable* Selectable::CurrentSelected() { return gCurrentSelected.Get(); }

void Selectable::SetInteractable(bool interactable) {
  if (interactable == _interactable) return;
  _interactable = interactable;
  // A control switched off by its own flag gives up the selection here, without a call to
  // OnDeselect. One blocked by a canvas group keeps it and can show as Selected again once the
  // group allows interaction.
  if (!_interactable && gCurrentSelected.Get() == this) {
    gCurrentSelected = nullptr;
    _hasSelection = false;
  }
  EvaluateAndTransitionToSelectionState();
}

bool Selectable::IsInteractable() const { return _interactable && _groupsAllowInteraction; }

void Selectable::SetTransition(Transition transition) {
  if (transition == _transition) return;
  _transition = transition;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
  _targetGraphic = graphic;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::SetColors(const ColorBlock& colors) {
  if (colors == _colors) return;
  _colors = colors;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::SetSpriteState(SpriteState state) {
  _spriteState = std::move(state);
  EvaluateAndTransitionToSelectionState();
}

Selectable::SelectionState Selectable::GetCurrentSelectionState() const {
  // The first match wins, so the order is the ranking. After a left press that is dragged off the
  // control, _pointerDown is true but _pointerInside is false, so the state falls through to
  // Selected; moving back in makes it Pressed again.
  if (!IsInteractable()) return SelectionState::Disabled;
  if (_pointerDown && _pointerInside) return SelectionState::Pressed;
  if (_hasSelection) return SelectionState::Selected;
  if (_pointerInside) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

bool Selectable::IsHighlighted() const {
  return IsActive() && IsInteractable() && _pointerInside && !_pointerDown && !_hasSelection;
}

bool Selectable::IsPressed() const {
  return IsActive() && IsInteractable() && _pointerInside && _pointerDown;
}

void Selectable::Select() {
  Selectable* previous = gCurrentSelected.Get();
  if (previous == this) return;
  BaseEventData data;
  // The old control is told while it is still the current one, so its OnDeselect empties
  // gCurrentSelected. The new one is stored before OnSelect, so that handlers already find it
  // there.
  if (previous) previous->OnDeselect(data);
  gCurrentSelected = this;
  OnSelect(data);
}

void Selectable::OnPointerEnter(PointerEventData&) {
  _pointerInside = true;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerExit(PointerEventData&) {
  _pointerInside = false;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left) return;
  if (IsInteractable()) Select();
  // Recorded even when the control is not interactable: the state stays Disabled, but turns to
  // Pressed if interaction is allowed while the button is held inside.
  _pointerDown = true;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left) return;
  _pointerDown = false;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnSelect(BaseEventData&) {
  _hasSelection = true;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnDeselect(BaseEventData&) {
  _hasSelection = false;
  // The check keeps a deselect sent to some other control from wiping out the current selection.
  if (gCurrentSelected.Get() == this) gCurrentSelected = nullptr;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnEnable() {
  UIBehaviour::OnEnable();
  Registry().emplace_back(this);
  _groupsAllowInteraction = CanvasGroup::EffectAt(GetTransform()).interactable;
  // OnDisable clears _hasSelection but leaves gCurrentSelected, so a control disabled while
  // selected is selected again here, unless another took its place meanwhile.
  if (gCurrentSelected.Get() == this) _hasSelection = true;
  _pointerDown = false;
  DoStateTransition(GetCurrentSelectionState(), true);
}

void Selectable::OnDisable() {
  std::erase_if(Registry(), [this](const Weak<Selectable>& entry) {
    return !entry.Get() || entry.Get() == this;
  });
  InstantClearState();
  UIBehaviour::OnDisable();
}

void Selectable::OnCanvasGroupChanged() {
  const bool allowed = CanvasGroup::EffectAt(GetTransform()).interactable;
  if (allowed == _groupsAllowInteraction) return;
  _groupsAllowInteraction = allowed;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::EvaluateAndTransitionToSelectionState() {
  // Flags still change while the control is inactive; only the display is held back, and OnEnable
  // shows the state afresh.
  if (!IsActive()) return;
  DoStateTransition(GetCurrentSelectionState(), false);
}

void Selectable::InstantClearState() {
  _pointerInside = false;
  _pointerDown = false;
  _hasSelection = false;
  switch (_transition) {
    case Transition::ColorTint:
      // White is the neutral tint, so the graphic returns to its own colour rather than to
      // normalColor. DoStateTransition is bypassed because it would apply a state's tint.
      StartColorTween({1.0f, 1.0f, 1.0f, 1.0f}, true);
      break;
    case Transition::SpriteSwap:
      DoSpriteSwap(nullptr);
      break;
    case Transition::None:
    case Transition::Animation:
      break;
  }
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
  if (!IsActive()) return;
  Color tint = _colors.normalColor;
  // Stays null for Normal, so that a sprite swap takes the override away.
  Sprite* sprite = nullptr;
  switch (state) {
    case SelectionState::Normal:
      break;
    case SelectionState::Highlighted:
      tint = _colors.highlightedColor;
      sprite = _spriteState.highlightedSprite.Get();
      break;
    case SelectionState::Pressed:
      tint = _colors.pressedColor;
      sprite = _spriteState.pressedSprite.Get();
      break;
    case SelectionState::Selected:
      tint = _colors.selectedColor;
      sprite = _spriteState.selectedSprite.Get();
      break;
    case SelectionState::Disabled:
      tint = _colors.disabledColor;
      sprite = _spriteState.disabledSprite.Get();
      break;
  }
  switch (_transition) {
    case Transition::ColorTint:
      StartColorTween(tint * _colors.colorMultiplier, instant);
      break;
    case Transition::SpriteSwap:
      DoSpriteSwap(sprite);
      break;
    case Transition::None:
    case Transition::Animation:
      // Animation triggers need the animator, which the toolkit does not drive.
      break;
  }
}

void Selectable::StartColorTween(Color target, bool instant) const {
  Graphic* graphic = _targetGraphic.Get();
  if (!graphic) return;
  graphic->CrossFadeColor(target, instant ? 0.0f : _colors.fadeDuration, true, true);
}

void Selectable::DoSpriteSwap(Sprite* sprite) const {
  Graphic* graphic = _targetGraphic.Get();
  if (!graphic) return;
  graphic->SetOverrideSprite(sprite);
}

}  // namespace velk
