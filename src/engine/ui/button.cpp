#include "engine/ui/button.h"

namespace velk {

void Button::Press() {
  if (!IsActive() || !IsInteractable()) return;
  _onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left) return;
  Press();
}

void Button::OnSubmit(BaseEventData&) {
  if (!IsActive() || !IsInteractable()) return;
  DoStateTransition(SelectionState::Pressed, false);
  Press();
  // The press shows for one fade before the button returns to its state.
  EvaluateAndTransitionToSelectionState();
}

}  // namespace velk
