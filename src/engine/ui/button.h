// A push button: a selectable that raises its click event when pressed and released over it, or
// when submitted. The game's buttons derive from it and wrap `OnPointerClick`.
#pragma once

#include "engine/reflect/macros.h"
#include "engine/ui/event_data.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace velk {

class VELK_REFLECT Button : public Selectable, public PointerClickHandler, public SubmitHandler {
 public:
  VELK_NATIVE UIEvent<>& GetOnClick() { return _onClick; }
  void AddClickListener(Delegate<void()> listener) { _onClick.AddListener(std::move(listener)); }
  void RemoveClickListener(const Delegate<void()>& listener) { _onClick.RemoveListener(listener); }

  /// A left click raises the click event when the button is active and interactable.
  VELK_NATIVE void OnPointerClick(PointerEventData& eventData) override;
  /// The same for a submit, followed by the pressed look fading back.
  VELK_NATIVE void OnSubmit(BaseEventData& eventData) override;

 protected:
  /// Raises the click event when the button is active and interactable.
  virtual void Press();

 private:
  UIEvent<> _onClick;
};

}  // namespace velk
